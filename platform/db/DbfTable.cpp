#include "platform/db/DbfTable.h"

#include "platform/CodePage.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfMemo.h"
#include "platform/db/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>

namespace {

struct TDbfField {
    char Type = 'C';
    int Offset = 0;   // in the record, after the deletion flag
    int Length = 0;
    int Decimals = 0;
    int NullBit = -1; // Visual FoxPro: bit in _NullFlags set when the value is null
    int VarBit = -1;  // Visual FoxPro: bit set when a varchar is shorter than its field
};

uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t Be64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

bool AllBytes(const std::string& s, char c) { return s.find_first_not_of(c) == std::string::npos; }

class TDbfTable : public TTableData {
public:
    TDbfTable(std::unique_ptr<TByteSource> table, std::unique_ptr<TByteSource> memo, const TTableOptions& options);
    int RecordCount() const override { return FRecordCount; }
    void ReadRecord(int index) override;
    std::string FieldText(int field) override;

private:
    [[noreturn]] void Fail(const std::string& fault) const;
    bool IsVisualFoxPro() const { return FVersion == 0x30 || FVersion == 0x31 || FVersion == 0x32; }
    bool IsFoxPro() const { return IsVisualFoxPro() || FVersion == 0xF5 || FVersion == 0xFB; }
    bool IsDBase7() const { return (FVersion & 0x07) == 4; }
    bool IsMemoType(char t) const;
    TFieldType TypeOf(const TDbfField& f) const;
    bool NullFlag(int bit) const;
    std::string Text(const TDbfField& f, std::string_view raw) const;
    std::string NumberText(std::string_view raw) const;
    std::string MemoText(const TDbfField& f, std::string_view raw) const;
    void ReadBytes(int index, int count, char* into) const;
    void FindDeletedRecords();

