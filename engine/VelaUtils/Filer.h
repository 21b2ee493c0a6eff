// TVelaFiler: reads and writes the line-oriented document format over a stream. It splits input
// into lines, writes lines with CR LF, reports progress and skips unknown blocks. Text on disk is
// Windows-1252; lines cross this class as UTF-8.
#pragma once

#include "VelaUtils/Variant.h"
#include "platform/Streams.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TVelaFilerProcess { fpNone, fpLoading, fpSaving, fpCopying };
using TVelaProgressEvent = std::function<void(void* sender, int progress, TVelaFilerProcess process)>;

class TVelaBinaryData;

class TVelaFiler {
public:
    static constexpr size_t kBufferSize = 65536;

    // stream is not owned; it may be nullptr for a filer that only describes (no I/O).
    explicit TVelaFiler(TStream* stream);
    virtual ~TVelaFiler();
    TVelaFiler(const TVelaFiler&) = delete;
    TVelaFiler& operator=(const TVelaFiler&) = delete;

    TStream* Stream() const { return FStream; }

    // The next line without its leading spaces and its line break. False when the stream ended
    // while reading the line or its break (a last line without a break is still in line).
    bool ReadLine(std::string& line);
    // The same, as a view that stays valid until the next read from this filer.
    bool ReadLineView(std::string_view& line);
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

    // Skips the rest of the block whose opening line has been read.
    void SkipBlock();
    // When line opens a block, skips it and returns true.
    bool SkipIfBlock(const std::string& line);

    bool Binary() const { return FBinary; }
    void SetBinary(bool value);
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
        explicit TWriteScope(TVelaFiler& filer);
        ~TWriteScope() noexcept(false);
        TWriteScope(const TWriteScope&) = delete;
        TWriteScope& operator=(const TWriteScope&) = delete;

    private:
        TVelaFiler& FFiler;
        int FUncaught;
    };
    // Hands the collected writes to the stream.
    void Flush();

    virtual void ReadError(const std::string& message);
    virtual void WriteError(const std::string& message);

    // Value text of a value line to a value: Empty, a string, a string list or bytes. A string
    // list or data value reads its further lines from this filer.
    TVariant DecodeValue(std::string_view valueText);
    // The lines of a string list whose value text was the opening parenthesis alone, read up to
    // the closing one: the lines DecodeValue would return.
    void DecodeStrList(std::vector<std::string>& items);
    // The statements of the format, at indentation indent. quoted encloses the value in "'".
    void WriteValueLine(std::string_view indent, std::string_view name, std::string_view valueText,
                        bool quoted = false);
    // A value line of an integer, or of a string (quoted when NeedsQuotes says so).
    void WriteIntegerLine(std::string_view indent, std::string_view name, int64_t value);
    void WriteStringLine(std::string_view indent, std::string_view name, std::string_view text);
    void WriteStrList(std::string_view indent, std::string_view name, const std::vector<std::string>& items);
    void WriteData(std::string_view indent, std::string_view name, const uint8_t* bytes, size_t count);
    // The opening line of an object block ("object name: class") or of a property block
    // ("property name"), and the closing line of either.
    void WriteObjectStart(std::string_view indent, std::string_view name, std::string_view className);
    void WritePropertyStart(std::string_view indent, std::string_view name);
    void WriteBlockEnd(std::string_view indent);

protected:
    void DoProgress(TVelaFilerProcess process);
    // Reading progress: nothing to compute while the position stays where the rounded
    // percentage cannot change (reading only moves forward; lines are read by the million).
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
    bool Fill();  // refills the read buffer; false at the end of the stream
    bool ReadLineCore(std::string_view& line);
    bool PeekByte(unsigned char& c);
    // Reads the lines of a multi-line value up to the one that ends with closing (which is taken
    // off with the blanks before it), handing each non-empty line to take.
    template <class Take>
    void ReadValueBlock(char closing, Take&& take);
    // Room for n more bytes of output.
    char* OutReserve(size_t n);
    // A line made of count parts, with its line break, on to the stream when no scope is open or
    // enough has collected.
    void WriteParts(const std::string_view* parts, size_t count);
    // Ends a line collected in the output from start that holds characters beyond ASCII: the
    // line is replaced by its ANSI form and then ended as WriteParts ends a line.
    void EndAnsiLine(size_t start);
    void DecodeData(std::vector<uint8_t>& bytes);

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
    std::unique_ptr<TVelaBinaryData> FBinaryData;
    std::string FRaw;   // reused line buffer (Windows-1252 bytes)
    std::string FLine;  // a line converted to UTF-8, or one that crossed a buffer refill
    std::unique_ptr<char[]> FOutBuf;  // writes not yet handed to the stream
    size_t FOutLen = 0;
    size_t FOutCap = 0;
    int FWriteDepth = 0;
};
