// Painting whole schemes for outside use: into a bitmap (snapshots, rendering) or a vector file.
#include "VelaBase/PanelExport.h"

#include "VelaBase/Grid.h"
#include "VelaBase/Panel.h"
#include "VelaBase/PanelView.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/FlagScope.h"
#include "VelaUtils/Units.h"

#include <algorithm>
#include <stdexcept>

void PaintSchemeForExport(TVelaPanel& panel, TCanvas& canvas, const TRect& area, int32_t scale,
                          TVelaCustomScheme* scheme)
{
    // The window's own marks are off for the export and back as they were after it.
    const bool gridShown = panel.Grid()->Visible();
    TScopeEnd showGrid([&panel, gridShown] {
        if (gridShown)
            panel.Grid()->SetVisible(true);
    });
    TFlagScope noFrame(panel.ShowDocFrame, false), noEditing(panel.EditingEnabled, false),
        noSpaceFill(panel.DocSpaceFill, false);
    if (gridShown)
        panel.Grid()->SetVisible(false);
    // A file gets the curves of filled figures as curves, as a printer does, so that they stay
    // smooth at any zoom of whatever shows the file.
    panel.PaintTo(&canvas, area, {0, 0}, scale, scheme, true, false, false, false, canvas.RecordsVectors());
}

void TVelaView::PaintToBitmap(TBitmap& bitmap, int32_t scale)
{
    PaintSchemeForExport(FPanel, bitmap.Canvas(), {0, 0, bitmap.Width(), bitmap.Height()}, scale);
}

TSize ExportPageSize(const TVelaPanel& panel, int32_t scale)
{
    return {std::clamp(ScaleValue(panel.DocWidth(), scale), 1, MaxBitmapSide),
            std::clamp(ScaleValue(panel.DocHeight(), scale), 1, MaxBitmapSide)};
}

std::string ExportVector(TVelaPanel& panel, TVectorFormat format, int32_t scale, TVelaCustomScheme* scheme, TSize size)
{
    if (size.cx <= 0 || size.cy <= 0)
        size = ExportPageSize(panel, scale);
    TVectorFile file(format, panel.Schemes() ? panel.Schemes()->Name() : std::string());
    std::vector<TVelaCustomScheme*> pages;
    if (scheme || format == vfSvg) {
        pages.push_back(scheme ? scheme : panel.ActiveScheme());
    } else if (TVelaSchemes* schemes = panel.Schemes()) {
        for (int i = 0; i < schemes->ChildCount(); ++i)
            if (auto* s = dynamic_cast<TVelaCustomScheme*>(schemes->Children(i)))
                pages.push_back(s);
    }
    if (pages.empty())
        pages.push_back(nullptr);  // a document without schemes gives an empty page
    for (TVelaCustomScheme* page : pages) {
        TCanvas& canvas = file.BeginPage(size.cx, size.cy);
        PaintSchemeForExport(panel, canvas, {0, 0, size.cx, size.cy}, scale, page);
    }
    return file.Bytes();
}

void ExportVectorToFile(TVelaPanel& panel, const std::string& fileName, TVectorFormat format, int32_t scale,
                        TVelaCustomScheme* scheme, TSize size)
{
    if (!WriteFileReplacing(fileName, ExportVector(panel, format, scale, scheme, size)))
        throw std::runtime_error(fileName + ": cannot be written");
}
