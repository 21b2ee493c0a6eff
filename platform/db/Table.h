// TTable: a table file opened by name, walked record by record, its fields read as text.
// Paradox (.db) and dBase (.dbf) files; records are read only when they become current.
//
// Cursor rules, as the window relies on them:
// - Opening makes the first record current with BOF set; EOF is set too when the table is empty.
// - Next on the last record and Prior on the first do not move; they set EOF and BOF.
// - First sets BOF, Last sets EOF; any move to another record clears both.
// - RecNo counts from 1 (0 in an empty table). Setting it to a number outside the table does
//   nothing; setting it to the current record leaves BOF and EOF as they are.
// - Deleted dBase records are shown like the others: record numbers stay the file's own.
#pragma once

#include "platform/db/FieldType.h"

// The table's end test is called EOF, which C's stdio defines as a macro. Pull stdio in first
// (its include guard keeps it from coming back) and drop the macro; code that needs the
// constant uses std::char_traits<char>::eof().
#include <cstdio>
#include <stdio.h>
#undef EOF

#include <memory>
#include <string>
#include <vector>

class TTable;
class TTableData;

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

    std::string FTableName;
    std::unique_ptr<TTableData> FData;
    TFields FFields;
    int FCurrent = -1;      // 0-based index of the current record; -1 when there is none
    bool FLoaded = false;   // whether FData holds the current record
    bool FBOF = true;
    bool FEOF = true;
};

// Opens the table file by its format: ".db" Paradox, ".dbf" dBase; other names are recognised
// by their first bytes. Raises EDatabaseError.
std::unique_ptr<TTableData> OpenTableData(const std::string& fileName);
