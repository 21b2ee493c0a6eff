// What a table file format provides to TTable: field definitions, a record count, and the text
// of a field of one record read on demand.
#pragma once

#include "platform/db/FieldType.h"

#include <cstdint>
#include <string>
#include <vector>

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

protected:
    std::vector<TFieldDef> FFieldDefs;
    std::string FMissingMemoFile;
};
