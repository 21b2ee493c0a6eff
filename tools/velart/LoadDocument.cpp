/*
 * Turns a std::exception thrown while a panel loads or saves into one line on standard error and a
 * false result, so a command only has to choose its exit status.
 */
#include "LoadDocument.h"

#include "VelaBase/Panel.h"

#include <cstdio>
#include <exception>

bool LoadDocument(TVelaPanel& panel, const std::string& path)
{
    try {
        panel.LoadFromFile(path);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velart: %s: %s\n", path.c_str(), e.what());
        return false;
    }
}

bool SaveDocument(TVelaPanel& panel, const std::string& path)
{
    try {
        panel.SaveToFile(path);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velart: %s: %s\n", path.c_str(), e.what());
        return false;
    }
}
