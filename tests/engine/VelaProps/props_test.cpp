/*
 * Tests the property list and the simple value properties: naming and order, saving and loading,
 * deferred values, read-only and history rules, change notification, and lists that share a table
 * of names. The helpers run a list through a memory stream and a filer, so most expectations are
 * the exact document text. A value travels from a statement through the list to the named
 * property, which announces the change through the list's events. Several tests set up two lists
 * alike and compare them, since shared tables and direct writing must give the same answers as the
 * general path.
 */
#include "HistorySink.h"
#include "VelaProps/PropList.h"
#include "VelaProps/PropRefList.h"
#include "VelaProps/ValueProps.h"
#include "VelaFormat/Filer.h"
#include "VelaUtils/NotifyLink.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small complex property with one sub-property of every ordinal kind and a string.
class TSampleProp : public TCustomProp {
public:
    TSampleProp(TPropList* list, const std::string& name) : TCustomProp(list, name) { ValueKind = vkComplex; }
    const char* ClassName() const override { return "TSampleProp"; }
    const TSubPropTable* GetSubPropTable() const override
    {
        // The table is static and so shared by every object of the class; the values themselves
        // stay in the objects, reached through the member pointers. Its order is the order in
        // which sub-properties are written. The defaults, the last number of each entry, must
        // agree with the initial FValues, or an untouched property would write a block.
        static const TSubPropTable table = {
            OrdSubProp<TSampleProp>("Color", sptColor, &TSampleProp::Get<0>, &TSampleProp::Set<0>, 0),
            OrdSubProp<TSampleProp>("Style", sptEnum, &TSampleProp::Get<1>, &TSampleProp::Set<1>, 0,
                                    {"bsSolid", "bsClear", "bsHatch"}),
            OrdSubProp<TSampleProp>("Styles", sptSet, &TSampleProp::Get<2>, &TSampleProp::Set<2>, 0,
                                    {"fsBold", "fsItalic", "fsUnderline"}),
            OrdSubProp<TSampleProp>("Visible", sptBoolean, &TSampleProp::Get<3>, &TSampleProp::Set<3>, 1),
            [] {
                TSubProp s = OrdSubProp<TSampleProp>("Width", sptInteger, &TSampleProp::Get<4>, &TSampleProp::Set<4>, 1000);
                s.MinValue = 0;
                s.MaxValue = 100000;
                return s;
            }(),
            StrSubProp<TSampleProp>("Name", &TSampleProp::GetName_, &TSampleProp::SetName_),
        };
        return &table;
    }
    template <int I>
    int64_t Get() const { return FValues[I]; }
    template <int I>
    void Set(int64_t v)
    {
        // An equal value and a read-only property both leave before DoBeforeChanged, so the before
        // and after notices come in pairs or not at all.
        if (v == FValues[I] || IsReadOnlyNow())
            return;
        DoBeforeChanged();
        FValues[I] = v;
        DoChanged();
    }
    std::string GetName_() const { return FName; }
    void SetName_(const std::string& s)
    {
        if (s == FName || IsReadOnlyNow())
            return;
        DoBeforeChanged();
        FName = s;
        DoChanged();
    }

private:
    int64_t FValues[5] = {0, 0, 0, 1, 1000};
    std::string FName;
};

// Answers stored tests the way controls do: complex properties ask the property itself.
void WireStored(TPropList& list)
{
    // With an empty sub the question is about the whole property, and stored keeps the answer it
    // came with.
    list.Events().OnPropStored = [](TPropList*, TCustomProp* prop, const std::string& sub, bool& stored) {
        if (!sub.empty())
            stored = prop->IsSubPropStored(sub);
    };
}

// With saveAll set, defaults and properties marked poNotStored are written too.
std::string Save(TPropList& list, bool saveAll = false)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    list.SaveProps(f, saveAll);
    return s.Data();
}

// Loads every statement of text into list, as an object body reader does.
void Load(TPropList& list, const std::string& text, TPropRefList* refs = nullptr)
{
    // The list must already hold the properties, because loading fills them and creates none. With
    // refs given, a property marked poDeferred is queued there instead of being set at once.
    TMemoryStream s(text);
    TVelaFiler f(&s);
    TVelaStatement st;
    while (f.ReadStatement(st))
        list.LoadPropDeferred(f, st, refs);
}

class FakeHistory : public THistoryLink {
public:
    void RecordPropChange(TCustomProp* prop, THistoryActionClass kind) override
    {
        // An action class is told apart by its address, so the comparison is between pointers and
        // not between names.
        recorded.push_back(prop->GetName() + (kind == &kPropHistoryAction ? ":prop" : ":other"));
    }
    TVelaHistoryState State() const override { return state; }
    bool IsRecording() const override { return true; }
    std::vector<std::string> recorded;
    TVelaHistoryState state = hsIdle;
};

}  // namespace

