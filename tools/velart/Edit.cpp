/*
 * Runs a text script of editing commands on a document held in a panel, and wraps that as a
 * command taking an input and an output file. EditCommand loads the input, passes the script to
 * RunEditScript and saves only after the whole script has succeeded. RunEditScript parses the
 * script first, then gives the commands one by one to a TEditSession, which works through the
 * panel's editing calls. The session reads the panel's undo history to learn whether a command
 * made a step and which controls it touched, so the history must be active beforehand. The first
 * command that raises an error ends the script.
 */
#include "Edit.h"
#include "LoadDocument.h"

#include "VelaActions/CreateDestroyActions.h"
#include "VelaActions/IdAction.h"
#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/RefProps.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/SubProps.h"
#include "VelaUtils/Units.h"
#include "platform/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// One command of a script: its words, the text after the first two words (the value of `set`),
// and where it stands.
struct TEditCommand {
    std::vector<std::string> Words;
    // Keeps the inner blanks and quotes as written, which Words loses because it is split at
    // blanks.
    std::string Rest;
    // Counted from 1, the line on which the command starts, even when quoted text carries it over
    // several lines.
    int Line = 0;
    // Counted from 1 over real commands; empty ones and # comments take no number.
    int Number = 0;
};

// A command that cannot run; the message says why.
class EEditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line feed is left out on purpose: one inside quoted text belongs to the word around it and
// must not split it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a script into commands at line ends and at ";" outside quoted text. Quoted text is
// the document format's: in single quotes, a doubled quote standing for one.
std::vector<TEditCommand> ParseScript(const std::string& script)
{
    std::vector<TEditCommand> commands;
    std::string text;
    int line = 1, startLine = 1;
    bool quoted = false;
    auto finish = [&] {
        TEditCommand cmd;
        cmd.Line = startLine;
        size_t i = 0;
        // Takes the next word from position i on and returns false at the end of the text. Quotes
        // have no meaning here: 'a b' makes two words.
        auto word = [&](std::string& out) {
            while (i < text.size() && IsSpace(text[i]))
                ++i;
            size_t from = i;
            while (i < text.size() && !IsSpace(text[i]))
                ++i;
            out = text.substr(from, i - from);
            return !out.empty();
        };
        std::string w;
        if (word(w) && w[0] != '#') {
            cmd.Words.push_back(w);
            if (word(w)) {
                cmd.Words.push_back(w);
                // Position i now stands just behind the second word. The rest is cut out with its
                // own indices, so that the loop below can still split the same text into further
                // words.
                size_t restFrom = i;
                while (restFrom < text.size() && IsSpace(text[restFrom]))
                    ++restFrom;
                size_t restTo = text.size();
                while (restTo > restFrom && IsSpace(text[restTo - 1]))
                    --restTo;
                cmd.Rest = text.substr(restFrom, restTo - restFrom);
                while (word(w))
                    cmd.Words.push_back(w);
            }
            cmd.Number = int(commands.size()) + 1;
            commands.push_back(std::move(cmd));
        }
        text.clear();
        startLine = line;
    };
    for (char c : script) {
        // A doubled quote flips the state twice and leaves it unchanged, so it needs no case of
        // its own.
        if (c == '\'')
            quoted = !quoted;
        if (!quoted && (c == ';' || c == '\n')) {
            if (c == '\n')
                ++line;
            finish();
            startLine = line;
            continue;
        }
        // Reached only inside quoted text: the line feed stays part of the value but must still
        // count, or later commands would report the wrong line.
        if (c == '\n')
            ++line;
        text += c;
    }
    // The last command needs no line end or semicolon behind it.
    finish();
    return commands;
}

