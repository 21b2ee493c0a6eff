// Helpers for pixel tests: save what a test painted, so that a person can look at it.
#pragma once

#include "platform/Graphics.h"

#include <string>

// Writes the bitmap as a PNG into the build's test-out folder; returns the path.
std::string SaveTestImage(const TBitmap& bmp, const std::string& name);
// Number of pixels of the colour inside r.
int CountColor(const TBitmap& bmp, TColor c, const TRect& r);
