// The table engine's error: raised when a table cannot be opened or a value cannot be read.
// Messages name the file and the fault.
#pragma once

#include "platform/SysUtils.h"

class EDatabaseError : public Exception { using Exception::Exception; };
