// mksample OUTDIR: writes the sample tables sample.dbf (+ sample.dbt) and sample.db
// (+ sample.mb) from the project's own made-up data.
#include "SampleData.h"

#include "platform/db/TableWriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const char* usage = "usage: mksample OUTDIR\nWrites the sample tables sample.dbf and sample.db into OUTDIR.\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // An option is never taken for the folder's name.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        WriteDbfTable((dir / "sample.dbf").string(), SampleFields(), kSampleRecords, SampleRow);
        WriteParadoxTable((dir / "sample.db").string(), SampleFields(), kSampleRecords, SampleRow);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mksample: %s\n", e.what());
        return 1;
    }
    return 0;
}
