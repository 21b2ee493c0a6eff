// The document tree as text, one control a line, for people and for tests.
#pragma once

#include <iosfwd>

class TVelaPanel;

// Each line: two blanks per level, the class, the name ('' when empty, quoted when it holds
// blanks), "ID=" and the ID, then Name=value for every property the document stores, in the
// order the document stores them. Sub-properties read Brush.Color=..., string lists ('a','b'),
// data {0102FF}. The document root comes first, then its layers and schemes.
void DumpDocument(TVelaPanel& panel, std::ostream& out);
