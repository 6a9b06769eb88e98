/*
 * Builds the test DTM. FinalConstruct fills the data set with the hand-made records that the
 * header's ids name, or with the real catalogue. The fakes answer the DTM's outgoing calls by
 * writing each effect to the one EffectLog and keeping what they were given in member vectors.
 * CreateStoreTestDtm sets g_realCatalogue before construction, because FinalConstruct reads it. It
 * sets g_current afterwards, so the logging hooks can tell the DTM's own IParameterAccess2 from
 * another one.
 */
#include "dataset/store_test_dtm.h"

#include <cmath>

#include "catalogue/catalogue_build.h"
#include "catalogue/device_rule_hooks.h"
#include "catalogue/relation_rules.h"
#include "platform/automation/bstr.h"
#include "platform/automation/safearray.h"

namespace k7140::test {

namespace {

StoreTestDtm* g_current = nullptr;
bool g_realCatalogue = false;

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII names the log compares.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

std::u16string BstrText(BSTR text)
{
    // A null BSTR reads as empty. SysStringLen keeps any text after an embedded zero.
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

VARIANT Empty()
{
    VARIANT v;
    VariantInit(&v);
    return v;
}

// A record of the hand-made data set.
ParameterRecord Record(LONG kind, ULONG id, const char16_t* name, VARTYPE vt, const VARIANT& value, DWORD flags)
{
    // The record gets its own copies of the name and the value, so the caller's ScopedVariants can
    // be reused for later records, as five and liveValue are.
    ParameterRecord record;
    record.kind = kind;
    record.id = static_cast<LONG>(id);
    AssignBstr(&record.name, name);
    record.vartype = vt;
    VariantCopy(&record.value, &value);
    record.stateFlags = flags;
    return record;
}

void SetRange(ParameterRecord& record, const VARIANT& minimum, const VARIANT& maximum)
{
    VariantCopy(&record.minimum, &minimum);
    VariantCopy(&record.maximum, &maximum);
}

// Writes "hook<type> <id>". The static_cast moves g_current to its IParameterAccess2 base, so the
// comparison matches the pointer the store passes. For the unit parameter's type-6 hook the entry
// adds the first previous unit, which shows whether that unit was saved before the afterStore hook
// ran.
void LogHook(int type, IParameterAccess2* access, ULONG id)
{
    std::string entry = "hook" + std::to_string(type) + " " + std::to_string(id);
    if (g_current == nullptr || access != static_cast<IParameterAccess2*>(g_current))
        entry += " foreign-access";
    if (type == 6 && id == kUnit && g_current != nullptr)
        entry += " previous=" + std::to_string(g_current->previousUnits[0]);
    EffectLog().push_back(entry);
}

}  // namespace

// One function-local log serves all objects and tests. CreateStoreTestDtm empties it, so each
// fixture starts clean.
std::vector<std::string>& EffectLog()
{
    static std::vector<std::string> log;
    return log;
}

// SafeArrayPutElement stores its own copy of a BSTR, so the local one is freed on each turn.
// Elements are numbered from lowerBound up, and the caller owns the returned VARIANT.
VARIANT MakeEnumTexts(std::initializer_list<const char16_t*> entries, LONG lowerBound)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, lowerBound, static_cast<ULONG>(entries.size()));
    LONG index = lowerBound;
    for (const char16_t* entry : entries) {
        BSTR text = SysAllocString(entry);
        SafeArrayPutElement(array, &index, text);
        SysFreeString(text);
        ++index;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = array;
    return v;
}

// The numbers match the hooks FinalConstruct sets: 5 is beforeStore, 6 afterStore, 3 beforeWrite
// and 4 afterWrite.
HRESULT LoggingHook5(IParameterAccess2* access, ULONG id)
{
    LogHook(5, access, id);
    return S_OK;
}
HRESULT LoggingHook6(IParameterAccess2* access, ULONG id)
{
    LogHook(6, access, id);
    return S_OK;
}
HRESULT LoggingHook3(IParameterAccess2* access, ULONG id)
{
    LogHook(3, access, id);
    return S_OK;
}
HRESULT LoggingHook4(IParameterAccess2* access, ULONG id)
{
    LogHook(4, access, id);
    return S_OK;
}
HRESULT FailingHook(IParameterAccess2*, ULONG id)
{
    EffectLog().push_back("failing hook " + std::to_string(id));
    return E_FAIL;
}

std::span<const InterfaceMapEntry> StoreTestDtm::InterfaceMap()
{
    using T = StoreTestDtm;
    static constexpr InterfaceMapEntry map[] = {
        InterfaceEntry<T, IParameterAccess2>(),
        InterfaceEntry<T, IParameterAccess, IParameterAccess2>(),
        InterfaceEntry<T, IParameterAttributes>(),
        InterfaceEntry<T, IParameterValidation>(),
        InterfaceEntry<T, IParameterDocument>(),
        InterfaceEntry<T, IOnlineParameterAccess>(),
        InterfaceEntry<T, IDataSetModified>(),
        InterfaceEntry<T, IDataSetUpdate>(),
        InterfaceEntry<T, IUserInterfaceServices>(),
        InterfaceEntry<T, IAuditTrail>(),
        InterfaceEntry<T, IServiceCommand>(),
        InterfaceEntry<T, ITranslationSource>(),
        InterfaceEntry<T, ISyncDeviceCommunication>(),
    };
    return map;
}

// With the real catalogue, all three unit parameters start with the previous unit 1001. Otherwise
// each hand-made record is built here, in id order.
HRESULT StoreTestDtm::FinalConstruct()
{
    DataSet& data = ParameterData();
    if (g_realCatalogue) {
        AddCatalogueRecords(&data);
        unitParameters = {420, 877, 995};
        previousUnits = {1001, 1001, 1001};
        return S_OK;
    }
    ScopedVariant text(u"A"), zero(static_cast<LONG>(0), VT_UI1), hundred(static_cast<LONG>(100), VT_UI1),
        five(static_cast<LONG>(5), VT_UI1);

    ParameterRecord tag = Record(kKindInternal, kTag, u"Tag", VT_BSTR, text, 0x71);
    data.AddParameterRecord(tag);

    ParameterRecord byteValue = Record(kKindDevice, kByteValue, u"ByteValue", VT_UI1, five, 0x31);
    SetRange(byteValue, zero, hundred);
    // ByteValue is the only record that carries all four logging hooks, so the store tests and the
    // online apply test show their order on it.
    byteValue.hooks.beforeStore = LoggingHook5;
    byteValue.hooks.afterStore = LoggingHook6;
    byteValue.hooks.beforeWrite = LoggingHook3;
    byteValue.hooks.afterWrite = LoggingHook4;
    data.AddParameterRecord(byteValue);

    ScopedVariant one(1.0f, VT_R4), realMin(0.0, VT_R4), realMax(100.0, VT_R4);
    ParameterRecord real = Record(kKindDevice, kRealValue, u"RealValue", VT_R4, one, 0x31);
    SetRange(real, realMin, realMax);
    data.AddParameterRecord(real);

    ScopedVariant celsius(static_cast<LONG>(1001), VT_UI2);
    ParameterRecord unit = Record(kKindDevice, kUnit, u"Unit", VT_UI2, celsius, 0x31);
    unit.valueKind = kValueEnumeration;
    // The record's enumTexts is cleared before the new array is moved in, so nothing it held is
    // left behind.
    VariantClear(&unit.enumTexts);
    unit.enumTexts = MakeEnumTexts({u"1001;\u00b0C", u"1002;K"});
    unit.hooks.afterStore = LoggingHook6;
    data.AddParameterRecord(unit);

    ScopedVariant bitsValue(1u);
    ParameterRecord bits = Record(kKindDevice, kBits, u"Bits", VT_UI4, bitsValue, 0x31);
    bits.valueKind = kValueBitEnumeration;
    VariantClear(&bits.enumTexts);
    bits.enumTexts = MakeEnumTexts({u"1;A", u"2;B", u"8;D"});
    data.AddParameterRecord(bits);

    // The value starts empty, so the first text stored into Bytes has no old value of its type,
    // which the audit test expects.
    data.AddParameterRecord(Record(kKindInternal, kBytes, u"Bytes", VT_ARRAY | VT_UI1, Empty(), 0x71));

    ScopedVariant liveValue(static_cast<LONG>(0));
    ParameterRecord live = Record(kKindDevice, kLive, u"Live", VT_I4, liveValue, 0x31);
    // Not saved with the data set: a stored change marks the record but does not report the data
    // set as modified.
    live.savedWithDataSet = 0;
    data.AddParameterRecord(live);

    ScopedVariant ten(static_cast<LONG>(10), VT_UI1);
    ParameterRecord unavailable = Record(kKindDevice, kUnavailable, u"Unavailable", VT_UI1, five, 0x39);
    SetRange(unavailable, zero, ten);
    data.AddParameterRecord(unavailable);

    data.AddParameterRecord(Record(kKindDevice, kReadOnly, u"ReadOnly", VT_UI1, five, 0x10));

    data.AddParameterRecord(Record(kKindInternal, kInternalNumber, u"InternalNumber", VT_I4, liveValue, 0x71));
    return S_OK;
}

// Without real relations only the call is logged, as "relations 10 mask 3" after a change of
// ByteValue.
HRESULT StoreTestDtm::RunParameterExpressions(ULONG id, ULONG mask)
{
    if (realRelations)
        return RunParameterAndRelationExpressions(id, mask);
    EffectLog().push_back("relations " + std::to_string(id) + " mask " + std::to_string(mask));
    return S_OK;
}

// Records each call, in order, before the base class acts on it.
HRESULT StoreTestDtm::SetBulkUpdate(VARIANT_BOOL bulk)
{
    bulkUpdates.push_back(bulk != VARIANT_FALSE);
    return ParameterAccessImpl::SetBulkUpdate(bulk);
}

HRESULT StoreTestDtm::ApplyDeviceRules(IParameterAccess2* access)
{
    return realRelations ? RunDeviceRuleChains(access) : S_OK;
}

const RelationRules* StoreTestDtm::ParameterRelationRules()
{
    return realRelations ? &kTransmitterRelationRules : nullptr;
}

std::vector<ULONG> StoreTestDtm::NotifiedIds(ULONG code) const
{
    std::vector<ULONG> ids;
    for (const auto& [notified, id] : notifications)
        if (notified == code)
            ids.push_back(id);
    return ids;
}

// Logs "modified <flag>" and counts the call before the base class acts on it.
HRESULT StoreTestDtm::NotifyParameterChanged(LONG flag)
{
    EffectLog().push_back("modified " + std::to_string(flag));
    ++modifiedCalls;
    return ParameterAccessImpl::NotifyParameterChanged(flag);
}

// Reads code.ulVal whatever the code's type is. The answer is broadcastResult, so a test can make
// every broadcast fail.
HRESULT StoreTestDtm::BroadcastMessage(VARIANT code, BSTR text, VARIANT)
{
    EffectLog().push_back("message " + std::to_string(code.ulVal));
    messages.push_back(BstrText(text));
    return broadcastResult;
}

// The id comes from VT_UI4 data or from element 0 of a VARIANT array; any other data gives 0. The
// code's VARTYPE is kept separately, which tells the store's VT_UI4 code from the state-flag
// write's VT_I4.
HRESULT StoreTestDtm::BroadcastNotification(VARIANT code, VARIANT data)
{
    ULONG id = data.vt == VT_UI4 ? data.ulVal : 0;
    notificationData.emplace_back(data);
    if (data.vt == (VT_ARRAY | VT_VARIANT)) {
        VARIANT element;
        VariantInit(&element);
        LONG index = 0;
        SafeArrayGetElement(data.parray, &index, &element);
        id = element.ulVal;
        VariantClear(&element);
    }
    EffectLog().push_back("notify " + std::to_string(code.ulVal) + " " + std::to_string(id));
    notifications.emplace_back(code.ulVal, id);
    notificationCodeTypes.push_back(code.vt);
    return broadcastResult;
}

HRESULT StoreTestDtm::SendParameterEvent(BSTR descriptor, BSTR name, BSTR changedFrom, BSTR changedTo)
{
    EffectLog().push_back("audit " + Narrow(BstrText(name)));
    audits.push_back({descriptor == nullptr, BstrText(name), BstrText(changedFrom), BstrText(changedTo)});
    return S_OK;
}

HRESULT StoreTestDtm::ExecuteCommand(VARIANT command, VARIANT data)
{
    if (command.lVal == 16 && data.vt == VT_BSTR)
        reports.push_back(BstrText(data.bstrVal));
    return S_OK;
}

HRESULT StoreTestDtm::GetLocaleText(BSTR, BSTR* text, VARIANT_BOOL* found)
{
    *found = translation.empty() ? VARIANT_FALSE : VARIANT_TRUE;
    *text = translation.empty() ? nullptr : SysAllocString(translation.c_str());
    return S_OK;
}

// With deviceValue set, the read is answered at once as a successful transfer into the data set.
// done is always VARIANT_TRUE.
HRESULT StoreTestDtm::ReadParameterSync(VARIANT id, VARIANT_BOOL* done)
{
    EffectLog().push_back("read " + std::to_string(id.ulVal));
    if (deviceValue >= 0)
        SetTransferResult(VARIANT_TRUE, id, ScopedVariant(deviceValue).Get(), nullptr);
    *done = VARIANT_TRUE;
    return S_OK;
}

// Only online transfers are answered here, and their value goes into the transfer, not into the
// data set. A negative deviceValue makes the read fail.
HRESULT StoreTestDtm::SendReadAndWait(ULONG id, DeviceTransfer* transfer)
{
    if (!transfer->Online())
        return ParameterAccessImpl::SendReadAndWait(id, transfer);
    EffectLog().push_back("online read " + std::to_string(id));
    transfer->succeeded = deviceValue >= 0;
    if (transfer->succeeded)
        transfer->value.Set(deviceValue);
    return S_OK;
}

// The written value is dropped and nothing is stored back, so an online apply leaves the record's
// value as it was.
HRESULT StoreTestDtm::WriteParameterSync(VARIANT id, VARIANT, VARIANT_BOOL* done)
{
    EffectLog().push_back("write " + std::to_string(id.ulVal));
    *done = VARIANT_TRUE;
    return S_OK;
}

// The order matters: the flag is set before CreateInstance, since FinalConstruct reads it, and
// g_current only once the object exists.
StoreTestDtmPtr CreateStoreTestDtm(bool realCatalogue)
{
    g_realCatalogue = realCatalogue;
    EffectLog().clear();
    ComObject<StoreTestDtm>* object = nullptr;
    ComObject<StoreTestDtm>::CreateInstance(&object);
    StoreTestDtmPtr result;
    result.Attach(object);
    g_current = object;
    return result;
}

}  // namespace k7140::test
