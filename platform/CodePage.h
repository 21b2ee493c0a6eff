// Code pages <-> UTF-8, through the C library's iconv: every page it knows, double-byte ones
// (Shift-JIS, GBK, Korean, Big5) included. Documents are Windows-1252 on disk; tables carry
// their own code page. Strings inside the engine are UTF-8. Code pages go by their Windows
// numbers (866, 1251, 936; 65001 is UTF-8).
#pragma once

#include <string>
#include <string_view>

// Whether the code page can be read and written.
bool IsCodePageSupported(int codePage);
// Whether a character of the page may take more than one byte.
bool IsMultiByteCodePage(int codePage);
// Bytes of the code page to UTF-8; a byte that starts no character reads as U+FFFD. Unknown
// code pages are read as Windows-1252.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
// UTF-8 to the code page; a character the code page cannot hold becomes '?'. Malformed UTF-8
// bytes are taken one by one as Windows-1252 characters, so nothing is lost silently twice.
std::string Utf8ToCodePage(const std::string& utf8, int codePage);

// The name a person knows a code page by ("CP866", "Windows-1251", "Big5 (950)").
std::string CodePageName(int codePage);
// The code page a name given by a person means: "866", "cp866", "ibm866", "windows-1251",
// "big5", "gbk", "shift_jis", "utf-8"... (case and dashes do not matter); -1 for none known.
int CodePageFromName(const std::string& name);

inline std::string AnsiToUtf8(const std::string& s) { return CodePageToUtf8(s, 1252); }
inline std::string Utf8ToAnsi(const std::string& s) { return Utf8ToCodePage(s, 1252); }

// Appends the UTF-8 form of a code point; decodes one UTF-8 sequence at s[i] (advancing i),
// returning -1 for a malformed sequence (i then moves by one byte).
void AppendUtf8(std::string& out, char32_t cp);
long DecodeUtf8(const std::string& s, size_t& i);
