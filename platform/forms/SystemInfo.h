// What the About box tells about the machine, and opening links in the desktop's programs.
#pragma once

#include <cstdint>
#include <string>

// "Linux (Version 6.1 Build 0 Debian GNU/Linux 12 (bookworm))": the kernel's name, the first
// two numbers of its release as the version, the third as the build, then the distribution's
// pretty name. Pure, for tests; OSDescription feeds it from uname and /etc/os-release.
std::string FormatOSDescription(const std::string& sysName, const std::string& release,
                                const std::string& prettyName);
std::string OSDescription();
// The PRETTY_NAME of an os-release text (quotes removed); empty when absent.
std::string OsReleasePrettyName(const std::string& osReleaseText);

// Total physical memory in bytes (0 when the system does not say).
uint64_t TotalPhysicalMemory();
// Kilobytes rounded up: 2048 bytes are 2 KB, 2049 are 3 KB.
uint64_t BytesToKBRoundedUp(uint64_t bytes);

// Only web and mail links are handed to the desktop: "http:", "https:" and "mailto:" (any case).
bool IsOpenableURL(const std::string& url);
// Opens the link in the desktop's program; false (and nothing done) for any other kind of link.
bool OpenURL(const std::string& url);
