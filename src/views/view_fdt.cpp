// The views' FDT part: the frame starts a view with Init and ends it with PrepareToRelease;
// the DTM asks a view for its function call and the parameters its pages show.
#include "views/view_base.h"

#include "interfaces/IServiceCommand.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IUserInterfaceServices.h"
#include "pageframework/task_memory.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_boundary.h"
#include "platform/system/function_boundary.h"
#include "xml/application_id.h"
#include "xml/memory_failure.h"
#include "xml/operation_phase.h"
#include "xml/variant_id.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr OLECHAR kFunctionIdPath[] = u"*/FDTFunctionCall/@func:functionId";
constexpr OLECHAR kApplicationIdPath[] = u"*/FDTFunctionCall/appId:ApplicationId/@applicationId";
constexpr OLECHAR kOperationPhasePath[] = u"*/FDTFunctionCall/@ops:operationPhase";
// The DTM's service command that locks its data set for an open user interface.
constexpr LONG kServiceLockDataSet = 4;

// The ids of the VT_ARRAY|VT_UI4 answer, appended to ids; other answers add nothing.
void AppendIds(const VARIANT& answer, std::vector<ULONG>& ids)
{
    if (answer.vt != (VT_ARRAY | VT_UI4) || answer.parray == nullptr)
        return;
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(answer.parray, 1, &lower);
    SafeArrayGetUBound(answer.parray, 1, &upper);
    for (LONG index = lower; index <= upper; ++index) {
        ULONG id = 0;
        if (SUCCEEDED(SafeArrayGetElement(answer.parray, &index, &id)))
            ids.push_back(id);
    }
}

}  // namespace

HRESULT ViewBase::Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        if (dtm == nullptr || functionCall == nullptr || invokeId == nullptr || !invokeId_.empty())
            return S_FALSE;  // a view is started once
        const ComPtr<IUnknown> keep = KeepAlive();
        bool attachRan = false;
        // A start that throws has failed as any other: what it did with the DTM is undone.
        const HRESULT started =
            ComBoundary([&]() -> HRESULT { return Start(invokeId, functionCall, dtm, &attachRan); });
        if (released_)
            return S_FALSE;  // let go meanwhile: its release has undone what the start did
        if (started != S_OK) {
            // Nothing of a failed start stays with the DTM: no registration, count or lock.
            UndoStart(attachRan);
            return S_FALSE;
        }
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

HRESULT ViewBase::Start(BSTR invokeId, BSTR functionCall, IDtm* dtm, bool* attachRan)
{
    invokeId_ = BstrText(invokeId);
    if (invokeId_.empty())
        return S_FALSE;
    if (FAILED(dtm->QueryInterface(IID_PPV_ARGS(dtmObject_.ReleaseAndGetAddressOf()))) || !dtmObject_)
        return S_FALSE;
    dtm->QueryInterface(IID_PPV_ARGS(dtm_.ReleaseAndGetAddressOf()));  // kept, not used
    functionCall_.Reset(SysAllocStringLen(functionCall, SysStringLen(functionCall)));
    // The registration, the attach and the lock call the DTM, which may send to its worker or
    // call the frame: the frame's loop runs meanwhile and may let the view go. Each step after
    // such a call is taken only while the view is still wanted.
    if (Register() != S_OK || released_)
        return S_FALSE;
    if (ReadFunctionCall() != S_OK)
        return S_FALSE;
    *attachRan = true;
    VARIANT_BOOL attached = VARIANT_FALSE;
    if (FAILED(AttachDtm(dtmObject_.Get(), &attached)) || attached == VARIANT_FALSE || released_)
        return S_FALSE;
    if (registration_ == Registration::Registry) {
        ComPtr<IServiceCommand> service = DtmObjectInterface<IServiceCommand>();
        ScopedVariant command(kServiceLockDataSet);
        ScopedVariant none;
        if (!service || FAILED(service->ExecuteCommand(command.Get(), none.Get())))
            return S_FALSE;
    }
    return S_OK;
}

