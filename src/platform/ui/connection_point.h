// Connection points: an object's outgoing interfaces, to which sinks are advised.
#pragma once

#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/ui/ole_control.h"

struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

struct IConnectionPoint : IUnknown {
    static constexpr IID kIid = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID kIid = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

// The sinks of one outgoing interface, kept by an object for its connection point: Advise
// asks the sink for Sink and keeps that; cookies count from 1 and are never reused.
template <class Sink>
class ConnectionSinks {
public:
    HRESULT Advise(IUnknown* sink, DWORD* cookie)
    {
        if (sink == nullptr || cookie == nullptr)
            return E_POINTER;
        *cookie = 0;
        ComPtr<Sink> typed;
        if (FAILED(sink->QueryInterface(IID_PPV_ARGS(typed.GetAddressOf()))))
            return CONNECT_E_CANNOTCONNECT;
        *cookie = next_++;
        sinks_.push_back({*cookie, typed});
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie)
    {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
            if (it->cookie == cookie) {
                ComPtr<Sink> released = std::move(it->sink);  // released after the list is consistent
                sinks_.erase(it);
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    // A copy, so that a sink may unadvise while it is called.
    std::vector<ComPtr<Sink>> Sinks() const
    {
        std::vector<ComPtr<Sink>> copy;
        for (const auto& entry : sinks_)
            copy.push_back(entry.sink);
        return copy;
    }
    bool Empty() const { return sinks_.empty(); }
    void Clear() { sinks_.clear(); }

private:
    struct Entry {
        DWORD cookie;
        ComPtr<Sink> sink;
    };
    std::vector<Entry> sinks_;
    DWORD next_ = 1;
};
