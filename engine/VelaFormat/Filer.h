// TVelaFiler: the reader and writer of the document format over a stream. Documents, clipboard
// contents, copied controls and saved values are read and written through it statement by
// statement (headers, object and property blocks, values, ends); its coders turn statements into
// the lines of the text form or the records of the binary form and back. It reads text until the
// binary signature line switches it to binary; a writer chooses binary before its first statement.
// Below the statements it splits input into lines, writes lines with CR LF, reports progress and
// gives the coders byte access. Text on disk is Windows-1252; lines cross this class as UTF-8.
#pragma once

#include "VelaFormat/BinaryData.h"
#include "VelaFormat/Statement.h"
#include "VelaFormat/TextCoder.h"
#include "platform/Streams.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

enum TVelaFilerProcess { fpNone, fpLoading, fpSaving, fpCopying };
using TVelaProgressEvent = std::function<void(void* sender, int progress, TVelaFilerProcess process)>;

class TVelaFiler {
public:
    static constexpr size_t kBufferSize = 65536;

    // stream is not owned; it may be nullptr for a filer that only describes (no I/O).
    explicit TVelaFiler(TStream* stream);
    virtual ~TVelaFiler();
    TVelaFiler(const TVelaFiler&) = delete;
    TVelaFiler& operator=(const TVelaFiler&) = delete;

    TStream* Stream() const { return FStream; }

    // --- statements -------------------------------------------------------------------------
    // The first statement of a section: a document or clipboard header, or skOther for anything
    // else (an empty or foreign first line included). A first line that is the binary signature
    // is passed: the header is the first record after it.
    void ReadHeader(TVelaStatement& st)
    {
        if (!FBinary) {
            FText.ReadHeader(st);
            if (!FBinary)
                return;
        }
        FBinaryData->ReadHeader(st);
    }
    // The next statement inside a block; false at the end of the input. A signature line met
    // here turns the rest of the input into records, as at the start.
    bool ReadStatement(TVelaStatement& st)
    {
        if (!FBinary) {
            const bool ok = FText.ReadStatement(st);
            if (!FBinary) [[likely]]
                return ok;
        }
        return FBinaryData->ReadStatement(st);
    }
    // The value of the value statement read last. Call it before reading on, also for a value
    // nobody takes: a value may span several lines. integers: see TVelaCoder::ReadValue.
    TVelaValue ReadValue(const TVelaStatement& st, bool integers = false)
    {
        return FBinary ? FBinaryData->ReadValue(st, integers) : FText.ReadValue(st, integers);
    }
    // Skips the rest of the block whose opening statement was read last.
    void SkipBlock() { FBinary ? FBinaryData->SkipBlock() : FText.SkipBlock(); }
    // When line opens a block (any header, object or property), skips it and returns true.
    bool SkipIfBlock(std::string_view line)
    {
        return FBinary ? FBinaryData->SkipIfBlock(line) : FText.SkipIfBlock(line);
    }

    // A document (with its name) or clipboard header; every header and block is closed by
    // WriteEnd. Nested blocks are indented by the coder.
    void WriteHeader(TVelaStatementKind kind, std::string_view name = {})
    {
        FBinary ? FBinaryData->WriteHeader(kind, name) : FText.WriteHeader(kind, name);
    }
    void BeginObject(std::string_view name, std::string_view className)
    {
        FBinary ? FBinaryData->BeginObject(name, className) : FText.BeginObject(name, className);
    }
    void BeginProperty(std::string_view name) { FBinary ? FBinaryData->BeginProperty(name) : FText.BeginProperty(name); }
    void WriteValue(std::string_view name, const TVariant& value, TVelaValueForm form = vfSimple)
    {
        FBinary ? FBinaryData->WriteValue(name, value, form) : FText.WriteValue(name, value, form);
    }
    void WriteEnd() { FBinary ? FBinaryData->WriteEnd() : FText.WriteEnd(); }

    // --- lines and bytes (what the coders are made of) ----------------------------------------
    // The next line without its leading spaces and its line break; the stream's last line too
    // when a break (CR, LF or both) ends it. False when the stream ended before a whole line: a
    // last line without a break, which may have been cut short, is still in line. While binary,
    // the next record as a line of the text form (TVelaBinaryData::ReadLine).
    bool ReadLine(std::string& line);
    // A line of the text form, as a view that stays valid until the next read from this filer.
    // A line read (true) is followed by a readable byte below the blank: its break, or a NUL.
    bool ReadLineView(std::string_view& line);
    // A line; while binary, a statement line (header, object, property, "end") as its record.
    void WriteLine(std::string_view text);
    // A line made of parts, without a string of its own.
    void WriteLineParts(std::initializer_list<std::string_view> parts);
    // Bytes written as they are, in text mode (already formatted, line breaks included).
    void WriteRaw(const void* buffer, size_t count);
    // Bytes straight to the stream in any mode.
    void WriteStream(const void* buffer, size_t count);

    bool ReadBytes(void* buffer, size_t count);
    void ReadBuffer(void* buffer, size_t count);
    bool SkipBytes(size_t count);

