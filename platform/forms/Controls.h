// The few dialog widgets the About box needs: labels, a button, a bevel line, a framed panel
// and an image. Each lives on a form (or a panel) and is freed with it or by its owner.
#pragma once

#include "platform/Types.h"

#include <functional>
#include <string>

class TForm;
class TBitmap;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TWidgetControl {
public:
    virtual ~TWidgetControl();
    TWidgetControl(const TWidgetControl&) = delete;
    TWidgetControl& operator=(const TWidgetControl&) = delete;
    void* Widget() const { return FWidget; }
    void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const;
    void SetCursor(int cursor);

protected:
    explicit TWidgetControl(void* widget) : FWidget(widget) {}
    void* FWidget;  // owned by the parent widget; we delete it only while it is still alive
    void* FGuard;
};

class TLabel : public TWidgetControl {
public:
    explicit TLabel(void* parentWidget, const std::string& caption = "");
    // Shown as it stands: no accelerator marks, no markup.
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetFont(const std::string& name, int heightPixels, bool bold = false);
    void SetColor(TColor color);
    void SetUnderline(bool underline);
    void SetAlignment(TAlignment a);
    // Breaks the caption into lines at blanks to fit the label's width.
    void SetWordWrap(bool wrap);
    bool WordWrap() const;
    TColor Color() const;
    bool Underline() const;
    // What the caption needs at the label's font: its width on one line, and its height when
    // it is laid out in width (broken into lines when the label wraps).
    int TextWidth() const;
    int TextHeight(int width) const;
    std::function<void()> OnClick;
    // Fires OnClick as a mouse click would (tests).
    void Click();
};

class TButton : public TWidgetControl {
public:
    TButton(void* parentWidget, const std::string& caption);
    std::string Caption() const;
    void SetDefault(bool isDefault);
    bool Default() const;
    // A cancel button is clicked by Escape anywhere in its window that does not take the key.
    void SetCancel(bool isCancel);
    bool Cancel() const;
    std::function<void()> OnClick;
    void Click();
};

// A sunken horizontal line.
class TBevel : public TWidgetControl {
public:
    explicit TBevel(void* parentWidget);
};

// A framed area (white, lowered) that holds other widgets.
class TFramePanel : public TWidgetControl {
public:
    TFramePanel(void* parentWidget, TColor color);
};

// Shows a bitmap centred in its area.
class TImage : public TWidgetControl {
public:
    explicit TImage(void* parentWidget);
    void SetPicture(const TBitmap& bmp);
    bool HasPicture() const;
};
