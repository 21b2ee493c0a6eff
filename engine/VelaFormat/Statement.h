// The statements of the document format as its readers and writers see them, whichever form (text or
// binary) carries them: headers, object and property blocks, values and block ends.
#pragma once

#include "VelaUtils/Variant.h"

#include <cstdint>
#include <string_view>

enum TVelaStatementKind : uint8_t {
    skEnd,        // the end of the enclosing block
    skObject,     // an object block begins: Name, ClassName
    skProperty,   // a property block begins: Name
    skValue,      // a value statement: Name; its value is read with the filer's ReadValue
    skDocument,   // the headers, met only as a section's first statement: Name when HasName
    skClipboard,
    skLibrary,
    skOther,      // anything else: readers pass it by
};

// How a value is written: the property list chooses, the coders write it in their form.
enum TVelaValueForm : uint8_t {
    vfSimple,   // one integer, real, Boolean or string
    vfSet,      // the member names of a set (a string); written in brackets, never quoted
    vfStrList,  // a list of strings (Empty: no strings)
    vfData,     // bytes (Empty: no bytes)
};

// A statement read. The texts point into the filer's buffer: they stay valid until the filer reads
// on (reading a value included), so a reader takes what it needs from them first.
struct TVelaStatement {
    TVelaStatementKind Kind = skEnd;
    // Headers: whether the line names the document (the name may be empty).
    bool HasName = false;
    std::string_view Name;
    // Objects: the class named by the header; empty when the header names none.
    std::string_view ClassName;
    // Values in the text form: the value text after " = ", trimmed.
    std::string_view ValueText;
};

// A value read, with the form it was written in.
struct TVelaValue {
    TVariant Value;
    TVelaValueForm Form = vfSimple;
};
