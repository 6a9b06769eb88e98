// The DTM's side of the cyclic reads: the reads each registered user interface asked for,
// brought in line with the list it gives now (host command 32). The worker learns every change
// as an event: 6 a new read, 7 a read no longer asked for, 8 a shorter period.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "dtm/dtm_members.h"
#include "platform/automation/variant.h"

namespace k7140 {

// Sends one worker event (6, 7 or 8) with its read; the answer is not looked at.
using SubscriptionEventSender = std::function<void(ULONG code, const SubscribedRead& read)>;

// Brings `current` in line with `wanted`, in this order: a shorter wanted period lowers a
// current read (8); a wanted id not yet current is appended (6), once however often it is
// listed; a current id no longer wanted is removed (7).
void ReconcileSubscribedReads(std::vector<SubscribedRead>& current, std::span<const SubscribedRead> wanted,
                              const SubscriptionEventSender& send);

// Makes one change that ReconcileSubscribedReads sent (6, 7 or 8) to a list of reads.
void ApplySubscribedReadChange(std::vector<SubscribedRead>& reads, ULONG code, const SubscribedRead& read);

// The list of host command 32's answer: VT_EMPTY is none; otherwise a VT_ARRAY|VT_VARIANT whose
// every element is a VT_ARRAY|VT_VARIANT of two VT_UI4 (id, period). E_INVALIDARG for any
// other type; E_FAIL or the read's failure for an element that cannot be read. *reads is
// replaced only on success.
HRESULT ReadSubscribedReads(const VARIANT& answer, std::vector<SubscribedRead>* reads);

}  // namespace k7140
