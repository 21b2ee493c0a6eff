// TVelaPaintList: saves and restores the view's paint context around nested paints (a clone
// painting its source through the panel paints inside the outer paint).
#pragma once

#include "platform/Types.h"

#include <memory>
#include <vector>

class TVelaView;
class TCanvas;

struct TVelaPaintContext {
    uint8_t Outermost = 0;
    TCanvas* Canvas = nullptr;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    int32_t Scale = 100;
    TRect PaintRect;
    int32_t PaintWidth = 0;
    int32_t PaintHeight = 0;
    uint8_t ForExport = 0;
    uint8_t DeviceFlag1 = 0;
    uint8_t DeviceFlag2 = 0;
};

class TVelaPaintList {
public:
    explicit TVelaPaintList(TVelaView* view) : FView(view) {}
    TVelaPaintContext* Save(TCanvas* canvas);
    void Restore(TVelaPaintContext* entry);
    void Clear();
    int Count() const { return int(FEntries.size()); }
    bool InUse() const { return FInUse; }

private:
    TVelaView* FView;
    std::vector<std::unique_ptr<TVelaPaintContext>> FEntries;
    bool FInUse = false;
};
