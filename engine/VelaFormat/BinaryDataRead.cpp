// Reading the binary form: records, their string items and the dictionary, and the values of value
// records. Every size, count, length and dictionary number comes from the stream and is checked
// against what the record and the stream still hold before it is used.
#include "VelaFormat/BinaryData.h"

#include "VelaFormat/Filer.h"
#include "VelaFormat/FilerOutput.h"
#include "VelaFormat/Keywords.h"
#include "VelaUtils/PoolAllocator.h"
#include "platform/CodePage.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

std::string Number(uint64_t v) { return std::to_string(v); }

}  // namespace

TVelaBinaryData::TVelaBinaryData(TVelaFiler& filer) : FFiler(filer) {}

// Puts the section back to where neither reading nor writing has begun, so that the next
// NextRecord or BeginRecord starts a new section. Both dictionaries go back too, since string
// numbers have a meaning only within one section. Lines still waiting in FLines are dropped.
void TVelaBinaryData::Reset()
{
    FMode = bdNone;
    FEnded = false;
    FSectionDepth = 0;
    FReadStrings.Reset();
    FWriteStrings.Reset();
    FKind = 0;
    FItemCount = 0;
    FPayload = nullptr;
    FPayloadSize = 0;
    FPayloadUnread = 0;
    FLines.clear();
}

// Does not return: if the filer's ReadError comes back, the throw ends the call. The callers rely
// on this, as they carry on after a failed check without a return of their own. What a, b and c
// mean depends on the fault; rfValueCut, for one, takes the type code, the bytes needed and the
// bytes held.
void TVelaBinaryData::Fault(TReadFault what, uint64_t a, uint64_t b, uint64_t c)
{
    std::string m;
    switch (what) {
    case rfHeaderCut:
        m = "the stream ends inside a record header";
        break;
    case rfRecordCut:
        m = "the stream ends inside a record";
        break;
    case rfShorterThanHeader:
        m = "a record of " + Number(a) + " bytes is shorter than its header";
        break;
    case rfPastStream:
        m = "a record of " + Number(a) + " bytes is longer than the rest of the stream";
        break;
    case rfTooManyItems:
        m = "a record of " + Number(a) + " bytes cannot hold its " + Number(b) + " strings";
        break;
    case rfItemPastRecord:
        m = "a string item runs past the end of its record";
        break;
    case rfSizeCodeZero:
        m = "a string item of size code 0";
        break;
    case rfTextPastRecord:
        m = "a string of " + Number(a) + " bytes runs past the end of its record";
        break;
    case rfNoSuchEntry:
        m = "a reference to string " + Number(a) + " of a dictionary of " + Number(b);
        break;
    case rfDictionaryFull:
        m = "the string dictionary grows beyond " + Number(TVelaBinaryDictionary::kLimit) + " entries";
        break;
    case rfTrimWithoutCount:
        m = "a dictionary trim record without its count";
        break;
    case rfValueCut:
        m = "a value of type " + Number(a) + " needs " + Number(b) + " bytes, its record holds " + Number(c);
        break;
    case rfInt64:
        m = "64-bit integer values are not supported";
        break;
    case rfListCount:
        m = "a list of " + Number(a) + " strings in " + Number(b) + " bytes";
        break;
    case rfListItemPastRecord:
        m = "a list's string runs past the end of its record";
        break;
    case rfListTextPastRecord:
        m = "a list's string of " + Number(a) + " bytes runs past the end of its record";
        break;
    }
    m.insert(0, "Stream read error: ");
    FFiler.ReadError(m);
    throw EReadError(m);  // for a filer whose ReadError returns
}

// Runs on the slow path of NextRecord, while no section is being read or after one has ended. The
// first call turns an unused object into a reading one and asks for the stream size once. Later
// calls only tell whether the section still goes on, so reading past its end keeps giving false.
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

