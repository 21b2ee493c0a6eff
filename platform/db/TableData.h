// What a table file format provides to TTable: field definitions, a record count, and the text
// of a field of one record read on demand.
#pragma once

#include "platform/db/FieldType.h"

#include <cstdint>
#include <string>
#include <vector>

// What the reader is asked for beyond the file's own header.
struct TTableOptions {
    int CodePage = 0;  // 0: the code page the table names
    // Whether opening looks for deleted records (one pass over the records); a table opened
    // only to see that it opens need not.
    bool FindDeleted = true;
};

struct TFieldDef {
    std::string Name;  // UTF-8
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;      // characters of a string field, digits/decimals or bytes otherwise
};

class TTableData {
public:
    virtual ~TTableData() = default;
    const std::vector<TFieldDef>& FieldDefs() const { return FFieldDefs; }
    virtual int RecordCount() const = 0;
    // Makes record index (0-based, < RecordCount) the one that FieldText reads.
    virtual void ReadRecord(int index) = 0;
    // The text of a field of the record last read; raises EDatabaseError when the value cannot
    // be read (a memo pointer past its file, a corrupt blob).
    virtual std::string FieldText(int field) = 0;
    // The file name of the memo file the table refers to but that is not there, empty when
    // nothing is missing; values stored in it raise EMemoFileMissing.
    const std::string& MissingMemoFile() const { return FMissingMemoFile; }
    // Why the memo file beside the table cannot be read (it is damaged), empty when it can;
    // values stored in it raise EMemoDamaged.
    const std::string& MemoFileDamage() const { return FMemoFileDamage; }
    // The code page the text is read in.
    int CodePage() const { return FCodePage; }
    // Set when the table names a code page that cannot be read: what it names and what is used
    // instead, said to the user.
    const std::string& CodePageFallback() const { return FCodePageFallback; }
    // Records the header announces that the file does not hold (a truncated table).
    int MissingRecords() const { return FMissingRecords; }
    // The 0-based numbers of the records marked deleted, ascending.
    const std::vector<int>& DeletedRecords() const { return FDeleted; }

protected:
    // The code page to read in: the one asked for, else the one the table names (described
    // by what for a message), else Windows-1252 with a note of the fallback.
    void ChooseCodePage(const TTableOptions& options, int named, const std::string& what);

    std::vector<TFieldDef> FFieldDefs;
    std::string FMissingMemoFile;
    std::string FMemoFileDamage;
    int FCodePage = 1252;
    std::string FCodePageFallback;
    int FMissingRecords = 0;
    std::vector<int> FDeleted;
};
