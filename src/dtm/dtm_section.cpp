#include "dtm/dtm_section.h"

#include "dataset/stream_io.h"
#include "dataset/variant_stream.h"
#include "platform/automation/scoped_bstr.h"
#include "platform/automation/scoped_variant.h"

namespace k7140 {
namespace {

// A part's answer: a failure is answered, done FALSE gives S_FALSE; a part the DTM lacks is skipped.
HRESULT PartResult(HRESULT hr, VARIANT_BOOL done)
{
    if (hr == E_NOINTERFACE)
        return S_OK;
    if (FAILED(hr))
        return hr;
    return done == VARIANT_FALSE ? S_FALSE : S_OK;
}

// The data set's part, then the channels' part; a DTM without a channel part gets `withoutChannels`.
template <class DataSetPart, class ChannelPart, class WithoutChannels>
HRESULT DataSetThenChannels(DataSetPart dataSetPart, ChannelPart channelPart, WithoutChannels withoutChannels)
{
    VARIANT_BOOL done = VARIANT_FALSE;
    HRESULT hr = dataSetPart(&done);
    hr = PartResult(hr, done);
    if (hr != S_OK)
        return hr;
    done = VARIANT_FALSE;
    hr = channelPart(&done);
    return hr == E_NOINTERFACE ? withoutChannels() : PartResult(hr, done);
}

HRESULT WriteVersionText(IStream* stream, const OLECHAR* text)
{
    const ScopedVariant value(text);
    if (value.Get().bstrVal == nullptr)
        return E_OUTOFMEMORY;
    return WriteVariantToStream(stream, value.ptr());
}

HRESULT ReadHeader(IStream* stream, std::u16string* header)
{
    ScopedBstr text;
    const HRESULT hr = ReadCountedText(stream, text.Receive());
    if (FAILED(hr))
        return hr;
    header->assign(text.View());
    return S_OK;
}

// Skips the two version values, or none when the data-set section follows at once.
HRESULT SkipVersionValues(IStream* stream)
{
    ULARGE_INTEGER start{};
    HRESULT hr = stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &start);
    if (FAILED(hr))
        return hr;
    ScopedVariant value;
    hr = ReadVariantFromStream(stream, value.Receive());
    if (FAILED(hr))
        return hr;
    if (value.type() == VT_I4) {
        LARGE_INTEGER back{};
        back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
        return stream->Seek(back, STREAM_SEEK_SET, nullptr);
    }
    return ReadVariantFromStream(stream, value.Receive());
}

}  // namespace

HRESULT InitNewDtmSection(DtmSectionPort& port)
{
    return DataSetThenChannels([&](VARIANT_BOOL* done) { return port.InitNewParameterData(done); },
                               [&](VARIANT_BOOL* done) { return port.InitNewChannels(done); },
                               [] { return S_OK; });
}

HRESULT SaveDtmSection(DtmSectionPort& port, const std::u16string& header, IStream* stream)
{
    if (stream == nullptr)
        return E_POINTER;
    HRESULT hr = S_OK;
    if (header.empty()) {
        hr = WriteU32(stream, 0);
    } else {
        const ScopedBstr text(header);
        if (text.Get() == nullptr)
            return E_OUTOFMEMORY;
        hr = WriteCountedText(stream, text.Get());
    }
    if (SUCCEEDED(hr))
        hr = WriteVersionText(stream, u"1.0");
    if (SUCCEEDED(hr))
        hr = WriteVersionText(stream, u"1");
    if (FAILED(hr))
        return hr;
    return DataSetThenChannels([&](VARIANT_BOOL* done) { return port.SaveParameterData(stream, done); },
                               [&](VARIANT_BOOL* done) { return port.SaveChannels(stream, done); },
                               [&] { return WriteEmptyChannelSection(stream); });
}

HRESULT LoadDtmSection(DtmSectionPort& port, IStream* stream, std::u16string* header, DataSetSnapshot* snapshot)
{
    if (stream == nullptr || header == nullptr || snapshot == nullptr)
        return E_POINTER;
    std::u16string loadedHeader;
    HRESULT hr = ReadHeader(stream, &loadedHeader);
    if (SUCCEEDED(hr))
        hr = SkipVersionValues(stream);
    if (FAILED(hr))
        return hr;

    // The data-set section is taken over only once it has been read whole, so a failure
    // inside it changes nothing; when the channel section fails after it, the values from
    // before the load are put back.
    hr = snapshot->Take(port);
    if (FAILED(hr))
        return hr;
    bool dataSetTaken = false;
    hr = DataSetThenChannels(
        [&](VARIANT_BOOL* done) {
            const HRESULT loaded = port.LoadParameterData(stream, done);
            dataSetTaken = PartResult(loaded, *done) == S_OK;
            return loaded;
        },
        [&](VARIANT_BOOL* done) { return port.LoadChannels(stream, done); },
        [&] { return ReadEmptyChannelSection(stream); });
    if (hr != S_OK) {
        if (dataSetTaken)
            snapshot->Restore(port);
        return hr;
    }
    *header = std::move(loadedHeader);
    return S_OK;
}

HRESULT DataSetSnapshot::Take(DtmSectionPort& port)
{
    // Taken again, a snapshot holds only the data set of now.
    copy_.reset();
    const HRESULT hr = port.CopyDataSet(&copy_);
    return hr == E_NOINTERFACE ? S_OK : hr;  // a DTM without a data set has nothing to copy
}

HRESULT DataSetSnapshot::Restore(DtmSectionPort&)
{
    return copy_ ? copy_->PutBack() : S_OK;
}

HRESULT WriteEmptyChannelSection(IStream* stream)
{
    const ScopedVariant count(LONG{0});
    return WriteVariantToStream(stream, count.ptr());
}

HRESULT ReadChannelCount(IStream* stream, LONG* count)
{
    ScopedVariant value;
    HRESULT hr = ReadVariantFromStream(stream, value.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant number;
    hr = VariantChangeType(number.Receive(), value.ptr(), 0, VT_I4);
    if (FAILED(hr))
        return hr;
    *count = number.Get().lVal;
    return S_OK;
}

HRESULT ReadEmptyChannelSection(IStream* stream)
{
    LONG count = 0;
    const HRESULT hr = ReadChannelCount(stream, &count);
    if (FAILED(hr))
        return hr;
    return count <= 0 ? S_OK : E_FAIL;
}

}  // namespace k7140
