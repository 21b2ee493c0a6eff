// Writes small dBase and Paradox tables from rows of text: the sample tables, the benchmark's
// big tables and the tests' fixtures. Rows are produced one at a time, so a table of any size
// is written in constant memory.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TWriteField {
    std::string Name;
    char Kind = 'C';   // 'C' text, 'N' number, 'D' date, 'T' date-time (dBase), 'L' logical, 'M' memo
    int Size = 10;     // width of a text or number field
    int Decimals = 0;  // of a number field
};

// Fills values (one UTF-8 text per field: numbers as "12.50", dates as "YYYY-MM-DD", date-times
// as "YYYY-MM-DD HH:MM:SS", logicals as "True"/"False", empty for no value) for record index.
using TRowFunc = std::function<void(int index, std::vector<std::string>& values)>;

// A dBase III table with its ".dbt" memo file when a field is a memo; text in the code page
// (language driver byte chosen from it). Raises EDatabaseError when a file cannot be written.
void WriteDbfTable(const std::string& fileName, const std::vector<TWriteField>& fields, int count,
                   const TRowFunc& row, int codePage = 1252);
// A Paradox 7 table in 4 KiB blocks with its ".mb" blob file when a field is a memo: text
// fields are alpha, numbers long integers (no decimals) or numbers, dates, logicals, memos.
void WriteParadoxTable(const std::string& fileName, const std::vector<TWriteField>& fields, int count,
                       const TRowFunc& row, int codePage = 1252);
