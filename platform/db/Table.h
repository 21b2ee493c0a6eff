// TTable: a table file opened by name, walked record by record, its fields read as text.
// Paradox (.db) and dBase (.dbf) files; records are read only when they become current.
//
// Cursor rules, as the window relies on them:
// - Opening makes the first record current with BOF set; EOF is set too when the table is empty.
// - Next on the last record and Prior on the first do not move; they set EOF and BOF.
// - First sets BOF, Last sets EOF; any move to another record clears both.
// - RecNo counts from 1 (0 in an empty table). Setting it to a number outside the table does
//   nothing; setting it to the current record leaves BOF and EOF as they are.
// - Deleted dBase records are hidden unless ShowDeleted is set; shown, IsDeleted marks them.
// - RecNo is the position in what is walked: the records shown, in the sort order when one is
//   set (an index of record numbers beside the table; the file is never changed).
#pragma once

#include "platform/db/FieldType.h"
#include "platform/db/TableData.h"

// The table's end test is called EOF, which C's stdio defines as a macro. Pull stdio in first
// (its include guard keeps it from coming back) and drop the macro; code that needs the
// constant uses std::char_traits<char>::eof().
#include <cstdio>
#include <stdio.h>
#undef EOF

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TTable;
class TTableData;

// Progress of a long walk through a table: records done of total; false cancels.
using TTableProgress = std::function<bool(int done, int total)>;

enum class TSortDirection { sdNone, sdAscending, sdDescending };

class TField {
public:
    TField(TTable& table, int index) : FTable(&table), FIndex(index) {}
    const std::string& DisplayName() const;
    TFieldType DataType() const;
    int Size() const;
    int Index() const { return FIndex; }
    // The value of the current record as text (see ValueText.h for the forms); raises
    // EDatabaseError when it cannot be read, EMemoFileMissing when it is kept in a memo file
    // that is not there.
    std::string AsString() const;

private:
    TTable* FTable;
    int FIndex;
};

class TFields {
public:
    int Count() const { return int(FItems.size()); }
    TField& operator[](int i);
    TField& Fields(int i) { return (*this)[i]; }

private:
    friend class TTable;
    std::vector<TField> FItems;
};

class TTable {
public:
    TTable();
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    bool Active() const { return FData != nullptr; }
    // Opening raises EDatabaseError naming the file and the fault; the table stays closed then.
    void SetActive(bool value);
    // Opens the table only to see that it opens, closing it again: raises what opening would.
    // It skips the pass over the records that finds deleted ones.
    static void CheckOpens(const std::string& fileName, int codePage = 0);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    // The table's file path. Changing it while the table is open raises EDatabaseError.
    const std::string& TableName() const { return FTableName; }
    void SetTableName(const std::string& name);

    bool BOF() const { return FBOF; }
    bool EOF() const { return FEOF; }
    bool IsEmpty() const;
    int RecordCount() const;
    // The name of the memo file the open table refers to but that is missing (its other values
    // read as always), empty when nothing is missing.
    std::string MissingMemoFile() const;
    // Why the memo or blob file beside the table cannot be read, empty when it can.
    std::string MemoFileDamage() const;
    // Records the header announces but the file does not hold (a truncated table).
    int MissingRecords() const;

    // The code page to read the table in, 0 for the one the table names. An open table is read
    // again in it, on the same record (the sort order goes).
    void SetCodePage(int codePage);
    int RequestedCodePage() const { return FOptions.CodePage; }
    // The code page in effect, and what was used instead of an unknown one (empty when none).
    int CodePage() const;
    std::string CodePageFallback() const;

    // Deleted records (dBase) are hidden unless shown; the current record stays current when
    // it is still shown. Setting it drops the sort order.
    bool ShowDeleted() const { return FShowDeleted; }
    void SetShowDeleted(bool show);
    // Whether the current record is marked deleted, and how many the file holds.
    bool IsDeleted() const;
    int DeletedCount() const;
    // The current record's number in the file (1-based), whatever the order.
    int FileRecNo() const;

    // Walks the shown records in order of the field's values (TableSort.cpp); sdNone goes back
    // to the file's order. The current record stays current. Returns false, the order
    // unchanged, when progress cancels.
    bool SortBy(int field, TSortDirection direction, const TTableProgress& progress = {});
    int SortField() const { return FSortField; }
    TSortDirection SortDirection() const { return FSortDirection; }
    // Bytes the sort order takes beside the table.
    size_t OrderBytes() const { return FOrder.capacity() * sizeof(int32_t); }

    // Navigation raises EDatabaseError when the table is closed.
    void First();
    void Prior();
    void Next();
    void Last();
    int RecNo() const;
    void SetRecNo(int value);

    TFields& Fields() { return FFields; }

private:
    friend class TField;
    void CheckActive() const;
    void GoTo(int index);
    std::string FieldText(int field);
    // Shown records, and the file's record index of a shown position and back.
    int ShownCount() const;
    int FileIndex(int position) const;
    // The same in the file's order, whatever sort order is set.
    int FileOrderCount() const;
    int FileOrderIndex(int position) const;
    int PositionOf(int fileIndex) const;
    bool HidesDeleted() const;
    void PlaceAt(int fileIndex);
    // The shown records changed (deleted ones shown or hidden, another order): the current record
    // is read again at fileIndex as PlaceAt finds it, or the first when fileIndex is -1.
    void ShowAgainAt(int fileIndex);
    void DropOrder();

    std::string FTableName;
    TTableOptions FOptions;
    bool FShowDeleted = false;
    std::vector<int32_t> FOrder;  // file indices of the shown records in sort order, or empty
    int FSortField = -1;
    TSortDirection FSortDirection = TSortDirection::sdNone;
    std::unique_ptr<TTableData> FData;
    TFields FFields;
    int FCurrent = -1;      // 0-based position of the current record; -1 when there is none
    bool FLoaded = false;   // whether FData holds the current record
    bool FBOF = true;
    bool FEOF = true;
};

// Where FindInTable found its text: the record (RecNo) and the field, or 0 and -1.
struct TFindHit {
    int RecNo = 0;
    int Field = -1;
    bool Cancelled = false;
    explicit operator bool() const { return RecNo > 0; }
};
// Looks for text in the values of every field as they read, without regard to case, from
// record fromRecNo on (that one included) to the last, in the table's order. The record found
// becomes current; when nothing is found or progress cancels, the current record stays.
TFindHit FindInTable(TTable& table, const std::string& text, int fromRecNo, const TTableProgress& progress = {});
// Text folded for comparison without case: ASCII, Latin-1, Greek and Cyrillic letters.
void FoldCase(const std::string& text, std::string& folded);

// Opens the table file by its format: ".db" Paradox, ".dbf" dBase; other names are recognised
// by their first bytes. Raises EDatabaseError.
std::unique_ptr<TTableData> OpenTableData(const std::string& fileName, const TTableOptions& options = {});
