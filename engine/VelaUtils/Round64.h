// The 64-bit rounding lives with the other rounding helpers.
#pragma once

#include "VelaUtils/Units.h"
