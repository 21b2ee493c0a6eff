// Writing the binary form: records with their string items, the dictionary kept equal to the
// reader's (trims included), and the payloads of value records. A record is checked whole before
// any of it is written, so that one that cannot be written leaves nothing behind.
#include "VelaFormat/BinaryData.h"

#include "VelaFormat/Filer.h"
#include "VelaFormat/FilerOutput.h"
#include "VelaFormat/Keywords.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// How many bytes a string item's number takes, as its size code says.
inline unsigned SizeCode(uint32_t number) { return number < 256 ? 1 : number <= 65535 ? 2 : 3; }

// Writes the number in the width that SizeCode chose and returns the place behind it. 255 takes
// one byte, 256 takes two and 65536 takes four.
inline char* PutNumber(char* p, unsigned code, uint32_t number)
{
    if (code == 1) {
        *p = char(uint8_t(number));
        return p + 1;
    }
    if (code == 2)
        return StoreLE16(p, uint16_t(number));
    return StoreLE32(p, number);
}

}  // namespace

// Does not return, which the callers count on: some of them have no return or break behind the
// call. With wfNone the message is the bare "Stream write error". The parameter a is a size or the
// integer that did not fit, and text serves only wfNoStatement.
void TVelaBinaryData::WriteFault(TWriteFault what, int64_t a, std::string_view text)
{
    std::string m;
    switch (what) {
    case wfNone:
        break;
    case wfReadingSection:
        m = "a binary section that is being read cannot be written";
        break;
    case wfStringTooLong:
        m = "a string of " + std::to_string(a) + " bytes is longer than the binary form allows";
        break;
    case wfRecordTooLarge:
        m = "a record of " + std::to_string(a) + " bytes is larger than the binary form allows";
        break;
    case wfCurrencyRange:
        m = "a currency value out of range";
        break;
    case wfInt64:
        m = "64-bit integer values are not supported";
        break;
    case wfListStringTooLong:
        m = "a string too long for the binary form";
        break;
    case wfIntegerRange:
        m = "the integer " + std::to_string(a) + " does not fit the binary form's 32 bits";
        break;
    case wfObjectWithoutClass:
        m = "an object line without a class";
        break;
    case wfNoStatement:
        m = "'" + std::string(text) + "' is no statement the binary form writes as a line";
        break;
    }
    const std::string message = m.empty() ? "Stream write error" : "Stream write error: " + m;
    FFiler.WriteError(message);
    throw EWriteError(message);  // for a filer whose WriteError returns
}

// Runs before the first record of a section and writes the signature line that stands ahead of the
// records. An object that is reading is refused, because a section has one direction until Reset.
void TVelaBinaryData::StartWriting()
{
    if (FMode == bdWriting)
        return;
    if (FMode == bdReading)
        WriteFault(wfReadingSection);
    FMode = bdWriting;
    FEnded = false;
    static const char kSignature[] = "velabinary\r\n";
    // Leaves out the closing zero of the literal: 12 bytes are written, not 13.
    const size_t n = sizeof kSignature - 1;
    std::memcpy(FFiler.OutReserve(n), kSignature, n);
    FFiler.FOutLen += n;
}

// Returns a view into FAnsi, where each string of the record has a slot of its own. The vector is
// sized for the whole record at the first conversion, so that converting a later string does not
// move an earlier one.
std::string_view TVelaBinaryData::ToAnsi(std::string_view text, size_t index, size_t count)
{
    if (FAnsi.size() < count)
        FAnsi.resize(count);
    FAnsi[index] = Utf8ToAnsi(std::string(text));
    return FAnsi[index];
}

// The exact check behind the quick one in BeginRecord, which measures UTF-8 bytes and may
// therefore count too many. It converts the strings only to measure them and either faults or
// returns the smaller upper bound. The limits follow from the header, which has 16 bits for the
// count and 32 for the size.
uint64_t TVelaBinaryData::CheckedSize(const std::string_view* strings, size_t count, uint64_t payloadSize)
{
    uint64_t upper = kRecordHeaderSize + payloadSize;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view text = strings[i];
        const size_t n = VelaFilerOutput::HasHighBytes(text.data(), text.size()) ? Utf8ToAnsi(std::string(text)).size()
                                                                                : text.size();
        if (n > kMaxBinaryString)
            WriteFault(wfStringTooLong, int64_t(n));
        upper += 5 + n;
    }
    if (count > 65535 || upper > UINT32_MAX)
        WriteFault(wfRecordTooLarge, int64_t(upper));
    return upper;
}

