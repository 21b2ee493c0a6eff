// Opening and closing the last figure of a path.
#pragma once

#include "VelaPath/PathInfo.h"
#include "VelaPath/PointArrays.h"

// Gives the end node of the last figure the type of a closed or an open end, as asked. True when
// the type changed; false when it was so already or the last figure has no end node. Info must
// describe Types (see ValidPathInfo).
bool SetLastFigureClosed(TPointTypeArray& Types, const TPathInfo& Info, bool Closed);
