// Global memory blocks: handles to movable memory that is locked to be read or written.
#pragma once

#include "platform/com/wintypes.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A new block of bytes (zeroed with GMEM_ZEROINIT); NULL when there is no memory.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Resizes a block, keeping its contents; the handle stays valid. NULL on failure, the block unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
// The allocated size of the block; 0 for an invalid handle.
SIZE_T GlobalSize(HGLOBAL memory);
// The block's first byte, the lock count raised; NULL for an invalid handle or an empty movable block.
LPVOID GlobalLock(HGLOBAL memory);
// Lowers the lock count; TRUE while the block stays locked.
BOOL GlobalUnlock(HGLOBAL memory);
// Frees the block; NULL on success, the handle when it was not a valid block.
HGLOBAL GlobalFree(HGLOBAL memory);
