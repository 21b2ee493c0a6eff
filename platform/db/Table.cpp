/*
 * Moves a cursor over the records of an open table and hands out field text, leaving the file
 * format to the TTableData that OpenTableData picks. SetActive creates that object and the field
 * list; dropping it closes the table. FCurrent is a position among the shown records: FileIndex
 * turns it into a record index in the file, through FOrder when sorted or by stepping over hidden
 * deleted records otherwise, and PositionOf goes back. Moves go through GoTo, which only marks the
 * new record as unread, so FieldText fetches it when a field is first asked for.
 */
#include "platform/db/Table.h"

#include "platform/CodePage.h"
#include "platform/db/ByteSource.h"
#include "platform/db/DbError.h"
#include "platform/db/DbfTable.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/TableData.h"

#include <algorithm>
#include <cctype>

const char* FieldTypeName(TFieldType t)
{
    // Indexed by the enum's numeric value, so the names must stand in the order of those values.
    static const char* const names[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
        "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftLargeint", "ftTimeStamp"};
    size_t i = size_t(t);
    return i < std::size(names) ? names[i] : "ftUnknown";
}

// This and the next two read FData without a check, so the table must be open. The reference
// returned here ends with FData, when the table is closed or read again.
const std::string& TField::DisplayName() const { return FTable->FData->FieldDefs()[size_t(FIndex)].Name; }
TFieldType TField::DataType() const { return FTable->FData->FieldDefs()[size_t(FIndex)].DataType; }
int TField::Size() const { return FTable->FData->FieldDefs()[size_t(FIndex)].Size; }
std::string TField::AsString() const { return FTable->FieldText(FIndex); }

TField& TFields::operator[](int i)
{
    if (i < 0 || i >= Count())
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return FItems[size_t(i)];
}

TTable::TTable() = default;
TTable::~TTable() = default;

void TTable::SetTableName(const std::string& name)
{
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    FTableName = name;
}

void TTableData::ChooseCodePage(const TTableOptions& options, int named, const std::string& what)
{
    FCodePageFallback.clear();
    // A requested page that is not supported is passed over, and the table's own choice decides. A
    // negative named matches neither middle branch and takes the fallback with its note.
    if (options.CodePage > 0 && IsCodePageSupported(options.CodePage)) {
        FCodePage = options.CodePage;
    } else if (named == 0) {
        FCodePage = 1252;  // none named: the Windows ANSI page, as the platform's default driver
    } else if (named > 0 && IsCodePageSupported(named)) {
        FCodePage = named;
    } else {
        FCodePage = 1252;
        FCodePageFallback = "the table names an unknown code page (" + what + "); it is read as " + CodePageName(1252);
    }
}

void TTable::SetActive(bool value)
{
    if (value == Active())
        return;
    // All state is cleared before the opening below can raise, so a failed open leaves the table
    // closed, with no fields, order or current record.
    FFields.FItems.clear();
    FData.reset();
    DropOrder();
    FCurrent = -1;
    FLoaded = false;
    FBOF = FEOF = true;
    if (!value)
        return;
    if (FTableName.empty())
        throw EDatabaseError("Table name is empty");
    FData = OpenTableData(FTableName, FOptions);
    for (int i = 0; i < int(FData->FieldDefs().size()); ++i)
        FFields.FItems.emplace_back(*this, i);
    First();
}

void TTable::CheckOpens(const std::string& fileName, int codePage)
{
    if (fileName.empty())
        throw EDatabaseError("Table name is empty");
    TTableOptions options;
    options.CodePage = codePage;
    options.FindDeleted = false;
    // The returned object is dropped at once, which closes the table; only an exception gets out.
    OpenTableData(fileName, options);
}

void TTable::CheckActive() const
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

bool TTable::IsEmpty() const
{
    CheckActive();
    return ShownCount() == 0;
}

int TTable::RecordCount() const
{
    CheckActive();
    return ShownCount();
}

std::string TTable::MissingMemoFile() const
{
    CheckActive();
    return FData->MissingMemoFile();
}

