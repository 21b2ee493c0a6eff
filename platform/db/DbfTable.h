// dBase tables (".dbf"): dBase III, IV, 5 and 7, FoxPro and Visual FoxPro, with their memo files.
#pragma once

#include "platform/db/ByteSource.h"
#include "platform/db/TableData.h"

#include <memory>
#include <string>

// Opens fileName and, when its fields need one, the memo file beside it. Raises EDatabaseError.
std::unique_ptr<TTableData> OpenDbfTable(const std::string& fileName, const TTableOptions& options = {});
// The same over given bytes; memo may be null (then a table with memo fields is refused).
std::unique_ptr<TTableData> OpenDbfTable(std::unique_ptr<TByteSource> table, std::unique_ptr<TByteSource> memo,
                                         const TTableOptions& options = {});

// The code page a dBase language driver byte names (0 when the byte names none, -1 when it is
// unknown), and the one a dBase 7 language driver name names (-1 when unknown).
int DbfCodePageFromDriverId(unsigned char id);
int DbfCodePageFromDriverName(const std::string& name);
