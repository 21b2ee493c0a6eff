// Vector export against the PNG render: documents written as SVG and PDF, rasterised by programs
// of their own (rsvg-convert, pdftoppm), match the same document painted into a bitmap. Edges may
// differ by antialiasing (the files are drawn smooth, the bitmap aliased), so a picture matches
// when at least 98 % of its pixels lie within a colour difference of 48 on each channel (the PDF
// rasteriser also smooths embedded images: a hatch's one-pixel lines blur).
#include "../GoldenImage.h"
#include "GroupTestUtil.h"
#include "../VelaControls/CurveTestUtil.h"
#include "VelaBase/Clone.h"
#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelExport.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Ellipse.h"
#include "VelaControls/LineCaps.h"
#include "VelaControls/Picture.h"
#include "VelaControls/RegularPolygon.h"
#include "VelaControls/Text.h"
#include "VelaProps/BrushProp.h"
#include "VelaProps/FontProp.h"
#include "VelaProps/LineCapProp.h"
#include "VelaProps/PenProp.h"
#include "VelaProps/PictureProp.h"
#include "platform/Streams.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using curvetest::AddCurve;

namespace {

// Output directory for all the files these tests write. SetUp creates it before each test, which
// has to come first because RunTool redirects into it.
const std::string kDir = VELA_TEST_OUT "/vector_export";

// The local TPicture ends with this function, so the caller gets a clone that it owns. A file that
// yields no graphic gives null, which the callers assert on before use.
std::unique_ptr<TGraphic> PictureFixture(const std::string& name)
{
    TPicture p;
    p.LoadFromFile(std::string(VELA_TEST_DATA) + "/pictures/" + name);
    return p.Graphic() ? p.Graphic()->Clone() : nullptr;
}

// A diagram with every shape: boxes (plain, rounded, gradients of every style, a hatch), ellipses,
// arcs and pies, regular polygons, curves with caps and dashes, texts (wrapped, centred, bold,
// underlined, turned), pictures of every kind, a group, a clone, a connector between them, and
// translucent controls (pictures among them) and a translucent layer over the rest.
void AddDiagram(TVelaPanel& panel)
{
    // Document units are thousandths of a pixel at 100 %, so this page is 640 by 420 pixels. All
    // positions below are in the same units and must stay within the page to be compared.
    panel.SetDocWidth(640000);
    panel.SetDocHeight(420000);
    auto* title = panel.CreateControl<TVelaText>(20000, 8000, 600000, 30000);
    title->SetText("Velart diagram: every shape");
    title->Font()->SetSize(16000);
    title->Font()->SetStyle(fsBold);
    const TGradientStyle styles[] = {gsHorizontal, gsVertical, gsSquare, gsElliptic, gsTopLeft, gsBottomRight};
    // The boxes step by 70000 and are 60000 wide, so the last spans 370000 to 430000 and clears
    // the hatch at 440000. Odd indexes also get round corners, which puts vertical, elliptic and
    // bottom-right gradients behind a rounded outline.
    for (int i = 0; i < 6; ++i) {
        auto* b = panel.CreateControl<TVelaBox>(20000 + i * 70000, 50000, 60000, 45000);
        b->Brush()->SetMethod(bmGradient);
        b->Brush()->SetGradStyle(styles[i]);
        b->Brush()->SetGradBeginColor(RGB(30, 90, 200));
        b->Brush()->SetGradEndColor(RGB(240, 240, 255));
        if (i % 2)
            b->SetRoundness(15000);
    }
    auto* hatch = panel.CreateControl<TVelaBox>(440000, 50000, 80000, 45000);
    hatch->Brush()->SetStyle(bsDiagCross);
    hatch->Brush()->SetColor(clGreen);
    hatch->Pen()->SetWidth(3000);
    hatch->Pen()->SetColor(clNavy);
    auto* plain = panel.CreateControl<TVelaBox>(540000, 50000, 80000, 45000);
    plain->Brush()->SetColor(RGB(250, 200, 40));
    plain->Pen()->SetStyle(psDash);

    // clNone in the fill column is a marker for the loop below, which turns it into a clear brush
    // style instead of setting it as a colour.
    struct EllipseRow {
        int32_t begin, end, pen;
        TColor fill;
    } ellipses[] = {{0, 0, 2000, RGB(250, 200, 40)}, {0, 90000, 1000, clNone}, {45000, 300000, 3000, clNone},
                    {30000, 250000, 1000, RGB(120, 200, 120)}, {270000, 300000, 4000, RGB(200, 120, 120)}};
    for (int i = 0; i < 5; ++i) {
        auto* e = panel.CreateControl<TVelaEllipse>(20000 + i * 70000, 110000, 60000, 45000);
        e->SetBeginAngle(ellipses[i].begin);
        e->SetEndAngle(ellipses[i].end);
        e->Pen()->SetWidth(ellipses[i].pen);
        if (ellipses[i].fill == clNone)
            e->Brush()->SetStyle(bsClear);
        else
            e->Brush()->SetColor(ellipses[i].fill);
    }
    auto* arc = panel.CreateControl<TVelaArc>(370000, 110000, 60000, 45000);
    arc->SetBeginAngle(20000);
    arc->SetEndAngle(200000);
    arc->Pen()->SetWidth(2000);
    arc->Pen()->SetColor(RGB(160, 0, 0));

    // Three to eight sides, each turned by a different angle (45 for the triangle up to 120 for
    // the octagon), so edges fall at many slopes. Odd side counts get the 2-pixel pen, even ones
    // the 1-pixel pen.
    for (int sides = 3; sides <= 8; ++sides) {
        auto* p = panel.CreateControl<TVelaRegularPolygon>(20000 + (sides - 3) * 50000, 170000, 40000, 40000);
        p->SetSides(sides);
        p->SetAngle(sides * 15);
        p->Brush()->SetColor(RGB(250, 200, 40));
        p->Pen()->SetWidth(sides % 2 ? 2000 : 1000);
    }

    using T = TPointTypeArray;
    // Node, control, control, node makes one Bezier segment, and the last node adds a straight
    // one. Ending in ptEndNode keeps the figure open, so it has two ends for the caps set below.
    auto* open = AddCurve(panel, {{330000, 200000}, {360000, 160000}, {390000, 230000}, {420000, 180000},
                                  {450000, 200000}},
                          T{ptNode, ptControl, ptControl, ptNode, ptEndNode});
    open->Pen()->SetWidth(3000);
    open->Pen()->SetColor(clNavy);
    open->BeginCap()->SetCapStyle(lcCircle);
    open->EndCap()->SetCapStyle(lcLongFilledArrow);
    auto* zigzag = AddCurve(panel, {{470000, 170000}, {500000, 210000}, {530000, 170000}, {560000, 210000},
                                    {620000, 170000}},
                            T{ptNode, ptNode, ptNode, ptNode, ptEndNode});
    zigzag->Pen()->SetStyle(psDashDot);
    zigzag->EndCap()->SetCapStyle(lcOpenArrow);
    // ptEndNodeClose joins the last point back to the first, which gives the gradient brush an
    // area to fill, bounded by one curved and several straight sides.
    auto* closed = AddCurve(panel, {{40000, 240000}, {60000, 220000}, {100000, 220000}, {120000, 250000},
                                    {100000, 290000}, {50000, 290000}},
                            T{ptNode, ptControl, ptControl, ptNode, ptNode, ptEndNodeClose});
    closed->Brush()->SetMethod(bmGradient);
    closed->Brush()->SetGradStyle(gsVertical);
    closed->Brush()->SetGradBeginColor(clWhite);
    closed->Brush()->SetGradEndColor(clGreen);
    closed->Pen()->SetWidth(2000);

    auto* wrapped = panel.CreateControl<TVelaText>(140000, 225000, 150000, 70000);
    wrapped->SetText("Text is laid out by the engine's own formatter and written as text, word by word");
    wrapped->SetWordWrap(true);
    wrapped->Font()->SetSize(10000);
    auto* centred = panel.CreateControl<TVelaText>(300000, 225000, 140000, 30000);
    centred->SetText("Centred italic");
    centred->SetAlignment(taCenter);
    centred->Font()->SetStyle(fsItalic | fsUnderline);
    centred->Font()->SetColor(RGB(160, 0, 0));
    centred->Font()->SetSize(12000);
    auto* turned = panel.CreateControl<TVelaText>(300000, 260000, 140000, 40000);
    turned->SetText("Turned");
    turned->SetAngle(15);
    turned->Font()->SetSize(14000);

    struct Place {
        const char* file;
        int32_t left, top;
    } places[] = {{"frames.bmp", 460000, 225000}, {"rings.jpg", 540000, 225000}, {"ring.ico", 460000, 270000},
                  {"shapes.emf", 540000, 270000}};
    // Each pass places one fixture. The bitmap is drawn masked, and the icon and the JPEG are half
    // transparent, so opaque and translucent pictures both reach the exporters.
    for (const Place& pl : places) {
        auto g = PictureFixture(pl.file);
        // A failed assertion returns only from AddDiagram, leaving a half-built document. The
        // diagram maker in Cases checks HasFatalFailure to pass that on to the test.
        ASSERT_TRUE(g) << pl.file;
        // The 1 by 1 size is only a placeholder: AutoSize, switched on once the graphic is set,
        // fits the control to it.
        auto* p = panel.CreateControl<TVelaPicture>(pl.left, pl.top, 1, 1);
        // g keeps ownership of the graphic and frees it at the end of this pass.
        p->Picture()->SetGraphic(g.get());
        p->Picture()->SetMasked(std::string(pl.file) == "frames.bmp");
        p->SetAutoSize(true);
        if (std::string(pl.file) == "ring.ico" || std::string(pl.file) == "rings.jpg")
            p->SetTransparency(50);
    }

    // The box and the ellipse together span 20000 to 140000 across and 310000 to 400000 down,
    // 120000 by 90000. The clone is created with exactly that size, so its picture is the group
    // shifted right by 140000, not scaled. Changing a child's bounds means changing the clone's
    // size too.
    auto* group = AddGroup(panel);
    AddBox(panel, group, {20000, 310000, 80000, 350000}, RGB(120, 160, 220));
    auto* g2 = TVelaControl::Create<TVelaEllipse>(&panel, group, panel.ActiveLayer());
    g2->PlaceAt({70000, 350000, 140000, 400000});
    g2->Brush()->SetColor(RGB(220, 120, 160));
    auto* clone = panel.CreateControl<TVelaClone>(160000, 310000, 120000, 90000);
    clone->SetSource(group);
    // A connector routed from the group's box to its clone's ellipse.
    auto* connector = panel.CreateControl<TVelaConnector>(0, 0, 0, 0);
    connector->LinkA()->SetLinkedControl(group);
    // This is the middle of the right edge of the group's box, which ends at 80000 and runs from
    // 310000 to 350000.
    connector->LinkA()->SetLinkPoint({80000, 330000});
    connector->LinkB()->SetLinkedControl(clone);
    // The ellipse's left edge, 70000, shifted by 140000 gives 210000, and its top stays at 350000,
    // so this is the upper left corner of its bounds in the clone.
    connector->LinkB()->SetLinkPoint({210000, 350000});
    connector->Pen()->SetWidth(2000);
    connector->Pen()->SetColor(RGB(160, 0, 0));
    connector->EndCap()->SetCapStyle(lcLongFilledArrow);

    // Translucency: a control over the pictures and the gradients, and a layer of its own.
    auto* glass = panel.CreateControl<TVelaBox>(400000, 80000, 200000, 50000);
    glass->Brush()->SetColor(clRed);
    glass->SetRoundness(10000);
    glass->SetTransparency(50);
    // Here the transparency belongs to the layer and the text on it is opaque, unlike the box
    // above, so the exporters must apply a layer's opacity as well as a control's.
    auto* layer = TVelaControl::Create<TVelaLayer>(&panel, panel.Layers(), nullptr);
    layer->SetTransparency(40);
    auto* veil = panel.CreateControl<TVelaText>(300000, 320000, 320000, 80000, nullptr, layer);
    veil->SetText("On a translucent layer");
    veil->Brush()->SetColor(RGB(30, 90, 200));
    veil->Font()->SetColor(clWhite);
    veil->Font()->SetSize(18000);
    veil->SetAlignment(taCenter);
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are, which matters for the JPEG whose size is measured.
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs through the shell and succeeds only on exit status 0, so a program that isn't installed
// counts as a failure. Each call overwrites tool-err.txt, so the file must be read before the next
// tool runs.
bool RunTool(const std::string& command) { return std::system((command + " 2>" + kDir + "/tool-err.txt").c_str()) == 0; }

// The vector file rasterised by a program of its own at one pixel per unit.
bool Rasterise(const std::string& bytes, TVectorFormat format, const std::string& name, TBitmap& out)
{
    // The suffixes -svg.png and -pdf.png keep the rasterised pictures apart from the reference
    // render, which the test saves under the plain name.
    const std::string base = kDir + "/" + name;
    if (format == vfSvg) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the tool opens it. A named stream would need an explicit close here.
        std::ofstream(base + ".svg", std::ios::binary) << bytes;
        // An SVG has no paper of its own, so the white background stops uncovered areas from
        // coming out transparent.
        if (!RunTool("rsvg-convert -b white '" + base + ".svg' -o '" + base + "-svg.png'"))
            return false;
        return LoadBitmapFromPng(out, base + "-svg.png");
    }
    std::ofstream(base + ".pdf", std::ios::binary) << bytes;
    // A PDF point is 1/72 inch, so 72 dpi gives one pixel per point. With -singlefile the tool
    // adds only .png to the given name and no page number.
    if (!RunTool("pdftoppm -r 72 -png -singlefile '" + base + ".pdf' '" + base + "-pdf'"))
        return false;
    return LoadBitmapFromPng(out, base + "-pdf.png");
}

// The share of pixels (percent) whose channels all lie within tolerance of the other picture's.
double MatchPercent(const TBitmap& a, const TBitmap& b, int tolerance)
{
    // Pictures of different sizes can't be compared pixel by pixel and score 0.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return 0;
    int64_t near = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            TColor p = a.Pixel(x, y), q = b.Pixel(x, y);
            // The comparison adds 1 when all three channels are within the tolerance. With 48,
            // channel values 200 and 248 still match, while 200 and 249 make the whole pixel a
            // miss.
            near += std::abs(GetRValue(p) - GetRValue(q)) <= tolerance && std::abs(GetGValue(p) - GetGValue(q)) <= tolerance &&
                    std::abs(GetBValue(p) - GetBValue(q)) <= tolerance;
        }
    return 100.0 * double(near) / (double(a.Width()) * a.Height());
}