namespace {

// The step by which a buffer for a record of a stream of unknown size grows at least.
constexpr size_t kGatherStep = size_t(1) << 20;

// Empties a buffer, giving back the memory of a huge record that came before.
void Restart(std::vector<char>& buffer)
{
    // clear() alone would keep the capacity, so a buffer that has grown beyond 1 MiB is swapped
    // with an empty one. Smaller buffers keep their memory for the next record.
    if (buffer.capacity() > kGatherStep)
        std::vector<char>().swap(buffer);
    buffer.clear();
}

}  // namespace

// Appends the next n bytes of the stream to the buffer, refilling the filer's buffer as often as
// needed. False means that the stream ended first; the bytes that came before the end have then
// been consumed and appended.
bool TVelaBinaryData::Gather(std::vector<char>& into, size_t n)
{
    TVelaFiler& f = FFiler;
    if (FStreamSize > 0)
        into.reserve(into.size() + n);  // checked against the rest of the stream: it is there
    while (n > 0) {
        if (f.FPos >= f.FFill && !f.Fill())
            return false;
        const size_t take = std::min(n, f.FFill - f.FPos);
        // With no stream size to check against, n may be far more than the stream holds, so memory
        // grows with the bytes that really arrive. With 8 bytes gathered and 100 MiB wanted the
        // buffer grows by 1 MiB; with 10 MiB gathered it grows by 5 MiB.
        if (into.capacity() - into.size() < take)
            into.reserve(into.size() + std::max(take, std::min(n, std::max(kGatherStep, into.size() / 2))));
        const char* from = f.FBuffer.get() + f.FPos;
        into.insert(into.end(), from, from + take);
        f.FPos += take;
        n -= take;
    }
    return true;
}

// The slow path of NextRecord, for a record that does not lie whole in the filer's buffer. Header
// and string items are copied to FGathered, while the payload stays in the stream and is only
// counted in FPayloadUnread, so a large value that nobody asks for is never stored. Returns null
// when the stream ends before the record's first byte; an end anywhere later is a fault.
const char* TVelaBinaryData::GatherRecord()
{
    TVelaFiler& f = FFiler;
    // A clean end lies between records.
    if (f.FPos >= f.FFill && !f.Fill())
        return nullptr;
    Restart(FGathered);
    if (!Gather(FGathered, kRecordHeaderSize))
        Fault(rfHeaderCut);
    // The size counts the whole record, header included. A smaller number would make the
    // subtraction below wrap round to a huge body.
    const uint32_t size = LoadLE32(FGathered.data() + 4);
    if (size < kRecordHeaderSize)
        Fault(rfShorterThanHeader, size);
    const size_t body = size - kRecordHeaderSize;
    // Position already stands behind the header here, so the body is what is compared with the
    // rest. A stream of unknown size skips this check and meets its end in Gather.
    if (FStreamSize > 0 && int64_t(body) > FStreamSize - f.Position())
        Fault(rfPastStream, size);
    const uint16_t count = LoadLE16(FGathered.data() + 2);
    if (size_t(count) * 2 > body)
        Fault(rfTooManyItems, size, count);
    FPayloadUnread = body - GatherItems(count, body);
    return FGathered.data();
}

// Copies the items one after another and returns how many bytes of the body they take. It only
// finds where each item ends: dictionary numbers are checked and texts are taken later, when
// ReadItems goes over the gathered copy. Each length is held against the body before its bytes are
// fetched.
size_t TVelaBinaryData::GatherItems(uint16_t count, size_t body)
{
    size_t used = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (body - used < 2)
            Fault(rfItemPastRecord);
        if (!Gather(FGathered, 2))
            Fault(rfRecordCut);
        const uint8_t flags = uint8_t(FGathered[FGathered.size() - 2]);
        const unsigned code = flags & sfSizeMask;
        if (code == 0)
            Fault(rfSizeCodeZero);
        // One byte of the number has been gathered together with the flags, so numberBytes - 1 are
        // still to come. For a text of 300 bytes with size code 2, one more byte is fetched, used
        // grows by 3 and then by 300.
        const size_t numberBytes = code == 1 ? 1 : code == 2 ? 2 : 4;
        if (body - used < 1 + numberBytes)
            Fault(rfItemPastRecord);
        if (!Gather(FGathered, numberBytes - 1))
            Fault(rfRecordCut);
        // Taken from the buffer's end only after the last Gather, because appending may move the
        // buffer.
        const char* num = FGathered.data() + FGathered.size() - numberBytes;
        const uint32_t number = code == 1 ? uint8_t(num[0]) : code == 2 ? LoadLE16(num) : LoadLE32(num);
        used += 1 + numberBytes;
        if (!(flags & sfReference)) {
            if (number > body - used)
                Fault(rfTextPastRecord, number);
            if (!Gather(FGathered, number))
                Fault(rfRecordCut);
            used += number;
        }
    }
    return used;
}

