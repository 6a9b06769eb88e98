#include "xml/enum_list.h"

#include <algorithm>
#include <string_view>

#include "platform/automation/code_page.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_safearray.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

HRESULT CheckList(const VARIANT& list, ULONG& count)
{
    if (list.vt != (VT_ARRAY | VT_BSTR))
        return E_INVALIDARG;
    if (list.parray == nullptr)
        return E_UNEXPECTED;
    if (SafeArrayGetDim(list.parray) != 1)
        return E_INVALIDARG;
    count = list.parray->rgsabound[0].cElements;
    return S_OK;
}

}  // namespace

// The steps of reading one entry: find where the value part starts and its base,
// read the digits up to the semicolon, the text is what follows the semicolon.
LONG ParseEnumEntry(std::u16string_view entry, std::u16string_view* text)
{
    unsigned base = 10;
    std::size_t valueStart = entry.size();
    for (std::size_t i = 0; i < entry.size(); ++i) {
        if (entry[i] == u';') {
            valueStart = 0;
            break;
        }
        if (entry[i] == u'x' || entry[i] == u'X') {
            base = 16;
            valueStart = i + 1;
            break;
        }
    }
    // Accumulated unsigned: "2147483648;..." keeps its 32-bit pattern instead of overflowing.
    ULONG magnitude = 0;
    bool negative = false;
    std::size_t i = valueStart;
    for (; i < entry.size() && entry[i] != u';'; ++i) {
        if (entry[i] == u'-') {
            negative = !negative;
            continue;
        }
        const int digit = HexDigitValue(entry[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            continue;  // blanks and other characters are not digits
        magnitude = magnitude * base + static_cast<ULONG>(digit);
    }
    if (text != nullptr) {
        const std::size_t semicolon = entry.find(u';');
        *text = semicolon == std::u16string_view::npos ? std::u16string_view() : entry.substr(semicolon + 1);
    }
    return static_cast<LONG>(negative ? 0u - magnitude : magnitude);
}

HRESULT GetEnumEntryCount(const VARIANT& list, ULONG* count)
{
    if (count == nullptr)
        return E_POINTER;
    *count = 0;
    ULONG n = 0;
    const HRESULT hr = CheckList(list, n);
    if (SUCCEEDED(hr))
        *count = n;
    return hr;
}

HRESULT GetEnumEntryAt(const VARIANT& list, ULONG index, LONG* value, BSTR* text)
{
    if (value == nullptr || text == nullptr)
        return E_POINTER;
    ULONG count = 0;
    HRESULT hr = CheckList(list, count);
    if (FAILED(hr))
        return hr;
    if (index >= count)
        return E_UNEXPECTED;
    void* data = nullptr;
    if (FAILED(hr = SafeArrayAccessData(list.parray, &data)))
        return hr;
    const BSTR element = static_cast<const BSTR*>(data)[index];
    ScopedBstr entry(std::u16string_view(element == nullptr ? u"" : element, SysStringLen(element)));
    if (FAILED(hr = SafeArrayUnaccessData(list.parray)))
        return hr;
    std::u16string_view entryText;
    const LONG parsed = ParseEnumEntry(entry.View(), &entryText);
    BSTR result = SysAllocStringLen(entryText.data(), static_cast<UINT>(entryText.size()));
    if (result == nullptr)
        return E_OUTOFMEMORY;
    *value = parsed;
    *text = result;
    return S_OK;
}

BSTR AllocUtf8Text(std::string_view text)
{
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        BSTR bstr = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        if (bstr != nullptr)
            std::copy(text.begin(), text.end(), bstr);
        return bstr;
    }
    const std::u16string wide = Utf8ToWide(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

void EnumerationListFromTexts(std::span<const std::string_view> texts, VARIANT* out)
{
    VariantClear(out);
    ULONG count = 0;
    while (count < texts.size() && !texts[count].empty())
        ++count;
    if (count == 0)
        return;
    // The array owns the BSTRs put into its data; dropping it frees those made so far.
    ScopedSafeArray array(SafeArrayCreateVector(VT_BSTR, 0, count));
    if (!array)
        return;
    {
        const SafeArrayAccess<BSTR> entries(array.Get());
        if (!entries.Ok())
            return;
        for (ULONG i = 0; i < count; ++i) {
            entries.Data()[i] = AllocUtf8Text(texts[i]);
            if (entries.Data()[i] == nullptr)
                return;
        }
    }
    out->vt = VT_ARRAY | VT_BSTR;
    out->parray = array.Release();
}

}  // namespace k7140
