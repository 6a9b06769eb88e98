#include "dataset/data_set_section.h"

#include <utility>

#include "dataset/stream_io.h"
#include "dataset/variant_stream.h"

namespace k7140 {

LoadedValues::LoadedValues(LoadedValues&& other) noexcept
    : entries_(std::move(other.entries_)), ids_(std::move(other.ids_))
{
}

LoadedValues& LoadedValues::operator=(LoadedValues&& other) noexcept
{
    if (this != &other) {
        Clear();
        entries_ = std::move(other.entries_);
        ids_ = std::move(other.ids_);
    }
    return *this;
}

LoadedValues::~LoadedValues() { Clear(); }

void LoadedValues::Clear()
{
    for (Entry& entry : entries_)
        VariantClear(&entry.value);
    entries_.clear();
    ids_.clear();
}

void LoadedValues::Add(ULONG id, VARIANT& value)
{
    if (!ids_.insert(id).second) {
        VariantClear(&value);
        return;
    }
    entries_.push_back({id, value});
    VariantInit(&value);
}

HRESULT SaveDataSetSection(const DataSetView& dataSet, IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    const std::size_t count = dataSet.RecordCount();
    LONG persisted = 0;
    for (std::size_t i = 0; i < count; ++i)
        persisted += dataSet.IsPersistedAt(i) ? 1 : 0;

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = persisted;
    HRESULT hr = WriteVariantToStream(stream, &number);
    for (std::size_t i = 0; i < count && SUCCEEDED(hr); ++i) {
        if (!dataSet.IsPersistedAt(i))
            continue;
        number.vt = VT_UI4;
        number.ulVal = dataSet.IdAt(i);
        hr = WriteVariantToStream(stream, &number);
        if (FAILED(hr))
            break;
        const VARIANT& value = dataSet.ValueAt(i);
        const VARTYPE type = dataSet.TypeAt(i);
        if (value.vt == type || value.vt == (VT_ARRAY | VT_UI1)) {
            // A byte array of a text record is written as its bytes' hexadecimal text:
            // the same characters the text record would hold.
            if (value.vt != type && type == VT_BSTR) {
                VARIANT text;
                VariantInit(&text);
                hr = ByteArrayToHexText(value.parray, &text.bstrVal);
                if (SUCCEEDED(hr)) {
                    text.vt = VT_BSTR;
                    hr = WriteVariantToStream(stream, &text);
                }
                VariantClear(&text);
            } else {
                hr = WriteVariantToStream(stream, &value);
            }
            continue;
        }
        // A value not in its record's type is written converted, or as it is when it does not convert.
        VARIANT converted;
        VariantInit(&converted);
        if (SUCCEEDED(VariantChangeType(&converted, &value, 0, type)))
            hr = WriteVariantToStream(stream, &converted);
        else
            hr = WriteVariantToStream(stream, &value);
        VariantClear(&converted);
    }
    return hr;
}

HRESULT ReadDataSetSection(IStream* stream, LoadedValues* values)
{
    if (stream == nullptr || values == nullptr)
        return E_POINTER;
    VARIANT item;
    VariantInit(&item);
    HRESULT hr = ReadVariantFromStream(stream, &item);
    if (FAILED(hr))
        return hr;
    VARIANT count;
    VariantInit(&count);
    hr = VariantChangeType(&count, &item, 0, VT_I4);
    VariantClear(&item);
    if (FAILED(hr))
        return hr;
    if (count.lVal < 0)
        return E_FAIL;

    LoadedValues read;
    VARIANT id;
    VariantInit(&id);
    for (LONG i = 0; i < count.lVal; ++i) {
        hr = ReadVariantFromStream(stream, &item);
        if (SUCCEEDED(hr)) {
            hr = VariantChangeType(&id, &item, 0, VT_UI4);
            VariantClear(&item);
            const bool idConverts = SUCCEEDED(hr);
            hr = ReadVariantFromStream(stream, &item);
            if (SUCCEEDED(hr) && idConverts)
                read.Add(id.ulVal, item);
            VariantClear(&item);
            VariantClear(&id);
        }
        if (FAILED(hr))
            return hr;  // `read` is discarded: nothing was taken over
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
        VARIANT converted;
        VariantInit(&converted);
        const VARTYPE type = dataSet.TypeAt(at);
        const HRESULT hr = entry.value.vt == type ? VariantCopy(&converted, &entry.value)
                                                  : VariantChangeType(&converted, &entry.value, 0, type);
        if (SUCCEEDED(hr))
            dataSet.PutLoadedValue(at, converted);
        VariantClear(&converted);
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
