// The filer's line output, defined here so that the coders that build lines have it inlined: a line
// is copied from its parts in one pass that also finds characters needing the conversion to
// Windows-1252. Included only by the filer and its coders.
#pragma once

#include "VelaFormat/Filer.h"
#include "VelaUtils/WordEnds.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace VelaFilerOutput {

inline bool HasHighBytes(const char* p, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull)
            return true;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return true;
    return false;
}

// Copies a part of an output line to out and gathers its bytes into high, whose 0x80 bits then
// tell whether the line holds characters beyond ASCII. Most parts are a few bytes long: they are
// moved as one or two words without a library call.
[[gnu::always_inline]] inline char* PutPart(char* out, std::string_view part, uint64_t& high)
{
    const char* p = part.data();
    const size_t n = part.size();
    if (n >= 8) {
        if (n <= 16) {
            auto w = LoadWordEnds<uint64_t>(p, n);
            StoreWordEnds(out, n, w);
            high |= w.First | w.Last;
        } else {
            std::memcpy(out, p, n);
            if (HasHighBytes(p, n))
                high |= 0x80;
        }
    } else if (n >= 4) {
        auto w = LoadWordEnds<uint32_t>(p, n);
        StoreWordEnds(out, n, w);
        high |= w.First | w.Last;
    } else if (n > 0) {
        const unsigned char a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[n / 2]),
                            c = static_cast<unsigned char>(p[n - 1]);
        out[0] = char(a);
        out[n / 2] = char(b);
        out[n - 1] = char(c);
        high |= a | b | c;
    }
    return out + n;
}

}  // namespace VelaFilerOutput

// Callers pass a fixed number of parts: inlined there, the loop is unrolled and the literal parts'
// lengths are known.
[[gnu::always_inline]] inline void TVelaFiler::WriteParts(const std::string_view* parts, size_t count)
{
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += parts[i].size();
    const size_t start = FOutLen;
    char* out = OutReserve(total + 2);
    uint64_t high = 0;
#pragma GCC unroll 8
    for (size_t i = 0; i < count; ++i)
        out = VelaFilerOutput::PutPart(out, parts[i], high);
    if (high & 0x8080808080808080ull) {
        FOutLen += total;
        EndAnsiLine(start);
        return;
    }
    out[0] = '\r';
    out[1] = '\n';
    FOutLen += total + 2;
    if (FWriteDepth == 0 || FOutLen >= kBufferSize)
        Flush();
}
