// The docks beside the document view: the property inspector of the selection, the layers with
// the page switcher, and the undo history.
#include "apps/editor/EditorWindow.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/SubProps.h"
#include "platform/Colors.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

// Both roles are kept on column 0 of an inspector row. A property row carries just this one, while
// a sub-property row carries both, so reading kSubRole from a property row gives an empty text,
// which SetSelectionProperty takes to mean the property as a whole.
constexpr int kPropRole = Qt::UserRole;
constexpr int kSubRole = Qt::UserRole + 1;

// The layer columns and the property each one shows.
enum TLayerColumn { lcName, lcVisible, lcSelectable, lcReadOnly, lcTransparency };
// Indexed by column number, so the order must match TLayerColumn and the header labels set in
// BuildDocks; otherwise LayerEdited would write a cell's text to another property.
const char* const kLayerProps[] = {"Name", "Visible", "Selectable", "ReadOnly", "Transparency"};

// RefreshInspector compares these texts across the selection to decide whether the controls agree,
// so two values count as equal when they read the same. An object sub-property shows its name in
// brackets and is never editable there.
std::string SubValueText(TCustomProp* p, const TSubProp& s)
{
    if (s.Type == sptColor)
        return ColorToString(TColor(s.GetOrd(*p)));
    if (s.Type == sptObject)
        return "(" + s.Name + ")";
    return p->GetPropValue(s.Name).AsString();
}

// The value as the sub-property takes it: numbers as numbers, names as text.
TVariant SubValueFromText(const TSubProp& s, const std::string& text)
{
    // A failed conversion throws, and SetSelectionProperty turns the exception into an error
    // message.
    switch (s.Type) {
    case sptColor: {
        TColor c;
        // A colour name is tried first. Anything else falls through to the integer case, which is
        // how the decimal text passed on by the colour dialog gets in.
        if (IdentToColor(text, c))
            return TVariant(int64_t(c));
        [[fallthrough]];
    }
    case sptInteger: {
        errno = 0;
        char* end = nullptr;
        // Base 0 lets the prefix choose the radix: "16" gives 16, "0x10" gives 16 and "010" gives
        // 8.
        const long long v = std::strtoll(text.c_str(), &end, 0);
        // The end pointer catches trailing characters such as "12px", and errno catches a number
        // too large for long long, which strtoll would otherwise clamp silently.
        if (text.empty() || *end != '\0' || errno != 0)
            throw std::runtime_error("'" + text + "' is not a number");
        return TVariant(int64_t(v));
    }
    case sptFloat: {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0')
            throw std::runtime_error("'" + text + "' is not a number");
        return TVariant(v);
    }
    default:
        return TVariant(text);
    }
}

// ColorToRGB comes first because the byte extraction needs a plain RGB value, not a symbolic
// colour.
QColor ToQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Red sits in the lowest byte, the order ToQColor reads back: red 255, green 128, blue 0 gives 255
// + 128 * 256 = 33023.
TColor FromQColor(const QColor& q) { return TColor(q.red() | (q.green() << 8) | (q.blue() << 16)); }

}  // namespace

