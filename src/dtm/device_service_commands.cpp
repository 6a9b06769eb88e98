// The service commands of the device class: going offline, the online upload, the device
// identification and its verdict (11, 25 to 28); every other command is the base class's.
#include "dtm/quortex_6620_revision_2.h"
#include "dataset/parameter_context.h"
#include "dtm/worker_events.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"
#include "resources/string_table.h"
#include "xml/user_message.h"
#include "xml/variant_id.h"

namespace k7140 {
namespace {

enum DeviceServiceCommand : ULONG {
    kCommandGoOffline = 11,
    kCommandOnlineUpload = 25,
    kCommandIdentifyDevice = 26,
    kCommandWrongDevice = 27,
    kCommandRightDevice = 28,
};

// The warning's style: the exclamation icon with the OK button.
constexpr LONG kWarningStyle = 0x30;

// The format with the device text in place of its first "%s", taken as text: a device text
// or a translated format with other percent signs is shown as it is.
std::u16string InsertDeviceText(std::u16string_view format, std::u16string_view device)
{
    std::u16string text(format);
    const std::size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, device);
    return text;
}

}  // namespace

HRESULT Quortex_6620_Revision_2::ExecuteCommand(VARIANT commandArgument, VARIANT data)
{
    ULONG command = 0;
    const HRESULT hr = VariantToULong(commandArgument, &command);
    if (FAILED(hr))
        return hr;
    switch (command) {
    case kCommandGoOffline:
    case kCommandOnlineUpload:
    case kCommandIdentifyDevice: {
        // Without a worker nothing is sent; the worker's answer is not looked at.
        if (command == kCommandIdentifyDevice)
            Members().deviceCheckPending = true;
        const ULONG event = command == kCommandGoOffline      ? kEventDisconnect
                            : command == kCommandOnlineUpload ? kEventOnlineParamUpload
                                                              : kEventIdentifyDevice;
        Members().worker.SendWorkerEvent(event, data);
        return S_OK;
    }
    case kCommandWrongDevice:
        // Set even when nobody can be warned: the transfers refuse the foreign device.
        Members().wrongDeviceFound = true;
        Members().deviceCheckPending = false;
        ShowUnsupportedDeviceWarning(data);
        return S_OK;
    case kCommandRightDevice:
        Members().wrongDeviceFound = false;
        Members().deviceCheckPending = false;
        return S_OK;
    default:
        return DtmBase::ExecuteCommand(commandArgument, data);
    }
}

HRESULT Quortex_6620_Revision_2::ReadDeviceParameter(ULONG id, VARIANT_BOOL* started)
{
    if (started == nullptr)
        return E_INVALIDARG;
    *started = VARIANT_FALSE;
    // Asked on each read: the cyclic-read tick decided on it before its calls into the DTM.
    if (!OnlineWithAcceptedDevice(Members()))
        return S_OK;
    return ParameterPart::ReadDeviceParameter(id, started);
}

HRESULT Quortex_6620_Revision_2::ShowUnsupportedDeviceWarning(const VARIANT& deviceText)
{
    if (deviceText.vt != VT_BSTR || QueryDtm<IParameterAccess2>(Identity()) == nullptr)
        return E_FAIL;
    ModuleResources();  // the module's string table, registered on first use
    ScopedBstr title;
    ScopedBstr format;
    HRESULT hr = GetUserMessage(kMessageConnectingTitle, title.Receive(), Identity());
    if (FAILED(hr) || FAILED(hr = GetUserMessage(kMessageUnsupportedDevice, format.Receive(), Identity())))
        return hr;
    const std::u16string_view device(deviceText.bstrVal == nullptr ? u"" : deviceText.bstrVal,
                                     SysStringLen(deviceText.bstrVal));
    const ScopedBstr text(InsertDeviceText(format.View(), device));
    if (auto services = QueryDtm<IUserInterfaceServices>(Identity())) {
        LONG button = 0;
        services->ShowUserMessage(text.Get(), title.Get(), ScopedVariant(kWarningStyle), &button);
    }
    return S_OK;
}

}  // namespace k7140
