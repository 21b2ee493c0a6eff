// The About box's texts, the machine facts and the gate for links.
#include "app/fAboutPrg.h"
#include "platform/Colors.h"
#include "platform/forms/SystemInfo.h"

#include <gtest/gtest.h>

namespace {
// Swaps the static OpenLink for a recorder, so a click on a link is noted and nothing is launched.
// The recorder points at this object, and the destructor puts the call to OpenURL back for later
// tests.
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

TEST(About, ShowsProgramDataSystemAndMemory)
{
    EnsureWidgetApplication();
    TformAbout about;
    EXPECT_EQ(about.Caption(), "About");
    EXPECT_EQ(about.ClientWidth(), 337);
    EXPECT_EQ(about.ClientHeight(), 205);
    EXPECT_EQ(about.lblApplicationName.Caption(), "Rowscope table browser");
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the build number open.
    EXPECT_EQ(about.lblVersion.Caption().rfind("Version: 0.1 (Build ", 0), 0u) << about.lblVersion.Caption();
    // The ampersand stays as it is.
    EXPECT_NE(about.lblCopyright.Caption().find(" & "), std::string::npos);
    EXPECT_EQ(about.lblOSInformation.Caption().find("Linux (Version "), 0u) << about.lblOSInformation.Caption();
    EXPECT_NE(about.lblOSMemoryAvailable.Caption().find(" KB"), std::string::npos);
    // A caption still equal to the format would mean that the memory figure was never filled in.
    EXPECT_NE(about.lblOSMemoryAvailable.Caption(), "%d KB");
    EXPECT_EQ(about.lbEMail.Color(), clBlue);
    EXPECT_TRUE(about.lblHyperlink.Underline());
    EXPECT_TRUE(about.buttonOK.Default());
    EXPECT_TRUE(about.imageAbout1.HasPicture());
}

TEST(About, VersionAndMemoryFormats)
{
    EnsureWidgetApplication();
    TformAbout about;
    // The caption itself is the format that FillVersionInfo fills in, so it is set again after the
    // constructor has used it.
    about.lblVersion.SetCaption("Version: %d.%d (Build %d)");
    std::vector<std::string> strings{"LegalCopyright=c", "FileDescription=d", "Mail=m", "URL=u"};
    // The first number packs major and minor into its high and low 16 bits: (1 << 16) | 2 reads as
    // 1.2. The second gives build 37.
    about.FillVersionInfo(true, strings, {(1u << 16) | 2u, 37u});
    EXPECT_EQ(about.lblVersion.Caption(), "Version: 1.2 (Build 37)");
    EXPECT_EQ(about.lblApplicationName.Caption(), "d");

    // A started kilobyte counts as a whole one: 2048 bytes are exactly 2 KB, and one byte more
    // makes 3 KB.
    for (auto [bytes, text] : {std::pair<uint64_t, const char*>{2048, "2 KB"}, {2049, "3 KB"}, {0, "0 KB"}}) {
        // The previous round replaced the %d with a number, so the format is restored each time.
        about.lblOSMemoryAvailable.SetCaption("%d KB");
        about.FillMemoryInfo(bytes);
        EXPECT_EQ(about.lblOSMemoryAvailable.Caption(), text);
    }
    // Without version data: built-in name and copyright, empty links.
    about.FillVersionInfo(false, {}, {});
    EXPECT_EQ(about.lblApplicationName.Caption(), "Rowscope");
    EXPECT_EQ(about.lbEMail.Caption(), "");
}

TEST(About, LinksOpenWebAndMailOnly)
{
    EnsureWidgetApplication();
    // Declared before the form, so it outlives the form and its links.
    LinkSpy spy;
    TformAbout about;
    about.lblHyperlink.Click();
    about.lbEMail.Click();
    ASSERT_EQ(spy.Opened.size(), 2u);
    EXPECT_EQ(spy.Opened[0], "https://velart.example.org/rowscope");
    EXPECT_EQ(spy.Opened[1], "mailto:rowscope@velart.example.org");

    struct Case { const char* url; bool ok; };
    // The scheme is matched without regard to case, and "mailto:" needs something after it. Local
    // paths, scripts and other schemes are refused.
    for (Case c : {Case{"http://a.example", true}, {"HTTPS://a.example", true}, {"mailto:x@y", true},
                   {"", false}, {"mailto:", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
                   {"/usr/bin/xterm", false}, {"ftp://a.example", false}})
        EXPECT_EQ(IsOpenableURL(c.url), c.ok) << c.url;
    // These two call OpenURL directly, past the spy.
    EXPECT_FALSE(OpenURL(""));
    EXPECT_FALSE(OpenURL("file:///etc/passwd"));
}

TEST(About, OperatingSystemSentence)
{
    // Only the leading numbers of the kernel release count: "6.1.0-18-amd64" gives version 6.1 and
    // build 0.
    EXPECT_EQ(FormatOSDescription("Linux", "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)"),
              "Linux (Version 6.1 Build 0 Debian GNU/Linux 12 (bookworm))");
    // An empty distribution name still leaves the space before the closing bracket.
    EXPECT_EQ(FormatOSDescription("Linux", "5.15.90", ""), "Linux (Version 5.15 Build 90 )");
    // A release without numbers falls back to zeros instead of failing.
    EXPECT_EQ(FormatOSDescription("Linux", "garbage", "X"), "Linux (Version 0.0 Build 0 X)");
    EXPECT_EQ(OsReleasePrettyName("NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    // A missing PRETTY_NAME yields an empty string.
    EXPECT_EQ(OsReleasePrettyName("NAME=x\n"), "");
    EXPECT_EQ(BytesToKBRoundedUp(2048), 2u);
    EXPECT_EQ(BytesToKBRoundedUp(2049), 3u);
    EXPECT_GT(TotalPhysicalMemory(), 0u);
}
