#include "comm/block_directory.h"

namespace k7140 {
namespace {

constexpr unsigned kEntryBytes = 4;
constexpr BYTE kMaxReadBytes = 255;

USHORT Word(const BYTE* bytes) { return static_cast<USHORT>((bytes[0] << 8) | bytes[1]); }

// The entries from slot 1, index after index from firstIndex, until total bytes are in.
HRESULT CollectEntries(const BlockDirectory::ReadDirectFn& readDirect, BYTE firstIndex, std::size_t total,
                       std::vector<BYTE>* collected)
{
    unsigned index = firstIndex;
    while (collected->size() < total) {
        if (index > 0xFF)
            return E_FAIL;  // the directory cannot reach beyond the slot's last index
        BYTE buffer[kMaxReadBytes];
        BYTE length = kMaxReadBytes;
        const HRESULT hr = readDirect(kDirectorySlot, static_cast<BYTE>(index), &length, buffer);
        if (FAILED(hr))
            return hr;
        // An empty read would never finish; a part entry or more than expected is no directory.
        if (length == 0 || length % kEntryBytes != 0 || collected->size() + length > total)
            return E_FAIL;
        collected->insert(collected->end(), buffer, buffer + length);
        ++index;
    }
    return S_OK;
}

}  // namespace

HRESULT BlockDirectory::Read(const ReadDirectFn& readDirect)
{
    Clear();
    BYTE header[kMaxReadBytes];
    BYTE length = kMaxReadBytes;
    HRESULT hr = readDirect(kDirectorySlot, kDirectoryHeaderIndex, &length, header);
    if (FAILED(hr))
        return hr;
    if (length != kDirectoryHeaderBytes)
        return E_FAIL;
    const std::size_t entryCount = Word(header + 6);
    const BYTE firstCompositeIndex = header[9];
    const USHORT compositeCount = Word(header + 10);
    if (compositeCount < kBlockClasses)
        return E_FAIL;

    std::vector<BYTE> collected;
    collected.reserve(entryCount * kEntryBytes);
    hr = CollectEntries(readDirect, firstCompositeIndex, entryCount * kEntryBytes, &collected);
    if (FAILED(hr))
        return hr;
    const std::size_t entries = collected.size() / kEntryBytes;

    std::array<std::vector<BlockDirectoryEntry>, kBlockClasses> classes;
    for (int blockClass = 0; blockClass < kBlockClasses; ++blockClass) {
        if (static_cast<std::size_t>(blockClass) >= entries)
            return E_FAIL;
        const BYTE* composite = &collected[blockClass * kEntryBytes];
        const BYTE position = composite[1];  // counted from 1 among the collected entries
        const USHORT blocks = Word(composite + 2);
        if (position == 0)
            return E_FAIL;
        for (USHORT w = 0; w < blocks; ++w) {
            const std::size_t at = position - 1u + w;
            if (at >= entries)
                return E_FAIL;
            const BYTE* entry = &collected[at * kEntryBytes];
            classes[blockClass].push_back({static_cast<ULONG>(w) + 1, entry[0], entry[1], Word(entry + 2)});
        }
    }
    classes_ = std::move(classes);
    read_ = true;
    return S_OK;
}

HRESULT BlockDirectory::ToSlotIndex(BYTE blockClass, LONG instance, BYTE relativeIndex, BYTE* slot, BYTE* index) const
{
    if (slot == nullptr || index == nullptr || blockClass >= kBlockClasses)
        return E_INVALIDARG;
    const BlockDirectoryEntry* found = nullptr;
    for (const BlockDirectoryEntry& entry : classes_[blockClass])
        if (entry.instance == static_cast<ULONG>(instance))
            found = &entry;  // the last one listed
    if (found == nullptr)
        return E_POINTER;
    if (relativeIndex >= found->parameterCount)
        return E_UNEXPECTED;
    *slot = found->slot;
    *index = static_cast<BYTE>(found->firstIndex + relativeIndex);
    return S_OK;
}

void BlockDirectory::Clear()
{
    for (auto& blocks : classes_)
        blocks.clear();
    read_ = false;
}

}  // namespace k7140