// A value as a document holds it. A list of strings, "( 'a' 'b' )", or bytes, "{ 00FF }", given on
// one line is laid out as the format writes it: an item a line, the closing bracket after the
// last one.
std::string ValueLines(const std::string& value)
{
    // A value without a matching pair of brackets passes through unchanged, and the filer that
    // reads it decides whether it is valid.
    if (value.size() < 2 || (value.front() != '(' && value.front() != '{'))
        return value + "\n";
    const char close = value.front() == '(' ? ')' : '}';
    if (value.back() != close)
        return value + "\n";
    // For ( 'a' 'b' ) the items are 'a' and 'b', and the result has three lines: the opening
    // bracket, 'a' indented, and 'b' indented with the closing bracket behind it.
    const std::string inner = value.substr(1, value.size() - 2);
    std::vector<std::string> items;
    if (close == ')') {
        for (size_t i = 0; i < inner.size();) {
            if (inner[i] != '\'') {
                if (!IsSpace(inner[i]))
                    throw EEditError("bad list '" + value + "': items are quoted texts");
                ++i;
                continue;
            }
            size_t j = i + 1;
            // Looks for the quote that ends the item. A doubled quote is stepped over as a pair,
            // so 'it''s' stays one item, copied with its quotes as they stand.
            for (; j < inner.size(); ++j)
                if (inner[j] == '\'') {
                    if (j + 1 < inner.size() && inner[j + 1] == '\'')
                        ++j;
                    else
                        break;
                }
            if (j >= inner.size())
                throw EEditError("bad list '" + value + "': a text is not closed");
            items.push_back(inner.substr(i, j + 1 - i));
            i = j + 1;
        }
    } else {
        // Bytes are only split at blanks here; whether they are proper digits is left to the
        // filer.
        std::istringstream in(inner);
        for (std::string w; in >> w;)
            items.push_back(w);
    }
    // An empty list must stay on one line, as there is no last item to carry the closing bracket.
    if (items.empty())
        return std::string(1, value.front()) + std::string(1, close) + "\n";
    std::string out(1, value.front());
    out += "\n";
    for (size_t i = 0; i < items.size(); ++i)
        out += "  " + items[i] + (i + 1 == items.size() ? std::string(" ") + close : std::string()) + "\n";
    return out;
}

// --- the editing session ----------------------------------------------------------------------

class TEditSession {
public:
    // Keeps a reference, so the panel must outlive the session.
    explicit TEditSession(TVelaPanel& panel) : FPanel(panel) {}
    // Runs one command; raises EEditError for a command that cannot run. Whether it was an
    // editing step is in Stepped.
    void Run(const TEditCommand& cmd);
    // Cleared at the start of each Run, so it stays false after select, copy, undo, redo and a
    // command that failed.
    bool Stepped = false;
    // The controls the last step touched, by name (or #ID when the control is gone).
    std::vector<std::string> StepControls() const;

private:
    void NeedArgs(const TEditCommand& cmd, size_t least, size_t most) const;
    int32_t Pixels(const std::string& word) const;
    int Count(const TEditCommand& cmd) const;
    TVelaControl* Named(const std::string& name) const;
    void NeedSelection(const std::string& what) const;
    void NeedNewName(const std::string& name) const;
    void GiveIds();
    void Set(const TEditCommand& cmd);
    void Create(const TEditCommand& cmd);
    void Copy();
    void Paste();
    void Connect(const TEditCommand& cmd);

    TVelaPanel& FPanel;
    bool FIdsGiven = false;
    // The copied controls in saved form, not as pointers, so they survive the deletion that cut
    // performs. Empty means that nothing was copied yet.
    std::string FCopied;
};

void TEditSession::NeedArgs(const TEditCommand& cmd, size_t least, size_t most) const
{
    // The verb is not counted. ParseScript stores no command without a first word, so the
    // subtraction cannot wrap.
    const size_t n = cmd.Words.size() - 1;
    if (n < least || n > most)
        throw EEditError(least == most ? "takes " + std::to_string(least) + " argument(s)"
                                       : "takes " + std::to_string(least) + " to " + std::to_string(most) + " arguments");
}

// Turns a pixel number of the script into document units, 1000 to a pixel: 12.5 gives 12500. The
// limit of 2e6 pixels gives at most 2000000000 units, which still fits 32 bits.
int32_t TEditSession::Pixels(const std::string& word) const
{
    // The conversion sets errno on a range error but does not clear it, so an old value would look
    // like a failure. The end pointer must reach the end of the word, which refuses 12px.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 2e6)
        throw EEditError("bad number '" + word + "'");
    return int32_t(RoundHalfEven64(v * 1000.0));
}

// The optional repeat count of undo and redo: 1 when left out, otherwise a whole number from 1 to
// 1000000.
int TEditSession::Count(const TEditCommand& cmd) const
{
    if (cmd.Words.size() < 2)
        return 1;
    const std::string& w = cmd.Words[1];
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end != '\0' || errno != 0 || n < 1 || n > 1000000)
        throw EEditError("bad count '" + w + "'");
    return int(n);
}