std::string DbTablePath()
{
    return std::string(VELA_SOURCE_DIR) + "/apps/rowscope/DbTable.vld";
}

// Make fills an empty panel and returns false when it could not. Scale is a percentage. Name
// becomes part of the output file names, so two cases with the same name would overwrite each
// other's files.
struct TCase {
    std::string Name;
    std::function<bool(TVelaPanel&)> Make;
    int32_t Scale;
};

std::vector<TCase> Cases()
{
    // The path is captured by value because the returned function outlives this call.
    auto file = [](std::string path) { return [path](TVelaPanel& p) { return !path.empty() && p.LoadFromFile(path); }; };
    auto diagram = [](TVelaPanel& p) {
        AddDiagram(p);
        return !::testing::Test::HasFatalFailure();
    };
    // The shapes and the diagram come at two scales each, so a length that an exporter fails to
    // scale shows up as a mismatch at 250 or 200.
    return {{"shapes_100", file(VELA_TEST_DATA "/shapes.vld"), 100},
            {"shapes_250", file(VELA_TEST_DATA "/shapes.vld"), 250},
            {"dbtable_100", file(DbTablePath()), 100},
            {"diagram_100", diagram, 100},
            {"diagram_200", diagram, 200}};
}

class VectorExport : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(kDir); }
};

}  // namespace

