// The stand-in frame's container of one DTM: the frame object a DTM gets in
// IDtm::Environment. It answers IFdtContainer (schema folder, save requests, data-set lock)
// and IDtmEvents, and records every event the DTM sends with the thread it arrived on; an
// event that arrives off the frame's thread is counted as a fault.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/IDtmEvents.h"
#include "interfaces/IFdtContainer.h"
#include "platform/com/com_object.h"

namespace frame {

struct FrameEvent {
    std::string method;
    std::u16string systemTag;
    std::u16string text;      // message, document, invokeId or title
    LONG value = 0;           // success, online state or percentage
    DWORD threadId = 0;
};

class FrameContainer : public ComObjectRoot, public DispatchImpl<IFdtContainer>, public DispatchImpl<IDtmEvents> {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<FrameContainer, IFdtContainer>(),
            InterfaceEntry<FrameContainer, IDispatch, IFdtContainer>(),
            InterfaceEntry<FrameContainer, IDtmEvents>(),
        };
        return map;
    }

    // Makes a container on the calling thread, which becomes the frame's thread.
    static ComPtr<IFdtContainer> Create(std::u16string schemaFolder);
    // The container behind an interface that Create handed out.
    static FrameContainer& Of(IFdtContainer* container);

    std::vector<FrameEvent> Events() const;
    std::size_t EventCount() const;
    // Events of one method, in arrival order.
    std::vector<FrameEvent> EventsOf(const std::string& method) const;
    // Events that arrived on another thread than the frame's.
    std::size_t OffThreadEvents() const;
    DWORD FrameThreadId() const { return frameThread_; }
    // Runs on every event as it arrives (on the frame's thread), after it was recorded.
    std::function<void(const FrameEvent&)> onEvent;

    // IFdtContainer
    HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT GetXmlSchemaPath(BSTR* path) override;

    // IDtmEvents
    HRESULT OnDownloadFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnErrorMessage(BSTR systemTag, BSTR message) override;
    HRESULT OnFunctionChanged(BSTR systemTag) override;
    HRESULT OnInvokedFunctionFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override;
    HRESULT OnParameterChanged(BSTR systemTag, BSTR document) override;
    HRESULT OnPreparedToRelease(BSTR systemTag) override;
    HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) override;
    HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show) override;
    HRESULT OnUploadFinished(BSTR systemTag, BSTR invokeId, VARIANT_BOOL success) override;

private:
    HRESULT Record(const char* method, BSTR systemTag, BSTR text, LONG value);

    std::u16string schemaFolder_;
    DWORD frameThread_ = 0;
    mutable std::mutex lock_;
    std::vector<FrameEvent> events_;
};

}  // namespace frame
