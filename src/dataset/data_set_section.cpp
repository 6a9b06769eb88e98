#include "dataset/data_set_section.h"

#include <utility>

#include "dataset/storable_value.h"
#include "dataset/stream_io.h"
#include "dataset/variant_stream.h"
#include "platform/automation/scoped_bstr.h"
#include "xml/hex_text.h"

namespace k7140 {
namespace {

// Reads one value and converts it to vt; the conversion's failure is answered.
HRESULT ReadConverted(IStream* stream, VARTYPE vt, ScopedVariant* value)
{
    ScopedVariant read;
    const HRESULT hr = ReadVariantFromStream(stream, read.Receive());
    if (FAILED(hr))
        return hr;
    return VariantChangeType(value->Receive(), read.ptr(), 0, vt);
}

// The value as the section holds it for a record of type `type`.
HRESULT WriteRecordValue(IStream* stream, const VARIANT& value, VARTYPE type)
{
    ScopedVariant written;
    const HRESULT hr = SectionValueOf(value, type, &written);
    return FAILED(hr) ? hr : WriteVariantToStream(stream, written.ptr());
}

}  // namespace

void LoadedValues::Add(ULONG id, ScopedVariant value)
{
    if (ids_.insert(id).second)
        entries_.push_back({id, std::move(value)});
}

HRESULT SaveDataSetSection(const DataSetView& dataSet, IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    const std::size_t count = dataSet.RecordCount();
    LONG persisted = 0;
    for (std::size_t i = 0; i < count; ++i)
        persisted += dataSet.IsPersistedAt(i) ? 1 : 0;

    const ScopedVariant number(persisted);
    HRESULT hr = WriteVariantToStream(stream, number.ptr());
    for (std::size_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        if (!dataSet.IsPersistedAt(i))
            continue;
        const ScopedVariant id(dataSet.IdAt(i));
        hr = WriteVariantToStream(stream, id.ptr());
        if (SUCCEEDED(hr))
            hr = WriteRecordValue(stream, dataSet.ValueAt(i), dataSet.TypeAt(i));
    }
    return hr;
}

HRESULT ReadDataSetSection(IStream* stream, LoadedValues* values)
{
    if (stream == nullptr || values == nullptr)
        return E_POINTER;
    ScopedVariant count;
    HRESULT hr = ReadConverted(stream, VT_I4, &count);
    if (FAILED(hr))
        return hr;
    if (count.Get().lVal < 0)
        return E_FAIL;

    LoadedValues read;
    for (LONG i = 0; i < count.Get().lVal; ++i) {
        ScopedVariant id;
        hr = ReadVariantFromStream(stream, id.Receive());
        if (FAILED(hr))
            return hr;  // `read` is discarded: nothing was taken over
        // An id that is not a number names no record: its entry is skipped, never guessed at.
        ScopedVariant number;
        const bool idConverts = SUCCEEDED(VariantChangeType(number.Receive(), id.ptr(), 0, VT_UI4));
        ScopedVariant value;
        hr = ReadVariantFromStream(stream, value.Receive());
        if (FAILED(hr))
            return hr;
        if (idConverts)
            read.Add(number.Get().ulVal, std::move(value));
    }
    *values = std::move(read);
    return S_OK;
}

HRESULT ApplyLoadedValues(const LoadedValues& values, DataSetView& dataSet)
{
    for (const LoadedValues::Entry& entry : values.Entries()) {
        const std::ptrdiff_t index = dataSet.FindIndex(entry.id);
        if (index < 0)
            continue;
        const auto at = static_cast<std::size_t>(index);
        // Converted as the section wrote it: a value that does not convert leaves the record's.
        ScopedVariant converted;
        const HRESULT hr = StorableValueOf(entry.value.Get(), dataSet.TypeAt(at), &converted);
        if (SUCCEEDED(hr))
            dataSet.PutLoadedValue(at, converted.Get());
    }
    return S_OK;
}

HRESULT LoadDataSetSection(IStream* stream, DataSetView& dataSet)
{
    LoadedValues values;
    const HRESULT hr = ReadDataSetSection(stream, &values);
    if (FAILED(hr))
        return hr;
    return ApplyLoadedValues(values, dataSet);
}

}  // namespace k7140