TEST_F(VectorExport, SvgAndPdfRasterisedMatchThePngRender)
{
    for (const TCase& c : Cases()) {
        TVelaPanel panel;
        // An assertion that fails here or below ends the whole test, leaving the remaining cases
        // unrun. The match itself uses EXPECT, so one poor picture doesn't hide the results of the
        // others.
        ASSERT_TRUE(c.Make(panel)) << c.Name;
        panel.SaveToFile(kDir + "/" + c.Name + ".vld");  // to open, or to export by hand
        // The bitmap takes its size from the exporter's own page size, so the size checks below
        // compare the rasterised page with what the exporter announces.
        const TSize size = ExportPageSize(panel, c.Scale);
        TBitmap png(size.cx, size.cy);
        panel.PaintToBitmap(png, c.Scale);
        SaveBitmapAsPng(png, kDir + "/" + c.Name + ".png");
        for (TVectorFormat format : {vfSvg, vfPdf}) {
            const char* form = format == vfSvg ? "SVG" : "PDF";
            TBitmap got;
            ASSERT_TRUE(Rasterise(ExportVector(panel, format, c.Scale), format, c.Name, got))
                << c.Name << " " << form << ": " << ReadFile(kDir + "/tool-err.txt");
            // Sizes are asserted first because MatchPercent would only report 0 for a difference,
            // without saying why.
            ASSERT_EQ(got.Width(), png.Width()) << c.Name << " " << form;
            ASSERT_EQ(got.Height(), png.Height()) << c.Name << " " << form;
            const double match = MatchPercent(got, png, 48);
            std::printf("[ vector   ] %-12s %s %6.2f %% of pixels match the PNG render\n", c.Name.c_str(), form, match);
            // For a picture of 640 by 420, which has 268800 pixels, 2 % allows 5376 of them to
            // differ.
            EXPECT_GE(match, 98.0) << c.Name << " " << form;
        }
    }
}

