/*
 * Renders one document to a file in three stages: parse and check the arguments, load the document
 * and find the requested scheme, then paint or export it. Argument errors end with status 2 before
 * anything is loaded; later failures end with 1. PNG output goes through a bitmap and the panel's
 * active scheme, while SVG and PDF are built in memory from a scheme passed to the exporter.
 */
#include "Render.h"

#include "LoadDocument.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelExport.h"
#include "VelaBase/Schemes.h"
#include "platform/graphics/PngExport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// Accepts s only when the whole of it is a decimal number in lo..hi: "12x" stops at the x and is
// refused. A number too big for long comes back from strtol as the limit of long, which the range
// check then rejects. out is written only on success.
bool ParseInt(const std::string& s, long lo, long hi, int& out)
{
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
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

enum class TOutForm { ofPng, ofSvg, ofPdf };

std::optional<TOutForm> FormNamed(std::string name)
{
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "png")
        return TOutForm::ofPng;
    if (name == "svg")
        return TOutForm::ofSvg;
    if (name == "pdf")
        return TOutForm::ofPdf;
    return std::nullopt;
}

// Whether out names the file in (the same path, or the same file through another name or link).
bool SameFile(const std::string& in, const std::string& out)
{
    std::error_code ec;
    // When out does not exist yet, equivalent reports false or an error, and both count as a
    // different file.
    return std::filesystem::equivalent(in, out, ec) && !ec;
}

}  // namespace

int RenderCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    int scale = 100, width = 0, height = 0, page = 0;
    std::optional<TOutForm> form;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value matches only if another argument follows; standing last, it
        // falls through to the unknown option branch.
        if (a == "--scale" && i + 1 < args.size()) {
            if (!ParseInt(args[++i], 1, 50000, scale))
                return Fail("--scale needs a percentage from 1 to 50000", 2);
        } else if (a == "--size" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            // Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" fails because
            // "600x2" is not a number.
            size_t x = v.find('x');
            if (x == std::string::npos || !ParseInt(v.substr(0, x), 1, 32767, width) ||
                !ParseInt(v.substr(x + 1), 1, 32767, height))
                return Fail("--size needs WIDTHxHEIGHT in pixels, each from 1 to 32767", 2);
        } else if (a == "--format" && i + 1 < args.size()) {
            if (!(form = FormNamed(args[++i])))
                return Fail("--format needs png, svg or pdf", 2);
        } else if (a == "--page" && i + 1 < args.size()) {
            if (!ParseInt(args[++i], 1, 1 << 30, page))
                return Fail("--page needs a scheme's number, from 1", 2);
        } else if (!a.empty() && a[0] == '-') {
            return Fail("unknown option " + a, 2);
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2)
        return Fail("render needs IN and OUT", 2);
    const std::string &in = files[0], &out = files[1];
    if (!form) {
        // Drops the leading dot, so "a.PNG" yields "PNG" and then png. The min keeps the start at
        // 0 for a name without an extension, where substr(1) on an empty string would throw.
        form = FormNamed(std::filesystem::path(out).extension().string().substr(
            std::min<size_t>(1, std::filesystem::path(out).extension().string().size())));
        if (!form)
            return Fail(out + ": the extension names no form of output (.png, .svg, .pdf); --format gives one", 2);
    }
    if (in == out || SameFile(in, out))
        return Fail(out + ": is the document being rendered; give another output file", 2);
    TVelaPanel panel;
    if (!LoadDocument(panel, in))
        return 1;
    TVelaCustomScheme* scheme = nullptr;
    // Zero means --page was not given, as the parser accepts numbers from 1. A missing scheme list
    // counts as 0 schemes, so the range check returns before schemes is dereferenced.
    if (page > 0) {
        TVelaSchemes* schemes = panel.Schemes();
        const int count = schemes ? schemes->ChildCount() : 0;
        if (page > count)
            return Fail(in + ": has " + std::to_string(count) + " scheme(s), no scheme " + std::to_string(page), 1);
        scheme = dynamic_cast<TVelaCustomScheme*>(schemes->Children(page - 1));
    }
    // Width alone tells whether --size was given, since a size with either half invalid has
    // already returned.
    const TSize size = width ? TSize{width, height} : ExportPageSize(panel, scale);
    try {
        if (*form == TOutForm::ofPng) {
            // PaintToBitmap takes no scheme, so the requested one is made active first; this
            // changes only the loaded panel, as IN is not saved.
            if (scheme)
                panel.SetActiveScheme(scheme);
            TBitmap bmp(size.cx, size.cy);
            panel.PaintToBitmap(bmp, scale);
            if (!SaveBitmapAsPng(bmp, out))
                return Fail(out + ": cannot be written", 1);
        } else {
            // The whole output is built before OUT is touched, so an exception during export
            // leaves an existing file as it was.
            const std::string bytes = ExportVector(panel, *form == TOutForm::ofSvg ? vfSvg : vfPdf, scale, scheme, size);
            if (!WriteFileReplacing(out, bytes))
                return Fail(out + ": cannot be written", 1);
        }
    } catch (const std::exception& e) {
        return Fail(out + ": " + e.what(), 1);
    }
    return 0;
}
