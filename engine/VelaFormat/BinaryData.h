// TVelaBinaryData: the binary form of the document format. It carries the statements of the text
// form as length-prefixed records (see BinaryRecords.h), with names and strings shared through a
// dictionary, so that a repeated property or class name costs two bytes. A filer makes one when it
// first switches to binary and hands it every statement while binary; on its first write it puts
// the signature line first. Everything read from a stream is checked against what the record
// and the stream still hold before it is used.
#pragma once

#include "VelaFormat/BinaryDictionary.h"
#include "VelaFormat/BinaryRecords.h"
#include "VelaFormat/Coder.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class TVelaFiler;

class TVelaBinaryData final : public TVelaCoder {
public:
    explicit TVelaBinaryData(TVelaFiler& filer);

    // --- statements --------------------------------------------------------------------------
    void ReadHeader(TVelaStatement& st) override;
    bool ReadStatement(TVelaStatement& st) override;
    // Values come as they were written (integers, reals, Booleans, strings, lists, bytes):
    // integers is not needed.
    TVelaValue ReadValue(const TVelaStatement& st, bool integers) override;
    void SkipBlock() override;

    void WriteHeader(TVelaStatementKind kind, std::string_view name) override;
    void BeginObject(std::string_view name, std::string_view className) override;
    void BeginProperty(std::string_view name) override;
    void WriteValue(std::string_view name, const TVariant& value, TVelaValueForm form) override;
    void WriteEnd() override;
    // Back to a fresh section: no mode, the dictionary holding only the empty string.
    void Reset() override;

    // --- records -----------------------------------------------------------------------------
    // A record without payload. Kind rkEndOfData ends the section and turns the filer back to
    // text.
    void WriteRecord(TVelaRecordKind kind, const std::string_view* strings, size_t count);
    // A value record of the given type code; a value that code cannot carry writes nothing.
    void WriteValue(std::string_view name, TVelaValueCode code, const TVariant& value);
    // A statement line of the text form as its record: headers, object and property lines, "end".
    void WriteLine(std::string_view text);

    // The next record, its payload left for ReadValue; false at the end of the section or of the
    // stream. Faults in the record raise "Stream read error".
    bool Next();
    uint16_t Kind() const { return FKind; }
    uint16_t StringCount() const { return FItemCount; }
    // The text of the current record's string item index; empty when there is none.
    std::string_view GetString(size_t index) const { return index < FItemCount ? FItems[index] : std::string_view(); }
    // The value of the current value record and its type code; -1 when its payload holds none.
    int ReadValue(TVariant& value);
    // The next record as a line of the text form (a value's further lines follow); false at the
    // end of the section or of the stream, and at records of kinds this system does not know
    // below rkFree. Records of free kinds give an empty line.
    bool ReadLine(std::string& line);

    bool Ended() const { return FEnded; }
    bool Writing() const { return FMode == bdWriting; }

private:
    enum TMode { bdNone, bdReading, bdWriting };

    // Reading.
    bool StartReading();
    // What is wrong with a record read, for the message of its "Stream read error".
    enum TReadFault : uint8_t {
        rfHeaderCut,
        rfRecordCut,
        rfShorterThanHeader,   // a: the record's size
        rfPastStream,          // a: the record's size
        rfTooManyItems,        // a: the record's size, b: its item count
        rfItemPastRecord,
        rfSizeCodeZero,
        rfTextPastRecord,      // a: the text's length
        rfNoSuchEntry,         // a: the number referred to, b: the dictionary's entries
        rfDictionaryFull,
        rfTrimWithoutCount,
        rfValueCut,            // a: the type code, b: the bytes it needs, c: the bytes there are
        rfInt64,
        rfListCount,           // a: the count, b: the bytes that hold the list
        rfListItemPastRecord,
        rfListTextPastRecord,  // a: the string's length
    };
    [[noreturn, gnu::cold, gnu::noinline]] void Fault(TReadFault what, uint64_t a = 0, uint64_t b = 0, uint64_t c = 0);
    // The body of Next, inlined into the statement reader.
    bool NextRecord();
    // The header and string items of the next record when it does not lie in the filer's
    // buffer, gathered in FGathered as the bytes arrive, after its size is checked against the
    // rest of the stream (when the stream can tell). Its payload stays in the stream
    // (FPayloadUnread) until it is asked for, so that a record passed by costs no memory however
    // large it claims to be. nullptr at a clean end between records.
    [[gnu::noinline]] const char* GatherRecord();
    // The string items of a record of body bytes after its header, gathered and checked against
    // the record as ReadItems checks them; answers the bytes they take.
    size_t GatherItems(uint16_t count, size_t body);
    // Appends n bytes of the stream to into; false when the stream ends first. On a stream of
    // unknown size the buffer grows in bounded steps with what arrives, never at once to what a
    // record claims.
    bool Gather(std::vector<char>& into, size_t n);
    // The payload of the current record, read from the stream first when it was left there; a
    // stream that ends inside it raises "Stream read error".
    const char* Payload();
    // Passes by the payload left in the stream, raising "Stream read error" when it ends first.
    [[gnu::noinline]] void PassPayload();
    // The string items of the record in [p, end); answers where its payload begins.
    const char* ReadItems(const char* p, const char* end, uint16_t count);
    // A text item of length bytes at p, taken into item (and the dictionary unless flagged
    // otherwise); answers where the next item begins.
    [[gnu::noinline]] const char* ReadText(const char* p, const char* end, uint8_t flags, uint32_t length,
                                           std::string_view& item, uint16_t count);
    // A trim or end-of-data record just read: the dictionary is trimmed, or the section ends
    // (false).
    [[gnu::noinline]] bool TakeSectionRecord();
    // The value of the current value record; code: its type code, -1 when the payload holds none.
    TVariant DecodeValue(int& code);
    // A string list or bytes value of n payload bytes at p.
    [[gnu::noinline]] TVariant DecodeArray(uint32_t code, const char* p, size_t n);
    void RenderValue(std::string_view name);

