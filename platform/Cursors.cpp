// The engine's cursor images, drawn in code on a 32 × 32 grid of three inks: transparent, black
// and white. Each image is a pointer (arrow, crosshair, magnifier or hand) plus a small badge that
// says what a press will do; black strokes get a white rim so that they read on any background.
#include "platform/Cursors.h"

#include "platform/Graphics.h"
#include "platform/LineWalk.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

enum TInk : char { inkNone = '.', inkBlack = 'X', inkWhite = 'o' };

class TCursorArt {
public:
    TCursorArt() { std::memset(FGrid, inkNone, sizeof FGrid); }

    void Put(int x, int y, TInk ink)
    {
        if (x >= 0 && y >= 0 && x < kCursorSize && y < kCursorSize)
            FGrid[y][x] = ink;
    }
    TInk At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < kCursorSize && y < kCursorSize ? TInk(FGrid[y][x]) : inkNone;
    }

    // Pixel art: rows of '.', 'X' and 'o' placed with their top-left at (x, y).
    template <size_t N>
    void Stamp(const char* const (&rows)[N], int x, int y)
    {
        for (size_t r = 0; r < N; ++r)
            for (int c = 0; rows[r][c]; ++c)
                if (rows[r][c] != inkNone)
                    Put(x + c, y + int(r), TInk(rows[r][c]));
    }

    void Line(int x0, int y0, int x1, int y1, TInk ink = inkBlack)
    {
        WalkLine(x0, y0, x1, y1, [&](int x, int y) { Put(x, y, ink); });
        Put(x1, y1, ink);  // drawn lines here include their end
    }

    // A rectangle with both corners included; fill inks the inside.
    void Box(int l, int t, int r, int b, TInk fill = inkNone, bool dashed = false)
    {
        for (int y = t + 1; y < b && fill != inkNone; ++y)
            for (int x = l + 1; x < r; ++x)
                Put(x, y, fill);
        for (int x = l; x <= r; ++x)
            if (!dashed || (x - l) % 3 != 2) {
                Put(x, t, inkBlack);
                Put(x, b, inkBlack);
            }
        for (int y = t; y <= b; ++y)
            if (!dashed || (y - t) % 3 != 2) {
                Put(l, y, inkBlack);
                Put(r, y, inkBlack);
            }
    }

    // The outline of the ellipse inscribed in (l, t, r, b), both corners included, by testing
    // which cells the implicit curve passes through.
    void Ellipse(int l, int t, int r, int b, TInk fill = inkNone)
    {
        double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l) / 2.0, bb = (b - t) / 2.0;
        auto inside = [&](double x, double y) {
            double u = (x - cx) / (a + 0.5), v = (y - cy) / (bb + 0.5);
            return u * u + v * v <= 1.0;
        };
        auto innerInside = [&](double x, double y) {
            double u = (x - cx) / (a - 0.5), v = (y - cy) / (bb - 0.5);
            return a > 0.5 && bb > 0.5 && u * u + v * v < 1.0;
        };
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                if (!inside(x, y))
                    continue;
                bool edge = !innerInside(x, y) || !innerInside(x - 1, y) || !innerInside(x + 1, y) ||
                            !innerInside(x, y - 1) || !innerInside(x, y + 1);
                if (edge)
                    Put(x, y, inkBlack);
                else if (fill != inkNone)
                    Put(x, y, fill);
            }
    }

    // A white rim around every black pixel that touches transparency (eight neighbours).
    void Rim()
    {
        char copy[kCursorSize][kCursorSize];
        std::memcpy(copy, FGrid, sizeof FGrid);
        for (int y = 0; y < kCursorSize; ++y)
            for (int x = 0; x < kCursorSize; ++x) {
                if (copy[y][x] != inkNone)
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < kCursorSize && ny < kCursorSize && copy[ny][nx] == inkBlack)
                            FGrid[y][x] = inkWhite;
                    }
            }
    }

    void Render(TBitmap& bitmap) const
    {
        bitmap.SetAlphaFormat(afDefined);
        bitmap.SetSize(kCursorSize, kCursorSize);
        for (int y = 0; y < kCursorSize; ++y) {
            uint32_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < kCursorSize; ++x)
                row[x] = FGrid[y][x] == inkBlack ? 0xFF000000u : FGrid[y][x] == inkWhite ? 0xFFFFFFFFu : 0u;
        }
        bitmap.Modified();
    }

private:
    char FGrid[kCursorSize][kCursorSize];
};

// The pointer arrow; its tip is the hot spot. It carries its own white body.
const char* const kArrow[] = {
    "X...........",
    "XX..........",
    "XoX.........",
    "XooX........",
    "XoooX.......",
    "XooooX......",
    "XoooooX.....",
    "XooooooX....",
    "XoooooooX...",
    "XooooooooX..",
    "XoooooooooX.",
    "XooooooXXXXX",
    "XoooXooX....",
    "XooXXooX....",
    "XoX..XooX...",
    "XX...XooX...",
    "X.....XooX..",
    "......XooX..",
    ".......XX...",
};

