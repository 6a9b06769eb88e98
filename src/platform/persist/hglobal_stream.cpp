/*
 * Keeps an IStream's bytes in one global memory block and provides the two entry points that
 * create such a stream and hand its block back. CreateStreamOnHGlobal wraps the block in a
 * SharedBlock held by shared_ptr and gives it to a new HGlobalStream at position 0. Clone gives a
 * further HGlobalStream the same SharedBlock, so clones share the bytes and the logical size but
 * each has its own seek position. Read, Write, SetSize and CopyTo lock the block only around their
 * copy, and Write and SetSize first grow it through SharedBlock::Reserve. GetHGlobalFromStream
 * reaches the block through the private IHGlobalSource interface.
 */
#include "platform/persist/hglobal_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/com/com_boundary.h"
#include "platform/com/com_object.h"

namespace {

// Reached by QueryInterface only inside this file: tells GetHGlobalFromStream which block a stream uses.
struct IHGlobalSource : IUnknown {
    // GetHGlobalFromStream answers E_INVALIDARG for any stream whose QueryInterface does not
    // return this interface.
    static constexpr IID kIid = MakeGuid("{6B2F5A61-0C1E-4D7A-9E43-2E8B7C4D1A90}");
    virtual HGLOBAL Block() = 0;
};

// The block and the logical size that all clones of one stream share.
struct SharedBlock {
    // One handle for every clone; GlobalReAlloc keeps the handle valid, so growing never changes
    // this field.
    HGLOBAL memory = nullptr;
    // The stream's logical size, which may be smaller than GlobalSize(memory); Write and SetSize
    // keep it at most kMaxSize.
    ULONGLONG size = 0;
    // Read by the destructor, which runs when the last HGlobalStream holding this SharedBlock is
    // destroyed.
    bool deleteOnRelease = false;

    SharedBlock() = default;
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    ~SharedBlock()
    {
        if (deleteOnRelease)
            GlobalFree(memory);
    }

    // Makes room for `needed` bytes, growing the allocation geometrically.
    bool Reserve(ULONGLONG needed)
    {
        // The allocated size, not the logical size: bytes between size and the allocation are
        // spare room from earlier growth.
        const SIZE_T allocated = GlobalSize(memory);
        if (needed <= allocated)
            return true;
        // Growth is at least 256 bytes and at least double the current allocation. For example,
        // allocated 100 and needed 150 gives max(150, max(256, 200)) = 256; allocated 1000 and
        // needed 1500 gives 2000.
        const ULONGLONG grown = std::max<ULONGLONG>(needed, std::max<ULONGLONG>(256, static_cast<ULONGLONG>(allocated) * 2));
        // Callers reject needed > kMaxSize first, so clamping never falls below needed.
        const ULONGLONG target = std::min<ULONGLONG>(grown, kMaxSize);
        // The handle is unchanged, so on success memory still names the block; on failure the
        // block keeps its old size and contents.
        return GlobalReAlloc(memory, static_cast<SIZE_T>(target), GMEM_MOVEABLE) != nullptr;
    }

    // A stream on global memory holds at most 4 GiB - 1 bytes.
    static constexpr ULONGLONG kMaxSize = std::numeric_limits<ULONG>::max();
};

// One seek position over a SharedBlock; several instances may share one block through Clone.
class HGlobalStream : public ComObjectRoot, public IStream, public IHGlobalSource {
public:
    // ISequentialStream is answered through the IStream base, so both interfaces reach the same
    // object.
    static std::span<const InterfaceMapEntry> InterfaceMap()
    {
        static constexpr InterfaceMapEntry map[] = {
            InterfaceEntry<HGlobalStream, IStream>(),
            InterfaceEntry<HGlobalStream, ISequentialStream, IStream>(),
            InterfaceEntry<HGlobalStream, IHGlobalSource>(),
        };
        return map;
    }

