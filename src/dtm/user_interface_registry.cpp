// The registry of open user interfaces: views and pages register with the DTM, are given
// what they need to start, are counted while a function's view holds the data set locked,
// and are opened and closed through the frame.
#include <string>

#include "dtm/data_set_lock.h"
#include "dtm/function_event.h"
#include "dtm/user_interface_part.h"
#include "dtm/worker_events.h"
#include "interfaces/IFdtActiveX.h"
#include "interfaces/IPageCommands.h"
#include "interfaces/IServiceCommand.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "xml/memory_failure.h"
#include "xml/module_folders.h"
#include "xml/variant_convert.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

// Host notifications a new user interface gets.
constexpr ULONG kNotifyLanguage = 9984;
constexpr ULONG kNotifySchemaFolder = 9993;
constexpr ULONG kNotifyEditable = 9994;
constexpr ULONG kNotifyTranslationFolder = 9996;

// Service commands of the user interfaces' cyclic reads and of the data-set lock.
constexpr ULONG kCommandAddCyclicReads = 1;
constexpr ULONG kCommandRemoveCyclicReads = 2;
constexpr ULONG kCommandLockDataSet = 4;

constexpr char kFunctionStarted[] = "Function started";
constexpr char kFunctionFinished[] = "Function finished";

bool SameId(BSTR a, BSTR b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    const UINT length = SysStringLen(a);
    return length == SysStringLen(b) && std::char_traits<OLECHAR>::compare(a, b, length) == 0;
}

BSTR CopyOf(BSTR text) { return text == nullptr ? nullptr : SysAllocStringLen(text, SysStringLen(text)); }

// A VT_BSTR copy of an invokeId for the DTM's own events and commands.
ScopedVariant IdVariant(BSTR invokeId)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = CopyOf(invokeId);
    ScopedVariant id;
    id.Reset(value);
    return id;
}

bool IsEmpty(BSTR text) { return text == nullptr || SysStringLen(text) == 0; }

// The DTM's service command; its answer is left to the caller.
HRESULT SendServiceCommand(IServiceCommand* commands, ULONG code, const VARIANT& data)
{
    if (commands == nullptr)
        return E_NOINTERFACE;
    return commands->ExecuteCommand(ScopedVariant(code), data);
}

// The function-call text a view answers to command 1; empty when it has none.
ScopedBstr FunctionCallOf(IPageCommands* commands)
{
    ScopedVariant answer;
    commands->ExecuteCommand(ScopedVariant(static_cast<LONG>(1)), answer.Receive());
    ScopedVariant text;
    if (FAILED(ConvertVariantType(text.Receive(), answer.ptr(), VT_BSTR)) || text.type() != VT_BSTR)
        return ScopedBstr();
    ScopedBstr call;
    *call.Receive() = text.Release().bstrVal;
    return call;
}

constexpr char16_t kFunctionCallTemplate[] =
    u"<?xml version=\"1.0\"?> <FDT \txmlns\t\t=\"x-schema:DTMFunctionCallSchema.xml\" \txmlns:func\t"
    u"=\"x-schema:DTMFunctionsSchema.xml\" \txmlns:appId\t=\"x-schema:FDTApplicationIdSchema.xml\" \txmlns:ops\t"
    u"=\"x-schema:FDTOperationPhaseSchema.xml\"> \t<FDTFunctionCall func:functionId=\"%d\"/> </FDT>";

}  // namespace

LONG UserInterfacePart::FindRegisteredUserInterface(BSTR invokeId)
{
    for (std::size_t i = 0; i < userInterfaces_.size(); ++i)
        if (SameId(userInterfaces_[i].invokeId.Get(), invokeId))
            return static_cast<LONG>(i);
    return -1;
}

HRESULT UserInterfacePart::GetRegisteredUserInterface(LONG index, BSTR* invokeId, BSTR* functionCall, LONG* functionId,
                                                      IUnknown** userInterface, LONG* flags)
{
    return ComBoundary([&]() -> HRESULT {
        if (invokeId == nullptr || functionCall == nullptr || functionId == nullptr || userInterface == nullptr ||
            flags == nullptr)
            return E_POINTER;
        if (index < 0 || static_cast<std::size_t>(index) >= userInterfaces_.size())
            return E_FAIL;
        const RegisteredUserInterface& entry = userInterfaces_[static_cast<std::size_t>(index)];
        *invokeId = CopyOf(entry.invokeId.Get());
        *functionCall = CopyOf(entry.functionCall.Get());
        *functionId = entry.functionId;
        *flags = entry.flags;
        return entry.userInterface.CopyTo(userInterface);
    }, invokeId, functionCall, functionId, userInterface, flags);
}

