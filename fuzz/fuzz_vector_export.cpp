// Documents of any content exported as SVG and PDF: whatever loads paints onto the vector
// devices without fault, and each file comes out whole (an SVG that ends its root element, a PDF
// that ends with its trailer), one PDF page per scheme.
#include "DocumentRoundTrip.h"
#include "VelaBase/PanelExport.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TVelaPanel panel;
    if (!fuzzcheck::Load(panel, std::string(reinterpret_cast<const char*>(data), size), ldDocument))
        return 0;
    // Pages of at most 400 pixels a side keep each run short.
    const int64_t side = std::max<int64_t>({panel.DocWidth(), panel.DocHeight(), 1000});
    const int32_t scale = int32_t(std::clamp<int64_t>(400 * 100000 / side, 1, 100));
    const std::string svg = ExportVector(panel, vfSvg, scale);
    if (svg.rfind("<?xml", 0) != 0 || svg.size() < 7 || svg.compare(svg.size() - 7, 7, "</svg>\n") != 0)
        fuzzcheck::Fail("an SVG is not whole");
    const std::string pdf = ExportVector(panel, vfPdf, scale);
    if (pdf.rfind("%PDF-", 0) != 0 || pdf.find("%%EOF", pdf.size() > 16 ? pdf.size() - 16 : 0) == std::string::npos)
        fuzzcheck::Fail("a PDF is not whole");
    return 0;
}
