// velart edit as users call it: scripts give what the panel's own calls give, every edit is one
// undo step (undone to the end a script gives back its input, redone its result), controls
// without IDs get them, and a bad command names itself and writes nothing.
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "platform/Streams.h"
#include "Velart.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs velart edit through the shell with a script and checks the document it writes, its messages
// and its exit status. The fixture first makes a base document whose controls have IDs, and the
// tests start from that so that results can be compared byte for byte. One test repeats a script
// through a TVelaPanel in this process, which needs the library initialised here as well. Undo and
// redo are checked by comparing whole files, and a failing script must leave no output.
const std::string kProgram = VELA_TEST_OUT "/../velart";
const std::string kOut = VELA_TEST_OUT "/velart_edit";
const std::string kShapes = VELA_TEST_DATA "/shapes.vld";

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A file that cannot be opened gives an empty string, so comparing two files means something only
// after the runs that wrote them have succeeded.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Inside single quotes the shell leaves line breaks, semicolons and backslashes alone, so a script
// arrives as one argument. A quote in the text closes the quoting, adds an escaped quote and opens
// it again: a'b becomes 'a'\''b'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The script is quoted, but extra goes into the command as it stands, for plain options such as
// --dry-run. The capture files are overwritten by each run and so are read back before returning.
TRun Edit(const std::string& in, const std::string& out, const std::string& script, const std::string& extra = "")
{
    std::string o = kOut + "/stdout.txt", e = kOut + "/stderr.txt";
    std::string cmd = Quote(kProgram) + " edit " + Quote(in) + " " + Quote(out) + " --do " + Quote(script) + " " + extra +
                      " >" + Quote(o) + " 2>" + Quote(e);
    int raw = std::system(cmd.c_str());
    TRun r;
    // The wait status has to be decoded first; -1 marks a program that did not end by exiting.
    r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.Out = ReadAll(o);
    r.Err = ReadAll(e);
    return r;
}

class VelartEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, but the initialiser of a local static runs once per
        // process. The comma expression only supplies a value for the bool.
        static bool started = (InitializeVelart(), true);
        (void)started;
        ASSERT_TRUE(fs::exists(kProgram)) << "build the velart program first: " << kProgram;
        fs::remove_all(kOut);
        fs::create_directories(kOut);
        // The sample as the editor writes it: every control with an ID (the hand-written sample
        // has none; the first edit gives them).
        Base = kOut + "/base.vld";
        ASSERT_EQ(Edit(kShapes, Base, "select Back; move 0 0").Status, 0);
    }
    // The path of the prepared document, not its contents. The tests read it and write their
    // results to other files.
    std::string Base;
};

}  // namespace

TEST_F(VelartEdit, ControlsWithoutAnIdGetOneBeforeTheFirstEdit)
{
    const std::string base = ReadAll(Base);
    for (const char* name : {"Back", "Round", "Label"})
        EXPECT_NE(base.find(std::string("object ") + name), std::string::npos);
    EXPECT_EQ(ReadAll(kShapes).find("ID = "), std::string::npos);
    // Layers, the page and the three shapes.
    size_t ids = 0;
    // Each search starts one character past the last match; starting at the match itself would
    // find it again without end.
    for (size_t at = base.find("ID = "); at != std::string::npos; at = base.find("ID = ", at + 1))
        ++ids;
    EXPECT_EQ(ids, 7u);
    // Their edits undo: the moved control is found again by its new ID.
    const std::string undone = kOut + "/undone.vld";
    ASSERT_EQ(Edit(kShapes, undone, "select Back; move 5 5; undo").Status, 0);
    // The result equals the base and not the hand-written sample: the IDs given before the first
    // edit are not part of the undo step, so they stay.
    EXPECT_EQ(ReadAll(undone), base);
}

