/*
 * Implements the DTM's IPersistStreamInit and IPersistPropertyBag calls on top of the DTM section,
 * which it reaches through Host(). The frame-facing methods run inside ComBoundaryAnswering with
 * S_FALSE as the fallback, check the host state with StateIs, and then call the internal load and
 * save operations. Both kinds of load pass through LoadSection, which keeps a snapshot of the data
 * set and puts it back if the trailing version word cannot be read or is too new. A successful
 * load ends in EnterLoaded, which clears requiresSave_ and sets state 5. Stream saves write the
 * section and then the version word; bag saves copy the written stream into a byte array stored
 * under a single bag entry.
 */
#include "dtm/ole_persistence.h"

#include <cstring>

#include "dataset/stream_io.h"
#include "platform/com/com_boundary.h"
#include "platform/com/com_ptr.h"
#include "platform/automation/safearray.h"
#include "platform/automation/scoped_safearray.h"
#include "platform/automation/scoped_variant.h"
#include "platform/persist/hglobal_stream.h"

namespace k7140 {
namespace {

// The single property-bag entry that both LoadFromBag and SaveToBag use, so a bag written by
// SaveToBag is read back under the same name.
constexpr const OLECHAR* kBagValueName = u"DTM_DATA";

// The OLE persistence methods never hand an error to the frame.
HRESULT Answer(HRESULT hr) { return hr == S_OK ? S_OK : S_FALSE; }

// A stream holding a copy of the bytes of a one-dimensional byte array, at its start.
HRESULT StreamOnBytes(SAFEARRAY* bytes, IStream** stream)
{
    ComPtr<IStream> created;
    // A null HGLOBAL with TRUE makes the stream allocate its own memory and free it when the last
    // reference goes.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, created.GetAddressOf());
    if (FAILED(hr))
        return hr;
    // Only the first dimension's bounds are read, so callers must check the dimension count first.
    // An empty array gives an empty stream and its data is never accessed.
    if (const ULONG size = bytes->rgsabound[0].cElements; size != 0) {
        void* data = nullptr;
        hr = SafeArrayAccessData(bytes, &data);
        if (FAILED(hr))
            return hr;
        hr = WriteAll(created.Get(), data, size);
        // The array is unlocked before hr is checked, so a failed write still releases the lock.
        SafeArrayUnaccessData(bytes);
        if (SUCCEEDED(hr))
            hr = created->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
        if (FAILED(hr))
            return hr;
    }
    *stream = created.Detach();
    return S_OK;
}

}  // namespace

// If the host state cannot be read, the state counts as not allowed.
bool OlePersistence::StateIs(std::initializer_list<LONG> states)
{
    LONG state = 0;
    if (FAILED(Host().GetState(&state)))
        return false;
    for (LONG allowed : states)
        if (state == allowed)
            return true;
    return false;
}

HRESULT OlePersistence::GetClassID(CLSID* classId)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        if (classId == nullptr)
            return E_POINTER;
        *classId = kDtmClassId;
        return S_OK;
    }, classId);
}

HRESULT OlePersistence::IsDirty()
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        return requiresSave_ ? S_OK : S_FALSE;
    });
}

HRESULT OlePersistence::GetSizeMax(ULARGE_INTEGER* size)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        return E_NOTIMPL;
    }, size);
}

HRESULT OlePersistence::InitNew()
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        // A new data set is started only from state 1 or 3; any other state answers S_FALSE and
        // leaves the data untouched.
        if (!StateIs({1, 3}))
            return S_FALSE;
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (InitNewDataSet(&ok) != S_OK || ok != VARIANT_TRUE)
            return S_FALSE;
        if (FAILED(Host().SetState(4)))
            return S_FALSE;
        Host().SetHeaderText(std::u16string());
        return S_OK;
    });
}

HRESULT OlePersistence::InitNewDataSet(VARIANT_BOOL* ok)
{
    if (ok == nullptr)
        return E_POINTER;
    *ok = VARIANT_FALSE;
    Host().SetHeaderText(std::u16string());
    const HRESULT hr = InitNewDtmSection(Host());
    if (hr == S_OK)
        *ok = VARIANT_TRUE;
    return hr;
}

