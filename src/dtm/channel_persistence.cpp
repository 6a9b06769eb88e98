// The channel section of the persistence stream, behind the data-set section:
//
//   VT_I4 count n (read: any type that converts to VT_I4)
//   n times: counted text name, counted text CLSID (36 upper-case digits, 74 bytes),
//            counted text parameter document (0 for none), VT_UI4 parameter value
//   then the state of each channel object that has IPersistStreamInit, in list order
//
// A load reads and checks the whole section, the channel objects' states included, before
// it replaces the list and the store; until then the DTM's channels stay as they were.
#include <set>

#include "dataset/stream_io.h"
#include "dataset/variant_stream.h"
#include "dtm/channel_part.h"
#include "dtm/dtm_section.h"
#include "interfaces/channel_classes.h"
#include "platform/automation/scoped_variant.h"
#include "platform/com/class_creation.h"
#include "platform/com/com_boundary.h"
#include "platform/persist/persist.h"

namespace k7140 {
namespace {

// The least an entry can take in the stream: a name of one character, the CLSID text, no
// parameter document and the value.
constexpr ULONGLONG kLeastEntryBytes = (4 + 4) + (4 + 74) + 4 + (2 + 4);

HRESULT NewChannelStore(ComPtr<IChannelStore>* store)
{
    const HRESULT hr = CoCreateInstance(CLSID_ChannelStore, nullptr, CLSCTX_ALL, IID_IChannelStore,
                                        reinterpret_cast<void**>(store->ReleaseAndGetAddressOf()));
    if (FAILED(hr))
        return hr;
    return *store != nullptr ? S_OK : E_FAIL;
}

ComPtr<IStream> AsStream(IUnknown* object)
{
    ComPtr<IStream> stream;
    if (object != nullptr)
        object->QueryInterface(IID_IStream, reinterpret_cast<void**>(stream.GetAddressOf()));
    return stream;
}

ComPtr<IPersistStreamInit> PersistenceOf(IUnknown* object)
{
    ComPtr<IPersistStreamInit> persist;
    if (object != nullptr)
        object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.GetAddressOf()));
    return persist;
}

// The value is a 32-bit payload: only a 4-byte integer carries one.
bool IsFourByteInteger(VARTYPE vt) { return vt == VT_I4 || vt == VT_UI4 || vt == VT_INT || vt == VT_UINT; }

HRESULT ReadEntry(IStream* stream, ChannelEntry* entry)
{
    ScopedBstr name;
    HRESULT hr = ReadCountedText(stream, name.Receive());
    if (FAILED(hr))
        return hr;
    if (name.Length() == 0)
        return E_FAIL;
    // The CLSID text has its fixed form (74 bytes); any other does not parse.
    ScopedBstr clsid;
    hr = ReadCountedText(stream, clsid.Receive());
    if (SUCCEEDED(hr))
        hr = ParseChannelClsid(clsid.View(), &entry->clsid);
    if (SUCCEEDED(hr))
        hr = ReadCountedText(stream, entry->parameterDocument.Receive());
    if (FAILED(hr))
        return hr;
    ScopedVariant value;
    hr = ReadVariantFromStream(stream, value.Receive());
    if (FAILED(hr))
        return hr;
    if (!IsFourByteInteger(value.type()))
        return E_FAIL;
    entry->parameterValue = value.Get().ulVal;
    entry->name.assign(name.View());
    return S_OK;
}

// The list part of the section, checked whole: a count the rest of the stream cannot hold,
// a cut or malformed entry, a CLSID text that does not parse and a name listed twice are refused.
HRESULT ReadChannelList(IStream* stream, std::vector<ChannelEntry>* entries)
{
    LONG n = 0;
    HRESULT hr = ReadChannelCount(stream, &n);
    if (FAILED(hr))
        return hr;
    if (n <= 0)
        return S_OK;
    ULONGLONG remaining = 0;
    if (SUCCEEDED(RemainingBytes(stream, &remaining)) && static_cast<ULONGLONG>(n) * kLeastEntryBytes > remaining)
        return E_FAIL;
    std::set<std::u16string> names;
    for (LONG i = 0; i < n; ++i) {
        ChannelEntry entry;
        hr = ReadEntry(stream, &entry);
        if (FAILED(hr))
            return hr;
        if (!names.insert(entry.name).second)
            return E_FAIL;
        entries->push_back(std::move(entry));
    }
    return S_OK;
}

