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

namespace {

// How many bytes a string item's number takes, as its size code says.
inline unsigned SizeCode(uint32_t number) { return number < 256 ? 1 : number <= 65535 ? 2 : 3; }
inline size_t NumberBytes(unsigned code) { return code == 1 ? 1 : code == 2 ? 2 : 4; }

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

void TVelaBinaryData::WriteFault(const std::string& what)
{
    const std::string message = what.empty() ? "Stream write error" : "Stream write error: " + what;
    FFiler.WriteError(message);
    throw EWriteError(message);  // for a filer whose WriteError returns
}

void TVelaBinaryData::StartWriting()
{
    if (FMode == bdWriting)
        return;
    if (FMode == bdReading)
        WriteFault("a binary section that is being read cannot be written");
    FMode = bdWriting;
    FEnded = false;
    static const char kSignature[] = "velabinary\r\n";
    const size_t n = sizeof kSignature - 1;
    std::memcpy(FFiler.OutReserve(n), kSignature, n);
    FFiler.FOutLen += n;
}

void TVelaBinaryData::WriteTrim()
{
    char* p = BeginRecord(rkTrim, nullptr, 0, 4);
    StoreLE32(p, TVelaBinaryDictionary::kTrimAmount);
    EndRecord();
    FWriteStrings.TrimTo(FWriteStrings.Count() - TVelaBinaryDictionary::kTrimAmount);
}

char* TVelaBinaryData::BeginRecord(TVelaRecordKind kind, const std::string_view* strings, size_t count,
                                   uint64_t payloadSize)
{
    // The statements' records hold two strings at most: their plan stays on the stack.
    TPlan local[2];
    TPlan* plan = local;
    if (count > 2) {
        if (FPlan.size() < count)
            FPlan.resize(count);
        plan = FPlan.data();
    }
    uint64_t upper = kRecordHeaderSize + payloadSize;
    for (size_t i = 0; i < count; ++i) {
        std::string_view text = strings[i];
        if (VelaFilerOutput::HasHighBytes(text.data(), text.size())) [[unlikely]] {
            if (FAnsi.size() < count)
                FAnsi.resize(count);
            FAnsi[i] = Utf8ToAnsi(std::string(text));
            text = FAnsi[i];
        }
        if (text.size() > kMaxBinaryString) [[unlikely]]
            WriteFault("a string of " + std::to_string(text.size()) +
                              " bytes is longer than the binary form allows");
        plan[i].Text = text;
        upper += 5 + text.size();
    }
    if (count > 65535 || upper > UINT32_MAX) [[unlikely]]
        WriteFault("a record of " + std::to_string(upper) +
                          " bytes is larger than the binary form allows");
    if (FMode != bdWriting) [[unlikely]]
        StartWriting();

    // The strings the dictionary has are references; each new one (counted once) must fit in it.
    auto lookUp = [&] {
        uint32_t added = 0;
        for (size_t i = 0; i < count; ++i) {
            TPlan& it = plan[i];
            it.Appended = false;
            it.Number = it.Text.empty() ? 0 : FWriteStrings.Find(it.Text);
            if (it.Number != TVelaBinaryDictionary::kNotFound)
                continue;
            bool repeated = false;
            for (size_t k = 0; k < i && !repeated; ++k)
                repeated = plan[k].Number == TVelaBinaryDictionary::kNotFound && plan[k].Text == it.Text;
            added += !repeated;
        }
        return added;
    };
    const uint32_t added = lookUp();
    if (added > 0 && FWriteStrings.Count() + added > TVelaBinaryDictionary::kLimit) [[unlikely]] {
        WriteTrim();
        lookUp();
    }

    char* const start = FFiler.OutReserve(upper);
    char* p = start + kRecordHeaderSize;
    for (size_t i = 0; i < count; ++i) {
        TPlan& it = plan[i];
        if (it.Number == TVelaBinaryDictionary::kNotFound) {
            // A repeat of a string that this record brought refers to it.
            for (size_t k = 0; k < i; ++k)
                if (plan[k].Appended && plan[k].Text == it.Text) {
                    it.Number = plan[k].Number;
                    break;
                }
        }
        if (it.Number == TVelaBinaryDictionary::kNotFound) {
            const uint32_t len = uint32_t(it.Text.size());
            const unsigned code = SizeCode(len);
            *p++ = char(code);
            p = PutNumber(p, code, len);
            std::memcpy(p, it.Text.data(), len);
            p += len;
            it.Number = FWriteStrings.Count();
            it.Appended = true;
            FWriteStrings.Append(it.Text);
        } else {
            const unsigned code = SizeCode(it.Number);
            *p++ = char(code | sfReference);
            p = PutNumber(p, code, it.Number);
        }
    }
    FRecordSize = size_t(p - start) + payloadSize;
    StoreLE16(start, uint16_t(kind));
    StoreLE16(start + 2, uint16_t(count));
    StoreLE32(start + 4, uint32_t(FRecordSize));
    return p;
}

void TVelaBinaryData::EndRecord()
{
    FFiler.FOutLen += FRecordSize;
    if (FFiler.FWriteDepth == 0 || FFiler.FOutLen >= TVelaFiler::kBufferSize)
        FFiler.Flush();
}

void TVelaBinaryData::WriteRecord(TVelaRecordKind kind, const std::string_view* strings, size_t count)
{
    BeginRecord(kind, strings, count, 0);
    EndRecord();
    if (kind == rkEndOfData) {
        FEnded = true;
        FFiler.SetBinary(false);
    }
}

template <class Put>
void TVelaBinaryData::PutValue(std::string_view name, const std::string_view* text, TVelaValueCode code,
                               uint64_t size, Put&& put)
{
    const std::string_view strings[2] = {name, text ? *text : std::string_view()};
    char* p = BeginRecord(rkValue, strings, text ? 2 : 1, 4 + size);
    p = StoreLE32(p, code);
    put(p);
    EndRecord();
}

void TVelaBinaryData::WriteValue(std::string_view name, TVelaValueCode code, const TVariant& value)
{
    auto none = [](char*) {};
    switch (code) {
    case vcEmpty:
    case vcNull:
        PutValue(name, nullptr, code, 0, none);
        return;
    case vcShortint:
    case vcByte: {
        const uint8_t v = uint8_t(value.AsInt64());
        PutValue(name, nullptr, code, 1, [&](char* p) { *p = char(v); });
        return;
    }
    case vcSmallint:
    case vcWord: {
        const uint16_t v = uint16_t(value.AsInt64());
        PutValue(name, nullptr, code, 2, [&](char* p) { StoreLE16(p, v); });
        return;
    }
    case vcInteger:
    case vcLongWord: {
        const uint32_t v = uint32_t(value.AsInt64());
        PutValue(name, nullptr, code, 4, [&](char* p) { StoreLE32(p, v); });
        return;
    }
    case vcBoolean: {
        const uint32_t v = value.AsBoolean() ? 1 : 0;
        PutValue(name, nullptr, code, 4, [&](char* p) { StoreLE32(p, v); });
        return;
    }
    case vcSingle: {
        const float v = float(value.AsDouble());
        PutValue(name, nullptr, code, 4, [&](char* p) { std::memcpy(p, &v, 4); });
        return;
    }
    case vcDouble:
    case vcDate: {
        const double v = value.AsDouble();
        PutValue(name, nullptr, code, 8, [&](char* p) { std::memcpy(p, &v, 8); });
        return;
    }
    case vcCurrency: {
        const double scaled = std::nearbyint(value.AsDouble() * 10000.0);
        if (!(std::fabs(scaled) < 9.2e18))
            WriteFault("a currency value out of range");
        const uint64_t v = uint64_t(int64_t(scaled));
        PutValue(name, nullptr, code, 8, [&](char* p) { StoreLE64(p, v); });
        return;
    }
    case vcInt64:
        WriteFault("64-bit integer values are not supported");
        return;
    case vcString: {
        std::string computed;
        const std::string_view text =
            value.Type() == TVarType::varString ? std::string_view(value.StringRef()) : (computed = value.AsString());
        PutValue(name, &text, code, 4, [](char* p) { StoreLE32(p, 1); });
        return;
    }
    case vcStrList: {
        if (value.IsEmpty()) {
            PutValue(name, nullptr, code, 0, none);
            return;
        }
        if (value.Type() != TVarType::varStrArray)
            return;
        const std::vector<std::string>& items = value.AsStrArray();
        // Most lists are plain ASCII and go as they are; the others are converted first.
        std::vector<std::string> converted;
        const std::vector<std::string>* list = &items;
        uint64_t size = 4;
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
                WriteFault("a string too long for the binary form");
            size += 4 + s.size();
        }
        PutValue(name, nullptr, code, size, [&](char* p) {
            p = StoreLE32(p, uint32_t(list->size()));
            for (const std::string& s : *list) {
                p = StoreLE32(p, uint32_t(s.size()));
                std::memcpy(p, s.data(), s.size());
                p += s.size();
            }
        });
        return;
    }
    case vcBytes: {
        if (value.IsEmpty()) {
            PutValue(name, nullptr, code, 0, none);
            return;
        }
        if (value.Type() != TVarType::varByteArray)
            return;
        const std::vector<uint8_t>& bytes = value.AsByteArray();
        PutValue(name, nullptr, code, bytes.size(), [&](char* p) {
            if (!bytes.empty())
                std::memcpy(p, bytes.data(), bytes.size());
        });
        return;
    }
    }
}