HRESULT OlePersistence::LoadFromStream(IStream* stream, VARIANT_BOOL* ok)
{
    // The snapshot is discarded here, so a successful load is always kept and cannot be undone.
    DataSetSnapshot snapshot;
    const HRESULT hr = LoadFromStream(stream, ok, &snapshot);
    if (hr == S_OK)
        Host().KeepChannelLoad();
    return hr;
}

HRESULT OlePersistence::LoadFromStream(IStream* stream, VARIANT_BOOL* ok, DataSetSnapshot* snapshot)
{
    if (stream == nullptr || ok == nullptr)
        return E_POINTER;
    *ok = VARIANT_FALSE;
    std::u16string header;
    const HRESULT hr = LoadDtmSection(Host(), stream, &header, snapshot);
    if (hr == S_OK) {
        Host().SetHeaderText(std::move(header));
        *ok = VARIANT_TRUE;
    }
    return hr;
}

HRESULT OlePersistence::SaveToStream(IStream* stream, VARIANT_BOOL* ok)
{
    if (stream == nullptr || ok == nullptr)
        return E_POINTER;
    *ok = VARIANT_FALSE;
    const HRESULT hr = SaveDtmSection(Host(), Host().GetHeaderText(), stream);
    if (hr == S_OK)
        *ok = VARIANT_TRUE;
    return hr;
}

HRESULT OlePersistence::LoadSection(IStream* stream, bool withVersionWord)
{
    // The header is copied before the load because a refused version word has to restore it along
    // with the data set.
    const std::u16string header = Host().GetHeaderText();
    DataSetSnapshot snapshot;
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = LoadFromStream(stream, &ok, &snapshot);
    // This folds the ok flag into the result: for example, hr S_OK with ok FALSE gives E_FAIL, and
    // a failed hr is returned as it stands.
    hr = Outcome(hr, ok);
    if (hr != S_OK)
        return hr;
    if (withVersionWord) {
        // The version word ends the stream: a load it refuses is undone.
        ULONG version = 0;
        hr = ReadU32(stream, &version);
        // A word that reads cleanly but is above kPersistVersionWord is treated like a read
        // failure: the snapshot, the channel load and the header are all rolled back.
        if (SUCCEEDED(hr) && version > kPersistVersionWord)
            hr = E_FAIL;
        if (FAILED(hr)) {
            snapshot.Restore(Host());
            Host().UndoChannelLoad();
            Host().SetHeaderText(header);
            return hr;
        }
    }
    Host().KeepChannelLoad();
    Host().SendParameterChanged(0);
    return S_OK;
}

HRESULT OlePersistence::Load(IStream* stream)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        if (stream == nullptr || !StateIs({1, 3}))
            return S_FALSE;
        // Stream loads expect the version word after the section; bag loads pass false because
        // SaveToBag never writes one.
        return EnterLoaded(LoadSection(stream, true));
    });
}

HRESULT OlePersistence::EnterLoaded(HRESULT loaded)
{
    if (loaded != S_OK)
        return S_FALSE;
    // The freshly loaded data matches what was persisted, so IsDirty reports S_FALSE until
    // something sets the flag again.
    requiresSave_ = false;
    return Answer(Host().SetState(5));
}

HRESULT OlePersistence::Save(IStream* stream, BOOL)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        // Saving is allowed only in states 8, 9 and 12.
        if (stream == nullptr || !StateIs({8, 9, 12}))
            return S_FALSE;
        VARIANT_BOOL ok = VARIANT_FALSE;
        const HRESULT hr = SaveToStream(stream, &ok);
        if (Outcome(hr, ok) != S_OK)
            return S_FALSE;
        if (FAILED(WriteU32(stream, kPersistVersionWord)))
            return S_FALSE;
        // The frame learns of the save only once the whole stream is written.
        Host().SendParameterChanged(0);
        return S_OK;
    });
}

