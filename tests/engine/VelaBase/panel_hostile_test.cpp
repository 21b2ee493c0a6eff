// Hostile documents: each loads or is refused with a clear error, without running out of stack,
// hanging, or taking memory out of proportion to its size.
#include "HeapPeak.h"
#include "PanelTestUtil.h"

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace {

struct TOutcome {
    std::string Error;  // empty: loaded
    int64_t PeakBytes = 0;
    double Seconds = 0;
};

// Loads text (moved into the stream first, so that its own copy is not counted).
TOutcome Load(TVelaPanel& panel, std::string text)
{
    TMemoryStream stream(std::move(text));
    auto filer = panel.CreateFiler(&stream, fpLoading, false);
    TOutcome out;
    THeapPeak heap;
    auto t0 = std::chrono::steady_clock::now();
    try {
        panel.LoadFromFiler(*filer, ldDocument);
    } catch (const Exception& e) {
        out.Error = e.what();
    }
    out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    out.PeakBytes = heap.Peak();
    return out;
}

// Memory may grow to a small multiple of the document, plus a fixed allowance.
void ExpectBoundedMemory(const TOutcome& o, size_t fileSize, double multiple)
{
    std::printf("  loaded in %.2f s, heap peak %.1f MB for %.1f MB of document\n", o.Seconds,
                o.PeakBytes / 1048576.0, fileSize / 1048576.0);
    if (!THeapPeak::Measured())
        return;
    double limit = double(fileSize) * multiple + 16.0 * 1048576;
    EXPECT_LE(double(o.PeakBytes), limit) << "peak " << o.PeakBytes / 1048576.0 << " MB for a document of "
                                          << fileSize / 1048576.0 << " MB";
}

const char kHead[] = "document Hostile\r\n  object Layer1: TVelaLayer\r\n  end\r\n  object Scheme1: TVelaScheme\r\n";
const char kTail[] = "  end\r\nend\r\n";

class Hostile : public ::testing::Test {
protected:
    void SetUp() override { TTestShape::Register(); }
    TVelaPanel panel;
};

}  // namespace

TEST_F(Hostile, ObjectsNestedAHundredThousandDeepAreRefused)
{
    std::string doc = kHead;
    for (int i = 0; i < 100000; ++i)
        doc += "object N: TVelaControl\r\n";
    size_t size = doc.size();
    TOutcome o = Load(panel, std::move(doc));
    EXPECT_EQ(o.Error, "Data format error: objects nested deeper than 256 levels");
    EXPECT_EQ(panel.Schemes()->ChildCount(), 1);
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);
    ExpectBoundedMemory(o, size, 4);
}

