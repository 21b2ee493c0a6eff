// Renderings compared with pictures a person has looked at (tests/data/golden). Each rendering is
// also written to the test output folder, so that a new or changed picture can be looked at and,
// once it is right, copied into tests/data/golden.
#pragma once

#include "platform/Graphics.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Pixels of got whose red, green or blue differs from the golden picture by more than tolerance;
// a missing golden or a size that differs fails the test.
inline int GoldenMismatch(const TBitmap& got, const std::string& name, int tolerance)
{
    std::filesystem::create_directories(VELA_TEST_OUT);
    SaveBitmapAsPng(got, std::string(VELA_TEST_OUT) + "/" + name + ".png");
    const std::string golden = std::string(VELA_TEST_DATA) + "/golden/" + name + ".png";
    TBitmap want;
    if (!LoadBitmapFromPng(want, golden)) {
        ADD_FAILURE() << "no golden picture " << golden << " (the rendering is in " << VELA_TEST_OUT << ")";
        return -1;
    }
    if (got.Width() != want.Width() || got.Height() != want.Height()) {
        ADD_FAILURE() << name << ": " << got.Width() << " x " << got.Height() << " against a golden "
                      << want.Width() << " x " << want.Height();
        return -1;
    }
    int off = 0;
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x) {
            TColor a = got.Pixel(x, y), b = want.Pixel(x, y);
            if (std::abs(GetRValue(a) - GetRValue(b)) > tolerance || std::abs(GetGValue(a) - GetGValue(b)) > tolerance ||
                std::abs(GetBValue(a) - GetBValue(b)) > tolerance)
                ++off;
        }
    return off;
}