// Never returns null. Only direct children of the active page qualify, and the first one wins when
// names repeat; the wider search afterwards just picks the better message.
TVelaControl* TEditSession::Named(const std::string& name) const
{
    TVelaCustomScheme* scheme = FPanel.ActiveScheme();
    if (scheme)
        for (int i = 0; i < scheme->ChildCount(); ++i)
            if (scheme->Children(i)->Name() == name)
                return scheme->Children(i);
    if (TVelaControl* c = FPanel.FindControl(name))
        throw EEditError("'" + name + "' is not on the active page: only the page's own controls can be selected (" +
                         c->ClassName() + ")");
    throw EEditError("no control named '" + name + "'");
}

// A name for a new control: one line (a document writes it on its object's line), not in use.
void TEditSession::NeedNewName(const std::string& name) const
{
    // A line feed can get into a word through quoted text, since words are split only at blanks,
    // tabs and carriage returns.
    if (name.find_first_of("\n\r") != std::string::npos)
        throw EEditError("a control name is one line");
    if (FPanel.FindControl(name))
        throw EEditError("a control named '" + name + "' exists already");
}

void TEditSession::NeedSelection(const std::string& what) const
{
    if (FPanel.Selection().empty())
        throw EEditError("nothing is selected to " + what);
}

// Controls written without an ID (hand-made documents) get one before the first edit: the
// history finds controls by ID, so without one their edits could not be undone.
void TEditSession::GiveIds()
{
    if (FIdsGiven)
        return;
    FIdsGiven = true;
    FPanel.GenerateMissingIDs();
}

// Reads the value and looks up the property on each selected control first, then writes them all
// within one history group.
void TEditSession::Set(const TEditCommand& cmd)
{
    // Three words are the least, not the exact number: a quoted text with blanks counts as several
    // words, and the value is taken from Rest.
    if (cmd.Words.size() < 3)
        throw EEditError("takes PROP VALUE");
    NeedSelection("set");
    const std::string& path = cmd.Words[1];
    const size_t dot = path.find('.');
    // Brush.Color splits into Brush and Color. Without a dot the whole path is the name and the
    // part stays empty, which means the property itself.
    const std::string name = path.substr(0, dot);
    const std::string sub = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (sub.find('.') != std::string::npos)
        throw EEditError("property paths have at most two parts: '" + path + "'");
    // The value as the text format reads it.
    TMemoryStream stream("V = " + ValueLines(cmd.Rest));
    // The name V only makes the text a complete statement for the filer; the value alone is used.
    auto filer = FPanel.CreateFiler(&stream, fpLoading, false);
    TVelaStatement st;
    TVelaValue value;
    try {
        if (!filer->ReadStatement(st) || st.Kind != skValue)
            throw EEditError("bad value '" + cmd.Rest + "'");
        value = filer->ReadValue(st, true);
    } catch (const EEditError&) {
        // Passed on as it is, or the handler below would put the same "bad value" text in front a
        // second time.
        throw;
    } catch (const std::exception& e) {
        throw EEditError("bad value '" + cmd.Rest + "': " + e.what());
    }
    // Checked on every selected control before any changes.
    std::vector<TCustomProp*> props;
    for (TVelaControl* c : FPanel.Selection()) {
        TCustomProp* p = c->Props().ByName(name);
        if (!p)
            throw EEditError(std::string(c->ClassName()) + " has no property '" + name + "'");
        if (!sub.empty() && !FindSubProp(p->GetSubPropTable(), sub))
            throw EEditError("property " + name + " has no part '" + sub + "'");
        if (c->Props().IsReadOnly(p))
            throw EEditError("property " + path + " is read-only");
        props.push_back(p);
    }
    TVariant v = value.Value;
    // The type of the part is looked up on the first control and the converted value goes to all
    // of them. The list has at least one entry because NeedSelection has passed.
    if (!sub.empty()) {
        const TSubProp* s = FindSubProp(props.front()->GetSubPropTable(), sub);
        if (s->Type == sptFloat && v.Type() == TVarType::varString)
            v = TVariant(v.AsDouble());
    }
    TPanelHistoryGroupScope step(*FPanel.History(), TPanelPropsHistoryGroup::Class());
    for (TCustomProp* p : props) {
        try {
            // A refused value ends the script, and EditCommand then saves nothing, even if
            // controls earlier in the list were already set.
            p->SetPropValue(sub, v);
        } catch (const std::exception& e) {
            throw EEditError("bad value '" + cmd.Rest + "' for " + path + ": " + e.what());
        }
    }
}

