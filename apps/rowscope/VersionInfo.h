// The program's version data, compiled in (the build passes the project version).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifndef ROWSCOPE_VERSION_MAJOR
#define ROWSCOPE_VERSION_MAJOR 0
#define ROWSCOPE_VERSION_MINOR 1
#define ROWSCOPE_VERSION_PATCH 0
#endif
#ifndef ROWSCOPE_BUILD
#define ROWSCOPE_BUILD 1
#endif

// Version words as the About box reads them: most significant = major << 16 | minor, least
// significant = patch << 16 | build.
struct TFileVersion {
    uint32_t MS = 0;
    uint32_t LS = 0;
};

// Fills each line of list (a key such as "FileDescription", "LegalCopyright", "Mail", "URL")
// with "key=value" from the program's version strings (empty for a key it does not have), and
// sets version when given. False when list is nullptr.
bool ReadVersionStrings(std::vector<std::string>* list, TFileVersion* version);
// The value part of "key=value" for key in list; empty when the key is not there.
std::string VersionValue(const std::vector<std::string>& list, const std::string& key);
