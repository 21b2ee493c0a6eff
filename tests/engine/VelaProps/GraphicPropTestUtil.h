// Shared by the graphic property tests: property lists that answer stored questions as controls
// do, writing and reading them through the text filer, and saving pictures for a person to see.
#pragma once

#include "VelaProps/PropList.h"
#include "VelaFormat/Filer.h"
#include "platform/Graphics.h"
#include "platform/graphics/PngExport.h"

#include <filesystem>
#include <string>

namespace gptest {

// A property list whose complex properties decide for themselves what they write.
struct TList : TPropList {
    TList() : TPropList(nullptr)
    {
        Events().OnPropStored = [](TPropList*, TCustomProp* p, const std::string& sub, bool& stored) {
            if (!sub.empty())
                stored = p->IsSubPropStored(sub);
        };
    }
};

inline std::string Save(TPropList& list)
{
    TMemoryStream s;
    TVelaFiler f(&s);
    list.SaveProps(f, false);
    return s.Data();
}

inline void Load(TPropList& list, const std::string& text)
{
    TMemoryStream s(text);
    TVelaFiler f(&s);
    TVelaStatement st;
    while (f.ReadStatement(st))
        list.LoadPropDeferred(f, st, nullptr);
}

inline std::string OutDir()
{
    std::filesystem::create_directories(VELA_TEST_OUT);
    return VELA_TEST_OUT;
}

inline void SavePng(const TBitmap& b, const std::string& name) { SaveBitmapAsPng(b, OutDir() + "/" + name + ".png"); }

inline TBitmap* WhiteBitmap(TBitmap& b)
{
    b.Fill(0xFFFFFF);
    return &b;
}

inline int Count(const TBitmap& b, TColor c, const TRect& r)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += b.Pixel(x, y) == c;
    return n;
}

}  // namespace gptest
