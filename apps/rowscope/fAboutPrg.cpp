/*
 * Builds the About box, fills it and fits it to its texts. The constructor sets up the controls at
 * their design places, then passes version strings and the memory size to the two fill methods.
 * Each of these ends in LayOut, which measures the captions and moves the controls, so captions
 * have to be set before it runs. Clicks on the two links go through the shared OpenLink function.
 * The logo is drawn by code into a bitmap.
 */
#include "apps/rowscope/fAboutPrg.h"

#include "platform/Colors.h"
#include "platform/Graphics.h"
#include "platform/forms/SystemInfo.h"

#include <cstdio>

// One function shared by all About boxes. It may be replaced or emptied; the click handlers test
// it before the call.
std::function<bool(const std::string&)> TformAbout::OpenLink = [](const std::string& url) { return OpenURL(url); };

namespace {
const char* kFont = "Liberation Sans";

// The design captions double as format strings.
std::string FormatVersion(const std::string& format, uint32_t major, uint32_t minor, uint32_t build)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "Version: %u.%u (Build %u)", major, minor, build);
    // The caption is compared, not used as a format for snprintf. With 1, 2 and 3 the design
    // caption becomes "Version: 1.2 (Build 3)"; other text comes back unchanged.
    return format == "Version: %d.%d (Build %d)" ? std::string(buf) : format;
}
}  // namespace

// The image is created inside the logo panel, so the panel has to exist first. The captions with
// %d are placeholders that the fill methods recognise by their exact text.
TformAbout::TformAbout()
    : PanelLogo1(Widget(), clWhite), imageAbout1(PanelLogo1.Widget()), lblApplicationName(Widget(), "lblApplicationName"),
      lblVersion(Widget(), "Version: %d.%d (Build %d)"), lblCopyright(Widget(), "lblCopyright"),
      lbEMaileCaption(Widget(), "E-mail:"), lbEMail(Widget(), "lbEMail"), lblHyperlinkCaption(Widget(), "URL:"),
      lblHyperlink(Widget(), "lblHyperlink"), Bevel1(Widget()), lblOSInformation(Widget(), "lblOSInformation"),
      lblOSMemoryAvailableCaption(Widget(), "Physical memory available to Linux:"),
      lblOSMemoryAvailable(Widget(), "%d KB"), buttonOK(Widget(), "OK")
{
    SetCaption("About");
    SetClientSize(337, 205);
    SetDialogBorder();
    CenterOnScreen();

    PanelLogo1.SetBounds(8, 8, 81, 81);
    imageAbout1.SetBounds(2, 2, 77, 77);
    TBitmap logo(72, 72);
    DrawRowscopeLogo(logo);
    imageAbout1.SetPicture(logo);

    // The common font is set on every label first; the program name then gets its own, which this
    // loop would otherwise overwrite.
    for (TLabel* l : {&lblApplicationName, &lblVersion, &lblCopyright, &lbEMaileCaption, &lbEMail,
                      &lblHyperlinkCaption, &lblHyperlink, &lblOSInformation, &lblOSMemoryAvailableCaption,
                      &lblOSMemoryAvailable})
        l->SetFont(kFont, 11);
    lblApplicationName.SetFont(kFont, 13, true);
    // These are the design places. LayOut repeats them as its starting values, so a change here
    // has to be made there too.
    lblApplicationName.SetBounds(100, 8, 230, 18);
    lblVersion.SetBounds(100, 28, 230, 15);
    lblCopyright.SetBounds(100, 46, 230, 30);
    lblCopyright.SetWordWrap(true);
    lbEMaileCaption.SetBounds(100, 78, 40, 15);
    lbEMail.SetBounds(142, 78, 188, 15);
    lblHyperlinkCaption.SetBounds(100, 94, 40, 15);
    lblHyperlink.SetBounds(142, 94, 188, 15);
    for (TLabel* l : {&lbEMail, &lblHyperlink}) {
        l->SetColor(clBlue);
        l->SetUnderline(true);
        l->SetCursor(crHandPoint);
    }
    lbEMail.OnClick = [this] { lbEMailClick(); };
    lblHyperlink.OnClick = [this] { lblHyperlinkClick(); };
    Bevel1.SetBounds(8, 116, 321, 2);
    lblOSInformation.SetBounds(8, 124, 321, 15);
    lblOSMemoryAvailableCaption.SetBounds(8, 142, 220, 15);
    lblOSMemoryAvailable.SetBounds(228, 142, 101, 15);
    lblOSMemoryAvailable.SetAlignment(taRightJustify);
    buttonOK.SetBounds(131, 170, 75, 25);
    buttonOK.SetDefault(true);
    buttonOK.SetCancel(true);  // Escape closes the box as OK does
    buttonOK.OnClick = [this] { SetModalResult(mrOk); };

    // The order of the keys is free, because FillVersionInfo looks the values up by name.
    std::vector<std::string> strings{"LegalCopyright", "FileDescription", "Mail", "URL"};
    TFileVersion version;
    bool ok = ReadVersionStrings(&strings, &version);
    FillVersionInfo(ok, strings, version);
    // Memory comes last, so the layout that ends this call measures the final texts.
    FillMemoryInfo(TotalPhysicalMemory());
}

