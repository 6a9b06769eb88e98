// The system default locale's decimal separator for the scope of a test ("." again after it).
#pragma once

#include "platform/ui/locale.h"

namespace k7140::test {

class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(const char* separator)
    {
        SetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, separator);
    }
    ~ScopedDecimalSeparator() { SetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, "."); }
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;
};

}  // namespace k7140::test
