#include "lib/stand_in_user_interface.h"

#include "interfaces/IServiceCommand.h"
#include "interfaces/IUserInterfaceRegistry.h"
#include "interfaces/IUserInterfaceServices.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "platform/msxml/msxml.h"

namespace frame {
namespace {

// Host command numbers of a view.
constexpr ULONG kCommandFunctionCall = 1;
constexpr ULONG kCommandShownParameters = 16;
constexpr ULONG kCommandCyclicReads = 32;

std::u16string Text(BSTR text) { return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text)); }

std::u16string DataText(const VARIANT& data);

// A notification about one parameter (its id and value): "<id>, <value>"; bytes as hexadecimal.
std::u16string NotificationText(const VARIANT& data)
{
    if (data.vt == (VT_ARRAY | VT_UI1) && data.parray != nullptr && SafeArrayGetDim(data.parray) == 1) {
        static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        std::u16string hex;
        const auto* bytes = static_cast<const BYTE*>(data.parray->pvData);
        for (ULONG i = 0; i < data.parray->rgsabound[0].cElements; ++i) {
            hex += kDigits[bytes[i] >> 4];
            hex += kDigits[bytes[i] & 0xF];
        }
        return hex;
    }
    if (data.vt != (VT_ARRAY | VT_VARIANT) || data.parray == nullptr || SafeArrayGetDim(data.parray) != 1 ||
        data.parray->rgsabound[0].cElements != 2)
        return u"(array)";
    std::u16string text;
    for (LONG i = 0; i < 2; ++i) {
        ScopedVariant element;
        LONG index = data.parray->rgsabound[0].lLbound + i;
        SafeArrayGetElement(data.parray, &index, element.Receive());
        text += (i == 0 ? u"" : u", ") + DataText(element.Get());
    }
    return text;
}

std::u16string DataText(const VARIANT& data)
{
    if ((data.vt & VT_ARRAY) != 0)
        return NotificationText(data);
    ScopedVariant text;
    if (FAILED(VariantChangeType(text.Receive(), &data, 0, VT_BSTR)) || text.type() != VT_BSTR)
        return u"";
    return Text(text.Get().bstrVal);
}

ULONG CodeOf(const VARIANT& code)
{
    ScopedVariant value;
    if (FAILED(VariantChangeType(value.Receive(), &code, 0, VT_UI4)) || value.type() != VT_UI4)
        return 0;
    return value.Get().ulVal;
}

// The same stand-in without one of its interfaces: a view a DTM must also cope with.
class StandInWithoutPageFramework : public StandInUserInterface {
public:
    using StandInUserInterface::StandInUserInterface;
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        using T = StandInWithoutPageFramework;
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<T, IDtmActiveXControl>(),
            InterfaceEntry<T, IDispatch, IDtmActiveXControl>(),
            InterfaceEntry<T, IPageCommands>(),
        };
        return map;
    }
};

class StandInWithoutPageCommands : public StandInUserInterface {
public:
    using StandInUserInterface::StandInUserInterface;
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        using T = StandInWithoutPageCommands;
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<T, IDtmActiveXControl>(),
            InterfaceEntry<T, IDispatch, IDtmActiveXControl>(),
            InterfaceEntry<T, IPageFramework>(),
        };
        return map;
    }
};

}  // namespace

LONG FunctionIdOfCall(const std::u16string& functionCall)
{
    ComPtr<IXMLDOMDocument2> document;
    if (FAILED(CreateDOMDocument(IID_PPV_ARGS(document.GetAddressOf()))))
        return 0;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ComPtr<IXMLDOMNode> id;
    ScopedBstr text;
    if (FAILED(document->loadXML(ScopedBstr(functionCall), &loaded)) || loaded != VARIANT_TRUE ||
        FAILED(document->selectSingleNode(ScopedBstr(u"*/FDTFunctionCall/@func:functionId"), id.GetAddressOf())) ||
        id == nullptr || FAILED(id->get_text(text.Receive())))
        return 0;
    ScopedVariant value(text.View());
    ScopedVariant number;
    if (FAILED(VariantChangeType(number.Receive(), value.ptr(), 0, VT_I4)))
        return 0;
    return number.Get().lVal;
}

StandInUserInterface::StandInUserInterface(StandInSettings settings) : settings_(settings) {}