std::string TTable::MemoFileDamage() const
{
    CheckActive();
    return FData->MemoFileDamage();
}

int TTable::MissingRecords() const
{
    CheckActive();
    return FData->MissingRecords();
}

int TTable::CodePage() const
{
    CheckActive();
    return FData->CodePage();
}

std::string TTable::CodePageFallback() const
{
    CheckActive();
    return FData->CodePageFallback();
}

void TTable::SetCodePage(int codePage)
{
    if (codePage == FOptions.CodePage)
        return;
    FOptions.CodePage = codePage;
    if (!Active())
        return;
    // Taken before FData goes, since FileIndex needs it and the sort order. The file index still
    // names the same record after reopening, when the order is gone.
    const int keep = FCurrent >= 0 ? FileIndex(FCurrent) : -1;
    // Field names are text too: the table is read again from its header.
    FData.reset();
    SetActive(true);
    if (keep >= 0)
        PlaceAt(keep);
}

bool TTable::HidesDeleted() const { return !FShowDeleted && !FData->DeletedRecords().empty(); }

int TTable::ShownCount() const
{
    // The direction is tested, not whether FOrder is empty, because a sorted table with no shown
    // records has an empty order too.
    return FSortDirection != TSortDirection::sdNone ? int(FOrder.size()) : FileOrderCount();
}

int TTable::FileOrderCount() const
{
    return FData->RecordCount() - (HidesDeleted() ? int(FData->DeletedRecords().size()) : 0);
}

// The position must lie in 0 to ShownCount() - 1; callers test FCurrent for -1 first.
int TTable::FileIndex(int position) const
{
    return FSortDirection != TSortDirection::sdNone ? FOrder[size_t(position)] : FileOrderIndex(position);
}

int TTable::FileOrderIndex(int position) const
{
    if (!HidesDeleted())
        return position;
    // The position-th record that is not deleted: before deleted[j] lie deleted[j] - j of them.
    const auto& del = FData->DeletedRecords();
    // Finds how many deleted records precede the wanted one. With records 1 and 3 of 5 deleted,
    // position 1 gives: del[1] - 1 = 2 is above 1, so hi = 1; del[0] - 0 = 1 is not, so lo = 1.
    // The result is 1 + 1 = 2, the second of the shown records 0, 2, 4.
    size_t lo = 0, hi = del.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (del[mid] - int(mid) > position)
            hi = mid;
        else
            lo = mid + 1;
    }
    return position + int(lo);
}

// Returns -1 for a record that is not shown. In file order the deleted records before it are
// subtracted: with 1 and 3 deleted, index 4 is position 2. Under a sort order this is a linear
// search.
int TTable::PositionOf(int fileIndex) const
{
    if (FSortDirection != TSortDirection::sdNone) {
        auto it = std::find(FOrder.begin(), FOrder.end(), fileIndex);
        return it == FOrder.end() ? -1 : int(it - FOrder.begin());
    }
    if (!HidesDeleted())
        return fileIndex;
    const auto& del = FData->DeletedRecords();
    auto it = std::lower_bound(del.begin(), del.end(), fileIndex);
    if (it != del.end() && *it == fileIndex)
        return -1;
    return fileIndex - int(it - del.begin());
}

void TTable::ShowAgainAt(int fileIndex)
{
    // The same position may now mean another record, and GoTo keeps the loaded one when the
    // position is unchanged, so both are reset first.
    FCurrent = -1;
    FLoaded = false;
    if (fileIndex >= 0)
        PlaceAt(fileIndex);
    else
        First();
}

void TTable::PlaceAt(int fileIndex)
{
    // The record that was current, or the first shown one after it.
    const int count = ShownCount();
    if (count == 0)
        return First();
    int pos = PositionOf(fileIndex);
    for (int i = fileIndex + 1; pos < 0 && i < FData->RecordCount(); ++i)
        pos = PositionOf(i);
    if (pos < 0)
        return Last();
    // SetRecNo clears both marks, or does nothing if already there; on the first record, First
    // then sets BOF as after opening.
    SetRecNo(pos + 1);
    if (pos == 0)
        First();
}