void TformAbout::FillVersionInfo(bool haveVersion, const std::vector<std::string>& strings, TFileVersion version)
{
    if (haveVersion) {
        lblApplicationName.SetCaption(VersionValue(strings, "FileDescription"));
        lblCopyright.SetCaption(VersionValue(strings, "LegalCopyright"));
        lbEMail.SetCaption(VersionValue(strings, "Mail"));
        lblHyperlink.SetCaption(VersionValue(strings, "URL"));
        // The high word of MS is the major and the low word the minor number; the low word of LS
        // is the build. The patch number in the high word of LS is not shown. Once the placeholder
        // has been replaced, a later call leaves the caption as it is.
        lblVersion.SetCaption(FormatVersion(lblVersion.Caption(), version.MS >> 16, version.MS & 0xFFFF,
                                            version.LS & 0xFFFF));
    } else {
        // Without version data the built-in name and copyright line stay; links are empty.
        lblApplicationName.SetCaption("Rowscope");
        lblCopyright.SetCaption("Copyright (C) The Velart & Rowscope developers");
        lbEMail.SetCaption("");
        lblHyperlink.SetCaption("");
    }
    lblOSInformation.SetCaption(OSDescription());
    LayOut();
}

// Works in two passes: first the width that the one-line texts need, then the rows from top to
// bottom, each pushed down by the one above. It starts from the design numbers each time, so it
// can be called again after any caption changes.
void TformAbout::LayOut()
{
    // The design's places, moved right and down only as far as the texts need at the fonts the
    // platform has: the dialog widens for a long line and grows for a copyright of more lines.
    const int designW = 337, designH = 205, margin = 8, column = 100, link = 142;
    int w = designW;
    auto need = [&](int left, const TLabel& l) { w = std::max(w, left + l.TextWidth() + margin); };
    need(column, lblApplicationName);
    need(column, lblVersion);
    need(link, lbEMail);
    need(link, lblHyperlink);
    need(margin, lblOSInformation);
    w = std::max(w, margin + lblOSMemoryAvailableCaption.TextWidth() + margin + lblOSMemoryAvailable.TextWidth() + margin);
    // The width stops at what is available, but the inner maximum keeps the design width even
    // where less is available.
    w = std::min(w, std::max(designW, AvailableClientWidth()));

    // At the design width these are 230 and 321, the widths used in the constructor.
    const int columnW = w - column - 7, wide = w - 2 * margin;
    int bottom = 0;
    // Each row keeps its design top unless the row above reaches into it.
    auto place = [&](TLabel& l, int left, int top, int width, int height, int gap) {
        top = std::max(top, bottom + gap);
        height = std::max(height, l.TextHeight(width));
        l.SetBounds(left, top, width, height);
        bottom = top + height;
        return top;
    };
    place(lblApplicationName, column, 8, columnW, 18, 0);
    place(lblVersion, column, 28, columnW, 15, 2);
    place(lblCopyright, column, 46, columnW, 30, 3);
    // The address is placed first because its text decides the row's top and height; the caption
    // beside it takes both over.
    int top = place(lbEMail, link, 78, w - link - 7, 15, 2);
    lbEMaileCaption.SetBounds(column, top, link - column - 2, lbEMail.BoundsRect().Height());
    top = place(lblHyperlink, link, 94, w - link - 7, 15, 1);
    lblHyperlinkCaption.SetBounds(column, top, link - column - 2, lblHyperlink.BoundsRect().Height());
    // The logo does not move, so the line below must clear its lower edge as well as the last text
    // row.
    bottom = std::max(bottom, PanelLogo1.BoundsRect().Bottom);
    top = std::max(116, bottom + 6);
    Bevel1.SetBounds(margin, top, wide, 2);
    bottom = top + 2;
    place(lblOSInformation, margin, 124, wide, 15, 6);
    // The value keeps its right edge at the margin and grows to the left; its caption gets the
    // width that remains.
    int valueW = std::max(101, lblOSMemoryAvailable.TextWidth());
    top = place(lblOSMemoryAvailable, w - margin - valueW, 142, valueW, 15, 3);
    lblOSMemoryAvailableCaption.SetBounds(margin, top, w - margin - valueW - margin - margin,
                                          lblOSMemoryAvailable.BoundsRect().Height());
    top = std::max(170, bottom + 13);
    buttonOK.SetBounds((w - 75) / 2, top, 75, 25);
    // With nothing moved this is 170 + 25 + 10 = 205, the design height.
    int h = std::max(designH, top + 25 + 10);
    // An unchanged size leaves the dialog where it is; centring each time would move a box the
    // user has dragged.
    if (w != ClientWidth() || h != ClientHeight()) {
        SetClientSize(w, h);
        CenterOnScreen();
    }
}

