// The device's block directory (the PROFIBUS PA directory object in slot 1): for each block
// class (0 physical, 1 transducer, 2 function) the blocks in directory order, with the slot,
// first index and parameter count of each, which turn block addressing into slot and index.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/com/hresult.h"

namespace k7140 {

struct BlockDirectoryEntry {
    ULONG instance = 0;  // 1 for the first block of its class, then 2, ...
    BYTE slot = 0;
    BYTE firstIndex = 0;
    USHORT parameterCount = 0;
};

inline constexpr BYTE kDirectorySlot = 1;
inline constexpr BYTE kDirectoryHeaderIndex = 0;
inline constexpr BYTE kDirectoryHeaderBytes = 12;
inline constexpr int kBlockClasses = 3;

class BlockDirectory {
public:
    // A synchronous read of a raw slot and index: *length holds the buffer's capacity on entry
    // and the bytes delivered on return.
    using ReadDirectFn = std::function<HRESULT(BYTE slot, BYTE index, BYTE* length, BYTE* buffer)>;

    // Reads the header and the entries with readDirect. The directory is unread while this
    // runs and stays so on any failure (E_FAIL for a header that is not 12 bytes, an entry
    // read that is empty, not a multiple of 4 bytes, beyond the expected total or past index
    // 255, fewer than three composite entries, a position 0, an entry outside what was
    // read; else readDirect's failure). The lists are built apart and replace the directory
    // only once everything was read.
    HRESULT Read(const ReadDirectFn& readDirect);

    // The slot and absolute index of a block-relative index; the directory must have been
    // read. E_INVALIDARG for a class other than 0 to 2, E_POINTER for an instance it does not
    // list, E_UNEXPECTED for a relative index not below the block's parameter count.
    HRESULT ToSlotIndex(BYTE blockClass, LONG instance, BYTE relativeIndex, BYTE* slot, BYTE* index) const;

    // Empties the lists and marks the directory unread.
    void Clear();
    void MarkUnread() { read_ = false; }
    bool IsRead() const { return read_; }
    const std::vector<BlockDirectoryEntry>& Blocks(int blockClass) const { return classes_[blockClass]; }

private:
    std::array<std::vector<BlockDirectoryEntry>, kBlockClasses> classes_;
    bool read_ = false;
};

}  // namespace k7140