TEST(PropList, NamesAreUniqueWithoutCaseAndReservedWordsWithCase)
{
    TPropList list(nullptr);
    new TIntProp(&list, "Width");
    try {
        // The constructor throws while adding itself to the list. C++ then frees the storage, so
        // nothing leaks and the list keeps its one entry.
        new TIntProp(&list, "WIDTH");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Property WIDTH already exist");
    }
    EXPECT_NO_THROW(new TIntProp(&list, "End"));
    // This property is made without a list because Add is expected to refuse it. The unique_ptr
    // keeps ownership, since no list takes it over.
    auto reserved = std::make_unique<TIntProp>(nullptr, "x");
    EXPECT_THROW(list.Add(reserved.get(), "end"), Exception);
    EXPECT_THROW(list.Add(list.ByName("width"), "Other"), Exception);  // already listed
    // Two entries, Width and End: the three refused additions left nothing behind.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ByName("wIdTh")->GetName(), "Width");
    EXPECT_EQ(list.ByName("Height"), nullptr);
}

TEST(PropList, SavesInCaseInsensitiveOrderAndSkipsDefaultsAndUnstored)
{
    TPropList list(nullptr);
    WireStored(list);
    (new TIntProp(&list, "Width"))->SetValue(40000);
    (new TLongWordProp(&list, "ID"))->SetValue(12);
    (new TIntProp(&list, "left"))->SetValue(-5);
    auto* hidden = new TStrProp(&list, "Name");
    hidden->Options |= poNotStored;
    hidden->SetValue("Box1");
    new TSampleProp(&list, "Brush");  // every sub-property at its default: no block
    new TStrProp(&list, "Caption");    // empty string: nothing after " = "
    // Letters compare without case, which puts left before Width; by plain character codes the
    // small l would come last.
    EXPECT_EQ(Save(list), "Caption = \r\nID = 12\r\nleft = -5\r\nWidth = 40000\r\n");

    std::string all = Save(list, true);
    EXPECT_NE(all.find("Name = Box1\r\n"), std::string::npos);
    EXPECT_NE(all.find("property Brush\r\n  Color = 0\r\n  Style = bsSolid\r\n  Styles = []\r\n"
                       "  Visible = True\r\n  Width = 1000\r\n  Name = \r\nend\r\n"),
              std::string::npos)
        << all;
}

TEST(PropList, SubPropertiesConvertAndRoundTrip)
{
    TPropList list(nullptr);
    WireStored(list);
    auto* p = new TSampleProp(&list, "Brush");
    p->SetPropValue("color", TVariant(int32_t(255)));
    // Enumeration names match without case but are saved in the spelling of the table, so BSHATCH
    // comes out as bsHatch.
    p->SetPropValue("Style", TVariant("BSHATCH"));
    // A set is accepted with or without brackets. As a variant it reads back without them, while
    // the document writes them.
    p->SetPropValue("Styles", TVariant("[fsBold, fsUnderline]"));
    p->SetPropValue("Visible", TVariant(false));
    p->SetPropValue("Width", TVariant(int32_t(999999)));  // clamped into its range
    p->SetPropValue("Name", TVariant("with space"));
    EXPECT_EQ(p->GetPropValue("Styles").AsString(), "fsBold,fsUnderline");
    EXPECT_EQ(p->GetPropValue("Visible").AsString(), "False");
    EXPECT_EQ(p->GetPropValue("Width").AsInt64(), 100000);
    // A sub-property raises an error for an unknown name. The text saved below still shows bsHatch
    // and both styles, so the failed calls changed nothing.
    EXPECT_THROW(p->SetPropValue("Style", TVariant("bsNope")), EConvertError);
    EXPECT_THROW(p->SetPropValue("Styles", TVariant("fsBold,fsNope")), EConvertError);

    std::string text = Save(list);
    EXPECT_EQ(text, "property Brush\r\n  Color = 255\r\n  Style = bsHatch\r\n  Styles = [fsBold,fsUnderline]\r\n"
                    "  Visible = False\r\n  Width = 100000\r\n  Name = 'with space'\r\nend\r\n");
    TPropList back(nullptr);
    WireStored(back);
    new TSampleProp(&back, "Brush");
    // The unknown block holds a nested block and is followed by an unknown string list. The loader
    // has to skip each to its own end; stopping at the inner "end" would leave the rest to be read
    // as statements of the list.
    Load(back, text + "property Unknown\r\n  property Deeper\r\n  end\r\n  X = 1\r\nend\r\nMissing = (\r\n  'a' )\r\n");
    EXPECT_EQ(Save(back), text);
}

TEST(PropList, ModesDoNotMix)
{
    TPropList list(nullptr);
    list.BeginLoading();
    list.BeginLoading();
    EXPECT_THROW(list.BeginSaving(), Exception);
    // Loading was begun twice, so the first end only steps back one level and the mode stays until
    // the second.
    list.EndLoadSave();
    EXPECT_EQ(list.Mode(), lmLoading);
    list.EndLoadSave();
    EXPECT_EQ(list.Mode(), lmNone);
    list.BeginSaving();
    try {
        list.BeginLoading();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Can't switch to loading mode");
    }
    list.EndLoadSave();
    list.EndLoadSave();  // extra ends are harmless
    EXPECT_EQ(list.Mode(), lmNone);
}

