// The About box's texts, the machine facts and the gate for links.
#include "apps/rowscope/fAboutPrg.h"
#include "platform/Colors.h"
#include "platform/Graphics.h"
#include "platform/forms/SystemInfo.h"
#include "platform/graphics/PngExport.h"

#include <gtest/gtest.h>

namespace {
// Records the links the About box would open. OpenLink is static and so shared by all boxes; the
// destructor puts back a call to OpenURL, or later tests would call into a spy that no longer
// exists.
struct LinkSpy {
    std::vector<std::string> Opened;
    LinkSpy()
    {
        TformAbout::OpenLink = [this](const std::string& url) {
            Opened.push_back(url);
            return true;
        };
    }
    ~LinkSpy() { TformAbout::OpenLink = [](const std::string& url) { return OpenURL(url); }; }
};
}  // namespace

// Checks the box as its constructor leaves it, with no call to the fill methods from here.
TEST(About, ShowsProgramDataSystemAndMemory)
{
    EnsureWidgetApplication();
    TformAbout about;
    EXPECT_EQ(about.Caption(), "About");
    EXPECT_EQ(about.ClientWidth(), 337);
    EXPECT_EQ(about.ClientHeight(), 205);
    EXPECT_EQ(about.lblApplicationName.Caption(), "Rowscope table browser");
    // A search backwards from position 0 can match only at the start, so this tests the prefix and
    // leaves the build number open.
    EXPECT_EQ(about.lblVersion.Caption().rfind("Version: 0.1 (Build ", 0), 0u) << about.lblVersion.Caption();
    // The ampersand stays as it is.
    EXPECT_NE(about.lblCopyright.Caption().find(" & "), std::string::npos);
    // Here too, position 0 means that the caption begins with the text; the version after it
    // depends on the machine.
    EXPECT_EQ(about.lblOSInformation.Caption().find("Linux (Version "), 0u) << about.lblOSInformation.Caption();
    EXPECT_NE(about.lblOSMemoryAvailable.Caption().find(" KB"), std::string::npos);
    // The placeholder also ends in " KB", so the check above would pass on a caption that was
    // never filled in.
    EXPECT_NE(about.lblOSMemoryAvailable.Caption(), "%d KB");
    EXPECT_EQ(about.lbEMail.Color(), clBlue);
    EXPECT_TRUE(about.lblHyperlink.Underline());
    EXPECT_TRUE(about.buttonOK.Default());
    EXPECT_TRUE(about.imageAbout1.HasPicture());
}

// Every label shows its whole text inside the dialog: on one line when it has room for it, the
// copyright broken into lines; the dialog grows only for texts that need it.
void ExpectEveryTextWhole(TformAbout& about)
{
    TRect client{0, 0, about.ClientWidth(), about.ClientHeight()};
    // Holds a reference to the label, so the loop measures the dialog's own labels, and a name
    // that tells in a failure message which one it was.
    struct Item { const char* name; TLabel& label; };
    for (const Item& i : {Item{"name", about.lblApplicationName}, {"version", about.lblVersion},
                          {"copyright", about.lblCopyright}, {"e-mail caption", about.lbEMaileCaption},
                          {"e-mail", about.lbEMail}, {"url caption", about.lblHyperlinkCaption},
                          {"url", about.lblHyperlink}, {"system", about.lblOSInformation},
                          {"memory caption", about.lblOSMemoryAvailableCaption}, {"memory", about.lblOSMemoryAvailable}}) {
        TRect r = i.label.BoundsRect();
        // A wrapping label may have a text wider than itself; for it the height at its own width,
        // checked below, decides.
        if (!i.label.WordWrap()) {
            EXPECT_LE(i.label.TextWidth(), r.Width()) << i.name << ": " << i.label.Caption();
        }
        EXPECT_LE(i.label.TextHeight(r.Width()), r.Height()) << i.name << ": " << i.label.Caption();
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom) << i.name;
    }
    TRect ok = about.buttonOK.BoundsRect();
    EXPECT_LE(ok.Bottom, client.Bottom);
    // The button must start at or below the bottom of the memory line, so a dialog that grew has
    // to move the button down too.
    EXPECT_GE(ok.Top, about.lblOSMemoryAvailable.BoundsRect().Bottom);
}

TEST(About, EveryTextShowsWhole)
{
    EnsureWidgetApplication();
    TformAbout about;
    ExpectEveryTextWhole(about);
    // The program's own copyright line needs two lines in the design's column.
    EXPECT_TRUE(about.lblCopyright.WordWrap());
    // Measured as one line the text is wider than its label, so it fits only because it wraps.
    EXPECT_GT(about.lblCopyright.TextWidth(), about.lblCopyright.BoundsRect().Width());
    EXPECT_EQ(about.ClientWidth(), 337);
    EXPECT_EQ(about.ClientHeight(), 205);

    // Texts far longer than the design allows for, to force the dialog to grow; the short ones
    // above had to leave its size at 337 by 205.
    std::vector<std::string> strings{
        "LegalCopyright=Copyright (C) 2024 The Velart & Rowscope developers and the many people who sent "
        "patches, tables and reports over the years. GPL-2.0-or-later.",
        "FileDescription=Rowscope table browser for Paradox and dBase tables, with a long name",
        "Mail=someone.with.a.long.address@mail.velart.example.org", "URL=https://velart.example.org/rowscope/a/long/path"};
    about.FillVersionInfo(true, strings, {1u << 16, 0});
    ExpectEveryTextWhole(about);
    // The width must really have grown; the check of the texts alone would not show how room was
    // found.
    EXPECT_GT(about.ClientWidth(), 337);
    TBitmap bmp;
    about.PaintTo(bmp);
    SaveBitmapAsPng(bmp, VELA_TEST_OUT "/about_long_texts.png");
}

