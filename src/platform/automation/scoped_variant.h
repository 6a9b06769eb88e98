// ScopedVariant: owns one VARIANT and clears it when it goes out of scope.
#pragma once

#include <string_view>
#include <utility>

#include "platform/automation/safearray.h"
#include "platform/automation/variant.h"

struct IDispatch;

class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&var_); }
    // VT_BSTR with a copy of text.
    explicit ScopedVariant(const OLECHAR* text) : ScopedVariant() { Set(text); }
    explicit ScopedVariant(std::u16string_view text) : ScopedVariant() { Set(text); }
    // An integer of the given integer type (VT_I4 by default), VT_BOOL or VT_ERROR.
    explicit ScopedVariant(LONG value, VARTYPE vt = VT_I4);
    explicit ScopedVariant(bool value) : ScopedVariant() { Set(value); }  // VT_BOOL
    // VT_UI4, the form in which a parameter id travels.
    explicit ScopedVariant(ULONG value) : ScopedVariant() { Set(value); }
    explicit ScopedVariant(double value, VARTYPE vt = VT_R8);
    // Takes ownership of array as VT_ARRAY|(its element type).
    explicit ScopedVariant(SAFEARRAY* array) : ScopedVariant() { Set(array); }
    // Deep copy of value.
    explicit ScopedVariant(const VARIANT& value) : ScopedVariant() { Set(value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    ScopedVariant(ScopedVariant&& other) noexcept : ScopedVariant() { std::swap(var_, other.var_); }
    ScopedVariant& operator=(ScopedVariant&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~ScopedVariant() { VariantClear(&var_); }

    VARTYPE type() const { return var_.vt; }

    // Takes ownership of value, clearing the VARIANT held before.
    void Reset(const VARIANT& value);
    void Reset();
    // Gives up ownership: the held value is returned and this becomes VT_EMPTY.
    [[nodiscard]] VARIANT Release();
    // For a VARIANT* out-argument: clears the held value and hands out the slot.
    VARIANT* Receive();
    // A deep copy of the held value, owned by the caller.
    VARIANT Copy() const;
    void Swap(ScopedVariant& other) noexcept { std::swap(var_, other.var_); }

    // Each Set clears the held value and stores the new one (texts and values copied).
    void Set(const OLECHAR* text);
    void Set(std::u16string_view text);
    void Set(signed char value);
    void Set(BYTE value);
    void Set(SHORT value);
    void Set(USHORT value);
    void Set(INT value);
    void Set(UINT value);
    void Set(LONGLONG value);
    void Set(ULONGLONG value);
    void Set(float value);
    void Set(double value);
    void Set(bool value);
    void Set(IUnknown* unknown);    // AddRef'ed
    void Set(IDispatch* dispatch);  // AddRef'ed
    void Set(SAFEARRAY* array);     // ownership taken
    void Set(const VARIANT& value); // deep copy
    void SetDate(DATE date);

    const VARIANT& Get() const { return var_; }
    const VARIANT* ptr() const { return &var_; }
    VARIANT* AsInput() const { return const_cast<VARIANT*>(&var_); }
    operator const VARIANT&() const { return var_; }

    // Compares with VarBstrCmp-like rules for the scalar types: 0 equal, <0 / >0 ordered.
    int Compare(const VARIANT& other) const;

private:
    VARIANT var_;
};