TEST(PropList, DeferredValuesWaitAndResolveLastFirst)
{
    TPropList list(nullptr);
    std::vector<std::string> order;
    list.Events().OnPropChanged = [&](TPropList*, TCustomProp* p) { order.push_back(p->GetName()); };
    for (const char* n : {"A", "B", "C"})
        (new TStrProp(&list, n))->Options |= poDeferred;
    TPropRefList refs;
    // Loading queues the three values and changes nothing yet, so the names recorded in order come
    // from the resolving alone.
    Load(list, "A = 1\r\nB = 2\r\nC = 3\r\n", &refs);
    EXPECT_EQ(refs.Count(), 3);
    EXPECT_EQ(static_cast<TStrProp*>(list.ByName("A"))->GetValue(), "");
    refs.ResolveAll();
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(static_cast<TStrProp*>(list.ByName("A"))->GetValue(), "1");
    EXPECT_FALSE(list.IsResolving());

    // While resolving, a loaded statement applies at once.
    list.BeginResolve(&refs);
    Load(list, "A = 9\r\n", &refs);
    list.EndResolve();
    EXPECT_EQ(static_cast<TStrProp*>(list.ByName("A"))->GetValue(), "9");
    EXPECT_EQ(refs.Count(), 0);
}

TEST(PropRefList, TranslationsAndIdentities)
{
    TPropRefList refs;
    // These addresses point at no objects. They serve as distinct keys and must not be
    // dereferenced.
    auto* a = reinterpret_cast<TVelaControl*>(0x10);
    auto* b = reinterpret_cast<TVelaControl*>(0x20);
    auto* c = reinterpret_cast<TVelaControl*>(0x30);
    EXPECT_TRUE(refs.AddTranslation(a, a));
    EXPECT_TRUE(refs.AddTranslation(b, c));
    // The source b already leads to c. The second entry is refused and the first one stays, as
    // Translate(b) shows below.
    EXPECT_FALSE(refs.AddTranslation(b, a));
    EXPECT_FALSE(refs.AddTranslation(nullptr, a));
    EXPECT_EQ(refs.Translate(a), a);
    EXPECT_EQ(refs.Translate(b), c);
    // c is known as a target but not as a source, so it has no translation.
    EXPECT_EQ(refs.Translate(c), nullptr);
    // Resolving ends the use of the table: even the identity of a is forgotten afterwards.
    refs.ResolveAll();
    EXPECT_EQ(refs.Translate(a), nullptr);
}

TEST(PropList, ResolveErrorKeepsTheRestQueuedAndClosesResolving)
{
    TPropList list(nullptr);
    auto* n = new TIntProp(&list, "N");
    n->Options |= poDeferred;
    auto* s = new TStrProp(&list, "S");
    s->Options |= poDeferred;
    TPropRefList refs;
    // N comes last and is therefore resolved first, and its text is no number. S is not reached,
    // so neither entry leaves the queue.
    Load(list, "S = ok\r\nN = notanumber\r\n", &refs);
    EXPECT_THROW(refs.ResolveAll(), EConvertError);
    EXPECT_EQ(refs.Count(), 2);
    // The resolving mode has to end on an error too, or later deferred values would be applied at
    // once.
    EXPECT_FALSE(list.IsResolving());
    refs.Clear();
}

