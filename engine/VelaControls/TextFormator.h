// TTextFormator: lays text out from the font's design metrics (one EM square high), so that line
// breaks and character positions are the same at every scale. Widths and heights are in font
// design units; they become device pixels only at output, by multiplying with Scale.
//
// Text is single-byte (the Windows-1252 form of the engine's strings); codes below 32 count as
// blanks and have no width.
#pragma once

#include "platform/Graphics.h"
#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Horizontal alignment and vertical layout of a text block, in the order documents name them.
enum TTextAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

struct TTextWordInfo {
    int32_t WordStart = 0;  // offset of the first character, relative to the line
    int32_t WordEnd = 0;    // offset just past the last character
    int32_t Width = 0;      // EM units
};
using TTextWordInfoArray = std::vector<TTextWordInfo>;

// Read position over a text buffer. Started is set by the first line taken with word wrap: a
// line break under the cursor then ends the line before it instead of starting an empty one.
struct TTextCursor {
    const char* Data = nullptr;
    int32_t Size = 0;
    int32_t Pos = 0;
    bool Started = false;
};

class TTextFormator {
public:
    // Takes the font selected into dc. Scale is device pixels per design unit, or per EM square
    // when scaleIsPerEm; roundHeights raises the line heights to whole pixels at that scale.
    // False (and no device context kept) for a font without outline metrics or a scale that is
    // not positive.
    bool Prepare(TCanvas* dc, double scale, bool scaleIsPerEm, bool roundHeights);

    // Sets RunWidth, RunHeight, RunFirstA and RunLastC for a run of text.
    void MeasureRun(const char* text, int32_t len);
    // The next line from the cursor: its offsets, and its width in RunWidth (an empty line keeps
    // the width of the line before). False at the end.
    bool NextLine(TTextCursor& cursor, int32_t maxWidth, bool wordWrap, int32_t& lineStart, int32_t& lineEnd);
    // Size of a block (multiLine) or of a single run. Without inEmUnits a positive maxWidth and
    // the result are device pixels.
    void MeasureText(std::string_view text, TPoint& size, int32_t* lineCount, bool inEmUnits, int32_t maxWidth,
                     bool wordWrap, bool multiLine);
    // Words of a line with their widths; total and count are accumulated.
    void SplitWords(const char* line, int32_t len, int32_t& total, int32_t& count, TTextWordInfoArray& words);
    // Draws a run with its cell's top-left corner at (x, y) (device pixels), each character
    // advanced by its rounded share of the run's exact width.
    void DrawRun(int32_t x, int32_t y, int32_t len, const char* text);
    // Draws a block into r (device pixels), rotated by angle degrees counter-clockwise; maxWidth
    // is the wrap width in EM units (0 or less: the width of r).
    void DrawBlock(const TRect& r, std::string_view text, int32_t angle, int32_t maxWidth, bool justify,
                   TTextLayout layout, TTextAlignment alignment, bool wordWrap);

    TCanvas* DC() const { return FDC; }
    bool FontValid() const { return FFontValid; }
    int32_t EmSquare() const { return FEmSquare; }
    double Scale() const { return FScale; }
    int32_t FontHeight() const { return FFontHeight; }
    int32_t LineStep() const { return FLineStep; }
    int32_t DesignHeight() const { return FDesignHeight; }  // cell height before any rounding
    int32_t RunWidth() const { return FRunWidth; }
    int32_t RunHeight() const { return FRunHeight; }
    int32_t RunFirstA() const { return FRunFirstA; }
    int32_t RunLastC() const { return FRunLastC; }
    int32_t CharWidth(unsigned char c) const { return FCharWidths[c]; }
    const TABC& CharABC(unsigned char c) const { return FCharABC[c]; }
    // How often the width tables were read (they are read once per font description).
    int32_t TableLoads() const { return FTableLoads; }

private:
    bool LoadTables(TCanvas* dc);

    TFont FFontCache;
    bool FFontValid = false;
    std::array<int32_t, 256> FCharWidths{};
    std::array<TABC, 256> FCharABC{};
    int32_t FEmSquare = 0;
    double FScale = 0;
    // Line heights straight from the font; FontHeight and LineStep are these, rounded up to whole
    // pixels at the current scale when asked. Rounding a second time from the rounded values
    // would make the layout depend on the scales drawn before.
    int32_t FDesignHeight = 0;
    int32_t FDesignLineStep = 0;
    int32_t FFontHeight = 0;
    int32_t FLineStep = 0;
    TCanvas* FDC = nullptr;
    int32_t FRunWidth = 0;
    int32_t FRunHeight = 0;
    int32_t FRunFirstA = 0;
    int32_t FRunLastC = 0;
    int32_t FTableLoads = 0;
    // Scratch of the line breaker: widths of the prefixes of an overfull line.
    std::vector<int64_t> FPrefix;
    std::vector<int32_t> FPrefixLastC;
    TTextWordInfoArray FWords;
    std::vector<int> FAdvances;
};
