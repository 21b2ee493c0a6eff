/*
 * Turns references between document objects into text or names and back, and keeps them valid as
 * their targets change. A layer or scheme is looked up by name among those the owning control can
 * reach, while a link travels as text: ParseLinkText finds the target, SetLinked stores it and
 * subscribes FLink to it, and GetText builds the text again when it is stale. Setters test for no
 * change and refusal first, so DoBeforeChanged and DoChanged surround real attempts only. When a
 * target announces a new ID the cached text is marked stale, and when it is freed the link is
 * emptied. The point variant also registers the address of its point with the target, so that must
 * be withdrawn before the target is replaced or the property dies.
 */
#include "VelaBase/RefProps.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/ComplexProp.h"
#include "VelaProps/PropRefList.h"
#include "VelaUtils/FlagScope.h"
#include "platform/SysUtils.h"

#include <charconv>

namespace {

TGetPanelDocName& DocNameHook()
{
    // A function-local static is built on first use, so the hook can be set or read even while
    // other globals are still being initialised.
    static TGetPanelDocName h;
    return h;
}

TFindPanelByDocName& FindPanelHook()
{
    static TFindPanelByDocName h;
    return h;
}

// Runs DoBeforeChanged / DoChanged around a change, the protocol every setter follows.
template <class F>
void Announce(TCustomProp& p, F&& change)
{
    p.DoBeforeChanged();
    change();
    p.DoChanged();
}

}  // namespace

void SetPanelDocNameHooks(TGetPanelDocName getName, TFindPanelByDocName findPanel)
{
    DocNameHook() = std::move(getName);
    FindPanelHook() = std::move(findPanel);
}

std::string GetPanelDocName(TVelaPanel* panel)
{
    // The hook, once set, decides alone and is handed the panel even when it is null.
    if (DocNameHook())
        return DocNameHook()(panel);
    return panel ? panel->ComponentName : std::string();
}

TVelaPanel* FindPanelByDocName(const std::string& name)
{
    // Without a hook no document name resolves, so link texts that name a document fail to parse.
    return FindPanelHook() ? FindPanelHook()(name) : nullptr;
}

// --- layer reference -----------------------------------------------------------------------

TLayerProp::TLayerProp(TPropList* list, TPropName name) : TStrProp(list, name)
{
    Options |= poDeferred;
    HasValueList = true;
}

std::string TLayerProp::GetValue() const
{
    // With a control the name is read from its layer on every call, so a renamed layer shows at
    // once. The stored string serves only a property without a control, or one with a read
    // handler.
    TVelaControl* c = PropList() ? PropList()->Owner() : nullptr;
    if (!c || HasOnGetValue())
        return TStrProp::GetValue();
    return c->Layer() ? c->Layer()->Name() : std::string();
}

void TLayerProp::SetValue(const std::string& text)
{
    TVelaControl* c = PropList() ? PropList()->Owner() : nullptr;
    if (!c) {
        TStrProp::SetValue(text);
        return;
    }
    TVelaPanel* owner = c->Owner();
    if (!owner)
        return;
    // Empty text leaves this null and so takes the control off its layer.
    TVelaLayer* layer = nullptr;
    if (!text.empty()) {
        layer = owner->Layers() ? owner->Layers()->LayerByName(text) : nullptr;
        if (!layer) {
            if (c->Layer() || !c->ParentScheme())
                return;  // an unknown name keeps the current layer
            // A control that sits in a scheme but has no layer yet falls back to the active one
            // instead of staying without.
            layer = owner->ActiveLayer();
        }
    }
    c->SetLayer(layer);
}

void TLayerProp::GetEnumList(std::vector<std::string>& strings)
{
    strings.clear();
    TVelaControl* c = PropList() ? PropList()->Owner() : nullptr;
    if (c && c->Owner() && c->Owner()->Layers())
        c->Owner()->Layers()->AddItemNames(strings);
}

// --- scheme reference ----------------------------------------------------------------------

