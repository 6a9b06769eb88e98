// The DTM's diagnostic reporter: every diagnostic text goes to the frame as an error
// message through the worker (event 17); texts that arise before the DTM first has its data
// (state 7) wait in the report batch and follow, in order, once it has.
#pragma once

#include <string_view>

#include "dtm/dtm_members.h"

namespace k7140 {

// printf-style with the runtime's rules; an ANSI format, formatted into 4096 bytes (a longer
// text is cut and stays terminated), then taken from the ANSI code page. A text that comes
// from outside is passed with ReportText, never as a format.
void ReportMessage(DtmMembers& members, const char* format, ...);
void ReportText(DtmMembers& members, std::u16string_view text);

// Ends the batching for good (entering state 7): sends every batched text as event 17, in
// the order batched, and empties the batch. Nothing happens once batching has ended.
void FlushReportBatch(DtmMembers& members);

inline constexpr std::size_t kReportBufferBytes = 4096;

}  // namespace k7140
