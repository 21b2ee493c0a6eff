// PNG output (and input) of a bitmap, for looking at rendered pictures (tests and the command line).
#pragma once

#include <string>

class TBitmap;
// Replaces fileName only once the whole picture is written.
bool SaveBitmapAsPng(const TBitmap& bmp, const std::string& fileName);
// Reads a PNG back (tests compare rendered pictures); false when it is not one.
bool LoadBitmapFromPng(TBitmap& bmp, const std::string& fileName);
