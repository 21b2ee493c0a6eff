// Shared pieces of the panel tests: a small shape-like control registered under a name of its
// own, and loading and saving through memory.
#pragma once

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/ValueProps.h"
#include "platform/Streams.h"

#include <string>
#include <vector>

// A visible control with one data property, so that documents can carry data values.
class TTestShape : public TVelaControl {
public:
    const char* ClassName() const override { return "TTestShape"; }
    std::vector<uint8_t> Points;
    static void Register() { RegisterControlClass<TTestShape>("TTestShape"); }

protected:
    friend class TVelaControl;
    using TVelaControl::TVelaControl;
    void MakeProps() override
    {
        TVelaControl::MakeProps();
        auto* p = new TDataProp(&Props(), "Points");
        p->OnGetData = [this](TDataProp*, TVariant& v) {
            if (!Points.empty())
                v = TVariant(Points);
        };
        p->OnSetData = [this](TDataProp*, const TVariant& v) {
            Points = v.Type() == TVarType::varByteArray ? v.AsByteArray() : std::vector<uint8_t>();
        };
    }
    void AfterCreate() override
    {
        SetWidth(1000);
        SetHeight(1000);
        TVelaControl::AfterCreate();
        SetVisible(true);
    }
};

// Documents in tests are written with LF; the filer reads both.
inline bool LoadText(TVelaPanel& panel, const std::string& text, TVelaLoadMode mode = ldDocument)
{
    TMemoryStream stream(text);
    auto filer = panel.CreateFiler(&stream, fpLoading, false);
    return panel.LoadFromFiler(*filer, mode);
}

inline std::string SaveText(TVelaPanel& panel)
{
    TMemoryStream stream;
    auto filer = panel.CreateFiler(&stream, fpSaving, false);
    panel.SaveToFiler(*filer, false);
    return stream.Data();
}

inline std::string ReadFile(const std::string& path)
{
    TMemoryStream s;
    s.LoadFromFile(path);
    return s.Data();
}

// Names of the direct children of a control, in order.
inline std::vector<std::string> ChildNames(TVelaControl* c)
{
    std::vector<std::string> names;
    for (int i = 0; i < c->ChildCount(); ++i)
        names.push_back(c->Children(i)->Name());
    return names;
}
