// Reading the binary form: records, their string items and the dictionary, and the values of value
// records. Every size, count, length and dictionary number comes from the stream and is checked
// against what the record and the stream still hold before it is used.
#include "VelaFormat/BinaryData.h"

#include "VelaFormat/Filer.h"
#include "VelaFormat/FilerOutput.h"
#include "VelaFormat/Keywords.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {

std::string Number(uint64_t v) { return std::to_string(v); }

}  // namespace

TVelaBinaryData::TVelaBinaryData(TVelaFiler& filer) : FFiler(filer) {}

void TVelaBinaryData::Reset()
{
    FMode = bdNone;
    FEnded = false;
    FSectionDepth = 0;
    FReadStrings.Reset();
    FWriteStrings.Reset();
    FKind = 0;
    FItems.clear();
    FPayload = nullptr;
    FPayloadSize = 0;
    FLines.clear();
}

void TVelaBinaryData::Fault(const std::string& what)
{
    FFiler.ReadError("Stream read error: " + what);
    throw EReadError("Stream read error: " + what);  // for a filer whose ReadError returns
}

bool TVelaBinaryData::StartReading()
{
    if (FMode == bdReading)
        return !FEnded;
    if (FMode == bdWriting)
        return false;  // a section being written has nothing to read
    FMode = bdReading;
    FStreamSize = FFiler.StreamSize();
    return true;
}

const char* TVelaBinaryData::TakeBytes(size_t n)
{
    TVelaFiler& f = FFiler;
    if (f.FFill - f.FPos >= n) {
        const char* p = f.FBuffer.get() + f.FPos;
        f.FPos += n;
        return p;
    }
    // Gathered as the bytes arrive, so that what is held is what the stream had.
    FGathered.clear();
    while (n > 0) {
        if (f.FPos >= f.FFill && !f.Fill())
            return nullptr;
        const size_t take = std::min(n, f.FFill - f.FPos);
        FGathered.append(f.FBuffer.get() + f.FPos, take);
        f.FPos += take;
        n -= take;
    }
    if (FGathered.capacity() > (size_t(1) << 20) && FGathered.size() < (size_t(1) << 16))
        FGathered.shrink_to_fit();
    return FGathered.data();
}

bool TVelaBinaryData::Next()
{
    if (!StartReading())
        return false;
    FItems.clear();
    FPayload = nullptr;
    FPayloadSize = 0;
    TVelaFiler& f = FFiler;
    // A clean end lies between records.
    if (f.FPos >= f.FFill && !f.Fill())
        return false;
    const char* h = TakeBytes(kRecordHeaderSize);
    if (!h)
        Fault("the stream ends inside a record header");
    FKind = LoadLE16(h);
    const uint16_t count = LoadLE16(h + 2);
    const uint32_t size = LoadLE32(h + 4);
    if (size < kRecordHeaderSize)
        Fault("a record of " + Number(size) + " bytes is shorter than its header");
    const size_t body = size - kRecordHeaderSize;
    if (FStreamSize > 0 && int64_t(body) > FStreamSize - f.Position())
        Fault("a record of " + Number(size) + " bytes is longer than the rest of the stream");
    if (size_t(count) * 2 > body)
        Fault("a record of " + Number(size) + " bytes cannot hold its " + Number(count) + " strings");
    const char* p = TakeBytes(body);
    if (!p)
        Fault("the stream ends inside a record");
    f.LoadProgress();
    ReadItems(p, body, count);
    switch (FKind) {
    case rkTrim: {
        if (FPayloadSize < 4)
            Fault("a dictionary trim record without its count");
        const uint32_t n = LoadLE32(FPayload);
        const uint32_t have = FReadStrings.Count();
        FReadStrings.TrimTo(n >= have ? 1 : have - n);
        break;
    }
    case rkEndOfData:
        FEnded = true;
        f.SetBinary(false);
        return false;
    default:
        break;
    }
    return true;
}

void TVelaBinaryData::TakeEndOfData()
{
    // Only the record as this form writes it, whole in the buffer: anything else stays unread.
    TVelaFiler& f = FFiler;
    if (f.FPos >= f.FFill && !f.Fill())
        return;
    if (f.FFill - f.FPos < kRecordHeaderSize)
        return;
    const char* h = f.FBuffer.get() + f.FPos;
    if (LoadLE16(h) != rkEndOfData || LoadLE16(h + 2) != 0 || LoadLE32(h + 4) != kRecordHeaderSize)
        return;
    f.FPos += kRecordHeaderSize;
    f.LoadProgress();
    FEnded = true;
    f.SetBinary(false);
}

