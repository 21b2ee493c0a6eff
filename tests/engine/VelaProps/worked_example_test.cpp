// The clipboard content of a box and a text, written and read back through property lists and
// the filer alone (object blocks are written by hand here, as the control base will write them).
#include "VelaProps/PropList.h"
#include "VelaProps/ValueProps.h"
#include "VelaFormat/Filer.h"
#include "VelaFormat/Keywords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A complex property that carries its own storage: two integer slots and one string. The accessors
// built by IntSub and StrSub downcast to this class without a check, so their tables may be
// attached to no other property class.
class TTinyProp : public TCustomProp {
public:
    TTinyProp(TPropList* list, const std::string& name, TSubPropTable table)
        : TCustomProp(list, name), FTable(std::move(table))
    {
        ValueKind = vkComplex;
    }
    // The address is that of a member, so the table lives exactly as long as this property.
    const TSubPropTable* GetSubPropTable() const override { return &FTable; }
    int64_t Ord(int i) const { return FInts[i]; }
    std::string Str() const { return FStr; }
    // Both slots start at 0, whatever default a sub-property declares: a new Pen holds Width 0,
    // not 1000, until something sets it.
    int64_t FInts[2] = {0, 0};
    std::string FStr;

private:
    TSubPropTable FTable;
};

// Builds a table entry whose accessors reach one slot of FInts. The slot is captured by value, so
// the entry can outlive this call; it must be 0 or 1, because nothing checks the index.
TSubProp IntSub(const char* name, int slot, int64_t def)
{
    TSubProp s;
    s.Name = name;
    s.Type = sptInteger;
    s.Default = def;
    s.GetOrd = [slot](const TCustomProp& p) { return static_cast<const TTinyProp&>(p).FInts[slot]; };
    s.SetOrd = [slot](TCustomProp& p, int64_t v) { static_cast<TTinyProp&>(p).FInts[slot] = v; };
    return s;
}

// Takes no slot because there is a single FStr: two such entries in one table would read and write
// the same string.
TSubProp StrSub(const char* name)
{
    TSubProp s;
    s.Name = name;
    s.Type = sptString;
    s.GetStr = [](const TCustomProp& p) { return static_cast<const TTinyProp&>(p).FStr; };
    s.SetStr = [](TCustomProp& p, const std::string& v) { static_cast<TTinyProp&>(p).FStr = v; };
    return s;
}

// The default property set of a shape, as far as the example shows it.
struct Shape {
    TPropList props{nullptr};
    std::string name, cls;
    explicit Shape(bool isText)
    {
        props.Events().OnPropStored = [](TPropList*, TCustomProp* p, const std::string& sub, bool& stored) {
            if (!sub.empty())
                stored = p->IsSubPropStored(sub);
        };
        new TLongWordProp(&props, "ID");
        for (const char* n : {"Left", "Top", "Width", "Height"})
            (new TIntProp(&props, n))->Options |= poDocUnits;
        new TStrProp(&props, "Layer");
        new TStrListProp(&props, "Hint");
        if (isText) {
            new TTinyProp(&props, "Font", {StrSub("Name"), IntSub("Size", 0, 10000)});
            new TStrListProp(&props, "Text");
        } else {
            // Brush and Pen can both use slot 0, since each is a separate object with its own
            // FInts.
            new TTinyProp(&props, "Brush", {IntSub("Color", 0, 0)});
            new TTinyProp(&props, "Pen", {IntSub("Width", 0, 1000)});
        }
        // A sub-property is asked whether it is stored, and a string list is stored only when it
        // has lines; any other property keeps the incoming answer. This is why Box1, whose Hint is
        // never set, has no Hint in the expected text.
        props.Events().OnPropStored = [](TPropList*, TCustomProp* p, const std::string& sub, bool& stored) {
            if (!sub.empty())
                stored = p->IsSubPropStored(sub);
            else if (p->ValueKind == vkStrList)
                stored = p->GetPropValue("").ArrayCount() > 0;
        };
    }
    // The name must be one that the constructor created for this kind of shape, because the result
    // of ByName is used unchecked. An empty sub addresses the property as a whole.
    void Set(const char* prop, const TVariant& v, const char* sub = "") { props.ByName(prop)->SetPropValue(sub, v); }
};

// Properties stand in name order here, while the constructor creates ID first and Left before
// Height, so the comparison pins the order of writing as well as the values.
const char kExample[] =
    "clipboard\r\n"
    "  object Box1: TVelaBox\r\n"
    "    property Brush\r\n"
    "      Color = 16777215\r\n"
    "    end\r\n"
    "    Height = 20000\r\n"
    "    ID = 12\r\n"
    "    Layer = Layer1\r\n"
    "    Left = 10000\r\n"
    "    property Pen\r\n"
    "      Width = 2000\r\n"
    "    end\r\n"
    "    Top = 5000\r\n"
    "    Width = 40000\r\n"
    "  end\r\n"
    "  object Title: TVelaText\r\n"
    "    property Font\r\n"
    "      Name = 'Times New Roman'\r\n"
    "      Size = 12000\r\n"
    "    end\r\n"
    "    Height = 20000\r\n"
    "    Hint = (\r\n"
    "      'Click to sort'\r\n"
    "      'by this column' )\r\n"
    "    ID = 13\r\n"
    "    Layer = Layer1\r\n"
    "    Left = 60000\r\n"
    "    Text = (\r\n"
    "      'Field name' )\r\n"
    "    Top = 5000\r\n"
    "    Width = 50000\r\n"
    "  end\r\n"
    "end\r\n";

