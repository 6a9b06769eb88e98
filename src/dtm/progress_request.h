// One progress report to the frame (IDtmEvents::OnProgress), delivered on a short thread of
// its own so that the thread doing the work is never held up by the frame.
//
// The DTM keeps one report in flight at a time through its report-in-flight event: the
// event is reset before a report's thread starts, and the thread signals it once the report
// has ended, before it releases the DTM, on every way out, so that a report the frame
// refused or that could not run never keeps a later one waiting.
#pragma once

#include <memory>
#include <string>

#include "interfaces/IFdtContainer.h"
#include "interfaces/IStateControl.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/system/handles.h"

namespace k7140 {

class ProgressRequest {
public:
    ProgressRequest(std::u16string_view title, SHORT percent, VARIANT_BOOL show, HANDLE done);
    virtual ~ProgressRequest();
    ProgressRequest(const ProgressRequest&) = delete;
    ProgressRequest& operator=(const ProgressRequest&) = delete;

    // The system tag from the DTM, the frame's IDtmEvents from its container, then
    // OnProgress; the failure of any step is answered. The thread signals the end.
    virtual HRESULT Run(IFdtContainer* container, IStateControl* state);
    // The report has ended, delivered or not.
    void SignalDone() const;

private:
    ScopedBstr title_;
    SHORT percent_;
    VARIANT_BOOL show_;
    HANDLE done_;  // not owned: the DTM's report-in-flight event
};

// Starts the thread of one report with the frame's container and the DTM's state control,
// both marshalled to it (the container first). The thread takes the request; when the
// start fails (E_FAIL: no container, no state control, a failed marshalling or thread
// start) the request stays the caller's. threadId, when given, receives the thread's id.
HRESULT StartProgressThread(IUnknown* container, IUnknown* dtm, std::unique_ptr<ProgressRequest>& request,
                            DWORD* threadId = nullptr);

}  // namespace k7140