std::span<const InterfaceMapEntry> StandInUserInterface::InterfaceMap()
{
    using T = StandInUserInterface;
    static constexpr InterfaceMapEntry map[] = {
        InterfaceEntry<T, IDtmActiveXControl>(),
        InterfaceEntry<T, IDispatch, IDtmActiveXControl>(),
        InterfaceEntry<T, IPageCommands>(),
        InterfaceEntry<T, IPageFramework>(),
    };
    return map;
}

HRESULT StandInUserInterface::Create(const StandInSettings& settings, IUnknown** created)
{
    if (!settings.answersPageFramework)
        return ComObject<StandInWithoutPageFramework>::CreateInstance(IID_PPV_ARGS(created), settings);
    if (!settings.answersPageCommands)
        return ComObject<StandInWithoutPageCommands>::CreateInstance(IID_PPV_ARGS(created), settings);
    return ComObject<StandInUserInterface>::CreateInstance(IID_PPV_ARGS(created), settings);
}

void StandInUserInterface::Hear(std::string method, ULONG code, std::u16string text)
{
    heard_.push_back({std::move(method), code, std::move(text)});
}

HRESULT StandInUserInterface::Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    *result = VARIANT_FALSE;
    if (dtm == nullptr)
        return E_INVALIDARG;
    invokeId_ = Text(invokeId);
    functionCall_ = Text(functionCall);
    functionId_ = FunctionIdOfCall(functionCall_);
    const ComPtr<IUnknown> self = Self();
    // As a view: the registry when the DTM has one, else the registration request.
    ComPtr<IUserInterfaceRegistry> registry;
    ComPtr<IUserInterfaceServices> services;
    dtm->QueryInterface(IID_PPV_ARGS(services.GetAddressOf()));
    HRESULT hr = E_NOINTERFACE;
    dtm_ = dtm;  // kept first: the DTM may tell it something while it registers
    if (SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(registry.GetAddressOf()))))
        hr = registry->RegisterUserInterface(ScopedBstr(invokeId_), self.Get(), settings_.registrationFlags);
    else if (services != nullptr)
        hr = services->RegisterUserInterfaceRequest(ScopedBstr(invokeId_), self.Get());
    if (hr != S_OK) {
        dtm_.Reset();
        return FAILED(hr) ? hr : E_FAIL;
    }
    if (services != nullptr && functionId_ > 0)
        services->EnableFunction(functionId_, FALSE);
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT StandInUserInterface::Unregister()
{
    if (dtm_ == nullptr)
        return S_OK;
    ComPtr<IUserInterfaceRegistry> registry;
    ComPtr<IUserInterfaceServices> services;
    if (SUCCEEDED(dtm_->QueryInterface(IID_PPV_ARGS(registry.GetAddressOf()))))
        return registry->UnregisterUserInterface(ScopedBstr(invokeId_));
    if (SUCCEEDED(dtm_->QueryInterface(IID_PPV_ARGS(services.GetAddressOf()))))
        return services->RegisterUserInterfaceRequest(ScopedBstr(invokeId_), nullptr);
    return E_NOINTERFACE;
}

HRESULT StandInUserInterface::PrepareToRelease(VARIANT_BOOL* result)
{
    if (result == nullptr)
        return E_POINTER;
    // The DTM may let its last reference to this view go while it unregisters it.
    const ComPtr<IUnknown> keepAlive = Self();
    const ComPtr<IDtm> dtm = dtm_;
    Unregister();
    ComPtr<IUserInterfaceServices> services;
    if (dtm != nullptr && functionId_ > 0 && SUCCEEDED(dtm->QueryInterface(IID_PPV_ARGS(services.GetAddressOf()))))
        services->EnableFunction(functionId_, TRUE);
    dtm_.Reset();
    frame_.Reset();
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT StandInUserInterface::CyclicReadList(VARIANT* result) const
{
    if (settings_.malformedCyclicReads) {
        result->vt = VT_I4;
        result->lVal = 32;
        return S_OK;
    }
    if (settings_.cyclicReads.empty())
        return S_OK;  // reads nothing cyclically
    SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(settings_.cyclicReads.size()));
    for (LONG i = 0; i < static_cast<LONG>(settings_.cyclicReads.size()); ++i) {
        const auto& [id, period] = settings_.cyclicReads[static_cast<std::size_t>(i)];
        SAFEARRAY* pair = SafeArrayCreateVector(VT_VARIANT, 0, 2);
        LONG at = 0;
        ScopedVariant first(id);
        SafeArrayPutElement(pair, &at, first.AsInput());
        at = 1;
        ScopedVariant second(period);
        SafeArrayPutElement(pair, &at, second.AsInput());
        ScopedVariant element(pair);
        SafeArrayPutElement(list, &i, element.AsInput());
    }
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = list;
    return S_OK;
}

