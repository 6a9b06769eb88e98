#include "lib/event_recorder.h"

#include "platform/automation/bstr.h"
#include "platform/system/threads.h"

namespace frame {
namespace {

std::u16string Text(BSTR text) { return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text)); }

}  // namespace

ComPtr<IFdtContainer> EventRecorder::Create(std::u16string schemaFolder)
{
    ComObject<EventRecorder>* object = nullptr;
    ComObject<EventRecorder>::CreateInstance(&object);
    object->schemaFolder_ = std::move(schemaFolder);
    object->frameThread_ = GetCurrentThreadId();
    ComPtr<IFdtContainer> container;
    container.Attach(static_cast<IFdtContainer*>(object));
    return container;
}

EventRecorder& EventRecorder::Of(IFdtContainer* container)
{
    return *static_cast<EventRecorder*>(static_cast<DispatchImpl<IFdtContainer>*>(container));
}

std::vector<FrameEvent> EventRecorder::Events() const
{
    std::lock_guard guard(lock_);
    return events_;
}

std::size_t EventRecorder::EventCount() const
{
    std::lock_guard guard(lock_);
    return events_.size();
}

std::vector<FrameEvent> EventRecorder::EventsOf(const std::string& method) const
{
    std::vector<FrameEvent> found;
    for (const FrameEvent& event : Events())
        if (event.method == method)
            found.push_back(event);
    return found;
}

std::size_t EventRecorder::OffThreadEvents() const
{
    std::size_t count = 0;
    for (const FrameEvent& event : Events())
        count += event.threadId != frameThread_ ? 1 : 0;
    return count;
}

std::vector<FrameEvent> EventRecorder::InvalidDocuments() const
{
    std::vector<FrameEvent> found;
    for (const FrameEvent& event : Events())
        if (!event.documentError.empty())
            found.push_back(event);
    return found;
}

HRESULT EventRecorder::Record(const char* method, BSTR systemTag, BSTR text, LONG value, bool document)
{
    FrameEvent event{method, Text(systemTag), Text(text), value, GetCurrentThreadId(), document, {}};
    if (document)
        event.documentError = checker_.Check(event.text).ErrorText();
    {
        std::lock_guard guard(lock_);
        events_.push_back(event);
    }
    if (onEvent)
        onEvent(event);
    return S_OK;
}

HRESULT EventRecorder::SaveRequest(BSTR systemTag, VARIANT_BOOL* result)
{
    if (result != nullptr)
        *result = VARIANT_TRUE;
    return Record("SaveRequest", systemTag, nullptr, 0);
}

HRESULT EventRecorder::LockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    if (result != nullptr)
        *result = VARIANT_TRUE;
    return Record("LockDataSet", systemTag, nullptr, 0);
}

HRESULT EventRecorder::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    if (result != nullptr)
        *result = VARIANT_TRUE;
    return Record("UnlockDataSet", systemTag, nullptr, 0);
}

HRESULT EventRecorder::GetXmlSchemaPath(BSTR* path)
{
    if (path == nullptr)
        return E_POINTER;
    *path = SysAllocStringLen(schemaFolder_.data(), static_cast<UINT>(schemaFolder_.size()));
    return S_OK;
}

HRESULT EventRecorder::OnParameterChanged(BSTR systemTag, BSTR document)
{
    return Record("OnParameterChanged", systemTag, document, 0, true);
}
HRESULT EventRecorder::OnErrorMessage(BSTR systemTag, BSTR message)
{
    return Record("OnErrorMessage", systemTag, message, 0);
}
HRESULT EventRecorder::OnProgress(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL)
{
    return Record("OnProgress", systemTag, title, percentage);
}
HRESULT EventRecorder::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Record("OnUploadFinished", nullptr, invokeId, success);
}
HRESULT EventRecorder::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Record("OnDownloadFinished", nullptr, invokeId, success);
}
HRESULT EventRecorder::OnApplicationClosed(BSTR invokeId) { return Record("OnApplicationClosed", nullptr, invokeId, 0); }
HRESULT EventRecorder::OnFunctionChanged(BSTR systemTag) { return Record("OnFunctionChanged", systemTag, nullptr, 0); }
HRESULT EventRecorder::OnChannelFunctionChanged(BSTR systemTag, BSTR text)
{
    return Record("OnChannelFunctionChanged", systemTag, text, 0);
}
HRESULT EventRecorder::OnNavigation(BSTR systemTag, BSTR text) { return Record("OnNavigation", systemTag, text, 0); }
HRESULT EventRecorder::OnStatusChanged(BSTR systemTag) { return Record("OnStatusChanged", systemTag, nullptr, 0); }
HRESULT EventRecorder::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online)
{
    return Record("OnOnlineStateChanged", systemTag, nullptr, online);
}
HRESULT EventRecorder::OnPreparedToRelease(BSTR systemTag)
{
    return Record("OnPreparedToRelease", systemTag, nullptr, 0);
}
HRESULT EventRecorder::OnPreparedToReleaseCommunication(BSTR systemTag)
{
    return Record("OnPreparedToReleaseCommunication", systemTag, nullptr, 0);
}
HRESULT EventRecorder::OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Record("OnInvokedFunctionFinished", nullptr, invokeId, success);
}

}  // namespace frame