TSchemeRefProp::TSchemeRefProp(TPropList* list, TPropName name) : TCustomProp(list, name)
{
    Options |= poDeferred;
    HasValueList = true;
}

TVelaSchemes* TSchemeRefProp::GetScope() const
{
    // Schemes can be chosen only from the collection that holds the control's own scheme; a
    // control outside a scheme, or in one with another kind of parent, has no scope.
    TVelaControl* c = PropList() ? PropList()->Owner() : nullptr;
    TVelaCustomScheme* s = c ? c->ParentScheme() : nullptr;
    return s ? dynamic_cast<TVelaSchemes*>(s->Parent()) : nullptr;
}

void TSchemeRefProp::SetScheme(TVelaCustomScheme* s)
{
    if (HasOption(poReadOnly) || s == FScheme)
        return;
    Announce(*this, [&] { FScheme = s; });
}

std::string TSchemeRefProp::GetDisplayValue() { return FScheme ? FScheme->Name() : std::string(); }

TVariant TSchemeRefProp::GetPropValue(const std::string&)
{
    return FScheme ? TVariant(FScheme->Name()) : TVariant();
}

void TSchemeRefProp::SetPropValue(const std::string&, const TVariant& value)
{
    TVelaSchemes* scope = GetScope();
    if (!scope)
        return;
    // Three outcomes: a value that can't become text is ignored, an empty name clears the
    // reference, and a name not found in the scope keeps the current scheme.
    std::string name;
    try {
        name = value.AsString();
    } catch (const EConvertError&) {
        return;
    }
    if (name.empty()) {
        SetScheme(nullptr);
        return;
    }
    if (TVelaCustomScheme* s = scope->SchemeByName(name))
        SetScheme(s);
}

void TSchemeRefProp::GetEnumList(std::vector<std::string>& strings)
{
    // The list starts with an empty entry, which SetPropValue takes as "no scheme", so the user
    // can clear the reference from the list.
    strings.assign(1, std::string());
    if (TVelaSchemes* scope = GetScope())
        scope->AddItemNames(strings);
}

// --- link text -------------------------------------------------------------------------------

static std::string CleanName(const std::string& name)
{
    // A backslash inside the name would be read by ParseLinkText as the start of the property
    // part. The unsigned cast keeps bytes above 127, which a signed char would make negative and
    // so drop.
    std::string out;
    for (char ch : name)
        if (static_cast<unsigned char>(ch) >= ' ' && ch != '\\')
            out += ch;
    return out;
}

std::string BuildLinkText(TVelaControl* control, TCustomProp* prop, bool withDocName)
{
    if (!control)
        return {};
    std::string text = "\\" + std::to_string(control->ID()) + ":" + CleanName(control->Name());
    // A property is named only if it sits directly in the control's own list, because the parser
    // looks it up there.
    if (prop && prop->PropList() == &control->Props())
        text += "\\" + prop->GetName();
    if (withDocName) {
        std::string d = GetPanelDocName(control->Owner());
        // For control 12 "Pump", property "Width" and document "My doc", the blank forces quotes
        // and the result is "My doc"\12:Pump\Width. Quotes inside the document name are doubled,
        // which the parser undoes.
        bool quote = false;
        for (char ch : d)
            if (static_cast<unsigned char>(ch) <= ' ' || ch == '\\' || ch == '"')
                quote = true;
        if (quote) {
            std::string q = "\"";
            for (char ch : d) {
                if (ch == '"')
                    q += '"';
                q += ch;
            }
            text = q + "\"" + text;
        } else {
            text = d + text;
        }
    }
    return text;
}