    // Writing.
    // What keeps a record from being written, for the message of its "Stream write error".
    enum TWriteFault : uint8_t {
        wfNone,                // the bare message
        wfReadingSection,
        wfStringTooLong,       // a: the string's length
        wfRecordTooLarge,      // a: the record's size
        wfCurrencyRange,
        wfInt64,
        wfListStringTooLong,
        wfIntegerRange,        // a: the integer
        wfObjectWithoutClass,
        wfNoStatement,         // text: the line
    };
    [[noreturn, gnu::cold, gnu::noinline]] void WriteFault(TWriteFault what, int64_t a = 0, std::string_view text = {});
    void StartWriting();
    // Writes the header and string items of a record whose payload (payloadSize bytes) the
    // caller puts at the returned place, then calls EndRecord. A record too large for the form
    // raises "Stream write error" before anything is written.
    char* BeginRecord(TVelaRecordKind kind, const std::string_view* strings, size_t count, uint64_t payloadSize);
    void EndRecord();
    void WriteTrim();
    // A value record: the name, the string item of a string value, the type code and then size
    // bytes that put writes.
    template <class Put>
    void PutValue(std::string_view name, const std::string_view* text, TVelaValueCode code, uint64_t size, Put&& put);
    // A value record whose payload after the type code is size bytes (0, 1, 2, 4 or 8) of bits;
    // text: the record's string item after the name.
    [[gnu::noinline]] void PutSmallValue(std::string_view name, const std::string_view* text, TVelaValueCode code,
                                         uint64_t bits, unsigned size);
    // A fixed-size value by its bits as they lie in memory; a string in the item after the name,
    // which the payload names.
    template <class T>
    void PutFixed(std::string_view name, TVelaValueCode code, T value);
    void PutString(std::string_view name, std::string_view text);
    // The member names of a set, in brackets, as a string value.
    void PutSet(std::string_view name, const TVariant& value);
    // Value records of string lists and bytes (Empty: none; another type: nothing is written).
    void PutStrList(std::string_view name, const TVariant& value);
    void PutBytes(std::string_view name, const TVariant& value);

    TVelaFiler& FFiler;
    TMode FMode = bdNone;
    bool FEnded = false;
    // Blocks open in the section a header began (0 outside one). When its last end is read, an
    // end-of-data record right behind it is taken at once, so that the reader's position (and its
    // progress) reaches the section's end.
    int FSectionDepth = 0;
    void TakeEndOfData();
    TVelaBinaryDictionary FReadStrings{false};
    TVelaBinaryDictionary FWriteStrings{true};
    int64_t FStreamSize = 0;  // the stream's size when reading began; 0 when it cannot tell

    // The current record.
    uint16_t FKind = 0;
    uint16_t FItemCount = 0;
    std::vector<std::string_view> FItems;  // FItemCount of them are the record's; grown, never shrunk
    const char* FPayload = nullptr;
    size_t FPayloadSize = 0;
    size_t FPayloadUnread = 0;            // bytes of the payload still in the stream
    std::vector<char> FGathered;          // header and items of a record that crossed the filer's buffer
    std::vector<char> FPayloadBytes;      // the payload of such a record, once asked for
    std::vector<std::string> FConverted;  // texts of this record outside the dictionary, in UTF-8
    std::deque<std::string> FLines;       // lines of a rendered value not yet returned

    // The ANSI form of string index of a record of count strings, kept in FAnsi.
    [[gnu::noinline]] std::string_view ToAnsi(std::string_view text, size_t index, size_t count);
    // The size a record may take, measured with its strings as they will be written; raises
    // "Stream write error" for a record too large for the form.
    [[gnu::noinline]] uint64_t CheckedSize(const std::string_view* strings, size_t count, uint64_t payloadSize);
    // Writes a trim record first when the record's strings would take the dictionary beyond its
    // limit.
    [[gnu::noinline]] void MakeRoom(const std::string_view* strings, size_t count);
    std::vector<std::string> FAnsi;  // the converted strings of the record being written
    size_t FRecordSize = 0;
};