    // Whether statements are read and written in the binary form. Switching on starts a fresh
    // binary section (its signature is written before the first record); switching off after
    // writing ends the section with its end-of-data record.
    bool Binary() const { return FBinary; }
    // Whether controls write every property, defaults included (a full dump of their state).
    bool SaveAllProps = false;
    // Whether controls also write the properties a document leaves out (Visible, Name): the
    // history keeps a control's whole state this way, so that a hidden control comes back hidden.
    bool SaveUnstoredProps = false;
    void SetBinary(bool value);
    // The binary coder, made at the first switch to binary; nullptr before.
    TVelaBinaryData* BinaryData() const { return FBinaryData.get(); }

    // Back to text mode at the stream's start, for reading back what was just written.
    void Rewind();
    int64_t StreamSize() const;
    // The reader's current stream position.
    int64_t Position() const { return FConsumed - int64_t(FFill) + int64_t(FPos); }

    int64_t Total() const { return FTotal; }
    void SetTotal(int64_t v) { FTotal = v; }
    int64_t Saved() const { return FSaved; }
    void SetSaved(int64_t v);
    TVelaProgressEvent OnProgress;

    // Writes collect in the filer and go to the stream in large blocks while a scope is open;
    // the outermost scope's end (or a direct stream write) hands them on. Outside a scope every
    // line goes to the stream at once.
    class TWriteScope {
    public:
        // Only the outermost scope flushes, so only it needs to know the exceptions in flight.
        explicit TWriteScope(TVelaFiler& filer)
            : FFiler(filer), FUncaught(filer.FWriteDepth == 0 ? std::uncaught_exceptions() : 0)
        {
            ++FFiler.FWriteDepth;
        }
        ~TWriteScope() noexcept(false)
        {
            if (--FFiler.FWriteDepth == 0)
                EndOutermost();
        }
        TWriteScope(const TWriteScope&) = delete;
        TWriteScope& operator=(const TWriteScope&) = delete;

    private:
        void EndOutermost();
        TVelaFiler& FFiler;
        int FUncaught;
    };
    // Hands the collected writes to the stream.
    void Flush();

    virtual void ReadError(const std::string& message);
    virtual void WriteError(const std::string& message);

protected:
    void DoProgress(TVelaFilerProcess process);
    // Reading progress: nothing to compute while the position stays where the rounded
    // percentage cannot change (reading only moves forward).
    void LoadProgress()
    {
        if (OnProgress && !SamePercent(Position(), fpLoading))
            DoProgress(fpLoading);
    }
    // True while measure lies where the last percentage of this process still holds.
    bool SamePercent(int64_t measure, TVelaFilerProcess process) const
    {
        return FProgressProcess == process && FProgressTotal == FTotal && measure >= FProgressFrom &&
               measure < FProgressUntil;
    }

private:
    friend class TVelaTextCoder;
    friend class TVelaBinaryData;
    bool Fill();  // refills the read buffer; false at the end of the stream
    // Reads a line (see ReadLineView); defined in FilerInput.h for the coders that read lines.
    bool ReadLineCore(std::string_view& line);
    // The first CR or LF in [p, e), or nullptr; high: whether a byte of 0x80 or above lies before it.
    [[gnu::noinline]] static const char* FindBreak(const char* p, const char* e, bool& high);
    [[gnu::noinline]] bool TakeUnusualLine(std::string_view& line, const char* start, const char* end, const char* brk);
    [[gnu::noinline]] bool PeekPastBuffer(std::string_view& line, unsigned char& next);
    bool PeekByte(unsigned char& c);
    // Room for n more bytes of output.
    char* OutReserve(size_t n)
    {
        if (FOutLen + n > FOutCap)
            GrowOutput(n);
        return FOutBuf.get() + FOutLen;
    }
    [[gnu::noinline]] void GrowOutput(size_t n);
    // A line made of count parts, with its line break, on to the stream when no scope is open or
    // enough has collected (defined in FilerOutput.h for the coders that build lines).
    void WriteParts(const std::string_view* parts, size_t count);
    // Ends a line collected in the output from start that holds characters beyond ASCII: the
    // line is replaced by its ANSI form and then ended as WriteParts ends a line.
    void EndAnsiLine(size_t start);

    TStream* FStream;
    std::unique_ptr<char[]> FBuffer;
    size_t FFill = 0;
    size_t FPos = 0;
    int64_t FConsumed = 0;
    int64_t FTotal = 0;
    int64_t FSaved = 0;
    int FLastPercent = 0;
    // The last percentage of FProgressProcess stays the same for measures (reader positions or
    // saved controls) in [FProgressFrom, FProgressUntil) while Total is FProgressTotal.
    int64_t FProgressFrom = 0;
    int64_t FProgressUntil = 0;
    int64_t FProgressTotal = 0;
    TVelaFilerProcess FProgressProcess = fpLoading;
    bool FBinary = false;
    TVelaTextCoder FText{*this};
    std::unique_ptr<TVelaBinaryData> FBinaryData;
    std::string FRaw;   // reused line buffer (Windows-1252 bytes)
    std::string FLine;  // a line converted to UTF-8, or one that crossed a buffer refill
    std::unique_ptr<char[]> FOutBuf;  // writes not yet handed to the stream
    size_t FOutLen = 0;
    size_t FOutCap = 0;
    int FWriteDepth = 0;
};
