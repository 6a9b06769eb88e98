/*
 * Implements FakeDtm, a COM object that tests hand to pages in place of a DTM. Parameters live in
 * a map keyed by id. Most parameter calls look the id up through Find, append a text line to
 * calls, and answer from that map. Writes go through Store, which converts to the parameter's
 * declared type, then send notifications through Broadcast to every registered user interface that
 * exposes IPageFramework. Hooks (duringWrite, duringCommand, duringRegistration) run part-way
 * through a call so a test can act while it is in progress, and preset answer maps cut writes
 * short.
 */
#include "support/fake_dtm.h"

#include "interfaces/IPageCommands.h"
#include "interfaces/IPageFramework.h"
#include "platform/automation/code_page.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_safearray.h"
#include "xml/enum_list.h"
#include "xml/notification_array.h"
#include "xml/variant_convert.h"
#include "xml/variant_equal.h"
#include "xml/variant_id.h"

namespace k7140::test {
namespace {

// Builds an interface-map entry whose lookup reads the switch on every query, not once at
// creation. A test can therefore turn an interface off on a live object, and QueryInterface then
// answers E_NOINTERFACE.
template <class I, bool FakeDtmSwitches::*Switch>
InterfaceMapEntry SwitchedEntry()
{
    return {&I::kIid, nullptr, [](void* object, void** out) -> HRESULT {
                if (!(static_cast<FakeDtm*>(object)->switches.*Switch))
                    return E_NOINTERFACE;
                *out = static_cast<I*>(static_cast<FakeDtm*>(object));
                // The pointer handed out owns a reference, as COM requires of QueryInterface.
                static_cast<I*>(*out)->AddRef();
                return S_OK;
            }};
}

// Entry without a switch; only IParameterAccess uses it, so the identity that Unknown returns can
// always be queried.
template <class I>
InterfaceMapEntry AlwaysEntry()
{
    return {&I::kIid, [](void* object) -> void* { return static_cast<I*>(static_cast<FakeDtm*>(object)); }};
}

std::string Narrow(std::u16string_view text) { return WideToAnsi(text); }

// A null BSTR is read as an empty view, so invoke ids and texts never need a null check further
// on.
std::u16string_view View(BSTR text) { return {text == nullptr ? u"" : text, SysStringLen(text)}; }

}  // namespace

// Example: a VT_I4 holding 7 gives "vt3 7". A byte array {0x1A, 0x02} gives "vt8209 1A02", because
// VT_ARRAY|VT_UI1 is 8192+17 and each byte becomes two upper-case hex digits. A value that cannot
// become a BSTR shows as the number alone followed by a space.
std::string DescribeValue(const VARIANT& value)
{
    ScopedVariant text;
    std::string shown;
    if (value.vt == (VT_ARRAY | VT_UI1) && value.parray != nullptr) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto* bytes = static_cast<const BYTE*>(value.parray->pvData);
        for (ULONG i = 0; i < value.parray->rgsabound[0].cElements; ++i) {
            shown += kHex[bytes[i] >> 4];
            shown += kHex[bytes[i] & 0xF];
        }
    } else if (SUCCEEDED(VariantChangeType(text.Receive(), &value, 0, VT_BSTR))) {
        shown = Narrow(View(text.Get().bstrVal));
    }
    return "vt" + std::to_string(value.vt) + " " + shown;
}

std::span<const InterfaceMapEntry> FakeDtm::InterfaceMap()
{
    // IParameterAccess2 can be switched off while IParameterAccess stays reachable, so a page's
    // fallback to the older interface can be tested.
    static const InterfaceMapEntry map[] = {
        AlwaysEntry<IParameterAccess>(),
        SwitchedEntry<IParameterAccess2, &FakeDtmSwitches::access2>(),
        SwitchedEntry<IParameterAttributes, &FakeDtmSwitches::attributes>(),
        SwitchedEntry<IParameterValidation, &FakeDtmSwitches::validation>(),
        SwitchedEntry<IUserInterfaceRegistry, &FakeDtmSwitches::registry>(),
        SwitchedEntry<IUserInterfaceServices, &FakeDtmSwitches::services>(),
        SwitchedEntry<IServiceCommand, &FakeDtmSwitches::serviceCommand>(),
        SwitchedEntry<ITranslationSource, &FakeDtmSwitches::translation>(),
    };
    return map;
}

