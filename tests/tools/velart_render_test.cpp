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

int RunVelart(const std::string& args)
{
    int raw = std::system(("'" + kVelart + "' " + args + " >/dev/null 2>" + kDir + "/err.txt").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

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
    ASSERT_EQ(RunVelart("render " + kDir + "/doc.vld " + kDir + "/out.png --scale 200"), 0);
    TBitmap bmp;
    ASSERT_TRUE(LoadBitmapFromPng(bmp, kDir + "/out.png"));
    // The document's 200000 by 100000 units become 400 by 200 pixels, so 500 units make a pixel at
    // 200 percent and 1000 at 100 percent.
    EXPECT_EQ(bmp.Width(), 400);
    EXPECT_EQ(bmp.Height(), 200);
    // At this scale the box covers x from 40 to 240 and y from 20 to 120. The point (100, 50) lies
    // inside it, and (20, 10) is bare background.
    EXPECT_EQ(bmp.Pixel(100, 50), clRed);
    EXPECT_EQ(bmp.Pixel(20, 10), clWhite);

    EXPECT_EQ(RunVelart("render " + kDir + "/doc.vld " + kDir + "/small.png --size 50x40"), 0);
    EXPECT_EQ(RunVelart("render " + kDir + "/missing.vld " + kDir + "/x.png"), 1);
    EXPECT_FALSE(fs::exists(kDir + "/x.png"));
    // A scale of 0 is a usage error and gives 2, while the missing document above gives 1.
    EXPECT_EQ(RunVelart("render " + kDir + "/doc.vld " + kDir + "/x.png --scale 0"), 2);
}
