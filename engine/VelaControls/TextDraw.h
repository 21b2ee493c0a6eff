// Plain text of the text shape: the window system's formatted drawing (wrap, alignment, tabs,
// the embossed look of grayed text) and one unwrapped line drawn with a rotated font.
#pragma once

#include "VelaControls/TextFormator.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <string>

// Flags of the formatted drawing for a text shape: word break, tab expansion and alignment.
unsigned PlainTextFlags(bool wordWrap, TTextAlignment alignment);

// Draws text into r in the canvas font, or with DT_CALCRECT measures it into r. Prefix
// characters are never processed. Grayed draws twice for an embossed look: offset by one pixel
// in the highlight colour, then in place in the shadow colour (measuring then grows r by one
// pixel). A canvas font of size 0 measures as nothing.
void DrawTextGrayed(TCanvas& canvas, TRect& r, const std::string& text, unsigned flags, bool grayed);

// Where rotated plain text starts in r for an angle in degrees, so that the rotated line runs
// inside r: bottom-left for angles up to 90, and so on round the box.
TPoint RotatedTextStart(const TRect& r, int32_t angle);
// Draws text as one unwrapped line rotated by angle degrees from RotatedTextStart; line breaks
// and other control codes show as blanks. The canvas font is left as it was.
void DrawRotatedPlainText(TCanvas& canvas, const TRect& r, const std::string& text, int32_t angle);

// The largest overhangs of the canvas font over codes 0..255, in pixels as positive numbers:
// a from negative A widths (left of the cell), c from negative C widths (right of it). Both 0
// when the widths cannot be read.
void GetMaxOverhang(TCanvas& canvas, int32_t& a, int32_t& c);
