// ScopedBstr: owns one BSTR and frees it when it goes out of scope.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/automation/bstr.h"

// A copy of a BSTR's characters (its own length, so embedded NULs stay); empty for NULL.
inline std::u16string BstrText(BSTR text)
{
    return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

class ScopedBstr {
public:
    ScopedBstr() = default;
    // Allocates a copy of text (a null text gives a null BSTR).
    explicit ScopedBstr(const OLECHAR* text) : bstr_(SysAllocString(text)) {}
    explicit ScopedBstr(std::u16string_view text)
        : bstr_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ScopedBstr(const ScopedBstr&) = delete;
    ScopedBstr& operator=(const ScopedBstr&) = delete;
    ScopedBstr(ScopedBstr&& other) noexcept : bstr_(other.Release()) {}
    ScopedBstr& operator=(ScopedBstr&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~ScopedBstr() { SysFreeString(bstr_); }

    // Takes ownership of text, freeing the BSTR held before.
    void Reset(BSTR text = nullptr)
    {
        if (text != bstr_) {
            SysFreeString(bstr_);
            bstr_ = text;
        }
    }
    // Gives up ownership without freeing.
    [[nodiscard]] BSTR Release() { return std::exchange(bstr_, nullptr); }
    // For a BSTR* out-argument: frees the current value and hands out the slot.
    BSTR* Receive()
    {
        Reset();
        return &bstr_;
    }
    // Replaces the held value with a copy of text; returns the new BSTR (null on failure).
    BSTR Allocate(std::u16string_view text)
    {
        Reset(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
        return bstr_;
    }
    BSTR AllocateBytes(UINT bytes)
    {
        Reset(SysAllocStringByteLen(nullptr, bytes));
        return bstr_;
    }
    void Swap(ScopedBstr& other) noexcept { std::swap(bstr_, other.bstr_); }

    BSTR Get() const { return bstr_; }
    operator BSTR() const { return bstr_; }
    UINT Length() const { return SysStringLen(bstr_); }
    UINT ByteLength() const { return SysStringByteLen(bstr_); }
    // The text (empty for a null BSTR).
    std::u16string_view View() const { return bstr_ == nullptr ? std::u16string_view() : std::u16string_view(bstr_, Length()); }

private:
    BSTR bstr_ = nullptr;
};