    std::unique_ptr<TByteSource> FSource;
    std::unique_ptr<TDbfMemo> FMemo;
    unsigned char FVersion = 0;
    int FHeaderSize = 0;
    int FRecordSize = 0;
    int FRecordCount = 0;
    std::vector<TDbfField> FFields;   // the visible fields, parallel to FFieldDefs
    int FNullFlagsOffset = -1;        // Visual FoxPro's hidden _NullFlags field
    int FNullFlagsLength = 0;
    std::string FRecord;
    // Records read ahead for a walk through the table: FAheadCount records from FAheadFirst.
    std::string FAhead;
    int FAheadFirst = 0;
    int FAheadCount = 0;
    int FLastRead = -2;
};

void TDbfTable::Fail(const std::string& fault) const
{
    throw EDatabaseError("Cannot open table \"" + BaseName(FSource->Name()) + "\": " + fault);
}

bool TDbfTable::IsMemoType(char t) const
{
    // 'B' is a memo reference except in Visual FoxPro, where it is an 8-byte double inside the
    // record.
    return t == 'M' || t == 'G' || t == 'P' || t == 'W' || (t == 'B' && !IsVisualFoxPro());
}

TDbfTable::TDbfTable(std::unique_ptr<TByteSource> table, std::unique_ptr<TByteSource> memo,
                     const TTableOptions& options)
    : FSource(std::move(table))
{
    const int64_t fileSize = FSource->Size();
    if (fileSize == 0)
        Fail("the file is empty");
    if (fileSize < 32)
        Fail("the file is too short to be a dBase table (" + std::to_string(fileSize) + " bytes)");
    unsigned char head[32];
    FSource->ReadAt(0, head, sizeof head);
    FVersion = head[0];
    if (FVersion == 0x02)
        Fail("dBase II tables are not supported");
    const int kind = FVersion & 0x07;
    if (!(kind == 3 || kind == 4 || IsFoxPro()))
        Fail("it is not a dBase table (its first byte, 0x" + FormatHex(std::string(1, char(FVersion))) +
             ", names no dBase version)");
    uint32_t count = Le32(head + 4);
    FHeaderSize = Le16(head + 8);
    FRecordSize = Le16(head + 10);

    const int descStart = IsDBase7() ? 68 : 32;
    const int descSize = IsDBase7() ? 48 : 32;
    if (FHeaderSize < descStart + 1 || FHeaderSize > fileSize)
        Fail("it is not a dBase table (its header size, " + std::to_string(FHeaderSize) + ", does not fit the file)");
    if (FRecordSize < 1)
        Fail("its record size is 0");
    std::string header(size_t(FHeaderSize), '\0');
    FSource->ReadAt(0, header.data(), FHeaderSize);
    auto h = reinterpret_cast<const unsigned char*>(header.data());

    if (IsDBase7()) {
        std::string driver(header.data() + 32, 32);
        driver = driver.substr(0, driver.find('\0'));
        std::string printable;
        for (char c : TrimRight(driver))
            printable += c >= 0x20 && c < 0x7F ? c : '?';
        ChooseCodePage(options, DbfCodePageFromDriverName(TrimRight(driver)), "language driver \"" + printable + "\"");
    } else {
        ChooseCodePage(options, DbfCodePageFromDriverId(head[29]),
                       "language driver 0x" + FormatHex(std::string(1, char(head[29]))));
    }

    // Field descriptors run to the 0x0D terminator; some writers leave it out, so the header
    // size bounds them as well.
    std::vector<TDbfField> all;
    std::vector<std::string> names;
    std::vector<int> flags;
    for (int p = descStart; p + descSize <= FHeaderSize && h[p] != 0x0D; p += descSize) {
        TDbfField f;
        const int nameLen = IsDBase7() ? 32 : 11;
        std::string name(header.data() + p, size_t(nameLen));
        name = TrimRight(name.substr(0, name.find('\0')));
        f.Type = char(std::toupper(h[p + (IsDBase7() ? 32 : 11)]));
        f.Length = h[p + (IsDBase7() ? 33 : 16)];
        f.Decimals = h[p + (IsDBase7() ? 34 : 17)];
        // A file that only starts like a table has no field names or types of dBase's.
        const bool nameOk = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        });
        if (!nameOk || !std::strchr("CNFDLMGPWBOI+YT@VQ0X", f.Type) || f.Type == 0)
            Fail("it is not a dBase table (its field descriptors are not dBase's)");
        if (f.Length == 0)
            Fail("field \"" + CodePageToUtf8(name, FCodePage) + "\" has length 0");
        all.push_back(f);
        names.push_back(name);
        flags.push_back(IsVisualFoxPro() ? h[p + 18] : 0);
    }
    // FoxPro and Clipper keep the high byte of a long character field's size in its decimal
    // count; other writers leave junk there. Whichever reading fills the record is the one.
    auto total = [&](bool extended) {
        int sum = 1;  // the deletion flag
        for (const auto& f : all)
            sum += f.Length + (extended && f.Type == 'C' ? f.Decimals << 8 : 0);
        return sum;
    };
    const int plain = total(false), extended = total(true);
    // Some writers leave the deletion flag out of the record size; the file's length tells.
    if (plain == FRecordSize + 1 && int64_t(FHeaderSize) + int64_t(Le32(head + 4)) * plain <= fileSize)
        FRecordSize = plain;
    bool useExtended = plain != FRecordSize && (extended == FRecordSize || plain > FRecordSize);
    if ((useExtended ? extended : plain) > FRecordSize)
        Fail("its fields take " + std::to_string(plain) + " bytes but its records only " + std::to_string(FRecordSize));
    int offset = 1;
    for (auto& f : all) {
        if (f.Type == 'C') {
            if (useExtended)
                f.Length += f.Decimals << 8;
            f.Decimals = 0;
        }
        f.Offset = offset;
        offset += f.Length;
    }

    // Visual FoxPro numbers the null and varchar bits of its _NullFlags field in field order.
    int bit = 0;
    bool hasMemo = false;
    for (size_t i = 0; i < all.size(); ++i) {
        TDbfField& f = all[i];
        if (f.Type == '0') {
            if (names[i] == "_NullFlags" || (flags[i] & 0x01)) {
                FNullFlagsOffset = f.Offset;
                FNullFlagsLength = f.Length;
            }
            continue;  // system field: never shown
        }
        if (IsVisualFoxPro() && (f.Type == 'V' || f.Type == 'Q'))
            f.VarBit = bit++;
        if (IsVisualFoxPro() && (flags[i] & 0x02))
            f.NullBit = bit++;
        hasMemo = hasMemo || IsMemoType(f.Type);
        FFields.push_back(f);
        TFieldDef def;
        def.Name = CodePageToUtf8(names[i], FCodePage);
        def.DataType = TypeOf(f);
        def.Size = f.Length;
        FFieldDefs.push_back(def);
    }
    if (FFields.empty())
        Fail("it has no fields");

    const int64_t room = (fileSize - FHeaderSize) / FRecordSize;
    if (count > uint32_t(INT_MAX))
        Fail("its header announces " + std::to_string(count) + " records, more than a table can hold");
    // A truncated table shows the whole records it holds; the others are counted as missing.
    if (int64_t(count) > room)
        FMissingRecords = int(int64_t(count) - room);
    FRecordCount = int(std::min<int64_t>(count, room));

    if (hasMemo) {
        if (!memo) {
            FMissingMemoFile = CompanionName(BaseName(FSource->Name()), IsFoxPro() ? ".fpt" : ".dbt");
        } else {
            try {
                FMemo = std::make_unique<TDbfMemo>(std::move(memo), IsFoxPro());
            } catch (const EDatabaseError& e) {
                FMemoFileDamage = e.what();  // the table opens; its memo cells say so
            }
        }
    }
    if (options.FindDeleted)
        FindDeletedRecords();
}

