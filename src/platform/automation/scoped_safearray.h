// ScopedSafeArray: owns one SAFEARRAY and destroys it when it goes out of scope;
// SafeArrayAccess: typed access to the data of a locked array for one scope.
#pragma once

#include <span>
#include <utility>

#include "platform/automation/safearray.h"

class ScopedSafeArray {
public:
    ScopedSafeArray() = default;
    // Takes ownership of array.
    explicit ScopedSafeArray(SAFEARRAY* array) : array_(array) {}
    ScopedSafeArray(const ScopedSafeArray&) = delete;
    ScopedSafeArray& operator=(const ScopedSafeArray&) = delete;
    ScopedSafeArray(ScopedSafeArray&& other) noexcept : array_(other.Release()) {}
    ScopedSafeArray& operator=(ScopedSafeArray&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~ScopedSafeArray() { Destroy(); }

    void Reset(SAFEARRAY* array = nullptr)
    {
        if (array != array_) {
            Destroy();
            array_ = array;
        }
    }
    [[nodiscard]] SAFEARRAY* Release() { return std::exchange(array_, nullptr); }
    // For a SAFEARRAY** out-argument.
    SAFEARRAY** Receive()
    {
        Reset();
        return &array_;
    }
    // Creates a deep copy of the held array (null when there is none or the copy fails).
    SAFEARRAY* Copy() const
    {
        SAFEARRAY* copy = nullptr;
        if (array_ != nullptr)
            SafeArrayCopy(array_, &copy);
        return copy;
    }
    void Swap(ScopedSafeArray& other) noexcept { std::swap(array_, other.array_); }

    SAFEARRAY* Get() const { return array_; }
    explicit operator bool() const { return array_ != nullptr; }
    UINT Dimensions() const { return SafeArrayGetDim(array_); }
    // Element count of the given dimension (1-based); 0 when there is none.
    ULONG Count(UINT dim = 1) const
    {
        if (array_ == nullptr || dim == 0 || dim > array_->cDims)
            return 0;
        return array_->rgsabound[array_->cDims - dim].cElements;
    }

private:
    void Destroy()
    {
        if (array_ != nullptr)
            SafeArrayDestroy(array_);
        array_ = nullptr;
    }

    SAFEARRAY* array_ = nullptr;
};

// Locks an array's data for one scope (SafeArrayAccessData / SafeArrayUnaccessData).
// The caller names the element type; Ok() tells whether the array was accessed.
template <class T>
class SafeArrayAccess {
public:
    explicit SafeArrayAccess(SAFEARRAY* array) : array_(array)
    {
        void* data = nullptr;
        result_ = array == nullptr ? E_INVALIDARG
                  : array->cbElements != sizeof(T) ? DISP_E_BADVARTYPE
                                                   : SafeArrayAccessData(array, &data);
        if (SUCCEEDED(result_)) {
            std::size_t count = array->cDims == 0 ? 0 : 1;
            for (USHORT i = 0; i < array->cDims; ++i)
                count *= array->rgsabound[i].cElements;
            data_ = std::span<T>(static_cast<T*>(data), data == nullptr ? 0 : count);
        } else {
            array_ = nullptr;
        }
    }
    SafeArrayAccess(const SafeArrayAccess&) = delete;
    SafeArrayAccess& operator=(const SafeArrayAccess&) = delete;
    ~SafeArrayAccess()
    {
        if (array_ != nullptr)
            SafeArrayUnaccessData(array_);
    }

    bool Ok() const { return SUCCEEDED(result_); }
    HRESULT Result() const { return result_; }
    std::span<T> Data() const { return data_; }

private:
    SAFEARRAY* array_;
    HRESULT result_ = E_FAIL;
    std::span<T> data_;
};
