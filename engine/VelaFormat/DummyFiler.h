// TDummyFiler: a filer without a stream. An object declares the procedures that read and write
// its binary data to it, and the caller takes those procedures and runs them over a stream of
// its own (the picture property gets a picture's data this way).
#pragma once

#include "VelaFormat/Filer.h"

#include <functional>
#include <string>

class TStream;

using TStreamProc = std::function<void(TStream& stream)>;

class TDummyFiler : public TVelaFiler {
public:
    TDummyFiler() : TVelaFiler(nullptr) {}

    // Records the data procedures an object declares; the last declaration wins.
    void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData, bool hasData);

    const std::string& DataName() const { return FName; }
    const TStreamProc& ReadData() const { return FReadData; }
    const TStreamProc& WriteData() const { return FWriteData; }
    bool HasData() const { return FHasData; }

private:
    std::string FName;
    TStreamProc FReadData;
    TStreamProc FWriteData;
    bool FHasData = false;
};