void TDbfTable::ReadBytes(int index, int count, char* into) const
{
    FSource->ReadAt(int64_t(FHeaderSize) + int64_t(index) * FRecordSize, into, int64_t(count) * FRecordSize);
}

void TDbfTable::FindDeletedRecords()
{
    // One pass in large reads: only the first byte of each record counts.
    const int chunk = std::max(1, (1 << 20) / FRecordSize);
    std::string buf;
    for (int first = 0; first < FRecordCount; first += chunk) {
        const int n = std::min(chunk, FRecordCount - first);
        buf.resize(size_t(n) * size_t(FRecordSize));
        ReadBytes(first, n, buf.data());
        for (int i = 0; i < n; ++i)
            if (buf[size_t(i) * size_t(FRecordSize)] == '*')
                FDeleted.push_back(first + i);
    }
}

TFieldType TDbfTable::TypeOf(const TDbfField& f) const
{
    switch (f.Type) {
    case 'C': case 'V': return TFieldType::ftString;
    // Nine digits stay below the 32-bit limit of 2147483647, but ten could pass it, so wider
    // columns count as floating point. NumberText works from the stored digits in both cases.
    case 'N': case 'F': return f.Decimals == 0 && f.Length <= 9 ? TFieldType::ftInteger : TFieldType::ftFloat;
    case 'D': return TFieldType::ftDate;
    case 'T': case '@': return TFieldType::ftDateTime;
    case 'L': return TFieldType::ftBoolean;
    case 'M': return TFieldType::ftMemo;
    case 'G': return TFieldType::ftDBaseOle;
    case 'P': return TFieldType::ftGraphic;
    case 'W': return TFieldType::ftBlob;
    case 'B': return IsVisualFoxPro() ? TFieldType::ftFloat : TFieldType::ftBlob;
    case 'O': return TFieldType::ftFloat;
    case 'I': return TFieldType::ftInteger;
    case '+': return TFieldType::ftAutoInc;
    case 'Y': return TFieldType::ftCurrency;
    case 'Q': return TFieldType::ftVarBytes;
    default: return TFieldType::ftUnknown;
    }
}

