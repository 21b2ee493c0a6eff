// The allocator of document objects: controls, their properties and their property lists. A
// document holds many thousands of each, made and freed together; they come from large chunks
// (which the kernel may back with huge pages, for far fewer page faults on first touch), and a
// freed block is kept for the next block of its size. Every document object lives on the one
// thread that runs the engine, so the pool takes no locks.
//
// The pool is the same in every build. Under AddressSanitizer it poisons what it does not hand
// out (free blocks and the unused rest of a chunk) and reuses a freed block only after the other
// free blocks of its size, so that a use after free is reported instead of hidden.
#pragma once

#include <cstddef>

namespace BlockPool {

void* Allocate(std::size_t size);
// size: the size the block was allocated with.
void Free(void* p, std::size_t size) noexcept;
// Bytes handed out and not yet freed (rounded to the pool's sizes): for measurements and leak checks.
std::size_t BytesInUse() noexcept;

}  // namespace BlockPool