HRESULT UserInterfacePart::ReadFunctionId(BSTR functionCall, const OLECHAR* query, VARTYPE type, LONG* functionId)
{
    DtmMembers& m = Members();
    if (m.xmlHandler == nullptr)
        return E_FAIL;
    // Memory that ran out is told apart from a call that names no function.
    ComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = m.xmlHandler->LoadXMLDocument(functionCall, document.GetAddressOf(), &loaded);
    if (IsMemoryFailure(hr))
        return hr;
    if (FAILED(hr) || loaded != VARIANT_TRUE)
        return E_FAIL;
    ScopedVariant value;
    hr = GetXmlNodeValue(document.Get(), ScopedBstr(query), value.Receive(), type);
    if (IsMemoryFailure(hr))
        return hr;
    if (FAILED(hr) || value.type() != type)
        return E_FAIL;
    *functionId = type == VT_I2 ? value.Get().iVal : value.Get().lVal;
    return S_OK;
}

HRESULT UserInterfacePart::RegisterUserInterface(BSTR invokeId, IUnknown* userInterface, LONG flags)
{
    return ComBoundary([&]() -> HRESULT {
        if (userInterface == nullptr)
            return E_INVALIDARG;
        DtmMembers& m = Members();
        const bool page = (flags & kPageRegistration) != 0;
        ComPtr<IUnknown> identity;
        if (FAILED(userInterface->QueryInterface(IID_PPV_ARGS(identity.GetAddressOf()))) || identity == nullptr)
            return E_INVALIDARG;
        ComPtr<IPageCommands> commands;
        identity.As(&commands);

        ScopedBstr functionCall;
        LONG functionId = 0;
        if (commands != nullptr) {
            if (m.container != nullptr)
                commands->SetFrame(m.container.Get());
            if (!page) {
                functionCall = FunctionCallOf(commands.Get());
                const HRESULT read = IsEmpty(functionCall.Get())
                                         ? S_OK
                                         : ReadFunctionId(functionCall.Get(), u"*/FDTFunctionCall/@func:functionId", VT_I2, &functionId);
                if (IsMemoryFailure(read))
                    return read;
                if (FAILED(read))
                    return S_FALSE;  // a function call that cannot be read registers nothing
            }
        }

        ComPtr<IPageFramework> framework;
        identity.As(&framework);
        ULONG serial = 0;
        const LONG existing = FindRegisteredUserInterface(invokeId);
        if (existing < 0) {
            RegisteredUserInterface entry;
            entry.invokeId.Reset(CopyOf(invokeId));
            entry.functionCall = std::move(functionCall);
            entry.functionId = functionId;
            entry.userInterface = identity;
            entry.framework = framework;
            entry.flags = flags;
            entry.serial = serial = nextSerial_++;
            userInterfaces_.push_back(std::move(entry));
            // Only a new registration starts a function: a view registered again is the same
            // run of it, which finishes once.
            FunctionEntry* function = nullptr;
            if (!page && functionId > 0 && SUCCEEDED(FindFunctionEntry(functionTable_, functionId, &function)))
                ReportFunctionEvent(Identity(), function->labelText, kFunctionStarted);
        } else {
            serial = userInterfaces_[static_cast<std::size_t>(existing)].serial;
        }

        // Each call below may make the user interface unregister: what follows its leaving is
        // for a registration that is gone (cyclic reads asked for then would never be removed).
        const auto gone = [&] {
            for (const RegisteredUserInterface& entry : userInterfaces_)
                if (entry.serial == serial)
                    return false;
            return true;
        };
        if (framework != nullptr) {
            // A view that counts for the lock takes input only while the DTM holds the lock for it,
            // and so do the pages of the views: asking for the lock or giving it back is not holding
            // it. Told first, before any call that lets the user act; the grant tells every user
            // interface that it may edit.
            HRESULT hr = S_OK;
            if ((openFunctionCount_ > 0 || (!page && CountsForDataSetLock(functionId))) && !ViewsMayEdit(m) &&
                FAILED(hr = NotifyOne(framework.Get(), kNotifyEditable, ScopedVariant(false))))
                return hr;
            if (gone())
                return S_OK;
            hr = framework->SetDtmState(dtmState_);
            if (FAILED(hr))
                return hr;
            if (!gone() && commands == nullptr && m.container != nullptr) {
                ScopedBstr schemaFolder;
                if (FAILED(hr = m.container->GetXmlSchemaPath(schemaFolder.Receive())) ||
                    FAILED(hr = NotifyOne(framework.Get(), kNotifySchemaFolder, ScopedVariant(schemaFolder.View()))))
                    return hr;
            }
            std::u16string translationFolder = GetTranslationFolder();
            if (translationFolder.empty() || (translationFolder.back() != u'\\' && translationFolder.back() != u'/'))
                translationFolder += u'\\';
            const struct {
                ULONG code;
                ScopedVariant data;
            } notifications[] = {{kNotifyTranslationFolder, ScopedVariant(translationFolder)},
                                 {kNotifyLanguage, ScopedVariant(m.language)}};
            for (const auto& notification : notifications) {
                if (gone())
                    return S_OK;
                if (FAILED(hr = NotifyOne(framework.Get(), notification.code, notification.data)))
                    return hr;
            }
            if (gone())
                return S_OK;
            SendServiceCommand(Query<IServiceCommand>().Get(), kCommandAddCyclicReads, IdVariant(invokeId));
        }
        if (!page)
            CountOpenView(serial);
        return S_OK;
    });
}