// Gives the payload of the current record, fetching it from the stream the first time if
// GatherRecord left it there. It goes to a buffer of its own, so that item texts that still point
// into FGathered stay valid. Further calls for the same record return the same pointer.
const char* TVelaBinaryData::Payload()
{
    if (FPayloadUnread > 0) [[unlikely]] {
        Restart(FPayloadBytes);
        const size_t n = FPayloadUnread;
        // Cleared before the bytes are taken, so that NextRecord does not skip them a second time.
        FPayloadUnread = 0;
        if (!Gather(FPayloadBytes, n))
            Fault(rfRecordCut);
        FFiler.LoadProgress();
        FPayload = FPayloadBytes.data();
    }
    return FPayload;
}

// Moves the stream past a payload that was not asked for. Without this the next header would be
// read from the middle of the value.
void TVelaBinaryData::PassPayload()
{
    const size_t n = FPayloadUnread;
    FPayloadUnread = 0;
    if (!FFiler.SkipBytes(n))
        Fault(rfRecordCut);
}

// Takes one text and returns the position behind it. A text for the dictionary is appended there
// and gets the next number, so texts must be taken in stream order for later references to hit the
// right entry. A text marked as not for the dictionary gets no number; it is a view into the
// record or, once converted, into FConverted.
const char* TVelaBinaryData::ReadText(const char* p, const char* end, uint8_t flags, uint32_t length,
                                      std::string_view& item, uint16_t count)
{
    if (length > size_t(end - p))
        Fault(rfTextPastRecord, length);
    std::string_view text(p, length);
    const bool high = VelaFilerOutput::HasHighBytes(text.data(), text.size());
    if (flags & sfNotForDictionary) {
        if (high) {
            // Reserved for the whole record, so that the texts already taken stay where they are.
            FConverted.reserve(count);
            FConverted.push_back(AnsiToUtf8(std::string(text)));
            text = FConverted.back();
        }
        item = text;
    } else {
        // Checked before the append, so the dictionary never holds more than kLimit entries; the
        // writer keeps to the same limit by sending trims.
        if (FReadStrings.Count() >= TVelaBinaryDictionary::kLimit)
            Fault(rfDictionaryFull);
        item = high ? FReadStrings.Append(AnsiToUtf8(std::string(text))) : FReadStrings.Append(text);
    }
    return p + length;
}

// Decodes the items of a record into FItems and returns where the payload begins. FItems only
// grows, so FItemCount tells how many of its entries belong to this record. An item with size code
// 1 and the number 5 that is no reference takes 2 + 5 = 7 bytes.
[[gnu::always_inline]] inline const char* TVelaBinaryData::ReadItems(const char* p, const char* const end, uint16_t count)
{
    if (FItems.size() < count)
        FItems.resize(count);
    std::string_view* const items = FItems.data();
    if (!FConverted.empty())
        FConverted.clear();
    for (uint16_t i = 0; i < count; ++i) {
        // An item is its flags, a number of 1, 2 or 4 bytes and, for a text, the text.
        if (end - p < 2)
            Fault(rfItemPastRecord);
        const uint8_t flags = uint8_t(p[0]);
        uint32_t number;
        switch (flags & sfSizeMask) {
        case 1:
            number = uint8_t(p[1]);
            p += 2;
            break;
        case 2:
            if (end - p < 3)
                Fault(rfItemPastRecord);
            number = LoadLE16(p + 1);
            p += 3;
            break;
        case 3:
            if (end - p < 5)
                Fault(rfItemPastRecord);
            number = LoadLE32(p + 1);
            p += 5;
            break;
        default:
            Fault(rfSizeCodeZero);
        }
        if (flags & sfReference) {
            // The count is taken at this very item, so a reference may name a text that an earlier
            // item of the same record has just added.
            if (number >= FReadStrings.Count())
                Fault(rfNoSuchEntry, number, FReadStrings.Count());
            items[i] = FReadStrings[number];
        } else {
            p = ReadText(p, end, flags, number, items[i], count);
        }
    }
    FItemCount = count;
    return p;
}