TEST(About, VersionAndMemoryFormats)
{
    EnsureWidgetApplication();
    TformAbout about;
    // The constructor has already replaced the placeholders, so the pattern is put back before
    // filling again.
    about.lblVersion.SetCaption("Version: %d.%d (Build %d)");
    std::vector<std::string> strings{"LegalCopyright=c", "FileDescription=d", "Mail=m", "URL=u"};
    // The first number packs major and minor into its upper and lower 16 bits: 65536 + 2 reads as
    // 1.2. The second gives the build, 37.
    about.FillVersionInfo(true, strings, {(1u << 16) | 2u, 37u});
    EXPECT_EQ(about.lblVersion.Caption(), "Version: 1.2 (Build 37)");
    EXPECT_EQ(about.lblApplicationName.Caption(), "d");

    // Kilobytes are rounded up, so one byte over 2048 already counts as 3. The pattern is set anew
    // in each pass because filling overwrites it.
    for (auto [bytes, text] : {std::pair<uint64_t, const char*>{2048, "2 KB"}, {2049, "3 KB"}, {0, "0 KB"}}) {
        about.lblOSMemoryAvailable.SetCaption("%d KB");
        about.FillMemoryInfo(bytes);
        EXPECT_EQ(about.lblOSMemoryAvailable.Caption(), text);
    }
    // Without version data: built-in name and copyright, empty links.
    about.FillVersionInfo(false, {}, {});
    // The fill before left "d" and "m" in these labels, so the checks also show that a fill
    // without data replaces old texts.
    EXPECT_EQ(about.lblApplicationName.Caption(), "Rowscope");
    EXPECT_EQ(about.lbEMail.Caption(), "");
}

// Escape closes the box with OK, from the button or from any label; other keys do not.
TEST(About, EscapeClosesTheBoxAsOkDoes)
{
    EnsureWidgetApplication();
    // The pass with the letter key is the counter-check: it shows that the result comes from
    // Escape and not from just any key.
    for (bool escape : {false, true}) {
        TformAbout about;
        EXPECT_TRUE(about.buttonOK.Cancel());
        SendKeyDown(about.buttonOK.Widget(), escape ? VK_ESCAPE : 'A');
        EXPECT_EQ(about.ModalResult(), escape ? mrOk : mrNone) << escape;
        // Cleared between the two keys, or the label's check would pass on the result the button
        // left behind.
        about.SetModalResult(mrNone);
        SendKeyDown(about.lblCopyright.Widget(), escape ? VK_ESCAPE : 'A');
        EXPECT_EQ(about.ModalResult(), escape ? mrOk : mrNone) << escape;
    }
}

TEST(About, LinksOpenWebAndMailOnly)
{
    EnsureWidgetApplication();
    // Set up before the clicks, so that they are recorded and no browser or mail program starts.
    LinkSpy spy;
    TformAbout about;
    about.lblHyperlink.Click();
    about.lbEMail.Click();
    // Stops the test here if a click was lost, since the lines below index both entries.
    ASSERT_EQ(spy.Opened.size(), 2u);
    EXPECT_EQ(spy.Opened[0], "https://velart.example.org/rowscope");
    EXPECT_EQ(spy.Opened[1], "mailto:rowscope@velart.example.org");

    struct Case { const char* url; bool ok; };
    // The scheme is matched without regard to case, and mailto needs something after the colon.
    // Paths without a scheme and all other schemes listed are refused.
    for (Case c : {Case{"http://a.example", true}, {"HTTPS://a.example", true}, {"mailto:x@y", true},
                   {"", false}, {"mailto:", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
                   {"/usr/bin/xterm", false}, {"ftp://a.example", false}})
        EXPECT_EQ(IsOpenableURL(c.url), c.ok) << c.url;
    // These calls go to OpenURL itself, past the spy, and must report failure for what the gate
    // refuses.
    EXPECT_FALSE(OpenURL(""));
    EXPECT_FALSE(OpenURL("file:///etc/passwd"));
}

TEST(About, OperatingSystemSentence)
{
    // The first two numbers of the kernel release become the version and the third the build; what
    // follows the hyphen is dropped.
    EXPECT_EQ(FormatOSDescription("Linux", "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)"),
              "Linux (Version 6.1 Build 0 Debian GNU/Linux 12 (bookworm))");
    // An empty distribution name still leaves the space before the bracket.
    EXPECT_EQ(FormatOSDescription("Linux", "5.15.90", ""), "Linux (Version 5.15 Build 90 )");
    // A release that holds no numbers gives zeros instead of failing.
    EXPECT_EQ(FormatOSDescription("Linux", "garbage", "X"), "Linux (Version 0.0 Build 0 X)");
    EXPECT_EQ(OsReleasePrettyName("NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OsReleasePrettyName("NAME=x\n"), "");
    EXPECT_EQ(BytesToKBRoundedUp(2048), 2u);
    EXPECT_EQ(BytesToKBRoundedUp(2049), 3u);
    // The amount differs between machines, so only a zero, which would mean that nothing was read,
    // is ruled out.
    EXPECT_GT(TotalPhysicalMemory(), 0u);
}
