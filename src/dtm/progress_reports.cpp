// PostProgress: the DTM's progress reports to the frame, one on its way to the frame at a time,
// in the order they were started.
#include <algorithm>
#include <memory>

#include "dtm/dtm_state_part.h"
#include "dtm/progress_request.h"
#include "platform/com/com_init.h"
#include "platform/system/system.h"
#include "platform/system/wait_pumping.h"

namespace k7140 {
namespace {

bool Ended(const ReportInFlight& report) { return WaitForSingleObject(report.end->Get(), 0) == WAIT_OBJECT_0; }

// The reports that have ended are no longer in flight.
void ForgetEndedReports(DtmMembers& m) { std::erase_if(m.reportsInFlight, Ended); }

// Inside the frame's answer to a report in flight (or any call of its thread), however deep:
// that report waits for this call to return.
bool ServesReportInFlight(const DtmMembers& m)
{
    return std::ranges::any_of(m.reportsInFlight,
                               [](const ReportInFlight& report) { return IsServingCallOf(report.thread); });
}

}  // namespace

HRESULT DtmStatePart::PostProgress(std::u16string_view title, SHORT percent, VARIANT_BOOL show)
{
    DtmMembers& m = Members();
    if (m.frameEvents == nullptr)
        return E_FAIL;
    ForgetEndedReports(m);
    // A report that may be dropped is dropped while another is on its way, a hiding one that
    // waits its turn among them; one that hides the display waits its turn.
    if (show != VARIANT_FALSE && (!m.reportsInFlight.empty() || m.hidingReportsWaiting > 0))
        return S_OK;
    // The wait dispatches, and a report started meanwhile is waited for too; a shown one made
    // then would overtake this one. Inside the frame's answer to a report on its way a wait
    // could never end: this one is started at once, and its own thread waits for the report
    // before it.
    ++m.hidingReportsWaiting;
    while (!m.reportsInFlight.empty() && !ServesReportInFlight(m)) {
        const std::shared_ptr<const ScopedHandle> last = m.reportsInFlight.back().end;  // held across the wait
        const DWORD waited = WaitPumpingMessages(last->Get(), INFINITE);
        ForgetEndedReports(m);
        if (waited == WAIT_FAILED) {
            --m.hidingReportsWaiting;
            return E_OUTOFMEMORY;
        }
    }
    --m.hidingReportsWaiting;
    auto end = std::make_shared<const ScopedHandle>(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    if (!*end)
        return E_OUTOFMEMORY;
    std::shared_ptr<const ScopedHandle> previous;
    if (!m.reportsInFlight.empty())
        previous = m.reportsInFlight.back().end;
    auto request = std::make_unique<ProgressRequest>(title, percent, show, end, std::move(previous));
    // The report's thread reaches the frame through the container Environment kept, the one
    // whose event sink the frame gave. Nothing is in flight when it does not start.
    DWORD thread = 0;
    if (FAILED(StartProgressThread(m.container.Get(), Identity(), request, &thread)))
        return E_FAIL;
    m.reportsInFlight.push_back({std::move(end), thread});
    return S_OK;
}

}  // namespace k7140
