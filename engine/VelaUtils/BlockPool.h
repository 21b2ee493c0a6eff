// Blocks for controls: a document holds many thousands of them, each a few hundred bytes to a
// few kilobytes, made and freed together. They come from large chunks that the kernel may back
// with huge pages (far fewer page faults on first touch), and a freed block is kept for the
// next block of its size class.
#pragma once

#include <cstddef>

namespace BlockPool {

void* Allocate(std::size_t size);
void Free(void* p) noexcept;
// Bytes handed out and not yet freed, headers and rounding included: for measurements.
std::size_t BytesInUse() noexcept;

}  // namespace BlockPool