// Moves to the next record and leaves its kind, items and payload in the fields. Trim records are
// applied to the dictionary and still handed on as records; the end-of-data record gives false, as
// does the end of the stream. Item texts may point into the filer's buffer or FGathered, so they
// serve only until the next record is read.
[[gnu::always_inline]] inline bool TVelaBinaryData::NextRecord()
{
    if (FMode != bdReading || FEnded) [[unlikely]] {
        if (!StartReading())
            return false;
    }
    if (FPayloadUnread > 0) [[unlikely]]
        PassPayload();
    // Cleared before anything can return, so that after the end no items or payload of the
    // previous record seem to be there.
    FItemCount = 0;
    FPayloadSize = 0;
    // Most records lie whole in the filer's buffer: they are decoded where they lie.
    TVelaFiler& f = FFiler;
    const char* rec = f.FBuffer.get() + f.FPos;
    const size_t avail = f.FFill - f.FPos;
    uint32_t size;
    const char* end;
    // The size is loaded only when a whole header is in the buffer. A record that is cut off by
    // the buffer's end, or whose size is too small, goes to GatherRecord, which tells a clean end,
    // a cut and a bad size apart.
    if (avail >= kRecordHeaderSize && (size = LoadLE32(rec + 4)) <= avail && size >= kRecordHeaderSize) [[likely]] {
        f.FPos += size;
        end = rec + size;
    } else {
        rec = GatherRecord();
        if (!rec)
            return false;
        size = LoadLE32(rec + 4);
        end = rec + FGathered.size();  // the payload, if any, is still in the stream
    }
    FKind = LoadLE16(rec);
    const uint16_t count = LoadLE16(rec + 2);
    // Every item takes two bytes at least: the count is checked before anything is made for it.
    if (size_t(count) * 2 > size - kRecordHeaderSize)
        Fault(rfTooManyItems, size, count);
    f.LoadProgress();
    FPayload = count ? ReadItems(rec + kRecordHeaderSize, end, count) : rec + kRecordHeaderSize;
    // Of the two parts one is always zero: a record in the filer's buffer has nothing unread, and
    // a gathered one ends with its last item.
    FPayloadSize = size_t(end - FPayload) + FPayloadUnread;
    if (FKind == rkTrim || FKind == rkEndOfData) [[unlikely]]
        return TakeSectionRecord();
    return true;
}

// Handles the two kinds that steer the section itself. The end of data hands the filer back to
// text and makes all further reading return false. A trim carries the number of entries to drop
// and must be applied before the next record, whose references count on it.
bool TVelaBinaryData::TakeSectionRecord()
{
    if (FKind == rkEndOfData) {
        if (FPayloadUnread > 0)
            PassPayload();  // the text after the section begins behind the record
        FEnded = true;
        FFiler.SetBinary(false);
        return false;
    }
    if (FPayloadSize < 4)
        Fault(rfTrimWithoutCount);
    const uint32_t n = LoadLE32(Payload());
    const uint32_t have = FReadStrings.Count();
    // At least one entry stays, because the writer sends an empty string as a reference to entry
    // 0. With 10 entries a trim of 4 leaves 6, and a trim of 10 or more leaves 1.
    FReadStrings.TrimTo(n >= have ? 1 : have - n);
    return true;
}