void TDbfTable::ReadRecord(int index)
{
    FRecord.resize(size_t(FRecordSize));
    // Reads that go forward by a few records at a time (a walk, or a run of a sort) read ahead.
    const bool walking = index > FLastRead && index <= FLastRead + 16;
    FLastRead = index;
    if (walking && !(index >= FAheadFirst && index < FAheadFirst + FAheadCount)) {
        // A walk through the table (find, sort, CSV) reads ahead in large blocks.
        FAheadFirst = index;
        FAheadCount = std::min(std::max(1, (256 << 10) / FRecordSize), FRecordCount - index);
        FAhead.resize(size_t(FAheadCount) * size_t(FRecordSize));
        ReadBytes(index, FAheadCount, FAhead.data());
    }
    if (index >= FAheadFirst && index < FAheadFirst + FAheadCount)
        std::memcpy(FRecord.data(), FAhead.data() + size_t(index - FAheadFirst) * size_t(FRecordSize), size_t(FRecordSize));
    else
        ReadBytes(index, 1, FRecord.data());
}

bool TDbfTable::NullFlag(int bit) const
{
    // A field without such a bit has -1 and a table without _NullFlags has offset -1; both read as
    // not set.
    if (bit < 0 || FNullFlagsOffset < 0 || bit / 8 >= FNullFlagsLength)
        return false;
    // Bits count from the lowest of each byte: bit 10 is bit 2 of byte 1.
    return (static_cast<unsigned char>(FRecord[size_t(FNullFlagsOffset + bit / 8)]) >> (bit % 8)) & 1;
}

std::string TDbfTable::FieldText(int field)
{
    const TDbfField& f = FFields[size_t(field)];
    if (NullFlag(f.NullBit))
        return {};
    return Text(f, std::string_view(FRecord).substr(size_t(f.Offset), size_t(f.Length)));
}

std::string TDbfTable::NumberText(std::string_view raw) const
{
    std::string s = TrimBoth(raw, kPadding);
    // dBase IV writes a lone point for an unset number, and writers fill a field with stars
    // when the number did not fit: both read as no value, as other readers read them.
    if (s.empty() || s == "." || s == "-" || s == "+" || AllBytes(s, '*'))
        return {};
    // Commas: a lone one is a decimal comma ("1,55"); before a point they group thousands
    // ("1,200.00").
    if (size_t comma = s.find(','); comma != std::string::npos) {
        const size_t point = s.find('.');
        if (point == std::string::npos && s.find(',', comma + 1) == std::string::npos)
            s[comma] = '.';
        else if (point != std::string::npos && point > s.find_last_of(','))
            s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    }
    // A plain decimal (sign, digits, at most one point) is kept as written; anything else must
    // parse as a number, and is shown in its shortest form.
    const size_t signs = s[0] == '-' || s[0] == '+' ? 1 : 0;
    const std::string_view digits = std::string_view(s).substr(signs);
    const size_t dot = digits.find('.');
    const bool plain = !digits.empty() && digits != "." &&
                       std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
                       (dot == std::string_view::npos || digits.find('.', dot + 1) == std::string_view::npos);
    if (!plain) {
        double v = 0;
        auto r = std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), s.data() + s.size(), v);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) ||
            s.find_first_of("eE") == std::string::npos)
            throw EDatabaseError("Field value \"" + CodePageToUtf8(s, FCodePage) + "\" of table \"" +
                                 BaseName(FSource->Name()) + "\" is not a number");
        return FormatDouble(v);
    }
    // The stored digits are what the writer meant, so they are kept as they are ("12.50" stays,
    // no binary rounding shows up); only the form is tidied: "+5" and "0012" read "5" and "12",
    // ".5" reads "0.5", "-0.00" reads "0.00".
    std::string_view whole = digits.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    const bool zero = whole.empty() && frac.find_first_not_of('0') == std::string_view::npos;
    std::string text = s[0] == '-' && !zero ? "-" : "";
    if (whole.empty())
        text += '0';
    else
        text += whole;
    if (!frac.empty()) {
        text += '.';
        text += frac;
    }
    return text;
}