// BeginRecord comes here when the number of strings alone could pass the limit. Strings that the
// dictionary already has need no entry, so they are sorted out before a trim is spent. With one
// place left and two strings, one of them known, nothing is trimmed.
void TVelaBinaryData::MakeRoom(const std::string_view* strings, size_t count)
{
    // The strings this record would add, each counted once, in the form the dictionary holds.
    std::unordered_set<std::string> added;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view raw = strings[i];
        std::string text = VelaFilerOutput::HasHighBytes(raw.data(), raw.size()) ? Utf8ToAnsi(std::string(raw))
                                                                                : std::string(raw);
        // An empty string is left out because it goes as a reference to entry 0 and never adds an
        // entry.
        if (!text.empty() && FWriteStrings.Find(text) == TVelaBinaryDictionary::kNotFound)
            added.insert(std::move(text));
    }
    if (FWriteStrings.Count() + added.size() > TVelaBinaryDictionary::kLimit)
        WriteTrim();
}

// Writes header and items into reserved output and returns the place for the payload. The caller
// must put exactly payloadSize bytes there and then call EndRecord; until then the bytes do not
// count as output. Nothing else may be written to the filer in between, since it would land on the
// same place.
[[gnu::always_inline]] inline char* TVelaBinaryData::BeginRecord(TVelaRecordKind kind, const std::string_view* strings,
                                                                 size_t count, uint64_t payloadSize)
{
    // 1. The record's size, at most: every string taken as text with a four-byte length. A string
    // with characters beyond ASCII only gets shorter in the stream's code page; only a record
    // that may be too large for the form is measured in it.
    uint64_t upper = kRecordHeaderSize + payloadSize;
    size_t longest = 0;
    for (size_t i = 0; i < count; ++i) {
        // The 5 stands for the flags byte and a four-byte number, the longest form an item's head
        // can take.
        upper += 5 + strings[i].size();
        longest = std::max(longest, strings[i].size());
    }
    // This check comes before the signature and before any trim, so a record that is refused has
    // changed neither the output nor the dictionary.
    if (longest > kMaxBinaryString || count > 65535 || upper > UINT32_MAX) [[unlikely]]
        upper = CheckedSize(strings, count, payloadSize);
    if (FMode != bdWriting) [[unlikely]]
        StartWriting();
    // 2. Near the dictionary's limit, a trim first when the new strings would not fit.
    if (FWriteStrings.Count() + count > TVelaBinaryDictionary::kLimit) [[unlikely]]
        MakeRoom(strings, count);
    // 3. The items: a string the dictionary has is a reference, any other one its text, appended
    // to the dictionary (a repeat within the record then refers to it). A name found where it was
    // found before is known and plain ASCII; other strings are converted first when they hold
    // characters beyond ASCII.
    char* const start = FFiler.OutReserve(upper);
    // The header is left open and filled in at the end, because the real size is known only when
    // the items have been written.
    char* p = start + kRecordHeaderSize;
    for (size_t i = 0; i < count; ++i) {
        std::string_view text = strings[i];
        // An empty string takes number 0 without a search and so goes out as a reference to entry
        // 0.
        uint32_t number = text.empty() ? 0 : FWriteStrings.FindRecent(text);
        bool appended = false;
        if (number == TVelaBinaryDictionary::kNotFound) {
            const bool high = VelaFilerOutput::HasHighBytes(text.data(), text.size());
            if (high) [[unlikely]]
                text = ToAnsi(text, i, count);
            number = FWriteStrings.FindOrAppend(text, appended, !high);
        }
        // The number is the length for a new text and the dictionary number for a reference. A new
        // four-letter name takes 1 + 1 + 4 = 6 bytes; when it comes again as entry 300 it takes 3,
        // the flags and a two-byte number.
        const uint32_t n = appended ? uint32_t(text.size()) : number;
        const unsigned code = SizeCode(n);
        *p++ = char(appended ? code : code | sfReference);
        p = PutNumber(p, code, n);
        if (appended) {
            std::memcpy(p, text.data(), n);
            p += n;
        }
    }
    FRecordSize = size_t(p - start) + payloadSize;
    StoreLE16(start, uint16_t(kind));
    StoreLE16(start + 2, uint16_t(count));
    StoreLE32(start + 4, uint32_t(FRecordSize));
    return p;
}

