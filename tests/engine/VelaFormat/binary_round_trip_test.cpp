// Documents through the binary form: text → binary → text gives the bytes that text → text gives,
// for every document the project writes, and the panel keeps the form a document was read in.
#include "tests/engine/VelaBase/PanelTestUtil.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaProps/PropList.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string Save(TVelaPanel& panel)
{
    TMemoryStream stream;
    auto filer = panel.CreateFiler(&stream, fpSaving, panel.SaveAsBinary);
    panel.SaveToFiler(*filer, false);
    filer->SetBinary(false);
    return stream.Data();
}

bool Load(TVelaPanel& panel, const std::string& bytes, TVelaLoadMode mode = ldDocument)
{
    TMemoryStream stream(bytes);
    auto filer = panel.CreateFiler(&stream, fpLoading, false);
    return panel.LoadFromFiler(*filer, mode);
}

bool IsBinary(const std::string& bytes) { return bytes.rfind("velabinary\r\n", 0) == 0; }

// A control with strings of its own, so that documents can hold many distinct strings.
class TLabelShape : public TVelaControl {
public:
    const char* ClassName() const override { return "TLabelShape"; }
    static void Register() { RegisterControlClass<TLabelShape>("TLabelShape"); }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override
    {
        TVelaControl::MakeProps();
        for (const char* name : {"Label", "Note", "Tip"})
            new TStrProp(&Props(), name);
    }
};

// Text → text and text → binary → text; answers the binary form.
std::string ExpectSameThroughBinary(const std::string& text, const std::string& what)
{
    TVelaPanel viaText;
    EXPECT_TRUE(Load(viaText, text)) << what;
    EXPECT_FALSE(viaText.SaveAsBinary);
    const std::string once = Save(viaText);

    TVelaPanel toBinary;
    EXPECT_TRUE(Load(toBinary, text)) << what;
    toBinary.SaveAsBinary = true;
    const std::string binary = Save(toBinary);
    EXPECT_TRUE(IsBinary(binary)) << what;

    TVelaPanel fromBinary;
    EXPECT_TRUE(Load(fromBinary, binary)) << what;
    EXPECT_TRUE(fromBinary.SaveAsBinary) << what;
    EXPECT_EQ(Save(fromBinary), binary) << what;  // saved in the form it was read in
    fromBinary.SaveAsBinary = false;
    EXPECT_EQ(Save(fromBinary), once) << what;
    return binary;
}

int CountRecords(const std::string& binary, TVelaRecordKind kind)
{
    TMemoryStream s(binary);
    TVelaFiler f(&s);
    std::string line;
    f.ReadLine(line);
    int n = 0;
    while (f.Binary() && f.BinaryData()->Next())
        n += f.BinaryData()->Kind() == kind;
    return n;
}

class BinaryRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTestShape::Register();
        TLabelShape::Register();
    }
};

}  // namespace

TEST_F(BinaryRoundTrip, EveryDocumentTheProjectWritesGivesTheSameText)
{
    std::vector<std::string> files = {VELA_TEST_DATA "/rich.vld", VELA_TEST_DATA "/sample.vld",
                                      VELA_TEST_DATA "/shapes.vld", VELA_SOURCE_DIR "/apps/rowscope/DbTable.vld"};
    for (const auto& e : std::filesystem::directory_iterator(VELA_SOURCE_DIR "/fuzz/corpus/fuzz_document"))
        files.push_back(e.path().string());
    for (const std::string& f : files) {
        const std::string text = ReadFile(f);
        TVelaPanel probe;
        try {
            if (!Load(probe, text))
                continue;
        } catch (const Exception&) {
            continue;  // the corpus holds documents that are meant to fail
        }
        ExpectSameThroughBinary(text, f);
    }
}

TEST_F(BinaryRoundTrip, EveryControlClassWithItsDefaults)
{
    TVelaPanel panel;
    int n = 0;
    for (const TVelaControlClassEntry& cls : ControlClasses()) {
        // The engine's own classes (tests register classes of their own beside them).
        if (cls.Name.rfind("TVela", 0) != 0 || cls.Name == "TVelaLayer" || cls.Name == "TVelaScheme")
            continue;
        TVelaControl* c = panel.CreateControl(cls.Create, 1000 * n, 2000, 30000, 20000, nullptr, nullptr, false);
        ++n;
        c->SetName(cls.Name + "_1");
        c->SetHint("Line one\r\nLine two");
    }
    // IDs of 2^31 and above come back as they were.
    panel.FindControl("TVelaBox_1")->SetID(3000000000u);
    panel.SaveAsBinary = true;
    TVelaPanel loaded;
    ASSERT_TRUE(Load(loaded, Save(panel)));
    ASSERT_NE(loaded.FindControlByID(3000000000u), nullptr);
    EXPECT_EQ(loaded.FindControlByID(3000000000u)->Name(), "TVelaBox_1");
    panel.SaveAsBinary = false;
    ExpectSameThroughBinary(SaveText(panel), "every class");
}