ComPtr<ComObject<FakeDtm>> FakeDtm::Create()
{
    ComObject<FakeDtm>* object = nullptr;
    ComObject<FakeDtm>::CreateInstance(&object);
    ComPtr<ComObject<FakeDtm>> fake;
    fake.Attach(object);
    return fake;
}

// operator[] reuses an existing entry, so adding an id twice keeps its earlier flags, record,
// limits and attributes; only id, type and value are replaced. The stored value is already
// converted to type, and a failed conversion is not reported.
FakeParameter& FakeDtm::Add(LONG id, VARTYPE type, const VARIANT& value)
{
    FakeParameter& parameter = parameters_[id];
    parameter.id = id;
    parameter.type = type;
    ConvertVariantType(parameter.value.Receive(), &value, type);
    return parameter;
}

// Throws std::out_of_range for an id that was never added.
FakeParameter& FakeDtm::Parameter(LONG id) { return parameters_.at(id); }

// The entries are copied in order into a zero-based BSTR vector. Whatever enumeration the
// parameter held before is dropped first.
void FakeDtm::SetEnumeration(LONG id, USHORT valueKind, std::initializer_list<const char16_t*> entries)
{
    FakeParameter& parameter = Parameter(id);
    parameter.valueKind = valueKind;
    ScopedSafeArray list(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(entries.size())));
    LONG index = 0;
    for (const char16_t* entry : entries) {
        ScopedBstr text(entry);
        SafeArrayPutElement(list.Get(), &index, text.Get());
        ++index;
    }
    parameter.enumeration.Reset();
    parameter.enumeration.Set(list.Release());
}

bool FakeDtm::LoadTranslation(const std::u16string& xml, LONG lcid)
{
    ScopedBstr text(xml);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    VARIANT_BOOL set = VARIANT_FALSE;
    // Short-circuits: SetLanguage is not called unless the document loaded and reported loaded.
    // The result is true only when both steps succeed and say so.
    return SUCCEEDED(translation_.LoadTranslationDocument(text.Get(), &loaded, {})) && loaded &&
           SUCCEEDED(translation_.SetLanguage(lcid, &set)) && set;
}