// Only here does the record become part of the output. It goes out at once when no outer write is
// open, otherwise when the buffer has filled up.
[[gnu::always_inline]] inline void TVelaBinaryData::EndRecord()
{
    FFiler.FOutLen += FRecordSize;
    if (FFiler.FWriteDepth == 0 || FFiler.FOutLen >= TVelaFiler::kBufferSize)
        FFiler.Flush();
}

// Tells the reader how many entries to drop and then drops them here as well. The own dictionary
// is cut after the record, and both sides must end with the same count, or later references would
// name other strings. BeginRecord cannot come back here through MakeRoom, because the trim record
// has no strings.
void TVelaBinaryData::WriteTrim()
{
    char* p = BeginRecord(rkTrim, nullptr, 0, 4);
    StoreLE32(p, TVelaBinaryDictionary::kTrimAmount);
    EndRecord();
    FWriteStrings.TrimTo(FWriteStrings.Count() - TVelaBinaryDictionary::kTrimAmount);
}

// For records without a payload. The end-of-data record also closes the section and hands the
// filer back to text.
void TVelaBinaryData::WriteRecord(TVelaRecordKind kind, const std::string_view* strings, size_t count)
{
    BeginRecord(kind, strings, count, 0);
    EndRecord();
    if (kind == rkEndOfData) {
        FEnded = true;
        FFiler.SetBinary(false);
    }
}

// Frames each value record: the name as the first string item, an optional text as the second,
// then the type code and size bytes of value. The put callable must write exactly size bytes,
// because the record's size has been stored before it runs.
template <class Put>
[[gnu::always_inline]] inline void TVelaBinaryData::PutValue(std::string_view name, const std::string_view* text,
                                                             TVelaValueCode code, uint64_t size, Put&& put)
{
    const std::string_view strings[2] = {name, text ? *text : std::string_view()};
    char* p = BeginRecord(rkValue, strings, text ? 2 : 1, 4 + size);
    p = StoreLE32(p, code);
    put(p);
    EndRecord();
}

// Writes the low size bytes of bits in little-endian order. A size of 0 writes the type code
// alone, which serves Empty, Null, empty lists and empty data.
void TVelaBinaryData::PutSmallValue(std::string_view name, const std::string_view* text, TVelaValueCode code,
                                    uint64_t bits, unsigned size)
{
    PutValue(name, text, code, size, [&](char* p) {
        if (size == 8)
            StoreLE64(p, bits);
        else if (size == 4)
            StoreLE32(p, uint32_t(bits));
        else if (size == 2)
            StoreLE16(p, uint16_t(bits));
        else if (size == 1)
            *p = char(bits);
    });
}

// Carries any value of up to 8 bytes as its bit pattern, so floating-point values are not
// converted to integers. The copy fills the first bytes of bits, which are the low ones on a
// little-endian machine. The float 1.0 becomes 3F800000 hex and is stored as four bytes.
template <class T>
void TVelaBinaryData::PutFixed(std::string_view name, TVelaValueCode code, T value)
{
    static_assert(sizeof(T) <= 8);
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    PutSmallValue(name, nullptr, code, bits, sizeof(T));
}

// The text travels as a string item and not in the payload, so a value that comes again costs only
// a dictionary reference.
void TVelaBinaryData::PutString(std::string_view name, std::string_view text)
{
    // The payload names the string item that holds the text: the one after the name.
    PutSmallValue(name, &text, vcString, 1, 4);
}

// The payload is the type code, a count and a length with its bytes for each string. An Empty
// variant writes the type code alone, which DecodeArray takes for an empty list. The list's
// strings do not go through the dictionary.
void TVelaBinaryData::PutStrList(std::string_view name, const TVariant& value)
{
    if (value.IsEmpty()) {
        PutSmallValue(name, nullptr, vcStrList, 0, 0);
        return;
    }
    if (value.Type() != TVarType::varStrArray)
        return;
    const std::vector<std::string>& items = value.AsStrArray();
    // Most lists are plain ASCII and go as they are; the others are converted first.
    std::vector<std::string> converted;
    const std::vector<std::string>* list = &items;
    uint64_t size = 4;
    // One string beyond ASCII is enough to convert the whole list, after which the search stops.
    // Sizes must be taken from the converted strings, as their length differs from the UTF-8 one.
    for (const std::string& s : items)
        if (VelaFilerOutput::HasHighBytes(s.data(), s.size())) {
            converted.reserve(items.size());
            for (const std::string& t : items)
                converted.push_back(Utf8ToAnsi(t));
            list = &converted;
            break;
        }
    for (const std::string& s : *list) {
        if (s.size() > UINT32_MAX)
            WriteFault(wfListStringTooLong);
        // This sum must match what the callable below writes, byte for byte. The list ab, c gives
        // 4 + (4 + 2) + (4 + 1) = 15.
        size += 4 + s.size();
    }
    PutValue(name, nullptr, vcStrList, size, [&](char* p) {
        p = StoreLE32(p, uint32_t(list->size()));
        for (const std::string& s : *list) {
            p = StoreLE32(p, uint32_t(s.size()));
            std::memcpy(p, s.data(), s.size());
            p += s.size();
        }
    });
}

