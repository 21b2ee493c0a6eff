// PNG output of a bitmap, for looking at rendered pictures (tests and the command line).
#pragma once

#include <string>

class TBitmap;
bool SaveBitmapAsPng(const TBitmap& bmp, const std::string& fileName);
