#include "dtm/cyclic_read_registration.h"

#include <algorithm>

#include "dtm/worker_events.h"
#include "xml/archive_record.h"

namespace k7140 {
namespace {

template <class Reads>
auto FindRead(Reads& reads, ULONG parameterId)
{
    return std::find_if(reads.begin(), reads.end(),
                        [parameterId](const SubscribedRead& read) { return read.parameterId == parameterId; });
}

}  // namespace

void ReconcileSubscribedReads(std::vector<SubscribedRead>& current, std::span<const SubscribedRead> wanted,
                              const SubscriptionEventSender& send)
{
    for (SubscribedRead& read : current) {
        const auto asked = FindRead(wanted, read.parameterId);
        if (asked != wanted.end() && asked->periodMs < read.periodMs) {
            read.periodMs = asked->periodMs;
            send(kEventLowerCyclicRead, read);
        }
    }
    for (const SubscribedRead& read : wanted) {
        if (FindRead(current, read.parameterId) == current.end()) {
            current.push_back(read);
            send(kEventAddCyclicRead, read);
        }
    }
    for (auto read = current.begin(); read != current.end();) {
        if (FindRead(wanted, read->parameterId) == wanted.end()) {
            send(kEventRemoveCyclicRead, *read);
            read = current.erase(read);
        } else {
            ++read;
        }
    }
}

void ApplySubscribedReadChange(std::vector<SubscribedRead>& reads, ULONG code, const SubscribedRead& read)
{
    const auto found = FindRead(reads, read.parameterId);
    if (code == kEventAddCyclicRead) {
        if (found == reads.end())
            reads.push_back(read);
    } else if (found != reads.end()) {
        if (code == kEventLowerCyclicRead)
            found->periodMs = read.periodMs;
        else
            reads.erase(found);
    }
}

HRESULT ReadSubscribedReads(const VARIANT& answer, std::vector<SubscribedRead>* reads)
{
    if (answer.vt == VT_EMPTY) {
        reads->clear();
        return S_OK;
    }
    std::vector<CyclicReadRecord> records;
    const HRESULT hr = VariantToRecordList(answer, records);
    if (FAILED(hr))
        return hr;
    std::vector<SubscribedRead> loaded;
    loaded.reserve(records.size());
    for (const CyclicReadRecord& record : records)
        loaded.push_back({record.parameterId, record.periodMs});
    *reads = std::move(loaded);
    return S_OK;
}

}  // namespace k7140