// Takes CLASS X Y WIDTH HEIGHT and an optional NAME, with numbers in pixels. The arguments are
// checked before the history group opens, so a bad one leaves selection and history alone.
void TEditSession::Create(const TEditCommand& cmd)
{
    NeedArgs(cmd, 5, 6);
    const TVelaControlClassEntry* entry = FindControlClass(cmd.Words[1]);
    if (!entry)
        throw EEditError("no control class '" + cmd.Words[1] + "'");
    const int32_t x = Pixels(cmd.Words[2]), y = Pixels(cmd.Words[3]), w = Pixels(cmd.Words[4]), h = Pixels(cmd.Words[5]);
    // Tested after the conversion to units, so a size that rounds to nothing is refused too.
    if (w <= 0 || h <= 0)
        throw EEditError("a new control needs a width and a height above 0");
    if (entry->Role == TVelaControlClassEntry::crLayer || entry->Role == TVelaControlClassEntry::crScheme ||
        entry->Name == "TVelaLayer" || entry->Name == "TVelaScheme" || entry->Name == "TVelaServiceControl")
        throw EEditError("'" + entry->Name + "' is not a control that pages hold");
    if (cmd.Words.size() > 6)
        NeedNewName(cmd.Words[6]);
    TPanelHistoryGroupScope step(*FPanel.History(), TPanelCreateControlsHistoryGroup::Class());
    FPanel.UnselectAll();
    TVelaControl* c;
    try {
        c = FPanel.CreateControl(entry->Create, x, y, w, h, nullptr, nullptr, false);
    } catch (const std::exception& e) {
        throw EEditError(e.what());
    }
    if (cmd.Words.size() > 6)
        c->SetName(cmd.Words[6]);
    // The new control becomes the whole selection, so a following set or move acts on it.
    FPanel.Select(c);
}

namespace {

// The link point of c nearest to toward (document units), absolute; false when c has none.
bool NearestLinkPoint(TVelaControl* c, TPoint toward, TPoint& best)
{
    // Compares squared distances, which order the points just as the distances would. They need 64
    // bits: a difference of 100000 units already squares to 10000000000.
    const int n = c->LinkPointPosCount();
    const TRect d = c->DocRect();
    int64_t bestD = -1;
    for (int i = 0; i < n; ++i) {
        TPoint p;
        c->GetLinkPointPos(i, p);
        // Link points are given relative to the control's corner and must be moved into the
        // document's coordinates before measuring.
        p = {p.X + d.Left, p.Y + d.Top};
        const int64_t dx = int64_t(p.X) - toward.X, dy = int64_t(p.Y) - toward.Y, dd = dx * dx + dy * dy;
        // A negative bestD means no point yet. On equal distances the earlier point stays, so the
        // choice is repeatable.
        if (bestD < 0 || dd < bestD) {
            bestD = dd;
            best = p;
        }
    }
    return bestD >= 0;
}

TPoint Centre(const TRect& r) { return {r.Left + r.Width() / 2, r.Top + r.Height() / 2}; }

}  // namespace

// A connector between the nearest link points of two controls of the page, linked to both.
void TEditSession::Connect(const TEditCommand& cmd)
{
    NeedArgs(cmd, 2, 3);
    TVelaControl* from = Named(cmd.Words[1]);
    TVelaControl* to = Named(cmd.Words[2]);
    if (from == to)
        throw EEditError("a connector links two different controls");
    if (cmd.Words.size() > 3)
        NeedNewName(cmd.Words[3]);
    const TVelaControlClassEntry* entry = FindControlClass("TVelaConnector");
    if (!entry)
        throw EEditError("connectors are not available");
    TPoint a, b;
    // The order matters: the first point is chosen towards the middle of the other control, the
    // second towards that first point. In the message, a start control that has link points means
    // the target has none.
    if (!NearestLinkPoint(from, Centre(to->DocRect()), a) || !NearestLinkPoint(to, a, b))
        throw EEditError("'" + (from->LinkPointPosCount() > 0 ? to : from)->Name() + "' has no link points");
    TPanelHistoryGroupScope step(*FPanel.History(), TPanelCreateControlsHistoryGroup::Class());
    FPanel.UnselectAll();
    TVelaControl* c;
    try {
        // The box spans both points and is at least 1 unit each way, so points on one level 5000
        // apart give 5000 by 1.
        c = FPanel.CreateControl(entry->Create, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(1, std::abs(b.X - a.X)),
                                 std::max(1, std::abs(b.Y - a.Y)), nullptr, nullptr, false);
    } catch (const std::exception& e) {
        throw EEditError(e.what());
    }
    if (cmd.Words.size() > 3)
        c->SetName(cmd.Words[3]);
    TLinkPointProp* linkA = nullptr;
    TLinkPointProp* linkB = nullptr;
    c->GetConnectorLinks(linkA, linkB);
    if (!linkA || !linkB)
        throw EEditError("the connector class has no links");
    // Both ends get their control and their point before the route is worked out, as UpdateRoute
    // comes after the last of them.
    linkA->SetLinkedControl(from);
    linkA->SetLinkPoint(a);
    linkB->SetLinkedControl(to);
    linkB->SetLinkPoint(b);
    c->UpdateRoute();
    FPanel.Select(c);
}

