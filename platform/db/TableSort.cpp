// Sorting a table: an index of record numbers beside it, the file untouched.
//
// Each shown record gets a key of 12 bytes while the index is built: the first 8 bytes of its
// value in an order that compares as an unsigned number, and its record index. Records whose
// keys tie are compared on their whole values, read again. The index kept afterwards is 4
// bytes a record; building it takes 16 at the peak.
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

#pragma pack(push, 4)
struct TSortKey {
    uint64_t Prefix;
    int32_t Index;
};
#pragma pack(pop)
static_assert(sizeof(TSortKey) == 12);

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

uint64_t TextKey(const std::string& s)
{
    // The first bytes of the UTF-8 text, big-endian: byte order is code point order.
    uint64_t k = 0;
    for (size_t i = 0; i < 8; ++i)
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

uint64_t KeyOf(const TValue& v, bool number)
{
    if (!v.Readable)
        return kUnreadable;
    if (!number)
        return TextKey(v.Text);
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
        FCurrent = -1;
        FLoaded = false;
        if (keep >= 0)
            PlaceAt(keep);
        else
            First();
        return true;
    }
    const bool number = IsNumberField(FFields[field].DataType());

    // The shown records in the file's order, whatever order is set now.
    const int count = FileOrderCount();
    std::vector<TSortKey> keys(static_cast<size_t>(count));
    const int step = std::max(1, count / 100);
    for (int p = 0; p < count; ++p) {
        if (progress && p % step == 0 && !progress(p, count))
            return false;
        const int index = FileOrderIndex(p);
        keys[size_t(p)] = {KeyOf(ReadValue(*FData, index, field), number), index};
    }
    FLoaded = false;

    // Ties on the key are settled on the whole values; equal values keep the file's order in
    // both directions.
    const bool descending = direction == TSortDirection::sdDescending;
    auto less = [&](const TSortKey& a, const TSortKey& b) {
        if (a.Prefix != b.Prefix)
            return descending ? a.Prefix > b.Prefix : a.Prefix < b.Prefix;
        // Texts whose first 8 bytes agree, all of them set: the rest decides.
        if (!number && (a.Prefix & 0xFF) != 0) {
            TValue va = ReadValue(*FData, a.Index, field), vb = ReadValue(*FData, b.Index, field);
            if (va.Text != vb.Text)
                return descending ? va.Text > vb.Text : va.Text < vb.Text;
        }
        return a.Index < b.Index;
    };
    std::sort(keys.begin(), keys.end(), less);
    if (progress && !progress(count, count))
        return false;

    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = keys[size_t(i)].Index;
    keys.clear();
    keys.shrink_to_fit();
    FOrder = std::move(order);
    FSortField = field;
    FSortDirection = direction;
    FCurrent = -1;
    FLoaded = false;
    if (keep >= 0)
        PlaceAt(keep);
    else
        First();
    return true;
}
