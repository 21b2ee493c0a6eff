// A standard allocator over the block pool, for the small objects a document holds one of per
// value, such as the shared part of an array kept by a property.
#pragma once

#include "VelaUtils/BlockPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

template <class T>
struct TPoolAllocator {
    using value_type = T;
    static_assert(alignof(T) <= alignof(void*), "the pool's blocks are aligned as pointers");

    TPoolAllocator() = default;
    template <class U>
    TPoolAllocator(const TPoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(BlockPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }

    template <class U>
    friend bool operator==(const TPoolAllocator&, const TPoolAllocator<U>&) noexcept { return true; }
};

// An array handed over to be shared: its holder (the counts and the vector's own fields) comes
// from the pool, the elements from the heap as any vector's do.
template <class T>
std::shared_ptr<const std::vector<T>> ShareArray(std::vector<T> items)
{
    return std::allocate_shared<const std::vector<T>>(TPoolAllocator<std::vector<T>>(), std::move(items));
}