// BuildMenus must have run before this, because the dock helper adds its show/hide actions to
// FDocksMenu.
void TEditorWindow::BuildDocks()
{
    auto dock = [this](const char* name, const QString& title, QWidget* w, Qt::DockWidgetArea area) {
        auto* d = new QDockWidget(title, this);
        // The constructor finds docks by this name when it sets their first widths.
        d->setObjectName(name);
        d->setWidget(w);
        addDockWidget(area, d);
        FDocksMenu->addAction(d->toggleViewAction());
        return d;
    };

    FInspector = new QTreeWidget(this);
    FInspector->setObjectName("inspector");
    FInspector->setColumnCount(2);
    FInspector->setHeaderLabels({"Property", "Value"});
    FInspector->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The tree emits itemChanged for changes made by code too, so InspectorEdited ignores calls
    // that arrive while FRefreshing is set.
    connect(FInspector, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        InspectorEdited(item, column);
    });
    connect(FInspector, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        InspectorDoubleClicked(item);
    });
    dock("inspectorDock", "Properties", FInspector, Qt::RightDockWidgetArea);

    auto* layersBox = new QWidget(this);
    auto* lv = new QVBoxLayout(layersBox);
    lv->setContentsMargins(2, 2, 2, 2);
    FPages = new QComboBox(layersBox);
    FPages->setObjectName("pages");
    lv->addWidget(FPages);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so filling the
    // box in RefreshPages doesn't switch pages.
    connect(FPages, &QComboBox::activated, this, [this](int index) { SwitchPage(index); });
    FLayers = new QTreeWidget(layersBox);
    FLayers->setObjectName("layers");
    FLayers->setColumnCount(5);
    FLayers->setHeaderLabels({"Layer", "Visible", "Selectable", "Read-only", "Transparency"});
    FLayers->setRootIsDecorated(false);
    connect(FLayers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        LayerEdited(item, column);
    });
    connect(FLayers, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // Row numbers and layer indices coincide because RefreshLayers adds one top-level row per
        // layer in order. The bound check covers a layer count that has changed since the rows
        // were filled.
        const int index = FLayers->indexOfTopLevelItem(item);
        if (index >= 0 && index < FPanel->Layers()->ChildCount())
            FPanel->SetActiveLayer(FPanel->Layers()->Layers(index));
    });
    lv->addWidget(FLayers);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, std::function<void()> run) {
        auto* b = new QPushButton(text, layersBox);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
        buttons->addWidget(b);
    };
    button("layerNew", "New", [this] { NewLayer(); });
    button("layerUp", "Up", [this] { MoveActiveLayer(-1); });
    button("layerDown", "Down", [this] { MoveActiveLayer(1); });
    lv->addLayout(buttons);
    dock("layersDock", "Layers and pages", layersBox, Qt::RightDockWidgetArea);

    FHistoryList = new QListWidget(this);
    FHistoryList->setObjectName("history");
    connect(FHistoryList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Row 0 is the state before the first step, so row n stands for action n - 1, and row 0
        // passes -1, which undoes everything.
        if (!FRefreshing)
            GoToHistoryStep(FHistoryList->row(item) - 1);
    });
    dock("historyDock", "History", FHistoryList, Qt::LeftDockWidgetArea);
}

// --- the inspector ----------------------------------------------------------------------------

void TEditorWindow::RefreshInspector()
{
    // The flag stays up while rows are built, so that setting texts, flags and check states isn't
    // taken for user edits.
    FRefreshing = true;
    FInspector->clear();
    const std::vector<TVelaControl*>& sel = FPanel->Selection();
    if (!sel.empty()) {
        // The first selected control decides which properties are listed and in what order; the
        // others can only remove rows or blank values.
        TPropList& first = sel.front()->Props();
        for (int i = 0; i < first.Count(); ++i) {
            TCustomProp* p = first.Props(i);
            const std::string name(p->Name());
            // Common to the selection: every control has it; its value shows when all agree.
            std::vector<TCustomProp*> all{p};
            bool common = true;
            for (size_t k = 1; k < sel.size() && common; ++k) {
                TCustomProp* q = sel[k]->Props().ByName(name);
                // The same name isn't enough: the property class must match as well, or one text
                // could mean different things to two controls. The loop stops at the first control
                // that fails.
                common = q && std::string(q->ClassName()) == p->ClassName();
                if (common)
                    all.push_back(q);
            }
            if (!common)
                continue;
            std::string value = p->GetDisplayValue();
            bool readOnly = false;
            for (TCustomProp* q : all) {
                // Mixed values leave the cell blank: two controls with Left at "100" and "250"
                // show nothing. One read-only property among them makes the whole row read-only.
                if (q->GetDisplayValue() != value)
                    value.clear();
                readOnly = readOnly || q->PropList()->IsReadOnly(q);
            }
            auto* item = new QTreeWidgetItem(FInspector, {QString::fromStdString(name), QString::fromStdString(value)});
            item->setData(0, kPropRole, QString::fromStdString(name));
            std::vector<std::string> choices;
            p->GetEnumList(choices);
            const TSubPropTable* table = p->GetSubPropTable();
            // Typing into the cell is offered just for simple values without sub-properties; a
            // property with a table is edited through its child rows.
            if (!readOnly && p->ValueKind == vkSimple && !table)
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            if (!readOnly && !choices.empty()) {
                auto* box = new QComboBox(FInspector);
                for (const std::string& c : choices)
                    box->addItem(QString::fromStdString(c));
                box->setCurrentText(QString::fromStdString(value));
                FInspector->setItemWidget(item, 1, box);
                // The handler runs inside a signal of the box itself. SetSelectionProperty only
                // schedules the refresh, so the clear() that destroys this box happens after the
                // signal has returned.
                connect(box, &QComboBox::activated, this, [this, name, box](int) {
                    SetSelectionProperty(name, "", box->currentText().toStdString());
                });
            }
            if (!table)
                continue;
            for (const TSubProp& s : *table) {
                // The first control's text is the reference, and a differing control blanks it, as
                // for the parent row.
                std::string sv = SubValueText(p, s);
                for (TCustomProp* q : all)
                    if (SubValueText(q, s) != sv)
                        sv.clear();
                auto* child = new QTreeWidgetItem(item, {QString::fromStdString(s.Name), QString::fromStdString(sv)});
                child->setData(0, kPropRole, QString::fromStdString(name));
                child->setData(0, kSubRole, QString::fromStdString(s.Name));
                if (s.Type == sptColor && !sv.empty()) {
                    TColor c;
                    // When the text isn't a known colour name, the comma expression reads the
                    // number from the first control and yields true, so a swatch is drawn either
                    // way. The text isn't blank here, so the controls agree and the first one
                    // speaks for all.
                    if (IdentToColor(sv, c) || (c = TColor(s.GetOrd(*p)), true))
                        child->setData(1, Qt::DecorationRole, ToQColor(c));
                }
                if (readOnly || s.Type == sptObject)
                    continue;
                if (s.Type == sptEnum || s.Type == sptBoolean) {
                    auto* box = new QComboBox(FInspector);
                    // Booleans get these two entries, and an enumeration's entries come from
                    // Members.
                    if (s.Type == sptBoolean)
                        box->addItems({"False", "True"});
                    for (const std::string& m : s.Members)
                        box->addItem(QString::fromStdString(m));
                    box->setCurrentText(QString::fromStdString(sv));
                    FInspector->setItemWidget(child, 1, box);
                    connect(box, &QComboBox::activated, this, [this, name, sub = s.Name, box](int) {
                        SetSelectionProperty(name, sub, box->currentText().toStdString());
                    });
                } else {
                    child->setFlags(child->flags() | Qt::ItemIsEditable);
                }
            }
        }
    }
    FRefreshing = false;
}

