#include "VelaFormat/Filer.h"

#include "VelaFormat/FilerInput.h"
#include "VelaFormat/FilerOutput.h"
#include "VelaFormat/Keywords.h"
#include "VelaUtils/Units.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <iterator>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Windows-1252 bytes to the engine's UTF-8, copying nothing twice when the text is plain ASCII.
void AssignFromAnsi(std::string& out, const char* p, size_t n)
{
    if (!VelaFilerOutput::HasHighBytes(p, n))
        out.assign(p, n);
    else
        out = AnsiToUtf8(std::string(p, n));
}

}  // namespace

// One pass, sixteen bytes at a time.
const char* TVelaFiler::FindBreak(const char* p, const char* e, bool& high)
{
    high = false;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    unsigned highBits = 0;
    while (e - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned brk = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        unsigned hb = unsigned(_mm_movemask_epi8(v));
        if (brk) {
            unsigned at = unsigned(__builtin_ctz(brk));
            high = (highBits | (hb & ((1u << at) - 1))) != 0;
            return p + at;
        }
        highBits |= hb;
        p += 16;
    }
    high = highBits != 0;
#endif
    for (; p < e; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r' || c == '\n')
            return p;
        if (c >= 0x80)
            high = true;
    }
    return nullptr;
}

TVelaFiler::TVelaFiler(TStream* stream) : FStream(stream), FBuffer(new char[kBufferSize])
{
    FTotal = StreamSize();
    if (FStream) {
        int64_t pos = FStream->Position();
        FConsumed = pos > 0 ? pos : 0;
    }
}

TVelaFiler::~TVelaFiler() = default;

int64_t TVelaFiler::StreamSize() const
{
    if (!FStream)
        return 0;
    int64_t n = FStream->Size();
    return n > 0 ? n : 0;
}

bool TVelaFiler::Fill()
{
    if (!FStream)
        return false;
    int64_t n = FStream->Read(FBuffer.get(), int64_t(kBufferSize));
    FPos = 0;
    FFill = n > 0 ? size_t(n) : 0;
    FConsumed += int64_t(FFill);
    return FFill > 0;
}

bool TVelaFiler::PeekByte(unsigned char& c)
{
    if (FPos >= FFill && !Fill())
        return false;
    c = static_cast<unsigned char>(FBuffer[FPos]);
    return true;
}

bool TVelaFiler::ReadLine(std::string& line)
{
    if (FBinary)
        return FBinaryData->ReadLine(line);
    std::string_view v;
    bool ok = ReadLineCore(v);
    line.assign(v.data(), v.size());
    return ok;
}

bool TVelaFiler::ReadLineView(std::string_view& line) { return ReadLineCore(line); }

// A line with characters beyond ASCII (converted to UTF-8) or one the buffer does not hold whole
// (collected across refills), from start; brk: its break in the buffer, nullptr when it goes on.
// False when the stream ends inside the line (line then holds what there was).
bool TVelaFiler::TakeUnusualLine(std::string_view& line, const char* start, const char* end, const char* brk)
{
    if (brk) {
        FLine = AnsiToUtf8(std::string(start, brk));
        line = FLine;
        FPos = size_t(brk - FBuffer.get());
        return true;
    }
    FRaw.assign(start, end);
    FPos = FFill;
    for (;;) {
        if (!Fill()) {
            AssignFromAnsi(FLine, FRaw.data(), FRaw.size());
            line = FLine;
            LoadProgress();
            return false;
        }
        const char* s = FBuffer.get();
        const char* e = s + FFill;
        bool h;
        const char* b = FindBreak(s, e, h);
        if (b) {
            FRaw.append(s, b);
            FPos = size_t(b - s);
            break;
        }
        FRaw.append(s, e);
        FPos = FFill;
    }
    AssignFromAnsi(FLine, FRaw.data(), FRaw.size());
    line = FLine;
    if (FRaw.capacity() > (1u << 20))
        std::string().swap(FRaw);  // don't keep a huge buffer after one huge line
    return true;
}

// The byte after a line's break when the break ended the buffer: the line is copied out of the
// buffer first, since the refill moves the bytes under it.
bool TVelaFiler::PeekPastBuffer(std::string_view& line, unsigned char& next)
{
    if (line.data() >= FBuffer.get() && line.data() < FBuffer.get() + kBufferSize) {
        FLine.assign(line.data(), line.size());
        line = FLine;
    }
    return PeekByte(next);
}

void TVelaFiler::TWriteScope::EndOutermost()
{
    if (std::uncaught_exceptions() > FUncaught) {
        // What was written before the error still reaches the stream, as it would have line by
        // line; a second error is not raised over the first.
        try {
            FFiler.Flush();
        } catch (...) {
        }
    } else {
        FFiler.Flush();
    }
}

void TVelaFiler::Flush()
{
    if (FOutLen == 0)
        return;
    size_t n = FOutLen;
    FOutLen = 0;
    if (!FStream || FStream->Write(FOutBuf.get(), int64_t(n)) != int64_t(n))
        WriteError("");
}