// --- statements --------------------------------------------------------------------------------

void TVelaBinaryData::WriteValue(std::string_view name, const TVariant& value, TVelaValueForm form)
{
    switch (form) {
    case vfStrList:
        WriteValue(name, vcStrList, value);
        return;
    case vfData:
        WriteValue(name, vcBytes, value);
        return;
    case vfSet: {
        std::string text(1, '[');
        text.append(value.AsString()).push_back(']');
        WriteValue(name, vcString, TVariant(std::move(text)));
        return;
    }
    case vfSimple:
        break;
    }
    switch (value.Type()) {
    case TVarType::varEmpty:
        WriteValue(name, vcEmpty, value);
        return;
    case TVarType::varNull:
        WriteValue(name, vcNull, value);
        return;
    case TVarType::varInteger: {
        // Every integer comes back as the value it was: those of 2^31 and above as unsigned.
        const int64_t v = value.AsInt64();
        if (v >= INT32_MIN && v <= INT32_MAX)
            WriteValue(name, vcInteger, value);
        else if (v >= 0 && v <= int64_t(UINT32_MAX))
            WriteValue(name, vcLongWord, value);
        else
            WriteFault("the integer " + std::to_string(v) +
                              " does not fit the binary form's 32 bits");
        return;
    }
    case TVarType::varBoolean:
        WriteValue(name, vcBoolean, value);
        return;
    case TVarType::varDouble:
        WriteValue(name, vcDouble, value);
        return;
    case TVarType::varString:
        WriteValue(name, vcString, value);
        return;
    case TVarType::varStrArray:
        WriteValue(name, vcStrList, value);
        return;
    case TVarType::varByteArray:
        WriteValue(name, vcBytes, value);
        return;
    }
}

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
        WriteFault("");
    }
}

void TVelaBinaryData::BeginObject(std::string_view name, std::string_view className)
{
    const std::string_view strings[2] = {name, className};
    WriteRecord(rkObject, strings, 2);
}

void TVelaBinaryData::BeginProperty(std::string_view name) { WriteRecord(rkProperty, &name, 1); }

void TVelaBinaryData::WriteEnd() { WriteRecord(rkEnd, nullptr, 0); }

void TVelaBinaryData::WriteLine(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // The text after a keyword and the blank that follows it.
    auto rest = [&](const char* kw) {
        const size_t n = std::strlen(kw) + 1;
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
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos)
            WriteFault("an object line without a class");
        const size_t from = std::min<size_t>(std::strlen(kwObject), colon);
        const std::string_view strings[2] = {TrimBlank(text.substr(from, colon - from)), TrimBlank(text.substr(colon + 1))};
        WriteRecord(rkObject, strings, 2);
    } else if (MatchesKeyword(text, kwProperty)) {
        const std::string_view name = TrimBlank(rest(kwProperty));
        WriteRecord(rkProperty, &name, 1);
    } else {
        WriteFault("'" + std::string(text) + "' is no statement the binary form writes as a line");
    }
}