TEST_F(VelartEdit, AScriptDoesWhatThePanelsOwnCallsDo)
{
    // Line breaks and semicolons both separate commands, and the script mixes them on purpose.
    const std::string script =
        "select Back Label\nmove 10 -5; group\nrotate 90\nungroup; front\nselect Round\n"
        "set Brush.Color 255\nset Transparency 30\nmirror horizontal\nresize 40 30\n"
        "create TVelaBox 5 6 20 10 Extra\ncopy; paste; move 30 0\nselect Back; back";
    const std::string out = kOut + "/out.vld";
    TRun r = Edit(Base, out, script);
    ASSERT_EQ(r.Status, 0) << r.Err;

    TVelaPanel panel;
    panel.LoadFromFile(Base);
    panel.History()->SetActive(true);
    // Clears the selection before adding the names, as select in a script replaces what was
    // selected before.
    auto only = [&](std::initializer_list<const char*> names) {
        panel.UnselectAll();
        for (const char* n : names)
            panel.Select(panel.FindControl(n));
    };
    // Worked out afresh at each call, because earlier steps move the selection. The halves are
    // whole-number divisions, and a different rounding would show in the byte comparison at the
    // end.
    auto centre = [&] {
        TRect s = panel.SelectionRect();
        return TPoint{s.Left + s.Width() / 2, s.Top + s.Height() / 2};
    };
    only({"Back", "Label"});
    // The panel counts in thousandths of the script's unit, so move 10 -5 becomes 10000 and -5000.
    // The sizes and positions below are scaled in the same way.
    panel.MoveSelected(10000, -5000);
    ASSERT_NE(panel.GroupSelected(), nullptr);
    // The parts are the centre, the angle and whether to mirror. The script's mirror horizontal is
    // the same call further down, with angle 0 and true.
    panel.TransformSelected({centre(), 90, false});
    ASSERT_TRUE(panel.UngroupSelected());
    panel.OrderSelected(TVelaCommands::omToFront);
    only({"Round"});
    panel.FindControl("Round")->Props().ByName("Brush")->SetPropValue("Color", TVariant(int32_t(255)));
    panel.FindControl("Round")->SetTransparency(30);
    panel.TransformSelected({centre(), 0, true});
    TRect s = panel.SelectionRect();
    // The script's resize names the final size, while this call takes the change. A selection
    // 50000 wide and 20000 high would need -10000 and 10000 to become 40000 x 30000.
    panel.ResizeSelected(40000 - s.Width(), 30000 - s.Height(), false, false, rhBottomRight, false, false);
    panel.UnselectAll();
    TVelaControl* extra = panel.CreateControl(&TVelaControl::CreateInstance<TVelaBox>, 5000, 6000, 20000, 10000,
                                              nullptr, nullptr, false);
    extra->SetName("Extra");
    panel.Select(extra);
    {
        // Copy and paste by hand: the selection is saved to one stream, and a second stream over
        // the same bytes is loaded as clipboard content. Each stream is declared before its filer
        // and so outlives it.
        TMemoryStream clip;
        auto w = panel.CreateFiler(&clip, fpSaving, false);
        panel.SaveToFiler(*w, true);
        TMemoryStream back(clip.Data());
        auto rd = panel.CreateFiler(&back, fpLoading, false);
        panel.LoadFromFiler(*rd, ldClipboard);
    }
    // There is no select in between, here or in the script, so this moves whatever the paste left
    // selected.
    panel.MoveSelected(30000, 0);
    only({"Back"});
    panel.OrderSelected(TVelaCommands::omToBack);
    const std::string mine = kOut + "/mine.vld";
    panel.SaveToFile(mine);
    EXPECT_EQ(ReadAll(out), ReadAll(mine));
}

TEST_F(VelartEdit, UndoneToTheEndAScriptGivesItsInputAndRedoneItsResult)
{
    const std::string script =
        "select Back Label; move 10 5; group; rotate 180; select Round; set Brush.Color 255; mirror vertical; "
        "create TVelaText 1 1 50 10 T; set Text ( 'one' 'two' ); select all; delete; paste";
    // Paste without a copy is an error; the script without it has seven steps (a box mirrored
    // is the same box: no step).
    const std::string edited = kOut + "/edited.vld";
    // Paste is the twelfth command. The eleven before it are valid, yet no file appears, so output
    // depends on the whole script succeeding.
    TRun bad = Edit(Base, edited, script);
    EXPECT_EQ(bad.Status, 1);
    EXPECT_NE(bad.Err.find("command 12 (paste)"), std::string::npos) << bad.Err;
    EXPECT_FALSE(fs::exists(edited));

    // Cutting at the last semicolon drops the paste and leaves delete as the final command.
    const std::string body = script.substr(0, script.rfind(';'));
    ASSERT_EQ(Edit(Base, edited, body).Status, 0);
    TRun dry = Edit(Base, edited + ".dry", body, "--dry-run");
    ASSERT_EQ(dry.Status, 0);
    EXPECT_FALSE(fs::exists(edited + ".dry"));
    // The leading number is the command's place in the script, not the step's: creating T is the
    // fifth step but command 8.
    EXPECT_NE(dry.Out.find("2: Size/move control(s): Back Label"), std::string::npos) << dry.Out;
    EXPECT_NE(dry.Out.find("3: Group controls:"), std::string::npos) << dry.Out;
    EXPECT_NE(dry.Out.find("8: Create control(s): T"), std::string::npos) << dry.Out;
    EXPECT_NE(dry.Out.find("Delete control(s)"), std::string::npos) << dry.Out;
    // The report has one line per step. Of the eleven commands, the three selects and the mirror
    // make none, which leaves move, group, rotate, set, create, set and delete.
    int steps = 0;
    for (char c : dry.Out)
        steps += c == '\n';
    EXPECT_EQ(steps, 7);

    const std::string undone = kOut + "/undone.vld", redone = kOut + "/redone.vld";
    // Undoing everything can match the input exactly because the base already has its IDs; the
    // hand-written sample would gain them.
    ASSERT_EQ(Edit(Base, undone, body + "; undo 7").Status, 0);
    EXPECT_EQ(ReadAll(undone), ReadAll(Base));
    ASSERT_EQ(Edit(Base, redone, body + "; undo 7; redo 7").Status, 0);
    EXPECT_EQ(ReadAll(redone), ReadAll(edited));
    // Asking for one step more than there are is an error, not a quiet stop at the start.
    TRun more = Edit(Base, undone + "2", body + "; undo 8");
    EXPECT_EQ(more.Status, 1);
    EXPECT_NE(more.Err.find("nothing more to undo"), std::string::npos);
}

