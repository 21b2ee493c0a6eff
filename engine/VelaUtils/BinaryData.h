// TVelaBinaryData: the coder of the binary document format, created by a filer when it switches
// to binary mode. This version reads and writes text documents only: switching a filer to binary
// raises a clear error, and no coder is ever created.
#pragma once

class TVelaBinaryData {
public:
    virtual ~TVelaBinaryData() = default;
};