    // Must run right after CreateInstance: every other method dereferences block_, which is empty
    // until then.
    void Init(std::shared_ptr<SharedBlock> block, ULONGLONG position)
    {
        block_ = std::move(block);
        position_ = position;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* read) override
    {
        if (read != nullptr)
            *read = 0;
        if (pv == nullptr)
            return STG_E_INVALIDPOINTER;
        // After a Seek past the end, position_ can exceed size; nothing is then available.
        const ULONGLONG available = position_ < block_->size ? block_->size - position_ : 0;
        // Taking the minimum with cb keeps the value within ULONG range.
        const ULONG count = static_cast<ULONG>(std::min<ULONGLONG>(cb, available));
        // Lock only when there is something to copy: per the header, GlobalLock returns NULL for
        // an empty movable block, which would turn a zero-byte read into a fault.
        if (count != 0) {
            auto* data = static_cast<BYTE*>(GlobalLock(block_->memory));
            if (data == nullptr)
                return STG_E_READFAULT;
            std::memcpy(pv, data + position_, count);
            GlobalUnlock(block_->memory);
            position_ += count;
        }
        if (read != nullptr)
            *read = count;
        // A short read is S_FALSE. For example, with size 10, position 8 and cb 5, count is 2 and
        // the position becomes 10.
        return count == cb ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override
    {
        if (written != nullptr)
            *written = 0;
        if (pv == nullptr)
            return STG_E_INVALIDPOINTER;
        // A zero-byte write changes neither the size nor the position, even past the end.
        if (cb == 0)
            return S_OK;
        // Seek keeps position_ at or below the largest LONGLONG, so adding a ULONG cannot wrap.
        const ULONGLONG end = position_ + cb;
        // The kMaxSize check must come first, because Reserve clamps its target to kMaxSize.
        if (end > SharedBlock::kMaxSize || !block_->Reserve(end))
            return STG_E_MEDIUMFULL;
        auto* data = static_cast<BYTE*>(GlobalLock(block_->memory));
        if (data == nullptr)
            return STG_E_WRITEFAULT;
        // For example, with size 4, position 10 and a 2-byte write, bytes 4 to 9 are zeroed and
        // the size becomes 12.
        if (position_ > block_->size)  // a seek past the end leaves a gap of zeros
            std::memset(data + block_->size, 0, static_cast<size_t>(position_ - block_->size));
        std::memcpy(data + position_, pv, cb);
        GlobalUnlock(block_->memory);
        position_ = end;
        // A write inside the existing data leaves the size unchanged.
        block_->size = std::max(block_->size, end);
        if (written != nullptr)
            *written = cb;
        return S_OK;
    }

    // Positions past the end are accepted; nothing is allocated until a Write.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        LONGLONG base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        // position_ never exceeds the largest LONGLONG, so this cast keeps its value.
        case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
        case STREAM_SEEK_END: base = static_cast<LONGLONG>(block_->size); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        LONGLONG target = 0;
        // Rejects a sum that overflows and any result before the start, leaving the position
        // unchanged.
        if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0)
            return STG_E_INVALIDFUNCTION;
        position_ = static_cast<ULONGLONG>(target);
        if (newPosition != nullptr)
            newPosition->QuadPart = position_;
        return S_OK;
    }

    // The seek position is left alone, so it may end past the new size.
    HRESULT SetSize(ULARGE_INTEGER newSize) override
    {
        if (newSize.QuadPart > SharedBlock::kMaxSize)
            return STG_E_MEDIUMFULL;
        // Growing zeroes the new bytes. For example, going from size 4 to 10 reserves 256 bytes
        // and clears bytes 4 to 9. Shrinking only lowers size and keeps the allocation.
        if (newSize.QuadPart > block_->size) {
            if (!block_->Reserve(newSize.QuadPart))
                return STG_E_MEDIUMFULL;
            auto* data = static_cast<BYTE*>(GlobalLock(block_->memory));
            if (data == nullptr)
                return STG_E_WRITEFAULT;
            std::memset(data + block_->size, 0, static_cast<size_t>(newSize.QuadPart - block_->size));
            GlobalUnlock(block_->memory);
        }
        block_->size = newSize.QuadPart;
        return S_OK;
    }

