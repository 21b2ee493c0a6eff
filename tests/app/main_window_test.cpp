// The browser window driven through the platform's event queue under the off-screen platform.
#include "AppFixture.h"

#include "VelaBase/Schemes.h"
#include "VelaProps/FontProp.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/forms/Forms.h"

#include <filesystem>
#include <fstream>

namespace {
// Measures "W" in the control's own font, giving the tests a figure for column widths that does
// not come from the window's layout. The tiny bitmap only supplies a canvas.
int WidthOfW(TVelaControl* text)
{
    TBitmap bmp(1, 1);
    dynamic_cast<TFontProp*>(text->Props().ByName("Font"))->Setup(&bmp.Canvas(), 100);
    return bmp.Canvas().TextWidth("W");
}
}  // namespace

TEST_F(AppTest, StartsWithTheTemplateAndNoTable)
{
    auto w = NewWindow();
    EXPECT_EQ(w->Caption(), "Rowscope");
    EXPECT_EQ(ControlText(w->fpView.FindControl("NamePath")), kSelectTablePrompt);
    // The two templates live outside the document.
    EXPECT_EQ(w->fpView.FindControl("Title"), nullptr);
    EXPECT_EQ(w->fpView.FindControl("Field"), nullptr);
    ASSERT_NE(w->TitleTemplate(), nullptr);
    for (const char* b : {"First", "Prev", "Next", "Last"}) {
        TVelaControl* button = w->fpView.FindControl(b);
        ASSERT_NE(button, nullptr) << b;
        // Tag 1 marks a disabled button and 0 an enabled one. Without a table there is nowhere to
        // move, so all four are disabled.
        EXPECT_EQ(button->Tag(), 1) << b;
        // The search is limited to the button, since each of the four has a child called "Icon".
        EXPECT_EQ(BrushColor(w->fpView.FindControl("Icon", button)), clSilver) << b;
    }
    EXPECT_EQ(w->ClientWidth(), 640 + 4);
    // The document is the window's height less 10 pixels, "Copyright" keeps its distance.
    EXPECT_EQ(w->fpView.DocHeight(), (w->fpView.ClientHeight() - 10) * 1000);
    // Document units are thousandths of a pixel here, so 26000 keeps the line's top 26 pixels
    // above the document's end.
    EXPECT_EQ(w->fpView.DocHeight() - w->fpView.FindControl("Copyright")->Top(), 26000);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(AppTest, NarrowTableIsCentredAndTitleWidthFollowsW)
{
    auto w = NewWindow();
    OpenViaDialog(*w, MakeTable("narrow.dbf", {{"NAME", 'C', 10}}, 3));
    // Messages[0] is evaluated only when the assertion fails, and then there is at least one
    // message.
    ASSERT_TRUE(Messages.empty()) << Messages[0];
    ASSERT_EQ(w->Titles().size(), 1u);
    TVelaControl* t = w->Titles()[0];
    int wW = WidthOfW(w->TitleTemplate());
    ASSERT_GT(wW, 0);
    // A field of 10 characters gets a title 12 W wide. With a W of 9 pixels that is 12 * 9 * 1000
    // = 108000 units.
    EXPECT_EQ(t->Width(), 12 * wW * 1000);
    EXPECT_EQ(ControlText(t), "  NAME");
    TVelaControl* header = w->fpView.FindControl("Header");
    EXPECT_EQ(header->Width(), w->HeaderWidth());
    // The title is narrower than the header, so the space left over is split equally. A header of
    // 600000 and a title of 108000 put the title 246000 to the right of the header's left edge.
    EXPECT_EQ(t->Left(), header->Left() + (w->HeaderWidth() - t->Width()) / 2);
    // The template's left edge serves as the margin on both sides of the document.
    EXPECT_EQ(w->fpView.DocWidth(), w->HeaderWidth() + 2 * w->TitleTemplate()->Left());
    // Three records: three rows, the first shows the first record.
    ASSERT_EQ(w->Cells().size(), 3u);
    EXPECT_EQ(ControlText(w->Cells()[0]), "  r1f0");
    EXPECT_EQ(ControlText(w->Cells()[2]), "  r3f0");
    EXPECT_EQ(ControlText(w->fpView.FindControl("NamePath")), " " + TablePath("narrow.dbf"));
}

TEST_F(AppTest, WideTableWidensHeaderAndDocumentWithEqualMargins)
{
    auto w = NewWindow();
    std::vector<TWriteField> fields;
    // Eight columns of 20 characters are meant to outgrow the standard header, which the check on
    // total confirms.
    for (int i = 0; i < 8; ++i)
        fields.push_back({"F" + std::to_string(i), 'C', 20});
    OpenViaDialog(*w, MakeTable("wide.dbf", fields, 2));
    ASSERT_EQ(w->Titles().size(), 8u);
    int32_t left = w->TitleTemplate()->Left();
    TVelaControl* last = w->Titles().back();
    // Measured from the first title's left edge to the last one's right edge.
    int32_t total = last->Left() + last->Width() - left;
    EXPECT_GT(total, w->HeaderWidth());
    EXPECT_EQ(w->Titles()[0]->Left(), left);
    EXPECT_EQ(w->fpView.FindControl("Header")->Width(), total);
    EXPECT_EQ(w->fpView.DocWidth(), total + 2 * left);
    TVelaControl* copyright = w->fpView.FindControl("Copyright");
    EXPECT_EQ(copyright->Left(), (w->fpView.DocWidth() - copyright->Width()) / 2);
    // Cells sit under their titles.
    EXPECT_EQ(w->Cells()[9]->Left(), w->Titles()[1]->Left());
    EXPECT_EQ(w->Cells()[9]->Width(), w->Titles()[1]->Width());
}

TEST_F(AppTest, EmptyTableShowsTitlesOnlyWithButtonsDisabled)
{
    auto w = NewWindow();
    OpenViaDialog(*w, MakeTable("empty.dbf", {{"A", 'C', 5}, {"B", 'N', 4}}, 0));
    ASSERT_TRUE(Messages.empty()) << Messages[0];
    EXPECT_EQ(w->Titles().size(), 2u);
    // No records means no rows at all, not blank ones.
    EXPECT_TRUE(w->Cells().empty());
    for (const char* b : {"First", "Prev", "Next", "Last"})
        EXPECT_EQ(w->fpView.FindControl(b)->Tag(), 1) << b;
}

TEST_F(AppTest, LastShowsTheLastRecordThenBlankRows)
{
    auto w = NewWindow();
    OpenViaDialog(*w, MakeTable("nav.dbf", {{"A", 'C', 5}, {"N", 'N', 4}}, 40));
    size_t cells = w->Cells().size();
    // Two fields make two cells a row, so six cells are three rows: enough for the blank rows and
    // for Cells()[2] below.
    ASSERT_GE(cells, 6u);
    EXPECT_EQ(w->fpView.FindControl("Next")->Tag(), 0);

    // Last puts record 40 in the top row rather than the bottom one. Its two fields fill cells 0
    // and 1, and everything from cell 2 on is blank.
    Click(*w, w->fpView.FindControl("Last"));
    EXPECT_EQ(ControlText(w->Cells()[0]), "  r40f0");
    EXPECT_EQ(ControlText(w->Cells()[1]), "  40");
    for (size_t i = 2; i < cells; ++i)
        EXPECT_EQ(ControlText(w->Cells()[i]), "") << i;
    EXPECT_EQ(w->fpView.FindControl("Next")->Tag(), 1);
    EXPECT_EQ(w->fpView.FindControl("Last")->Tag(), 1);
    EXPECT_EQ(w->fpView.FindControl("First")->Tag(), 0);
    EXPECT_EQ(w->Cells().size(), cells);  // navigation keeps the rows

    // Prev steps back one record, not one page: 39 moves to the top and 40 to the second row,
    // which starts at cell 2.
    Click(*w, w->fpView.FindControl("Prev"));
    EXPECT_EQ(ControlText(w->Cells()[0]), "  r39f0");
    EXPECT_EQ(ControlText(w->Cells()[2]), "  r40f0");
    Click(*w, w->fpView.FindControl("First"));
    EXPECT_EQ(ControlText(w->Cells()[0]), "  r1f0");
    EXPECT_EQ(w->fpView.FindControl("Prev")->Tag(), 1);
    // A click beside the buttons moves nothing.
    Click(*w, w->fpView.FindControl("Header"));
    EXPECT_EQ(w->tblView.RecNo(), 1);
}

TEST_F(AppTest, HoverHighlightsButtonsAndLinks)
{
    auto w = NewWindow();
    OpenViaDialog(*w, MakeTable("hover.dbf", {{"A", 'C', 5}}, 10));
    TVelaControl* next = w->fpView.FindControl("Next");
    TVelaControl* icon = w->fpView.FindControl("Icon", next);
    ASSERT_GT(icon->ChildCount(), 0);
    // The icon is drawn by child shapes that must change colour along with it; the first one is
    // checked for them.
    TVelaControl* step = icon->Children(0);

    Hover(*w, next);
    EXPECT_EQ(w->Hovered(), next);
    EXPECT_EQ(BrushColor(icon), clYellow);
    EXPECT_EQ(BrushColor(step), clYellow);
    EXPECT_EQ(PenStyle(step), psClear);
    // Leaving for the view's corner must undo the highlight, and an enabled button returns to
    // white, not silver.
    Hover(*w, nullptr);
    EXPECT_EQ(BrushColor(step), clWhite);

    // A disabled button stays silver with grey pens, hovered or not.
    TVelaControl* first = w->fpView.FindControl("First");
    // First leaves the table on its first record, and that is what disables the button for the
    // checks below.
    Click(*w, first);
    ASSERT_EQ(first->Tag(), 1);
    TVelaControl* firstIcon = w->fpView.FindControl("Icon", first);
    Hover(*w, first);
    EXPECT_EQ(BrushColor(firstIcon), clSilver);
    EXPECT_EQ(PenStyle(firstIcon), psSolid);
    EXPECT_EQ(PenColor(firstIcon), clGray);

    TVelaControl* copyright = w->fpView.FindControl("Copyright");
    Hover(*w, copyright);
    EXPECT_EQ(FontColor(copyright), clRed);
    EXPECT_TRUE(dynamic_cast<TFontProp*>(copyright->Props().ByName("Font"))->Style() & fsUnderline);
    // Going straight from one link to another must reset the first one, with no stop on empty
    // ground between them.
    Hover(*w, w->fpView.FindControl("Browse"));
    EXPECT_EQ(FontColor(copyright), clBlack);
    EXPECT_FALSE(dynamic_cast<TFontProp*>(copyright->Props().ByName("Font"))->Style() & fsUnderline);
    EXPECT_EQ(FontColor(w->fpView.FindControl("Browse")), clYellow);

    // Hovering a cell, then rebuilding the table, leaves no stale highlight behind.
    Hover(*w, w->Cells()[0]);
    // Opening the same file again is enough to rebuild the cells. The mouse goes to Browse for it,
    // so the old cell is left while its table is being replaced.
    OpenViaDialog(*w, TablePath("hover.dbf"));
    Hover(*w, nullptr);
    EXPECT_EQ(w->Hovered(), nullptr);
}

TEST_F(AppTest, EnlargingAddsRowsAfterTheTimer)
{
    auto w = NewWindow();
    OpenViaDialog(*w, MakeTable("tall.dbf", {{"A", 'C', 5}}, 200));
    size_t before = w->Cells().size();
    // Only the height grows, so any new cells come from added rows.
    SendResize(w->Widget(), w->ClientWidth(), w->ClientHeight() + 200);
    // The resize merely starts the timer. The rows are rebuilt when it fires, not at each step of
    // a drag.
    EXPECT_TRUE(w->tmResize.Enabled());
    EXPECT_EQ(w->Cells().size(), before);  // nothing yet
    // Runs the event queue long enough for the timer to fire and switch itself off.
    Application().ProcessMessagesFor(1300);
    EXPECT_FALSE(w->tmResize.Enabled());
    // With one column a cell is a row, so this asks for more than five new rows.
    EXPECT_GT(w->Cells().size(), before + 5);
    EXPECT_EQ(ControlText(w->Cells()[0]), "  r1f0");
    // Maximising rebuilds at once.
    Click(*w, w->fpView.FindControl("Next"));
    // No events are processed between this call and the check, so the rows must be right when it
    // returns.
    w->WMSysCommand(wsMaximized);
    EXPECT_EQ(ControlText(w->Cells()[0]), "  r2f0");
}

TEST_F(AppTest, F1AndCopyrightShowTheAboutBox)
{
    auto w = NewWindow();
    std::vector<std::string> captions;
    // The hook takes the place of the modal loop: it notes the form's caption and answers at once,
    // so neither call waits for a user.
    SetModalHook([&](TForm& f) {
        captions.push_back(f.Caption());
        return mrOk;
    });
    // The key goes to the view's widget, not to the window itself.
    SendKeyDown(w->fpView.Widget(), VK_F1);
    Click(*w, w->fpView.FindControl("Copyright"));
    EXPECT_EQ(captions, (std::vector<std::string>{"About", "About"}));
}

TEST_F(AppTest, BadTablesAreReportedAndTheWindowStaysUsable)
{
    auto w = NewWindow();
    std::string good = MakeTable("good.dbf", {{"A", 'C', 5}}, 3);
    std::string truncated = TablePath("truncated.dbf");
    {
        // The block closes the source file once its bytes are copied.
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // In the classic dBase layout the header takes 32 bytes and each field descriptor another
        // 32, so 40 bytes end inside the first descriptor.
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 40);
    }
    // Opening the stream already creates the file; nothing is written, so its size is 0.
    std::ofstream(TablePath("empty.db"), std::ios::binary).flush();
    std::string data = std::string(VELA_TEST_DATA) + "/db/";
    for (const std::string& bad : {TablePath("missing.dbf"), TablePath("empty.db"), truncated,
                                   data + "not_a_table.db", data + "lying_count.dbf", data + "zero_fields.dbf",
                                   data + "chain_loop.db"}) {
        Messages.clear();
        // A good table comes before each bad one, so a refusal has to clear a filled window and
        // not one that is already empty.
        OpenViaDialog(*w, good);
        ASSERT_FALSE(w->Cells().empty());
        OpenViaDialog(*w, bad);
        // Either outcome is accepted. A refused table must give exactly one message naming the
        // file and bring back the prompt, with titles and cells gone and Next disabled.
        if (!w->tblView.Active()) {
            ASSERT_EQ(Messages.size(), 1u) << bad;
            EXPECT_NE(Messages[0].find(std::filesystem::path(bad).filename().string()), std::string::npos)
                << Messages[0];
            EXPECT_EQ(ControlText(w->fpView.FindControl("NamePath")), kSelectTablePrompt) << bad;
            EXPECT_TRUE(w->Titles().empty() && w->Cells().empty()) << bad;
            EXPECT_EQ(w->fpView.FindControl("Next")->Tag(), 1) << bad;
        } else {
            // A damaged table that still reads shows what it can; navigation must not fail.
            Click(*w, w->fpView.FindControl("Last"));
            Click(*w, w->fpView.FindControl("First"));
        }
    }
    Messages.clear();
    // After all the failures the same window must still open a good table and show its three rows.
    OpenViaDialog(*w, good);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(w->Cells().size(), 3u);
}

