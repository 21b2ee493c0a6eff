#include "VelaUtils/BlockPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
namespace Detail {

// Plain data, set up before any code runs: the pool works during static initialisation too.
constinit TPool g_pool{};

}  // namespace Detail

namespace {

using namespace Detail;

// Every size has regions of its own to cut fresh blocks from, so that the blocks of one size lie
// side by side however the sizes are mixed: a document made again after one was freed writes a few
// runs of memory in order instead of spreading over what the other sizes left. A size's first
// region is small; each next one is twice as large, up to the size of a huge page.
constexpr std::size_t kFirstRegion = std::size_t(16) << 10;
constexpr std::size_t kLargestRegion = std::size_t(2) << 20;

struct TRegion {
    char* Pos = nullptr;
    char* End = nullptr;
    std::size_t Next = kFirstRegion;  // the size of the next region
};

// The regions stay with the process (the next document reuses their blocks); listed so that a
// leak checker sees what they hold.
struct TRegions {
    TRegion OfClass[kClassCount];
    std::vector<void*>* All = nullptr;  // never freed, like the regions
};
constinit TRegions g_regions{};
constinit std::size_t g_reserved = 0;

void NewRegion(TRegion& region)
{
    if (!g_regions.All)
        g_regions.All = new std::vector<void*>;
    g_regions.All->reserve(g_regions.All->size() + 1);
    const std::size_t size = region.Next;
    void* p = std::aligned_alloc(size == kLargestRegion ? kLargestRegion : 4096, size);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (size == kLargestRegion)
        madvise(p, size, MADV_HUGEPAGE);
#endif
    g_regions.All->push_back(p);
    g_reserved += size;
    VELA_POISON(p, size);
    region.Pos = static_cast<char*>(p);
    region.End = region.Pos + size;
    region.Next = std::min(size * 2, kLargestRegion);
}

void* PopFree(TFreeList& list)
{
    if (list.First == list.Count)
        return nullptr;
    if (kChecked) {
        void* p = list.Items[list.First++];
        if (list.First == list.Count)
            list.First = list.Count = 0;
        return p;
    }
    return list.Items[--list.Count];
}

void PushFree(TFreeList& list, void* p)
{
    if (list.Count == list.Capacity) {
        if (list.First > 0) {
            // The front taken under AddressSanitizer makes room.
            std::memmove(list.Items, list.Items + list.First, (list.Count - list.First) * sizeof(void*));
            list.Count -= list.First;
            list.First = 0;
        } else {
            std::size_t capacity = list.Capacity ? list.Capacity * 2 : 256;
            void* items = std::realloc(list.Items, capacity * sizeof(void*));
            if (!items)
                return;  // out of memory: the block is not kept for reuse (a free cannot fail)
            list.Items = static_cast<void**>(items);
            list.Capacity = capacity;
        }
    }
    list.Items[list.Count++] = p;
}

}  // namespace

void* Detail::AllocateSlow(std::size_t size)
{
    if (size > kLargest) {
        void* p = ::operator new(size);
        g_pool.InUse += size;
        g_reserved += size;
        return p;
    }
    const std::size_t cls = ClassOf(size), bytes = BytesOf(cls);
    void* block = PopFree(g_pool.Lists[cls]);
    if (!block) {
        TRegion& region = g_regions.OfClass[cls];
        if (std::size_t(region.End - region.Pos) < bytes)
            NewRegion(region);  // the tail of the old region stays unused (and poisoned): less than a block
        block = region.Pos;
        region.Pos += bytes;
    }
    VELA_UNPOISON(block, size);
    g_pool.InUse += bytes;
    return block;
}

void Detail::FreeSlow(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (size > kLargest) {
        g_pool.InUse -= size;
        g_reserved -= size;
        ::operator delete(p);
        return;
    }
    const std::size_t cls = ClassOf(size), bytes = BytesOf(cls);
    g_pool.InUse -= bytes;
    PushFree(g_pool.Lists[cls], p);
    VELA_POISON(p, bytes);
}

std::size_t BytesInUse() noexcept { return g_pool.InUse; }

std::size_t BytesReserved() noexcept { return g_reserved; }

}  // namespace BlockPool
