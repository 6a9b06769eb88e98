// BSTR allocation: a 32-bit byte length sits in front of the characters and a
// NUL character follows them, so a BSTR is also a C string of OLECHARs.
#include "platform/automation/bstr.h"
#include "platform/automation/variant.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kPrefix = sizeof(DWORD);
// Longest string the 32-bit prefix can describe, leaving room for the prefix and terminator.
constexpr std::size_t kMaxBytes = std::numeric_limits<DWORD>::max() - kPrefix - sizeof(OLECHAR) - 16;

// A string's block: the prefix, the text, two terminating zero bytes and one spare byte so
// that an odd byte length still ends in a NUL OLECHAR.
constexpr std::size_t BlockSize(std::size_t bytes) { return kPrefix + bytes + sizeof(OLECHAR) + 1; }

// A large string's block is mapped from the system. From malloc it would stay with the arena
// of the thread that freed it once glibc has raised its mapping threshold past it (it does so
// whenever a large block is freed): every thread that once handled a large document would keep
// that much memory for good. A few freed mappings of moderate size are kept for the process,
// so that a string made again and again (a document handed out on every call) is not mapped
// and faulted in anew each time.
constexpr std::size_t kMappedBlock = 64 * 1024;
// In front of a mapped block: the size of its mapping (the text stays 16-byte aligned).
constexpr std::size_t kMapHeader = 12;
constexpr std::size_t kKeptMappings = 8;
constexpr std::size_t kLargestKeptMapping = 1024 * 1024;

// clang names its sanitizers through __has_feature, g++ through __SANITIZE_*__ macros.
#if defined(__has_feature)
#define K7140_BSTR_HAS_FEATURE(feature) __has_feature(feature)
#else
#define K7140_BSTR_HAS_FEATURE(feature) 0
#endif

// Under AddressSanitizer every block comes from malloc: a mapping is hidden from its leak
// check, and a kept one from its use-after-free check. The thread sanitizer's build and the
// release build keep the mapped path.
#if defined(__SANITIZE_ADDRESS__) || K7140_BSTR_HAS_FEATURE(address_sanitizer)
constexpr bool kAllFromMalloc = true;
#else
constexpr bool kAllFromMalloc = false;
#endif

// ThreadSanitizer follows mmap and munmap but not mremap: the memory a remapped block moved
// to would still carry the accesses of whatever was mapped there before, and every thread
// that writes a large string would be reported racing with them. In its build a mapped block
// moves as a new mapping, a copy and an unmapping.
#if defined(__SANITIZE_THREAD__) || K7140_BSTR_HAS_FEATURE(thread_sanitizer)
constexpr bool kMovesByRemap = false;
#else
constexpr bool kMovesByRemap = true;
#endif

bool IsMapped(std::size_t block) { return !kAllFromMalloc && block >= kMappedBlock; }

std::size_t InPages(std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

std::size_t MappingSize(const unsigned char* mapping)
{
    std::size_t size;
    std::memcpy(&size, mapping, sizeof size);
    return size;
}

unsigned char* StartMapped(unsigned char* mapping, std::size_t size)
{
    std::memcpy(mapping, &size, sizeof size);
    return mapping + kMapHeader;
}

struct KeptMappings {
    std::mutex lock;
    std::vector<unsigned char*> mappings;
};

KeptMappings& Kept()
{
    static auto* kept = new KeptMappings;  // never destroyed: strings may be freed while the process ends
    return *kept;
}

unsigned char* NewMapped(std::size_t block)
{
    const std::size_t needed = kMapHeader + block;
    if (needed <= kLargestKeptMapping) {
        KeptMappings& kept = Kept();
        std::lock_guard guard(kept.lock);
        auto best = kept.mappings.end();
        for (auto it = kept.mappings.begin(); it != kept.mappings.end(); ++it) {
            const std::size_t size = MappingSize(*it);
            if (size >= needed && size <= 4 * needed && (best == kept.mappings.end() || size < MappingSize(*best)))
                best = it;
        }
        if (best != kept.mappings.end()) {
            unsigned char* mapping = *best;
            kept.mappings.erase(best);
            return mapping + kMapHeader;
        }
    }
    const std::size_t size = InPages(needed);
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapping != MAP_FAILED ? StartMapped(static_cast<unsigned char*>(mapping), size) : nullptr;
}

void FreeMapped(unsigned char* start)
{
    unsigned char* mapping = start - kMapHeader;
    const std::size_t size = MappingSize(mapping);
    if (size <= kLargestKeptMapping) {
        KeptMappings& kept = Kept();
        std::lock_guard guard(kept.lock);
        if (kept.mappings.size() < kKeptMappings) {
            kept.mappings.push_back(mapping);
            return;
        }
    }
    munmap(mapping, size);
}

// A mapped block resized, its first `keep` bytes kept: in place while it fits and is not mostly
// spare, else remapped (growing by half at least, so that a string grown step by step is not
// remapped at each).
unsigned char* ResizeMapped(unsigned char* start, std::size_t wanted, std::size_t keep)
{
    unsigned char* mapping = start - kMapHeader;
    const std::size_t size = MappingSize(mapping);
    const std::size_t needed = kMapHeader + wanted;
    if (needed <= size && needed > size / 2)
        return start;
    const std::size_t next = InPages(needed > size ? std::max(needed, size + size / 2) : needed);
    if (kMovesByRemap) {
        void* moved = mremap(mapping, size, next, MREMAP_MAYMOVE);
        return moved != MAP_FAILED ? StartMapped(static_cast<unsigned char*>(moved), next) : nullptr;
    }
    void* fresh = mmap(nullptr, next, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED)
        return nullptr;
    unsigned char* moved = StartMapped(static_cast<unsigned char*>(fresh), next);
    std::memcpy(moved, start, std::min(keep, wanted));
    munmap(mapping, size);
    return moved;
}

unsigned char* NewBlock(std::size_t block)
{
    return IsMapped(block) ? NewMapped(block) : static_cast<unsigned char*>(std::malloc(block));
}

void FreeBlock(unsigned char* start, std::size_t block)
{
    if (IsMapped(block))
        FreeMapped(start);
    else
        std::free(start);
}

// The block resized, its first `keep` bytes kept; null (the old block untouched) on failure.
unsigned char* ResizeBlock(unsigned char* start, std::size_t block, std::size_t wanted, std::size_t keep)
{
    if (!IsMapped(block) && !IsMapped(wanted))
        return static_cast<unsigned char*>(std::realloc(start, wanted));
    if (IsMapped(block) && IsMapped(wanted))
        return ResizeMapped(start, wanted, keep);
    unsigned char* fresh = NewBlock(wanted);
    if (fresh == nullptr)
        return nullptr;
    std::memcpy(fresh, start, keep < wanted ? keep : wanted);
    FreeBlock(start, block);
    return fresh;
}

BSTR AllocateBytes(const void* source, std::size_t bytes)
{
    if (bytes > kMaxBytes)
        return nullptr;
    unsigned char* block = NewBlock(BlockSize(bytes));
    if (block == nullptr)
        return nullptr;
    const DWORD length = static_cast<DWORD>(bytes);
    std::memcpy(block, &length, kPrefix);
    unsigned char* text = block + kPrefix;
    if (source != nullptr)
        std::memmove(text, source, bytes);
    else
        std::memset(text, 0, bytes);
    std::memset(text + bytes, 0, sizeof(OLECHAR) + 1);
    return reinterpret_cast<BSTR>(text);
}

unsigned char* BlockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - kPrefix; }

