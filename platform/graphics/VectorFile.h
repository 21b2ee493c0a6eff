// Vector output of drawings: an SVG or PDF file written from what is drawn on its canvas.
// Strokes stay strokes, fills stay figures, text stays text (a PDF's text can be selected and
// searched; an SVG holds <text> elements with the font's family), pictures are embedded images,
// and translucency is kept as the file's own opacity. One canvas unit is one pixel (a point in a
// PDF, whose pages are sized in points at 72 per inch).
#pragma once

#include <memory>
#include <string>

class TCanvas;

enum TVectorFormat { vfSvg, vfPdf };

struct TVectorFileImpl;

class TVectorFile {
public:
    // Nothing is written until Finish.
    TVectorFile(TVectorFormat format, const std::string& title);
    ~TVectorFile();
    TVectorFile(const TVectorFile&) = delete;
    TVectorFile& operator=(const TVectorFile&) = delete;

    TVectorFormat Format() const { return FFormat; }
    // Starts a page of width x height pixels and gives its canvas (valid until the next page
    // or Finish). An SVG file has one page: a second one raises an error.
    TCanvas& BeginPage(int width, int height);
    int PageCount() const;
    // The file's bytes: finishes the last page. Later calls give the same bytes.
    const std::string& Bytes();

private:
    TVectorFormat FFormat;
    std::unique_ptr<TVectorFileImpl> FImpl;
};

// Writes bytes to fileName through a temporary file in the same folder that then replaces it,
// so that a failure leaves no partial file and an earlier file as it was. False on failure.
bool WriteFileReplacing(const std::string& fileName, const std::string& bytes);
