// Machine facts for the About box, and the one gate through which links leave the program.
#include "platform/forms/SystemInfo.h"

#include <QDesktopServices>
#include <QUrl>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

// Describes the operating system and its memory from kernel calls and a release text, and opens
// links on the desktop. OSDescription gathers the raw strings and hands them to the parser and
// formatter, which touch no system state themselves. OpenURL passes on a link only after
// IsOpenableURL has accepted its scheme.
std::string FormatOSDescription(const std::string& sysName, const std::string& release, const std::string& prettyName)
{
    // Parts that sscanf cannot read stay 0: "6.8.3-x" gives 6, 8 and 3, while "6.8" gives build 0.
    int major = 0, minor = 0, build = 0;
    std::sscanf(release.c_str(), "%d.%d.%d", &major, &minor, &build);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s (Version %d.%d Build %d %s)", sysName.c_str(), major, minor, build,
                  prettyName.c_str());
    return buf;
}

std::string OsReleasePrettyName(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        // 12 is the length of "PRETTY_NAME=".
        std::string v = line.substr(12);
        // Trimmed before the quote test, which needs the closing quote to be the last character.
        while (!v.empty() && (v.back() == '\r' || v.back() == ' '))
            v.pop_back();
        // The length test keeps a lone quote from matching itself as both ends.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

std::string OSDescription()
{
    utsname u{};
    std::string sys = "Linux", release;
    if (uname(&u) == 0) {
        sys = u.sysname;
        release = u.release;
    }
    std::ifstream f("/etc/os-release");
    std::stringstream text;
    if (f)
        text << f.rdbuf();
    return FormatOSDescription(sys, release, OsReleasePrettyName(text.str()));
}

uint64_t TotalPhysicalMemory()
{
    struct sysinfo info{};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes; widening first keeps the product from overflowing
    // 32 bits.
    return uint64_t(info.totalram) * info.mem_unit;
}

// 1024 gives 1 and 1025 gives 2. Adding 1023 before dividing could overflow near the maximum.
uint64_t BytesToKBRoundedUp(uint64_t bytes) { return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0); }

bool IsOpenableURL(const std::string& url)
{
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    auto starts = [&](const char* p) { return lower.rfind(p, 0) == 0 && url.size() > std::string(p).size(); };
    return starts("http://") || starts("https://") || starts("mailto:");
}

bool OpenURL(const std::string& url)
{
    if (!IsOpenableURL(url))
        return false;
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}