std::string TDbfTable::MemoText(const TDbfField& f, std::string_view raw) const
{
    uint32_t block = 0;
    if (f.Length == 4) {
        block = Le32(reinterpret_cast<const unsigned char*>(raw.data()));
    } else {
        std::string digits = TrimBoth(raw, kPadding);
        if (digits.empty())
            return {};
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), block);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
            throw EDatabaseError("Memo reference \"" + digits + "\" of table \"" + BaseName(FSource->Name()) +
                                 "\" is not a block number");
    }
    if (block == 0)
        return {};
    switch (f.Type) {
    case 'M': {
        if (!FMemo && !FMemoFileDamage.empty())
            throw EMemoDamaged(FMemoFileDamage);
        if (!FMemo)
            throw EMemoFileMissing("Memo file \"" + FMissingMemoFile + "\" of table \"" + BaseName(FSource->Name()) +
                                   "\" is missing");
        // dBase's memo editor marks the lines it wrapped itself with a soft return (0x8D 0x0A);
        // they are not the writer's line breaks.
        std::string text = FMemo->Read(block);
        for (size_t at; (at = text.find("\x8D\n")) != std::string::npos;)
            text.erase(at, 2);
        return NormalizeLineBreaks(CodePageToUtf8(text, FCodePage));
    }
    case 'G': return "(OLE)";
    case 'P': return "(PICTURE)";
    default: return "(BLOB)";
    }
}

