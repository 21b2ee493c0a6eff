#include "VelaUtils/BlockPool.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELA_BLOCKPOOL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELA_BLOCKPOOL_HEAP 1
#endif
#endif

#ifndef VELA_BLOCKPOOL_HEAP
#include <sys/mman.h>
#endif

namespace BlockPool {
namespace {

// Every block starts with a header that names its size class, so Free needs no size.
struct alignas(16) THeader {
    uint32_t SizeClass;  // kHeapClass: from the ordinary heap
    uint32_t Bytes;
};
constexpr uint32_t kHeapClass = 0xFFFFFFFF;
constexpr std::size_t kGranule = 64;
constexpr std::size_t kLargest = 16 * 1024;  // bigger blocks go to the ordinary heap
constexpr std::size_t kClassCount = kLargest / kGranule;
constexpr std::size_t kChunk = std::size_t(2) << 20;

struct TFree {
    TFree* Next;
};

struct TPool {
    std::mutex Lock;
    TFree* FreeLists[kClassCount + 1] = {};
    char* ChunkPos = nullptr;
    char* ChunkEnd = nullptr;
    std::size_t InUse = 0;
};

TPool& Pool()
{
    // Never destroyed: blocks may still be freed while static objects go away.
    static TPool* pool = new TPool;
    return *pool;
}

#ifndef VELA_BLOCKPOOL_HEAP
// A 2 MB-aligned chunk, marked for huge pages where the kernel offers them. Chunks stay with
// the process: the next document reuses them.
char* NewChunk()
{
    void* p = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char* raw = static_cast<char*>(p);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kChunk - 1) & ~uintptr_t(kChunk - 1));
    if (aligned > raw)
        munmap(raw, std::size_t(aligned - raw));
    char* end = aligned + kChunk;
    if (end < raw + 2 * kChunk)
        munmap(end, std::size_t(raw + 2 * kChunk - end));
#ifdef MADV_HUGEPAGE
    madvise(aligned, kChunk, MADV_HUGEPAGE);
#endif
    return aligned;
}
#endif

}  // namespace

void* Allocate(std::size_t size)
{
    const std::size_t total = sizeof(THeader) + size;
    TPool& pool = Pool();
#ifndef VELA_BLOCKPOOL_HEAP
    if (total <= kLargest) {
        const std::size_t cls = (total + kGranule - 1) / kGranule;
        const std::size_t bytes = cls * kGranule;
        std::lock_guard<std::mutex> guard(pool.Lock);
        void* block = pool.FreeLists[cls];
        if (block) {
            pool.FreeLists[cls] = static_cast<TFree*>(block)->Next;
        } else {
            if (std::size_t(pool.ChunkEnd - pool.ChunkPos) < bytes) {
                // The tail of the old chunk is left unused: at most one block's worth.
                char* chunk = NewChunk();
                if (!chunk)
                    throw std::bad_alloc();
                pool.ChunkPos = chunk;
                pool.ChunkEnd = chunk + kChunk;
            }
            block = pool.ChunkPos;
            pool.ChunkPos += bytes;
        }
        pool.InUse += bytes;
        auto* h = static_cast<THeader*>(block);
        h->SizeClass = uint32_t(cls);
        h->Bytes = uint32_t(bytes);
        return h + 1;
    }
#endif
    auto* h = static_cast<THeader*>(::operator new(total));
    h->SizeClass = kHeapClass;
    h->Bytes = uint32_t(total > UINT32_MAX ? UINT32_MAX : total);
    {
        std::lock_guard<std::mutex> guard(pool.Lock);
        pool.InUse += h->Bytes;
    }
    return h + 1;
}

void Free(void* p) noexcept
{
    if (!p)
        return;
    THeader* h = static_cast<THeader*>(p) - 1;
    TPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    pool.InUse -= h->Bytes;
    if (h->SizeClass == kHeapClass) {
        ::operator delete(h);
        return;
    }
    auto* f = reinterpret_cast<TFree*>(h);
    f->Next = pool.FreeLists[h->SizeClass];
    pool.FreeLists[h->SizeClass] = f;
}

std::size_t BytesInUse() noexcept
{
    TPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.Lock);
    return pool.InUse;
}

}  // namespace BlockPool