TEST(PropList, ReadOnlyPropertiesRefuseSilentlyExceptDuringHistoryRestore)
{
    TPropList list(nullptr);
    FakeHistory history;
    THistorySink sink(&history);
    list.SetSink(&sink);
    auto* w = new TIntProp(&list, "Width");
    int changes = 0;
    list.Events().OnPropChanged = [&](TPropList*, TCustomProp*) { ++changes; };
    // The answer goes by name, so the refusal covers Width alone. It is silent: no exception, no
    // change event and no history record.
    list.Events().OnPropReadOnly = [](TPropList*, TCustomProp* p, bool& ro) { ro = p->GetName() == "Width"; };
    w->SetValue(5);
    EXPECT_EQ(w->Value(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(history.recorded.empty());

    // With a value being loaded and an undo running, the read-only answer no longer blocks the
    // change; undo has to be able to put a value back.
    list.LoadingValue = true;
    list.HistoryState = hsUndo;
    w->SetValue(5);
    EXPECT_EQ(w->Value(), 5);
    EXPECT_EQ(history.recorded, (std::vector<std::string>{"Width:prop"}));

    // A class may suppress recording for a change.
    list.LoadingValue = false;
    list.HistoryState = hsIdle;
    list.Events().OnPropReadOnly = nullptr;
    // Clearing the action class stops the history record but not the change event, so changes
    // reaches 2 while one record remains.
    list.Events().OnPropHistoryAction = [](TPropList*, TCustomProp*, THistoryActionClass& k) { k = nullptr; };
    w->SetValue(6);
    EXPECT_EQ(history.recorded.size(), 1u);
    EXPECT_EQ(changes, 2);
}

TEST(CustomProp, ALinkHearsChangesAndTheEndOfItsProperty)
{
    // Links are kept beside the properties that have one: each property finds its own, changes
    // reach it before and after, and it tells its partners when the property goes.
    TPropList list(nullptr);
    auto* a = new TIntProp(&list, "A");
    auto* b = new TIntProp(&list, "B");
    // NotifyLink() just looks and gives null when there is no link; GetNotifyLink() makes one on
    // first use and returns the same one afterwards.
    EXPECT_EQ(a->NotifyLink(), nullptr);
    TNotifyLink* linkA = a->GetNotifyLink();
    EXPECT_EQ(a->GetNotifyLink(), linkA);
    EXPECT_EQ(a->NotifyLink(), linkA);
    EXPECT_NE(b->GetNotifyLink(), linkA);
    int listener = 0;
    TNotifyLink watcher(&listener);
    std::vector<TNotifyLinkCode> heard;
    bool foundWhileGoing = false;
    watcher.OnNotify = [&](TNotifyLink*, TNotifyLink*, const TNotifyLinkInfo& info) { heard.push_back(info.Code); };
    watcher.OnFreeNotify = [&](TNotifyLink*, TNotifyLink* src, const TNotifyLinkInfo&) {
        // heard and foundWhileGoing are declared after watcher and so destroyed before it. When
        // the watcher itself goes, this return keeps the callback from touching them.
        if (!src)
            return;  // the watcher itself going at the end
        heard.push_back(ncDestroy);
        foundWhileGoing = a->NotifyLink() == src;
    };
    linkA->Subscribe(&watcher);
    a->SetValue(5);
    b->SetValue(6);  // another property's link is not this one
    // Both codes come from the one change to A. B has a link as well, but the watcher never
    // subscribed to it.
    EXPECT_EQ(heard, (std::vector<TNotifyLinkCode>{ncPropChanging, ncPropChanged}));
    // Delete frees the property. The link is still reachable from it during the callback, and the
    // watcher's own list of partners is emptied.
    list.Delete(list.IndexOf(a));
    EXPECT_EQ(heard.back(), ncDestroy);
    EXPECT_TRUE(foundWhileGoing);
    EXPECT_TRUE(watcher.Links().empty());
    list.Clear();
}

TEST(ValueProps, IntegersAndDocumentUnits)
{
    TPropList list(nullptr);
    auto* p = new TIntProp(&list, "Left");
    p->Options |= poDocUnits;
    struct Case { const char* text; int32_t stored; const char* shown; } cases[] = {
        {"0.0625", 62, "0.062"}, {"0.1875", 188, "0.188"}, {"-0.25", -250, "-0.250"}, {"12", 12000, "12.000"},
    };
    // Display text is multiplied by 1000 and halves go to the even number: 0.0625 gives 62.5 and
    // so 62, while 0.1875 gives 187.5 and so 188. The display then shows three decimals of the
    // stored number.
    for (const auto& c : cases) {
        p->SetDisplayValue(c.text);
        EXPECT_EQ(p->Value(), c.stored) << c.text;
        EXPECT_EQ(p->GetDisplayValue(), c.shown) << c.text;
    }
    EXPECT_THROW(p->SetDisplayValue("abc"), EConvertError);
    // An empty name addresses the property's own value. 4294967296 does not fit in 32 bits and
    // must raise an error instead of wrapping to 0.
    EXPECT_THROW(p->SetPropValue("", TVariant("4294967296")), EConvertError);

    auto* q = new TIntProp(&list, "Q");
    q->SetValue(5);
    // The function replaces what Value() returns and leaves the stored number alone, which
    // StoredValue() still shows.
    q->SetOnGetValue([](TIntProp*, int32_t& v) { v = 7; });
    int changes = 0;
    list.Events().OnPropChanged = [&](TPropList*, TCustomProp*) { ++changes; };
    q->SetValue(5);
    EXPECT_EQ(changes, 0);
    q->SetValue(7);  // compared with the stored 5, not the event's 7
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(q->StoredValue(), 7);
    // An empty function takes the computation away; a new one replaces the old.
    q->SetValue(3);
    q->SetOnGetValue([](TIntProp*, int32_t& v) { v = 9; });
    EXPECT_EQ(q->Value(), 9);
    q->SetOnGetValue(nullptr);
    EXPECT_FALSE(q->HasOnGetValue());
    // With the function gone the stored 3 shows through again; the computed 9 was never stored.
    EXPECT_EQ(q->Value(), 3);
    q->SetOnGetValue([](TIntProp*, int32_t& v) { v = 11; });  // freed with the property
}

TEST(ValueProps, LongWordKeepsAll32BitsInDocuments)
{
    TPropList list(nullptr);
    auto* id = new TLongWordProp(&list, "ID");
    id->SetValue(2147483648u + 5);
    // The document writes the 32 bits as a signed number: 2147483653 - 4294967296 = -2147483643.
    // The display keeps the unsigned form.
    EXPECT_EQ(Save(list), "ID = -2147483643\r\n");
    EXPECT_EQ(id->GetDisplayValue(), "2147483653");
    TPropList back(nullptr);
    auto* id2 = new TLongWordProp(&back, "ID");
    Load(back, "ID = -2147483643\r\n");
    EXPECT_EQ(id2->Value(), 2147483653u);
    // Both spellings load: negative numbers as the signed form, and unsigned ones up to
    // 4294967295. One more no longer fits.
    Load(back, "ID = 4294967295\r\n");
    EXPECT_EQ(id2->Value(), 4294967295u);
    EXPECT_THROW(Load(back, "ID = 4294967296\r\n"), EConvertError);
}

TEST(ValueProps, EnumsAndBooleans)
{
    TPropList list(nullptr);
    auto* b = new TBoolProp(&list, "Visible");
    b->SetPropValue("", TVariant("TRUE"));
    EXPECT_TRUE(b->Value());
    // Text that names neither value is ignored, so the property stays True from the step before;
    // it is not read as a yes.
    b->SetPropValue("", TVariant("yes"));
    EXPECT_TRUE(b->Value());
    b->SetPropValue("", TVariant(false));
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(b->GetPropValue("").Type(), TVarType::varBoolean);
    b->SetDisplayValue("true");
    EXPECT_EQ(b->GetDisplayValue(), "True");
    b->SetPropValue("", TVariant(int32_t(0)));  // a number is no name: no change
    EXPECT_TRUE(b->Value());
    std::vector<std::string> boolNames;
    b->GetEnumList(boolNames);
    EXPECT_EQ(boolNames, (std::vector<std::string>{"False", "True"}));
    EXPECT_TRUE(b->HasValueList);

    auto* e = new TEnumProp(&list, "Alignment");
    for (const char* n : {"Left", "Center", "Right"})
        e->AddName(n);
    e->SetDisplayValue("center");
    EXPECT_EQ(e->EnumIndex(), 1);
    // Unlike an enumerated sub-property, which raises an error, this property ignores an unknown
    // name and keeps its index.
    e->SetDisplayValue("Middle");
    EXPECT_EQ(e->EnumIndex(), 1);
    std::vector<std::string> names;
    e->GetEnumList(names);
    EXPECT_EQ(names.size(), 3u);
    e->SetEnumIndex(7);  // not checked on the way in
    // The error appears when the index has to be turned into a name: 7 is past the three that were
    // added.
    EXPECT_THROW(e->GetDisplayValue(), EListError);
}

TEST(ValueProps, StringListsAndData)
{
    TPropList list(nullptr);
    int before = 0, after = 0;
    list.Events().OnPropChanging = [&](TPropList*, TCustomProp*) { ++before; };
    list.Events().OnPropChanged = [&](TPropList*, TCustomProp*) { ++after; };
    auto* l = new TStrListProp(&list, "Hint");
    l->SetPropValue("", TVariant());  // empty on empty still announces the change
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    l->SetText("a\r\nb");
    EXPECT_EQ(l->Text(), "a\r\nb");
    EXPECT_EQ(l->Count(), 2);
    // A string list takes a list of lines or an empty variant. A single plain string is neither,
    // and the two lines remain.
    l->SetPropValue("", TVariant("plain"));  // ignored
    EXPECT_EQ(l->Count(), 2);
    EXPECT_EQ(l->GetDisplayValue(), "(a\r\nb)");

    auto* d = new TDataProp(&list, "Points");
    std::vector<uint8_t> bytes = {1, 2, 255};
    // The data property keeps no bytes of its own. Saving asks OnGetData and loading hands the
    // bytes to OnSetData, so both work on the local vector.
    d->OnGetData = [&](TDataProp*, TVariant& v) { v = TVariant(bytes); };
    d->OnSetData = [&](TDataProp*, const TVariant& v) { bytes = v.AsByteArray(); };
    // Bytes are written as two hex digits each, so 1, 2, 255 becomes 0102FF.
    EXPECT_EQ(Save(list), "Hint = (\r\n  'a'\r\n  'b' )\r\nPoints = {\r\n  0102FF }\r\n");
    bytes.clear();
    Load(list, "Points = {\r\n  0A0B }\r\n");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{10, 11}));
}

