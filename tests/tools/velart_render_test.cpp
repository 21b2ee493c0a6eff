// velart render, run as users run it: a document in, a PNG out.
#include "platform/Graphics.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const std::string kVelart = VELA_TEST_OUT "/../velart";
const std::string kDir = VELA_TEST_OUT "/velart_render";

// Returns the exit status, 0 to 255, or -1 when the shell itself did not exit normally, so -1
// matches no expected status. The arguments go to the shell unquoted and are split at blanks. The
// directory kDir must exist first, because the error output is redirected into it; each run
// replaces err.txt.
int RunVelart(const std::string& args)
{
    int raw = std::system(("'" + kVelart + "' " + args + " >/dev/null 2>" + kDir + "/err.txt").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// One page of 200000 by 100000 units with a single box, its left top corner at 20000, 10000 and
// its size 100000 by 50000.
const char kDoc[] =
    "document Render\r\n"
    "  Height = 100000\r\n"
    "  Width = 200000\r\n"
    "  object Layer1: TVelaLayer\r\n"
    "  end\r\n"
    "  object Scheme1: TVelaScheme\r\n"
    "    Default = True\r\n"
    "    object Box1: TVelaBox\r\n"
    "      property Brush\r\n"
    "        Color = 255\r\n"
    "      end\r\n"
    "      Height = 50000\r\n"
    "      Layer = Layer1\r\n"
    "      Left = 20000\r\n"
    "      Top = 10000\r\n"
    "      Width = 100000\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

TEST(VelartRender, PaintsTheSchemeAtTheScale)
{
    ASSERT_TRUE(fs::exists(kVelart));
    fs::create_directories(kDir);
    std::ofstream(kDir + "/doc.vld", std::ios::binary) << kDoc;
    // At scale 200 the page becomes 400 by 200 pixels, so 500 units make one pixel. The box then
    // covers x 40 to 240 and y 20 to 120: pixel 100, 50 lies inside it and pixel 20, 10 on the
    // bare page.
    ASSERT_EQ(RunVelart("render " + kDir + "/doc.vld " + kDir + "/out.png --scale 200"), 0);
    TBitmap bmp;
    ASSERT_TRUE(LoadBitmapFromPng(bmp, kDir + "/out.png"));
    EXPECT_EQ(bmp.Width(), 400);
    EXPECT_EQ(bmp.Height(), 200);
    EXPECT_EQ(bmp.Pixel(100, 50), clRed);
    EXPECT_EQ(bmp.Pixel(20, 10), clWhite);

    EXPECT_EQ(RunVelart("render " + kDir + "/doc.vld " + kDir + "/small.png --size 50x40"), 0);
    // Status 1 stands for a run that failed on its files, 2 for arguments that are refused.
    EXPECT_EQ(RunVelart("render " + kDir + "/missing.vld " + kDir + "/x.png"), 1);
    EXPECT_FALSE(fs::exists(kDir + "/x.png"));
    EXPECT_EQ(RunVelart("render " + kDir + "/doc.vld " + kDir + "/x.png --scale 0"), 2);
}

namespace {

std::string Read(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so callers check the exit status
    // before they compare contents.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Both texts have the same place and size, so the pages differ in their wording alone. First is
// the default page.
const char kTwoPages[] =
    "document Pages\r\n"
    "  Height = 100000\r\n"
    "  Width = 200000\r\n"
    "  object Layer1: TVelaLayer\r\n"
    "  end\r\n"
    "  object First: TVelaScheme\r\n"
    "    Default = True\r\n"
    "    object T1: TVelaText\r\n"
    "      Height = 30000\r\n"
    "      Layer = Layer1\r\n"
    "      Left = 10000\r\n"
    "      Text = (\r\n"
    "        'Front page' )\r\n"
    "      Top = 10000\r\n"
    "      Width = 150000\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object Second: TVelaScheme\r\n"
    "    object T2: TVelaText\r\n"
    "      Height = 30000\r\n"
    "      Layer = Layer1\r\n"
    "      Left = 10000\r\n"
    "      Text = (\r\n"
    "        'Back page' )\r\n"
    "      Top = 10000\r\n"
    "      Width = 150000\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

}  // namespace

TEST(VelartRender, WritesSvgAndPdfByExtensionOrFormat)
{
    fs::create_directories(kDir);
    const std::string doc = kDir + "/pages.vld";
    std::ofstream(doc, std::ios::binary) << kTwoPages;
    ASSERT_EQ(RunVelart("render " + doc + " " + kDir + "/pages.svg --scale 200"), 0) << Read(kDir + "/err.txt");
    const std::string svg = Read(kDir + "/pages.svg");
    EXPECT_NE(svg.find("<svg width=\"400\" height=\"200\""), std::string::npos);
    // The tag closes right after Front, so this expects the word to stand in a text element
    // without the word after it.
    EXPECT_NE(svg.find(">Front</text>"), std::string::npos) << svg;
    // Without --page an SVG holds the first page alone, whereas the PDF below is expected to hold
    // both.
    EXPECT_EQ(svg.find("Back"), std::string::npos);
    ASSERT_EQ(RunVelart("render " + doc + " " + kDir + "/back.svg --page 2"), 0);
    EXPECT_NE(Read(kDir + "/back.svg").find(">Back</text>"), std::string::npos);
    ASSERT_EQ(RunVelart("render " + doc + " " + kDir + "/front.png"), 0);
    ASSERT_EQ(RunVelart("render " + doc + " " + kDir + "/back.png --page 2"), 0);
    EXPECT_NE(Read(kDir + "/front.png"), Read(kDir + "/back.png"));
    // The form named overrides the extension.
    ASSERT_EQ(RunVelart("render --format pdf " + doc + " " + kDir + "/pages.out"), 0);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(Read(kDir + "/pages.out").rfind("%PDF-", 0), 0u);
    // Needs pdftotext on the search path; without it the shell's status is not 0 and the test
    // stops here.
    ASSERT_EQ(std::system(("pdftotext '" + kDir + "/pages.out' '" + kDir + "/pages.txt'").c_str()), 0);
    const std::string text = Read(kDir + "/pages.txt");
    EXPECT_NE(text.find("Front page"), std::string::npos) << text;
    EXPECT_NE(text.find("Back page"), std::string::npos) << text;
    // A page number can be judged only against the loaded document, hence 1; an unknown extension
    // or format is an argument error, hence 2.
    EXPECT_EQ(RunVelart("render " + doc + " " + kDir + "/pages.svg --page 3"), 1);
    EXPECT_EQ(RunVelart("render " + doc + " " + kDir + "/pages.gif"), 2);
    EXPECT_EQ(RunVelart("render " + doc + " " + kDir + "/pages.svg --format jpeg"), 2);
}

TEST(VelartRender, NeverWritesOverItsInputNorLeavesAPartialOutput)
{
    fs::create_directories(kDir);
    const std::string doc = kDir + "/self.vld", link = kDir + "/self-link.svg";
    std::ofstream(doc, std::ios::binary) << kDoc;
    // The directory outlives a run, and create_hard_link throws when the link's name is already
    // taken.
    fs::remove(link);
    fs::create_hard_link(doc, link);
    // The same file by its own name, by a longer path and by another link: refused, left whole.
    for (const std::string& out : {doc, kDir + "/./self.vld", link}) {
        // Naming the format keeps the .vld extension from being the reason for status 2.
        EXPECT_EQ(RunVelart("render --format svg " + doc + " " + out), 2) << out;
        EXPECT_NE(Read(kDir + "/err.txt").find(out), std::string::npos) << Read(kDir + "/err.txt");
        EXPECT_EQ(Read(doc), kDoc);
    }
    // A document that does not load: exit 1, its name in the message, an earlier output kept.
    const std::string bad = kDir + "/bad.vld", out = kDir + "/kept.pdf";
    std::ofstream(bad, std::ios::binary) << "not a document\r\n";
    std::ofstream(out, std::ios::binary) << "earlier";
    for (const std::string& in : {bad, kDir + "/missing.vld"}) {
        EXPECT_EQ(RunVelart("render " + in + " " + out), 1) << in;
        EXPECT_NE(Read(kDir + "/err.txt").find(in), std::string::npos) << Read(kDir + "/err.txt");
        EXPECT_EQ(Read(out), "earlier");
    }
    // An output that cannot be written: exit 1, nothing left behind.
    EXPECT_EQ(RunVelart("render " + doc + " " + kDir + "/no-such-folder/out.svg"), 1);
    EXPECT_FALSE(fs::exists(kDir + "/no-such-folder"));
    // The tests share this directory, so the search also covers what earlier runs left in it.
    for (const auto& e : fs::directory_iterator(kDir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}
