/*
 * Opens a Paradox table through pxlib and turns the fields of its current record into display
 * text. The header is read and checked first, then pxlib opens the same source as a stdio stream,
 * and both must agree on the table's shape. ReadRecord fills one record buffer, and FieldText
 * decodes from that buffer, so a record has to be read before its fields are asked for. Memo text
 * comes from the record itself or from the blob file, whose absence or damage is raised when such
 * a cell is read and not when the table opens.
 */
#include "platform/db/ParadoxTable.h"

#include "platform/CodePage.h"
#include "platform/db/DbError.h"
#include "platform/db/ParadoxBlob.h"
#include "platform/db/ValueText.h"

extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// pxlib reports errors through a callback; we keep the last message for our exception.
struct TPxErrors {
    std::string Last;
};

// data is the TPxErrors handed to PX_new3. Warnings are dropped so that they cannot replace the
// message of a real error.
void PxError(pxdoc_t*, int type, const char* msg, void* data)
{
    if (type != PX_Warning && data && msg)
        static_cast<TPxErrors*>(data)->Last = msg;
}
// A zero size is raised to 1, because calloc and realloc may return null for 0 and that would look
// like running out of memory.
void* PxAlloc(pxdoc_t*, size_t size, const char*) { return std::calloc(1, size ? size : 1); }
void* PxRealloc(pxdoc_t*, void* mem, size_t size, const char*) { return std::realloc(mem, size ? size : 1); }
void PxFree(pxdoc_t*, void* mem) { std::free(mem); }

uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool AllZero(const unsigned char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// Paradox stores numbers big-endian with the sign bit flipped so that they sort as bytes;
// negative doubles are inverted whole. All zero bytes mean no value.
double PxDouble(const unsigned char* p)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | p[i];
    // A set top bit marks a value that is not negative: 1.0 is stored as BFF0000000000000 and
    // becomes 3FF0000000000000. -1.0 is stored as 400FFFFFFFFFFFFF and is inverted whole to
    // BFF0000000000000.
    bits = bits & 0x8000000000000000ull ? bits ^ 0x8000000000000000ull : ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
// Stored 80 00 00 05 gives 5 and 7F FF FF FF gives -1.
int32_t PxLong(const unsigned char* p) { return int32_t(Be32(p) ^ 0x80000000u); }
int16_t PxShort(const unsigned char* p) { return int16_t(uint16_t(p[0] << 8 | p[1]) ^ 0x8000u); }

TFieldType PxType(unsigned char t)
{
    switch (t) {
    case 0x01: return TFieldType::ftString;
    case 0x02: return TFieldType::ftDate;
    case 0x03: return TFieldType::ftSmallint;
    case 0x04: return TFieldType::ftInteger;
    case 0x05: return TFieldType::ftCurrency;
    case 0x06: return TFieldType::ftFloat;
    case 0x09: return TFieldType::ftBoolean;
    case 0x0C: return TFieldType::ftMemo;
    case 0x0D: return TFieldType::ftBlob;
    case 0x0E: return TFieldType::ftFmtMemo;
    case 0x0F: return TFieldType::ftParadoxOle;
    case 0x10: return TFieldType::ftGraphic;
    case 0x14: return TFieldType::ftTime;
    case 0x15: return TFieldType::ftDateTime;
    case 0x16: return TFieldType::ftAutoInc;
    case 0x17: return TFieldType::ftBCD;
    case 0x18: return TFieldType::ftBytes;
    default: return TFieldType::ftUnknown;
    }
}

// The blob kinds have adjacent codes, so a range test covers the same five types that Text leaves
// to BlobText.
bool IsBlobType(unsigned char t) { return t >= 0x0C && t <= 0x10; }

// BCD: a head byte (top bit set for positive numbers, the low six bits the decimal count)
// and 32 packed digits, complemented for negative numbers. Shown like any number: no leading
// zeros, no trailing zeros after the point. A nibble above 9 is damage: the digits stop there.
std::string BcdText(const unsigned char* p)
{
    const bool negative = !(p[0] & 0x80);
    // Six bits can say up to 63; the cap keeps 32 - decimals from going negative in the substr
    // calls below.
    const int decimals = std::min(p[0] & 0x3F, 32);
    std::string digits;
    for (int i = 0; i < 32; ++i) {
        unsigned char b = negative ? uint8_t(~p[1 + i / 2]) : p[1 + i / 2];
        int nibble = i % 2 ? b & 15 : b >> 4;
        if (nibble > 9) {
            // Filling up to 32 digits keeps the decimal point in place when the digits stop early.
            digits.append(size_t(32 - i), '0');
            break;
        }
        digits += char('0' + nibble);
    }
    std::string whole = digits.substr(0, size_t(32 - decimals));
    std::string frac = digits.substr(size_t(32 - decimals));
    // When the whole part is all zeros the search returns npos, and min turns that into erasing
    // everything. With 2 decimals, digits ending in 12350 split into 123 and 50 and come out as
    // 123.5.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    frac = TrimRight(frac, "0");
    std::string s = (whole.empty() ? "0" : whole) + (frac.empty() ? "" : "." + frac);
    // A negative value whose digits are all zero is shown without a sign.
    return negative && s != "0" ? "-" + s : s;
}

// Owns the pxlib document and the stream beneath it. FDoc holds the address of FErrors, so the
// object must stay where it was built. Release runs in the destructor's body, while FSource still
// exists.
class TParadoxTable : public TTableData {
public:
    TParadoxTable(std::unique_ptr<TByteSource> table, std::unique_ptr<TByteSource> blobs, const TTableOptions& options);
    ~TParadoxTable() override;
    int RecordCount() const override { return FHeader.NumRecords; }
    void ReadRecord(int index) override;
    std::string FieldText(int field) override;

private:
    std::string Text(const TPxFieldInfo& f, const unsigned char* p) const;
    std::string BlobText(const TPxFieldInfo& f, const unsigned char* p) const;
    std::string ValueError(const std::string& what) const;
    void Release();

    std::unique_ptr<TByteSource> FSource;
    std::unique_ptr<TParadoxBlobFile> FBlobs;
    TPxHeader FHeader;
    TPxErrors FErrors;
    std::FILE* FFile = nullptr;
    pxdoc_t* FDoc = nullptr;
    std::string FRecord;
};

TParadoxTable::TParadoxTable(std::unique_ptr<TByteSource> table, std::unique_ptr<TByteSource> blobs,
                             const TTableOptions& options)
    : FSource(std::move(table))
{
    // Everything pxlib would trust is checked first; it sees only files that pass.
    FHeader = ReadParadoxHeader(*FSource);
    const std::string file = BaseName(FSource->Name());
    // Has to precede the loop, which converts the field names with FCodePage.
    ChooseCodePage(options, FHeader.CodePage, "code page " + std::to_string(FHeader.CodePage));
    bool hasBlobs = false;
    for (const auto& f : FHeader.Fields) {
        FFieldDefs.push_back({CodePageToUtf8(f.Name, FCodePage), PxType(f.Type), f.Size});
        hasBlobs = hasBlobs || IsBlobType(f.Type);
    }
    // Without its blob file the table still opens: only the memos kept there cannot be read.
    if (hasBlobs) {
        if (blobs) {
            try {
                FBlobs = std::make_unique<TParadoxBlobFile>(std::move(blobs));
            } catch (const EDatabaseError& e) {
                FMemoFileDamage = e.what();  // the table opens; its blob cells say so
            }
        } else
            FMissingMemoFile = CompanionName(file, ".mb");
    }
    FFile = FSource->OpenStdio();
    if (!FFile)
        throw EDatabaseError("Cannot open table \"" + file + "\"");
    FDoc = PX_new3(PxError, PxAlloc, PxRealloc, PxFree, &FErrors);
    if (!FDoc || PX_open_fp(FDoc, FFile) < 0) {
        // Copied before Release, since closing the document could report through the same
        // callback.
        std::string why = FErrors.Last.empty() ? "it cannot be read" : FErrors.Last;
        Release();  // the destructor does not run for a constructor that throws
        throw EDatabaseError("Cannot open table \"" + file + "\": " + why);
    }
    // FieldText applies offsets from FHeader to bytes that pxlib writes into a buffer of
    // FHeader.RecordSize; a different record size would overrun that buffer or misplace the
    // fields.
    if (PX_get_num_records(FDoc) != FHeader.NumRecords || PX_get_num_fields(FDoc) != int(FHeader.Fields.size()) ||
        PX_get_recordsize(FDoc) != FHeader.RecordSize) {
        Release();
        throw EDatabaseError("Cannot open table \"" + file + "\": its header is inconsistent");
    }
}

TParadoxTable::~TParadoxTable() { Release(); }

void TParadoxTable::Release()
{
    // The document is closed before the stream it reads from. Resetting both pointers makes a
    // repeated call do nothing.
    if (FDoc) {
        PX_close(FDoc);
        PX_delete(FDoc);
        FDoc = nullptr;
    }
    if (FFile) {
        std::fclose(FFile);
        FFile = nullptr;
    }
}

void TParadoxTable::ReadRecord(int index)
{
    // The buffer must have its full size before pxlib writes into it, and clearing it keeps the
    // previous record's bytes from showing through.
    FRecord.assign(size_t(FHeader.RecordSize), '\0');
    int deleted = 0;
    pxdatablockinfo_t info{};
    FErrors.Last.clear();
    // index counts from 0, while the message counts records from 1.
    if (!PX_get_record2(FDoc, index, FRecord.data(), &deleted, &info))
        throw EDatabaseError("Table \"" + BaseName(FSource->Name()) + "\": record " + std::to_string(index + 1) +
                             " cannot be read" + (FErrors.Last.empty() ? "" : ": " + FErrors.Last));
}

std::string TParadoxTable::ValueError(const std::string& what) const
{
    // Builds the message without throwing; callers pass the noun that completes "is not".
    return "Field value of table \"" + BaseName(FSource->Name()) + "\" is not " + what;
}

std::string TParadoxTable::FieldText(int field)
{
    // field is a zero-based index, not checked here. FFieldDefs was filled in the same order, so
    // one index serves both lists.
    const TPxFieldInfo& f = FHeader.Fields[size_t(field)];
    return Text(f, reinterpret_cast<const unsigned char*>(FRecord.data()) + f.Offset);
}

std::string TParadoxTable::BlobText(const TPxFieldInfo& f, const unsigned char* p) const
{
    // The header check refuses blob fields under 10 bytes, so leader is never negative. With Size
    // 20 the leader takes bytes 0 to 9, the offset starts at byte 10 and the length at byte 14.
    const int leader = f.Size - 10;
    const uint32_t offset = Le32(p + leader);
    const uint32_t length = Le32(p + leader + 4);
    if (length == 0)
        return {};
    // These kinds return a marker before the blob file is needed, so they display even when it is
    // missing or damaged.
    switch (f.Type) {
    case 0x0D: return "(BLOB)";
    case 0x0E: return "(FMTMEMO)";  // formatted text in the word processor's own binary form
    case 0x0F: return "(OLE)";
    case 0x10: return "(GRAPHIC)";
    default: break;
    }
    std::string data;
    if (offset == 0) {
        // Short memos live wholly in the record's leader.
        if (length > uint32_t(leader))
            throw EDatabaseError(ValueError("a memo: its reference is broken"));
        data.assign(reinterpret_cast<const char*>(p), length);
    } else {
        // FBlobs is null in both cases, so damage is tested first; otherwise a damaged file would
        // be reported as missing.
        if (!FBlobs && !FMemoFileDamage.empty())
            throw EMemoDamaged(FMemoFileDamage);
        if (!FBlobs)
            throw EMemoFileMissing("Memo file \"" + FMissingMemoFile + "\" of table \"" + BaseName(FSource->Name()) +
                                   "\" is missing");
        data = FBlobs->Read(offset, length);
    }
    // The explicit length makes the view hold the NUL itself; built from the bare literal it would
    // be empty and trim nothing.
    data = TrimRight(data, std::string_view("\0", 1));
    return NormalizeLineBreaks(CodePageToUtf8(data, FCodePage));
}

std::string TParadoxTable::Text(const TPxFieldInfo& f, const unsigned char* p) const
{
    switch (f.Type) {
    case 0x01: {
        const char* s = reinterpret_cast<const char*>(p);
        // A value that fills the field has no terminator, so the search for one stops at f.Size.
        return NormalizeLineBreaks(CodePageToUtf8(TrimRight(std::string(s, strnlen(s, size_t(f.Size)))), FCodePage));
    }
    case 0x02:
        // Blank has to be caught before decoding: four zero bytes would otherwise become
        // -2147483648.
        if (AllZero(p, 4))
            return {};
        if (std::string s = FormatDayNumber(PxLong(p)); !s.empty())
            return s;
        throw EDatabaseError(ValueError("a date"));
    case 0x03:
        return AllZero(p, 2) ? std::string() : std::to_string(PxShort(p));
    case 0x04: case 0x16:
        // A stored zero is 80 00 00 00 and shows as 0, which keeps it distinct from a blank field.
        return AllZero(p, 4) ? std::string() : std::to_string(PxLong(p));
    case 0x05:
        return AllZero(p, 8) ? std::string() : FormatFixed(PxDouble(p), 2);
    case 0x06:
        return AllZero(p, 8) ? std::string() : FormatDouble(PxDouble(p));
    case 0x09:
        // Three states: 0 is blank, 0x80 is false, and any other byte counts as true.
        return p[0] == 0 ? std::string() : p[0] == 0x80 ? "False" : "True";
    case 0x14:
        if (AllZero(p, 4))
            return {};
        // A day has 86400000 milliseconds, so 86399999 is the last time accepted.
        if (int32_t ms = PxLong(p); ms >= 0 && ms < 86400000)
            return FormatTimeOfDay(ms);
        throw EDatabaseError(ValueError("a time"));
    case 0x15: {
        // Milliseconds; divided by a day they give the same day numbers as dates.
        if (AllZero(p, 8))
            return {};
        double v = PxDouble(p);
        // The bounds also turn away NaN, for which both comparisons fail, and keep the cast to
        // int64_t within range. A value of 176400000 splits into day 2 and 3600000 ms, one hour
        // past midnight.
        if (v >= 0 && v < 1e15) {
            int64_t ms = int64_t(v);
            if (std::string s = FormatDayAndTime(ms / 86400000, ms % 86400000); !s.empty())
                return s;
        }
        throw EDatabaseError(ValueError("a date and time"));
    }
    case 0x17:
        return AllZero(p, 17) ? std::string() : BcdText(p);
    case 0x18:
        return FormatHex(std::string(reinterpret_cast<const char*>(p), size_t(f.Size)));
    // The header check refuses unknown types, so what arrives here is a memo or another blob kind.
    default:
        return BlobText(f, p);
    }
}

}  // namespace

// Takes ownership of both sources. blobs may be null: the table opens, and reading a memo kept in
// the blob file then raises EMemoFileMissing.
std::unique_ptr<TTableData> OpenParadoxTable(std::unique_ptr<TByteSource> table, std::unique_ptr<TByteSource> blobs,
                                             const TTableOptions& options)
{
    return std::make_unique<TParadoxTable>(std::move(table), std::move(blobs), options);
}

std::unique_ptr<TTableData> OpenParadoxTable(const std::string& fileName, const TTableOptions& options)
{
    auto table = TByteSource::FromFile(fileName);
    std::string blobName = FindCompanionFile(fileName, {".mb"});
    // An empty name means no companion was found and is passed on as null, leaving the constructor
    // to note the missing file.
    return OpenParadoxTable(std::move(table), blobName.empty() ? nullptr : TByteSource::FromFile(blobName), options);
}