void TEditSession::Copy()
{
    TMemoryStream stream;
    auto filer = FPanel.CreateFiler(&stream, fpSaving, false);
    FPanel.SaveToFiler(*filer, true);
    FCopied = stream.Data();
}

// The copied data is kept, so one copy can be pasted several times.
void TEditSession::Paste()
{
    if (FCopied.empty())
        throw EEditError("nothing was copied");
    TPanelHistoryGroupScope step(*FPanel.History(), TPanelCreateControlsHistoryGroup::Class());
    TMemoryStream stream(FCopied);
    auto filer = FPanel.CreateFiler(&stream, fpLoading, false);
    FPanel.LoadFromFiler(*filer, ldClipboard);
}

// Notes the state of the history, carries out the verb, then compares. Verbs that are no editing
// step return early and so skip the comparison.
void TEditSession::Run(const TEditCommand& cmd)
{
    const std::string& verb = cmd.Words.front();
    TVelaPanelHistory& history = *FPanel.History();
    const int stepsBefore = history.ActionIndex();
    const int countBefore = history.ActionCount();
    const THistoryAction* lastBefore = countBefore > 0 && stepsBefore >= 0 ? history.Actions(stepsBefore) : nullptr;
    Stepped = false;
    // Used by the editing verbs before they change anything; select, copy, undo and redo do
    // without it.
    auto edit = [&] { GiveIds(); };
    if (verb == "select") {
        if (cmd.Words.size() < 2)
            throw EEditError("takes NAME..., all or none");
        // Names are looked up before the old selection is dropped, so an unknown name leaves it as
        // it was.
        std::vector<TVelaControl*> chosen;
        if (cmd.Words.size() == 2 && cmd.Words[1] == "all") {
            if (TVelaCustomScheme* s = FPanel.ActiveScheme())
                for (int i = 0; i < s->ChildCount(); ++i)
                    chosen.push_back(s->Children(i));
        } else if (!(cmd.Words.size() == 2 && cmd.Words[1] == "none")) {
            // The words all and none are special only when they stand alone; beside other names
            // they are looked up as control names.
            for (size_t i = 1; i < cmd.Words.size(); ++i)
                chosen.push_back(Named(cmd.Words[i]));
        }
        TSelectionUpdateScope update(FPanel.SelectionPart(), false);
        FPanel.UnselectAll();
        // A refusal is no error when the control is already selected, as when a name is given
        // twice. With all, controls that cannot be selected are passed over.
        for (TVelaControl* c : chosen)
            if (!FPanel.Select(c) && !FPanel.IsSelected(c) && cmd.Words[1] != "all")
                throw EEditError("'" + c->Name() + "' cannot be selected");
        return;
    }
    if (verb == "move") {
        NeedArgs(cmd, 2, 2);
        const int32_t dx = Pixels(cmd.Words[1]), dy = Pixels(cmd.Words[2]);
        NeedSelection("move");
        edit();
        FPanel.MoveSelected(dx, dy);
    } else if (verb == "resize") {
        NeedArgs(cmd, 2, 2);
        const int32_t w = Pixels(cmd.Words[1]), h = Pixels(cmd.Words[2]);
        if (w <= 0 || h <= 0)
            throw EEditError("the new size must be above 0");
        NeedSelection("resize");
        edit();
        const TRect r = FPanel.SelectionRect();
        // The call takes the change in size, not the size: a selection 100000 units wide asked to
        // be 150 pixels wide gets 150000 - 100000 = 50000.
        FPanel.ResizeSelected(w - r.Width(), h - r.Height(), false, false, rhBottomRight, false, false);
    } else if (verb == "rotate" || verb == "mirror") {
        NeedArgs(cmd, 1, 1);
        TVelaTransform t;
        const std::string& a = cmd.Words[1];
        if (verb == "rotate") {
            if (a != "90" && a != "180" && a != "270")
                throw EEditError("turns by 90, 180 or 270 degrees, not '" + a + "'");
            t.Angle = std::atoi(a.c_str());
        } else if (a == "horizontal") {
            t.Mirror = true;
        } else if (a == "vertical") {
            t.Mirror = true;
            // Mirroring left to right and then turning by half a circle is the same as mirroring
            // top to bottom.
            t.Angle = 180;
        } else {
            throw EEditError("mirrors horizontal or vertical, not '" + a + "'");
        }
        NeedSelection(verb);
        edit();
        const TRect r = FPanel.SelectionRect();
        // Turning about the middle of the whole selection keeps the controls in place relative to
        // each other.
        t.Center = {r.Left + r.Width() / 2, r.Top + r.Height() / 2};
        FPanel.TransformSelected(t);
    } else if (verb == "group") {
        NeedArgs(cmd, 0, 0);
        edit();
        // There is no separate check for an empty selection; the message covers that case as well.
        if (!FPanel.GroupSelected())
            throw EEditError("needs two or more selected controls on one layer that is not read-only, with one parent");
    } else if (verb == "ungroup") {
        NeedArgs(cmd, 0, 0);
        NeedSelection("ungroup");
        edit();
        if (!FPanel.UngroupSelected())
            throw EEditError("no selected control is a group");
    } else if (verb == "delete" || verb == "cut") {
        NeedArgs(cmd, 0, 0);
        NeedSelection(verb);
        edit();
        // Must come before the deletion, while the controls to copy are still there and selected.
        if (verb == "cut")
            Copy();
        FPanel.DeleteSelected();
    } else if (verb == "copy") {
        NeedArgs(cmd, 0, 0);
        NeedSelection("copy");
        Copy();
        return;
    } else if (verb == "paste") {
        NeedArgs(cmd, 0, 0);
        edit();
        Paste();
    } else if (verb == "front" || verb == "back") {
        NeedArgs(cmd, 0, 0);
        NeedSelection("reorder");
        edit();
        FPanel.OrderSelected(verb == "front" ? TVelaCommands::omToFront : TVelaCommands::omToBack);
    } else if (verb == "set") {
        edit();
        Set(cmd);
    } else if (verb == "create") {
        edit();
        Create(cmd);
    } else if (verb == "undo" || verb == "redo") {
        NeedArgs(cmd, 0, 1);
        const int n = Count(cmd);
        // Asking for more steps than there are takes back those that exist and then fails: undo 3
        // with two steps undoes two and raises.
        for (int i = 0; i < n; ++i)
            if (!(verb == "undo" ? history.Undo() : history.Redo()))
                throw EEditError("nothing more to " + verb);
        return;
    } else if (verb == "connect") {
        edit();
        Connect(cmd);
    } else {
        throw EEditError("unknown command");
    }
    // Every edit is one step, or none when it changed nothing.
    const THistoryAction* lastAfter = history.ActionIndex() >= 0 ? history.Actions(history.ActionIndex()) : nullptr;
    // A different current action or a different number of actions shows that the command recorded
    // something; if both are the same, it made no step.
    Stepped = lastAfter && (lastAfter != lastBefore || history.ActionCount() != countBefore);
}