std::string TDbfTable::Text(const TDbfField& f, std::string_view raw) const
{
    auto u = reinterpret_cast<const unsigned char*>(raw.data());
    switch (f.Type) {
    case 'C':
        return NormalizeLineBreaks(CodePageToUtf8(TrimmedRight(raw, kPadding), FCodePage));
    case 'V': {
        size_t len = raw.size();
        if (NullFlag(f.VarBit))
            len = std::min<size_t>(u[raw.size() - 1], raw.size() - 1);
        return NormalizeLineBreaks(CodePageToUtf8(TrimmedRight(raw.substr(0, len), kPadding), FCodePage));
    }
    case 'N': case 'F':
        return NumberText(raw);
    case 'D': {
        std::string s = TrimBoth(raw, kPadding);
        if (s.empty() || AllBytes(s, '0'))
            return {};
        int y = 0, m = 0, d = 0;
        bool ok = s.size() == 8 && s.find_first_not_of("0123456789") == std::string::npos;
        if (ok) {
            auto digits = [&](size_t at, size_t n) {
                int v = 0;
                for (size_t k = at; k < at + n; ++k)
                    v = v * 10 + (s[k] - '0');
                return v;
            };
            y = digits(0, 4);
            m = digits(4, 2);
            d = digits(6, 2);
            static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            ok = y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1] &&
                 !(m == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)));
        }
        if (!ok)
            throw EDatabaseError("Field value \"" + CodePageToUtf8(s, FCodePage) + "\" of table \"" +
                                 BaseName(FSource->Name()) + "\" is not a date");
        s.insert(6, 1, '-');
        s.insert(4, 1, '-');
        return s;
    }
    case 'L':
        switch (raw.empty() ? ' ' : raw[0]) {
        case 'T': case 't': case 'Y': case 'y': return "True";
        case 'F': case 'f': case 'N': case 'n': return "False";
        default: return {};  // '?' or blank: not set
        }
    case 'M': case 'G': case 'P': case 'W':
        return MemoText(f, raw);
    case 'B':
        if (!IsVisualFoxPro())
            return MemoText(f, raw);
        [[fallthrough]];
    case 'O':
        if (raw.size() == 8) {
            double v;
            if (f.Type == 'O') {
                // dBase 7 stores doubles big-endian with the sign bit flipped (negative ones
                // wholly inverted), so that they sort as bytes; all zero bytes mean no value.
                uint64_t bits = Be64(u);
                if (bits == 0)
                    return {};
                bits = bits & 0x8000000000000000ull ? bits ^ 0x8000000000000000ull : ~bits;
                std::memcpy(&v, &bits, 8);
            } else {
                std::memcpy(&v, u, 8);  // Visual FoxPro: little-endian
            }
            return f.Decimals > 0 ? FormatFixed(v, f.Decimals) : FormatDouble(v);
        }
        break;
    case 'I': case '+':
        if (raw.size() == 4) {
            if (IsVisualFoxPro())
                return std::to_string(int32_t(Le32(u)));
            // dBase 7: big-endian with the sign bit flipped; zero bytes mean no value.
            uint32_t bits = uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
            if (bits == 0)
                return {};
            return std::to_string(int32_t(bits ^ 0x80000000u));
        }
        break;
    case 'Y':
        if (raw.size() == 8) {
            // Currency: a 64-bit count of ten-thousandths, shown with at least two decimals.
            int64_t v = int64_t(uint64_t(Le32(u)) | uint64_t(Le32(u + 4)) << 32);
            uint64_t a = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%llu.%04llu", v < 0 ? "-" : "", (unsigned long long)(a / 10000),
                          (unsigned long long)(a % 10000));
            std::string text = buf;
            for (int i = 0; i < 2 && text.back() == '0'; ++i)
                text.pop_back();
            return text;
        }
        break;
    case 'T':
        if (raw.size() == 8) {
            int32_t julian = int32_t(Le32(u));
            int32_t ms = int32_t(Le32(u + 4));
            if (julian == 0 && ms == 0)
                return {};
            std::string s = FormatDayAndTime(JulianToDayNumber(julian), ms);
            if (s.empty())
                throw EDatabaseError("Field value of table \"" + BaseName(FSource->Name()) + "\" is not a date and time");
            return s;
        }
        break;
    case '@':
        if (raw.size() == 8) {
            // Milliseconds since 0001-01-01 less one day, as a double. Writers differ in whether
            // they flip the sign bit like other dBase 7 numbers; timestamps are never negative,
            // so a set top bit can only be the flipped form.
            uint64_t bits = Be64(u);
            if (bits == 0)
                return {};
            if (bits & 0x8000000000000000ull)
                bits ^= 0x8000000000000000ull;
            double v;
            std::memcpy(&v, &bits, 8);
            if (!(v >= 0 && v < 1e15))
                throw EDatabaseError("Field value of table \"" + BaseName(FSource->Name()) + "\" is not a date and time");
            int64_t ms = int64_t(v);
            std::string s = FormatDayAndTime(ms / 86400000, ms % 86400000);
            if (s.empty())
                throw EDatabaseError("Field value of table \"" + BaseName(FSource->Name()) + "\" is not a date and time");
            return s;
        }
        break;
    case 'Q': {
        size_t len = raw.size();
        if (NullFlag(f.VarBit))
            len = std::min<size_t>(u[raw.size() - 1], raw.size() - 1);
        return FormatHex(std::string(raw.substr(0, len)));
    }
    default:
        break;
    }
    // An unknown type, or a known one with a size it never has: the bytes as text.
    return CodePageToUtf8(TrimmedRight(raw, kPadding), FCodePage);
}

}  // namespace

std::unique_ptr<TTableData> OpenDbfTable(std::unique_ptr<TByteSource> table, std::unique_ptr<TByteSource> memo,
                                         const TTableOptions& options)
{
    return std::make_unique<TDbfTable>(std::move(table), std::move(memo), options);
}

std::unique_ptr<TTableData> OpenDbfTable(const std::string& fileName, const TTableOptions& options)
{
    auto table = TByteSource::FromFile(fileName);
    unsigned char version = 0;
    table->ReadSome(0, &version, 1);
    bool foxPro = version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
    std::string memoName = foxPro ? FindCompanionFile(fileName, {".fpt", ".dbt"}) : FindCompanionFile(fileName, {".dbt", ".fpt"});
    std::unique_ptr<TByteSource> memo;
    if (!memoName.empty())
        memo = TByteSource::FromFile(memoName);
    return OpenDbfTable(std::move(table), std::move(memo), options);
}
