// A page's start and end with its view's function call: registration with the DTM under the
// page's instance GUID, the check of the function call, the attach; detach and unregistration.
#include "pageframework/parameter_page.h"

#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/com/com_boundary.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

constexpr OLECHAR kOperationPhasePath[] = u"*/FDTFunctionCall/@ops:operationPhase";

}  // namespace

HRESULT ParameterPage::InitPage(BSTR functionCall, IUnknown* dtm, VARIANT_BOOL* ok)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        if (ok == nullptr)
            return E_POINTER;
        *ok = VARIANT_FALSE;
        ComPtr<IUnknown> identity;
        if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_PPV_ARGS(identity.GetAddressOf()))) || !identity)
            return S_FALSE;
        dtmUnknown_ = identity;  // a second InitPage lets the first DTM go
        functionCall_.Reset(
            SysAllocStringLen(functionCall == nullptr ? u"" : functionCall, SysStringLen(functionCall)));
        // The DTM's registration sends to its worker, and the page's host may be let go meanwhile
        // and close the page: a page closed then is not attached (it would hold the DTM after its
        // host let it go), and its start has failed.
        const unsigned closes = closes_;
        if (FAILED(Register(dtm)) || closes_ != closes)
            return S_FALSE;
        if (!registeredThroughServices_ && SysStringLen(functionCall_.Get()) > 0) {
            if (CheckFunctionCall() != S_OK)
                return S_FALSE;
        }
        VARIANT_BOOL attached = VARIANT_FALSE;
        if (FAILED(AttachDtm(dtm, &attached)) || attached == VARIANT_FALSE || closes_ != closes)
            return S_FALSE;
        *ok = VARIANT_TRUE;
        return S_OK;
    }, ok);
}

HRESULT RegisterWithDtm(IUnknown* dtm, BSTR id, IUnknown* userInterface, LONG flags, bool* throughServices)
{
    *throughServices = false;
    ComPtr<IUserInterfaceRegistry> registry;
    if (SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(registry.GetAddressOf()))) && registry)
        return registry->RegisterUserInterface(id, userInterface, flags);
    ComPtr<IUserInterfaceServices> services;
    if (SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(services.GetAddressOf()))) && services) {
        const HRESULT hr = services->RegisterUserInterfaceRequest(id, userInterface);
        *throughServices = SUCCEEDED(hr);
        return hr;
    }
    return E_NOINTERFACE;
}

HRESULT ParameterPage::Register(IUnknown* dtm)
{
    return RegisterWithDtm(dtm, InstanceGuid(), FrameworkUnknown(), 1, &registeredThroughServices_);
}

HRESULT PageFramework::LoadFunctionCall(BSTR text, ComPtr<IXMLDOMDocument2>* document)
{
    if (!xml_.SchemaCache())
        return S_FALSE;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(xml_.LoadXMLDocument(text, document->ReleaseAndGetAddressOf(), &loaded)) || loaded == VARIANT_FALSE ||
        !*document)
        return S_FALSE;
    return S_OK;
}

HRESULT ParameterPage::CheckFunctionCall()
{
    ComPtr<IXMLDOMDocument2> document;
    if (LoadFunctionCall(functionCall_.Get(), &document) != S_OK)
        return S_FALSE;
    ScopedBstr path(kOperationPhasePath);
    if (HasXmlNode(document.Get(), path.Get()) == 1) {
        ScopedBstr phase;  // read to check it; the page does not use it
        if (FAILED(GetXmlNodeText(phase.Receive(), document.Get(), path.Get())))
            return S_FALSE;
    }
    return S_OK;
}

HRESULT ParameterPage::ClosePage(VARIANT_BOOL* ok)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        if (ok == nullptr)
            return E_POINTER;
        *ok = VARIANT_FALSE;
        ++closes_;
        VARIANT_BOOL detached = VARIANT_FALSE;
        if (FAILED(DetachDtm(&detached)) || detached == VARIANT_FALSE)
            return S_FALSE;
        if (dtmUnknown_) {
            ComPtr<IUserInterfaceRegistry> registry;
            ComPtr<IUserInterfaceServices> services;
            if (SUCCEEDED(dtmUnknown_.As(&registry)) && registry) {
                if (FAILED(registry->UnregisterUserInterface(InstanceGuid())))
                    return S_FALSE;
            } else if (registeredThroughServices_ && SUCCEEDED(dtmUnknown_.As(&services)) && services) {
                // A page registered by request unregisters the same way: its id without an object.
                if (FAILED(services->RegisterUserInterfaceRequest(InstanceGuid(), nullptr)))
                    return S_FALSE;
                registeredThroughServices_ = false;
            }
        }
        *ok = VARIANT_TRUE;
        return S_OK;
    }, ok);
}

}  // namespace k7140