bool TEditorWindow::SetSelectionProperty(const std::string& name, const std::string& sub, const std::string& text)
{
    // Returns true when at least one control took the value and nothing failed. An empty sub means
    // the whole property.
    if (FPanel->Selection().empty())
        return false;
    bool changed = false;
    try {
        // One group spans the loop, so a change to many controls is a single step in the history.
        TPanelHistoryGroupScope step(*FPanel->History(), TPanelPropsHistoryGroup::Class());
        // The loop runs over a copy, since setting a property may alter the panel's selection and
        // invalidate iterators into it.
        for (TVelaControl* c : std::vector<TVelaControl*>(FPanel->Selection())) {
            TCustomProp* p = c->Props().ByName(name);
            if (!p || c->Props().IsReadOnly(p))
                continue;
            // A parent moved through its Left or Top moves as a drag moves it, in one update: the
            // step then holds what the move carries (routes of connectors inside it) from before.
            std::optional<TControlUpdateLock> move;
            if (c->ChildCount() > 0 && (p == c->LeftProp() || p == c->TopProp()))
                move.emplace(*c);
            if (sub.empty()) {
                p->SetDisplayValue(text);
            } else {
                // Controls are looked up one by one, so a control whose property lacks this
                // sub-property is skipped rather than failing the rest.
                const TSubProp* s = FindSubProp(p->GetSubPropTable(), sub);
                if (!s)
                    continue;
                p->SetPropValue(sub, SubValueFromText(*s, text));
            }
            changed = true;
        }
    } catch (const std::exception& e) {
        Fail(QString::fromStdString(name + (sub.empty() ? "" : "." + sub) + ": " + e.what()));
        changed = false;
    }
    // Runs after a failure too, so the rejected text in the cell is replaced by the actual value.
    ScheduleRefresh();
    return changed;
}

void TEditorWindow::InspectorEdited(QTreeWidgetItem* item, int column)
{
    // Column 0 holds the property name, so a change there is no value to apply.
    if (FRefreshing || column != 1)
        return;
    SetSelectionProperty(item->data(0, kPropRole).toString().toStdString(),
                         item->data(0, kSubRole).toString().toStdString(), item->text(1).toStdString());
}

