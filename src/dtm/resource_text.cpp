#include "dtm/resource_text.h"

#include <cstdint>
#include <string>

#include "platform/automation/code_page.h"
#include "platform/automation/string_resources.h"

namespace k7140 {

HRESULT LoadTextOrStringResource(LPCSTR textOrId, BSTR* text)
{
    if (textOrId == nullptr || text == nullptr)
        return E_INVALIDARG;
    *text = nullptr;
    const auto value = reinterpret_cast<std::uintptr_t>(textOrId);
    std::u16string wide;
    if (value > 0xFFFF) {
        wide = AnsiToWide(textOrId);
    } else {
        char buffer[512];
        if (LoadStringA(nullptr, static_cast<UINT>(value), buffer, sizeof buffer) == 0)
            return E_FAIL;
        wide = AnsiToWide(buffer);
    }
    *text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace k7140
