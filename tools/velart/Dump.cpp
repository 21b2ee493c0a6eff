#include "Dump.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Filer.h"
#include "VelaUtils/TextFormat.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

std::string ShowName(const std::string& name) { return name.empty() ? "''" : QuoteIfNeeded(name); }

std::string ShowValue(const TVariant& v, const std::string& valueText)
{
    if (v.Type() == TVarType::varStrArray) {
        std::string s = "(";
        for (size_t i = 0; i < v.AsStrArray().size(); ++i)
            s += (i ? ",'" : "'") + v.AsStrArray()[i] + "'";
        return s + ")";
    }
    if (v.Type() == TVarType::varByteArray) {
        std::string s = "{";
        for (uint8_t b : v.AsByteArray())
            AppendHexByte(s, b);
        return s + "}";
    }
    if (valueText == "( )")
        return "()";
    if (valueText == "{ }")
        return "{}";
    return valueText;
}

// The control's stored properties, as the document writes them, read back statement by
// statement: what the document stores and in its order, whatever the property classes are.
std::string PropertyText(TVelaControl* c)
{
    TMemoryStream stream;
    {
        TVelaFiler writer(&stream);
        c->Props().SaveProps(writer, "", false);
    }
    stream.SetPosition(0);
    TVelaFiler reader(&stream);
    std::vector<std::string> prefix;
    std::string out, line;
    while (reader.ReadLine(line)) {
        if (MatchesKeyword(line, kwEnd)) {
            if (!prefix.empty())
                prefix.pop_back();
            continue;
        }
        if (line.compare(0, 9, "property ") == 0) {
            prefix.push_back(std::string(TrimBlank(std::string_view(line).substr(9))));
            continue;
        }
        std::string name, valueText;
        if (!SplitValueLine(line, name, valueText))
            continue;
        if (prefix.empty() && CompareText(name, "ID") == 0)
            continue;  // shown after the name
        TVariant v;
            if (valueText == "(" || valueText == "{")
            v = reader.DecodeValue(valueText);
        std::string full;
        for (const std::string& p : prefix)
            full += p + ".";
        out += " " + full + name + "=" + ShowValue(v, valueText);
    }
    return out;
}

void DumpTree(TVelaControl* root, int baseLevel, std::ostream& out)
{
    TPassControlRec pass;
    for (TVelaControl* c = FirstControl(root, pass); c; c = NextControl(pass)) {
        std::string indent(size_t(baseLevel + int(pass.Path.size()) - 1) * 2, ' ');
        out << indent << c->ClassName() << ' ' << ShowName(c->Name()) << " ID=" << c->ID() << PropertyText(c)
            << '\n';
    }
}

}  // namespace

void DumpDocument(TVelaPanel& panel, std::ostream& out)
{
    TVelaSchemes* doc = panel.Schemes();
    out << doc->ClassName() << ' ' << ShowName(doc->Name()) << " ID=" << doc->ID() << PropertyText(doc) << '\n';
    for (int i = 0; i < panel.Layers()->ChildCount(); ++i)
        DumpTree(panel.Layers()->Children(i), 1, out);
    for (int i = 0; i < doc->ChildCount(); ++i)
        DumpTree(doc->Children(i), 1, out);
}