// Walks an action and, if it is a group, the actions nested in it. The set is shared through the
// recursion, so a control touched by several nested actions is listed once, where it first
// appears.
void CollectControls(TVelaPanel& panel, const THistoryAction* a, std::vector<std::string>& names, std::set<uint32_t>& seen)
{
    std::vector<uint32_t> ids;
    if (auto* ida = dynamic_cast<const TIdHistoryAction*>(a))
        for (int i = 0; i < ida->SourceCount(); ++i)
            ids.push_back(ida->SourceIdAt(i));
    else if (auto* cd = dynamic_cast<const TCreateDestroyHistoryGroup*>(a))
        ids.push_back(cd->ControlID);
    for (uint32_t id : ids)
        if (id != 0 && seen.insert(id).second) {
            TVelaControl* c = panel.FindControlByID(id);
            // A control that is gone or has no name appears by number, such as #12.
            names.push_back(c && !c->Name().empty() ? c->Name() : "#" + std::to_string(id));
        }
    if (auto* g = dynamic_cast<const THistoryGroup*>(a))
        for (int i = 0; i < g->ActionCount(); ++i)
            CollectControls(panel, g->Actions(i), names, seen);
}

// Reads the history's current action, so the answer belongs to the last command only when Stepped
// is true; otherwise it describes an earlier step.
std::vector<std::string> TEditSession::StepControls() const
{
    std::vector<std::string> names;
    std::set<uint32_t> seen;
    TVelaPanelHistory& history = *FPanel.History();
    if (history.ActionIndex() >= 0)
        CollectControls(FPanel, history.Actions(history.ActionIndex()), names, seen);
    return names;
}

