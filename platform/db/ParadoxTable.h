// Paradox tables (".db"): the header and block chain checked by us, records read through
// pxlib, blobs and memos from the ".mb" file by our own reader.
#pragma once

#include "platform/db/ByteSource.h"
#include "platform/db/ParadoxHeader.h"
#include "platform/db/TableData.h"

#include <memory>
#include <string>

// Opens fileName and, when its fields need one, the blob file beside it. Raises EDatabaseError.
std::unique_ptr<TTableData> OpenParadoxTable(const std::string& fileName, const TTableOptions& options = {});
// The same over given bytes; blobs may be null (then a table with blob fields is refused).
std::unique_ptr<TTableData> OpenParadoxTable(std::unique_ptr<TByteSource> table, std::unique_ptr<TByteSource> blobs,
                                             const TTableOptions& options = {});