void TVelaBinaryData::ReadItems(const char* p, size_t size, uint16_t count)
{
    const char* const end = p + size;
    FConverted.clear();
    FItems.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        if (end - p < 1)
            Fault("a string item runs past the end of its record");
        const uint8_t flags = uint8_t(*p++);
        const unsigned code = flags & sfSizeMask;
        if (code == 0)
            Fault("a string item of size code 0");
        const size_t width = code == 1 ? 1 : code == 2 ? 2 : 4;
        if (size_t(end - p) < width)
            Fault("a string item runs past the end of its record");
        const uint32_t number = width == 1 ? uint8_t(*p) : width == 2 ? LoadLE16(p) : LoadLE32(p);
        p += width;
        if (flags & sfReference) {
            if (number >= FReadStrings.Count())
                Fault("a reference to string " + Number(number) + " of a dictionary of " +
                      Number(FReadStrings.Count()));
            FItems.push_back(FReadStrings[number]);
            continue;
        }
        if (number > size_t(end - p))
            Fault("a string of " + Number(number) + " bytes runs past the end of its record");
        std::string_view text(p, number);
        p += number;
        const bool high = VelaFilerOutput::HasHighBytes(text.data(), text.size());
        if (flags & sfNotForDictionary) {
            if (high) {
                // Reserved for the whole record, so that the texts already taken stay where they are.
                FConverted.reserve(count);
                FConverted.push_back(AnsiToUtf8(std::string(text)));
                text = FConverted.back();
            }
            FItems.push_back(text);
            continue;
        }
        if (FReadStrings.Count() >= TVelaBinaryDictionary::kLimit)
            Fault("the string dictionary grows beyond " + Number(TVelaBinaryDictionary::kLimit) + " entries");
        FItems.push_back(high ? FReadStrings.Append(AnsiToUtf8(std::string(text))) : FReadStrings.Append(text));
    }
    FPayload = p;
    FPayloadSize = size_t(end - p);
}

int TVelaBinaryData::ReadValue(TVariant& value)
{
    value = TVariant();
    if (FPayloadSize < 4)
        return -1;
    const char* p = FPayload + 4;
    const size_t n = FPayloadSize - 4;
    const uint32_t code = LoadLE32(FPayload);
    auto need = [&](size_t bytes) {
        if (n < bytes)
            Fault("a value of type " + Number(code) + " needs " + Number(bytes) + " bytes, its record holds " +
                  Number(n));
    };
    switch (code) {
    case vcEmpty:
        break;
    case vcNull:
        value = TVariant::Null();
        break;
    case vcShortint:
        need(1);
        value = TVariant(int32_t(int8_t(*p)));
        break;
    case vcByte:
        need(1);
        value = TVariant(int32_t(uint8_t(*p)));
        break;
    case vcSmallint:
        need(2);
        value = TVariant(int32_t(int16_t(LoadLE16(p))));
        break;
    case vcWord:
        need(2);
        value = TVariant(int32_t(LoadLE16(p)));
        break;
    case vcInteger:
        need(4);
        value = TVariant(int32_t(LoadLE32(p)));
        break;
    case vcLongWord:
        // As the unsigned value it is, not the signed integer of the same bits.
        need(4);
        value = TVariant(LoadLE32(p));
        break;
    case vcBoolean:
        need(4);
        value = TVariant(LoadLE32(p) != 0);
        break;
    case vcSingle: {
        need(4);
        float v;
        std::memcpy(&v, p, 4);
        value = TVariant(double(v));
        break;
    }
    case vcDouble:
    case vcDate: {
        need(8);
        double v;
        std::memcpy(&v, p, 8);
        value = TVariant(v);
        break;
    }
    case vcCurrency:
        need(8);
        value = TVariant(double(int64_t(LoadLE64(p))) / 10000.0);
        break;
    case vcInt64:
        Fault("64-bit integer values are not supported");
    case vcString: {
        need(4);
        value = TVariant(GetString(LoadLE32(p)));
        break;
    }
    case vcStrList: {
        if (n < 4)
            break;  // no count: an empty list
        const uint32_t items = LoadLE32(p);
        const char* q = p + 4;
        const char* const end = p + n;
        if (items > size_t(end - q) / 4)
            Fault("a list of " + Number(items) + " strings in " + Number(n) + " bytes");
        std::vector<std::string> list;
        list.reserve(items);
        for (uint32_t i = 0; i < items; ++i) {
            if (end - q < 4)
                Fault("a list's string runs past the end of its record");
            const uint32_t len = LoadLE32(q);
            q += 4;
            if (len > size_t(end - q))
                Fault("a list's string of " + Number(len) + " bytes runs past the end of its record");
            if (VelaFilerOutput::HasHighBytes(q, len))
                list.push_back(AnsiToUtf8(std::string(q, len)));
            else
                list.emplace_back(q, len);
            q += len;
        }
        if (!list.empty())
            value = TVariant(std::move(list));
        break;
    }
    case vcBytes:
        if (n > 0)
            value = TVariant(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + n));
        break;
    default:
        break;  // an unknown code reads as Empty
    }
    return int(code);
}

// --- statements --------------------------------------------------------------------------------