TEST_F(VelartEdit, ABadCommandNamesItselfAndWritesNothing)
{
    // Message is only a part of the expected error text, so a case may leave out the line and
    // command numbers.
    struct TCase {
        std::string Script;
        std::string Message;
    };
    const TCase cases[] = {
        {"select Back\nfly 1 2", "line 2, command 2 (fly): unknown command"},
        {"select Nobody", "line 1, command 1 (select): no control named 'Nobody'"},
        {"select Back; move 1 x", "line 1, command 2 (move): bad number 'x'"},
        {"select Back; move 1", "command 2 (move): takes 2 argument(s)"},
        {"create TNoSuchBox 0 0 10 10", "no control class 'TNoSuchBox'"},
        {"select Back\n\nset Nope 3", "line 3, command 2 (set): TVelaBox has no property 'Nope'"},
        {"select Back; set Brush.Nope 3", "property Brush has no part 'Nope'"},
        {"select Back; set Left abc", "bad value 'abc'"},
        {"rotate 45", "turns by 90, 180 or 270 degrees"},
        {"select Back Round; group", "needs two or more selected controls"},
        {"undo", "nothing more to undo"},
        {"move 1 1", "nothing is selected to move"},
        // A quoted line break inside a name would break the object's line in the document.
        {"create TVelaBox 1 1 5 5 'a\nb'", "line 1, command 1 (create): a control name is one line"},
        {"connect Back Round 'x\ny'", "(connect): a control name is one line"},
    };
    // The cases share one output name, which works because none of them may write it.
    for (const TCase& t : cases) {
        const std::string out = kOut + "/bad.vld";
        TRun r = Edit(Base, out, t.Script);
        EXPECT_EQ(r.Status, 1) << t.Script;
        EXPECT_NE(r.Err.find(t.Message), std::string::npos) << t.Script << "\n" << r.Err;
        EXPECT_FALSE(fs::exists(out)) << t.Script;
    }
    // A semicolon inside a quoted text does not end the command.
    const std::string out = kOut + "/quoted.vld";
    ASSERT_EQ(Edit(Base, out, "select Label; set Text ( 'a;b' )").Status, 0);
    EXPECT_NE(ReadAll(out).find("'a;b'"), std::string::npos);
}

TEST_F(VelartEdit, ABinaryDocumentStaysBinary)
{
    const std::string bin = kOut + "/base.vlb", out = kOut + "/out.vlb";
    // Edit always builds an edit command, so the conversion is run directly.
    ASSERT_EQ(std::system((Quote(kProgram) + " convert --binary " + Quote(Base) + " " + Quote(bin)).c_str()), 0);
    ASSERT_EQ(Edit(bin, out, "select Back; move 5 5; undo").Status, 0);
    EXPECT_EQ(ReadAll(out), ReadAll(bin));
    // The same move without the undo must change the file; otherwise the equality above would also
    // hold for an edit that did nothing.
    ASSERT_EQ(Edit(bin, out, "select Back; move 5 5").Status, 0);
    EXPECT_NE(ReadAll(out), ReadAll(bin));
    // The contents differ after the move, so only the opening bytes are compared, to show that the
    // form is the same.
    EXPECT_EQ(ReadAll(out).substr(0, 4), ReadAll(bin).substr(0, 4));
}

TEST_F(VelartEdit, ConnectLinksTwoControlsAsOneStep)
{
    const std::string out = kOut + "/linked.vld", undone = kOut + "/unlinked.vld";
    TRun r = Edit(Base, out, "connect Back Round Wire; select Round; move 20 0");
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string doc = ReadAll(out);
    EXPECT_NE(doc.find("object Wire: TVelaConnector"), std::string::npos);
    EXPECT_NE(doc.find("LinkA = \\5:Back"), std::string::npos) << doc;
    EXPECT_NE(doc.find("LinkB = \\6:Round"), std::string::npos) << doc;
    TRun dry = Edit(Base, out + ".dry", "connect Back Round Wire; select Round; move 20 0", "--dry-run");
    EXPECT_NE(dry.Out.find("1: Create control(s): Wire"), std::string::npos) << dry.Out;
    // The connector follows the moved box in the same step.
    EXPECT_NE(dry.Out.find("3: Size/move control(s): Round Wire"), std::string::npos) << dry.Out;
    // Connecting and moving are the two steps, as select makes none. If the connector's own change
    // were a separate step, undo 2 would not get back to the base.
    ASSERT_EQ(Edit(Base, undone, "connect Back Round Wire; select Round; move 20 0; undo 2").Status, 0);
    EXPECT_EQ(ReadAll(undone), ReadAll(Base));
    // A control cannot be connected to itself; the command fails with status 1.
    EXPECT_EQ(Edit(Base, undone + "2", "connect Back Back").Status, 1);
}
