// ComPtr: owns one reference to an interface; released on every exit path.
#pragma once

#include <utility>

#include "platform/com/unknown.h"

template <class T>
class ComPtr {
public:
    using InterfaceType = T;

    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference on p.
    ComPtr(T* p) : ptr_(p) { InternalAddRef(); }
    ComPtr(const ComPtr& other) : ptr_(other.ptr_) { InternalAddRef(); }
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& other) : ptr_(other.Get()) { InternalAddRef(); }
    ~ComPtr() { InternalRelease(); }

    ComPtr& operator=(const ComPtr& other)
    {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p)
    {
        ComPtr(p).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    // For out-arguments: the slot itself; the pointer must be empty.
    T** GetAddressOf() { return &ptr_; }
    // For out-arguments: releases what is held first.
    T** ReleaseAndGetAddressOf()
    {
        InternalRelease();
        return &ptr_;
    }
    // Takes over a reference the caller owns.
    void Attach(T* p)
    {
        InternalRelease();
        ptr_ = p;
    }
    // Gives the reference to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(ptr_, nullptr); }
    void Reset() { InternalRelease(); }
    void Swap(ComPtr& other) noexcept { std::swap(ptr_, other.ptr_); }

    // Hands a new reference out through an out-argument.
    HRESULT CopyTo(T** out) const
    {
        if (out == nullptr)
            return E_POINTER;
        *out = ptr_;
        InternalAddRef();
        return S_OK;
    }
    template <class U>
    HRESULT As(ComPtr<U>* out) const
    {
        if (out == nullptr)
            return E_POINTER;
        if (ptr_ == nullptr)
            return E_POINTER;
        return ptr_->QueryInterface(uuidof<U>(), reinterpret_cast<void**>(out->ReleaseAndGetAddressOf()));
    }
    HRESULT AsIID(REFIID riid, void** out) const
    {
        if (ptr_ == nullptr)
            return E_POINTER;
        return ptr_->QueryInterface(riid, out);
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.ptr_ == nullptr; }

private:
    void InternalAddRef() const
    {
        if (ptr_ != nullptr)
            ptr_->AddRef();
    }
    void InternalRelease()
    {
        if (T* p = std::exchange(ptr_, nullptr))
            p->Release();
    }

    T* ptr_ = nullptr;
};

// The object's Interface; null when there is no object or it does not have one.
template <class Interface>
ComPtr<Interface> AskFor(IUnknown* object)
{
    ComPtr<Interface> result;
    if (object != nullptr)
        object->QueryInterface(uuidof<Interface>(), reinterpret_cast<void**>(result.GetAddressOf()));
    return result;
}

// Two interface pointers name the same object when their IUnknowns are equal.
bool IsSameObject(IUnknown* a, IUnknown* b);
