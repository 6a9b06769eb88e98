#include "xml/variant_display_text.h"

#include <cstring>
#include <string>

#include "platform/automation/code_page.h"
#include "platform/automation/format.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

std::u16string WideDisplayText(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_VOID:
        return {};
    case VT_I2: return FormatWide(u"%i", static_cast<int>(value.iVal));
    case VT_I4: return FormatWide(u"%li", value.lVal);
    case VT_INT: return FormatWide(u"%li", static_cast<LONG>(value.intVal));
    case VT_R4: return FormatWide(u"%f", static_cast<double>(value.fltVal));
    case VT_R8: return FormatWide(u"%lf", value.dblVal);
    case VT_BSTR:
        return value.bstrVal == nullptr ? std::u16string() : std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
    case VT_ERROR: return FormatWide(u"0x%08X", static_cast<unsigned>(value.scode));
    case VT_BOOL: return value.boolVal == VARIANT_TRUE ? u"True" : u"False";
    case VT_I1: return FormatWide(u"%i", static_cast<int>(value.cVal));
    case VT_UI1: return FormatWide(u"%u", static_cast<unsigned>(value.bVal));
    case VT_UI2: return FormatWide(u"%u", static_cast<unsigned>(value.uiVal));
    case VT_UI4: return FormatWide(u"%lu", value.ulVal);
    case VT_UINT: return FormatWide(u"%lu", static_cast<ULONG>(value.uintVal));
    case VT_ARRAY | VT_UI1: {
        ScopedBstr hex;
        if (FAILED(ByteArrayToHexString(&value, hex.Receive())))
            return {};
        return std::u16string(hex.View());
    }
    default:
        return u"...";
    }
}

}  // namespace

void VariantToDisplayText(const VARIANT* value, char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return;
    if (size == 0)
        size = kDisplayTextDefaultSize;
    const std::string text = value == nullptr ? std::string() : WideToAnsi(WideDisplayText(*value));
    if (text.size() < size)
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    else
        buffer[0] = '\0';
}

}  // namespace k7140
