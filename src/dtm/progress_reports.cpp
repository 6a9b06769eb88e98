// PostProgress: the DTM's progress reports to the frame, one in flight at a time.
#include <memory>

#include "dtm/dtm_state_part.h"
#include "dtm/progress_request.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"
#include "platform/system/wait_pumping.h"

namespace k7140 {

HRESULT DtmStatePart::PostProgress(std::u16string_view title, SHORT percent, VARIANT_BOOL show)
{
    DtmMembers& m = Members();
    if (m.frameEvents == nullptr)
        return E_FAIL;
    const HANDLE inFlight = m.reportInFlight.Get();
    // A report that may be dropped is dropped while another is being delivered; one that
    // hides the display waits its turn.
    if (show != VARIANT_FALSE && WaitForSingleObject(inFlight, 0) != WAIT_OBJECT_0)
        return S_OK;
    // Inside the frame's answer to the report in flight, however deep: that report waits for
    // this call to return, so a wait for it could never end. The frame has that report
    // already, and this one follows it.
    if (!IsServingCallOf(m.reportThread))
        WaitPumpingMessages(inFlight, INFINITE);
    ResetEvent(inFlight);
    auto request = std::make_unique<ProgressRequest>(title, percent, show, inFlight);
    // The report's thread reaches the frame through the container Environment kept, the one
    // whose event sink the frame gave.
    const HRESULT hr = StartProgressThread(m.container.Get(), Identity(), request, &m.reportThread);
    if (FAILED(hr)) {
        SetEvent(inFlight);  // nothing is in flight after all
        return E_FAIL;
    }
    return S_OK;
}

}  // namespace k7140