void TformAbout::FillMemoryInfo(uint64_t totalBytes)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%llu KB", static_cast<unsigned long long>(BytesToKBRoundedUp(totalBytes)));
    // The size is filled in while the placeholder is still there; a later call keeps the first
    // value and just lays out again.
    if (lblOSMemoryAvailable.Caption() == "%d KB")
        lblOSMemoryAvailable.SetCaption(buf);
    LayOut();
}

void TformAbout::lblHyperlinkClick()
{
    // Calling an empty std::function would throw, so an emptied OpenLink makes the click do
    // nothing.
    if (OpenLink)
        OpenLink(lblHyperlink.Caption());
}

void TformAbout::lbEMailClick()
{
    if (OpenLink)
        OpenLink("mailto:" + lbEMail.Caption());
}

// The places derive from the bitmap's size in whole numbers. At 72 by 72 the table runs from 7 to
// 65 across, starts at 9 and has rows 8 high, which puts its lower edge at 57.
void DrawRowscopeLogo(TBitmap& bmp)
{
    TCanvas& c = bmp.Canvas();
    const int w = bmp.Width(), h = bmp.Height();
    c.Brush.Style = bsSolid;
    c.Brush.Color = clWhite;
    c.FillRect({0, 0, w, h});
    // A small table: a dark header row and striped rows beneath.
    const int left = w / 10, top = h / 8, right = w - w / 10, rowH = h / 9;
    c.Brush.Color = TColor(RGB(0x1F, 0x3A, 0x5F));
    c.FillRect({left, top, right, top + rowH});
    // Rows 1, 3 and 5 are tinted and rows 2 and 4 white; row 0 is the header drawn above.
    for (int i = 1; i <= 5; ++i) {
        c.Brush.Color = (i % 2) ? TColor(RGB(0xE3, 0xEC, 0xF7)) : TColor(RGB(0xFF, 0xFF, 0xFF));
        c.FillRect({left, top + i * rowH, right, top + (i + 1) * rowH});
    }
    c.Pen.Color = TColor(RGB(0x1F, 0x3A, 0x5F));
    c.Pen.Width = 1;
    // With a solid brush the frame, and later the lens, would paint over the rows.
    c.Brush.Style = bsClear;
    c.Rectangle(left, top, right, top + 6 * rowH);
    c.MoveTo((left + right) / 2, top);
    c.LineTo((left + right) / 2, top + 6 * rowH);
    // The lens over the lower right corner, with its handle.
    const int cx = w * 62 / 100, cy = h * 58 / 100, r = w / 5;
    c.Pen.Color = TColor(RGB(0xE0, 0x8A, 0x00));
    c.Pen.Width = 4;
    c.Ellipse(cx - r, cy - r, cx + r, cy + r);
    c.Pen.Width = 6;
    // 7/10 is close to the cosine of 45 degrees, so the handle starts near the lens's rim. At 72
    // pixels the centre is (44, 41) and the radius 14, which gives the start (53, 50).
    c.MoveTo(cx + r * 7 / 10, cy + r * 7 / 10);
    c.LineTo(w - 4, h - 4);
}

void ShowAbout()
{
    // A local object, so the box is destroyed when the modal call returns.
    TformAbout about;
    about.ShowModal();
}
