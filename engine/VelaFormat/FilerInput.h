// The filer's line input, defined here so that the coders that read lines have it inlined: most
// lines lie whole in the read buffer and are plain ASCII, and are then handed on as views into it.
// Included only by the filer and its coders.
#pragma once

#include "VelaFormat/Filer.h"
#include "VelaFormat/Keywords.h"

#include <string_view>

// One body for every way of reading a line (the filer's own and its coders').
[[gnu::always_inline]] inline bool TVelaFiler::ReadLineCore(std::string_view& line)
{
    line = {};
    // 1. Leading spaces.
    for (;;) {
        if (FPos >= FFill && !Fill())
            return false;
        while (FPos < FFill && FBuffer[FPos] == ' ')
            ++FPos;
        if (FPos < FFill)
            break;
    }
    // 2. Up to the next CR or LF. Most lines lie inside the buffer and are plain ASCII: the view
    // then points into the buffer and nothing is copied.
    const char* start = FBuffer.get() + FPos;
    const char* end = FBuffer.get() + FFill;
    bool high;
    const char* brk = FindBreak(start, end, high);
    bool ok;
    if (brk && !high) {
        line = std::string_view(start, size_t(brk - start));
        FPos = size_t(brk - FBuffer.get());
    } else if (!TakeUnusualLine(line, start, end, brk)) {
        return false;  // the stream ended inside the line: it may have been cut short
    }
    // 3. The break: CR LF and LF CR are one break, CR CR and LF LF two. Peeking past the buffer's
    // end refills it, which would move the bytes under a view into the buffer: such a line is
    // copied first.
    char first = FBuffer[FPos++];
    unsigned char next;
    if (FPos < FFill) {
        next = static_cast<unsigned char>(FBuffer[FPos]);
        ok = true;
    } else {
        ok = PeekPastBuffer(line, next);  // false: the break was the stream's last byte,
    }                                     // which still ends a whole line
    if (ok && (next == '\r' || next == '\n') && next != static_cast<unsigned char>(first))
        ++FPos;
    LoadProgress();
    // 6. The binary signature switches the reader (records follow it, so not at the end).
    if (ok && line.size() == 10 && line == kwBinarySignature)
        SetBinary(true);
    return true;
}