std::string Write(std::vector<std::unique_ptr<Shape>>& shapes)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    f.WriteHeader(skClipboard);
    for (auto& sh : shapes) {
        f.BeginObject(sh->name, sh->cls);
        sh->props.SaveProps(f, false);
        f.WriteEnd();
    }
    // Closes the clipboard block that WriteHeader opened; the WriteEnd inside the loop closes only
    // the object.
    f.WriteEnd();
    return s.Data();
}

}  // namespace

TEST(DocumentFormat, ClipboardExampleIsWrittenByteForByteAndReadBack)
{
    std::vector<std::unique_ptr<Shape>> shapes;
    shapes.push_back(std::make_unique<Shape>(false));
    Shape& box = *shapes.back();
    box.name = "Box1";
    box.cls = "TVelaBox";
    box.Set("Brush", TVariant(int32_t(16777215)), "Color");
    box.Set("Height", TVariant(int32_t(20000)));
    box.Set("ID", TVariant(int32_t(12)));
    box.Set("Layer", TVariant("Layer1"));
    box.Set("Left", TVariant(int32_t(10000)));
    box.Set("Pen", TVariant(int32_t(2000)), "Width");
    box.Set("Top", TVariant(int32_t(5000)));
    box.Set("Width", TVariant(int32_t(40000)));
    // The vector may reallocate here, yet box stays valid: the shapes are held by pointer and do
    // not move.
    shapes.push_back(std::make_unique<Shape>(true));
    Shape& text = *shapes.back();
    text.name = "Title";
    text.cls = "TVelaText";
    text.Set("Font", TVariant("Times New Roman"), "Name");
    text.Set("Font", TVariant(int32_t(12000)), "Size");
    text.Set("Height", TVariant(int32_t(20000)));
    text.Set("Hint", TVariant(std::vector<std::string>{"Click to sort", "by this column"}));
    text.Set("ID", TVariant(int32_t(13)));
    text.Set("Layer", TVariant("Layer1"));
    text.Set("Left", TVariant(int32_t(60000)));
    text.Set("Text", TVariant(std::vector<std::string>{"Field name"}));
    text.Set("Top", TVariant(int32_t(5000)));
    text.Set("Width", TVariant(int32_t(50000)));
    ASSERT_EQ(Write(shapes), kExample);

    // Read it back into fresh lists, the way an object reader walks the blocks.
    std::vector<std::unique_ptr<Shape>> back;
    TMemoryStream s(kExample);
    TVelaFiler f(&s);
    TVelaStatement st;
    f.ReadHeader(st);
    ASSERT_EQ(st.Kind, skClipboard);
    while (f.ReadStatement(st) && st.Kind != skEnd) {
        ASSERT_EQ(st.Kind, skObject);
        // The inner loop reuses st, so class and name are copied out before the next statement is
        // read. The class is needed first, as it decides which properties exist to be loaded.
        std::string cls(st.ClassName);
        back.push_back(std::make_unique<Shape>(cls == "TVelaText"));
        back.back()->cls = cls;
        back.back()->name = std::string(st.Name);
        // LoadPropDeferred gets the filer too, because a value can span several lines. It has to
        // consume the end of a nested block such as Brush itself, or this loop would take that for
        // the end of the object.
        while (f.ReadStatement(st) && st.Kind != skEnd)
            back.back()->props.LoadPropDeferred(f, st, nullptr);
    }
    // Writing the loaded shapes again checks every property at once: a lost or altered value would
    // change the text.
    EXPECT_EQ(Write(back), kExample);
}

TEST(DocumentFormat, StringsRoundTripThroughTheQuotingRule)
{
    const std::string values[] = {
        "a=b", " lead", "trail ", "(paren", "{brace", "'", "it's", "tab\there", "plain", "x)", "Caf\xC3\xA9 \xE2\x82\xAC",
    };
    for (const std::string& v : values) {
        TPropList out(nullptr);
        (new TStrProp(&out, "S"))->SetValue(v);
        TMemoryStream s;
        TVelaFiler w(&s);
        out.SaveProps(w, false);
        // Writer and reader share one stream, so it must be rewound before reading.
        s.SetPosition(0);
        TVelaFiler r(&s);
        TPropList in(nullptr);
        auto* p = new TStrProp(&in, "S");
        TVelaStatement st;
        ASSERT_TRUE(r.ReadStatement(st));
        in.LoadProp(r, st, false);
        EXPECT_EQ(p->GetValue(), v) << "written as " << s.Data();
    }
    // A lone quote is wrapped without being doubled, giving three quotes in all, while an equals
    // sign inside a value needs no quoting.
    EXPECT_TRUE(NeedsQuotes("'"));
    EXPECT_EQ(QuoteIfNeeded("'"), "'''");
    EXPECT_EQ(QuoteIfNeeded("a=b"), "a=b");
}
