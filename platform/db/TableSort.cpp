// Sorting a table: an index of record numbers beside it, the file untouched.
//
// Text sorts without regard to case, in the order of its characters' code points.
// Each shown record gets a key of 12 bytes while the index is built: 8 bytes of its value in
// an order that compares as an unsigned number, and its record index. A run of records whose
// keys tie on 8 bytes of text is sorted again on the next 8 bytes of their values, read again,
// until the values end or differ; equal values keep the file's order. The index is then packed
// into the same memory, 4 bytes a record: the sort takes 12 bytes a record beside the table,
// and a few bytes a level of its runs.
#include "platform/db/Table.h"

#include "platform/db/DbError.h"
#include "platform/db/TableData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool IsNumberField(TFieldType t)
{
    switch (t) {
    case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord: case TFieldType::ftFloat:
    case TFieldType::ftCurrency: case TFieldType::ftBCD: case TFieldType::ftAutoInc: case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

// Three 32-bit words, so that the packed index can take the same memory.
struct TSortKey {
    uint32_t High, Low;
    int32_t Index;
    uint64_t Prefix() const { return uint64_t(High) << 32 | Low; }
    void SetPrefix(uint64_t p)
    {
        High = uint32_t(p >> 32);
        Low = uint32_t(p);
    }
};
static_assert(sizeof(TSortKey) == 12 && alignof(TSortKey) == alignof(int32_t));

// A value that cannot be read sorts first, then empty values, then the others.
constexpr uint64_t kUnreadable = 0;
constexpr uint64_t kEmptyNumber = 1;

uint64_t NumberKey(double v)
{
    // Doubles as unsigned integers in their numeric order; 0 and 1 stay free for the markers.
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    bits = bits & 0x8000000000000000ull ? ~bits : bits | 0x8000000000000000ull;
    return std::max<uint64_t>(bits, 2);
}

uint64_t TextKey(const std::string& s, size_t from = 0)
{
    // Bytes of the UTF-8 text, big-endian: byte order is code point order.
    uint64_t k = 0;
    for (size_t i = from; i < from + 8; ++i)
        k = k << 8 | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    return k;
}

struct TValue {
    bool Readable = true;
    std::string Text;
};

TValue ReadValue(TTableData& data, int index, int field)
{
    TValue v;
    try {
        data.ReadRecord(index);
        v.Text = data.FieldText(field);
    } catch (const EDatabaseError&) {
        v.Readable = false;
    }
    return v;
}

double ParseNumber(const std::string& s, bool& ok)
{
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    ok = r.ec == std::errc() && r.ptr == s.data() + s.size();
    return v;
}

// Text compares without regard to case: its folded form.
uint64_t FoldedKey(const std::string& text, size_t from, std::string& folded)
{
    FoldCase(text, folded);
    return TextKey(folded, from);
}

uint64_t KeyOf(const TValue& v, bool number, std::string& folded)
{
    if (!v.Readable)
        return kUnreadable;
    if (!number)
        return FoldedKey(v.Text, 0, folded);
    if (v.Text.empty())
        return kEmptyNumber;
    bool ok;
    double d = ParseNumber(v.Text, ok);
    return ok ? NumberKey(d) : kEmptyNumber;
}

}  // namespace

bool TTable::SortBy(int field, TSortDirection direction, const TTableProgress& progress)
{
    CheckActive();
    if (field < 0 || field >= FFields.Count())
        throw EListError("List index out of bounds (" + std::to_string(field) + ")");
    const int keep = FCurrent >= 0 ? FileIndex(FCurrent) : -1;
    if (direction == TSortDirection::sdNone) {
        DropOrder();
        ShowAgainAt(keep);
        return true;
    }
    const bool number = IsNumberField(FFields[field].DataType());

    // The shown records in the file's order, whatever order is set now. The keys live in a
    // buffer of 32-bit words that becomes the index.
    const int count = FileOrderCount();
    // The walk reads other records into the table's record buffer: the current one is read
    // again when asked for, also when the walk is cancelled.
    FLoaded = false;
    std::string folded;
    std::vector<int32_t> buffer(static_cast<size_t>(count) * 3);
    auto* keys = reinterpret_cast<TSortKey*>(buffer.data());
    const int step = std::max(1, count / 100);
    for (int p = 0; p < count; ++p) {
        if (progress && p % step == 0 && !progress(p, count))
            return false;
        const int index = FileOrderIndex(p);
        keys[p].SetPrefix(KeyOf(ReadValue(*FData, index, field), number, folded));
        keys[p].Index = index;
    }
    FLoaded = false;

    const bool descending = direction == TSortDirection::sdDescending;
    auto less = [descending](const TSortKey& a, const TSortKey& b) {
        if (a.Prefix() != b.Prefix())
            return descending ? a.Prefix() > b.Prefix() : a.Prefix() < b.Prefix();
        return a.Index < b.Index;  // equal values keep the file's order in both directions
    };
    std::sort(keys, keys + count, less);
    // Runs of texts that agree on all 8 bytes taken so far: the next 8 decide, then the next.
    // Each level scans its range for runs as it goes, so that what is pending stays one frame
    // a level, however many runs there are.
    struct TLevel {
        int Begin, End;
        size_t From;  // the bytes of the values the keys hold now
        int Next;     // where the scan for runs goes on
    };
    std::vector<TLevel> levels = {{0, count, 0, 0}};
    while (!levels.empty()) {
        TLevel& level = levels.back();
        if (number || level.Next >= level.End) {
            levels.pop_back();
            continue;
        }
        const int i = level.Next;
        int j = i + 1;
        while (j < level.End && keys[j].Prefix() == keys[i].Prefix())
            ++j;
        level.Next = j;
        if (j - i < 2 || (keys[i].Low & 0xFF) == 0)
            continue;  // one record, or texts that ended within these bytes: equal
        const size_t from = level.From + 8;
        // In the run the records are in the file's order, so they are read front to back.
        for (int k = i; k < j; ++k)
            keys[k].SetPrefix(FoldedKey(ReadValue(*FData, keys[k].Index, field).Text, from, folded));
        std::sort(keys + i, keys + j, less);
        levels.push_back({i, j, from, i});
    }
    FLoaded = false;
    if (progress && !progress(count, count))
        return false;

    // The index takes the keys' memory: entry i lands before key i is overwritten.
    for (int i = 0; i < count; ++i)
        buffer[size_t(i)] = keys[i].Index;
    buffer.resize(static_cast<size_t>(count));
    FOrder = std::move(buffer);
    FSortField = field;
    FSortDirection = direction;
    ShowAgainAt(keep);
    return true;
}
