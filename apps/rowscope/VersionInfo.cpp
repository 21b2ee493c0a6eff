/*
 * Answers requests for version strings from a compiled table: ReadVersionStrings turns keys into
 * "key=value" lines in place, and VersionValue picks a value out of those lines.
 */
#include "apps/rowscope/VersionInfo.h"

#include <utility>

namespace {
const std::pair<const char*, const char*> kStrings[] = {
    {"FileDescription", "Rowscope table browser"},
    {"LegalCopyright", "Copyright (C) 2024 The Velart & Rowscope developers. GPL-2.0-or-later."},
    {"Mail", "rowscope@velart.example.org"},
    {"URL", "https://velart.example.org/rowscope"},
};
}  // namespace

bool ReadVersionStrings(std::vector<std::string>* list, TFileVersion* version)
{
    if (!list)
        return false;
    if (version) {
        // Version 2.5.1 build 7 gives MS 0x00020005 and LS 0x00010007.
        version->MS = (uint32_t(ROWSCOPE_VERSION_MAJOR) << 16) | uint32_t(ROWSCOPE_VERSION_MINOR);
        version->LS = (uint32_t(ROWSCOPE_VERSION_PATCH) << 16) | uint32_t(ROWSCOPE_BUILD);
    }
    for (std::string& key : *list) {
        std::string value;
        for (const auto& [k, v] : kStrings)
            if (key == k)
                value = v;
        // An unknown key still gets its "=", so the line keeps its form.
        key += "=" + value;
    }
    return true;
}

std::string VersionValue(const std::vector<std::string>& list, const std::string& key)
{
    // Testing for '=' right after the key keeps "URL" from matching a line such as "URLs=x".
    for (const std::string& line : list)
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
            return line.substr(key.size() + 1);
    return {};
}
