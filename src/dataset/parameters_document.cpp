#include "dataset/parameters_document.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/automation/scoped_bstr.h"
#include "xml/format_bstr.h"
#include "xml/hex_text.h"
#include "xml/memory_failure.h"
#include "xml/xml_node_helpers.h"

namespace k7140 {
namespace {

struct TypeName {
    VARTYPE base;
    const char* name;
};

constexpr TypeName kTypeNames[] = {
    {0, "VT_EMPTY"},      {1, "VT_NULL"},         {2, "VT_I2"},          {3, "VT_I4"},
    {4, "VT_R4"},         {5, "VT_R8"},           {6, "VT_CY"},          {7, "VT_DATE"},
    {8, "VT_BSTR"},       {10, "VT_ERROR"},       {11, "VT_BOOL"},       {12, "VT_VARIANT"},
    {14, "VT_DECIMAL"},   {16, "VT_I1"},          {17, "VT_UI1"},        {18, "VT_UI2"},
    {19, "VT_UI4"},       {20, "VT_I8"},          {21, "VT_UI8"},        {22, "VT_INT"},
    {23, "VT_UINT"},      {24, "VT_VOID"},        {27, "VT_SAFEARRAY"},  {29, "VT_USERDEFINED"},
    {30, "VT_LPSTR"},     {31, "VT_LPWSTR"},      {36, "VT_RECORD"},     {64, "VT_FILETIME"},
    {65, "VT_BLOB"},      {66, "VT_STREAM"},      {67, "VT_STORAGE"},    {68, "VT_STREAMED_OBJECT"},
    {69, "VT_BLOB_OBJECT"}, {71, "VT_CF"},        {72, "VT_CLSID"},
};

struct TypeSuffix {
    VARTYPE bit;
    const char* text;
};

constexpr TypeSuffix kTypeSuffixes[] = {
    {VT_VECTOR, " | VT_VECTOR"},
    {VT_ARRAY, " | VT_ARRAY"},
    {VT_RESERVED, " | VT_RESERVED"},
};

void AppendAscii(std::u16string& out, std::string_view text)
{
    for (char c : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

template <class Integer>
void AppendInteger(std::u16string& out, Integer value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendAscii(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// A value that is not finite has no text that reads back: it is written as the "%f" of
// the platform's C runtime prints it.
void AppendNonFinite(std::u16string& out, double value)
{
    ScopedBstr text;
    const HRESULT hr = FormatBstr(text.Receive(), u"%f", value);
    ThrowOnMemoryFailure(hr);
    if (SUCCEEDED(hr))
        out += text.View();
}

// Six decimals when they give back the very same value, else the shortest safe precision.
template <class Floating>
void AppendFloating(std::u16string& out, Floating value, int roundTripDigits)
{
    const double widened = static_cast<double>(value);
    if (!std::isfinite(widened)) {
        AppendNonFinite(out, widened);
        return;
    }
    char buffer[400];  // "%f" of the largest double has 309 integer digits
    auto result = std::to_chars(buffer, buffer + sizeof buffer, widened, std::chars_format::fixed, 6);
    // A reader turns the text into a double first and narrows it to the value's type.
    double parsed = 0;
    const auto read = std::from_chars(buffer, result.ptr, parsed);
    const Floating back = static_cast<Floating>(parsed);
    if (result.ec != std::errc() || read.ec != std::errc() || std::memcmp(&back, &value, sizeof value) != 0)
        result = std::to_chars(buffer, buffer + sizeof buffer, widened, std::chars_format::general, roundTripDigits);
    AppendAscii(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

void AppendHexBytes(std::u16string& out, const VARIANT& bytes)
{
    ScopedBstr text;
    const HRESULT hr = ByteArrayToHexString(&bytes, text.Receive());
    ThrowOnMemoryFailure(hr);
    if (SUCCEEDED(hr))
        out += text.View();
}

// Appends text escaped for a double-quoted attribute value, as every document of the DTM escapes it.
HRESULT AppendEscaped(std::u16string& out, BSTR text)
{
    ScopedBstr escaped;
    const HRESULT hr = EscapeXmlText(text, escaped.Receive());
    if (SUCCEEDED(hr))
        out += escaped.View();
    return hr;
}

bool IsSelected(const DataSetView& dataSet, std::size_t index, LONG scope, LONG changedOnly)
{
    if (scope != kScopeAllRecords && scope != kScopePersistedRecords)
        return false;
    if (scope == kScopePersistedRecords && !dataSet.IsPersistedAt(index))
        return false;
    return changedOnly != 1 || (dataSet.StateFlagsAt(index) & 0x100) != 0;
}

}  // namespace

std::string GetVariantTypeName(VARTYPE vt)
{
    const VARTYPE base = vt & VT_TYPEMASK;
    std::string name;
    for (const TypeName& entry : kTypeNames)
        if (entry.base == base) {
            name = entry.name;
            break;
        }
    if (name.empty())
        name = "Unknown (" + std::to_string(base) + ")";
    for (const TypeSuffix& suffix : kTypeSuffixes)
        if ((vt & suffix.bit) != 0)
            name += suffix.text;
    return name;
}

std::u16string ParameterValueText(const VARIANT& value)
{
    std::u16string text;
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_VOID:
        break;
    case VT_I1: AppendInteger(text, static_cast<int>(static_cast<signed char>(value.cVal))); break;
    case VT_I2: AppendInteger(text, static_cast<int>(value.iVal)); break;
    case VT_I4: AppendInteger(text, value.lVal); break;
    case VT_INT: AppendInteger(text, value.intVal); break;
    case VT_UI1: AppendInteger(text, static_cast<unsigned>(value.bVal)); break;
    case VT_UI2: AppendInteger(text, static_cast<unsigned>(value.uiVal)); break;
    case VT_UI4: AppendInteger(text, value.ulVal); break;
    case VT_UINT: AppendInteger(text, value.uintVal); break;
    case VT_R4: AppendFloating(text, value.fltVal, 9); break;
    case VT_R8: AppendFloating(text, value.dblVal, 17); break;
    case VT_BOOL: text = value.boolVal == VARIANT_TRUE ? u"True" : u"False"; break;
    case VT_ERROR: {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value.scode));
        AppendAscii(text, buffer);
        break;
    }
    case VT_BSTR:
        if (value.bstrVal != nullptr)
            text.assign(value.bstrVal, SysStringLen(value.bstrVal));
        break;
    case VT_ARRAY | VT_UI1: AppendHexBytes(text, value); break;
    default: text = u"..."; break;
    }
    return text;
}

std::u16string ParameterDocumentText(const VARIANT& value)
{
    std::u16string text = ParameterValueText(value);
    return IsXmlCarriable(text) ? text : XmlCarriableText(text);
}

HRESULT WriteParametersDocument(const DataSetView& dataSet, const OLECHAR* progressText, LONG scope, LONG changedOnly,
                                BSTR* document)
{
    if (document == nullptr)
        return E_POINTER;
    *document = nullptr;
    dataSet.ResetProgress();
    const std::size_t count = dataSet.RecordCount();
    std::u16string text;
    text.reserve(64 + count * 96);
    text += u"<PARAMETERS> \r\n";
    for (std::size_t i = 0; i < count; ++i) {
        if (IsSelected(dataSet, i, scope, changedOnly)) {
            const VARIANT& value = dataSet.ValueAt(i);
            text += u"<Parameter \r\n\tid    =\"";
            AppendInteger(text, dataSet.IdAt(i));
            text += u"\" \r\n\tname  =\"";
            HRESULT hr = AppendEscaped(text, dataSet.NameAt(i));
            if (FAILED(hr))
                return hr;
            text += u"\" \r\n\ttype  =\"";
            AppendAscii(text, GetVariantTypeName(value.vt));
            text += u"\" \r\n\tvalue =\"";
            // Only a text can hold markup; the other value texts are digits, letters and signs.
            if (value.vt == VT_BSTR)
                hr = AppendEscaped(text, value.bstrVal);
            else
                text += ParameterValueText(value);
            if (FAILED(hr))
                return hr;
            text += u"\" \r\n/> \r\n";
        }
        if (progressText != nullptr)
            dataSet.ReportProgress(i, count, progressText);
    }
    if (progressText != nullptr)
        dataSet.ReportProgress(0, count, u"");
    text += u"</PARAMETERS> \r\n";
    if (text.size() > 0x7FFFFFF0u)
        return E_OUTOFMEMORY;
    *document = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *document != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace k7140
