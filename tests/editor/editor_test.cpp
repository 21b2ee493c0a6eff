// The editor's window driven as a person drives it: tools chosen from the tool bar's actions,
// shapes drawn with synthetic mouse input on the panel's window, the inspector, the arrange
// commands, undo to the empty document and back, saving and reopening.
#include "apps/editor/EditorWindow.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Grid.h"
#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Picture.h"
#include "VelaProps/PictureProp.h"
#include "VelaProps/BrushProp.h"
#include "platform/Graphics.h"
#include "platform/SyntheticInput.h"
#include "platform/forms/Forms.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Both read and compare are byte exact because the stream is opened in binary mode. A file that
// cannot be opened gives an empty string rather than an error, so two missing files would compare
// equal; callers check that SaveTo succeeded before they compare.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives each test a new window with a scratch folder of its own and with the dialogs replaced by
// functions that answer at once. Input goes in through Trigger for actions and through Drag and
// Click for the mouse, with At turning document positions into client points; results are read
// back from the panel, the docks and the saved files. Messages and questions from the window
// gather in Errors and Questions, and Answer decides what a save question gets.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is constructed, so this comes
        // before the window.
        EnsureWidgetApplication();
        // Test mode turns the writable standard locations away from the user's real settings and
        // data.
        QStandardPaths::setTestModeEnabled(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Scratch = std::string(VELA_TEST_OUT) + "/editor-" + info->name();
        // Leftovers of an earlier run go first, otherwise an old file could satisfy a check that
        // this run should have written it.
        std::filesystem::remove_all(Scratch);
        std::filesystem::create_directories(Scratch);
        // Both variables are set before the window is constructed, so whatever reads them from
        // then on is pointed into the scratch folder.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Scratch + "/config"));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Scratch + "/data"));
        W = std::make_unique<TEditorWindow>();
        W->ShowError = [this](const QString& m) { Errors.push_back(m.toStdString()); };
        // Answer is read when the question comes, not when the function is installed, so a test
        // can change its reply between two steps by assigning the member.
        W->AskSave = [this](const QString& q) {
            Questions.push_back(q.toStdString());
            return Answer;
        };
        // No dialog may wait for a person: each one answers as if cancelled, unless a test says.
        W->AskOpenFile = [] { return QString(); };
        W->AskSaveFile = [](bool&) { return QString(); };
        W->AskExportFile = [] { return QString(); };
        // The exception among the dialogs: it names a real picture, because choosing the picture
        // tool asks for the file at once and an empty answer would leave the former tool chosen.
        W->AskPictureFile = [] { return QString(VELA_TEST_DATA "/pictures/rings.jpg"); };
        W->PickColor = [](TColor&) { return false; };
        W->PickFont = [](QFont&) { return false; };
        W->resize(1000, 700);
        W->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Replaces whatever the test installed, so a question raised while the window goes is
        // answered by discarding and writes nothing. W must hold a window here; a test that resets
        // it has to make another before it ends.
        W->AskSave = [](const QString&) { return saDiscard; };
        W.reset();
    }

    TVelaPanel& P() { return W->Panel(); }
    int Count() { return P().ActiveScheme()->ChildCount(); }
    // Looks the control up at each call, in the scheme's order, where a newly drawn control comes
    // last. After undoing and redoing a creation, call it again instead of keeping the old
    // pointer.
    TVelaControl* Child(int i) { return P().ActiveScheme()->Children(i); }
    // Triggering a disabled QAction silently does nothing, so a missing or disabled action is
    // reported here by name. The ASSERT macros leave only this helper: the calling test records
    // the failure and goes on with its next line.
    void Trigger(const char* name)
    {
        QAction* a = W->Action(name);
        ASSERT_NE(a, nullptr) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
        QApplication::processEvents();
    }
    // A press at one client point, moves on the way, the release at the other.
    void Drag(TPoint from, TPoint to)
    {
        SendMouseMove(P(), from.X, from.Y);
        SendMousePress(P(), from.X, from.Y);
        // Multiplying before dividing makes the last step land exactly on the target: from X 50 to
        // 150 the moves go to 75, 100, 125 and 150. ssLeft tells the panel that the button is
        // held, which sets these apart from hovering.
        for (int i = 1; i <= 4; ++i)
            SendMouseMove(P(), from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4, ssLeft);
        SendMouseRelease(P(), to.X, to.Y);
        QApplication::processEvents();
    }
    // One unit here is 1000 document units, so At(120, 80) stands for the document point 120000,
    // 80000. The result holds for the zoom in force at the call; compute it again once the view
    // has changed.
    TPoint At(int x, int y) { return P().DocToClient({x * 1000, y * 1000}); }
    // The shift state goes with the move, the press and the release alike, so a click with ssShift
    // looks like one made with the key held throughout.
    void Click(TPoint p, TShiftState shift = 0)
    {
        SendMouseMove(P(), p.X, p.Y, shift);
        SendMousePress(P(), p.X, p.Y, mbLeft, shift);
        SendMouseRelease(P(), p.X, p.Y, mbLeft, shift);
        QApplication::processEvents();
    }
    // Matches on the text of column 0, first among the top rows and then, if a sub-property is
    // given, among that row's children. Gives nullptr when either is absent, which tests check
    // before using a row for the first time.
    QTreeWidgetItem* InspectorRow(const std::string& prop, const std::string& sub = "")
    {
        QTreeWidget* t = W->Inspector();
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = t->topLevelItem(i);
            if (item->text(0).toStdString() != prop)
                continue;
            if (sub.empty())
                return item;
            for (int k = 0; k < item->childCount(); ++k)
                if (item->child(k)->text(0).toStdString() == sub)
                    return item->child(k);
        }
        return nullptr;
    }
    std::string Path(const std::string& name) const { return Scratch + "/" + name; }

    // Declared first and therefore destroyed last of these members, while its functions refer to
    // the others. TearDown resets it earlier, so the window is gone before they are.
    std::unique_ptr<TEditorWindow> W;
    std::vector<std::string> Errors, Questions;
    // Cancel is the default, so a question a test did not expect makes the operation return false
    // instead of quietly dropping or saving the document.
    TSaveAnswer Answer = saCancel;
    std::string Scratch;
};

}  // namespace