bool TVelaBinaryData::Next() { return NextRecord(); }

// Called when the outermost block closes, since a caller that has seen its last end has no reason
// to ask for another record. It never faults over what follows: when the bytes do not match it
// returns with the position unchanged, and a later NextRecord deals with them.
void TVelaBinaryData::TakeEndOfData()
{
    // Only the record as this form writes it, whole in the buffer: anything else stays unread.
    TVelaFiler& f = FFiler;
    if (FPayloadUnread > 0)
        PassPayload();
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

// Here n counts the bytes behind the type code. Data bytes have no count of their own and take the
// whole rest of the payload. A list is a count followed by a length and a text for each string.
// Empty data and empty lists come back as an Empty variant, so only the type code tells them from
// a value that is not there.
TVariant TVelaBinaryData::DecodeArray(uint32_t code, const char* p, size_t n)
{
    if (code == vcBytes) {
        if (n == 0)
            return TVariant();
        return TVariant(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + n));
    }
    if (n < 4)
        return TVariant();  // no count: an empty list
    const uint32_t items = LoadLE32(p);
    const char* q = p + 4;
    const char* const end = p + n;
    // Each string takes at least the four bytes of its length, which bounds the count before
    // memory is reserved for it. With n = 24 there are 20 bytes behind the count, so 5 strings at
    // most.
    if (items > size_t(end - q) / 4)
        Fault(rfListCount, items, n);
    if (items == 0)
        return TVariant();
    // The strings are read into the holder that the value and its property share.
    auto holder = std::allocate_shared<std::vector<std::string>>(TPoolAllocator<std::vector<std::string>>());
    std::vector<std::string>& list = *holder;
    list.reserve(items);
    for (uint32_t i = 0; i < items; ++i) {
        if (end - q < 4)
            Fault(rfListItemPastRecord);
        const uint32_t len = LoadLE32(q);
        q += 4;
        if (len > size_t(end - q))
            Fault(rfListTextPastRecord, len);
        if (VelaFilerOutput::HasHighBytes(q, len))
            list.push_back(AnsiToUtf8(std::string(q, len)));
        else
            list.emplace_back(q, len);
        q += len;
    }
    return TVariant(std::shared_ptr<const std::vector<std::string>>(std::move(holder)));
}

// The payload is a four-byte type code and then the value. typeCode becomes -1 when there is not
// even a code, which callers can tell from vcEmpty. A payload that is too short for its type is a
// fault; bytes beyond what the type needs are ignored.
[[gnu::always_inline]] inline TVariant TVelaBinaryData::DecodeValue(int& typeCode)
{
    typeCode = -1;
    if (FPayloadSize < 4)
        return TVariant();
    const char* const payload = Payload();
    const char* p = payload + 4;
    const size_t n = FPayloadSize - 4;
    const uint32_t code = LoadLE32(payload);
    typeCode = int(code);
    auto need = [&](size_t bytes) {
        if (n < bytes) [[unlikely]]
            Fault(rfValueCut, code, bytes, n);
    };
    switch (code) {
    case vcEmpty:
        return TVariant();
    case vcNull:
        return TVariant::Null();
    case vcShortint:
        need(1);
        // The cast through int8_t keeps the sign: the byte FF reads as -1 here and as 255 for
        // vcByte.
        return TVariant(int32_t(int8_t(*p)));
    case vcByte:
        need(1);
        return TVariant(int32_t(uint8_t(*p)));
    case vcSmallint:
        need(2);
        return TVariant(int32_t(int16_t(LoadLE16(p))));
    case vcWord:
        need(2);
        return TVariant(int32_t(LoadLE16(p)));
    case vcInteger:
        need(4);
        return TVariant(int32_t(LoadLE32(p)));
    case vcLongWord:
        // As the unsigned value it is, not the signed integer of the same bits.
        need(4);
        return TVariant(LoadLE32(p));
    case vcBoolean:
        need(4);
        return TVariant(LoadLE32(p) != 0);
    case vcSingle: {
        need(4);
        float v;
        // Copied rather than read through a float pointer, because the payload may begin at any
        // address.
        std::memcpy(&v, p, 4);
        return TVariant(double(v));
    }
    case vcDouble:
    case vcDate: {
        need(8);
        double v;
        std::memcpy(&v, p, 8);
        return TVariant(v);
    }
    case vcCurrency:
        need(8);
        // Currency is an integer in ten-thousandths: 12345 becomes 1.2345.
        return TVariant(double(int64_t(LoadLE64(p))) / 10000.0);
    case vcInt64:
        Fault(rfInt64);
    case vcString:
        need(4);
        // The payload does not hold the text itself but the index of the record's string item that
        // does; PutString writes 1, the item behind the name.
        return TVariant(GetString(LoadLE32(p)));
    case vcStrList:
    case vcBytes:
        return DecodeArray(code, p, n);
    default:
        return TVariant();  // an unknown code reads as Empty
    }
}

