// The worker's cyclic reads: one subscription per parameter id (a DP-V1 read record), made
// and changed by worker events 6 to 9 and counted down by the ticks of the worker's timer.
// A due subscription starts an asynchronous device read and stays busy until the DTM reports
// the read's result (event 9). An analog input's OUT record is not read while the block's
// target mode in the DTM is MAN: the pages are told to show the DTM's own OUT value again.
#pragma once

#include <map>

#include "interfaces/IStateControl.h"

namespace k7140 {

struct CyclicSubscription {
    ULONG parameterId = 0;
    ULONG periodMs = 0;     // the shortest period any subscriber asked for
    ULONG remainingMs = 0;  // until the next read
    bool busy = false;      // a read was started and its result is not in yet
    ULONG referenceCount = 0;
};

class CyclicReads {
public:
    // Event 6: a new subscription reads one period from now; another subscriber of the same
    // id counts and may lower the period.
    void Add(ULONG parameterId, ULONG periodMs);
    // Event 7: E_FAIL when there is none; freed with its last subscriber.
    HRESULT Remove(ULONG parameterId);
    // Event 8: E_FAIL when there is none.
    HRESULT Lower(ULONG parameterId, ULONG periodMs);
    // Event 9: the read's result is in; nothing when there is no subscription.
    void ResetBusy(ULONG parameterId);

    // One tick, elapsedMs after the last, through the DTM's interfaces (a proxy on the
    // worker). The DTM may change the subscriptions re-entrantly while it is called.
    void Run(DWORD elapsedMs, IStateControl* dtm);

    const CyclicSubscription* Find(ULONG parameterId) const;
    std::size_t Count() const { return subscriptions_.size(); }

private:
    // The OUT record of an analog input in MAN: the pages are told to show the value again
    // (host notification 9986). False when the record is to be read from the device.
    bool RefreshInsteadOfRead(ULONG parameterId, IUnknown* dtm);
    void SetBusy(ULONG parameterId, bool busy);

    std::map<ULONG, CyclicSubscription> subscriptions_;
};

}  // namespace k7140
