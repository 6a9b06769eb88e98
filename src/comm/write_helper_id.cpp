#include "comm/write_helper_id.h"

namespace k7140 {

HRESULT GetWriteHelperId(std::u16string_view address, ULONG* id)
{
    if (id == nullptr)
        return E_POINTER;
    std::size_t start = 0;
    while (true) {
        const std::size_t open = address.find(u'(', start);
        if (open == std::u16string_view::npos)
            return E_FAIL;  // the piece holding a "w" has no number after it
        if (address.substr(start, open - start).find(u'w') != std::u16string_view::npos) {
            // The number that follows, up to the next ")"; an address from outside is never
            // trusted to hold one.
            const std::size_t close = address.find(u')', open + 1);
            const std::u16string_view digits =
                address.substr(open + 1, close == std::u16string_view::npos ? std::u16string_view::npos : close - open - 1);
            if (digits.empty() || digits.size() > 10)
                return E_FAIL;
            unsigned long long number = 0;
            for (char16_t c : digits) {
                if (c < u'0' || c > u'9')
                    return E_FAIL;
                number = number * 10 + static_cast<unsigned>(c - u'0');
            }
            if (number > 0xFFFFFFFEull)  // 0xFFFFFFFF is never a record
                return E_FAIL;
            *id = static_cast<ULONG>(number);
            return S_OK;
        }
        start = open + 1;
    }
}

}  // namespace k7140
