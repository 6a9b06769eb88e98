// A container for tests of the DTM's life: the frame object a DTM gets in IDtm::Environment,
// answering IFdtContainer (schema folder, save requests, data-set lock) and IDtmEvents. It
// records every event with its text and the thread it arrived on (an event off the frame's
// thread is a fault the tests count), checks the change documents against the frame's
// schemas, and lets a test act inside an event as it arrives.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/IDtmEvents.h"
#include "interfaces/IFdtContainer.h"
#include "lib/document_checker.h"
#include "platform/com/com_object.h"

namespace frame {

struct FrameEvent {
    std::string method;
    std::u16string systemTag;
    std::u16string text;      // message, document, invokeId or title
    LONG value = 0;           // success, online state or percentage
    DWORD threadId = 0;
    bool carriesDocument = false;  // text is an XML document, which the frame checked
    std::string documentError;     // why that document failed the check; empty when it passed
};

class EventRecorder : public ComObjectRoot, public DispatchImpl<IFdtContainer>, public DispatchImpl<IDtmEvents> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<EventRecorder, IFdtContainer>(),
            InterfaceEntry<EventRecorder, IDispatch, IFdtContainer>(),
            InterfaceEntry<EventRecorder, IDtmEvents>(),
        };
        return map;
    }

    // Makes a container on the calling thread, which becomes the frame's thread.
    static ComPtr<IFdtContainer> Create(std::u16string schemaFolder);
    // The container behind an interface that Create handed out.
    static EventRecorder& Of(IFdtContainer* container);

    std::vector<FrameEvent> Events() const;
    std::size_t EventCount() const;
    // Events of one method, in arrival order.
    std::vector<FrameEvent> EventsOf(const std::string& method) const;
    // Events that arrived on another thread than the frame's.
    std::size_t OffThreadEvents() const;
    // Events whose document failed the frame's check.
    std::vector<FrameEvent> InvalidDocuments() const;
    DWORD FrameThreadId() const { return frameThread_; }
    // Runs on every event as it arrives (on the frame's thread), after it was recorded.
    std::function<void(const FrameEvent&)> onEvent;

    // IFdtContainer
    HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT GetXmlSchemaPath(BSTR* path) override;

    // IDtmEvents
    HRESULT OnParameterChanged(BSTR systemTag, BSTR document) override;
    HRESULT OnErrorMessage(BSTR systemTag, BSTR message) override;
    HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show) override;
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnApplicationClosed(BSTR invokeId) override;
    HRESULT OnFunctionChanged(BSTR systemTag) override;
    HRESULT OnChannelFunctionChanged(BSTR systemTag, BSTR text) override;
    HRESULT OnNavigation(BSTR systemTag, BSTR text) override;
    HRESULT OnStatusChanged(BSTR systemTag) override;
    HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override;
    HRESULT OnPreparedToRelease(BSTR systemTag) override;
    HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) override;
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override;

private:
    HRESULT Record(const char* method, BSTR systemTag, BSTR text, LONG value, bool document = false);

    std::u16string schemaFolder_;
    DWORD frameThread_ = 0;
    mutable std::mutex lock_;
    std::vector<FrameEvent> events_;
    DocumentChecker checker_;
};

}  // namespace frame
