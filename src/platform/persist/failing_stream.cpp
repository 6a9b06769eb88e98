/*
 * Wraps an IStream on global memory and passes every call through, except reads or writes that
 * cross a set byte offset. Reads fail only under kReadError, and writes only under the two write
 * faults. In both cases the bytes before the offset still get through; Allowed finds how many by
 * asking the inner stream for its current position. CreateFailingStream writes the initial
 * contents into the inner stream and rewinds it before wrapping.
 */
#include "platform/persist/failing_stream.h"

#include <algorithm>

#include "platform/com/com_object.h"
#include "platform/persist/hglobal_stream.h"

namespace {

class FailingStream : public ComObjectRoot, public IStream {
public:
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<FailingStream, IStream>(),
            InterfaceEntry<FailingStream, ISequentialStream, IStream>(),
        };
        return map;
    }

    void Init(ComPtr<IStream> inner, ULONGLONG offset, StreamFault fault)
    {
        inner_ = std::move(inner);
        offset_ = offset;
        fault_ = fault;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* read) override
    {
        if (fault_ != StreamFault::kReadError)
            return inner_->Read(pv, cb, read);
        // With offset 10, position 6 and cb 8, Allowed gives 4. Four bytes are read and the call
        // answers STG_E_READFAULT. With cb 4, the inner result is returned unchanged.
        const ULONG allowed = Allowed(cb);
        const HRESULT hr = inner_->Read(pv, allowed, read);
        if (FAILED(hr) || allowed == cb)
            return hr;
        return STG_E_READFAULT;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override
    {
        if (fault_ == StreamFault::kReadError)
            return inner_->Write(pv, cb, written);
        const ULONG allowed = Allowed(cb);
        // The count is read into a local so the bytes stored can still be reported when written is
        // non-null.
        ULONG done = 0;
        const HRESULT hr = inner_->Write(pv, allowed, &done);
        if (written != nullptr)
            *written = done;
        if (FAILED(hr) || allowed == cb)
            return hr;
        // Under kShortWrite the caller sees S_OK with *written below cb.
        return fault_ == StreamFault::kWriteError ? STG_E_MEDIUMFULL : S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        return inner_->Seek(move, origin, newPosition);
    }
    HRESULT SetSize(ULARGE_INTEGER newSize) override { return inner_->SetSize(newSize); }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD flags) override { return inner_->Commit(flags); }
    HRESULT Revert() override { return inner_->Revert(); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override { return inner_->Stat(stat, flags); }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    // How many of cb bytes at the current position lie before the faulty offset.
    ULONG Allowed(ULONG cb)
    {
        ULARGE_INTEGER position{};
        inner_->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position);
        // At or past the offset nothing passes, so the inner call gets 0 bytes.
        if (position.QuadPart >= offset_)
            return 0;
        // The min keeps the result at most cb, so the narrowing to ULONG loses nothing.
        return static_cast<ULONG>(std::min<ULONGLONG>(cb, offset_ - position.QuadPart));
    }

    ComPtr<IStream> inner_;
    ULONGLONG offset_ = 0;
    StreamFault fault_ = StreamFault::kWriteError;
};

}  // namespace

HRESULT CreateFailingStream(ULONGLONG offset, StreamFault fault, const void* contents, ULONG size, IStream** stream)
{
    if (stream == nullptr)
        return E_POINTER;
    *stream = nullptr;
    if (contents == nullptr && size != 0)
        return E_INVALIDARG;
    ComPtr<IStream> inner;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, inner.GetAddressOf());
    if (FAILED(hr))
        return hr;
    if (size != 0) {
        hr = inner->Write(contents, size, nullptr);
        if (FAILED(hr))
            return hr;
        // Rewound so that reads through the new stream start at the initial data.
        inner->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    }
    ComObject<FailingStream>* object = nullptr;
    hr = ComObject<FailingStream>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    object->Init(std::move(inner), offset, fault);
    *stream = object;
    return S_OK;
}