TEST_F(AppTest, RealTablesOpenOrAreRefusedClearly)
{
    auto w = NewWindow();
    std::string root = std::string(VELA_SOURCE_DIR) + "/../shared/tables/real";
    if (!std::filesystem::exists(root))
        root = "/work/shared/tables/real";
    // The test is skipped, not failed, where neither folder exists.
    if (!std::filesystem::exists(root))
        GTEST_SKIP() << "no real tables here";
    int opened = 0, refused = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        std::string ext = e.path().extension().string();
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // can hold.
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext != ".db" && ext != ".dbf")
            continue;
        Messages.clear();
        // Opens the file directly, without the dialog. A refusal has to arrive as one message and
        // must not end the loop over the files.
        CallGuarded([&] { w->OpenTableFile(e.path().string()); });
        if (!w->tblView.Active()) {
            EXPECT_EQ(Messages.size(), 1u) << e.path();
        }
        if (w->tblView.Active()) {
            ++opened;
            EXPECT_EQ(int(w->Titles().size()), w->tblView.Fields().Count()) << e.path();
            // Going to the last record makes the far end of the file get read too, not only the
            // first rows.
            Click(*w, w->fpView.FindControl("Last"));
        } else {
            ++refused;
        }
    }
    // Refusals alone do not fail the test, so this floor catches a reader that turns nearly
    // everything away.
    EXPECT_GT(opened, 100);
    // The number refused goes into the test report for information only.
    RecordProperty("refused", refused);
}
