/*
 * Parses the arguments, loads the input document into a panel, paints it into a bitmap and saves
 * that as PNG. Bad arguments end with status 2 before any file is opened; load, paint or write
 * failures end with 1.
 */
#include "Render.h"

#include "VelaBase/Panel.h"
#include "VelaUtils/Units.h"
#include "platform/SysUtils.h"
#include "platform/graphics/PngExport.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool ParseInt(const std::string& s, long lo, long hi, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // An overflowing number saturates in strtol and so fails the range test; out keeps its old
    // value on failure.
    if (s.empty() || *end != '\0' || v < lo || v > hi)
        return false;
    out = int(v);
    return true;
}

int Fail(const std::string& message, int status)
{
    std::fprintf(stderr, "velart: %s\n", message.c_str());
    return status;
}

}  // namespace

int RenderCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    int scale = 100, width = 0, height = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given last, with no value after it, falls through to the unknown option error.
        if (a == "--scale" && i + 1 < args.size()) {
            if (!ParseInt(args[++i], 1, 50000, scale))
                return Fail("--scale needs a percentage from 1 to 50000", 2);
        } else if (a == "--size" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            size_t x = v.find('x');
            // "800x600" splits at index 3; "800x600x2" fails because "600x2" leaves text unparsed.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), 1, 32767, width) ||
                !ParseInt(v.substr(x + 1), 1, 32767, height))
                return Fail("--size needs WIDTHxHEIGHT in pixels, each from 1 to 32767", 2);
        } else if (!a.empty() && a[0] == '-') {
            return Fail("unknown option " + a, 2);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2)
        return Fail("render needs IN and OUT.png", 2);
    TVelaPanel panel;
    try {
        panel.LoadFromFile(files[0]);
    } catch (const std::exception& e) {
        return Fail(e.what(), 1);
    }
    // Zero means no --size was given, since the parser accepts nothing below 1. With --size, scale
    // still reaches the painting.
    if (width == 0) {
        // The document's size at the scale, within what a picture may be.
        width = std::clamp(MulDiv(panel.DocWidth(), scale, 100000), 1, 32767);
        height = std::clamp(MulDiv(panel.DocHeight(), scale, 100000), 1, 32767);
    }
    try {
        TBitmap bmp(width, height);
        panel.PaintToBitmap(bmp, scale);
        if (!SaveBitmapAsPng(bmp, files[1]))
            return Fail("cannot write " + files[1], 1);
    } catch (const std::exception& e) {
        return Fail(e.what(), 1);
    }
    return 0;
}
