// mksample OUTDIR: writes the sample tables sample.dbf (+ sample.dbt) and sample.db
// (+ sample.mb) from the project's own made-up data.
#include "SampleData.h"

#include "platform/db/TableWriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mksample OUTDIR\n");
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