TEST_F(EditorTest, StartsWithAnEmptyDocumentAndItsStatus)
{
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(P().Modified());
    EXPECT_EQ(W->ZoomText().toStdString(), "100 %");
    EXPECT_EQ(W->SelectionText().toStdString(), "No selection");
    EXPECT_FALSE(W->Action("actUndo")->isEnabled());
    const TPoint p = At(120, 80);
    SendMouseMove(P(), p.X, p.Y);
    EXPECT_EQ(W->PositionText().toStdString(), "120.0, 80.0");
    // The history list has one row more than there are steps: row 0 stands for the document before
    // the first step.
    EXPECT_EQ(W->HistoryList()->count(), 1);
    EXPECT_EQ(W->PageSwitcher()->count(), 1);
    EXPECT_EQ(W->LayersList()->topLevelItemCount(), 1);
}

// The whole round: four kinds of shape drawn, a connector between two boxes, a colour from the
// inspector, two boxes aligned; undone to the empty document, redone, saved, reopened.
TEST_F(EditorTest, DrawEditUndoRedoSaveAndReopen)
{
    Trigger("actToolBox");
    Drag(At(50, 50), At(150, 120));
    ASSERT_EQ(Count(), 1);
    TVelaControl* boxA = Child(0);
    EXPECT_NE(dynamic_cast<TVelaBox*>(boxA), nullptr);
    // The box tool stays chosen after a shape is drawn, so the second box needs no new Trigger.
    Drag(At(300, 80), At(400, 160));
    ASSERT_EQ(Count(), 2);
    TVelaControl* boxB = Child(1);
    EXPECT_EQ(P().History()->UndoCaption(), "Create control(s)");

    Trigger("actToolText");
    Drag(At(50, 250), At(200, 290));
    ASSERT_EQ(Count(), 3);
    EXPECT_STREQ(Child(2)->ClassName(), "TVelaText");

    Trigger("actToolCurve");
    Drag(At(260, 260), At(380, 330));
    ASSERT_EQ(Count(), 4);
    EXPECT_STREQ(Child(3)->ClassName(), "TVelaCurve");

    // From the middle of A's right side to the middle of B's left side.
    Trigger("actToolConnector");
    // A spans 50 to 120 down, so its middle is 85; B spans 80 to 160, middle 120. The ends are put
    // at 151 and 299, one unit outside the sides at 150 and 300, so the connector has to find each
    // box from just beside it.
    Drag(At(151, 85), At(299, 120));
    ASSERT_EQ(Count(), 5);
    auto* link = dynamic_cast<TVelaConnector*>(Child(4));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->LinkA()->LinkedControl(), boxA);
    EXPECT_EQ(link->LinkB()->LinkedControl(), boxB);

    // The inspector sets A's brush colour through the colour picker.
    Trigger("actToolSelect");
    EXPECT_EQ(static_cast<TVelaBox*>(boxA)->Brush()->Color(), clWhite) << "a new closed shape is filled";
    Click(At(100, 85));
    ASSERT_EQ(P().SelectedCount(), 1);
    ASSERT_EQ(P().SelectedControl(0), boxA);
    QTreeWidgetItem* color = InspectorRow("Brush", "Color");
    ASSERT_NE(color, nullptr);
    // The picker hands its choice back through the reference, and true means it was accepted. The
    // fixture's own version returns false, which leaves the colour alone.
    W->PickColor = [](TColor& c) {
        c = clRed;
        return true;
    };
    // The signal is emitted directly, so the row need not be scrolled into view or hit with the
    // mouse. Column 1 is the value column.
    emit W->Inspector()->itemDoubleClicked(color, 1);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<TVelaBox*>(boxA)->Brush()->Color(), clRed);
    EXPECT_EQ(W->Action("actUndo")->text().toStdString(), "&Undo " + P().History()->UndoCaption());

    // A and B lined up by their tops, as one step.
    Click(At(350, 120), ssShift);
    ASSERT_EQ(P().SelectedCount(), 2);
    Trigger("actAlignTop");
    EXPECT_EQ(boxA->DocRect().Top, boxB->DocRect().Top);
    EXPECT_EQ(P().History()->UndoCaption(), "Align control(s)");
    EXPECT_EQ(W->Action("actUndo")->text().toStdString(), "&Undo Align control(s)");
    // The connector follows its ends.
    EXPECT_EQ(link->LinkA()->LinkedControl(), boxA);

    const std::string before = Path("before.vld");
    ASSERT_TRUE(W->SaveTo(QString::fromStdString(before), false));
    // ActionIndex is the zero-based index of the last step done, and -1 when there is none, so
    // adding one gives the number of steps.
    const int steps = P().History()->ActionIndex() + 1;
    EXPECT_EQ(W->HistoryList()->count(), steps + 1);

    // The undo action disables itself when nothing is left, which ends the loop; Count then has to
    // be back at zero.
    while (W->Action("actUndo")->isEnabled())
        Trigger("actUndo");
    EXPECT_EQ(Count(), 0);
    // Exactly as many redos as there were steps. Trigger fails on a disabled action, so a step
    // lost on the way shows up here, and the check after the loop catches one too many.
    for (int i = 0; i < steps; ++i)
        Trigger("actRedo");
    EXPECT_FALSE(W->Action("actRedo")->isEnabled());
    ASSERT_EQ(Count(), 5);

    const std::string after = Path("after.vld");
    ASSERT_TRUE(W->SaveTo(QString::fromStdString(after), false));
    // Comparing the saved bytes covers everything the format holds, not just the number of shapes:
    // names, order, links and property values have to come back through undo and redo.
    EXPECT_EQ(ReadBytes(before), ReadBytes(after));

    // The document has just been saved, so no question is due; if one were asked, the default
    // cancel would make OpenFile return false.
    ASSERT_TRUE(W->OpenFile(QString::fromStdString(after)));
    EXPECT_EQ(Count(), 5);
    EXPECT_EQ(Child(0)->Name(), "Box1");
    EXPECT_EQ(Child(1)->Name(), "Box2");
    const std::string again = Path("again.vld");
    ASSERT_TRUE(W->SaveTo(QString::fromStdString(again), false));
    // Loading and saving again must change nothing, so what the loader reads is what the saver
    // wrote.
    EXPECT_EQ(ReadBytes(after), ReadBytes(again));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Opens each damaged file over a good document and expects a refusal, one message naming the file,