HRESULT WriteEntry(IStream* stream, const ChannelEntry& entry)
{
    const ScopedBstr name(std::u16string_view{entry.name});
    const ScopedBstr clsid(ChannelClsidText(entry.clsid));
    if (name.Get() == nullptr || clsid.Get() == nullptr)
        return E_OUTOFMEMORY;
    HRESULT hr = WriteCountedText(stream, name.Get());
    if (SUCCEEDED(hr))
        hr = WriteCountedText(stream, clsid.Get());
    if (SUCCEEDED(hr))
        hr = WriteCountedText(stream, entry.parameterDocument.Get());
    if (SUCCEEDED(hr)) {
        const ScopedVariant value(entry.parameterValue);
        hr = WriteVariantToStream(stream, value.ptr());
    }
    return hr;
}

}  // namespace

HRESULT ChannelPart::InitNewChannels(VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_POINTER;
        *done = VARIANT_FALSE;
        ComPtr<IChannelStore> store;
        const HRESULT hr = NewChannelStore(&store);
        if (FAILED(hr))
            return hr;
        // A new data set starts with no channel.
        store_ = std::move(store);
        channels_.Clear();
        DropPreviousChannels();
        *done = VARIANT_TRUE;
        return S_OK;
    }, done);
}

HRESULT ChannelPart::AddLoadedChannel(IChannelStore* store, ChannelEntry entry, ChannelList* list)
{
    ComPtr<IUnknown> object;
    const HRESULT hr = CreateStoredChannel(store, entry.name, entry.clsid, object.GetAddressOf());
    if (FAILED(hr))
        return hr;
    // The object waits for InitializeChannelObjects, once the DTM has its environment.
    list->Append(std::move(entry));
    return S_OK;
}

HRESULT ChannelPart::LoadChannels(IUnknown* stream, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_POINTER;
        *done = VARIANT_FALSE;
        const ComPtr<IStream> input = AsStream(stream);
        if (input == nullptr)
            return E_FAIL;
        std::vector<ChannelEntry> read;
        HRESULT hr = ReadChannelList(input.Get(), &read);
        if (FAILED(hr))
            return hr;

        ComPtr<IChannelStore> store;
        hr = NewChannelStore(&store);
        if (FAILED(hr))
            return hr;
        ChannelList loaded;
        for (ChannelEntry& entry : read) {
            hr = AddLoadedChannel(store.Get(), std::move(entry), &loaded);
            if (FAILED(hr))
                return hr;
        }
        // The channel states follow the whole list, in list order.
        for (const ChannelEntry& entry : loaded) {
            ComPtr<IUnknown> object;
            ScopedVariant key(std::u16string_view{entry.name});
            store->GetItem(key.AsInput(), object.GetAddressOf());
            if (const auto persist = PersistenceOf(object.Get()); persist && FAILED(hr = persist->Load(input.Get())))
                return hr;
        }

        previous_.held = true;
        previous_.channels = std::move(channels_);
        previous_.store = std::move(store_);
        channels_ = std::move(loaded);
        store_ = std::move(store);
        *done = VARIANT_TRUE;
        return S_OK;
    }, done);
}

HRESULT ChannelPart::SaveChannels(IUnknown* stream, VARIANT_BOOL* done)
{
    return ComBoundary([&]() -> HRESULT {
        if (done == nullptr)
            return E_POINTER;
        *done = VARIANT_FALSE;
        const ComPtr<IStream> output = AsStream(stream);
        if (output == nullptr)
            return E_FAIL;
        const ScopedVariant count(static_cast<LONG>(channels_.size()));
        HRESULT hr = WriteVariantToStream(output.Get(), count.ptr());
        for (std::size_t i = 0; i < channels_.size() && SUCCEEDED(hr); ++i)
            hr = WriteEntry(output.Get(), channels_[i]);
        if (FAILED(hr))
            return hr;
        for (const std::u16string& name : ChannelNames()) {
            if (const auto persist = PersistenceOf(ChannelObject(name).Get()); persist && FAILED(hr = persist->Save(output.Get(), TRUE)))
                return hr;
        }
        *done = VARIANT_TRUE;
        return S_OK;
    }, done);
}

}  // namespace k7140
