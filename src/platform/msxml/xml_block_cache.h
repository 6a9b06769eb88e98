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

// What the calling thread keeps: the blocks and their bytes, for tests.
struct XmlBlockCacheContents {
    std::size_t blocks = 0;
    std::size_t bytes = 0;
};
XmlBlockCacheContents ThreadXmlBlockCache();

// The most bytes a thread keeps: above what the largest document the DTM builds on each call
// needs (about 0.8 MiB for the parameter document).
inline constexpr std::size_t kMostXmlBlockCacheBytes = std::size_t{2} << 20;

}  // namespace msxml