TEST(PropList, ListsOfTheSameNamesShareNothingButTheirOrder)
{
    // Two lists made the same way take the path every control of a class takes; each must still
    // answer with its own properties, whatever the case of the name asked for.
    TPropList a(nullptr), b(nullptr);
    for (TPropList* l : {&a, &b}) {
        new TIntProp(l, "Width");
        new TIntProp(l, "ID");
        new TStrProp(l, "left");
    }
    for (TPropList* l : {&a, &b}) {
        ASSERT_EQ(l->Count(), 3);
        EXPECT_EQ(l->Names(0), "ID");
        EXPECT_EQ(l->Names(1), "left");
        EXPECT_EQ(l->Names(2), "Width");
        EXPECT_EQ(l->ByName("LEFT"), l->Props(1));
        // The owner is checked as well, because a shared order of names must not lead to the other
        // list's property.
        EXPECT_EQ(l->ByName("width")->PropList(), l);
        EXPECT_EQ(l->IndexOf(l->ByName("id")), 0);
    }
    // The same names written another way are still taken, on the shared path or off it.
    EXPECT_THROW(new TIntProp(&b, "WIDTH"), Exception);
    EXPECT_THROW(new TIntProp(&b, std::string("Id")), Exception);
    // The failed constructors must not leave a half-added entry in the list.
    EXPECT_EQ(b.Count(), 3);

    // Names that are not literals are copied: the caller's text may go at once.
    TPropList c(nullptr);
    for (int i = 0; i < 20; ++i)
        new TIntProp(&c, "P" + std::to_string(19 - i));
    // The properties are added from P19 down to P0 and sorted as text, not as numbers: P0, P1, P10
    // to P19, P2 and so on, which makes P9 the last.
    EXPECT_EQ(c.Names(0), "P0");
    EXPECT_EQ(c.Names(19), "P9");
    EXPECT_EQ(c.ByName("p13")->GetName(), "P13");
    // A deletion leaves the shared path; lookups still work.
    a.Delete(a.IndexOf(a.ByName("ID")));
    EXPECT_EQ(a.ByName("ID"), nullptr);
    // With ID gone, left and Width move up to 0 and 1. Adding ID again puts it first and shifts
    // them back.
    EXPECT_EQ(a.ByName("Width"), a.Props(1));
    new TIntProp(&a, "ID");
    EXPECT_EQ(a.ByName("id"), a.Props(0));
    EXPECT_THROW(a.Props(3), std::out_of_range);

    // Lists that follow a shared path for a while and then leave it, at different points, and
    // lists that follow the new path afterwards: each is in order whenever it is read.
    std::vector<std::unique_ptr<TPropList>> lists;
    for (int round = 0; round < 2; ++round)
        for (int branch = 0; branch < 3; ++branch) {
            // The reference into the vector is valid until the next emplace_back, so it must not
            // be kept beyond this pass.
            auto& l = lists.emplace_back(std::make_unique<TPropList>(nullptr));
            new TIntProp(l.get(), "Width");
            new TIntProp(l.get(), "ID");
            // The lists share Width and ID; the second branch then parts from the others. In the
            // second round each branch meets a path that the first round already laid.
            if (branch == 1)
                new TIntProp(l.get(), "Height");
            new TIntProp(l.get(), "Left");
            if (branch == 2) {
                // At this point the sorted names are ID, Left, Width. Reading the list here makes
                // it give a correct order before the last name is added.
                EXPECT_EQ(l->IndexOf(l->ByName("left")), 1);  // read midway
            }
            new TIntProp(l.get(), "Alpha");
            std::vector<std::string_view> names;
            for (int i = 0; i < l->Count(); ++i)
                names.push_back(l->Names(i));
            std::vector<std::string_view> want = {"Alpha", "ID", "Left", "Width"};
            if (branch == 1)
                want.insert(want.begin() + 1, "Height");
            // The expected order for branch 1 is Alpha, Height, ID, Left, Width; the others lack
            // Height.
            EXPECT_EQ(names, want) << "round " << round << " branch " << branch;
            EXPECT_EQ(l->ByName("alpha"), l->Props(0));
        }
}

