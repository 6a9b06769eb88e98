#include "platform/persist/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "platform/system/handles.h"

namespace {

struct GlobalBlock {
    BYTE* data = nullptr;
    SIZE_T size = 0;
    UINT flags = 0;
    ULONG locks = 0;
};

// Every live block, so that a stale or foreign handle is refused instead of followed.
struct BlockTable {
    std::mutex lock;
    std::unordered_set<GlobalBlock*> blocks;
};

BlockTable& Table()
{
    static BlockTable* table = new BlockTable;  // outlives static destructors that may free blocks
    return *table;
}

// Made as the library loads: a call that made it on first use could not be made whole where
// that allocation failed, after the block it was to list.
[[maybe_unused]] BlockTable& g_tableMadeAtLoad = Table();

GlobalBlock* Find(HGLOBAL memory)
{
    auto* block = static_cast<GlobalBlock*>(memory);
    return Table().blocks.count(block) != 0 ? block : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    auto* block = new (std::nothrow) GlobalBlock;
    if (block == nullptr) {
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return nullptr;
    }
    if (bytes != 0) {
        block->data = static_cast<BYTE*>((flags & GMEM_ZEROINIT) != 0 ? std::calloc(bytes, 1) : std::malloc(bytes));
        if (block->data == nullptr) {
            delete block;
            SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            return nullptr;
        }
    }
    block->size = bytes;
    block->flags = flags;
    std::lock_guard guard(Table().lock);
    try {
        Table().blocks.insert(block);
    } catch (const std::bad_alloc&) {
        // Not listed, the block would be no handle: it goes, as if it had not been had.
        std::free(block->data);
        delete block;
        SetLastError(static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return nullptr;
    }
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags)
{
    std::lock_guard guard(Table().lock);
    GlobalBlock* block = Find(memory);
    if (block == nullptr)
        return nullptr;
    if (bytes == block->size)
        return block;
    if (bytes == 0) {
        std::free(block->data);
        block->data = nullptr;
        block->size = 0;
        return block;
    }
    auto* grown = static_cast<BYTE*>(std::realloc(block->data, bytes));
    if (grown == nullptr)
        return nullptr;
    if ((flags & GMEM_ZEROINIT) != 0 && bytes > block->size)
        std::memset(grown + block->size, 0, bytes - block->size);
    block->data = grown;
    block->size = bytes;
    return block;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    std::lock_guard guard(Table().lock);
    GlobalBlock* block = Find(memory);
    return block != nullptr ? block->size : 0;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    std::lock_guard guard(Table().lock);
    GlobalBlock* block = Find(memory);
    if (block == nullptr || block->data == nullptr)
        return nullptr;
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard guard(Table().lock);
    GlobalBlock* block = Find(memory);
    if (block == nullptr || block->locks == 0)
        return FALSE;
    --block->locks;
    return block->locks != 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    if (memory == nullptr)
        return nullptr;
    GlobalBlock* block = nullptr;
    {
        std::lock_guard guard(Table().lock);
        block = Find(memory);
        if (block == nullptr)
            return memory;
        Table().blocks.erase(block);
    }
    std::free(block->data);
    delete block;
    return nullptr;
}
