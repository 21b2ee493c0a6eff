/*
 * Prints a loaded document as indented text, one control a line. The root's line comes first, then
 * each layer and each child of the root is walked with everything below it. For its properties a
 * control is saved into a memory stream and the statements are read back and flattened, so the
 * dump follows what saving writes and needs no knowledge of the property classes.
 */
#include "Dump.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaFormat/Filer.h"
#include "VelaFormat/Keywords.h"
#include "VelaProps/PropList.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// An empty name is shown as a pair of quotes, so the line keeps its columns.
std::string ShowName(const std::string& name) { return name.empty() ? "''" : QuoteIfNeeded(name); }

// A value as the document writes it, lists and bytes on one line.
std::string ShowValue(const TVelaValue& v)
{
    switch (v.Value.Type()) {
    case TVarType::varStrArray: {
        std::string s = "(";
        for (size_t i = 0; i < v.Value.AsStrArray().size(); ++i)
            s += (i ? ",'" : "'") + v.Value.AsStrArray()[i] + "'";
        return s + ")";
    }
    case TVarType::varByteArray: {
        std::string s = "{";
        for (uint8_t b : v.Value.AsByteArray())
            AppendHexByte(s, b);
        return s + "}";
    }
    case TVarType::varString:
        return QuoteIfNeeded(v.Value.StringRef());
    default:
        // For a value whose type is neither array, the form still tells an empty list or empty
        // data from a plain value.
        return v.Form == vfStrList ? "()" : v.Form == vfData ? "{}" : v.Value.AsString();
    }
}

// The control's stored properties, as the document writes them, read back statement by
// statement: what the document stores and in its order, whatever the property classes are.
std::string PropertyText(TVelaControl* c)
{
    // The inner block ends the writer's life before the stream is rewound and read.
    TMemoryStream stream;
    {
        TVelaFiler writer(&stream);
        c->Props().SaveProps(writer, false);
    }
    stream.SetPosition(0);
    TVelaFiler reader(&stream);
    // Names of the properties now open, outermost first. Color inside property Brush comes out as
    // Brush.Color, and each end closes the innermost; an end with nothing open is passed over.
    std::vector<std::string> prefix;
    std::string out;
    TVelaStatement st;
    while (reader.ReadStatement(st)) {
        switch (st.Kind) {
        case skEnd:
            if (!prefix.empty())
                prefix.pop_back();
            break;
        case skProperty:
            prefix.emplace_back(st.Name);
            break;
        case skValue: {
            const std::string name(st.Name);
            // Read before the ID test, so that the value of a skipped ID is taken from the reader
            // as well. Only a top-level ID is skipped; one inside a property is printed.
            const TVelaValue v = reader.ReadValue(st);
            if (prefix.empty() && CompareText(name, "ID") == 0)
                break;  // shown after the name
            std::string full;
            for (const std::string& p : prefix)
                full += p + ".";
            out += " " + full + name + "=" + ShowValue(v);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

void DumpTree(TVelaControl* root, int baseLevel, std::ostream& out)
{
    TPassControlRec pass;
    for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass)) {
        // Path counts the walk's own root as 1, so that root stands at baseLevel. With baseLevel 1
        // and a path of 3 the indent is (1 + 3 - 1) * 2 = 6 blanks.
        std::string indent(size_t(baseLevel + int(pass.Path.size()) - 1) * 2, ' ');
        out << indent << c->ClassName() << ' ' << ShowName(c->Name()) << " ID=" << c->ID() << PropertyText(c)
            << '\n';
    }
}

}  // namespace

void DumpDocument(TVelaPanel& panel, std::ostream& out)
{
    // The root is printed here and not through DumpTree, which would go on into its children
    // before the layers had their turn.
    TVelaSchemes* doc = panel.Schemes();
    out << doc->ClassName() << ' ' << ShowName(doc->Name()) << " ID=" << doc->ID() << PropertyText(doc) << '\n';
    for (int i = 0; i < panel.Layers()->ChildCount(); ++i)
        DumpTree(panel.Layers()->Children(i), 1, out);
    for (int i = 0; i < doc->ChildCount(); ++i)
        DumpTree(doc->Children(i), 1, out);
}