HRESULT ViewBase::Register()
{
    ScopedBstr id(invokeId_);
    bool throughServices = false;
    if (FAILED(RegisterWithDtm(dtmObject_.Get(), id.Get(), FrameworkUnknown(), 0, &throughServices)))
        return S_FALSE;
    // A release during the registration has unregistered the view already.
    if (!released_)
        registration_ = throughServices ? Registration::Services : Registration::Registry;
    return S_OK;
}

HRESULT ViewBase::ReadFunctionCall()
{
    ComPtr<IXMLDOMDocument2> document;
    if (LoadFunctionCall(functionCall_.Get(), &document) != S_OK)
        return S_FALSE;
    ScopedBstr functionIdPath(kFunctionIdPath);
    ScopedVariant functionId;
    if (FAILED(GetXmlNodeValue(document.Get(), functionIdPath.Get(), functionId.Receive(), VT_I4)))
        return S_FALSE;
    functionId_ = functionId.Get().lVal;

    applicationId_ = 0;
    ScopedBstr applicationIdPath(kApplicationIdPath);
    if (HasXmlNode(document.Get(), applicationIdPath.Get()) == 1) {
        ScopedBstr name;
        if (FAILED(GetXmlNodeText(name.Receive(), document.Get(), applicationIdPath.Get())))
            return S_FALSE;
        applicationId_ = ApplicationIdNumber(name.View());
    }
    operationPhase_ = 0;
    ScopedBstr phasePath(kOperationPhasePath);
    if (HasXmlNode(document.Get(), phasePath.Get()) == 1) {
        ScopedBstr phase;
        if (FAILED(GetXmlNodeText(phase.Receive(), document.Get(), phasePath.Get())))
            return S_FALSE;
        LONG number = 0;
        if (ParseOperationPhase(phase.Get(), &number) == S_OK)
            operationPhase_ = number;
    }
    return S_OK;
}

void ViewBase::UndoStart(bool attachRan)
{
    if (attachRan)
        Detach();
    if (registration_ != Registration::None)
        Unregister();
}

HRESULT ViewBase::PrepareToRelease(VARIANT_BOOL* result)
{
    return ComBoundary([&]() -> HRESULT {
        if (result == nullptr)
            return E_POINTER;
        *result = VARIANT_FALSE;
        if (!dtmObject_)
            return E_FAIL;  // Init never got a DTM: there is nothing to call
        if (released_) {
            // Let go before (or being let go now): nothing changes, the answer is the first one's.
            *result = releaseAnswer_ == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
            return releaseAnswer_;
        }
        released_ = true;
        if (Busy()) {
            // The view is applying its pages; it detaches and unregisters itself when that ends.
            releasePending_ = true;
            *result = VARIANT_TRUE;
            return S_OK;
        }
        // A release that throws has failed as any other: every later one answers as it did.
        // One that ran out of memory has left the view as it stood at that step: the next one
        // takes up what is left (the detach or the unregistration), so that neither the view
        // nor the DTM keeps the other.
        const HRESULT hr = ComBoundary([&]() -> HRESULT { return ReleaseFromDtm(); });
        if (IsMemoryFailure(hr)) {
            released_ = false;
            return hr;
        }
        releaseAnswer_ = hr;
        if (hr != S_OK)
            return hr;
        *result = VARIANT_TRUE;
        return S_OK;
    }, result);
}

bool ViewBase::ReleasedWhileStarting(VARIANT_BOOL* attached)
{
    if (!released_)
        return false;
    *attached = VARIANT_FALSE;
    return true;
}

HRESULT ViewBase::ReleaseFromDtm()
{
    const ComPtr<IUnknown> keep = KeepAlive();
    const HRESULT detached = Detach();
    if (detached != S_OK)
        return MemoryFailureOr(detached, S_FALSE);
    return Unregister();
}

