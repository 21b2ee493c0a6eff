// TScrollingWinControl: a window with a client area, two scroll bars, the mouse, the keyboard,
// focus, cursor and hints, on which a component paints. The window itself is made only when the
// control gets a parent or is shown; until then the control works without one (HandleAllocated
// is false) and nothing is painted or invalidated.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TCanvas;
class TBitmap;
struct TWinControlImpl;

// Shift state bits, as the window system reports them with mouse and key events.
using TShiftState = uint8_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Virtual key codes of the keys the engine and the application look at.
inline constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
                     VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
                     VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_DELETE = 46, VK_ADD = 107,
                     VK_SUBTRACT = 109, VK_F1 = 112, VK_F3 = 114;

// Standard cursors; the engine's own cursors are numbered from 1 and drawn by the platform
// (Cursors.h).
inline constexpr int crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
                     crSizeNWSE = -8, crSizeWE = -9, crHourGlass = -11, crDrag = -12, crNo = -18, crHandPoint = -21,
                     crSizeAll = -22;

// Drag and drop. A drag carries blocks of data under the clipboard's registered formats, which
// any window can read, a window of another program too, and an object of this program's own,
// which only its own windows see (nullptr in a drag that came from elsewhere).
class TDragObjectBase {
public:
    virtual ~TDragObjectBase() = default;
};

struct TDragData {
    std::vector<std::pair<uint16_t, std::string>> Blocks;  // clipboard format, bytes
    TDragObjectBase* Object = nullptr;
    // The block under format, nullptr when there is none.
    const std::string* Find(uint16_t format) const
    {
        for (const auto& b : Blocks)
            if (b.first == format)
                return &b.second;
        return nullptr;
    }
};

// Where a drag is, as the window system tells a window: it came in, moves over it, or went out.
enum TDragEvent { deEnter, deMove, deLeave };

class TScrollingWinControl {
public:
    TScrollingWinControl();
    virtual ~TScrollingWinControl();
    TScrollingWinControl(const TScrollingWinControl&) = delete;
    TScrollingWinControl& operator=(const TScrollingWinControl&) = delete;

    // Makes the window, inside parent (the platform widget of a form, or nullptr for a top-level
    // window). Further calls reparent it.
    void CreateWindowIn(void* parentWidget);
    bool HandleAllocated() const;
    void* Widget() const;  // the platform widget, for the forms that hold it

    int ClientWidth() const;
    int ClientHeight() const;
    TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
    void SetClientSize(int width, int height);
    void SetBounds(int left, int top, int width, int height);

    void Invalidate();
    void InvalidateRect(const TRect& r);
    // Paints the pending area now (tests and snapshots).
    void Repaint();

    // Scroll bars: the range is the content size in pixels, the page the client size.
    void SetScrollRange(bool horz, int range, int increment);
    int ScrollPos(bool horz) const;
    void SetScrollPos(bool horz, int pos);
    bool ScrollBarVisible(bool horz) const;
    void SetScrollBarsShown(bool shown);

    void SetCursor(int cursor);
    int Cursor() const;
    void SetMouseCapture(bool capture);
    bool Focused() const;
    void SetFocus();
    // Whether the window shows hints at all; when it does, the window system asks DoHintQuery
    // once the mouse rests.
    bool ShowHint() const;
    void SetShowHint(bool show);
    // Shows text as the hint now, below clientPos; CancelHint drops a shown or pending hint.
    void ActivateHint(const std::string& text, TPoint clientPos);
    void CancelHint();
    // The hint this window put up and has not taken down, empty when none.
    std::string HintShown() const;
    // The key state the window system has now (Ctrl and Shift).
    TShiftState KeyState() const;

    // Called while a paint is served: copies src of bitmap to dest of the window.
    void DrawToWindow(const TBitmap& bitmap, const TRect& src, TPoint dest);

    // Runs the window system's drag of data out of this window until it is dropped somewhere or
    // cancelled (the mouse loop runs meanwhile, and this window is a drop target as any other);
    // true when a window took the drop.
    bool ExecuteDrag(const TDragData& data);

    // What the window tells its component.
    virtual void DoPaint(const TRect& updateRect) { (void)updateRect; }
    virtual void DoResize() {}
    virtual void DoScroll(bool horz)
    {
        if (OnScroll)
            OnScroll(horz);
    }
    // The mouse left the window.
    virtual void DoMouseLeave()
    {
        if (OnMouseLeave)
            OnMouseLeave();
    }
    virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoMouseMove(TShiftState shift, int x, int y);
    virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int delta, int x, int y);
    virtual void DoKeyDown(int& key, TShiftState shift);
    virtual void DoKeyUp(int& key, TShiftState shift);
    virtual void DoClick();
    virtual void DoDblClick();
    // The mouse rests at (x, y): true and the text when a hint is to be shown there.
    virtual bool DoHintQuery(int x, int y, std::string& text)
    {
        (void)x, (void)y, (void)text;
        return false;
    }
    // A drag over the window at (x, y): the answer is whether a drop there would be taken (a
    // drag refused on entering is not shown again until it comes back). Leaving has no position.
    virtual bool DoDragOver(const TDragData& data, int x, int y, TDragEvent event)
    {
        (void)data, (void)x, (void)y, (void)event;
        return false;
    }
    // The drop at (x, y): true when the window took it.
    virtual bool DoDragDrop(const TDragData& data, int x, int y)
    {
        (void)data, (void)x, (void)y;
        return false;
    }
    virtual void DoEnter() {}
    virtual void DoExit() {}

    // The events an application hooks, fired after the component's own handling.
    std::function<void(TMouseButton, TShiftState, int, int)> OnMouseDown;
    std::function<void(TShiftState, int, int)> OnMouseMove;
    std::function<void(TMouseButton, TShiftState, int, int)> OnMouseUp;
    std::function<bool(TShiftState, int, int, int)> OnMouseWheel;
    std::function<void(int&, TShiftState)> OnKeyDown;
    std::function<void(int&, TShiftState)> OnKeyUp;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnResize;
    std::function<void(bool horz)> OnScroll;
    std::function<void()> OnMouseLeave;

private:
    std::unique_ptr<TWinControlImpl> FImpl;
};