void TEditorWindow::InspectorDoubleClicked(QTreeWidgetItem* item)
{
    if (FPanel->Selection().empty())
        return;
    const std::string name = item->data(0, kPropRole).toString().toStdString();
    const std::string sub = item->data(0, kSubRole).toString().toStdString();
    // The dialogs start from the first selected control's value, but the result is applied to the
    // whole selection.
    TCustomProp* p = FPanel->Selection().front()->Props().ByName(name);
    if (!p)
        return;
    const TSubPropTable* table = p->GetSubPropTable();
    const TSubProp* s = sub.empty() ? nullptr : FindSubProp(table, sub);
    if (s && s->Type == sptColor) {
        TColor c = TColor(s->GetOrd(*p));
        bool ok;
        if (PickColor) {
            ok = PickColor(c);
        } else {
            const QColor q = QColorDialog::getColor(ToQColor(c), this, "Colour");
            ok = q.isValid();
            if (ok)
                c = FromQColor(q);
        }
        // The colour travels as a decimal number, which SubValueFromText accepts once the name
        // lookup has failed.
        if (ok)
            SetSelectionProperty(name, sub, std::to_string(int64_t(c)));
        return;
    }
    // A font as a whole: its name, size and style through the font dialog.
    if (sub.empty() && std::string(p->ClassName()) == "TFontProp" && table) {
        const TSubProp* fname = FindSubProp(table, "Name");
        const TSubProp* fsize = FindSubProp(table, "Size");
        const TSubProp* fstyle = FindSubProp(table, "Style");
        if (!fname || !fsize || !fstyle)
            return;
        QFont f(QString::fromStdString(fname->GetStr(*p)), int(fsize->GetOrd(*p)));
        const int64_t style = fstyle->GetOrd(*p);
        // A member's place in Members is its bit in the style number: index 2 gives 1 << 2 = 4. An
        // unknown member gives 0, which reads as off here and is left out by addStyle.
        auto bit = [&](const char* member) {
            for (size_t i = 0; i < fstyle->Members.size(); ++i)
                if (fstyle->Members[i] == member)
                    return int64_t(1) << i;
            return int64_t(0);
        };
        f.setBold(style & bit("fsBold"));
        f.setItalic(style & bit("fsItalic"));
        f.setUnderline(style & bit("fsUnderline"));
        f.setStrikeOut(style & bit("fsStrikeOut"));
        QFont chosen = f;
        bool ok = false;
        if (PickFont)
            ok = PickFont(chosen);
        else
            chosen = QFontDialog::getFont(&ok, f, this, "Font");
        if (!ok)
            return;
        std::string styleText;
        auto addStyle = [&](bool on, const char* member) {
            if (on && bit(member))
                styleText += (styleText.empty() ? "" : ",") + std::string(member);
        };
        addStyle(chosen.bold(), "fsBold");
        addStyle(chosen.italic(), "fsItalic");
        addStyle(chosen.underline(), "fsUnderline");
        addStyle(chosen.strikeOut(), "fsStrikeOut");
        // The outer group encloses the three calls below, each of which opens its own, so that one
        // font choice is meant to be undone in one go.
        TPanelHistoryGroupScope step(*FPanel->History(), TPanelPropsHistoryGroup::Class());
        SetSelectionProperty(name, "Name", chosen.family().toStdString());
        // pointSize() is -1 for a font sized in pixels, in which case 10 is used.
        SetSelectionProperty(name, "Size", std::to_string(chosen.pointSize() > 0 ? chosen.pointSize() : 10));
        SetSelectionProperty(name, "Style", styleText);
    }
}

// --- layers and pages -------------------------------------------------------------------------

void TEditorWindow::RefreshLayers()
{
    FRefreshing = true;
    FLayers->clear();
    TVelaLayers* layers = FPanel->Layers();
    for (int i = 0; layers && i < layers->ChildCount(); ++i) {
        TVelaLayer* l = layers->Layers(i);
        auto* item = new QTreeWidgetItem(FLayers);
        // An unnamed layer shows a number counted from one, so index 0 reads "Layer 1"; the layer
        // itself stays unnamed.
        item->setText(lcName, QString::fromStdString(l->Name().empty() ? "Layer " + std::to_string(i + 1) : l->Name()));
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        item->setCheckState(lcVisible, l->Visible() ? Qt::Checked : Qt::Unchecked);
        item->setCheckState(lcSelectable, l->Selectable() ? Qt::Checked : Qt::Unchecked);
        item->setCheckState(lcReadOnly, l->ReadOnly() ? Qt::Checked : Qt::Unchecked);
        item->setText(lcTransparency, QString::number(l->Transparency()));
        if (l == FPanel->ActiveLayer()) {
            QFont f = item->font(lcName);
            f.setBold(true);
            item->setFont(lcName, f);
        }
    }
    FRefreshing = false;
}