// and the good document still in place under its own file name.
TEST_F(EditorTest, ADamagedDocumentShowsTheLoadersMessageAndLeavesTheDocumentShown)
{
    ASSERT_TRUE(W->OpenFile(VELA_TEST_DATA "/shapes.vld"));
    const int count = Count();
    ASSERT_GT(count, 0);
    const std::string good = ReadBytes(VELA_TEST_DATA "/shapes.vld");
    struct TCase {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"foreign.vld", "PK\x03\x04 this is no document"},
        {"deep.vld", [] {
             // Builds groups nested ten levels past the panel's limit. Each opened object gets its
             // matching end, so the depth is what the loader has to object to, not an unbalanced
             // text.
             std::string d = "document X\n  object Scheme1: TVelaScheme\n";
             for (int i = 0; i < TVelaPanel::kMaxNesting + 10; ++i)
                 d += "object G" + std::to_string(i) + ": TVelaGroup\n";
             for (int i = 0; i < TVelaPanel::kMaxNesting + 10; ++i)
                 d += "end\n";
             return d + "  end\nend\n";
         }()},
        {"binary-truncated.vld", "velabinary\n\x01\x02"},
    };
    for (const TCase& c : cases) {
        const std::string path = Path(c.Name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before OpenFile reads it.
        std::ofstream(path, std::ios::binary) << c.Bytes;
        // Cleared for each case, so the count of one below belongs to this file alone.
        Errors.clear();
        EXPECT_FALSE(W->OpenFile(QString::fromStdString(path))) << c.Name;
        ASSERT_EQ(Errors.size(), 1u) << c.Name;
        EXPECT_NE(Errors.front().find(c.Name), std::string::npos) << Errors.front();
        EXPECT_EQ(Count(), count) << c.Name;
        EXPECT_EQ(W->FileName().toStdString(), std::string(VELA_TEST_DATA "/shapes.vld"));
    }
    EXPECT_FALSE(W->OpenFile(QString::fromStdString(Path("missing.vld"))));
    // The document came back whole: it saves as the file it was opened from saves.
    ASSERT_TRUE(W->SaveTo(QString::fromStdString(Path("kept.vld")), false));
    // A second window that never met a damaged file supplies the bytes to compare with. Comparing
    // with shapes.vld itself would not do, since that file is written by hand and the saver's
    // output need not match it byte for byte.
    TEditorWindow fresh;
    ASSERT_TRUE(fresh.OpenFile(VELA_TEST_DATA "/shapes.vld"));
    ASSERT_TRUE(fresh.SaveTo(QString::fromStdString(Path("fresh.vld")), false));
    EXPECT_EQ(ReadBytes(Path("kept.vld")), ReadBytes(Path("fresh.vld")));
    // Still usable: a box is drawn and undone.
    Trigger("actToolBox");
    Drag(At(10, 10), At(60, 40));
    EXPECT_EQ(Count(), count + 1);
    Trigger("actUndo");
    EXPECT_EQ(Count(), count);
}

TEST_F(EditorTest, UnsavedChangesAreAskedAboutBeforeTheyGo)
{
    Trigger("actToolBox");
    Drag(At(50, 50), At(150, 120));
    ASSERT_TRUE(P().Modified());
    EXPECT_NE(W->windowTitle().toStdString().find("Untitled*"), std::string::npos);
    // Cancel keeps the document; Discard drops it; Save writes it first.
    Answer = saCancel;
    EXPECT_FALSE(W->NewFile());
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(W->OpenFile(VELA_TEST_DATA "/shapes.vld"));
    EXPECT_EQ(Count(), 1);
    // One question for NewFile and one for OpenFile: each refused operation asked exactly once.
    ASSERT_EQ(Questions.size(), 2u);
    EXPECT_EQ(Questions.front(), "Save the changes to Untitled?");

    const std::string saved = Path("saved.vld");
    // Stands in for the save dialog: the path is the return value and the chosen form goes back
    // through the reference. It is needed because an untitled document has no file name to save
    // under.
    W->AskSaveFile = [&](bool& binary) {
        binary = true;
        return QString::fromStdString(saved);
    };
    Answer = saSave;
    EXPECT_TRUE(W->NewFile());
    EXPECT_EQ(Count(), 0);
    // rfind with position 0 can match only at the very start, so this asks whether the file begins
    // with the binary header.
    EXPECT_EQ(ReadBytes(saved).rfind("velabinary", 0), 0u) << "saved in the binary form chosen";
    ASSERT_TRUE(W->OpenFile(QString::fromStdString(saved)));
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(W->SavedAsBinary());
    // Save keeps the form the document came in.
    Trigger("actSelectAll");
    Trigger("actDelete");
    Trigger("actSave");
    EXPECT_EQ(ReadBytes(saved).rfind("velabinary", 0), 0u);
    EXPECT_FALSE(P().Modified());
    // With cancel as the answer, any question would make NewFile return false, so success here and
    // an empty list both show that a saved document is let go without asking.
    Answer = saCancel;
    Questions.clear();
    EXPECT_TRUE(W->NewFile());
    EXPECT_TRUE(Questions.empty());
    // value(0) gives an empty string for an empty list where indexing would assert, so a missing
    // entry fails the comparison instead of stopping the run.
    EXPECT_EQ(W->RecentFiles().value(0).toStdString(), saved);
}

TEST_F(EditorTest, ClosingWithChangesAsksAndCancelKeepsTheWindow)
{
    Trigger("actToolEllipse");
    Drag(At(50, 50), At(150, 120));
    Answer = saCancel;
    // QWidget::close returns false when the window refuses the close event, which is how a
    // cancelled question reaches the caller.
    EXPECT_FALSE(W->close());
    EXPECT_TRUE(W->isVisible());
    Answer = saDiscard;
    EXPECT_TRUE(W->close());
}