// An open hand, palm towards the viewer, fingers spread: ready to drag the view.
const char* const kOpenHand[] = {
    ".......XX.......",
    "...XX.XooXXX....",
    "..XooXXooXooX...",
    "..XooXXooXooX.X.",
    "...XooXooXooXXoX",
    "...XooXooXooXooX",
    ".XX.XoooooooXooX",
    "XooXXoooooooooX.",
    "XoooXooooooooX..",
    ".XooooooooooooX.",
    "..XoooooooooooX.",
    "..XooooooooooX..",
    "...XoooooooooX..",
    "....XooooooooX..",
    ".....XoooooooX..",
    ".....XoooooooX..",
};

// The same hand closed on the view while it is dragged.
const char* const kClosedHand[] = {
    "................",
    "................",
    "................",
    "....XX.XX.XX....",
    "...XooXooXooXX..",
    "...XoooooooooXX.",
    "....XoooooooooX.",
    "...XXoooooooooX.",
    "..XooooooooooX..",
    "..XoooooooooooX.",
    "...XooooooooooX.",
    "...XoooooooooX..",
    "....XooooooooX..",
    ".....XoooooooX..",
    ".....XoooooooX..",
    "................",
};

// A capital letter for the text tool.
const char* const kLetterA[] = {
    "...X...",
    "..XXX..",
    "..X.X..",
    ".XX.XX.",
    ".X...X.",
    ".XXXXX.",
    "XX...XX",
    "X.....X",
    "X.....X",
};

// The drawing of one cursor; returns its hot spot.
using TDraw = TPoint (*)(TCursorArt&);

// Arrow cursors with a badge at the lower right (the point-editing family).
TPoint Arrow(TCursorArt& a)
{
    a.Stamp(kArrow, 0, 0);
    return {0, 0};
}

void Node(TCursorArt& a, int x, int y, TInk fill = inkWhite) { a.Box(x - 2, y - 2, x + 2, y + 2, fill); }

void Plus(TCursorArt& a, int x, int y)
{
    a.Line(x - 3, y, x + 3, y);
    a.Line(x, y - 3, x, y + 3);
}

// A small curve with its node, the path the point-editing badges sit on.
void Curve(TCursorArt& a, int x, int y)
{
    a.Line(x, y + 8, x + 2, y + 4);
    a.Line(x + 2, y + 4, x + 5, y + 2);
    a.Line(x + 5, y + 2, x + 9, y + 2);
    a.Line(x + 9, y + 2, x + 12, y + 4);
}

// Crosshair cursors with a shape badge at the lower right (the creation family).
TPoint Cross(TCursorArt& a)
{
    a.Line(7, 0, 7, 5);
    a.Line(7, 9, 7, 14);
    a.Line(0, 7, 5, 7);
    a.Line(9, 7, 14, 7);
    return {7, 7};
}

// A magnifier whose lens centre is the hot spot.
TPoint Magnifier(TCursorArt& a, bool plus)
{
    a.Ellipse(1, 1, 17, 17, inkWhite);
    a.Ellipse(2, 2, 16, 16);
    for (int i = 0; i < 3; ++i)
        a.Line(15 + i, 17, 24 + i, 26);
    a.Line(16, 16, 25, 25);
    a.Line(17, 15, 26, 24);
    a.Line(5, 9, 13, 9);
    a.Line(5, 8, 13, 8);
    if (plus) {
        a.Line(9, 5, 9, 13);
        a.Line(8, 5, 8, 13);
    }
    return {9, 9};
}

struct TCursorDef {
    int Id;
    const char* Name;
    TDraw Draw;
};

