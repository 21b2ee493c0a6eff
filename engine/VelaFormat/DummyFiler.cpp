/*
 * Stores one declaration whole: a later call replaces even a set procedure with an empty one.
 */
#include "VelaFormat/DummyFiler.h"

void TDummyFiler::DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                                       bool hasData)
{
    FName = name;
    FReadData = std::move(readData);
    FWriteData = std::move(writeData);
    FHasData = hasData;
}
