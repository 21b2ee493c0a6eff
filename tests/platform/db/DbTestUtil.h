// Helpers for the table engine's tests: a scratch folder per test, file bytes, and a small
// table of known values written in either format.
#pragma once

#include "platform/db/TableWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dbtest {

inline std::string ScratchDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::filesystem::path dir = std::filesystem::path(VELA_TEST_OUT) / "db" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline std::string ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteBytes(const std::string& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Five fields of every kind; record i holds the values below.
inline const std::vector<TWriteField>& KnownFields()
{
    static const std::vector<TWriteField> fields = {
        {"NAME", 'C', 12, 0}, {"PRICE", 'N', 9, 2}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
    return fields;
}

inline void KnownRow(int i, std::vector<std::string>& v)
{
    static const char* const names[] = {"Zoë", "Ålborg", "Crème brûlée", "", "Na\xC3\xAFve"};
    v[0] = names[i % 5];
    v[1] = i == 3 ? "" : std::to_string(i * 25 - 30) + ".50";
    v[2] = i == 3 ? "" : "20" + std::to_string(10 + i) + "-02-2" + std::to_string(i % 9);
    v[3] = i == 3 ? "" : i % 2 ? "True" : "False";
    v[4] = i == 1 ? "Line one\r\nLine two, long enough to need the memo file." : i == 2 ? "short" : "";
}

// Writes count known records as name.dbf or name.db in dir; returns the table's path.
inline std::string WriteKnown(const std::string& dir, const std::string& ext, int count = 5)
{
    std::string file = dir + "/known" + ext;
    if (ext == ".dbf")
        WriteDbfTable(file, KnownFields(), count, KnownRow);
    else
        WriteParadoxTable(file, KnownFields(), count, KnownRow);
    return file;
}

// The real tables that other programs made, beside the clone; empty when they are absent.
inline std::string RealTablesDir()
{
    // Beside the main clone, or two levels up from a work tree.
    for (const char* up : {"/../shared/tables/real", "/../../shared/tables/real"}) {
        std::filesystem::path dir = std::filesystem::path(std::string(VELA_SOURCE_DIR) + up);
        if (std::filesystem::is_directory(dir))
            return dir.lexically_normal().string();
    }
    return {};
}

}  // namespace dbtest
