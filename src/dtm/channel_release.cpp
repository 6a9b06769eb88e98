// The release check before the DTM gives up its communication or its channels: channels with
// open connections are found, the user is asked whether to end them, and the channels close
// them one after the other while the frame's thread keeps dispatching its messages.
#include "dataset/toolkit_messages.h"
#include "dtm/channel_part.h"
#include "interfaces/IChannelObject.h"
#include "interfaces/IUserInterfaceServices.h"
#include "interfaces/channel_classes.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/com_boundary.h"
#include "platform/system/sync.h"
#include "platform/system/wait_pumping.h"

namespace k7140 {
namespace {

// Yes and No buttons with the warning icon; the answers Yes (the preset) and No.
constexpr ULONG kStyleYesNoWarning = 0x34;
constexpr LONG kAnswerYes = 6;
constexpr LONG kAnswerNo = 7;

ComPtr<IChannelObject> AsChannelObject(IUnknown* object)
{
    ComPtr<IChannelObject> channel;
    if (object != nullptr)
        object->QueryInterface(IID_IChannelObject, reinterpret_cast<void**>(channel.GetAddressOf()));
    return channel;
}

// The channel's number of open connections, which must come as VT_UI4.
HRESULT ActiveConnections(IChannelObject* channel, ULONG* count)
{
    ScopedVariant value;
    const HRESULT hr = channel->GetActiveConnections(value.Receive());
    if (FAILED(hr))
        return hr;
    if (value.type() != VT_UI4)
        return E_FAIL;
    *count = value.Get().ulVal;
    return S_OK;
}

ScopedBstr ToolkitText(IUnknown* dtm, LONG id)
{
    ScopedBstr text;
    GetToolkitMessage(dtm, id, text.Receive());
    return text;
}

}  // namespace

HRESULT ChannelPart::AskChannelsToRelease(bool* activeConnections, VARIANT_BOOL* mayRelease)
{
    *activeConnections = false;
    *mayRelease = VARIANT_TRUE;
    for (const std::u16string& name : ChannelNames()) {
        const ComPtr<IChannelObject> channel = AsChannelObject(ChannelObject(name).Get());
        if (channel == nullptr)
            continue;
        ULONG count = 0;
        HRESULT hr = ActiveConnections(channel.Get(), &count);
        if (FAILED(hr))
            return hr;
        if (count != 0) {
            *activeConnections = true;
            continue;
        }
        VARIANT_BOOL ok = VARIANT_FALSE;
        hr = channel->CanRelease(&ok);
        if (FAILED(hr))
            return hr;
        if (ok == VARIANT_FALSE) {
            *mayRelease = VARIANT_FALSE;
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT ChannelPart::CloseChannelConnections()
{
    for (const std::u16string& name : ChannelNames()) {
        const ComPtr<IChannelObject> channel = AsChannelObject(ChannelObject(name).Get());
        if (channel == nullptr)
            continue;
        ULONG count = 0;
        const HRESULT hr = ActiveConnections(channel.Get(), &count);
        if (FAILED(hr))
            return hr;
        if (count == 0)
            continue;
        // The channel sets the event, from any thread, once its connections are closed.
        const ScopedHandle closed(CreateEvent(nullptr, TRUE, FALSE, nullptr));
        if (!closed)
            return E_OUTOFMEMORY;
        const ScopedVariant handle(HandleToULong(closed.Get()));
        if (SUCCEEDED(channel->Execute(ScopedVariant(kChannelExecuteCloseConnections), handle)) &&
            WaitPumpingMessages(closed.Get(), releaseWaitMs_) == WAIT_FAILED)
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ChannelPart::CheckChannelRelease(VARIANT_BOOL* ok)
{
    if (ok == nullptr)
        return E_POINTER;
    *ok = VARIANT_FALSE;
    if (channels_.empty()) {
        *ok = VARIANT_TRUE;
        return S_OK;
    }
    bool active = false;
    VARIANT_BOOL mayRelease = VARIANT_TRUE;
    HRESULT hr = AskChannelsToRelease(&active, &mayRelease);
    if (FAILED(hr) || mayRelease == VARIANT_FALSE)
        return hr;
    if (!active) {
        *ok = VARIANT_TRUE;
        return S_OK;
    }

    // A question that cannot be shown keeps the preset answer, Yes.
    LONG answer = kAnswerYes;
    if (auto services = Query<IUserInterfaceServices>()) {
        const ScopedBstr text = ToolkitText(Identity(), kMessageConnectionsQuestion);
        const ScopedBstr title = ToolkitText(Identity(), kMessageConnectionsTitle);
        if (FAILED(services->ShowUserMessage(text.Get(), title.Get(), ScopedVariant(kStyleYesNoWarning), &answer)))
            answer = kAnswerYes;
    }
    if (answer == kAnswerNo)
        return S_FALSE;

    hr = CloseChannelConnections();
    if (FAILED(hr))
        return hr;
    *ok = VARIANT_TRUE;
    return S_OK;
}

HRESULT ChannelPart::CanReleaseChannels(VARIANT_BOOL* ok)
{
    return ComBoundary([&]() -> HRESULT {
        if (ok == nullptr)
            return E_POINTER;
        *ok = VARIANT_FALSE;
        const HRESULT hr = CheckChannelRelease(ok);
        return FAILED(hr) ? hr : S_OK;
    }, ok);
}

}  // namespace k7140
