// Aggregation: an object created inside another (the outer object) whose interfaces all
// speak for the outer one.
//
// ComAggObject<T> is the inner object's own, non-delegating IUnknown, the one the outer
// object keeps: its QueryInterface hands out T's interfaces (IUnknown gives itself), and
// its reference count decides the object's life. Every interface it hands out belongs to
// the contained T, whose IUnknown methods go to the outer object, so that AddRef, Release
// and QueryInterface through any of them act on the whole aggregate.
#pragma once

#include <new>

#include "platform/com/com_object.h"

template <class T>
class ComContainedObject final : public T {
public:
    explicit ComContainedObject(IUnknown* outer) : outer_(outer) {}

    HRESULT QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }
    ULONG AddRef() override { return outer_->AddRef(); }
    ULONG Release() override { return outer_->Release(); }

private:
    IUnknown* outer_;  // not held: the outer object holds the inner one
};

template <class T>
class ComAggObject final : public IUnknown {
public:
    // Creates the inner object for outer (which must not be null), runs its final
    // construction and hands out its non-delegating IUnknown. CLASS_E_NOAGGREGATION unless
    // IUnknown is asked for, as an aggregating creator must ask.
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out)
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (outer == nullptr)
            return E_INVALIDARG;
        if (iid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        ComAggObject* object = nullptr;
        HRESULT hr = ComBoundary([&]() -> HRESULT {
            object = new ComAggObject(outer);
            return S_OK;
        });
        if (FAILED(hr))
            return hr;
        object->refs_ = 1;  // keeps the object alive through FinalConstruct
        hr = ComBoundary([&] { return object->contained_.FinalConstruct(); });
        if (FAILED(hr)) {
            CallbackBoundary([&] { object->contained_.FinalRelease(); });
            delete object;
            return hr;
        }
        *out = static_cast<IUnknown*>(object);
        return S_OK;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return QueryInterfaceFromMap(static_cast<T*>(&contained_), T::InterfaceMap(), iid, out);
    }
    ULONG AddRef() override { return refs_.fetch_add(1) + 1; }
    ULONG Release() override
    {
        const ULONG left = refs_.fetch_sub(1) - 1;
        if (left == 0) {
            refs_.store(1);  // a stray AddRef/Release in FinalRelease must not delete twice
            CallbackBoundary([&] { contained_.FinalRelease(); });
            delete this;
        }
        return left;
    }

    T& Object() { return contained_; }

private:
    explicit ComAggObject(IUnknown* outer) : contained_(outer) { ModuleLockCount().fetch_add(1); }
    ~ComAggObject() { ModuleLockCount().fetch_sub(1); }

    std::atomic<ULONG> refs_{0};
    ComContainedObject<T> contained_;
};
