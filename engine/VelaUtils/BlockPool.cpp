#include "VelaUtils/BlockPool.h"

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

constexpr std::size_t kChunk = std::size_t(2) << 20;

// Where fresh blocks are cut from. The chunks stay with the process (the next document reuses
// them); listed so that a leak checker sees what they hold.
struct TChunks {
    char* Pos = nullptr;
    char* End = nullptr;
    std::vector<void*>* All = nullptr;  // never freed, like the chunks
};
constinit TChunks g_chunks{};

char* NewChunk()
{
    if (!g_chunks.All)
        g_chunks.All = new std::vector<void*>;
    g_chunks.All->reserve(g_chunks.All->size() + 1);
    void* p = std::aligned_alloc(kChunk, kChunk);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, kChunk, MADV_HUGEPAGE);
#endif
    g_chunks.All->push_back(p);
    VELA_POISON(p, kChunk);
    return static_cast<char*>(p);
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
        return p;
    }
    const std::size_t cls = ClassOf(size), bytes = BytesOf(cls);
    void* block = PopFree(g_pool.Lists[cls]);
    if (!block) {
        if (std::size_t(g_chunks.End - g_chunks.Pos) < bytes) {
            // The tail of the old chunk stays unused (and poisoned): at most one block's worth.
            g_chunks.Pos = NewChunk();
            g_chunks.End = g_chunks.Pos + kChunk;
        }
        block = g_chunks.Pos;
        g_chunks.Pos += bytes;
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
        ::operator delete(p);
        return;
    }
    const std::size_t cls = ClassOf(size), bytes = BytesOf(cls);
    g_pool.InUse -= bytes;
    PushFree(g_pool.Lists[cls], p);
    VELA_POISON(p, bytes);
}

std::size_t BytesInUse() noexcept { return g_pool.InUse; }

}  // namespace BlockPool