HRESULT ViewBase::Detach()
{
    if (!viewAttached_)
        return S_OK;  // detached before: a second release does no harm
    viewAttached_ = false;  // a release asked for during the detach's own apply finds it done
    VARIANT_BOOL detached = VARIANT_FALSE;
    const HRESULT hr = DetachDtm(&detached);
    if (IsMemoryFailure(hr)) {
        viewAttached_ = true;  // the next release detaches again
        return hr;
    }
    return SUCCEEDED(hr) && detached != VARIANT_FALSE ? S_OK : S_FALSE;
}

HRESULT ViewBase::Unregister()
{
    // An id that could not be copied would name no registration: the view would stay with the DTM.
    ScopedBstr id(invokeId_);
    Made(id.Get());
    HRESULT hr = E_FAIL;
    if (ComPtr<IUserInterfaceRegistry> registry = DtmObjectInterface<IUserInterfaceRegistry>()) {
        const HRESULT unregistered = registry->UnregisterUserInterface(id.Get());
        hr = SUCCEEDED(unregistered) ? S_OK : MemoryFailureOr(unregistered, S_FALSE);
    } else if (ComPtr<IUserInterfaceServices> services = DtmObjectInterface<IUserInterfaceServices>()) {
        hr = services->RegisterUserInterfaceRequest(id.Get(), nullptr);
    }
    if (SUCCEEDED(hr))
        registration_ = Registration::None;
    return FAILED(hr) || hr == S_FALSE ? hr : S_OK;
}

HRESULT ViewBase::ExecuteCommand(VARIANT command, VARIANT* result)
{
    return ComBoundary([&]() -> HRESULT {
        ULONG number = 0;
        const HRESULT converted = VariantToULong(command, &number);
        if (FAILED(converted))
            return converted;
        if (number != kCommandFunctionCall && number != kCommandParameterIds)
            return PageFramework::ExecuteCommand(command, result);
        if (result == nullptr)
            return E_POINTER;
        if (number == kCommandFunctionCall) {
            BSTR copy = SysAllocStringLen(functionCall_.Get(), SysStringLen(functionCall_.Get()));
            if (copy == nullptr && functionCall_.Get() != nullptr)
                return E_OUTOFMEMORY;
            VariantClear(result);
            result->vt = VT_BSTR;
            result->bstrVal = copy;
            return S_OK;
        }
        std::vector<ULONG> ids;
        for (const ParameterMapRow& row : map_.Rows())
            ids.push_back(static_cast<ULONG>(row.parameterId));
        const HRESULT hr = AppendPageParameterIds(ids);
        if (FAILED(hr))
            return hr;
        ScopedSafeArray array(SafeArrayCreateVector(VT_UI4, 0, static_cast<ULONG>(ids.size())));
        if (!array)
            return E_FAIL;
        for (LONG index = 0; index < static_cast<LONG>(ids.size()); ++index) {
            const HRESULT put = SafeArrayPutElement(array.Get(), &index, &ids[static_cast<std::size_t>(index)]);
            if (FAILED(put))
                return put;
        }
        VariantClear(result);
        result->vt = VT_ARRAY | VT_UI4;
        result->parray = array.Release();
        return S_OK;
    }, result);
}

HRESULT ViewBase::AppendPageParameterIds(std::vector<ULONG>& ids)
{
    CAUUID pages{0, nullptr};
    const HRESULT hr = GetPages(&pages);
    if (FAILED(hr))
        return hr;
    const TaskMemory<GUID> classes(pages.pElems);
    for (ULONG index = 0; index < pages.cElems; ++index) {
        // A new instance of the class answers, not the page the view shows.
        ComPtr<IPageCommands> page;
        if (FAILED(CoCreateInstance(pages.pElems[index], nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(page.GetAddressOf()))) ||
            !page)
            continue;
        ScopedVariant command(static_cast<ULONG>(kCommandParameterIds));
        ScopedVariant answer;
        if (SUCCEEDED(page->ExecuteCommand(command.Get(), answer.Receive())))
            AppendIds(answer.Get(), ids);
    }
    return S_OK;
}

}  // namespace k7140