// Returns the exit status for wrong arguments, so that callers can report and return in one
// statement.
int EditUsage(const std::string& problem)
{
    std::fprintf(stderr, "velart edit: %s\nUsage: velart edit IN OUT (--do 'COMMANDS' | --script FILE) [--dry-run]\n",
                 problem.c_str());
    return 2;
}

}  // namespace

std::string RunEditScript(TVelaPanel& panel, const std::string& script, const TEditStepReport& onStep)
{
    // The very high limit keeps the steps of a long script, so that undo can reach back to its
    // start.
    panel.History()->SetActionLimit(1 << 30);
    panel.History()->SetActive(true);
    TEditSession session(panel);
    for (const TEditCommand& cmd : ParseScript(script)) {
        try {
            session.Run(cmd);
        } catch (const std::exception& e) {
            return "line " + std::to_string(cmd.Line) + ", command " + std::to_string(cmd.Number) + " (" +
                   cmd.Words.front() + "): " + e.what();
        }
        if (onStep && session.Stepped)
            onStep(cmd.Number, session.StepControls());
    }
    // An empty string means success.
    return {};
}

// Returns 0 on success, 1 when a file or a command fails and 2 for wrong arguments.
int EditCommand(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    std::string script;
    bool haveScript = false, dryRun = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--dry-run") {
            dryRun = true;
        } else if (a == "--do" || a == "--script") {
            // A flag is needed because an empty script is allowed: --do '' counts as given and
            // runs no commands.
            if (haveScript)
                return EditUsage("give the commands once, with --do or --script");
            if (i + 1 >= args.size())
                return EditUsage(a + " needs a value");
            haveScript = true;
            if (a == "--do") {
                // The next argument is taken as the value whatever it looks like, even with a dash
                // in front.
                script = args[++i];
            } else {
                const std::string& path = args[++i];
                std::ifstream in(path, std::ios::binary);
                if (!in) {
                    std::fprintf(stderr, "velart: %s: cannot read the script\n", path.c_str());
                    return 1;
                }
                std::stringstream ss;
                ss << in.rdbuf();
                script = ss.str();
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return EditUsage("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    // A dry run needs both names too, although it writes no output file.
    if (files.size() != 2)
        return EditUsage("needs IN and OUT");
    if (!haveScript)
        return EditUsage("needs --do 'COMMANDS' or --script FILE");
    TVelaPanel panel;
    if (!LoadDocument(panel, files[0]))
        return 1;
    // Called straight after a step, so the undo caption is that step's own. A line reads as
    // number, caption and control names.
    auto report = [&](int number, const std::vector<std::string>& controls) {
        std::cout << number << ": " << panel.History()->UndoCaption() << ":";
        for (const std::string& n : controls)
            std::cout << " " << n;
        std::cout << "\n";
    };
    // Without a dry run the callback is empty, and the names of touched controls are not even
    // collected.
    const std::string failure = RunEditScript(panel, script, dryRun ? TEditStepReport(report) : TEditStepReport());
    if (!failure.empty()) {
        std::fprintf(stderr, "velart: %s\n", failure.c_str());
        return 1;
    }
    if (dryRun) {
        // Output is buffered, so a failed write may show only after the flush; the status is
        // tested after it.
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    return SaveDocument(panel, files[1]) ? 0 : 1;
}
