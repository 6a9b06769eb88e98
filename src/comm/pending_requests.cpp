#include "comm/pending_requests.h"

#include "comm/identifier_match.h"

namespace k7140 {

void PendingRequests::Append(BSTR invokeId, const VARIANT& info, std::shared_ptr<RequestWait> wait, bool online,
                             IFdtCommunication* connectFrame)
{
    PendingRequest request;
    request.invokeId.Reset(SysAllocStringLen(invokeId, SysStringLen(invokeId)));
    const HRESULT copied = VariantCopy(request.requestInfo.Receive(), &info);
    if (FAILED(copied))
        request.requestInfo.Reset(ScopedVariant(copied, VT_ERROR).Release());
    request.wait = std::move(wait);
    request.online = online;
    request.connect = connectFrame != nullptr;
    request.frame = connectFrame;
    list_.push_back(std::move(request));
}

std::vector<PendingRequest>::iterator PendingRequests::Find(BSTR invokeId)
{
    for (auto it = list_.begin(); it != list_.end(); ++it)
        if (SameInvokeId(it->invokeId.Get(), invokeId))
            return it;
    return list_.end();
}

std::optional<PendingRequest> PendingRequests::Take(BSTR invokeId)
{
    const auto it = Find(invokeId);
    if (it == list_.end())
        return std::nullopt;
    PendingRequest request = std::move(*it);
    list_.erase(it);
    return request;
}

HRESULT PendingRequests::RemovePendingRequest(BSTR invokeId)
{
    const auto it = Find(invokeId);
    if (it == list_.end())
        return E_FAIL;
    list_.erase(it);
    return S_OK;
}

void PendingRequests::ForgetWait(BSTR invokeId)
{
    const auto it = Find(invokeId);
    if (it != list_.end())
        it->wait.reset();
}

std::vector<PendingRequest> PendingRequests::TakeTransactions()
{
    std::vector<PendingRequest> taken;
    std::vector<PendingRequest> kept;
    for (PendingRequest& request : list_)
        (request.connect ? kept : taken).push_back(std::move(request));
    list_ = std::move(kept);
    return taken;
}

bool PendingRequests::AwaitsConnect(BSTR invokeId)
{
    const auto it = Find(invokeId);
    return it != list_.end() && it->connect && !it->givenUp;
}

std::size_t PendingRequests::GiveUpConnects()
{
    std::size_t count = 0;
    for (PendingRequest& request : list_) {
        if (request.connect && !request.givenUp) {
            request.givenUp = true;
            ++count;
        }
    }
    return count;
}

std::vector<std::u16string> PendingRequests::InvokeIds() const
{
    std::vector<std::u16string> ids;
    for (const PendingRequest& request : list_)
        ids.emplace_back(request.invokeId.View());
    return ids;
}

}  // namespace k7140
