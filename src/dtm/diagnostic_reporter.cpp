#include "dtm/diagnostic_reporter.h"

#include <cstdarg>

#include "dtm/worker_events.h"
#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {
namespace {

void SendToFrame(DtmMembers& members, std::u16string_view text)
{
    ScopedVariant message(text);
    members.worker.SendWorkerEvent(kEventErrorMessage, message);  // dropped without a worker
}

}  // namespace

void ReportText(DtmMembers& members, std::u16string_view text)
{
    if (members.batchingReports)
        members.reportBatch.emplace_back(text);
    else
        SendToFrame(members, text);
}

void ReportMessage(DtmMembers& members, const char* format, ...)
{
    if (format == nullptr)
        return;
    char buffer[kReportBufferBytes];
    va_list args;
    va_start(args, format);
    _vsnprintf_s(buffer, sizeof buffer, _TRUNCATE, format, args);
    va_end(args);
    ReportText(members, AnsiToWide(buffer));
}

void FlushReportBatch(DtmMembers& members)
{
    if (!members.batchingReports)
        return;
    members.batchingReports = false;
    for (const std::u16string& text : members.reportBatch)
        SendToFrame(members, text);
    members.reportBatch.clear();
}

}  // namespace k7140
