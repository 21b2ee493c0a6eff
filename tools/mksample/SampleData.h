// The sample table's fields and rows: made-up people, places and notes, with accented names,
// built from small lists so that every run writes the same table. Every character is one the
// Windows-1252 page holds, so both files keep the text exactly.
#pragma once

#include "platform/db/TableWriter.h"

#include <string>
#include <vector>

const std::vector<TWriteField>& SampleFields();
void SampleRow(int index, std::vector<std::string>& values);
constexpr int kSampleRecords = 300;