TEST(PropList, ListsMadeForAClassShareItsTableAndStillGoTheirOwnWay)
{
    // The first list made for a class makes the class's table; the later ones take the same
    // properties in their places. However a list leaves that way (a property added later, a name
    // that is not a literal, a deletion, an error), it answers as before, and the others too.
    struct TClass;
    TPropTable& table = TPropTable::ForClass<TClass>();
    std::vector<std::unique_ptr<TPropList>> lists;
    auto make = [&](bool spoilt) {
        // This refers to the list and not to the pointer in the vector, so it stays valid when the
        // vector grows.
        auto& l = *lists.emplace_back(std::make_unique<TPropList>(nullptr));
        // The scope lasts until the lambda returns. Names added while it is open go through the
        // class table, and properties added after it do not.
        TPropList::TClassScope making(l, table);
        new TIntProp(&l, "Width");
        if (spoilt)
            EXPECT_THROW(new TStrProp(&l, "width"), Exception);
        new TStrProp(&l, "Name");
        new TBoolProp(&l, spoilt ? std::string("Visible") : "Visible");
        return &l;
    };
    for (bool spoilt : {false, false, true, false})
        make(spoilt);
    new TIntProp(lists[1].get(), "Alpha");  // after the making: the list leaves the table
    // The deleted property sits in the middle of those the list was made with, so the remaining
    // ones must still be found and later freed correctly.
    lists[2]->Delete(lists[2]->IndexOf(lists[2]->ByName("name")));
    for (size_t k = 0; k < lists.size(); ++k) {
        TPropList& l = *lists[k];
        // The cast checks the type as well as the name: a wrong place in the shared table could
        // return a property of another class.
        auto* width = dynamic_cast<TIntProp*>(l.ByName("WIDTH"));
        ASSERT_NE(width, nullptr) << k;
        // Each list gets its own number, 100 to 103. The second loop reads them after all were
        // written, so two lists sharing a property would show up.
        width->SetValue(int32_t(100 + k));
        std::vector<std::string_view> names;
        for (int i = 0; i < l.Count(); ++i) {
            names.push_back(l.Names(i));
            // Position, owner and name are checked against each other, since each may be answered
            // from a different part of the list or its table.
            EXPECT_EQ(l.IndexOf(l.Props(i)), i) << k;
            EXPECT_EQ(l.Props(i)->PropList(), &l) << k;
            EXPECT_EQ(l.Props(i)->Name(), l.Names(i)) << k;
        }
        std::vector<std::string_view> want = {"Name", "Visible", "Width"};
        if (k == 1)
            want.insert(want.begin(), "Alpha");
        if (k == 2)
            want.erase(want.begin());
        EXPECT_EQ(names, want) << k;
    }
    for (size_t k = 0; k < lists.size(); ++k)
        EXPECT_EQ(dynamic_cast<TIntProp*>(lists[k]->ByName("Width"))->Value(), int32_t(100 + k));
    lists.clear();  // every property goes with its list, in a block or not (the sanitizers watch)
}