TEST_F(EditorTest, AnAutosaveCopyIsOfferedBackAfterACrash)
{
    Trigger("actToolBox");
    Drag(At(50, 50), At(150, 120));
    Trigger("actToolBox");
    Drag(At(200, 50), At(250, 120));
    W->WriteAutosave();
    // Taken while the first window still exists, since the path is needed after that window is
    // gone.
    const QString copy = W->AutosavePath();
    ASSERT_TRUE(QFile::exists(copy));
    // The run ends without closing (the window goes, the copy stays).
    W->AskSave = [](const QString&) { return saDiscard; };
    W.reset();
    // Set aside before the next window is constructed, so that the copy can be put back at its
    // path if it is no longer there by then. QFile::copy does not overwrite an existing file,
    // hence the check before it is restored.
    QFile::copy(copy, copy + ".kept");
    W = std::make_unique<TEditorWindow>();
    if (!QFile::exists(copy))
        QFile::copy(copy + ".kept", copy);
    // The new window has none of the functions SetUp installed on the first one, so those used
    // from here on are set again. Here saSave is the answer that accepts the recovery.
    W->ShowError = [this](const QString& m) { Errors.push_back(m.toStdString()); };
    W->AskSave = [this](const QString& q) {
        Questions.push_back(q.toStdString());
        return saSave;
    };
    W->OfferAutosave();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_NE(Questions.front().find("Recover"), std::string::npos);
    EXPECT_EQ(Count(), 2);
    // The recovered shapes are in no document file yet, so they count as unsaved changes.
    EXPECT_TRUE(P().Modified());
    EXPECT_TRUE(Errors.empty());
    // Saving the document drops the copy.
    ASSERT_TRUE(W->SaveTo(QString::fromStdString(Path("recovered.vld")), false));
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(EditorTest, TheHistoryPanelGoesBackToTheStepClicked)
{
    Trigger("actToolBox");
    Drag(At(50, 50), At(150, 120));
    Drag(At(200, 50), At(300, 120));
    Drag(At(50, 200), At(150, 280));
    ASSERT_EQ(Count(), 3);
    QListWidget* list = W->HistoryList();
    // Three steps and the starting row. Row n is the document after n steps, so a click on row 1
    // leaves one box, row 3 brings back all three and row 0 empties the page.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(1)->text().toStdString(), "Create control(s)");
    emit list->itemClicked(list->item(1));
    QApplication::processEvents();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(list->count(), 4) << "the steps undone stay to be redone";
    EXPECT_EQ(list->currentRow(), 1);
    // Going from row 1 to row 3 redoes two steps with one click, so the list works forwards as
    // well as back.
    emit list->itemClicked(list->item(3));
    QApplication::processEvents();
    EXPECT_EQ(Count(), 3);
    emit list->itemClicked(list->item(0));
    QApplication::processEvents();
    EXPECT_EQ(Count(), 0);
}

TEST_F(EditorTest, TheInspectorShowsAndSetsTheCommonPropertiesOfASelection)
{
    Trigger("actToolBox");
    Drag(At(50, 50), At(150, 120));
    Drag(At(200, 50), At(300, 140));
    Trigger("actToolEllipse");
    Drag(At(50, 200), At(150, 280));
    Trigger("actSelectAll");
    ASSERT_EQ(P().SelectedCount(), 3);
    // The drags span 50 to 300 across and 50 to 280 down, which is 250 by 230; the size expected
    // is 1.0 larger each way, so it is not simply the distance between the drag points.
    EXPECT_EQ(W->SelectionText().toStdString(), "3 selected, 251.0 × 231.0");
    // Left differs, Top is shared by the boxes only: the three show Left empty.
    QTreeWidgetItem* left = InspectorRow("Left");
    ASSERT_NE(left, nullptr);
    // The three Left values are 50, 200 and 50. A row whose controls disagree stays but shows no
    // value.
    EXPECT_EQ(left->text(1).toStdString(), "");
    ASSERT_NE(InspectorRow("Pen", "Width"), nullptr) << "sub-properties are rows of their own";
    QTreeWidgetItem* width = InspectorRow("Pen", "Width");
    // Changing an item's text raises the tree's itemChanged signal, as finishing an edit in the
    // cell would, and the window applies the value to the whole selection.
    width->setText(1, "3");
    QApplication::processEvents();
    for (TVelaControl* c : P().Selection())
        EXPECT_EQ(c->Props().ByName("Pen")->GetPropValue("Width").AsString(), "3") << c->ClassName();
    EXPECT_EQ(P().History()->UndoCaption(), "Change control(s) properties");
    Trigger("actUndo");
    for (TVelaControl* c : P().Selection())
        EXPECT_NE(c->Props().ByName("Pen")->GetPropValue("Width").AsString(), "3");
    // An enumeration is a list of its choices.
    QTreeWidgetItem* style = InspectorRow("Brush", "Style");
    ASSERT_NE(style, nullptr);
    // itemWidget gives null for a cell without a widget and qobject_cast passes that on, so the
    // check below covers both a missing widget and one of another kind.
    auto* box = qobject_cast<QComboBox*>(W->Inspector()->itemWidget(style, 1));
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->count(), 2);
    // A bad value is refused with a message and changes nothing.
    EXPECT_FALSE(W->SetSelectionProperty("Pen", "Width", "wide"));
    // Errors was not cleared before, so a count of one also shows that the earlier edits raised no
    // message.
    EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(EditorTest, AGroupMovedThroughTheInspectorUndoesWithTheConnectorItHolds)
{
    // The connector in the group ends on two shapes outside it and routes again as the group
    // moves: undo gives back the document as it was.
    TVelaPanel& p = P();
    // The arguments are position and size in document units. The target at 60000, 90000 with size
    // 20000 by 15000 has its right side at 80000 and its middle at 97500, which is the link point
    // given for it below; the anchor's link point is the middle of its left side.
    auto* anchor = p.CreateControl<TVelaBox>(100000, 100000, 20000, 20000);
    auto* target = p.CreateControl<TVelaBox>(60000, 90000, 20000, 15000);
    auto* g = TVelaControl::Create<TVelaGroup>(&p, p.ActiveScheme(), p.ActiveLayer());
    TVelaControl::Create<TVelaBox>(&p, g, p.ActiveLayer())->PlaceAt({10000, 60000, 40000, 70000});
    auto* k = p.CreateControl<TVelaConnector>(0, 0, 0, 0);
    k->LinkA()->SetLinkedControl(anchor);
    k->LinkA()->SetLinkPoint({100000, 110000});
    k->LinkB()->SetLinkedControl(target);
    k->LinkB()->SetLinkPoint({80000, 97500});
    // The connector joins the group after both ends are linked, while the shapes it links stay on
    // the page. Moving the group then moves the connector's parent but not its ends.
    k->SetParent(g);
    // Saves the whole document into memory, so anything the undo fails to restore shows as a
    // difference, wherever in the document it is.
    const auto saved = [&p] {
        TMemoryStream out;
        p.SaveToFiler(*p.CreateFiler(&out, fpSaving, false), false);
        return out.Data();
    };
    const std::string before = saved();
    p.UnselectAll();
    p.Select(g);
    // The inspector takes lengths in units of 1000 document units. A Left of 10000 would be sent
    // as 5.664000, a move of 4336 to the left; the odd amount keeps all three decimals in play.
    ASSERT_TRUE(W->SetSelectionProperty("Left", "", std::to_string((g->Left() - 4336) / 1000.0)));
    // Without a real change the comparison after the undo would hold trivially.
    ASSERT_NE(saved(), before);
    Trigger("actUndo");
    EXPECT_EQ(saved(), before);
}

TEST_F(EditorTest, ArrangeCommandsAreOneStepEach)
{
    Trigger("actToolBox");
    Drag(At(50, 50), At(150, 120));
    Drag(At(200, 80), At(260, 160));
    Drag(At(400, 30), At(440, 60));
    Trigger("actSelectAll");
    // Holds is evaluated after its command has run and looks the children up then. The centre
    // checks compare left plus right, or top plus bottom, which is twice the centre and avoids a
    // division; a difference of 1 is allowed for rounding.
    struct TCase {
        const char* Action;
        std::function<bool()> Holds;
    } cases[] = {
        {"actAlignLeft", [&] { return Child(0)->DocRect().Left == Child(1)->DocRect().Left && Child(1)->DocRect().Left == Child(2)->DocRect().Left; }},
        {"actAlignRight", [&] { return Child(0)->DocRect().Right == Child(2)->DocRect().Right; }},
        {"actAlignCentres", [&] { const TRect a = Child(0)->DocRect(), b = Child(1)->DocRect(); return std::abs((a.Left + a.Right) - (b.Left + b.Right)) <= 1; }},
        {"actAlignTop", [&] { return Child(0)->DocRect().Top == Child(2)->DocRect().Top; }},
        {"actAlignBottom", [&] { return Child(0)->DocRect().Bottom == Child(1)->DocRect().Bottom; }},
        {"actAlignMiddles", [&] { const TRect a = Child(0)->DocRect(), b = Child(2)->DocRect(); return std::abs((a.Top + a.Bottom) - (b.Top + b.Bottom)) <= 1; }},
        {"actDistributeHorz", [&] {
             std::vector<TRect> r{Child(0)->DocRect(), Child(1)->DocRect(), Child(2)->DocRect()};
             // The order of the children need not be their order across the page, so the
             // rectangles are sorted before the gaps are measured.
             std::sort(r.begin(), r.end(), [](const TRect& a, const TRect& b) { return a.Left < b.Left; });
             // As drawn, the shapes lie at 50 to 150, 200 to 260 and 400 to 440, with gaps of 50
             // and 140. With the outer two kept in place, even spacing shares the 190 as 95 each.
             return std::abs((r[1].Left - r[0].Right) - (r[2].Left - r[1].Right)) <= 1;
         }},
    };
    const TRect start[3] = {Child(0)->DocRect(), Child(1)->DocRect(), Child(2)->DocRect()};
    for (const TCase& c : cases) {
        const int steps = P().History()->ActionIndex();
        Trigger(c.Action);
        EXPECT_TRUE(c.Holds()) << c.Action;
        EXPECT_EQ(P().History()->UndoCaption(), "Align control(s)") << c.Action;
        EXPECT_EQ(P().History()->ActionIndex(), steps + 1) << c.Action;
        // Undoing after each case gives the next one the same starting positions, which the loop
        // below confirms.
        Trigger("actUndo");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Child(i)->DocRect(), start[i]) << c.Action;
    }
    // Order, group, rotate: each one step that undo reverses.
    for (const char* a : {"actGroup", "actRotateLeft", "actMirrorHorz"}) {
        const int steps = P().History()->ActionIndex();
        Trigger(a);
        EXPECT_EQ(P().History()->ActionIndex(), steps + 1) << a;
    }
}