bool UserInterfacePart::CountsForDataSetLock(LONG functionId)
{
    // A function whose view leaves the lock alone does not.
    FunctionEntry* function = nullptr;
    return !(SUCCEEDED(FindFunctionEntry(functionTable_, functionId, &function)) &&
             (function->statusFlags & kFunctionKeepsDataSetLock) != 0);
}

void UserInterfacePart::CountOpenView(ULONG serial)
{
    // Counted once per registration.
    for (RegisteredUserInterface& entry : userInterfaces_) {
        if (entry.serial != serial || entry.counted)
            continue;
        if (!CountsForDataSetLock(entry.functionId))
            return;
        entry.counted = true;
        ++openFunctionCount_;
        return;
    }
}

HRESULT UserInterfacePart::UnregisterUserInterface(BSTR invokeId)
{
    return ComBoundary([&]() -> HRESULT {
        if (FindRegisteredUserInterface(invokeId) < 0)
            return S_OK;
        DtmMembers& m = Members();
        const ScopedVariant id = IdVariant(invokeId);
        SendServiceCommand(Query<IServiceCommand>().Get(), kCommandRemoveCyclicReads, id);

        // The calls out may change the list: the entry is looked up again after each.
        LONG index = FindRegisteredUserInterface(invokeId);
        if (index < 0)
            return S_OK;
        const RegisteredUserInterface& registered = userInterfaces_[static_cast<std::size_t>(index)];
        if ((registered.flags & kPageRegistration) == 0) {
            FunctionEntry* entry = nullptr;
            if (registered.functionId > 0 && SUCCEEDED(FindFunctionEntry(functionTable_, registered.functionId, &entry)))
                ReportFunctionEvent(Identity(), entry->labelText, kFunctionFinished);
            if (m.worker.HasWorker())
                m.worker.SendWorkerEvent(kEventUserInterfaceClosed, id);
            index = FindRegisteredUserInterface(invokeId);
            if (index < 0)
                return S_OK;
        }
        // Released only once it is out of the list: its release may call back.
        RegisteredUserInterface removed = std::move(userInterfaces_[static_cast<std::size_t>(index)]);
        userInterfaces_.erase(userInterfaces_.begin() + index);
        if (removed.counted)
            UnlockDataSetAfterFunction();
        return S_OK;
    });
}

HRESULT UserInterfacePart::UnlockDataSetAfterFunction()
{
    if (openFunctionCount_ > 0)
        --openFunctionCount_;
    // The last holder's going gives the lock back; a refusal is reported.
    const HRESULT hr = BringDataSetLockToHolders();
    if (FAILED(hr))
        return hr;
    return DataSetLockHeld(Members()) ? S_FALSE : S_OK;
}