// Data has no length of its own in the payload: the reader takes all that follows the type code.
// An array of no bytes and an Empty variant therefore make the same record, and both read back as
// Empty.
void TVelaBinaryData::PutBytes(std::string_view name, const TVariant& value)
{
    if (value.IsEmpty()) {
        PutSmallValue(name, nullptr, vcBytes, 0, 0);
        return;
    }
    if (value.Type() != TVarType::varByteArray)
        return;
    const std::vector<uint8_t>& bytes = value.AsByteArray();
    PutValue(name, nullptr, vcBytes, bytes.size(), [&](char* p) {
        // The data pointer of an empty vector may be null, which memcpy must not be given even for
        // a length of 0.
        if (!bytes.empty())
            std::memcpy(p, bytes.data(), bytes.size());
    });
}

// A set goes as a plain string value, so a text of a,b is stored as [a,b]. Nothing in the record
// marks it as a set, and ReadValue returns it in the simple form.
void TVelaBinaryData::PutSet(std::string_view name, const TVariant& value)
{
    // Never quoted: the brackets keep the names together.
    std::string set(1, '[');
    set.append(value.AsString()).push_back(']');
    PutString(name, set);
}

// Here the caller picks the stored type and the variant is converted to it, whereas the overload
// with a form picks the type from the variant.
void TVelaBinaryData::WriteValue(std::string_view name, TVelaValueCode code, const TVariant& value)
{
    switch (code) {
    case vcEmpty:
    case vcNull:
        PutSmallValue(name, nullptr, code, 0, 0);
        return;
    case vcShortint:
    case vcByte:
        // Signed and unsigned codes share the same bits: -1 goes out as the byte 255, and the type
        // code makes the reader turn it into -1 or 255.
        PutFixed(name, code, uint8_t(value.AsInt64()));
        return;
    case vcSmallint:
    case vcWord:
        PutFixed(name, code, uint16_t(value.AsInt64()));
        return;
    case vcInteger:
    case vcLongWord:
        PutFixed(name, code, uint32_t(value.AsInt64()));
        return;
    case vcBoolean:
        PutFixed(name, code, uint32_t(value.AsBoolean() ? 1 : 0));
        return;
    case vcSingle:
        PutFixed(name, code, float(value.AsDouble()));
        return;
    case vcDouble:
    case vcDate:
        PutFixed(name, code, value.AsDouble());
        return;
    case vcCurrency: {
        // Rounded and not cut off, since a product such as 1.2345 * 10000 may come out slightly
        // below the whole number meant.
        const double scaled = std::nearbyint(value.AsDouble() * 10000.0);
        // Written as a negated "less than" so that NaN, which fails every comparison, is refused
        // too. The bound lies a little below the largest 64-bit integer, so the cast that follows
        // stays in range.
        if (!(std::fabs(scaled) < 9.2e18))
            WriteFault(wfCurrencyRange);
        PutFixed(name, code, uint64_t(int64_t(scaled)));
        return;
    }
    case vcInt64:
        WriteFault(wfInt64);
    case vcString:
        if (value.Type() == TVarType::varString)
            PutString(name, value.StringRef());
        else
            PutString(name, value.AsString());
        return;
    case vcStrList:
        PutStrList(name, value);
        return;
    case vcBytes:
        PutBytes(name, value);
        return;
    }
}

// --- statements --------------------------------------------------------------------------------