TEST_F(BinaryRoundTrip, MoreDistinctStringsThanTheDictionaryHolds)
{
    // Names and strings beyond what the dictionary holds make the writer trim it.
    std::string wide = "document\r\n  object Layer1: TVelaLayer\r\n  end\r\n  object S: TVelaScheme\r\n";
    for (int i = 0; i < 17000; ++i) {
        const std::string n = std::to_string(i);
        wide += "object C" + n + ": TLabelShape\r\nLabel = L" + n + "\r\nNote = N" + n + "\r\nTip = T" + n +
                "\r\nLayer = Layer1\r\nend\r\n";
    }
    wide += "end\r\nend\r\n";
    EXPECT_GE(CountRecords(ExpectSameThroughBinary(wide, "wide"), rkTrim), 1);
}

TEST_F(BinaryRoundTrip, NestingAsDeepAsLoadingAllows)
{

    std::string deep = "document\r\n  object S: TVelaScheme\r\n";
    const int levels = TVelaPanel::kMaxNesting - 1;
    for (int i = 0; i < levels; ++i)
        deep += "object X" + std::to_string(i) + ": TVelaControl\r\nWidth = " + std::to_string(1000 + i) + "\r\n";
    for (int i = 0; i < levels + 2; ++i)
        deep += "end\r\n";
    ExpectSameThroughBinary(deep, "deep");

    // One level more is refused in binary as in text.
    TVelaPanel deeper;
    ASSERT_TRUE(Load(deeper, deep));
    TVelaControl* inner = deeper.FindControl("X" + std::to_string(levels - 1));
    ASSERT_NE(inner, nullptr);
    deeper.CreateControl<TVelaControl>(0, 0, 10, 10)->SetParent(inner);
    deeper.SaveAsBinary = true;
    TVelaPanel refused;
    try {
        Load(refused, Save(deeper));
        ADD_FAILURE() << "a document nested too deep loaded";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper"), std::string::npos) << e.what();
    }
    EXPECT_EQ(refused.Schemes()->ChildCount(), 1);
    EXPECT_EQ(refused.Layers()->ChildCount(), 1);
}

TEST_F(BinaryRoundTrip, ThePanelKeepsTheFormADocumentWasReadIn)
{
    TVelaPanel source;
    ASSERT_TRUE(Load(source, ReadFile(VELA_TEST_DATA "/rich.vld")));
    source.SaveAsBinary = true;
    const std::string binary = Save(source);

    // Saving to a file and loading it again.
    const std::string dir = VELA_TEST_OUT "/binary_round_trip";
    std::filesystem::create_directories(dir);
    source.SaveToFile(dir + "/doc.vld");
    EXPECT_EQ(ReadFile(dir + "/doc.vld"), binary);
    TVelaPanel fromFile;
    std::vector<int> progress;
    fromFile.OnProgress = [&](TVelaPanel*, int p, TVelaFilerProcess process) {
        EXPECT_EQ(process, fpLoading);
        progress.push_back(p);
    };
    ASSERT_TRUE(fromFile.LoadFromFile(dir + "/doc.vld"));
    EXPECT_TRUE(fromFile.SaveAsBinary);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    // A copy with Assign reads what the source writes, in its form.
    TVelaPanel copy;
    copy.Assign(source);
    EXPECT_TRUE(copy.SaveAsBinary);
    EXPECT_EQ(Save(copy), binary);

    // What is pasted or merged into a text document leaves it a text document.
    TVelaPanel text;
    ASSERT_TRUE(Load(text, ReadFile(VELA_TEST_DATA "/sample.vld")));
    source.UnselectAll();
    source.Select(source.FindControl("Title"));
    TMemoryStream clip;
    {
        auto filer = source.CreateFiler(&clip, fpSaving, true);
        ASSERT_TRUE(source.SaveToFiler(*filer, true));
        filer->SetBinary(false);
    }
    ASSERT_TRUE(IsBinary(clip.Data()));
    const int before = text.ActiveScheme()->ChildCount();
    ASSERT_TRUE(Load(text, clip.Data(), ldClipboard));
    EXPECT_EQ(text.ActiveScheme()->ChildCount(), before + 1);
    EXPECT_EQ(text.Selection().size(), 1u);
    ASSERT_TRUE(Load(text, binary, ldMerge));
    EXPECT_FALSE(text.SaveAsBinary);

    // A binary document that fails to load leaves an empty document: here the stream ends inside
    // the header of the document's end record (the last but the end-of-data record).
    TVelaPanel failed;
    EXPECT_THROW(Load(failed, binary.substr(0, binary.size() - 11)), EReadError);
    EXPECT_EQ(failed.Schemes()->ChildCount(), 1);
    EXPECT_EQ(failed.Layers()->ChildCount(), 1);
}
