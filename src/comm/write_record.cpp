#include "comm/write_record.h"

#include "comm/value_bytes.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {
namespace {

// A DP-V1 record carries at most this many bytes; no element can be longer.
constexpr ULONG kMaxRecordBytes = 255;

}  // namespace

HRESULT AssembleWriteRecord(const std::vector<RecordElement>& elements, LONG length, WriteRecordFit fit,
                            const ElementValueFn& valueOf, std::u16string* hex)
{
    if (hex == nullptr)
        return E_POINTER;
    std::u16string record;
    for (const RecordElement& element : elements) {
        if (element.size > kMaxRecordBytes)
            return E_UNEXPECTED;
        if (element.id == 0) {
            AppendHexBytes(&record, &element.constant, 1);
            continue;
        }
        ScopedVariant value;
        HRESULT hr = valueOf(element.id, value.Receive());
        if (FAILED(hr))
            return hr;
        std::u16string text;
        hr = FormatValueBytes(value.Get(), &text);
        if (FAILED(hr))
            return hr;
        const std::size_t digits = 2ull * element.size;
        if (text.size() != digits) {
            if (fit == WriteRecordFit::Exact)
                return E_UNEXPECTED;
            if (text.size() > digits)
                text.resize(digits);
            const char16_t* pad = value.type() == VT_BSTR ? u"20" : u"00";
            while (text.size() < digits)
                text += pad;
        }
        record += text;
    }
    if (fit == WriteRecordFit::Exact && (length < 0 || record.size() != 2ull * static_cast<ULONG>(length)))
        return E_UNEXPECTED;
    *hex = std::move(record);
    return S_OK;
}

}  // namespace k7140