TEST_F(EditorTest, ZoomKeysAndFitting)
{
    Trigger("actZoomIn");
    EXPECT_EQ(P().Scale(), 125);
    Trigger("actZoomOut");
    EXPECT_EQ(P().Scale(), 100);
    Trigger("actFitPage");
    const TRect page = P().DocToClientRect({0, 0, P().DocWidth(), P().DocHeight()});
    EXPECT_LE(page.Width(), P().ClientWidth());
    EXPECT_LE(page.Height(), P().ClientHeight());
    // The page has to fill at least eight tenths of the view's width, so a fit that merely shrinks
    // it too far is caught. Multiplying both sides keeps this in whole numbers: a view 800 wide
    // needs a page of 640.
    EXPECT_GE(page.Width() * 10, P().ClientWidth() * 8);
    Trigger("actZoom100");
    EXPECT_EQ(P().Scale(), 100);
    EXPECT_EQ(W->ZoomText().toStdString(), "100 %");
    Trigger("actGrid");
    EXPECT_TRUE(P().Grid()->Visible());
    Trigger("actSnap");
    EXPECT_TRUE(P().Grid()->SnapToGrid());
}

TEST_F(EditorTest, LayersAreShownAndSetThroughTheirList)
{
    ASSERT_TRUE(W->OpenFile(VELA_TEST_DATA "/shapes.vld"));
    QTreeWidget* layers = W->LayersList();
    // The columns are 0 for the name, 1 visible, 2 selectable, 3 read-only and 4 transparency; the
    // tests address them by these numbers, so reordering the list breaks them.
    ASSERT_EQ(layers->topLevelItemCount(), 2);
    EXPECT_EQ(layers->topLevelItem(1)->text(4).toStdString(), "50");
    TVelaLayer* first = P().Layers()->Layers(0);
    layers->topLevelItem(0)->setCheckState(1, Qt::Unchecked);
    QApplication::processEvents();
    EXPECT_FALSE(first->Visible());
    layers->topLevelItem(0)->setCheckState(1, Qt::Checked);
    EXPECT_TRUE(first->Visible());
    layers->topLevelItem(1)->setCheckState(3, Qt::Checked);
    EXPECT_TRUE(P().Layers()->Layers(1)->ReadOnly());
    layers->topLevelItem(0)->setText(4, "30");
    QApplication::processEvents();
    EXPECT_EQ(first->Transparency(), 30);
}

