#include "xml/document_number.h"

#include <cmath>
#include <limits>

#include "xml/variant_convert.h"

namespace k7140 {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trimmed(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string_view TextOf(const VARIANT& value)
{
    return value.bstrVal == nullptr ? std::u16string_view() : std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal));
}

void PutReal(VARIANT* dest, VARTYPE vt, double value)
{
    VariantInit(dest);
    dest->vt = vt;
    if (vt == VT_R4)
        dest->fltVal = static_cast<float>(value);  // keeps the sign of a zero, an infinity and a NaN
    else
        dest->dblVal = value;
}

}  // namespace

std::optional<double> ReadNonFiniteText(std::u16string_view text)
{
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    if (text.size() < 3 || text[0] != u'1' || (text[1] != u'.' && text[1] != u',') || text[2] != u'#')
        return std::nullopt;
    text.remove_prefix(3);
    double value = 0;
    if (text.starts_with(u"INF")) {
        value = std::numeric_limits<double>::infinity();
        text.remove_prefix(3);
    } else if (text.starts_with(u"QNAN") || text.starts_with(u"SNAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
        text.remove_prefix(4);
    } else if (text.starts_with(u"IND")) {
        value = std::numeric_limits<double>::quiet_NaN();
        text.remove_prefix(3);
    } else {
        return std::nullopt;
    }
    // "%f" pads the name with zeros to its six decimals.
    while (!text.empty() && text.front() == u'0')
        text.remove_prefix(1);
    if (!text.empty())
        return std::nullopt;
    return std::copysign(value, negative ? -1.0 : 1.0);
}

HRESULT ConvertDocumentNumber(VARIANT* dest, const VARIANT* source, VARTYPE wanted)
{
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    if (source->vt == VT_BSTR && SysStringLen(source->bstrVal) == 0 && ReadsEmptyTextAsZero(wanted))
        return DISP_E_TYPEMISMATCH;
    const HRESULT hr = ConvertVariantType(dest, source, wanted);
    if ((wanted != VT_R4 && wanted != VT_R8) || source->vt != VT_BSTR)
        return hr;
    const std::u16string_view text = Trimmed(TextOf(*source));
    if (FAILED(hr)) {
        const std::optional<double> nonFinite = ReadNonFiniteText(text);
        if (!nonFinite)
            return hr;
        PutReal(dest, wanted, *nonFinite);
        return S_OK;
    }
    const double read = wanted == VT_R4 ? dest->fltVal : dest->dblVal;
    if (read == 0 && !text.empty() && text.front() == u'-')
        PutReal(dest, wanted, -0.0);
    return S_OK;
}

}  // namespace k7140