void TVelaFiler::GrowOutput(size_t n)
{
    size_t cap = std::max<size_t>(FOutCap ? FOutCap * 2 : kBufferSize + 256, FOutLen + n);
    std::unique_ptr<char[]> buf(new char[cap]);
    if (FOutLen)
        std::memcpy(buf.get(), FOutBuf.get(), FOutLen);
    FOutBuf = std::move(buf);
    FOutCap = cap;
}

void TVelaFiler::EndAnsiLine(size_t start)
{
    std::string ansi = Utf8ToAnsi(std::string(FOutBuf.get() + start, FOutLen - start));
    FOutLen = start;
    char* p = OutReserve(ansi.size() + 2);
    std::memcpy(p, ansi.data(), ansi.size());
    p[ansi.size()] = '\r';
    p[ansi.size() + 1] = '\n';
    FOutLen += ansi.size() + 2;
    if (FWriteDepth == 0 || FOutLen >= kBufferSize)
        Flush();
}

void TVelaFiler::WriteLine(std::string_view text)
{
    if (FBinary)
        FBinaryData->WriteLine(text);
    else
        WriteLineParts({text});
}

void TVelaFiler::WriteLineParts(std::initializer_list<std::string_view> parts) { WriteParts(parts.begin(), parts.size()); }

void TVelaFiler::WriteRaw(const void* buffer, size_t count)
{
    std::memcpy(OutReserve(count), buffer, count);
    FOutLen += count;
    if (FWriteDepth == 0 || FOutLen >= kBufferSize)
        Flush();
}

void TVelaFiler::WriteStream(const void* buffer, size_t count)
{
    Flush();
    if (count == 0)
        return;
    if (!FStream || FStream->Write(buffer, int64_t(count)) != int64_t(count))
        WriteError("");
}

bool TVelaFiler::ReadBytes(void* buffer, size_t count)
{
    char* out = static_cast<char*>(buffer);
    while (count > 0) {
        if (FPos >= FFill && !Fill())
            return false;
        size_t n = std::min(count, FFill - FPos);
        std::memcpy(out, FBuffer.get() + FPos, n);
        FPos += n;
        out += n;
        count -= n;
    }
    LoadProgress();
    return true;
}

void TVelaFiler::ReadBuffer(void* buffer, size_t count)
{
    if (!ReadBytes(buffer, count))
        ReadError("");
}

bool TVelaFiler::SkipBytes(size_t count)
{
    while (count > 0) {
        if (FPos >= FFill && !Fill())
            return false;
        size_t n = std::min(count, FFill - FPos);
        FPos += n;
        count -= n;
    }
    LoadProgress();
    return true;
}

void TVelaFiler::SetBinary(bool value)
{
    if (value == FBinary)
        return;
    if (value) {
        if (FBinaryData)
            FBinaryData->Reset();
        else
            FBinaryData = std::make_unique<TVelaBinaryData>(*this);
        FBinary = true;
        return;
    }
    FBinary = false;
    // A section written ends with its end-of-data record; one being read stays as it is until
    // the next switch on.
    if (FBinaryData->Writing()) {
        if (!FBinaryData->Ended())
            FBinaryData->WriteRecord(rkEndOfData, nullptr, 0);
        FBinaryData->Reset();
    }
}

void TVelaFiler::Rewind()
{
    Flush();
    FBinary = false;
    FText.Reset();
    if (FStream)
        FStream->SetPosition(0);
    FConsumed = 0;
    FFill = FPos = 0;
    FSaved = 0;
}

void TVelaFiler::SetSaved(int64_t v)
{
    if (v == FSaved)
        return;
    FSaved = v;
    if (OnProgress && !SamePercent(v, fpSaving))
        DoProgress(fpSaving);
}

void TVelaFiler::DoProgress(TVelaFilerProcess process)
{
    if (!OnProgress || FTotal == 0)
        return;
    // (Reading and saving ask only where the percentage may have moved: see SamePercent.)
    int64_t measure = process == fpLoading ? Position() : FSaved;
    // measure / Total * 100 rounded, halves to even, in integers.
    __int128 num = __int128(measure) * 100;
    int64_t q = int64_t(num / FTotal);
    __int128 r2 = (num % FTotal) * 2;
    if (r2 > FTotal || (r2 == FTotal && (q & 1)))
        ++q;
    int percent = SaturateToInt32(q);
    if (FTotal > 0 && q >= 0 && q < (int64_t(1) << 40)) {
        // measure * 200 < (2q + 1) * Total keeps the percentage at q or below.
        FProgressProcess = process;
        FProgressTotal = FTotal;
        FProgressFrom = measure;
        FProgressUntil = int64_t((__int128(2 * q + 1) * FTotal) / 200);
    } else {
        FProgressUntil = 0;
    }
    if (percent != FLastPercent) {
        FLastPercent = percent;
        OnProgress(this, percent, process);
    }
}

void TVelaFiler::ReadError(const std::string& message)
{
    throw EReadError(message.empty() ? "Stream read error" : message);
}

void TVelaFiler::WriteError(const std::string& message)
{
    throw EWriteError(message.empty() ? "Stream write error" : message);
}