void TVelaBinaryData::WriteValue(std::string_view name, const TVariant& value, TVelaValueForm form)
{
    // The form is looked at before the variant's type, because an Empty variant with the form of a
    // list or of data must still be written as an empty list or empty data.
    switch (form) {
    case vfStrList:
        PutStrList(name, value);
        return;
    case vfData:
        PutBytes(name, value);
        return;
    case vfSet:
        PutSet(name, value);
        return;
    case vfSimple:
        break;
    }
    switch (value.Type()) {
    case TVarType::varEmpty:
        PutSmallValue(name, nullptr, vcEmpty, 0, 0);
        return;
    case TVarType::varNull:
        PutSmallValue(name, nullptr, vcNull, 0, 0);
        return;
    case TVarType::varInteger: {
        // Every integer comes back as the value it was: those of 2^31 and above as unsigned.
        const int64_t i = value.AsInt64();
        // The smallest fitting rule decides the code: -1 goes as vcInteger, 3000000000 as
        // vcLongWord, and 4294967296 or -3000000000 is a fault.
        if (i >= INT32_MIN && i <= INT32_MAX)
            PutFixed(name, vcInteger, uint32_t(i));
        else if (i >= 0 && i <= int64_t(UINT32_MAX))
            PutFixed(name, vcLongWord, uint32_t(i));
        else
            WriteFault(wfIntegerRange, i);
        return;
    }
    case TVarType::varBoolean:
        PutFixed(name, vcBoolean, uint32_t(value.AsBoolean() ? 1 : 0));
        return;
    case TVarType::varDouble:
        PutFixed(name, vcDouble, value.AsDouble());
        return;
    case TVarType::varString:
        PutString(name, value.StringRef());
        return;
    case TVarType::varStrArray:
        PutStrList(name, value);
        return;
    case TVarType::varByteArray:
        PutBytes(name, value);
        return;
    }
}

// Writes the record that ReadHeader expects first. A clipboard has no name, so the name passed for
// it is not used. Kinds other than these two are refused; a library header is written through
// WriteLine.
void TVelaBinaryData::WriteHeader(TVelaStatementKind kind, std::string_view name)
{
    switch (kind) {
    case skDocument:
        WriteRecord(rkDocument, &name, 1);
        return;
    case skClipboard:
        WriteRecord(rkClipboard, nullptr, 0);
        return;
    default:
        WriteFault(wfNone);
    }
}

// The order of the two strings is fixed: ReadStatement takes item 0 as the name and item 1 as the
// class. Each object needs its own WriteEnd, and nothing here counts the open blocks.
void TVelaBinaryData::BeginObject(std::string_view name, std::string_view className)
{
    const std::string_view strings[2] = {name, className};
    WriteRecord(rkObject, strings, 2);
}

void TVelaBinaryData::BeginProperty(std::string_view name) { WriteRecord(rkProperty, &name, 1); }

// Closes the innermost open object, property or header. It does not end the section, which takes
// an rkEndOfData record.
void TVelaBinaryData::WriteEnd() { WriteRecord(rkEnd, nullptr, 0); }

// Takes a line of text and writes the record it stands for, as the counterpart of ReadLine for
// headers, objects, properties and ends. Value lines are not among them and end in a fault, since
// values go through WriteValue.
void TVelaBinaryData::WriteLine(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // The text after a keyword and the blank that follows it.
    auto rest = [&](const char* kw) {
        const size_t n = std::strlen(kw) + 1;
        // A line may consist of the keyword alone. substr would throw for a start beyond the end,
        // so the name is then empty.
        return text.size() >= n ? text.substr(n) : std::string_view();
    };
    // "end" first, as the readers test it.
    if (MatchesKeyword(text, kwEnd)) {
        WriteRecord(rkEnd, nullptr, 0);
    } else if (MatchesKeyword(text, kwDocument)) {
        const std::string_view name = rest(kwDocument);
        WriteRecord(rkDocument, &name, 1);
    } else if (MatchesKeyword(text, kwClipboard)) {
        WriteRecord(rkClipboard, nullptr, 0);
    } else if (MatchesKeyword(text, kwLibrary)) {
        const std::string_view name = rest(kwLibrary);
        WriteRecord(rkLibrary, &name, 1);
    } else if (MatchesKeyword(text, kwObject)) {
        // The last colon separates the class, so a name may hold colons itself: a:b: TC gives the
        // name a:b and the class TC.
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos)
            WriteFault(wfObjectWithoutClass);
        // Keeps the start from passing the colon; otherwise colon - from would wrap round to a
        // huge length. The blank behind the keyword is still included here and goes with
        // TrimBlank.
        const size_t from = std::min<size_t>(std::strlen(kwObject), colon);
        const std::string_view strings[2] = {TrimBlank(text.substr(from, colon - from)), TrimBlank(text.substr(colon + 1))};
        WriteRecord(rkObject, strings, 2);
    } else if (MatchesKeyword(text, kwProperty)) {
        const std::string_view name = TrimBlank(rest(kwProperty));
        WriteRecord(rkProperty, &name, 1);
    } else {
        WriteFault(wfNoStatement, 0, text);
    }
}