HRESULT OlePersistence::LoadFromBag(IPropertyBag* bag, IErrorLog* errorLog)
{
    if (bag == nullptr)
        return E_POINTER;
    ScopedVariant value;
    HRESULT hr = bag->Read(kBagValueName, value.Receive(), errorLog);
    if (FAILED(hr))
        return hr;
    // Only a non-null, one-dimensional VT_UI1 array is accepted, which is what StreamOnBytes
    // relies on.
    if (value.Get().vt != (VT_ARRAY | VT_UI1) || value.Get().parray == nullptr ||
        SafeArrayGetDim(value.Get().parray) != 1)
        return E_FAIL;
    ComPtr<IStream> stream;
    hr = StreamOnBytes(value.Get().parray, stream.GetAddressOf());
    if (FAILED(hr))
        return hr;
    return LoadSection(stream.Get(), false);
}

HRESULT OlePersistence::SaveToBag(IPropertyBag* bag)
{
    if (bag == nullptr)
        return E_POINTER;
    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf());
    if (FAILED(hr))
        return hr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = SaveToStream(stream.Get(), &ok);
    hr = Outcome(hr, ok);
    if (hr != S_OK)
        return hr;
    ScopedVariant bytes;
    // The save leaves the stream position at its end, but BytesToVariantArray copies from the
    // HGLOBAL using the stream's logical size, so no rewind is needed.
    hr = BytesToVariantArray(stream.Get(), bytes.Receive());
    if (FAILED(hr))
        return hr;
    hr = bag->Write(kBagValueName, bytes.AsInput());
    if (SUCCEEDED(hr))
        Host().SendParameterChanged(0);
    return hr;
}

HRESULT OlePersistence::Load(IPropertyBag* bag, IErrorLog* errorLog)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        if (bag == nullptr || !StateIs({1, 3}))
            return S_FALSE;
        return EnterLoaded(LoadFromBag(bag, errorLog));
    });
}

HRESULT OlePersistence::Save(IPropertyBag* bag, BOOL, BOOL)
{
    return ComBoundaryAnswering(S_FALSE, [&]() -> HRESULT {
        if (bag == nullptr || !StateIs({8, 9, 12}))
            return S_FALSE;
        return Answer(SaveToBag(bag));
    });
}

HRESULT OlePersistence::BytesToVariantArray(IStream* stream, VARIANT* out)
{
    if (stream == nullptr || out == nullptr)
        return E_POINTER;
    HGLOBAL memory = nullptr;
    HRESULT hr = GetHGlobalFromStream(stream, &memory);
    if (FAILED(hr))
        return hr;
    STATSTG stat{};
    hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    // The stream's logical size: the memory under it may be larger.
    const ULONGLONG size = stat.cbSize.QuadPart;
    // An empty stream answers E_NOTIMPL and no array is created.
    if (size == 0)
        return E_NOTIMPL;
    // The logical size must fit inside the global block and within 0x7FFFFFFF, which keeps the
    // ULONG and size_t casts and the memcpy in range.
    if (size > GlobalSize(memory) || size > 0x7FFFFFFFu)
        return E_UNEXPECTED;
    // ScopedSafeArray destroys the array on every early return until Release hands it to out.
    ScopedSafeArray bytes(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size)));
    if (!bytes)
        return E_OUTOFMEMORY;
    const void* source = GlobalLock(memory);
    if (source == nullptr)
        return E_FAIL;
    void* target = nullptr;
    hr = SafeArrayAccessData(bytes.Get(), &target);
    if (SUCCEEDED(hr)) {
        std::memcpy(target, source, static_cast<size_t>(size));
        SafeArrayUnaccessData(bytes.Get());
    }
    GlobalUnlock(memory);
    if (FAILED(hr))
        return hr;
    // Whatever out held before is cleared first; ownership of the array then moves to the variant.
    VariantClear(out);
    out->vt = VT_ARRAY | VT_UI1;
    out->parray = bytes.Release();
    return S_OK;
}

}  // namespace k7140
