// Pictures of a document for use outside the window: a scheme painted as the window shows it at
// a scale (translucency included; no frame, shadow, grid or selection marks), into a bitmap or a
// vector file. The vector file is painted by the same painting as the screen, onto a canvas that
// records figures, text and images instead of pixels.
#pragma once

#include "platform/Types.h"
#include "platform/graphics/VectorFile.h"

#include <cstdint>
#include <string>

class TCanvas;
class TVelaPanel;
class TVelaCustomScheme;

// Paints scheme (the active one when nullptr) onto canvas over area, the document's corner at
// area's top-left, at scale.
void PaintSchemeForExport(TVelaPanel& panel, TCanvas& canvas, const TRect& area, int32_t scale,
                          TVelaCustomScheme* scheme = nullptr);

// The document's size in pixels at scale, within what a page or a picture may be.
TSize ExportPageSize(const TVelaPanel& panel, int32_t scale);

// The document as a vector file at scale, pages of size (the document's size at scale when
// empty): an SVG of scheme (the active one when nullptr); a PDF with a page for each scheme in
// order, or for scheme alone when one is given.
std::string ExportVector(TVelaPanel& panel, TVectorFormat format, int32_t scale, TVelaCustomScheme* scheme = nullptr,
                         TSize size = {});
// The same written to fileName, which is replaced only once the whole file is written; raises
// an error that names the file when it cannot be written.
void ExportVectorToFile(TVelaPanel& panel, const std::string& fileName, TVectorFormat format, int32_t scale,
                        TVelaCustomScheme* scheme = nullptr, TSize size = {});