    // Copies with one Write to the target. read reports the bytes taken from this stream and
    // written reports what the target's Write said; the target's HRESULT is returned.
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override
    {
        if (read != nullptr)
            read->QuadPart = 0;
        if (written != nullptr)
            written->QuadPart = 0;
        if (target == nullptr)
            return STG_E_INVALIDPOINTER;
        const ULONGLONG available = position_ < block_->size ? block_->size - position_ : 0;
        // size never exceeds kMaxSize, so the count fits a ULONG.
        const ULONG count = static_cast<ULONG>(std::min<ULONGLONG>({cb.QuadPart, available, SharedBlock::kMaxSize}));
        if (count == 0)
            return S_OK;
        // The block stays locked while the target reads from it.
        auto* data = static_cast<BYTE*>(GlobalLock(block_->memory));
        if (data == nullptr)
            return STG_E_READFAULT;
        ULONG done = 0;
        const HRESULT hr = target->Write(data + position_, count, &done);
        GlobalUnlock(block_->memory);
        position_ += count;
        if (read != nullptr)
            read->QuadPart = count;
        if (written != nullptr)
            written->QuadPart = done;
        return hr;
    }

    // Writes go straight into the block, so there is nothing to commit or revert.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    // Region locking is not supported.
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    // Only the type, size and mode are filled; pwcsName stays NULL, so the caller has nothing to
    // free.
    HRESULT Stat(STATSTG* stat, DWORD) override
    {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = block_->size;
        stat->grfMode = STGM_READWRITE;
        return S_OK;
    }

    // The clone starts at this stream's position and shares block_; later seeks on either stream
    // do not affect the other.
    HRESULT Clone(IStream** clone) override
    {
        if (clone == nullptr)
            return STG_E_INVALIDPOINTER;
        *clone = nullptr;
        ComObject<HGlobalStream>* copy = nullptr;
        const HRESULT hr = ComObject<HGlobalStream>::CreateInstance(&copy);
        if (FAILED(hr))
            return hr;
        copy->Init(block_, position_);
        *clone = copy;
        return S_OK;
    }

    // The handle shared by all clones; it is returned without any added ownership.
    HGLOBAL Block() override { return block_->memory; }

private:
    std::shared_ptr<SharedBlock> block_;
    ULONGLONG position_ = 0;
};

}  // namespace

// Wraps the block in a new SharedBlock. The stream's size starts as GlobalSize(memory), which is 0
// for a block allocated here.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream)
{
    return ComBoundary([&]() -> HRESULT {
        if (stream == nullptr)
            return E_INVALIDARG;
        *stream = nullptr;
        auto block = std::make_shared<SharedBlock>();
        // With NULL, a zero-byte movable block is allocated; Reserve grows it on the first Write
        // or SetSize.
        const bool ownBlock = memory == nullptr;
        if (ownBlock) {
            memory = GlobalAlloc(GMEM_MOVEABLE, 0);
            if (memory == nullptr)
                return E_OUTOFMEMORY;
        }
        block->memory = memory;
        block->size = GlobalSize(memory);
        block->deleteOnRelease = deleteOnRelease != FALSE;
        ComObject<HGlobalStream>* object = nullptr;
        const HRESULT hr = ComObject<HGlobalStream>::CreateInstance(&object);
        // If deleteOnRelease is set, destroying block at scope exit frees the memory. Otherwise a
        // block allocated here would have no owner, so it is freed explicitly. A block the caller
        // passed in without deleteOnRelease stays with the caller.
        if (FAILED(hr)) {
            if (ownBlock && !block->deleteOnRelease)
                GlobalFree(memory);
            return hr;
        }
        object->Init(std::move(block), 0);
        *stream = object;
        return S_OK;
    }, stream);
}

// *memory is cleared before the stream checks, so it is NULL on every failure after the first.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* memory)
{
    if (memory == nullptr)
        return E_INVALIDARG;
    *memory = nullptr;
    if (stream == nullptr)
        return E_INVALIDARG;
    ComPtr<IHGlobalSource> source;
    if (FAILED(stream->QueryInterface(IHGlobalSource::kIid, reinterpret_cast<void**>(source.GetAddressOf()))))
        return E_INVALIDARG;
    *memory = source->Block();
    return S_OK;
}