HRESULT UserInterfacePart::RegisterUserInterfaceRequest(BSTR invokeId, IUnknown* userInterface)
{
    return ComBoundary([&]() -> HRESULT {
        HRESULT hr = S_OK;
        if (userInterface != nullptr)
            hr = RegisterUserInterface(invokeId, userInterface, 0);
        else if (!IsEmpty(invokeId))
            hr = UnregisterUserInterface(invokeId);
        else
            SendServiceCommand(Query<IServiceCommand>().Get(), kCommandLockDataSet, ScopedVariant());
        return FAILED(hr) ? hr : S_OK;
    });
}

HRESULT UserInterfacePart::CloseUserInterface(BSTR invokeId, VARIANT_BOOL* closed)
{
    return ComBoundary([&]() -> HRESULT {
        if (closed == nullptr)
            return E_POINTER;
        const LONG index = FindRegisteredUserInterface(invokeId);
        if (index < 0)
            return E_FAIL;
        if ((userInterfaces_[static_cast<std::size_t>(index)].flags & kPageRegistration) != 0)
            return S_FALSE;
        // Closed only when the frame says so; a frame that cannot host views closes none. The
        // entry stays either way: the view unregisters itself when the frame releases it.
        *closed = VARIANT_FALSE;
        ComPtr<IFdtActiveX> activeX;
        if (Members().container == nullptr || FAILED(Members().container.As(&activeX)) || activeX == nullptr)
            return S_OK;
        VARIANT_BOOL frameClosed = VARIANT_FALSE;
        const HRESULT hr = activeX->CloseActiveXControlRequest(invokeId, &frameClosed);
        if (FAILED(hr) || frameClosed != VARIANT_TRUE)
            return hr;
        *closed = VARIANT_TRUE;
        return S_OK;
    }, closed);
}

HRESULT UserInterfacePart::OpenUserInterface(LONG functionId, VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        DtmMembers& m = Members();
        ComPtr<IFdtActiveX> activeX;
        if (m.container == nullptr || FAILED(m.container.As(&activeX)) || activeX == nullptr)
            return S_FALSE;
        FunctionEntry* entry = nullptr;
        if (FAILED(FindFunctionEntry(functionTable_, functionId, &entry)))
            return E_FAIL;
        if ((entry->statusFlags & kFunctionEnabled) == 0) {
            *result = VARIANT_TRUE;
            return S_FALSE;
        }
        ScopedBstr tag;
        auto state = Query<IStateControl>();
        HRESULT hr = state != nullptr ? state->GetSystemTag(tag.Receive()) : E_NOINTERFACE;
        if (FAILED(hr))
            return hr;
        const ScopedBstr functionCall(FormatWide(kFunctionCallTemplate, static_cast<int>(functionId)));
        hr = activeX->OpenActiveXControlRequest(tag.Get(), functionCall.Get(), result);
        return FAILED(hr) ? hr : S_OK;
    }, result);
}

HRESULT UserInterfacePart::CloseAllUserInterfaces(VARIANT_BOOL* allClosed)
{
    return ComBoundary([&]() -> HRESULT {
        if (allClosed == nullptr)
            return E_POINTER;
        *allClosed = VARIANT_FALSE;
        // The ids first: every close changes the list.
        std::vector<ScopedBstr> views;
        for (const RegisteredUserInterface& entry : userInterfaces_) {
            if ((entry.flags & kPageRegistration) != 0)
                continue;
            views.emplace_back();
            views.back().Reset(CopyOf(entry.invokeId.Get()));
        }
        for (const ScopedBstr& invokeId : views) {
            if (FindRegisteredUserInterface(invokeId.Get()) < 0)
                continue;  // gone with an earlier one
            VARIANT_BOOL closed = VARIANT_FALSE;
            const HRESULT hr = CloseUserInterface(invokeId.Get(), &closed);
            if (FAILED(hr))
                return hr;
            if (closed != VARIANT_TRUE)
                return E_FAIL;
        }
        *allClosed = VARIANT_TRUE;
        return S_OK;
    }, allClosed);
}

}  // namespace k7140
