// Short texts read a word at a time: the first and the last word of a text at least one word
// long (the two overlap when the text is shorter than two words). Names, value parts and the
// like are mostly a few bytes: two loads see all of them without a loop or a library call.
#pragma once

#include <cstddef>
#include <cstring>

template <class T>
struct TWordEnds {
    T First;
    T Last;
};

template <class T>
[[gnu::always_inline]] inline TWordEnds<T> LoadWordEnds(const char* p, std::size_t n)
{
    TWordEnds<T> w;
    std::memcpy(&w.First, p, sizeof(T));
    std::memcpy(&w.Last, p + n - sizeof(T), sizeof(T));
    return w;
}

template <class T>
[[gnu::always_inline]] inline void StoreWordEnds(char* out, std::size_t n, const TWordEnds<T>& w)
{
    std::memcpy(out, &w.First, sizeof(T));
    std::memcpy(out + n - sizeof(T), &w.Last, sizeof(T));
}