void TTable::DropOrder()
{
    FOrder.clear();
    // OrderBytes reports capacity, which clear alone would leave as it was.
    FOrder.shrink_to_fit();
    FSortField = -1;
    FSortDirection = TSortDirection::sdNone;
}

void TTable::SetShowDeleted(bool show)
{
    if (show == FShowDeleted)
        return;
    const int keep = Active() && FCurrent >= 0 ? FileIndex(FCurrent) : -1;
    FShowDeleted = show;
    if (!Active())
        return;
    DropOrder();
    ShowAgainAt(keep);
}

bool TTable::IsDeleted() const
{
    CheckActive();
    if (FCurrent < 0)
        return false;
    const auto& del = FData->DeletedRecords();
    // The search relies on DeletedRecords being ascending.
    return std::binary_search(del.begin(), del.end(), FileIndex(FCurrent));
}

int TTable::DeletedCount() const
{
    CheckActive();
    return int(FData->DeletedRecords().size());
}

int TTable::FileRecNo() const
{
    CheckActive();
    return FCurrent < 0 ? 0 : FileIndex(FCurrent) + 1;
}

void TTable::GoTo(int index)
{
    if (index != FCurrent) {
        FCurrent = index;
        FLoaded = false;
    }
}

void TTable::First()
{
    CheckActive();
    bool empty = ShownCount() == 0;
    GoTo(empty ? -1 : 0);
    FBOF = true;
    FEOF = empty;
}

void TTable::Last()
{
    CheckActive();
    bool empty = ShownCount() == 0;
    GoTo(empty ? -1 : ShownCount() - 1);
    FBOF = empty;
    FEOF = true;
}

void TTable::Next()
{
    CheckActive();
    // Arriving on the last record leaves EOF clear; only a further Next sets it, so a loop until
    // EOF still visits that record. In an empty table FCurrent is -1 and 0 < 0 fails, so EOF stays
    // set.
    if (FCurrent + 1 < ShownCount()) {
        GoTo(FCurrent + 1);
        FBOF = FEOF = false;
    } else {
        FEOF = true;
    }
}

void TTable::Prior()
{
    CheckActive();
    if (FCurrent > 0) {
        GoTo(FCurrent - 1);
        FBOF = FEOF = false;
    } else {
        FBOF = true;
    }
}

int TTable::RecNo() const
{
    CheckActive();
    return FCurrent + 1;
}

void TTable::SetRecNo(int value)
{
    CheckActive();
    if (value < 1 || value > ShownCount() || value - 1 == FCurrent)
        return;
    GoTo(value - 1);
    FBOF = FEOF = false;
}

std::string TTable::FieldText(int field)
{
    CheckActive();
    if (FCurrent < 0)
        return {};
    if (!FLoaded) {
        FData->ReadRecord(FileIndex(FCurrent));
        // Set only after ReadRecord returns, so a read that raises is tried again next time.
        FLoaded = true;
    }
    return FData->FieldText(field);
}

std::unique_ptr<TTableData> OpenTableData(const std::string& fileName, const TTableOptions& options)
{
    std::string ext;
    // Looking for the slash as well keeps a dot in a directory name from counting: "a.db/table"
    // has no extension.
    size_t dot = fileName.find_last_of("./");
    if (dot != std::string::npos && fileName[dot] == '.')
        ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "db")
        return OpenParadoxTable(fileName, options);
    if (ext == "dbf")
        return OpenDbfTable(fileName, options);
    // Any other name: a Paradox header has its fixed layout, a dBase header its version byte.
    {
        auto src = TByteSource::FromFile(fileName);
        if (LooksLikeParadox(*src))
            return OpenParadoxTable(fileName, options);
    }
    // Whatever is not recognised as Paradox ends here, with no dBase test beforehand.
    return OpenDbfTable(fileName, options);
}
