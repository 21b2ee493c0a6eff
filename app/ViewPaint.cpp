/*
 * Paints a panel's document into a bitmap and looks up the control at a client point.
 * PaintDocumentView places the document, fills the background, then lends the panel a canvas and
 * an alpha buffer for one PaintTree call. The panel's former paint context is put back whether
 * that call returns or throws.
 */
#include "app/ViewPaint.h"

#include "VelaAlpha/AlphaBuffer.h"
#include "VelaBase/Panel.h"
#include "VelaBase/Schemes.h"
#include "VelaUtils/Units.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"

#include <algorithm>

void PlaceDocumentInView(TVelaPanel& panel, int clientWidth, int clientHeight)
{
    int docW = ScaleValue(panel.DocWidth(), panel.Scale());
    int docH = ScaleValue(panel.DocHeight(), panel.Scale());
    // A negative origin moves the document inwards: a client width of 500 and a scaled document
    // width of 400 give -50.
    panel.OriginX = clientWidth > docW ? -(clientWidth - docW) / 2 : 0;
    panel.OriginY = clientHeight > docH ? -(clientHeight - docH) / 2 : 0;
    panel.SetClientRect({0, 0, clientWidth, clientHeight});
}

void PaintDocumentView(TVelaPanel& panel, TBitmap& bmp)
{
    TCanvas& canvas = bmp.Canvas();
    const TRect client{0, 0, bmp.Width(), bmp.Height()};
    PlaceDocumentInView(panel, client.Right, client.Bottom);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(client);
    TVelaCustomScheme* scheme = panel.ActiveScheme();
    if (!scheme)
        return;
    TAlphaBuffer alpha;
    TVelaPaintContext saved = panel.GetPaintContext();
    panel.PaintCanvas = &canvas;
    panel.CurrentPaintRect = client;
    panel.PaintWidth = client.Right;
    panel.PaintHeight = client.Bottom;
    panel.InPaint = true;
    panel.SetAlphaBuffer(&alpha);
    try {
        scheme->PaintTree(&canvas, 0, 0);
    } catch (...) {
        panel.InPaint = false;
        // The buffer is a local, so the panel must let go of it before the exception leaves this
        // function.
        panel.SetAlphaBuffer(nullptr);
        panel.SetPaintContext(saved);
        throw;
    }
    panel.InPaint = false;
    panel.SetAlphaBuffer(nullptr);
    panel.SetPaintContext(saved);
}

TVelaControl* ControlAtClient(TVelaPanel& panel, int x, int y)
{
    TVelaCustomScheme* scheme = panel.ActiveScheme();
    return scheme ? scheme->ChildAt(x, y) : nullptr;
}
