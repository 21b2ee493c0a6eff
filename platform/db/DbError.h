// The table engine's error: raised when a table cannot be opened or a value cannot be read.
// Messages name the file and the fault.
#pragma once

#include "platform/SysUtils.h"

class EDatabaseError : public Exception { using Exception::Exception; };

// A value that lives in the table's memo file, which is not there: the table itself reads, so
// callers show or write the value as missing instead of refusing the table.
class EMemoFileMissing : public EDatabaseError { using EDatabaseError::EDatabaseError; };
// A value that lives in a memo or blob file that is damaged (its header, or the block the value
// points at): the table reads, and the cell says so.
class EMemoDamaged : public EDatabaseError { using EDatabaseError::EDatabaseError; };