std::size_t CStringLength(const OLECHAR* text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (text == nullptr)
        return nullptr;
    return AllocateBytes(text, CStringLength(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    return AllocateBytes(text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) { return AllocateBytes(bytes, length); }

INT SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (target == nullptr)
        return FALSE;
    return SysReAllocStringLen(target, text, text == nullptr ? 0 : static_cast<UINT>(CStringLength(text)));
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (target == nullptr)
        return FALSE;
    if (*target != nullptr && text == *target) {
        // The string keeps its own text from its start: its block is resized where it stands
        // (a longer string's added characters are not set).
        const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(OLECHAR);
        if (bytes > kMaxBytes)
            return FALSE;
        const std::size_t oldBlock = BlockSize(SysStringByteLen(*target));
        unsigned char* block = ResizeBlock(BlockOf(*target), oldBlock, BlockSize(bytes), oldBlock);
        if (block == nullptr)
            return FALSE;
        const DWORD byteLength = static_cast<DWORD>(bytes);
        std::memcpy(block, &byteLength, kPrefix);
        std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR) + 1);
        *target = reinterpret_cast<BSTR>(block + kPrefix);
        return TRUE;
    }
    // The new text may overlap the old one, so allocate before freeing.
    BSTR fresh = SysAllocStringLen(text, length);
    if (fresh == nullptr)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text)
{
    if (text != nullptr)
        FreeBlock(BlockOf(text), BlockSize(SysStringByteLen(text)));
}

UINT SysStringByteLen(BSTR text)
{
    if (text == nullptr)
        return 0;
    DWORD length;
    std::memcpy(&length, BlockOf(text), kPrefix);
    return length;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

HRESULT VarBstrCmp(BSTR left, BSTR right, LCID, ULONG)
{
    // Ordinal comparison of the code units; a NULL BSTR is the empty string.
    const UINT l = SysStringLen(left);
    const UINT r = SysStringLen(right);
    const UINT n = l < r ? l : r;
    for (UINT i = 0; i < n; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? VARCMP_LT : VARCMP_GT;
    }
    if (l == r)
        return VARCMP_EQ;
    return l < r ? VARCMP_LT : VARCMP_GT;
}

HRESULT VarBstrCat(BSTR left, BSTR right, BSTR* result)
{
    if (result == nullptr)
        return E_INVALIDARG;
    const UINT l = SysStringByteLen(left);
    const UINT r = SysStringByteLen(right);
    BSTR joined = AllocateBytes(nullptr, static_cast<std::size_t>(l) + r);
    if (joined == nullptr)
        return E_OUTOFMEMORY;
    auto* bytes = reinterpret_cast<unsigned char*>(joined);
    if (l != 0)
        std::memcpy(bytes, left, l);
    if (r != 0)
        std::memcpy(bytes + l, right, r);
    *result = joined;
    return S_OK;
}