int TVelaBinaryData::ReadValue(TVariant& value)
{
    int code;
    value = DecodeValue(code);
    return code;
}

// --- statements --------------------------------------------------------------------------------

void TVelaBinaryData::ReadHeader(TVelaStatement& st)
{
    // The kind stays skOther when there is no record or the record is no header, and the section
    // depth is then not set.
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
    // The header opens the outermost block. From here ReadStatement adds one for an object or
    // property and takes one off for an end, so header, object, end, end gives 1, 2, 1, 0.
    FSectionDepth = 1;
}

bool TVelaBinaryData::ReadStatement(TVelaStatement& st)
{
    if (!NextRecord())
        return false;
    st.HasName = false;
    st.Name = GetString(0);
    st.ClassName = {};
    st.ValueText = {};
    switch (FKind) {
    case rkObject:
        st.Kind = skObject;
        st.ClassName = GetString(1);
        // Adds one only inside a section that began with ReadHeader; a depth of 0 stays 0, and
        // then no end is taken for the section's last.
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
        // At depth 0 the block that the header opened is closed, so the end-of-data record is
        // taken at once and the filer stands at the text behind the section.
        if (FSectionDepth > 0 && --FSectionDepth == 0)
            TakeEndOfData();
        break;
    default:
        st.Kind = skOther;
        break;
    }
    return true;
}

// Decodes the current record, so it must be called before the next statement is read. The form
// comes from the type code and not from the variant, which keeps an empty list a list and empty
// data data.
TVelaValue TVelaBinaryData::ReadValue(const TVelaStatement&, bool)
{
    if (FKind != rkValue)
        return {};
    int code;
    TVelaValue v{DecodeValue(code)};
    v.Form = code == vcStrList ? vfStrList : code == vcBytes ? vfData : vfSimple;
    return v;
}

// Expects that the record that opened the block has been read, hence the level of 1, and stops
// behind the matching end or where the section ends. Blocks inside are counted, and payloads are
// passed without being decoded. The same steps go into FSectionDepth, so that ReadStatement still
// knows the last end afterwards.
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

// --- records as lines --------------------------------------------------------------------------

bool TVelaBinaryData::ReadLine(std::string& line)
{
    line.clear();
    // One value record may make several lines. Those left over are handed out before the next
    // record is read.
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
        // RenderValue puts at least one line in the queue on each of its paths, so front() has
        // something to return.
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
    // Both tests are needed: an empty list has the code but an Empty variant, and is written as a
    // single line with "( )".
    if (code == vcStrList || v.Type() == TVarType::varStrArray) {
        if (v.Type() != TVarType::varStrArray) {
            FLines.push_back(head + "( )");
            return;
        }
        FLines.push_back(head + "(");
        const auto& items = v.AsStrArray();
        // The closing bracket stands on the line of the last string: a list x of a and b gives "x
        // = (", "'a'" and "'b' )".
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
        // 32 bytes go on a line and the brace closes the last one: 40 bytes make a line of 32 and
        // a line of 8 with " }".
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
