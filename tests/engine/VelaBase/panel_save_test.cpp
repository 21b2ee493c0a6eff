// Saving documents, selections and single controls; round trips; copying a document with
// Assign and the progress it reports.
#include "PanelTestUtil.h"

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class PanelSave : public ::testing::Test {
protected:
    void SetUp() override { TTestShape::Register(); }
    TVelaPanel panel;
};

std::string Rich() { return ReadFile(VELA_TEST_DATA "/rich.vld"); }

}  // namespace

TEST_F(PanelSave, RichDocumentRoundTripsByteForByte)
{
    std::string original = Rich();
    ASSERT_TRUE(LoadText(panel, original));
    std::string first = SaveText(panel);
    // The sample is written as the engine writes: the first save gives it back unchanged.
    EXPECT_EQ(first, original);
    TVelaPanel second;
    ASSERT_TRUE(LoadText(second, first));
    EXPECT_EQ(SaveText(second), first);
    // Things the round trip must carry.
    TVelaControl* title = second.FindControl("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Hint(), "Click to sort\r\nby this column");
    EXPECT_EQ(static_cast<TTestShape*>(title)->Points, (std::vector<uint8_t>{0x01, 0x02, 0xFF}));
    EXPECT_EQ(second.Schemes()->Name(), "My plan");
    EXPECT_NE(second.FindControl("Caf\xC3\xA9"), nullptr);  // Windows-1252 on disk, UTF-8 inside
}

TEST_F(PanelSave, SavingOneControlOrTheSelection)
{
    ASSERT_TRUE(LoadText(panel, Rich()));
    TMemoryStream empty;
    auto filer = panel.CreateFiler(&empty, fpSaving, false);
    panel.UnselectAll();
    EXPECT_FALSE(panel.SaveToFiler(*filer, true));
    EXPECT_EQ(empty.Size(), 0);

    // Selected controls of the first selected one's scheme, in paint order (layer by layer).
    TVelaControl* title = panel.FindControl("Title");
    TVelaControl* back = panel.FindControl("OnBack");
    TVelaControl* other = panel.FindControl("OtherPage");
    panel.Select(title);
    panel.Select(other);
    panel.Select(back);
    TMemoryStream clip;
    auto f2 = panel.CreateFiler(&clip, fpSaving, false);
    EXPECT_TRUE(panel.SaveToFiler(*f2, true));
    const std::string& text = clip.Data();
    EXPECT_EQ(text.rfind("clipboard\r\n  object OnBack: TTestShape\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("  object Title: TTestShape\r\n"), std::string::npos);
    EXPECT_EQ(text.find("OtherPage"), std::string::npos);
    EXPECT_LT(text.find("OnBack"), text.find("Title"));
    EXPECT_EQ(text.substr(text.size() - 5), "end\r\n");

    // One control as the document's only content.
    TMemoryStream one;
    auto f3 = panel.CreateFiler(&one, fpSaving, false);
    panel.SaveToFiler(*f3, false, title, false);
    TVelaPanel copy;
    ASSERT_TRUE(LoadText(copy, one.Data()));
    // The control is a loose object of that document, and loose objects are dropped; the
    // document without a scheme gets a fresh one.
    EXPECT_EQ(ChildNames(copy.Schemes()), (std::vector<std::string>{"Scheme1"}));
    EXPECT_EQ(copy.FindControl("Title"), nullptr);
    EXPECT_EQ(ChildNames(copy.Layers()), ChildNames(panel.Layers()));
}

TEST_F(PanelSave, ModifiedFollowsWholeDocumentLoadsAndSaves)
{
    ASSERT_TRUE(LoadText(panel, Rich()));
    EXPECT_FALSE(panel.Modified());
    panel.FindControl("Title")->SetLeft(1);
    EXPECT_TRUE(panel.Modified());
    SaveText(panel);
    EXPECT_FALSE(panel.Modified());
    panel.CreateControl<TTestShape>(0, 0, 10, 10);
    EXPECT_TRUE(panel.Modified());
}

TEST_F(PanelSave, AssignCopiesAndReportsProgressInTwoHalves)
{
    ASSERT_TRUE(LoadText(panel, Rich()));
    TVelaPanel target;
    std::vector<std::pair<int, TVelaFilerProcess>> seen;
    target.OnProgress = [&](TVelaPanel* sender, int progress, TVelaFilerProcess process) {
        EXPECT_EQ(sender, &target);
        seen.emplace_back(progress, process);
    };
    target.Assign(panel);
    target.OnProgress = nullptr;
    EXPECT_EQ(SaveText(target), SaveText(panel));
    ASSERT_GE(seen.size(), 4u);
    bool reading = false;
    int last = -1;
    for (auto [progress, process] : seen) {
        EXPECT_EQ(process, fpCopying);
        EXPECT_GE(progress, last);  // never backwards
        if (progress > 50)
            reading = true;
        EXPECT_LE(progress, reading ? 100 : 50);
        last = progress;
    }
    EXPECT_EQ(seen.back().first, 100);
    EXPECT_TRUE(reading);
}

TEST_F(PanelSave, FilesAreWrittenWholeOrNotAtAll)
{
    std::string dir = VELA_TEST_OUT "/panel_save";
    std::filesystem::create_directories(dir);
    std::string path = dir + "/doc.vld";
    ASSERT_TRUE(LoadText(panel, Rich()));
    std::vector<int> progress;
    panel.OnProgress = [&](TVelaPanel*, int p, TVelaFilerProcess process) {
        EXPECT_EQ(process, fpSaving);
        progress.push_back(p);
    };
    panel.SaveToFile(path);
    EXPECT_EQ(ReadFile(path), Rich());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    // A save that fails leaves the old file and no temporary beside it.
    auto* failing = new TDataProp(&panel.FindControl("Title")->Props(), "Failing");
    failing->OnGetData = [](TDataProp*, TVariant&) { throw EWriteError("Stream write error"); };
    EXPECT_THROW(panel.SaveToFile(path), EStreamError);
    EXPECT_EQ(ReadFile(path), Rich());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_THROW(panel.SaveToFile(dir + "/no/such/dir/doc.vld"), EStreamError);

    TVelaPanel loaded;
    std::vector<int> loading;
    loaded.OnProgress = [&](TVelaPanel*, int p, TVelaFilerProcess process) {
        EXPECT_EQ(process, fpLoading);
        loading.push_back(p);
    };
    EXPECT_TRUE(loaded.LoadFromFile(path));
    ASSERT_FALSE(loading.empty());
    EXPECT_EQ(loading.back(), 100);
    EXPECT_THROW(loaded.LoadFromFile(dir + "/missing.vld"), EFOpenError);
}

TEST_F(PanelSave, ControlsKeepTheirOwnLayersAcrossARoundTrip)
{
    // Setting a layer moves the children along; a child moved on its own afterwards must stay
    // where it was put when the document is saved and loaded, whichever order its lines and its
    // parent's come in.
    auto* other = TVelaControl::Create<TVelaLayer>(&panel, panel.Layers(), nullptr);
    auto* parent = panel.CreateControl<TTestShape>(0, 0, 100, 100);
    auto* child = TVelaControl::Create<TTestShape>(&panel, parent, nullptr);
    child->SetName("Child");
    parent->SetLayer(other);
    parent->SetLayer(panel.Layers()->Layers(0));
    EXPECT_EQ(child->Layer(), panel.Layers()->Layers(0));
    child->SetLayer(other);
    std::string saved = SaveText(panel);
    TVelaPanel copy;
    ASSERT_TRUE(LoadText(copy, saved));
    EXPECT_EQ(copy.FindControl("Child")->Layer()->Name(), other->Name());
    EXPECT_EQ(SaveText(copy), saved);
    // Outside a load the children still follow their parent.
    TVelaControl* copied = copy.FindControl("Child");
    copied->Parent()->SetLayer(copy.Layers()->Layers(1));
    copied->Parent()->SetLayer(copy.Layers()->Layers(0));
    EXPECT_EQ(copied->Layer(), copy.Layers()->Layers(0));
}
