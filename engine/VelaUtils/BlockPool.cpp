#include "VelaUtils/BlockPool.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELA_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELA_POOL_ASAN 1
#endif
#endif

#ifdef VELA_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define VELA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VELA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VELA_POISON(p, n) ((void)(p), (void)(n))
#define VELA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace BlockPool {
namespace {

// Size classes: 8-byte steps up to 256 bytes (properties), 64-byte steps up to 4 KB (controls);
// larger blocks come from the ordinary heap.
constexpr std::size_t kSmallStep = 8;
constexpr std::size_t kSmallLimit = 256;
constexpr std::size_t kLargeStep = 64;
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClassCount = kSmallLimit / kSmallStep + (kLargest - kSmallLimit) / kLargeStep + 1;
constexpr std::size_t kChunk = std::size_t(2) << 20;

constexpr std::size_t ClassOf(std::size_t size)
{
    return size <= kSmallLimit ? (size + kSmallStep - 1) / kSmallStep
                               : kSmallLimit / kSmallStep + (size - kSmallLimit + kLargeStep - 1) / kLargeStep;
}

constexpr std::size_t BytesOf(std::size_t cls)
{
    return cls <= kSmallLimit / kSmallStep ? cls * kSmallStep
                                           : kSmallLimit + (cls - kSmallLimit / kSmallStep) * kLargeStep;
}

static_assert(ClassOf(kLargest) < kClassCount && BytesOf(ClassOf(kLargest)) == kLargest);

struct TFree {
    TFree* Next;
};

struct TFreeList {
    TFree* Head = nullptr;
    TFree* Tail = nullptr;  // kept under AddressSanitizer only: freed blocks queue up at the end
};

struct TPool {
    TFreeList Lists[kClassCount];
    char* ChunkPos;
    char* ChunkEnd;
    std::size_t InUse;
    // The chunks stay with the process (the next document reuses them); listed so that a leak
    // checker sees what they hold.
    std::vector<void*>* Chunks;
};

// Plain data, set up before any code runs: the pool works during static initialisation too.
constinit TPool g_pool{};

// Size class and block size by size in steps of 8 (a size of 0 takes the smallest block).
struct TClassTable {
    uint8_t Class[kLargest / kSmallStep + 1];
    uint16_t Bytes[kLargest / kSmallStep + 1];
    constexpr TClassTable() : Class(), Bytes()
    {
        for (std::size_t i = 0; i <= kLargest / kSmallStep; ++i) {
            Class[i] = uint8_t(ClassOf(i == 0 ? 1 : i * kSmallStep));
            Bytes[i] = uint16_t(BytesOf(Class[i]));
        }
    }
};
constexpr TClassTable kClasses;
static_assert(kClassCount <= 256);

char* NewChunk(TPool& pool)
{
    if (!pool.Chunks)
        pool.Chunks = new std::vector<void*>;  // never freed, like the chunks
    pool.Chunks->reserve(pool.Chunks->size() + 1);
    void* p = std::aligned_alloc(kChunk, kChunk);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, kChunk, MADV_HUGEPAGE);
#endif
    pool.Chunks->push_back(p);
    VELA_POISON(p, kChunk);
    return static_cast<char*>(p);
}

// A free block's link word is read and written with the block unpoisoned.
TFree* PopFree(TFreeList& list)
{
    TFree* f = list.Head;
    if (!f)
        return nullptr;
    VELA_UNPOISON(f, sizeof(TFree));
    list.Head = f->Next;
#ifdef VELA_POOL_ASAN
    if (!list.Head)
        list.Tail = nullptr;
#endif
    return f;
}

void PushFree(TFreeList& list, void* p)
{
    VELA_UNPOISON(p, sizeof(TFree));  // a block handed out smaller than the link word
    auto* f = static_cast<TFree*>(p);
#ifdef VELA_POOL_ASAN
    f->Next = nullptr;
    if (list.Tail) {
        VELA_UNPOISON(list.Tail, sizeof(TFree));
        list.Tail->Next = f;
        VELA_POISON(list.Tail, sizeof(TFree));
    } else {
        list.Head = f;
    }
    list.Tail = f;
#else
    f->Next = list.Head;
    list.Head = f;
#endif
}

// A block of the given class from a fresh chunk, or from the heap when size is too large for one.
// Kept out of line: almost every block comes from a free list.
[[gnu::noinline]] void* AllocateFresh(std::size_t size, std::size_t bytes)
{
    TPool& pool = g_pool;
    if (size > kLargest)
        return ::operator new(size);
    if (std::size_t(pool.ChunkEnd - pool.ChunkPos) < bytes) {
        // The tail of the old chunk stays unused (and poisoned): at most one block's worth.
        pool.ChunkPos = NewChunk(pool);
        pool.ChunkEnd = pool.ChunkPos + kChunk;
    }
    void* block = pool.ChunkPos;
    pool.ChunkPos += bytes;
    return block;
}

}  // namespace

void* Allocate(std::size_t size)
{
    TPool& pool = g_pool;
    void* block;
    std::size_t bytes;
    if (size <= kLargest) {
        const std::size_t i = (size + kSmallStep - 1) / kSmallStep;
        bytes = kClasses.Bytes[i];
        block = PopFree(pool.Lists[kClasses.Class[i]]);
        if (!block)
            block = AllocateFresh(size, bytes);
        VELA_UNPOISON(block, size);
    } else {
        bytes = size;
        block = AllocateFresh(size, bytes);
    }
    pool.InUse += bytes;
    return block;
}

void Free(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    TPool& pool = g_pool;
    if (size > kLargest) {
        pool.InUse -= size;
        ::operator delete(p);
        return;
    }
    const std::size_t i = (size + kSmallStep - 1) / kSmallStep;
    pool.InUse -= kClasses.Bytes[i];
    PushFree(pool.Lists[kClasses.Class[i]], p);
    VELA_POISON(p, kClasses.Bytes[i]);
}

std::size_t BytesInUse() noexcept { return g_pool.InUse; }

}  // namespace BlockPool