namespace {

std::string Squeezed(const std::string& s)
{
    std::string out;
    for (char c : s) {
        // The cast keeps bytes above 127, as in UTF-8 text, from reaching isspace as negative
        // values, which is undefined.
        const bool blank = std::isspace(static_cast<unsigned char>(c));
        // A blank is dropped at the start or after another blank, and the loop at the end removes
        // a trailing one. Line breaks count as blanks, so "  a \r\n b " becomes "a b".
        if (blank && (out.empty() || out.back() == ' '))
            continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The lines of every text control of the document, each squeezed to single blanks.
std::vector<std::string> DocumentTexts(TVelaPanel& panel)
{
    std::vector<std::string> texts;
    TPassControlRec pass;
    // The pass record carries the position from FirstControl to NextControl, and ClosePass ends
    // the walk after the loop. Blank lines are left out because an empty string would be found in
    // any text and prove nothing.
    for (TVelaControl* c = FirstControl(panel.Schemes(), pass); c; c = NextControl(pass))
        if (auto* t = dynamic_cast<TVelaText*>(c))
            for (const std::string& line : t->TextProp()->Lines())
                if (!Squeezed(line).empty())
                    texts.push_back(Squeezed(line));
    ClosePass(pass);
    return texts;
}

// The contents of an SVG's text elements, in order, with the font families they name.
std::string SvgTexts(const std::string& svg, std::vector<std::string>& families)
{
    std::string all;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        // All three searches start at the element found, so they refer to this one or a later one.
        // An element without its closing parts ends the scan.
        const size_t close = svg.find('>', at), end = svg.find("</text>", at);
        const size_t fam = svg.find("font-family=\"", at);
        if (close == std::string::npos || end == std::string::npos)
            break;
        // The attribute counts only if it stands before the end of the opening tag; otherwise it
        // belongs to a later element. A missing one gives npos, which fails the test too. 13 is
        // the length of the searched text up to and including the quote.
        if (fam < close)
            families.push_back(svg.substr(fam + 13, svg.find('"', fam + 13) - fam - 13));
        std::string body = svg.substr(close + 1, end - close - 1);
        for (auto [from, to] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
            for (size_t i; (i = body.find(from)) != std::string::npos;)
                body.replace(i, std::string(from).size(), to);
        // The blank keeps words from neighbouring elements apart, since one line of the document
        // may be written as several text elements.
        all += Squeezed(body) + " ";
    }
    return Squeezed(all);
}

size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    // The search moves on by one character, so overlapping occurrences would count separately; the
    // strings searched for here can't overlap themselves.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST_F(VectorExport, EveryTextIsTextInTheFiles)
{
    for (const TCase& c : Cases()) {
        // The export below is made at 100 whatever the case says, so the other scales would only
        // repeat the same check.
        if (c.Scale != 100)
            continue;
        TVelaPanel panel;
        ASSERT_TRUE(c.Make(panel)) << c.Name;
        const std::vector<std::string> texts = DocumentTexts(panel);
        ASSERT_FALSE(texts.empty()) << c.Name;
        std::ofstream(kDir + "/" + c.Name + "-text.pdf", std::ios::binary) << ExportVector(panel, vfPdf, 100);
        // With -raw the text comes in the order it was written to the page rather than in a
        // reconstructed layout, so the words of a line stay together.
        ASSERT_TRUE(RunTool("pdftotext -raw '" + kDir + "/" + c.Name + "-text.pdf' '" + kDir + "/" + c.Name + ".txt'"));
        const std::string pdfText = Squeezed(ReadFile(kDir + "/" + c.Name + ".txt"));
        std::vector<std::string> families;
        const std::string svgText = SvgTexts(ExportVector(panel, vfSvg, 100), families);
        // Squeezing has turned the line breaks of wrapped text into blanks, so a document line is
        // found whole even when it was laid out over several lines.
        for (const std::string& t : texts) {
            // A wrapped text's lines are the formatter's: compare its words across them.
            EXPECT_NE(pdfText.find(t), std::string::npos) << c.Name << ": pdftotext misses \"" << t << "\" in\n" << pdfText;
            EXPECT_NE(svgText.find(t), std::string::npos) << c.Name << ": the SVG's text misses \"" << t << "\" in\n" << svgText;
        }
        // The loop alone would pass on an empty list, so at least one family must have been found
        // first.
        ASSERT_FALSE(families.empty());
        for (const std::string& f : families)
            EXPECT_FALSE(f.empty()) << c.Name;
    }
}

TEST_F(VectorExport, StrokesAreStrokesAndPicturesAreImages)
{
    TVelaPanel panel;
    panel.SetDocWidth(300000);
    panel.SetDocHeight(200000);
    auto* curve = AddCurve(panel, {{20000, 150000}, {80000, 20000}, {200000, 250000}, {280000, 40000}},
                           TPointTypeArray{ptNode, ptControl, ptControl, ptEndNode});
    curve->Pen()->SetWidth(5000);
    curve->EndCap()->SetCapStyle(lcLongFilledArrow);
    auto* box = panel.CreateControl<TVelaBox>(10000, 10000, 100000, 60000);
    box->Brush()->SetStyle(bsClear);
    box->Pen()->SetStyle(psDot);
    // This is the only translucent control in the document, which is why exactly one opacity group
    // is expected below: 100 less 30 gives 0.7.
    box->SetTransparency(30);
    auto g = PictureFixture("rings.jpg");
    ASSERT_TRUE(g);
    auto* picture = panel.CreateControl<TVelaPicture>(150000, 100000, 1, 1);
    picture->Picture()->SetGraphic(g.get());
    picture->SetAutoSize(true);

    // The element counts must be the same at both scales; only the stroke width grows. Shapes
    // broken up into pixel runs would give more elements at 400.
    for (int32_t scale : {100, 400}) {
        const std::string svg = ExportVector(panel, vfSvg, scale);
        // The curve is one path stroked 5 pixels wide at 100 %, 20 at 400 %, and so is its arrow's
        // outline over the arrow's fill: no walk of their pixels.
        EXPECT_EQ(Count(svg, "stroke-width=\"" + std::to_string(5 * scale / 100) + "\""), 2u) << svg;
        EXPECT_EQ(Count(svg, "<path fill-rule"), 4u) << "the curve, the arrow's fill and outline, the box's outline";
        EXPECT_EQ(Count(svg, "<rect"), 2u) << "the panel's and the scheme's background";
        EXPECT_EQ(Count(svg, "<image"), 1u);
        EXPECT_EQ(Count(svg, "<g opacity=\"0.7\">"), 1u);
        EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
        // Base64 makes data a third longer, so twice the JPEG's size leaves room for an embedded
        // picture, and 4000 bytes cover the rest. The limit doesn't grow with the scale.
        EXPECT_LT(svg.size(), 4000u + ReadFile(VELA_TEST_DATA "/pictures/rings.jpg").size() * 2);
    }
}

TEST_F(VectorExport, APdfHasAPageForEachSchemeAnSvgTheOneAsked)
{
    TVelaPanel panel;
    panel.SetDocWidth(200000);
    panel.SetDocHeight(100000);
    TVelaCustomScheme* first = panel.ActiveScheme();
    // The order of this list is the expected page order: the scheme the panel starts with, then
    // the two added after it.
    std::vector<TVelaCustomScheme*> schemes{first};
    for (int i = 0; i < 2; ++i)
        schemes.push_back(TVelaControl::Create<TVelaScheme>(&panel, panel.Schemes(), nullptr));
    for (size_t i = 0; i < schemes.size(); ++i) {
        // Passing the scheme puts each text on its own page, and its number then identifies the
        // page in the extracted text.
        auto* t = panel.CreateControl<TVelaText>(10000, 10000, 180000, 40000, schemes[i]);
        t->SetText("Page " + std::to_string(i + 1));
    }
    std::ofstream(kDir + "/pages.pdf", std::ios::binary) << ExportVector(panel, vfPdf, 100);
    ASSERT_TRUE(RunTool("pdfinfo '" + kDir + "/pages.pdf' > '" + kDir + "/pages.info'"));
    // pdfinfo pads its columns with blanks, so its output is squeezed before the search.
    EXPECT_NE(Squeezed(ReadFile(kDir + "/pages.info")).find("Pages: 3"), std::string::npos) << ReadFile(kDir + "/pages.info");
    for (int page = 1; page <= 3; ++page) {
        ASSERT_TRUE(RunTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + kDir +
                        "/pages.pdf' '" + kDir + "/page.txt'"));
        // Full equality also shows that no text of another scheme leaked onto the page. The form
        // feed that pdftotext puts after a page is a blank to Squeezed and disappears.
        EXPECT_EQ(Squeezed(ReadFile(kDir + "/page.txt")), "Page " + std::to_string(page));
    }
    std::vector<std::string> families;
    // With no scheme given, the SVG shows the active one, still the first, since adding schemes
    // didn't change it.
    EXPECT_EQ(SvgTexts(ExportVector(panel, vfSvg, 100), families), "Page 1");
    EXPECT_EQ(SvgTexts(ExportVector(panel, vfSvg, 100, schemes[2]), families), "Page 3");
    // A scheme passed explicitly limits the PDF to that one. The text is extracted from the whole
    // file this time, so a second page with text would break the equality.
    std::ofstream(kDir + "/one.pdf", std::ios::binary) << ExportVector(panel, vfPdf, 100, schemes[1]);
    ASSERT_TRUE(RunTool("pdftotext '" + kDir + "/one.pdf' '" + kDir + "/one.txt'"));
    EXPECT_EQ(Squeezed(ReadFile(kDir + "/one.txt")), "Page 2");
}
