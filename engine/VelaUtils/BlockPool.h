// The allocator of document objects: controls, their properties and their property lists, and the
// history's actions on them. A document holds many thousands of each, made and freed together; they come from large chunks
// (which the kernel may back with huge pages, for far fewer page faults on first touch), and a
// freed block is kept for the next block of its size. Every document object lives on the one
// thread that runs the engine, so the pool takes no locks.
//
// The pool is the same in every build. Under AddressSanitizer it poisons what it does not hand
// out (free blocks and the unused rest of a chunk) and reuses a freed block only after the other
// free blocks of its size, so that a use after free is reported instead of hidden.
#pragma once

#include <cstddef>
#include <cstdint>

namespace BlockPool {

// size: the size the block was allocated with.
inline void* Allocate(std::size_t size);
inline void Free(void* p, std::size_t size) noexcept;
// Bytes handed out and not yet freed (rounded to the pool's sizes): for measurements and leak checks.
std::size_t BytesInUse() noexcept;
// Bytes the pool holds from the ordinary heap: its regions, and the large blocks it passed on. What
// the heap holds less this, plus BytesInUse, is what the program's objects hold.
std::size_t BytesReserved() noexcept;

// --- how: blocks are taken from and given back to a stack of free blocks of their size, inline
// where the size is known as the object is made; the rest is out of line ------------------------
namespace Detail {

// Size classes: 8-byte steps up to 256 bytes (properties), 16-byte steps up to 1 KB (controls:
// a block wastes little of itself), 64-byte steps up to 4 KB; larger blocks come from the ordinary
// heap.
inline constexpr std::size_t kSmallStep = 8;
inline constexpr std::size_t kSmallLimit = 256;
inline constexpr std::size_t kMiddleStep = 16;
inline constexpr std::size_t kMiddleLimit = 1024;
inline constexpr std::size_t kLargeStep = 64;
inline constexpr std::size_t kLargest = 4096;
inline constexpr std::size_t kSmallClasses = kSmallLimit / kSmallStep;
inline constexpr std::size_t kMiddleClasses = (kMiddleLimit - kSmallLimit) / kMiddleStep;
inline constexpr std::size_t kClassCount = kSmallClasses + kMiddleClasses + (kLargest - kMiddleLimit) / kLargeStep + 1;

// The class of a size (a size of 0 takes the smallest block) and the bytes of a class.
constexpr std::size_t ClassOf(std::size_t size)
{
    return size == 0                ? 1
           : size <= kSmallLimit  ? (size + kSmallStep - 1) / kSmallStep
           : size <= kMiddleLimit ? kSmallClasses + (size - kSmallLimit + kMiddleStep - 1) / kMiddleStep
                                  : kSmallClasses + kMiddleClasses + (size - kMiddleLimit + kLargeStep - 1) / kLargeStep;
}
constexpr std::size_t BytesOf(std::size_t cls)
{
    return cls <= kSmallClasses                  ? cls * kSmallStep
           : cls <= kSmallClasses + kMiddleClasses ? kSmallLimit + (cls - kSmallClasses) * kMiddleStep
                                                   : kMiddleLimit + (cls - kSmallClasses - kMiddleClasses) * kLargeStep;
}
static_assert(ClassOf(kLargest) < kClassCount && BytesOf(ClassOf(kLargest)) == kLargest);
static_assert(BytesOf(ClassOf(kSmallLimit + 1)) == kSmallLimit + kMiddleStep && BytesOf(ClassOf(kMiddleLimit)) == kMiddleLimit &&
              BytesOf(ClassOf(kMiddleLimit + 1)) == kMiddleLimit + kLargeStep);

// The free blocks of one size, as a stack of pointers kept apart from the blocks (taking one
// reads this array, not the cold block). Under AddressSanitizer the blocks are taken oldest first,
// from First.
struct TFreeList {
    void** Items = nullptr;
    std::size_t Count = 0;
    std::size_t Capacity = 0;
    std::size_t First = 0;
};

struct TPool {
    TFreeList Lists[kClassCount];
    std::size_t InUse = 0;
};
extern constinit TPool g_pool;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kChecked = true;
#else
inline constexpr bool kChecked = false;
#endif
#else
inline constexpr bool kChecked = false;
#endif

// The paths of the pool that touch chunks, the heap, growing stacks or the sanitizer's shadow.
void* AllocateSlow(std::size_t size);
void FreeSlow(void* p, std::size_t size) noexcept;

}  // namespace Detail

inline void* Allocate(std::size_t size)
{
    using namespace Detail;
    if (!kChecked && size <= kLargest) {
        TFreeList& list = g_pool.Lists[ClassOf(size)];
        if (list.Count) {
            g_pool.InUse += BytesOf(ClassOf(size));
            return list.Items[--list.Count];
        }
    }
    return AllocateSlow(size);
}

inline void Free(void* p, std::size_t size) noexcept
{
    using namespace Detail;
    if (!kChecked && p && size <= kLargest) {
        TFreeList& list = g_pool.Lists[ClassOf(size)];
        if (list.Count < list.Capacity) {
            g_pool.InUse -= BytesOf(ClassOf(size));
            list.Items[list.Count++] = p;
            return;
        }
    }
    FreeSlow(p, size);
}

}  // namespace BlockPool
