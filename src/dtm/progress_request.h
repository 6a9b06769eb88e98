// One progress report to the frame (IDtmEvents::OnProgress), delivered on a short thread of
// its own so that the thread doing the work is never held up by the frame.
//
// Each report has an end of its own, an event its thread signals once the report has ended,
// on every way out, so that a report the frame refused or that could not run never keeps a
// later one waiting, and no report's end stands for another's. A report's thread waits for
// the end of the report started before it (when it was given one) before anything else: the
// frame gets the reports in the order they were started, one at a time.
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
    // done: the report's end, signalled by SignalDone; previous: the end of the report before
    // it, which AwaitTurn waits for. Either may be null.
    ProgressRequest(std::u16string_view title, SHORT percent, VARIANT_BOOL show,
                    std::shared_ptr<const ScopedHandle> done = nullptr,
                    std::shared_ptr<const ScopedHandle> previous = nullptr);
    virtual ~ProgressRequest();
    ProgressRequest(const ProgressRequest&) = delete;
    ProgressRequest& operator=(const ProgressRequest&) = delete;

    // The system tag from the DTM, the frame's IDtmEvents from its container, then
    // OnProgress; the failure of any step is answered. The thread signals the end.
    virtual HRESULT Run(IFdtContainer* container, IStateControl* state);
    // Until the report before this one has ended, without dispatching: the thread runs no
    // objects that another thread could call.
    void AwaitTurn() const;
    // The report has ended, delivered or not.
    void SignalDone() const;

private:
    ScopedBstr title_;
    SHORT percent_;
    VARIANT_BOOL show_;
    std::shared_ptr<const ScopedHandle> done_;
    std::shared_ptr<const ScopedHandle> previous_;
};

// Starts the thread of one report with the frame's container and the DTM's state control,
// both marshalled to it (the container first). The thread takes the request; when the
// start fails (E_FAIL: no container, no state control, a failed marshalling or thread
// start) the request stays the caller's. threadId, when given, receives the thread's id.
HRESULT StartProgressThread(IUnknown* container, IUnknown* dtm, std::unique_ptr<ProgressRequest>& request,
                            DWORD* threadId = nullptr);

}  // namespace k7140