void TEditorWindow::LayerEdited(QTreeWidgetItem* item, int column)
{
    if (FRefreshing)
        return;
    // The index is -1 for an item that isn't a top-level row, and the range test also keeps
    // kLayerProps from being read past its end.
    const int index = FLayers->indexOfTopLevelItem(item);
    TVelaLayers* layers = FPanel->Layers();
    if (index < 0 || index >= layers->ChildCount() || column < lcName || column > lcTransparency)
        return;
    TVelaLayer* l = layers->Layers(index);
    TCustomProp* p = l->Props().ByName(kLayerProps[column]);
    if (!p)
        return;
    std::string text;
    // Name and transparency come from the cell's text; the other three columns are check boxes,
    // turned into the text form the property takes.
    if (column == lcName || column == lcTransparency)
        text = item->text(column).toStdString();
    else
        text = item->checkState(column) == Qt::Checked ? "True" : "False";
    // Leaving before the group opens keeps an edit that changes nothing out of the history.
    if (p->GetDisplayValue() == text)
        return;
    try {
        TPanelHistoryGroupScope step(*FPanel->History(), TPanelPropsHistoryGroup::Class());
        p->SetDisplayValue(text);
    } catch (const std::exception& e) {
        Fail(QString::fromStdString(std::string(kLayerProps[column]) + ": " + e.what()));
    }
    FPanel->Invalidate();
    ScheduleRefresh();
}

void TEditorWindow::NewLayer()
{
    {
        // The inner block closes the group before the refresh is scheduled, so making the layer
        // and activating it are recorded together.
        TPanelHistoryGroupScope step(*FPanel->History(), TPanelCreateControlsHistoryGroup::Class());
        FPanel->SetActiveLayer(FPanel->Layers()->NewLayer());
    }
    ScheduleRefresh();
}

void TEditorWindow::MoveActiveLayer(int by)
{
    TVelaLayers* layers = FPanel->Layers();
    // The index is -1 without an active layer. Up passes -1 and Down passes 1, so moving the first
    // layer up gives to = -1 and nothing happens.
    const int from = layers->IndexOfLayer(FPanel->ActiveLayer());
    const int to = from + by;
    if (from < 0 || to < 0 || to >= layers->ChildCount())
        return;
    {
        TPanelHistoryGroupScope step(*FPanel->History(), TPanelOrderHistoryGroup::Class());
        layers->MoveChild(from, to);
    }
    FPanel->Invalidate();
    ScheduleRefresh();
}

void TEditorWindow::RefreshPages()
{
    FRefreshing = true;
    FPages->clear();
    TVelaSchemes* schemes = FPanel->Schemes();
    for (int i = 0; schemes && i < schemes->ChildCount(); ++i) {
        const std::string n = schemes->Children(i)->Name();
        FPages->addItem(QString::fromStdString(n.empty() ? "Page " + std::to_string(i + 1) : n));
        if (schemes->Children(i) == FPanel->ActiveScheme())
            FPages->setCurrentIndex(i);
    }
    FRefreshing = false;
}

void TEditorWindow::SwitchPage(int index)
{
    TVelaSchemes* schemes = FPanel->Schemes();
    if (FRefreshing || index < 0 || index >= schemes->ChildCount())
        return;
    // The selection belongs to the page being left, so it's dropped before the other page becomes
    // active.
    FPanel->UnselectAll();
    FPanel->SetActiveScheme(schemes->Schemes(index));
    FPanel->Invalidate();
    ScheduleRefresh();
}

// --- history ----------------------------------------------------------------------------------

void TEditorWindow::RefreshHistory()
{
    FRefreshing = true;
    FHistoryList->clear();
    TVelaPanelHistory& h = *FPanel->History();
    // This extra first row shifts the actions down by one, which GoToHistoryStep's caller undoes
    // by subtracting one.
    FHistoryList->addItem("(as it began)");
    for (int i = 0; i < h.ActionCount(); ++i)
        FHistoryList->addItem(QString::fromStdString(h.Actions(i)->Caption()));
    // Steps past the index are undone: shown greyed, the present one selected.
    for (int i = h.ActionIndex() + 2; i < FHistoryList->count(); ++i)
        FHistoryList->item(i)->setForeground(Qt::gray);
    FHistoryList->setCurrentRow(h.ActionIndex() + 1);
    FRefreshing = false;
}