TEST_F(Hostile, AStringListOfTwoHundredMegabytes)
{
    const std::string element = "      '" + std::string(56, 'x') + "'\r\n";  // 66 bytes a line
    const size_t lines = 200u * 1048576 / element.size();
    std::string doc = kHead;
    doc += "    object Big: TTestShape\r\n      Hint = (\r\n";
    doc.reserve(doc.size() + lines * element.size() + 100);
    for (size_t i = 0; i < lines; ++i)
        doc += element;
    doc += "      'last' )\r\n      Left = 5\r\n    end\r\n";
    doc += kTail;
    size_t size = doc.size();
    TOutcome o = Load(panel, std::move(doc));
    EXPECT_EQ(o.Error, "");
    TVelaControl* big = panel.FindControl("Big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Left(), 5);  // the statements after the list are read as such
    EXPECT_EQ(big->HintProp()->GetPropValue("").ArrayCount(), lines + 1);
    ExpectBoundedMemory(o, size, 6);
}

TEST_F(Hostile, DataBlocksOfOddLength)
{
    std::string doc = kHead;
    doc += "    object D: TTestShape\r\n"
           "      Points = {\r\n        0102F\r\n        ABC }\r\n"  // odd lines: the last digit is dropped
           "      Unknown = {\r\n        123 }\r\n"
           "      Left = 3\r\n"
           "    end\r\n";
    doc += kTail;
    TOutcome o = Load(panel, doc);
    EXPECT_EQ(o.Error, "");
    auto* d = static_cast<TTestShape*>(panel.FindControl("D"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Points, (std::vector<uint8_t>{0x01, 0x02, 0xAB}));
    EXPECT_EQ(d->Left(), 3);
}

TEST_F(Hostile, PropertyLinesOfTenMegabytes)
{
    const std::string huge(10u * 1048576, 'z');
    std::string doc = kHead;
    doc += "    object " + huge + ": TTestShape\r\n"
           "      Name = " + huge + "x\r\n"
           "      Unknown = " + huge + "\r\n"
           "      Left = 1" + std::string(10u * 1048576, '0') + "\r\n"  // too large for its property
           "    end\r\n";
    doc += kTail;
    size_t size = doc.size();
    TOutcome o = Load(panel, doc);
    // The integer that does not fit fails the load, with a message of reasonable length.
    EXPECT_FALSE(o.Error.empty());
    EXPECT_LT(o.Error.size(), 200u) << o.Error.substr(0, 200);
    ExpectBoundedMemory(o, size, 6);

    // Without it the rest loads.
    size_t at = doc.find("      Left = 1");
    doc.erase(at, doc.find("\r\n", at) + 2 - at);
    o = Load(panel, doc);
    EXPECT_EQ(o.Error, "");
    TVelaControl* c = panel.ActiveScheme()->Children(0);
    EXPECT_EQ(c->Name(), huge + "x");
    ExpectBoundedMemory(o, size, 6);
}

TEST_F(Hostile, AMillionSiblings)
{
    // Under the sanitizers a control costs some 50 times its optimised time; a tenth of a million
    // there still turns any cost quadratic in the sibling count into hours; the full million is
    // loaded by an optimised build.
    const int n = THeapPeak::Measured() ? 100000 : 1000000;
    // Descending, spaced IDs are the hardest order for the ID pool's ranges.
    std::string doc = kHead;
    doc.reserve(size_t(n) * 70);
    for (int i = 0; i < n; ++i) {
        doc += "    object :TVelaControl\r\n      ID = ";
        doc += std::to_string(2 * (n - i) + 10);
        doc += "\r\n      Layer = Layer1\r\n    end\r\n";  // a reference each, resolved at the end
    }
    doc += kTail;
    size_t size = doc.size();
    TOutcome o = Load(panel, std::move(doc));
    EXPECT_EQ(o.Error, "");
    ASSERT_EQ(panel.ActiveScheme()->ChildCount(), n);
    EXPECT_EQ(panel.ActiveScheme()->Children(0)->ID(), uint32_t(2 * n + 10));
    ExpectBoundedMemory(o, size, 1e9);  // reports; the bound that matters is the one below
    // Every control costs its property objects, whatever the document says about it; what is
    // bounded is that cost per control.
    if (THeapPeak::Measured()) {
        EXPECT_LE(o.PeakBytes / n, 4096);
    }

    // Select them all, copy them as a clipboard section, paste them back, and clear the document.
    for (int i = 0; i < n; ++i)
        panel.Select(panel.ActiveScheme()->Children(i));
    TMemoryStream clip;
    auto filer = panel.CreateFiler(&clip, fpSaving, false);
    EXPECT_TRUE(panel.SaveToFiler(*filer, true));
    filer->Rewind();
    ASSERT_TRUE(panel.LoadFromFiler(*filer, ldClipboard));
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 2 * n);
    EXPECT_EQ(int(panel.Selection().size()), n);
    panel.NewDocument();
    EXPECT_EQ(panel.ActiveScheme()->ChildCount(), 0);
    EXPECT_TRUE(panel.Selection().empty());
}

TEST_F(Hostile, ManyLooseObjectsAfterManyReferences)
{
    // Each refused object is freed while the references read so far still wait; that must not
    // cost a pass over them per property.
    const int n = THeapPeak::Measured() ? 20000 : 200000;
    std::string doc = kHead;
    for (int i = 0; i < n; ++i)
        doc += "    object :TVelaControl\r\n      Layer = Layer1\r\n    end\r\n";
    doc += "  end\r\n";
    for (int i = 0; i < n; ++i)
        doc += "  object Loose: TVelaControl\r\n  end\r\n";
    doc += "end\r\n";
    TMemoryStream stream(std::move(doc));
    auto filer = panel.CreateFiler(&stream, fpLoading, false);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(panel.LoadFromFiler(*filer, ldMerge));
    std::printf("  merged in %.2f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    EXPECT_EQ(panel.Schemes()->Children(1)->ChildCount(), n);
    EXPECT_EQ(panel.Schemes()->Children(1)->Children(n - 1)->Layer()->Name(), "Layer1");
    EXPECT_TRUE(panel.RootList().empty());
}