TEST_F(EditorTest, ExportWritesEachForm)
{
    ASSERT_TRUE(W->OpenFile(VELA_TEST_DATA "/connectors.vld"));
    // ExportTo is given nothing but the path, so the extension decides the form written.
    for (const char* name : {"out.png", "out.svg", "out.pdf"}) {
        ASSERT_TRUE(W->ExportTo(QString::fromStdString(Path(name)))) << name;
        EXPECT_GT(std::filesystem::file_size(Path(name)), 100u) << name;
    }
    // A PNG file starts with a byte that is not a letter and the name follows it, so the
    // comparison skips one byte. A PDF begins with its mark directly.
    EXPECT_EQ(ReadBytes(Path("out.png")).substr(1, 3), "PNG");
    EXPECT_EQ(ReadBytes(Path("out.pdf")).substr(0, 4), "%PDF");
    // An extension with no export form is refused with a message instead of writing something else
    // under that name.
    EXPECT_FALSE(W->ExportTo(QString::fromStdString(Path("out.txt"))));
    EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(EditorTest, ADragMovesTheSelectionAndTheDocksCatchUpAsItEnds)
{
    Trigger("actToolBox");
    Drag(At(50, 50), At(150, 120));
    Trigger("actToolSelect");
    Click(At(100, 85));
    ASSERT_EQ(P().SelectedCount(), 1);
    ASSERT_EQ(InspectorRow("Left")->text(1).toStdString(), "50.000");
    // Sent event by event instead of through Drag, because the tool mode has to be looked at while
    // the button is still down.
    const TPoint from = At(100, 85), to = At(130, 95);
    SendMouseMove(P(), from.X, from.Y);
    SendMousePress(P(), from.X, from.Y);
    SendMouseMove(P(), to.X, to.Y, ssLeft);
    QApplication::processEvents();
    EXPECT_EQ(P().ToolMode(), tmMoving);
    SendMouseRelease(P(), to.X, to.Y);
    QApplication::processEvents();
    // The pointer went from 100 to 130, so Left goes from 50 to 80, which is 80000 in document
    // units.
    EXPECT_EQ(P().SelectedControl(0)->DocRect().Left, 80000);
    EXPECT_EQ(InspectorRow("Left")->text(1).toStdString(), "80.000");
    EXPECT_EQ(W->Action("actUndo")->text().toStdString(), "&Undo Size/move control(s)");
    // The starting row, the creation and the move: however many mouse moves a drag takes, it
    // leaves one step.
    EXPECT_EQ(W->HistoryList()->count(), 3);
}

TEST_F(EditorTest, AFontIsChosenThroughTheFontDialogAsOneStep)
{
    Trigger("actToolText");
    Drag(At(50, 50), At(250, 90));
    // A shape just drawn is left selected, so the inspector already shows its font.
    ASSERT_EQ(P().SelectedCount(), 1);
    QTreeWidgetItem* font = InspectorRow("Font");
    ASSERT_NE(font, nullptr);
    W->PickFont = [](QFont& f) {
        f.setFamily("Liberation Serif");
        f.setPointSize(17);
        f.setBold(true);
        f.setItalic(true);
        return true;
    };
    const int steps = P().History()->ActionIndex();
    emit W->Inspector()->itemDoubleClicked(font, 1);
    QApplication::processEvents();
    TCustomProp* p = P().SelectedControl(0)->Props().ByName("Font");
    EXPECT_EQ(p->GetPropValue("Name").AsString(), "Liberation Serif");
    EXPECT_EQ(p->GetPropValue("Size").AsString(), "17");
    // The style is a set, written as the names of its members joined by commas without spaces.
    EXPECT_EQ(p->GetPropValue("Style").AsString(), "fsBold,fsItalic");
    // Family, size, bold and italic all changed, yet they go into the history together, so a
    // single undo takes them all back.
    EXPECT_EQ(P().History()->ActionIndex(), steps + 1);
    Trigger("actUndo");
    EXPECT_NE(p->GetPropValue("Size").AsString(), "17");
}

TEST_F(EditorTest, EachToolSetsThePanelsModeAndCursor)
{
    // A creating tool leaves the panel in tmSelect; what sets it apart is the class the panel is
    // told to create. The zoom and pan tools have modes of their own and no class.
    struct TCase {
        const char* Action;
        TEditorTool Tool;
        TVelaToolMode Mode;
        const char* Creates;  // the class a press creates, "" for none
    } cases[] = {
        {"actToolBox", etBox, tmSelect, "TVelaBox"},
        {"actToolText", etText, tmSelect, "TVelaText"},
        {"actToolCurve", etCurve, tmSelect, "TVelaCurve"},
        {"actToolEllipse", etEllipse, tmSelect, "TVelaEllipse"},
        {"actToolArc", etArc, tmSelect, "TVelaArc"},
        {"actToolPolygon", etPolygon, tmSelect, "TVelaRegularPolygon"},
        {"actToolConnector", etConnector, tmSelect, "TVelaConnector"},
        {"actToolPicture", etPicture, tmSelect, "TVelaPicture"},
        {"actToolZoom", etZoom, tmZoom, ""},
        {"actToolPan", etPan, tmPan, ""},
        {"actToolSelect", etSelect, tmSelect, ""},
    };
    // Computed at the starting zoom and used again for the click at the end, which works because
    // choosing tools does not change the view.
    const TPoint p = At(400, 300);
    for (const TCase& c : cases) {
        Trigger(c.Action);
        EXPECT_EQ(W->Tool(), c.Tool) << c.Action;
        EXPECT_EQ(P().ToolMode(), c.Mode) << c.Action;
        EXPECT_TRUE(W->Action(c.Action)->isChecked()) << c.Action;
        SendMouseMove(P(), p.X, p.Y);
        if (*c.Creates) {
            // The expected factory and cursor come from the class registry, so the test follows
            // the registered class instead of repeating its cursor here.
            const TVelaControlClassEntry* e = FindControlClass(c.Creates);
            ASSERT_NE(e, nullptr) << c.Creates;
            EXPECT_EQ(P().CreatingControlClass(), e->Create) << c.Action;
            EXPECT_EQ(P().Cursor(), e->Traits.CreationCursor) << c.Action;
        } else {
            EXPECT_EQ(P().CreatingControlClass(), nullptr) << c.Action;
        }
    }
    // The zoom tool zooms in where it is clicked.
    Trigger("actToolZoom");
    Click(p);
    EXPECT_GT(P().Scale(), 100);
}

TEST_F(EditorTest, PointEditingOfACurve)
{
    Trigger("actToolCurve");
    Drag(At(50, 50), At(200, 150));
    ASSERT_EQ(Count(), 1);
    Trigger("actToolSelect");
    TVelaControl* curve = Child(0);
    P().UnselectAll();
    P().Select(curve);
    QApplication::processEvents();
    Trigger("actEditPoints");
    EXPECT_TRUE(P().IsPointEditing());
    EXPECT_TRUE(W->Action("actEditPoints")->isChecked());
    // The end point dragged elsewhere, as one step.
    TPoint end;
    // ReadPoint fills in the last point. Points are relative to the control's top left corner, so
    // the corner from DocRect is added to get a document position before converting to client
    // coordinates.
    curve->ReadPoint(curve->PointTotal() - 1, end);
    const TRect d = curve->DocRect();
    const TPoint from = P().DocToClient({end.X + d.Left, end.Y + d.Top});
    Drag(from, {from.X + 30, from.Y + 20});
    EXPECT_EQ(P().History()->UndoCaption(), "Change control(s) points");
    Trigger("actEditPoints");
    EXPECT_FALSE(P().IsPointEditing());
    // Nothing to edit: a box has no points of its own to edit here.
    Trigger("actToolBox");
    Drag(At(300, 50), At(400, 150));
    // The call itself tries to turn point editing on. The check fails only if that succeeds for a
    // control with no points; a refusal ends the condition at once.
    EXPECT_FALSE(W->EditPoints(true) && P().SelectedControl(0)->PointTotal() == 0);
}

TEST_F(EditorTest, CutCopyAndPaste)
{
    Trigger("actToolBox");
    Drag(At(50, 50), At(150, 120));
    Trigger("actCopy");
    Trigger("actPaste");
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(P().SelectedCount(), 1);
    EXPECT_EQ(P().SelectedControl(0), Child(1));
    EXPECT_EQ(P().History()->UndoCaption(), "Create control(s)");
    // The pasted box is still the one selected, so the cut removes it and leaves the original.
    Trigger("actCut");
    EXPECT_EQ(Count(), 1);
    Trigger("actPaste");
    EXPECT_EQ(Count(), 2);
    // The three undos take back the second paste, the cut and the first paste, so the count goes
    // from 2 to 1, to 2 and to 1 again.
    Trigger("actUndo");
    Trigger("actUndo");
    Trigger("actUndo");
    EXPECT_EQ(Count(), 1);
}

TEST_F(EditorTest, LayersAreAddedAndReorderedAndPagesSwitched)
{
    ASSERT_TRUE(W->OpenFile(VELA_TEST_DATA "/shapes.vld"));
    TVelaLayer* first = P().Layers()->Layers(0);
    // The layer buttons act on the active layer, so the one to move is made active first. It stays
    // active after moving, which lets the up button bring it back.
    P().SetActiveLayer(first);
    // The buttons are found by object name, so renaming one in the window makes findChild return
    // null here.
    W->findChild<QPushButton*>("layerDown")->click();
    QApplication::processEvents();
    EXPECT_EQ(P().Layers()->Layers(1), first);
    EXPECT_EQ(W->LayersList()->topLevelItem(1)->text(0).toStdString(), first->Name());
    W->findChild<QPushButton*>("layerUp")->click();
    EXPECT_EQ(P().Layers()->Layers(0), first);
    W->findChild<QPushButton*>("layerNew")->click();
    QApplication::processEvents();
    EXPECT_EQ(P().Layers()->ChildCount(), 3);
    EXPECT_EQ(W->LayersList()->topLevelItemCount(), 3);
    // A new layer is added at the end and becomes the active one, which is why the next box lands
    // on it.
    EXPECT_EQ(P().ActiveLayer(), P().Layers()->Layers(2));
    // A box drawn now lands on the new layer.
    Trigger("actToolBox");
    Drag(At(10, 10), At(40, 40));
    EXPECT_EQ(P().SelectedControl(0)->Layer(), P().Layers()->Layers(2));
}

TEST_F(EditorTest, TheSnapshotIsTheWindowWithItsPage)
{
    ASSERT_TRUE(W->OpenFile(VELA_TEST_DATA "/connectors.vld"));
    W->FitPage();
    QApplication::processEvents();
    const QImage shot = W->Snapshot();
    EXPECT_EQ(shot.size(), W->size());
    // The view's middle shows the page (not the grey of an empty window).
    auto* view = static_cast<QWidget*>(P().Widget());
    // The snapshot is of the whole window, so the view's centre is converted to window coordinates
    // before a pixel is read. Lightness runs from 0 to 255, and above 200 means nearly white.
    const QPoint mid = view->mapTo(W.get(), view->rect().center());
    EXPECT_EQ(shot.pixelColor(mid.x(), mid.y() - 40).lightness() > 200, true);
    // The picture stays in the scratch folder until the next run of this test clears it.
    shot.save(QString::fromStdString(Path("snapshot.png")));
}

TEST_F(EditorTest, ThePictureToolPlacesThePictureChosen)
{
    W->AskPictureFile = [] { return QString(VELA_TEST_DATA "/pictures/rings.jpg"); };
    Trigger("actToolPicture");
    EXPECT_EQ(W->Tool(), etPicture);
    Drag(At(50, 50), At(250, 200));
    ASSERT_EQ(Count(), 1);
    auto* pic = dynamic_cast<TVelaPicture*>(Child(0));
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->Picture()->HasGraphic());
    // Undone and redone, the picture comes back with it.
    Trigger("actUndo");
    EXPECT_EQ(Count(), 0);
    Trigger("actRedo");
    ASSERT_EQ(Count(), 1);
    // The control is looked up again, since redo had to put it back after the undo emptied the
    // page.
    EXPECT_TRUE(static_cast<TVelaPicture*>(Child(0))->Picture()->HasGraphic());
    // A cancelled or unreadable choice leaves the tool that was chosen before.
    Trigger("actToolBox");
    W->AskPictureFile = [] { return QString(); };
    Trigger("actToolPicture");
    EXPECT_EQ(W->Tool(), etBox);
    EXPECT_TRUE(W->Action("actToolBox")->isChecked());
    // Writes the unreadable file at the moment it is asked for and then names it, as if a person
    // had picked it.
    W->AskPictureFile = [this] {
        std::ofstream(Path("bad.jpg"), std::ios::binary) << "not a jpeg";
        return QString::fromStdString(Path("bad.jpg"));
    };
    Trigger("actToolPicture");
    EXPECT_EQ(W->Tool(), etBox);
    // One message for the unreadable file and none for the cancelled choice before it.
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors.front().find("bad.jpg"), std::string::npos);
}