TEST(PropList, PlainValuesLoadAsTheirTextWouldConvert)
{
    // Every text gives what the conversion of its variant gives, errors included.
    TPropList list(nullptr);
    auto* i = new TIntProp(&list, "I");
    auto* w = new TLongWordProp(&list, "W");
    auto* b = new TBoolProp(&list, "B");
    auto* s = new TStrProp(&list, "S");
    // One statement is read and applied straight to the list, without a queue for deferred values.
    // An error leaves through the caller, where the expectations catch it.
    auto load = [&](const std::string& line) {
        TMemoryStream stream(line + "\r\n");
        TVelaFiler filer(&stream);
        TVelaStatement st;
        filer.ReadStatement(st);
        list.LoadProp(filer, st, false);
    };
    // Halves go to the even number, 2.5 to 2 and 3.5 to 4. Leading zeros do not count towards the
    // length, so a long row of them before 42 is no overflow.
    const struct {
        const char* line;
        int32_t want;
    } ints[] = {{"I = 12", 12}, {"I = -7", -7}, {"I = 007", 7}, {"I = +5", 5}, {"I = 2.5", 2}, {"I = 3.5", 4},
                {"I = -2147483648", INT32_MIN}, {"I = -0", 0}, {"I = 0000000000000000000000042", 42},
                {"I = -000000000000000000000042", -42}};
    for (const auto& c : ints) {
        load(c.line);
        EXPECT_EQ(i->Value(), c.want) << c.line;
    }
    EXPECT_THROW(load("I = 2147483648"), EConvertError);
    EXPECT_THROW(load("I = 1x"), EConvertError);
    // A sign without digits, a sign at the end and numbers beyond 64 bits are all refused.
    for (const char* bad : {"I = -", "I = 99999999999999999999", "I = -99999999999999999999", "I = 1-"})
        EXPECT_THROW(load(bad), EConvertError) << bad;
    // The flag is raised while a value loads. It must drop again after an error, or later changes
    // would count as loading.
    EXPECT_FALSE(list.LoadingValue);
    // A negative number is taken as its 32-bit pattern, so -1 sets all the bits.
    load("W = -1");
    EXPECT_EQ(w->Value(), 4294967295u);
    load("W = 4294967295");
    EXPECT_EQ(w->Value(), 4294967295u);
    EXPECT_THROW(load("W = 4294967296"), EConvertError);
    load("B = true");
    EXPECT_TRUE(b->Value());
    // The unknown word is ignored and the True of the line before remains.
    load("B = maybe");
    EXPECT_TRUE(b->Value());
    load("S = a=b");
    EXPECT_EQ(s->GetValue(), "a=b");
    // The quotes keep the outer blanks, which an unquoted value does not.
    load("S = ' x '");
    EXPECT_EQ(s->GetValue(), " x ");

    // Lines are mostly written "Name = value", but any spacing and case names the property, and
    // the name ends at the first "=".
    const struct {
        const char* line;
        int32_t want;
    } forms[] = {{"I=1", 1}, {"i = 2", 2}, {"I  =  3", 3}, {"I =4", 4}, {"I= 5", 5}, {"I = 6  ", 6}, {"I\t= 7", 7}};
    for (const auto& c : forms) {
        load(c.line);
        EXPECT_EQ(i->Value(), c.want) << c.line;
    }
    load("S=x = y");
    EXPECT_EQ(s->GetValue(), "x = y");
    load("S = x = y");
    EXPECT_EQ(s->GetValue(), "x = y");
    EXPECT_THROW(load("I = S = 2"), EConvertError);  // the name is I, and "S = 2" no number

    // A name ends at the first blank, control character or "=", and characters beyond ASCII
    // (Windows-1252 in the document) belong to it.
    auto* longer = new TIntProp(&list, "LongerName");
    // The name is in UTF-8, while the lines below give the same two letters as the single bytes F6
    // and DF, so the lookup has to convert. \x65 is the letter e: written plainly after \x9F it
    // would be taken as another hex digit of that escape.
    auto* accented = new TIntProp(&list, std::string("Gr\xC3\xB6\xC3\x9F\x65Wert"));
    const struct {
        const char* line;
        TIntProp* prop;
        int32_t want;
    } longForms[] = {{"LongerName = 1", longer, 1},  {"LongerName=2", longer, 2},      {"longername  = 3", longer, 3},
                     {"LongerName\t= 4", longer, 4}, {"LongerName = 5  ", longer, 5}, {"LongerName =6", longer, 6},
                     {"Gr\xF6\xDF\x65Wert = 7", accented, 7}, {"Gr\xF6\xDF\x65Wert=8", accented, 8}};
    for (const auto& c : longForms) {
        load(c.line);
        EXPECT_EQ(c.prop->Value(), c.want) << c.line;
    }
    load("LongerNam = 9");  // a shorter name is another (unknown) property
    // The 6 comes from the last line that did name the property. A lookup by common beginning
    // would have put 9 here.
    EXPECT_EQ(longer->Value(), 6);
}

