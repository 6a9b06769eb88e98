// The small blocks libxml2 frees, kept by the thread that freed them for its next ones. A
// document the DTM builds node by node and frees on every call (the parameter document) is
// some thousands of such blocks; freed to the C library they merge into the top of its heap,
// which it gives back to the system once that exceeds its trim threshold, and the next call
// faults every page in again. The cache keeps a bounded amount per thread and gives it all
// back when the thread ends.
#pragma once

#include <cstddef>

namespace msxml {

// Makes libxml2 allocate through the cache; called once, before libxml2 is initialised.
// Without effect under AddressSanitizer, whose checks of freed blocks it would hide.
void UseXmlBlockCache();

// What the calling thread keeps (the blocks and their bytes), and how many of its requests for
// small blocks the cache answered from what it kept or passed to the C library; for tests.
struct XmlBlockCacheContents {
    std::size_t blocks = 0;
    std::size_t bytes = 0;
    std::size_t taken = 0;
    std::size_t passed = 0;
};
XmlBlockCacheContents ThreadXmlBlockCache();

// The blocks every thread of the process keeps, and those a thread still held when it ended
// (none, as each gives its blocks back); for tests.
std::size_t ProcessXmlBlockCacheBlocks();

// The most bytes a thread keeps: above what the largest document the DTM builds on each call
// needs (about 0.8 MiB for the parameter document).
inline constexpr std::size_t kMostXmlBlockCacheBytes = std::size_t{2} << 20;

}  // namespace msxml
