// TVelaCoder: one form of the document format (text or binary), statement by statement. A filer
// holds one coder per form and hands every statement to the coder of its current form; nothing
// outside this folder parses or builds the lines or records of a form.
#pragma once

#include "VelaFormat/Statement.h"

#include <string_view>

class TVelaCoder {
public:
    virtual ~TVelaCoder() = default;

    // Reading. The first statement of a section (a document or clipboard header) is read with
    // ReadHeader; the statements inside blocks with ReadStatement, which is false at the end of
    // the input.
    virtual void ReadHeader(TVelaStatement& st) = 0;
    virtual bool ReadStatement(TVelaStatement& st) = 0;
    // The value of a value statement just read (also one nobody takes: it may span lines).
    // integers: a plain value written as integers are written (an optional minus sign and
    // decimal digits without leading zeros, up to 18 of them) is handed over as that integer
    // instead of its text. A reader asks for it where the receiver converts an integer exactly
    // as it converts the integer's text (a property's own value, an integer sub-property).
    virtual TVelaValue ReadValue(const TVelaStatement& st, bool integers) = 0;
    // Skips the rest of the block whose first statement was read last.
    virtual void SkipBlock() = 0;
    // When line opens a block (any header, object or property), skips it and returns true.
    bool SkipIfBlock(std::string_view line);

    // Writing. Blocks nest: every header, object and property block is closed by WriteEnd.
    virtual void WriteHeader(TVelaStatementKind kind, std::string_view name) = 0;
    virtual void BeginObject(std::string_view name, std::string_view className) = 0;
    virtual void BeginProperty(std::string_view name) = 0;
    virtual void WriteValue(std::string_view name, const TVariant& value, TVelaValueForm form) = 0;
    virtual void WriteEnd() = 0;

    // Back to the state of a new coder (the filer rewinds).
    virtual void Reset() = 0;
};
