// VariantValue: the VARIANT holder through which parameter ids, event codes and
// values are passed to the DTM's private interfaces. Callers build one on the
// stack for each call; the destructor clears the value.
#pragma once

#include "platform/automation/variant.h"

namespace k7140 {

class VariantValue {
public:
    VariantValue() { VariantInit(&value_); }
    explicit VariantValue(LONG value) : VariantValue()
    {
        value_.vt = VT_I4;
        value_.lVal = value;
    }
    // The form in which a parameter id travels.
    explicit VariantValue(ULONG value) : VariantValue()
    {
        value_.vt = VT_UI4;
        value_.ulVal = value;
    }
    VariantValue(const VariantValue&) = delete;
    VariantValue& operator=(const VariantValue&) = delete;
    virtual ~VariantValue() { VariantClear(&value_); }

    const VARIANT& Get() const { return value_; }
    VARIANT* Ptr() { return &value_; }
    // Passes the value where an interface takes a VARIANT by value (a borrowed copy).
    operator const VARIANT&() const { return value_; }

private:
    VARIANT value_;
};

}  // namespace k7140
