// The editor's window driven as a person drives it: tools chosen from the tool bar's actions,
// shapes drawn with synthetic mouse input on the panel's window, the inspector, the arrange
// commands, undo to the empty document and back, saving and reopening.
#include "apps/editor/EditorWindow.h"

#include "VelaBase/Layers.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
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
#include <QStandardPaths>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureWidgetApplication();
        QStandardPaths::setTestModeEnabled(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Scratch = std::string(VELA_TEST_OUT) + "/editor-" + info->name();
        std::filesystem::remove_all(Scratch);
        std::filesystem::create_directories(Scratch);
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Scratch + "/config"));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Scratch + "/data"));
        W = std::make_unique<TEditorWindow>();
        W->ShowError = [this](const QString& m) { Errors.push_back(m.toStdString()); };
        W->AskSave = [this](const QString& q) {
            Questions.push_back(q.toStdString());
            return Answer;
        };
        W->resize(1000, 700);
        W->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        W->AskSave = [](const QString&) { return saDiscard; };
        W.reset();
    }

    TVelaPanel& P() { return W->Panel(); }
    int Count() { return P().ActiveScheme()->ChildCount(); }
    TVelaControl* Child(int i) { return P().ActiveScheme()->Children(i); }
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
        for (int i = 1; i <= 4; ++i)
            SendMouseMove(P(), from.X + (to.X - from.X) * i / 4, from.Y + (to.Y - from.Y) * i / 4, ssLeft);
        SendMouseRelease(P(), to.X, to.Y);
        QApplication::processEvents();
    }
    TPoint At(int x, int y) { return P().DocToClient({x * 1000, y * 1000}); }
    void Click(TPoint p, TShiftState shift = 0)
    {
        SendMouseMove(P(), p.X, p.Y, shift);
        SendMousePress(P(), p.X, p.Y, mbLeft, shift);
        SendMouseRelease(P(), p.X, p.Y, mbLeft, shift);
        QApplication::processEvents();
    }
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

    std::unique_ptr<TEditorWindow> W;
    std::vector<std::string> Errors, Questions;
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
    Drag(At(151, 85), At(299, 120));
    ASSERT_EQ(Count(), 5);
    auto* link = dynamic_cast<TVelaConnector*>(Child(4));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->LinkA()->LinkedControl(), boxA);
    EXPECT_EQ(link->LinkB()->LinkedControl(), boxB);

    // The inspector sets A's brush colour through the colour picker.
    Trigger("actToolSelect");
    Click(At(50, 85));  // a new box is hollow: it is hit on its outline
    ASSERT_EQ(P().SelectedCount(), 1);
    ASSERT_EQ(P().SelectedControl(0), boxA);
    QTreeWidgetItem* color = InspectorRow("Brush", "Color");
    ASSERT_NE(color, nullptr);
    W->PickColor = [](TColor& c) {
        c = clRed;
        return true;
    };
    emit W->Inspector()->itemDoubleClicked(color, 1);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<TVelaBox*>(boxA)->Brush()->Color(), clRed);
    EXPECT_EQ(W->Action("actUndo")->text().toStdString(), "&Undo " + P().History()->UndoCaption());

    // A and B lined up by their tops, as one step.
    Click(At(400, 120), ssShift);
    ASSERT_EQ(P().SelectedCount(), 2);
    Trigger("actAlignTop");
    EXPECT_EQ(boxA->DocRect().Top, boxB->DocRect().Top);
    EXPECT_EQ(P().History()->UndoCaption(), "Align control(s)");
    EXPECT_EQ(W->Action("actUndo")->text().toStdString(), "&Undo Align control(s)");
    // The connector follows its ends.
    EXPECT_EQ(link->LinkA()->LinkedControl(), boxA);

    const std::string before = Path("before.vld");
    ASSERT_TRUE(W->SaveTo(QString::fromStdString(before), false));
    const int steps = P().History()->ActionIndex() + 1;
    EXPECT_EQ(W->HistoryList()->count(), steps + 1);

    while (W->Action("actUndo")->isEnabled())
        Trigger("actUndo");
    EXPECT_EQ(Count(), 0);
    for (int i = 0; i < steps; ++i)
        Trigger("actRedo");
    EXPECT_FALSE(W->Action("actRedo")->isEnabled());
    ASSERT_EQ(Count(), 5);

    const std::string after = Path("after.vld");
    ASSERT_TRUE(W->SaveTo(QString::fromStdString(after), false));
    EXPECT_EQ(ReadBytes(before), ReadBytes(after));

    ASSERT_TRUE(W->OpenFile(QString::fromStdString(after)));
    EXPECT_EQ(Count(), 5);
    const std::string again = Path("again.vld");
    ASSERT_TRUE(W->SaveTo(QString::fromStdString(again), false));
    EXPECT_EQ(ReadBytes(after), ReadBytes(again));
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}