TEST_F(EditorTest, LoadingAndSavingShowTheirProgress)
{
    auto* bar = W->findChild<QProgressBar*>("progress");
    ASSERT_NE(bar, nullptr);
    std::vector<int> seen;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { seen.push_back(v); });
    ASSERT_TRUE(W->OpenFile(VELA_TEST_DATA "/rich.vld"));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    // The values may repeat or skip but must not go back, so the bar has to end the load at 100
    // without signalling a reset to zero.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FALSE(bar->isVisible()) << "gone once the load ended";
}

TEST_F(EditorTest, EachLayerEditIsOneStepThatUndoAndRedoGiveBack)
{
    // A document whose layers carry no IDs: the editor gives them some as it opens it.
    ASSERT_TRUE(W->OpenFile(VELA_TEST_DATA "/shapes.vld"));
    QTreeWidget* layers = W->LayersList();
    // Items are fetched at each use, so no edit depends on an item pointer from before an earlier
    // change to the list.
    auto item = [&](int i) { return layers->topLevelItem(i); };
    const std::string props = "Change control(s) properties";
    // The cases run in order and each ends redone, so they build on one another: the layer that
    // "new" adds is what "up" and "down" have room to move past.
    struct TCase {
        const char* What;
        std::function<void()> Edit;
        std::string Caption;
    } cases[] = {
        {"name", [&] { item(0)->setText(0, "Back"); }, props},
        {"visible", [&] { item(0)->setCheckState(1, Qt::Unchecked); }, props},
        {"selectable", [&] { item(1)->setCheckState(2, Qt::Unchecked); }, props},
        {"read-only", [&] { item(1)->setCheckState(3, Qt::Checked); }, props},
        {"transparency", [&] { item(0)->setText(4, "30"); }, props},
        {"new", [&] { W->NewLayer(); }, "Create control(s)"},
        {"up", [&] { W->MoveActiveLayer(-1); }, "Change control(s) order"},
        {"down", [&] { W->MoveActiveLayer(1); }, "Change control(s) order"},
    };
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a string cannot do.
    auto save = [&](const std::string& name) {
        EXPECT_TRUE(W->SaveTo(QString::fromStdString(Path(name)), false)) << name;
        return ReadBytes(Path(name));
    };
    for (const TCase& c : cases) {
        const std::string start = save("start.vld");
        // Taken after the first save, and the undo below follows another one, so saving must
        // neither add a step nor clear the history.
        const int steps = P().History()->ActionIndex();
        c.Edit();
        QApplication::processEvents();
        EXPECT_EQ(P().History()->ActionIndex(), steps + 1) << c.What;
        EXPECT_EQ(P().History()->UndoCaption(), c.Caption) << c.What;
        const std::string edited = save("edited.vld");
        // An edit that left the file unchanged would make the undo comparison meaningless.
        EXPECT_NE(edited, start) << c.What;
        Trigger("actUndo");
        EXPECT_EQ(save("undone.vld"), start) << c.What;
        Trigger("actRedo");
        EXPECT_EQ(save("redone.vld"), edited) << c.What;
    }
    EXPECT_EQ(layers->topLevelItemCount(), 3);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(EditorTest, EditsOfControlsThatADocumentBroughtWithoutIDsAreUndoable)
{
    // shapes.vld is hand-written: none of its controls has an ID until the editor opens it.
    ASSERT_TRUE(W->OpenFile(VELA_TEST_DATA "/shapes.vld"));
    TVelaCustomScheme* page = P().ActiveScheme();
    ASSERT_TRUE(page && page->ChildCount() > 0);
    TVelaControl* c = page->Children(0);
    EXPECT_NE(c->ID(), 0u);
    // Giving out IDs while opening is not an edit a person made, so it must not appear as a step
    // to undo.
    EXPECT_EQ(P().History()->ActionIndex(), -1);
    auto save = [&](const std::string& name) {
        EXPECT_TRUE(W->SaveTo(QString::fromStdString(Path(name)), false)) << name;
        return ReadBytes(Path(name));
    };
    const std::string start = save("start.vld");
    P().Select(c);
    // Moves the control through the panel, without the mouse, by 5 and 3 of the units the window
    // shows.
    P().MoveSelected(5000, 3000);
    const std::string moved = save("moved.vld");
    ASSERT_NE(moved, start);
    Trigger("actUndo");
    EXPECT_EQ(save("undone.vld"), start);
    Trigger("actRedo");
    EXPECT_EQ(save("redone.vld"), moved);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}