HRESULT StandInUserInterface::ReadCyclically(std::vector<std::pair<ULONG, ULONG>> reads)
{
    settings_.cyclicReads = std::move(reads);
    ComPtr<IServiceCommand> command;
    if (dtm_ == nullptr || FAILED(dtm_->QueryInterface(IID_PPV_ARGS(command.GetAddressOf()))))
        return E_UNEXPECTED;
    ScopedVariant code(LONG{3});
    ScopedVariant id{std::u16string_view(invokeId_)};
    return command->ExecuteCommand(code, id);
}

HRESULT StandInUserInterface::Close(VARIANT_BOOL* closed)
{
    if (closed == nullptr)
        return E_POINTER;
    *closed = VARIANT_FALSE;
    // The frame releases this view while the DTM asks it to close it.
    const ComPtr<IUnknown> keepAlive = Self();
    ComPtr<IUserInterfaceServices> services;
    if (dtm_ == nullptr || FAILED(dtm_->QueryInterface(IID_PPV_ARGS(services.GetAddressOf()))))
        return E_UNEXPECTED;
    return services->CloseUserInterface(ScopedBstr(invokeId_), closed);
}

HRESULT StandInUserInterface::ExecuteCommand(VARIANT command, VARIANT* result)
{
    const ULONG code = CodeOf(command);
    Hear("ExecuteCommand", code);
    if (result == nullptr)
        return E_POINTER;
    VariantInit(result);
    switch (code) {
    case kCommandFunctionCall:
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocStringLen(functionCall_.data(), static_cast<UINT>(functionCall_.size()));
        return S_OK;
    case kCommandShownParameters:
        // The stand-in shows no parameter.
        result->vt = VT_ARRAY | VT_UI4;
        result->parray = SafeArrayCreateVector(VT_UI4, 0, 0);
        return S_OK;
    case kCommandCyclicReads:
        return CyclicReadList(result);
    default:
        return S_FALSE;
    }
}

HRESULT StandInUserInterface::ReservedCommand(VARIANT, VARIANT)
{
    return E_NOTIMPL;
}

HRESULT StandInUserInterface::SetFrame(IUnknown* frame)
{
    Hear("SetFrame", 0);
    frame_ = frame;
    return S_OK;
}

HRESULT StandInUserInterface::SetDtmState(LONG state)
{
    Hear("SetDtmState", static_cast<ULONG>(state));
    return settings_.setDtmStateAnswer;
}

HRESULT StandInUserInterface::OnFrameworkMessage(BSTR)
{
    return E_NOTIMPL;
}

HRESULT StandInUserInterface::HostMessage(VARIANT code, BSTR text, VARIANT)
{
    Hear("HostMessage", CodeOf(code), Text(text));
    return S_OK;
}

HRESULT StandInUserInterface::HostNotify(VARIANT code, VARIANT data)
{
    const ULONG value = CodeOf(code);
    Hear("HostNotify", value, DataText(data));
    if (settings_.duringNotification) {
        const ComPtr<IUnknown> keepAlive = Self();
        settings_.duringNotification(value);
    }
    if (value != 0 && value == settings_.unregistersOnNotification && dtm_ != nullptr) {
        const ComPtr<IUnknown> keepAlive = Self();
        Unregister();
    }
    return value != 0 && value == settings_.failedNotification ? settings_.notificationFailure : S_OK;
}

HRESULT StandInUserInterface::AttachDtm(IUnknown*, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT StandInUserInterface::DetachDtm(VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT StandInUserInterface::OnHostMessage(ULONG, BSTR, VARIANT)
{
    return E_NOTIMPL;
}

HRESULT StandInUserInterface::OnHostNotification(ULONG, VARIANT)
{
    return E_NOTIMPL;
}

}  // namespace frame
