// Single-byte code pages <-> UTF-8. Documents are Windows-1252 on disk; tables carry their own
// code page. Strings inside the engine are UTF-8.
#pragma once

#include <string>

// Whether a table for the code page is built in: 1252, the other single-byte Windows pages,
// the DOS pages 437, 737, 775, 850-869, 874, Mazovia (620) and the old Mac pages.
bool IsCodePageSupported(int codePage);
// Bytes of the code page to UTF-8. Unknown code pages are read as Windows-1252.
std::string CodePageToUtf8(const std::string& bytes, int codePage);
// UTF-8 to the code page; a character the code page cannot hold becomes '?'. Malformed UTF-8
// bytes are taken one by one as Windows-1252 characters, so nothing is lost silently twice.
std::string Utf8ToCodePage(const std::string& utf8, int codePage);

inline std::string AnsiToUtf8(const std::string& s) { return CodePageToUtf8(s, 1252); }
inline std::string Utf8ToAnsi(const std::string& s) { return Utf8ToCodePage(s, 1252); }

// Appends the UTF-8 form of a code point; decodes one UTF-8 sequence at s[i] (advancing i),
// returning -1 for a malformed sequence (i then moves by one byte).
void AppendUtf8(std::string& out, char32_t cp);
long DecodeUtf8(const std::string& s, size_t& i);