void TVelaBinaryData::ReadHeader(TVelaStatement& st)
{
    st = TVelaStatement{};
    st.Kind = skOther;
    // Only a header record is a header: a record of a free kind is none.
    if (!Next())
        return;
    switch (FKind) {
    case rkDocument:
        st.Kind = skDocument;
        break;
    case rkClipboard:
        st.Kind = skClipboard;
        FSectionDepth = 1;
        return;
    case rkLibrary:
        st.Kind = skLibrary;
        break;
    default:
        return;
    }
    st.HasName = true;
    st.Name = GetString(0);
    FSectionDepth = 1;
}

bool TVelaBinaryData::ReadStatement(TVelaStatement& st)
{
    if (!Next())
        return false;
    st.HasName = false;
    st.Name = GetString(0);
    st.ClassName = {};
    st.ValueText = {};
    switch (FKind) {
    case rkObject:
        st.Kind = skObject;
        st.ClassName = GetString(1);
        FSectionDepth += FSectionDepth > 0;
        break;
    case rkValue:
        // A value record whose payload holds no type code carries no value: readers pass it by.
        st.Kind = FPayloadSize >= 4 ? skValue : skOther;
        break;
    case rkProperty:
        st.Kind = skProperty;
        FSectionDepth += FSectionDepth > 0;
        break;
    case rkEnd:
        st.Kind = skEnd;
        st.Name = {};
        if (FSectionDepth > 0 && --FSectionDepth == 0)
            TakeEndOfData();
        break;
    default:
        st.Kind = skOther;
        break;
    }
    return true;
}

TVelaValue TVelaBinaryData::ReadValue(const TVelaStatement&, bool)
{
    TVelaValue v;
    if (FKind != rkValue)
        return v;
    const int code = ReadValue(v.Value);
    v.Form = code == vcStrList ? vfStrList : code == vcBytes ? vfData : vfSimple;
    return v;
}

void TVelaBinaryData::SkipBlock()
{
    int level = 1;
    while (level > 0 && Next()) {
        const int step = FKind == rkEnd ? -1 : FKind == rkObject || FKind == rkProperty ? 1 : 0;
        level += step;
        if (FSectionDepth > 0)
            FSectionDepth += step;
    }
}

bool TVelaBinaryData::SkipIfBlock(std::string_view line)
{
    for (const char* kw : {kwDocument, kwClipboard, kwLibrary, kwObject, kwProperty})
        if (MatchesKeyword(line, kw)) {
            SkipBlock();
            return true;
        }
    return false;
}

// --- records as lines --------------------------------------------------------------------------

bool TVelaBinaryData::ReadLine(std::string& line)
{
    line.clear();
    if (!FLines.empty()) {
        line = std::move(FLines.front());
        FLines.pop_front();
        return true;
    }
    if (!Next())
        return false;
    const std::string_view name = GetString(0);
    switch (FKind) {
    case rkDocument:
        line.append(kwDocument).append(" ").append(name);
        return true;
    case rkClipboard:
        line = kwClipboard;
        return true;
    case rkLibrary:
        line.append(kwLibrary).append(" ").append(name);
        return true;
    case rkObject:
        line.append(kwObject).append(" ").append(name).append(": ").append(GetString(1));
        return true;
    case rkValue:
        RenderValue(name);
        line = std::move(FLines.front());
        FLines.pop_front();
        return true;
    case rkProperty:
        line.append(kwProperty).append(" ").append(name);
        return true;
    case rkEnd:
        line = kwEnd;
        return true;
    default:
        return FKind >= rkFree;  // free kinds are passed by as empty lines; others end the input
    }
}

// The value as the text form writes it: a value line, or the lines of a string list or of data.
void TVelaBinaryData::RenderValue(std::string_view name)
{
    TVariant v;
    const int code = ReadValue(v);
    std::string head = std::string(name) + " = ";
    if (code == vcStrList || v.Type() == TVarType::varStrArray) {
        if (v.Type() != TVarType::varStrArray) {
            FLines.push_back(head + "( )");
            return;
        }
        FLines.push_back(head + "(");
        const auto& items = v.AsStrArray();
        for (size_t i = 0; i < items.size(); ++i)
            FLines.push_back("'" + items[i] + (i + 1 == items.size() ? "' )" : "'"));
        return;
    }
    if (code == vcBytes || v.Type() == TVarType::varByteArray) {
        if (v.Type() != TVarType::varByteArray) {
            FLines.push_back(head + "{ }");
            return;
        }
        FLines.push_back(head + "{");
        const auto& bytes = v.AsByteArray();
        for (size_t i = 0; i < bytes.size(); i += 32) {
            std::string hex;
            for (size_t k = i; k < std::min(bytes.size(), i + 32); ++k)
                AppendHexByte(hex, bytes[k]);
            FLines.push_back(i + 32 >= bytes.size() ? hex + " }" : hex);
        }
        return;
    }
    switch (v.Type()) {
    case TVarType::varString:
        FLines.push_back(head + QuoteIfNeeded(v.StringRef()));
        return;
    case TVarType::varNull:
        FLines.push_back(head);
        return;
    default:
        FLines.push_back(head + v.AsString());
        return;
    }
}