bool ParseLinkText(const std::string& text, TVelaPanel* panel, TVelaControl*& control, TVelaControl* owner,
                   bool translate, TPropRefList* refList, TCustomProp*& prop)
{
    // Both results are cleared first, so empty text succeeds with no target, which is how a link
    // is cleared. A false result can still leave control set when only the property is unknown, so
    // callers must test the result.
    control = nullptr;
    prop = nullptr;
    if (text.empty())
        return true;
    if (!panel)
        return false;
    size_t pos = 0;
    // Text that starts with a backslash stays in the given panel; anything else must begin with a
    // document name followed by a backslash.
    if (text[0] != '\\') {
        std::string doc;
        if (text[0] == '"') {
            size_t i = 1;
            for (;;) {
                if (i >= text.size())
                    return false;
                if (text[i] == '"') {
                    // A doubled quote stands for one quote in the name; a single one ends it.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        doc += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                doc += text[i++];
            }
            if (i >= text.size() || text[i] != '\\')
                return false;
            pos = i;
        } else {
            size_t b = text.find('\\');
            if (b == std::string::npos)
                return false;
            doc = text.substr(0, b);
            pos = b;
        }
        if (!doc.empty()) {
            TVelaPanel* other = FindPanelByDocName(doc);
            if (!other)
                return false;
            panel = other;
        }
    }
    ++pos;  // past the backslash
    // In \12:Pump\Width the ID runs from position 1 to the colon at 3, giving "12"; the backslash
    // at 8 then starts the property name.
    size_t idEnd = text.find_first_of(":\\", pos);
    std::string idText = text.substr(pos, idEnd == std::string::npos ? std::string::npos : idEnd - pos);
    uint32_t id = 0;
    {
        const char* b = idText.data();
        const char* e = b + idText.size();
        // The whole text must be a number that fits 32 bits: "12a" stops early and 4294967296
        // overflows, so both give 0.
        auto r = std::from_chars(b, e, id);
        if (r.ec != std::errc() || r.ptr != e)
            id = 0;  // anything else counts as 0
    }
    // IDs renumbered while loading: the link follows the control to the ID it was given.
    if (translate && refList && id != 0)
        if (uint32_t given = refList->TranslateID(id))
            id = given;
    TVelaControl* found = panel->FindControlByID(id);
    // The tree the owner belongs to is searched only when the panel doesn't know the ID.
    if (!found && owner)
        found = owner->Root()->FindByID(id);
    if (!found)
        return false;
    control = found;
    if (idEnd != std::string::npos && text[idEnd] == ':') {
        // The control's name is skipped without being compared, as the ID alone decides; a link
        // written before a rename still finds its control.
        size_t nameEnd = text.find('\\', idEnd + 1);
        if (nameEnd == std::string::npos)
            return true;
        std::string propName = text.substr(nameEnd + 1);
        if (propName.empty())
            return true;
        prop = control->Props().ByName(propName);
        return prop != nullptr;
    }
    // The short form \12\Width, without a control name. A lone trailing backslash falls through
    // and links to the control itself.
    if (idEnd != std::string::npos && text[idEnd] == '\\' && idEnd + 1 < text.size()) {
        prop = control->Props().ByName(text.substr(idEnd + 1));
        return prop != nullptr;
    }
    return true;
}

// --- link property ---------------------------------------------------------------------------

TLinkProp::TLinkProp(TPropList* list, TPropName name) : TCustomProp(list, name)
{
    Options |= poDeferred;
    FLink = std::make_unique<TNotifyLink>(this);
    // The handlers go through the virtual LinkNotify, so a derived property can filter what its
    // target sends.
    FLink->OnNotify = [this](TNotifyLink* s, TNotifyLink* src, const TNotifyLinkInfo& i) { LinkNotify(s, src, i); };
    FLink->OnFreeNotify = [this](TNotifyLink* s, TNotifyLink* src, const TNotifyLinkInfo& i) { LinkFreed(s, src, i); };
}

TLinkProp::~TLinkProp()
{
    // Unlink quietly: the owner is going away, so nobody is told of this change.
    if (FControl || FProp) {
        if (TNotifyLink* t = TargetLink(FControl, FProp))
            t->Unsubscribe(FLink.get());
        FControl = nullptr;
        FProp = nullptr;
    }
    // The handlers capture this, and FLink is destroyed only after this body, so they are cut off
    // here before anything could call into a dying property.
    FLink->OnFreeNotify = nullptr;
    FLink->OnNotify = nullptr;
}

bool TLinkProp::Accepts(TVelaControl* control, TCustomProp* prop) const
{
    // Clearing a link is always allowed.
    return !control || !OnAcceptLink || OnAcceptLink(control, prop);
}

TVelaControl* TLinkProp::OwnerControl() const { return PropList() ? PropList()->Owner() : nullptr; }

TNotifyLink* TLinkProp::TargetLink(TVelaControl* control, TCustomProp* prop) const
{
    // A link to a property listens to that property and not to its control; with neither there is
    // nothing to listen to.
    if (prop)
        return prop->GetNotifyLink();
    return control ? control->ObtainNotifyLink() : nullptr;
}

bool TLinkProp::SetLinked(TVelaControl* control, TCustomProp* prop)
{
    if (FProp && FProp != prop)
        FProp->GetNotifyLink()->Unsubscribe(FLink.get());
    else if (!FProp && FControl && FControl != control)
        if (TNotifyLink* l = FControl->ObtainNotifyLink())
            l->Unsubscribe(FLink.get());
    // Compared before the fields are overwritten, so setting the same target again does not
    // subscribe twice.
    bool sameTarget = FControl == control && FProp == prop;
    FControl = control;
    FProp = prop;
    TVelaControl* own = OwnerControl();
    FCrossPanel = own && control && own->Owner() != control->Owner();
    if (!sameTarget)
        if (TNotifyLink* t = TargetLink(control, prop))
            t->Subscribe(FLink.get());
    return true;
}

void TLinkProp::SetLinkText(const std::string& text)
{
    TVelaControl* own = OwnerControl();
    if (!own)
        return;
    // Text that can't be resolved leaves the link as it was. A reference list on the property list
    // also switches on the translation of renumbered IDs.
    TVelaControl* control = nullptr;
    TCustomProp* prop = nullptr;
    TPropRefList* refs = PropList()->RefList;
    if (!ParseLinkText(text, own->Owner(), control, own, refs != nullptr, refs, prop))
        return;
    if (control == FControl && prop == FProp)
        return;
    if (IsReadOnlyNow() || !Accepts(control, prop))
        return;
    Announce(*this, [&] {
        // SetLinked may refuse the target, and then the text stays too. The accepted text is still
        // marked stale, so the next read replaces it with the standard form.
        if (SetLinked(control, prop)) {
            FText = text;
            FTextDirty = true;
        }
    });
}

void TLinkProp::SetLinkedControl(TVelaControl* control)
{
    if (control == FControl || IsReadOnlyNow() || !Accepts(control, nullptr))
        return;
    Announce(*this, [&] {
        SetLinked(control, nullptr);
        FTextDirty = true;
    });
}

std::string TLinkProp::GetText()
{
    TVelaControl* own = OwnerControl();
    // Whether the document name belongs in the text depends on both controls' panels, which may
    // change without a notification here, so it is checked on each read.
    bool cross = own && FControl && own->Owner() != FControl->Owner();
    if (FTextDirty || cross != FCrossPanel) {
        FCrossPanel = cross;
        FText = BuildLinkText(FControl, FProp, FCrossPanel);
        FTextDirty = false;
    }
    return FText;
}

void TLinkProp::SetDisplayValue(const std::string& text)
{
    // Clearing is handled apart, since a lone backslash would be parsed as ID 0 and not as an
    // empty link.
    if (text.empty()) {
        SetPropValue("", TVariant(text));
        return;
    }
    size_t b = text.find('\\'), c = text.find(':');
    // Positions counted from 1, 0 when absent, as typed text is judged.
    size_t bp = b == std::string::npos ? 0 : b + 1, cp = c == std::string::npos ? 0 : c + 1;
    // Typed "12" has neither sign (0 < 0 fails) and becomes \12; in 12:Pump\Width the colon comes
    // first (8 < 3 fails), so it gets a backslash too. Doc\12:Pump has 4 < 7 and is kept.
    SetPropValue("", TVariant(bp < cp ? text : "\\" + text));
}

void TLinkProp::SetPropValue(const std::string&, const TVariant& value) { SetLinkText(value.AsString()); }

void TLinkProp::LinkNotify(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info)
{
    // The ID is part of the link text, so a new one makes the cached text stale.
    if (info.Code == ncControlNotify && info.Notify == nkIdChanged)
        FTextDirty = true;
    if (OnLinkNotify)
        OnLinkNotify(sender, source, info);
}

void TLinkProp::LinkFreed(TNotifyLink*, TNotifyLink* source, const TNotifyLinkInfo&)
{
    if (!source || (!FControl && !FProp))
        return;
    // The target is forgotten without unsubscribing, as it is the one going away. OnLinkFree runs
    // after the change is complete and finds the link already empty.
    Announce(*this, [&] {
        FControl = nullptr;
        FProp = nullptr;
        FTextDirty = true;
    });
    if (OnLinkFree)
        OnLinkFree();
}

// --- link point property -----------------------------------------------------------------------

static TVelaControl* RequireControl(TPropList* list)
{
    TVelaControl* c = list ? list->Owner() : nullptr;
    if (!c)
        throw Exception("Can't create link prop");
    return c;
}

// The comma expression runs the check before the base constructor, so the exception comes before
// any link is built, and list->Owner() is known to be non-null afterwards.
TLinkPointProp::TLinkPointProp(TPropList* list, TPropName name)
    : TLinkProp((RequireControl(list), list), name), FOwnControl(list->Owner())
{
}

TLinkPointProp::~TLinkPointProp()
{
    // The control holds the address of FPoint, which is about to become invalid.
    if (FControl)
        FControl->RemoveLinkedPoint(&FPoint);
}

bool TLinkPointProp::SetLinked(TVelaControl* control, TCustomProp*)
{
    // A point can't follow its own control; false tells SetLinkText to keep its old text.
    if (control == FControl || control == FOwnControl)
        return false;
    // Must come before the base call, which overwrites FControl and with it the only way to reach
    // the old target.
    if (FControl)
        FControl->RemoveLinkedPoint(&FPoint);
    bool r = TLinkProp::SetLinked(control, nullptr);
    if (control) {
        control->AddLinkedPoint(&FPoint);
        // The target's rectangle as it was at the moment of linking; clearing the link leaves the
        // last one in place.
        FLinkRect = control->DocRect();
    }
    return r;
}

void TLinkPointProp::SetLinkPoint(TPoint p)
{
    if (p == FPoint || IsReadOnlyNow())
        return;
    TNoHistoryScope noHistory(*this);
    DoBeforeChanged();
    // Stored before notifying, because LinkNotify compares it with FLastPoint to see whether this
    // point moved.
    FPoint = p;
    if (FControl) {
        FControl->SendNotify(nkLinkPointsChanged);
    } else {
        // With no target to send the notification, the property delivers it to itself, with a null
        // source.
        TNotifyLinkInfo info;
        info.Code = ncControlNotify;
        info.Control = FOwnControl;
        info.Notify = nkLinkPointsChanged;
        LinkNotify(FLink.get(), nullptr, info);
    }
    DoChanged();
}

void TLinkPointProp::LinkNotify(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info)
{
    if (info.Code == ncControlNotify && info.Notify == nkLinkPointsChanged) {
        // The notification doesn't say which point moved, so a property whose own point is
        // unchanged since the last one drops it. Other notifications pass through unfiltered.
        if (FPoint == FLastPoint)
            return;
        FLastPoint = FPoint;
    }
    TLinkProp::LinkNotify(sender, source, info);
}