namespace {

// Gives only the variant of another property, so that its value is written the general way.
class TVariantOnlyProp : public TCustomProp {
public:
    TVariantOnlyProp(TPropList* list, TCustomProp* source) : TCustomProp(list, source->Name()), FSource(source)
    {
        ValueKind = source->ValueKind;
    }
    TVariant GetPropValue(const std::string& propName) override { return FSource->GetPropValue(propName); }

private:
    TCustomProp* FSource;
};

std::string SaveOne(TPropList& list, TCustomProp* prop)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    // The last argument writes the value even when it is a default, so there is text to compare.
    list.SaveProp(f, prop, true);
    return s.Data();
}

}  // namespace

TEST(PropList, OwnValuesSaveAsTheirVariantsWould)
{
    // Value properties write their own statement without a variant; what they write must be
    // what the general conversion of their variant writes, quoting and text encoding included.
    TPropList list(nullptr);
    std::vector<TCustomProp*> props;
    auto add = [&](TCustomProp* p) { props.push_back(p); };
    int n = 0;
    // The counter gives each property a name of its own, as a list refuses duplicates.
    auto name = [&] { return "P" + std::to_string(++n); };
    for (int32_t v : {0, -1, 7, INT32_MIN, INT32_MAX, 123456789}) {
        auto* p = new TIntProp(&list, name());
        p->SetValue(v);
        add(p);
    }
    auto* computed = new TIntProp(&list, name());
    // The stored value is 0, so a writer that read the field and skipped the function would write
    // the wrong number.
    computed->SetOnGetValue([](TIntProp*, int32_t& v) { v = -42; });
    add(computed);
    for (uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        auto* p = new TLongWordProp(&list, name());
        p->SetValue(v);
        add(p);
    }
    for (bool v : {false, true}) {
        auto* p = new TBoolProp(&list, name());
        p->SetValue(v);
        add(p);
    }
    // The texts cover what changes the writing: blanks, quotes, control characters, brackets that
    // could open a list or data, letters outside ASCII, and lengths on both sides of sixteen
    // bytes.
    const char* const texts[] = {"",           "plain",         "two words",      "(paren",       "{brace",
                                 "a(b",        "it's",          "tab\there",      "Caf\xC3\xA9",  "\xE6\x97\xA5",
                                 "\xC3\xA9",   "12345678\xC3\xA9", "exactly sixteen!", "seventeen chars!!",
                                 "a longer text, over sixteen bytes, ending in \xE2\x82\xAC"};
    for (int i = 0; i < 4; ++i) {
        auto* p = new TEnumProp(&list, name());
        for (const char* t : {"alNone", "Two words", "it's", "Caf\xC3\xA9"})
            p->AddName(t);
        p->SetEnumIndex(i);
        add(p);
    }
    for (const char* t : texts) {
        auto* p = new TStrProp(&list, name());
        p->SetValue(t);
        add(p);
    }
    auto* computedText = new TStrProp(&list, name());
    computedText->SetOnGetValue([](TStrProp*, std::string& v) { v = "from 'event'"; });
    add(computedText);
    // No lines and one empty line are different values. The first is passed as an empty variant,
    // and both must keep their form.
    const std::vector<std::vector<std::string>> lists = {
        {}, {""}, {"", "x", ""}, {"it's", "Caf\xC3\xA9", "two words", "(a"}, {"one"}};
    for (const auto& lines : lists) {
        auto* p = new TStrListProp(&list, name());
        p->SetPropValue("", lines.empty() ? TVariant() : TVariant(lines));
        add(p);
        auto* u = new TUserDataProp(&list, name());
        u->SetPropValue("", lines.empty() ? TVariant() : TVariant(lines));
        add(u);
    }

    // Declared after list, so the mirrors are destroyed before the properties they read from.
    TPropList general(nullptr);
    for (TCustomProp* p : props) {
        auto* mirror = new TVariantOnlyProp(&general, p);
        std::string own = SaveOne(list, p);
        EXPECT_EQ(own, SaveOne(general, mirror)) << p->ClassName() << " " << p->Name();
        // Two empty results would also be equal, so this makes sure that something was written.
        EXPECT_FALSE(own.empty());
    }
    // Both lists hold the same names and hence the same order, so saving them whole must agree as
    // well.
    EXPECT_EQ(Save(list, true), Save(general, true));

    // An enumeration index outside its names raises on both paths, and writes nothing.
    auto* bad = new TEnumProp(&list, name());
    bad->AddName("only");
    bad->SetEnumIndex(3);
    TMemoryStream s;
    TVelaFiler f(&s);
    EXPECT_THROW(list.SaveProp(f, bad, true), EListError);
    EXPECT_THROW(general.SaveProp(f, new TVariantOnlyProp(&general, bad), true), EListError);
    // The name must not reach the stream before the value has been converted, or the error would
    // leave half a statement behind.
    EXPECT_EQ(s.Data(), "");
}