// rfind(prefix, 0) matches only at position 0, so this counts calls that start with prefix. An
// empty prefix counts every call.
size_t FakeDtm::Count(const std::string& prefix) const
{
    size_t count = 0;
    for (const std::string& call : calls)
        count += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// Exact match of a whole line, unlike Count.
bool FakeDtm::Has(const std::string& call) const
{
    for (const std::string& made : calls) {
        if (made == call)
            return true;
    }
    return false;
}

void FakeDtm::Record(const std::string& call) { calls.push_back(call); }

// Every id arriving as a VARIANT goes through here. One that cannot be read as a number gives
// null, which the interface methods log as -1 and answer with E_INVALIDARG.
FakeParameter* FakeDtm::Find(const VARIANT& id)
{
    ULONG number = 0;
    if (FAILED(VariantToULong(id, &number)))
        return nullptr;
    const auto found = parameters_.find(static_cast<LONG>(number));
    return found == parameters_.end() ? nullptr : &found->second;
}

// The notification carries the parameter's current stored value, or an empty value when the id is
// unknown. Callers ignore the result, which BroadcastNotificationCode always makes S_OK.
HRESULT FakeDtm::Broadcast(ULONG code, LONG parameterId)
{
    ScopedVariant id(static_cast<ULONG>(parameterId));
    ScopedVariant data;
    ScopedVariant value;
    if (const auto found = parameters_.find(parameterId); found != parameters_.end())
        value.Set(found->second.value.Get());
    MakeNotificationArray(id.Get(), value.Get(), data.Receive());
    return BroadcastNotificationCode(code, data.Get());
}

HRESULT FakeDtm::ReadDeviceParameter(VARIANT id, VARIANT_BOOL* started)
{
    FakeParameter* parameter = Find(id);
    // The call is logged before it is checked, so rejected calls still show up, with id -1.
    Record("ReadDeviceParameter " + std::to_string(parameter ? parameter->id : -1));
    if (parameter == nullptr)
        return E_INVALIDARG;
    if (started)
        *started = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeDtm::WriteDeviceParameter(VARIANT id, VARIANT value, VARIANT_BOOL* done)
{
    FakeParameter* parameter = Find(id);
    Record("WriteDeviceParameter " + std::to_string(parameter ? parameter->id : -1) + " " + DescribeValue(value));
    if (parameter == nullptr)
        return E_INVALIDARG;
    if (done)
        *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeDtm::GetParameterInfo(VARIANT id, VARIANT* value, BSTR* name, VARTYPE* type, VARIANT* minimum,
                                  VARIANT* maximum, VARIANT* defaultValue, VARIANT* stateFlags)
{
    FakeParameter* parameter = Find(id);
    Record("GetParameterInfo " + std::to_string(parameter ? parameter->id : -1));
    if (parameter == nullptr)
        return E_INVALIDARG;
    // VariantCopy clears its destination first, so the caller's VARIANTs must already be
    // initialized. The name is always the text "name", and the default value is always empty.
    if (value)
        VariantCopy(value, parameter->value.ptr());
    if (name)
        *name = SysAllocString(u"name");
    if (type)
        *type = parameter->type;
    if (minimum)
        VariantCopy(minimum, parameter->minimum.ptr());
    if (maximum)
        VariantCopy(maximum, parameter->maximum.ptr());
    if (defaultValue)
        VariantInit(defaultValue);
    if (stateFlags) {
        stateFlags->vt = VT_UI4;
        stateFlags->ulVal = static_cast<ULONG>(parameter->flags);
    }
    return S_OK;
}

HRESULT FakeDtm::GetParameterValue(VARIANT id, VARIANT* value)
{
    FakeParameter* parameter = Find(id);
    Record("GetParameterValue " + std::to_string(parameter ? parameter->id : -1));
    if (parameter == nullptr || value == nullptr)
        return E_INVALIDARG;
    return VariantCopy(value, parameter->value.ptr());
}

HRESULT FakeDtm::Store(FakeParameter& parameter, const VARIANT& value)
{
    ScopedVariant converted;
    const HRESULT hr = ConvertVariantType(converted.Receive(), &value, parameter.type);
    if (FAILED(hr))
        return hr;
    parameter.value.Reset(converted.Release());
    return S_OK;
}

HRESULT FakeDtm::SetParameterValue(VARIANT id, VARIANT value)
{
    FakeParameter* parameter = Find(id);
    Record("SetParameterValue " + std::to_string(parameter ? parameter->id : -1) + " " + DescribeValue(value));
    if (parameter == nullptr)
        return E_INVALIDARG;
    // A preset answer is returned before duringWrite runs and before anything is stored or
    // broadcast.
    if (const auto answer = setValueAnswers.find(parameter->id); answer != setValueAnswers.end())
        return answer->second;
    const LONG number = parameter->id;
    if (duringWrite)
        duringWrite(number);
    // Unlike ApplyParameterValue and StoreParameterValue, this path leaves flags alone and sends
    // only notification 9986. A failed conversion returns before any broadcast, leaving the old
    // value.
    const HRESULT hr = Store(*Find(id), value);
    if (FAILED(hr))
        return hr;
    Broadcast(9986, number);
    return S_OK;
}

// The only parameter read that is not written to calls.
HRESULT FakeDtm::GetParameterKind(VARIANT id, VARIANT* kind)
{
    FakeParameter* parameter = Find(id);
    if (parameter == nullptr || kind == nullptr)
        return E_INVALIDARG;
    kind->vt = VT_I4;
    kind->lVal = parameter->kind;
    return S_OK;
}

HRESULT FakeDtm::ReadDeviceParameterAndWait(VARIANT id, VARIANT_BOOL* done)
{
    FakeParameter* parameter = Find(id);
    Record("ReadDeviceParameterAndWait " + std::to_string(parameter ? parameter->id : -1));
    if (parameter == nullptr || done == nullptr)
        return E_INVALIDARG;
    *done = VARIANT_TRUE;
    return S_OK;
}

// done is set false before any early return, so a preset answer or a declined write both leave it
// false.
HRESULT FakeDtm::ApplyParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* done)
{
    FakeParameter* parameter = Find(id);
    Record("ApplyParameterValue " + std::to_string(parameter ? parameter->id : -1) + " " + DescribeValue(value));
    if (parameter == nullptr || done == nullptr)
        return E_INVALIDARG;
    *done = VARIANT_FALSE;
    const LONG number = parameter->id;
    if (const auto answer = applyAnswers.find(number); answer != applyAnswers.end())
        return answer->second;
    // operator[] inserts a false entry for an id not yet in the map. A declined write returns S_OK
    // with done false and nothing stored.
    if (applyDeclined[number])
        return S_OK;
    if (duringWrite)
        duringWrite(number);
    // The record is written whole: its other parameters come back with the values the data
    // set holds, and are told to the user interfaces before the written one.
    if (parameter->record != 0 && broadcastSiblingsFirst) {
        // std::map iterates in ascending id order. Example: record 4 holds ids 10, 11 and 12, and
        // 11 is written; 10 and then 12 get 9986 and 9995, and 11 gets them last. The siblings'
        // flags change and their broadcasts go out even if the store below then fails.
        for (auto& [otherId, other] : parameters_) {
            if (otherId == number || other.record != parameter->record)
                continue;
            other.flags &= ~0x02;
            Broadcast(9986, otherId);
            Broadcast(9995, otherId);
        }
    }
    // The parameter is looked up again once duringWrite has run.
    HRESULT hr = Store(*Find(id), value);
    if (FAILED(hr))
        return hr;
    FakeParameter& written = *Find(id);
    written.flags &= ~(0x02 | 0x04);
    Broadcast(9986, number);
    Broadcast(9995, number);
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT FakeDtm::GetParameterAttribute(VARIANT id, VARIANT mask, VARIANT* value)
{
    FakeParameter* parameter = Find(id);
    ULONG field = 0;
    // If the mask cannot be read as a number, field stays 0 and the default case rejects the call,
    // after it is logged.
    VariantToULong(mask, &field);
    Record("GetParameterAttribute " + std::to_string(parameter ? parameter->id : -1) + " " + std::to_string(field) +
           " vt" + std::to_string(mask.vt));
    if (parameter == nullptr || value == nullptr)
        return E_INVALIDARG;
    // Initializing first means the empty-description case returns S_OK with VT_EMPTY.
    VariantInit(value);
    switch (field) {
    case 0x4000:
        value->vt = VT_UI4;
        value->ulVal = static_cast<ULONG>(parameter->flags);
        return S_OK;
    case 0x8000:
        if (parameter->description.empty())
            return S_OK;
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(parameter->description.data(), static_cast<UINT>(parameter->description.size()));
        return S_OK;
    case 0x10000:
        return VariantCopy(value, parameter->enumeration.ptr());
    case 0x20000:
        value->vt = VT_UI2;
        value->uiVal = parameter->valueKind;
        return S_OK;
    case 0x40000:
        return VariantCopy(value, parameter->unit.ptr());
    default:
        return E_INVALIDARG;
    }
}

HRESULT FakeDtm::SetParameterAttribute(VARIANT id, VARIANT mask, VARIANT value)
{
    FakeParameter* parameter = Find(id);
    ULONG field = 0;
    VariantToULong(mask, &field);
    Record("SetParameterAttribute " + std::to_string(parameter ? parameter->id : -1) + " " + std::to_string(field) + " " +
           DescribeValue(value));
    if (parameter == nullptr)
        return E_INVALIDARG;
    // Only these two masks are accepted. Storing a value this way converts it to type but neither
    // broadcasts nor touches flags.
    if (field == 0x4000) {
        ULONG flags = 0;
        const HRESULT hr = VariantToULong(value, &flags);
        if (FAILED(hr))
            return hr;
        parameter->flags = static_cast<LONG>(flags);
        return S_OK;
    }
    if (field == 0x80)
        return Store(*parameter, value);
    return E_INVALIDARG;
}

// Example with flags 0x31, limits 0 to 100 and stored value 42. Checking 150 gives 0x35, checking
// 50 gives 0x33, and checking 42 gives 0x31.
HRESULT FakeDtm::CheckParameterValue(VARIANT id, VARIANT value, LONG* stateFlags)
{
    FakeParameter* parameter = Find(id);
    Record("CheckParameterValue " + std::to_string(parameter ? parameter->id : -1) + " " + DescribeValue(value));
    if (stateFlags == nullptr)
        return E_POINTER;
    *stateFlags = 0x08;
    if (parameter == nullptr)
        return E_INVALIDARG;
    // A parameter with bit 0x08 set skips every check and answers 0x08.
    if (parameter->flags & 0x08)
        return S_OK;
    LONG flags = parameter->flags & ~(0x02 | 0x04);
    ScopedVariant converted;
    bool valid = SUCCEEDED(ConvertVariantType(converted.Receive(), &value, parameter->type));
    // The range is compared as doubles, and only when a minimum is set.
    if (valid && parameter->minimum.type() != VT_EMPTY) {
        ScopedVariant number;
        valid = SUCCEEDED(VariantChangeType(number.Receive(), converted.ptr(), 0, VT_R8));
        ScopedVariant low;
        ScopedVariant high;
        VariantChangeType(low.Receive(), parameter->minimum.ptr(), 0, VT_R8);
        VariantChangeType(high.Receive(), parameter->maximum.ptr(), 0, VT_R8);
        valid = valid && number.Get().dblVal >= low.Get().dblVal && number.Get().dblVal <= high.Get().dblVal;
    }
    // Only valueKind 1 is checked against the list; a bit enumeration (2) passes. The value must
    // equal the numeric part of some entry, so an empty list makes every value invalid.
    if (valid && parameter->valueKind == 1) {
        ScopedVariant number;
        valid = SUCCEEDED(VariantChangeType(number.Receive(), converted.ptr(), 0, VT_I4));
        ULONG count = 0;
        bool listed = false;
        GetEnumEntryCount(parameter->enumeration.Get(), &count);
        for (ULONG i = 0; valid && i < count && !listed; ++i) {
            LONG entry = 0;
            ScopedBstr text;
            listed = SUCCEEDED(GetEnumEntryAt(parameter->enumeration.Get(), i, &entry, text.Receive())) &&
                     entry == number.Get().lVal;
        }
        valid = valid && listed;
    }
    if (!valid)
        flags |= 0x04;
    else if (!IsVariantEqual(converted.Get(), parameter->value.Get()))
        flags |= 0x02;
    *stateFlags = flags;
    return S_OK;
}

HRESULT FakeDtm::StoreParameterValue(VARIANT id, VARIANT value, VARIANT_BOOL* stored)
{
    FakeParameter* parameter = Find(id);
    Record("StoreParameterValue " + std::to_string(parameter ? parameter->id : -1) + " " + DescribeValue(value));
    // A null out-pointer is rejected before the id is checked.
    if (stored == nullptr)
        return E_INVALIDARG;
    *stored = VARIANT_FALSE;
    if (parameter == nullptr)
        return E_INVALIDARG;
    const LONG number = parameter->id;
    if (duringWrite)
        duringWrite(number);
    parameter = Find(id);
    const HRESULT hr = Store(*parameter, value);
    if (FAILED(hr))
        return hr;
    parameter->flags &= ~(0x02 | 0x04);
    *stored = VARIANT_TRUE;
    // Broadcasts only after the value and flags are updated, so a user interface that reads back
    // on notification sees the new state.
    Broadcast(9986, number);
    Broadcast(9995, number);
    return S_OK;
}

HRESULT FakeDtm::RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags)
{
    Record("RegisterUserInterface " + Narrow(View(invokeId)) + " " + std::to_string(flags));
    if (userInterface == nullptr)
        return E_INVALIDARG;
    ComPtr<IUnknown> identity;
    // Querying IUnknown gives the COM identity, which the registration keeps and which later As
    // calls start from.
    userInterface->QueryInterface(IID_PPV_ARGS(identity.GetAddressOf()));
    ComPtr<IPageCommands> commands;
    identity.As(&commands);
    if (commands) {
        if (frameContainer)
            commands->SetFrame(frameContainer.Get());
        // Unless bit 1 of flags is set, the page receives command 1 straight away.
        // RegisterUserInterfaceRequest passes 0, so it always triggers this.
        if ((flags & 1) == 0) {
            ScopedVariant command(static_cast<ULONG>(1));
            ScopedVariant answer;
            commands->ExecuteCommand(command.Get(), answer.Receive());
        }
    }
    // A second registration with the same invoke id keeps the first entry, with its pointer and
    // flags.
    bool known = false;
    for (const FakeRegistration& entry : registered)
        known = known || entry.id == View(invokeId);
    if (!known)
        registered.push_back({std::u16string(View(invokeId)), identity, flags});
    if (duringRegistration) {
        // The hook is copied so it may reassign duringRegistration while it runs without
        // destroying the function being called.
        const auto during = duringRegistration;
        during();
    }
    ComPtr<IPageFramework> framework;
    identity.As(&framework);
    if (framework) {
        // The state, the documents folder (9996) and the language (9984) are sent in this order.
        // The first failure is returned, but the entry stays registered.
        HRESULT hr = framework->SetDtmState(state);
        if (FAILED(hr))
            return hr;
        ScopedVariant folder(documentsFolder);
        ScopedVariant code(static_cast<ULONG>(9996));
        if (FAILED(hr = framework->HostNotify(code.Get(), folder.Get())))
            return hr;
        ScopedVariant languageCode(static_cast<ULONG>(9984));
        ScopedVariant languageId(language);
        if (FAILED(hr = framework->HostNotify(languageCode.Get(), languageId.Get())))
            return hr;
    }
    return S_OK;
}

HRESULT FakeDtm::UnregisterUserInterface(BSTR invokeId)
{
    Record("UnregisterUserInterface " + Narrow(View(invokeId)));
    // Cyclic reads for the id are dropped even when no registration matches, and an unknown id
    // still returns S_OK.
    cyclicReads.erase(std::u16string(View(invokeId)));
    for (auto entry = registered.begin(); entry != registered.end(); ++entry) {
        if (entry->id == View(invokeId)) {
            // The entry is moved out before erase, so its interface is released only after the
            // list no longer holds it.
            FakeRegistration removed = std::move(*entry);
            registered.erase(entry);
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT FakeDtm::RegisterUserInterfaceRequest(BSTR invokeId, IUnknown* userInterface)
{
    // Registering through here writes two lines to calls: this one and RegisterUserInterface's
    // own.
    Record(std::string("RegisterUserInterfaceRequest ") + Narrow(View(invokeId)) + (userInterface ? " ui" : " none"));
    if (userInterface != nullptr)
        return RegisterUserInterface(invokeId, userInterface, 0);
    if (invokeId != nullptr)
        return UnregisterUserInterface(invokeId);
    return S_OK;
}

HRESULT FakeDtm::SetDtmState(LONG newState)
{
    // Stored so that later registrations are told the new state as well.
    state = newState;
    // The list is copied so that a user interface can register or unregister while it is told;
    // failures are ignored.
    const std::vector<FakeRegistration> told = registered;
    for (const FakeRegistration& entry : told) {
        ComPtr<IPageFramework> framework;
        if (SUCCEEDED(entry.userInterface.As(&framework)) && framework)
            framework->SetDtmState(newState);
    }
    return S_OK;
}

HRESULT FakeDtm::BroadcastNotification(VARIANT code, VARIANT data)
{
    ULONG number = 0;
    const HRESULT hr = VariantToULong(code, &number);
    // A code that cannot be read as a number is returned as an error and nothing is sent.
    return FAILED(hr) ? hr : BroadcastNotificationCode(number, data);
}

HRESULT FakeDtm::BroadcastNotificationCode(ULONG code, VARIANT data)
{
    // A user interface may unregister while it is told.
    const std::vector<FakeRegistration> told = registered;
    ScopedVariant codeVariant(code);
    for (const FakeRegistration& entry : told) {
        ComPtr<IPageFramework> framework;
        if (SUCCEEDED(entry.userInterface.As(&framework)) && framework)
            framework->HostNotify(codeVariant.Get(), data);
    }
    return S_OK;
}

HRESULT FakeDtm::ExecuteCommand(VARIANT command, VARIANT data)
{
    ULONG number = 0;
    HRESULT hr = VariantToULong(command, &number);
    if (FAILED(hr))
        return hr;
    // The instance id is taken from a BSTR argument only; any other type means the empty id.
    const std::u16string id(data.vt == VT_BSTR ? View(data.bstrVal) : u"");
    Record("ExecuteCommand " + std::to_string(number) + " " + Narrow(id));
    if (duringCommand) {
        // Copied for the same reason as in RegisterUserInterface, so the hook may replace itself.
        const auto during = duringCommand;
        during(number);
    }
    // Command 2 stops the id's cyclic reads, 1 and 3 renew them, and every other number is only
    // recorded.
    if (number == 2) {
        cyclicReads.erase(id);
        return S_OK;
    }
    if (number == 1 || number == 3)
        return RenewCyclicReads(id);
    return S_OK;
}

HRESULT FakeDtm::RenewCyclicReads(const std::u16string& id)
{
    // Only the first registration with the id is asked. An id that is not registered gives
    // E_INVALIDARG, and cyclicReads is left as it was.
    for (const FakeRegistration& entry : registered) {
        if (entry.id != id)
            continue;
        ComPtr<IPageCommands> commands;
        if (FAILED(entry.userInterface.As(&commands)) || !commands)
            return E_NOINTERFACE;
        ScopedVariant command(static_cast<ULONG>(32));
        ScopedVariant list;
        HRESULT hr = commands->ExecuteCommand(command.Get(), list.Receive());
        if (FAILED(hr))
            return hr;
        std::vector<std::pair<ULONG, ULONG>> pairs;
        // The reply is read as an array of two-element arrays; each inner pair supplies its
        // elements 0 and 1 as ULONGs. Any other reply counts as zero pairs.
        if (list.type() == (VT_ARRAY | VT_VARIANT) && list.Get().parray != nullptr) {
            const ULONG count = list.Get().parray->rgsabound[0].cElements;
            for (LONG i = 0; i < static_cast<LONG>(count); ++i) {
                ScopedVariant pair;
                SafeArrayGetElement(list.Get().parray, &i, pair.Receive());
                ScopedVariant first;
                ScopedVariant second;
                LONG at = 0;
                SafeArrayGetElement(pair.Get().parray, &at, first.Receive());
                at = 1;
                SafeArrayGetElement(pair.Get().parray, &at, second.Receive());
                pairs.emplace_back(first.Get().ulVal, second.Get().ulVal);
            }
        }
        // The pair count is recorded even when it is zero, and an empty reply removes the id
        // instead of storing an empty list.
        cyclicCommands.push_back(static_cast<ULONG>(pairs.size()));
        if (pairs.empty())
            cyclicReads.erase(id);
        else
            cyclicReads[id] = std::move(pairs);
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT FakeDtm::GetLocaleText(BSTR path, BSTR* text, VARIANT_BOOL* found)
{
    if (text == nullptr || found == nullptr)
        return E_INVALIDARG;
    *found = VARIANT_FALSE;
    return translation_.GetLocaleText(path, text, found);
}

HRESULT FakeDtm::SetLanguage(LONG lcid, VARIANT_BOOL* set) { return translation_.SetLanguage(lcid, set); }

HRESULT FakeDtm::HasTranslation(BSTR path, VARIANT_BOOL* found)
{
    // A null found gives E_POINTER here, whereas GetLocaleText answers null pointers with
    // E_INVALIDARG.
    if (found == nullptr)
        return E_POINTER;
    *found = VARIANT_FALSE;
    return translation_.HasTranslation(path, found);
}

}  // namespace k7140::test