const TCursorDef kCursors[] = {
    {crShape, "SHAPE_CUR",
     [](TCursorArt& a) {
         TPoint h = Arrow(a);
         Node(a, 16, 18);
         return h;
     }},
    {crShapeAddOnCurve, "SHAPE_ADD_ON_CURVE_CUR",
     [](TCursorArt& a) {
         TPoint h = Arrow(a);
         Curve(a, 12, 16);
         Node(a, 17, 18, inkBlack);
         Plus(a, 26, 26);
         return h;
     }},
    {crShapeDel, "SHAPE_DEL_CUR",
     [](TCursorArt& a) {
         TPoint h = Arrow(a);
         Node(a, 16, 18);
         a.Line(21, 25, 27, 25);
         return h;
     }},
    {crShapeClose, "SHAPE_CLOSE_CUR",
     [](TCursorArt& a) {
         TPoint h = Arrow(a);
         a.Ellipse(15, 16, 26, 27);
         Node(a, 15, 21, inkBlack);
         return h;
     }},
    {crShapeMove, "SHAPE_MOVE_CUR",
     [](TCursorArt& a) {
         TPoint h = Arrow(a);
         Node(a, 20, 21, inkBlack);
         // Four small arrow heads around the node.
         a.Line(20, 14, 20, 16);
         a.Line(19, 15, 21, 15);
         a.Line(20, 26, 20, 28);
         a.Line(19, 27, 21, 27);
         a.Line(13, 21, 15, 21);
         a.Line(14, 20, 14, 22);
         a.Line(25, 21, 27, 21);
         a.Line(26, 20, 26, 22);
         return h;
     }},
    {crShapeMoveCurve, "SHAPE_MOVE_CURVE_CUR",
     [](TCursorArt& a) {
         TPoint h = Arrow(a);
         Curve(a, 13, 16);
         a.Line(13, 25, 25, 25);
         a.Line(14, 26, 24, 26);
         return h;
     }},
    {crCreateCtrl, "CREATE_CTRL_CUR",
     [](TCursorArt& a) {
         TPoint h = Cross(a);
         a.Box(14, 14, 26, 24, inkNone, true);
         return h;
     }},
    {crCreateRect, "CREATE_RECT_CUR",
     [](TCursorArt& a) {
         TPoint h = Cross(a);
         a.Box(14, 14, 26, 24, inkWhite);
         return h;
     }},
    {crCreateEllipse, "CREATE_ELLIPSE_CUR",
     [](TCursorArt& a) {
         TPoint h = Cross(a);
         a.Ellipse(14, 14, 27, 24, inkWhite);
         return h;
     }},
    {crCreateText, "CREATE_TEXT_CUR",
     [](TCursorArt& a) {
         TPoint h = Cross(a);
         a.Stamp(kLetterA, 17, 15);
         return h;
     }},
    {crCreatePic, "CREATE_PIC_CUR",
     [](TCursorArt& a) {
         TPoint h = Cross(a);
         a.Box(13, 14, 27, 25, inkWhite);
         a.Line(15, 23, 19, 18);  // a mountain
         a.Line(19, 18, 22, 21);
         a.Line(22, 21, 23, 20);
         a.Line(23, 20, 25, 23);
         a.Box(22, 16, 23, 17, inkBlack);  // and the sun
         return h;
     }},
    {crCreatePoly, "CREATE_POLY_CUR",
     [](TCursorArt& a) {
         TPoint h = Cross(a);
         a.Line(13, 25, 17, 15);
         a.Line(17, 15, 22, 22);
         a.Line(22, 22, 27, 14);
         return h;
     }},
    {crZoomIn, "ZOOM_IN_CUR", [](TCursorArt& a) { return Magnifier(a, true); }},
    {crZoomOut, "ZOOM_OUT_CUR", [](TCursorArt& a) { return Magnifier(a, false); }},
    {crPan, "PAN_CUR",
     [](TCursorArt& a) {
         a.Stamp(kOpenHand, 0, 0);
         return TPoint{8, 8};
     }},
    {crPanning, "PANNING_CUR",
     [](TCursorArt& a) {
         a.Stamp(kClosedHand, 0, 0);
         return TPoint{8, 8};
     }},
    {crContPoly, "CONT_POLY_CUR",
     [](TCursorArt& a) {
         TPoint h = Cross(a);
         a.Line(13, 25, 18, 17);
         a.Line(18, 17, 22, 22);
         Node(a, 22, 22, inkBlack);
         Plus(a, 27, 15);
         return h;
     }},
    {crShapeMoveLine, "SHAPE_MOVE_LINE_CUR",
     [](TCursorArt& a) {
         TPoint h = Arrow(a);
         a.Line(13, 24, 26, 16);
         a.Line(13, 27, 26, 27);
         a.Line(14, 28, 25, 28);
         return h;
     }},
    {crShapeAdd, "SHAPE_ADD_CUR",
     [](TCursorArt& a) {
         TPoint h = Arrow(a);
         Node(a, 16, 18);
         Plus(a, 25, 25);
         return h;
     }},
};

const TCursorDef* Find(int id)
{
    for (const TCursorDef& d : kCursors)
        if (d.Id == id)
            return &d;
    return nullptr;
}

}  // namespace

const char* CursorName(int id)
{
    const TCursorDef* d = Find(id);
    return d ? d->Name : nullptr;
}

int CursorIdOf(const char* name)
{
    if (name)
        for (const TCursorDef& d : kCursors)
            if (std::strcmp(d.Name, name) == 0)
                return d.Id;
    return 0;
}

bool DrawCursorImage(int id, TBitmap& bitmap, TPoint& hotSpot)
{
    const TCursorDef* d = Find(id);
    if (!d)
        return false;
    TCursorArt art;
    hotSpot = d->Draw(art);
    art.Rim();
    art.Render(bitmap);
    return true;
}
