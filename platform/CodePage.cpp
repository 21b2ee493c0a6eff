/*
 * Converts text between numbered code pages and UTF-8, using one codec object per page and thread.
 * The public functions fetch a codec from a per-thread cache. Building one opens an iconv handle
 * for each direction, except for page 10006, which comes from a table alone. The constructor then
 * probes single bytes: a single-byte page gets lookup tables for both directions, while a
 * multi-byte page keeps using iconv. The conversion functions fall back to page 1252 when a page
 * cannot be opened, whereas IsCodePageSupported reports the failure. AppendUtf8 and DecodeUtf8
 * serve both the table building and the walk over UTF-8 input.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// iconv knows every page that tables name but two: the old Mac Greek page and Mazovia, the
// Polish DOS page. Those two are spelled out here; everything else is decoded by iconv.
const char16_t kMacGreek[128] = {
    0x00C4, 0x00B9, 0x00B2, 0x00C9, 0x00B3, 0x00D6, 0x00DC, 0x0385,
    0x00E0, 0x00E2, 0x00E4, 0x0384, 0x00A8, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00A3, 0x2122, 0x00EE, 0x00EF, 0x2022, 0x00BD,
    0x2030, 0x00F4, 0x00F6, 0x00A6, 0x20AC, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x0393, 0x0394, 0x0398, 0x039B, 0x039E, 0x03A0, 0x00DF,
    0x00AE, 0x00A9, 0x03A3, 0x03AA, 0x00A7, 0x2260, 0x00B0, 0x00B7,
    0x0391, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x0392, 0x0395, 0x0396,
    0x0397, 0x0399, 0x039A, 0x039C, 0x03A6, 0x03AB, 0x03A8, 0x03A9,
    0x03AC, 0x039D, 0x00AC, 0x039F, 0x03A1, 0x2248, 0x03A4, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x03A5, 0x03A7, 0x0386, 0x0388, 0x0153,
    0x2013, 0x2015, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x0389,
    0x038A, 0x038C, 0x038E, 0x03AD, 0x03AE, 0x03AF, 0x03CC, 0x038F,
    0x03CD, 0x03B1, 0x03B2, 0x03C8, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03BE, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03CE, 0x03C1, 0x03C3, 0x03C4, 0x03B8, 0x03C9, 0x03C2,
    0x03C7, 0x03C5, 0x03B6, 0x03CA, 0x03CB, 0x0390, 0x03B0, 0x00AD,
};

// Mazovia: code page 437 with eighteen letters replaced.
const std::pair<unsigned char, char16_t> kMazoviaLetters[] = {
    {0x86, 0x0105}, {0x8D, 0x0107}, {0x8F, 0x0104}, {0x90, 0x0118}, {0x91, 0x0119},
    {0x92, 0x0142}, {0x95, 0x0106}, {0x98, 0x015A}, {0x9C, 0x0141}, {0x9E, 0x015B},
    {0xA0, 0x0179}, {0xA1, 0x017B}, {0xA2, 0x00F3}, {0xA3, 0x00D3}, {0xA4, 0x0144},
    {0xA5, 0x0143}, {0xA6, 0x017A}, {0xA7, 0x017C}};

// Doubles as the "no character" mark while a page is probed, so SetByte keeps it out of the
// reverse map.
constexpr char32_t kReplacement = 0xFFFD;

// The iconv name of a code page number.
std::string IconvName(int codePage)
{
    switch (codePage) {
    case 65001: return "UTF-8";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 874: return "WINDOWS-874";
    case 932: return "WINDOWS-31J";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    // Pages without a special spelling follow the pattern, so 866 becomes "CP866". An unknown
    // number yields a name that iconv_open refuses, which leaves the codec invalid.
    default: return "CP" + std::to_string(codePage);
    }
}

struct TIconv {
    iconv_t Handle = iconv_t(-1);
    explicit TIconv(iconv_t h) : Handle(h) {}
    ~TIconv()
    {
        if (Handle != iconv_t(-1))
            iconv_close(Handle);
    }
    // The destructor closes the handle, so a copy would close it a second time.
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool Valid() const { return Handle != iconv_t(-1); }
    // Null buffers put the descriptor back in its initial shift state, dropping whatever an
    // earlier call left behind. The handle must be valid.
    void Reset() { iconv(Handle, nullptr, nullptr, nullptr, nullptr); }
};

// One code page, opened once. A single-byte page keeps the UTF-8 form of each of its 256 bytes
// (asked of iconv once), so that decoding a field is a lookup per byte; a double-byte page
// goes through iconv each time.
class TCodec {
public:
    explicit TCodec(int codePage);
    bool Valid() const { return FValid; }
    bool MultiByte() const { return FMultiByte; }
    std::string Decode(std::string_view bytes);
    std::string Encode(const std::string& utf8);

private:
    // Length says how many bytes count; there is no terminator. The fixed width of 4 lets Decode
    // copy the whole array without branching on the length.
    struct TUtf8Form {
        char Bytes[4];
        unsigned char Length;
    };
    void SetByte(int byte, char32_t cp);
    char32_t DecodeOne(unsigned char byte, bool& incomplete);

    int FCodePage;
    bool FValid = false;
    bool FMultiByte = false;
    std::unique_ptr<TIconv> FToUtf8, FFromUtf8;
    std::array<TUtf8Form, 256> FForms{};
    std::unordered_map<char32_t, unsigned char> FBytesOf;  // single-byte pages: the reverse
};

// Fills both directions for one byte. A second call for the same byte replaces its UTF-8 form,
// while emplace keeps the first byte recorded for a character, so when two bytes share a character
// the lower one wins in an ascending loop.
void TCodec::SetByte(int byte, char32_t cp)
{
    std::string s;
    AppendUtf8(s, cp);
    TUtf8Form& f = FForms[size_t(byte)];
    std::memcpy(f.Bytes, s.data(), s.size());
    f.Length = static_cast<unsigned char>(s.size());
    if (cp != kReplacement)
        FBytesOf.emplace(cp, static_cast<unsigned char>(byte));
}

// Converts a single byte in isolation. EINVAL from iconv means the input ended inside a character,
// which sets incomplete; other failures just give the replacement character.
char32_t TCodec::DecodeOne(unsigned char byte, bool& incomplete)
{
    FToUtf8->Reset();
    char in = char(byte);
    char out[8];
    char* ip = &in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    size_t r = iconv(FToUtf8->Handle, &ip, &il, &op, &ol);
    incomplete = r == size_t(-1) && errno == EINVAL;
    if (r == size_t(-1))
        return kReplacement;
    std::string s(out, size_t(op - out));
    size_t i = 0;
    long cp = s.empty() ? -1 : DecodeUtf8(s, i);
    return cp < 0 ? kReplacement : char32_t(cp);
}

TCodec::TCodec(int codePage) : FCodePage(codePage)
{
    if (codePage == 10006) {
        for (int b = 0; b < 256; ++b)
            SetByte(b, b < 0x80 ? char32_t(b) : char32_t(kMacGreek[b - 0x80]));
        FValid = true;
        return;
    }
    // Page 620 is opened as 437, and its own letters are laid over the table at the end.
    const std::string name = IconvName(codePage == 620 ? 437 : codePage);
    FToUtf8 = std::make_unique<TIconv>(iconv_open("UTF-8", name.c_str()));
    FFromUtf8 = std::make_unique<TIconv>(iconv_open(name.c_str(), "UTF-8"));
    if (!FToUtf8->Valid() || !FFromUtf8->Valid())
        return;
    FValid = true;
    // UTF-8 is known to be multi-byte, so probing is skipped.
    if (codePage == 65001) {
        FMultiByte = true;
        return;
    }
    std::array<char32_t, 256> cps{};
    // The results wait in cps until the whole page has proved single-byte. The loop stops at the
    // first lead byte, such as 0x81 in page 932, and the lookup tables then stay empty.
    for (int b = 0; b < 256 && !FMultiByte; ++b) {
        bool incomplete = false;
        cps[size_t(b)] = DecodeOne(static_cast<unsigned char>(b), incomplete);
        // A byte that only starts a character: the page is a double-byte one.
        FMultiByte = incomplete;
    }
    if (FMultiByte)
        return;
    for (int b = 0; b < 256; ++b) {
        char32_t cp = cps[size_t(b)];
        // Windows-1252 leaves five bytes undefined; they read as the C1 control of the same
        // number, so that documents, which are kept in that page, lose no byte.
        if (cp == kReplacement && codePage == 1252)
            cp = char32_t(b);
        SetByte(b, cp);
    }
    if (codePage == 620)
        for (const auto& [byte, cp] : kMazoviaLetters)
            SetByte(byte, cp);
}

std::string TCodec::Decode(std::string_view bytes)
{
    std::string out;
    if (!FMultiByte) {
        // A single-byte page's forms take at most 3 bytes here, yet each copy writes 4. For n
        // bytes the last copy starts no later than 3(n - 1) and ends by 3n + 1.
        out.resize(bytes.size() * 3 + 1);  // room for the last 4-byte copy
        char* o = out.data();
        for (unsigned char c : bytes) {
            const TUtf8Form& f = FForms[c];
            std::memcpy(o, f.Bytes, 4);
            o += f.Length;
        }
        out.resize(size_t(o - out.data()));
        return out;
    }
    FToUtf8->Reset();
    out.reserve(bytes.size() * 2);
    char buf[1024];
    char* ip = const_cast<char*>(bytes.data());
    size_t il = bytes.size();
    while (il > 0) {
        char* op = buf;
        size_t ol = sizeof buf;
        size_t r = iconv(FToUtf8->Handle, &ip, &il, &op, &ol);
        // errno is saved at once, before the append can change it. E2BIG only means buf is full:
        // iconv has already advanced ip and il, so the next round carries on from there.
        const int fault = r == size_t(-1) ? errno : 0;
        out.append(buf, size_t(op - buf));
        if (fault != 0 && fault != E2BIG) {
            // A byte that starts no character, or a character cut off at the end: one
            // replacement character for the byte, and on after it.
            AppendUtf8(out, kReplacement);
            ++ip;
            --il;
            FToUtf8->Reset();
        }
    }
    return out;
}

std::string TCodec::Encode(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // ASCII bypasses the tables and iconv, in double-byte pages too.
        if (c < 0x80 && FCodePage != 65001) {
            out += char(c);
            ++i;
            continue;
        }
        // DecodeUtf8 advances i, so start up to i spans exactly this character's bytes for the
        // iconv call below.
        size_t start = i;
        long cp = DecodeUtf8(utf8, i);
        if (cp < 0) {
            out += utf8[start];  // not UTF-8: keep the byte as it was
            continue;
        }
        if (!FMultiByte) {
            auto it = FBytesOf.find(char32_t(cp));
            out += it == FBytesOf.end() ? '?' : char(it->second);
            continue;
        }
        FFromUtf8->Reset();
        char* ip = const_cast<char*>(utf8.data() + start);
        size_t il = i - start;
        char buf[16];
        char* op = buf;
        size_t ol = sizeof buf;
        if (iconv(FFromUtf8->Handle, &ip, &il, &op, &ol) == size_t(-1))
            out += '?';
        else
            out.append(buf, size_t(op - buf));
    }
    return out;
}

// The codecs opened so far, one per code page and thread (an iconv handle keeps state).
TCodec* CodecFor(int codePage)
{
    // Documents and tables ask for the same page many times in a row.
    thread_local int lastPage = 0;
    // The null test on last is what keeps the initial lastPage of 0 from counting as a hit.
    thread_local TCodec* last = nullptr;
    if (codePage == lastPage && last)
        return last->Valid() ? last : nullptr;
    thread_local std::map<int, std::unique_ptr<TCodec>> codecs;
    auto& c = codecs[codePage];
    // A codec that failed to open stays in the map as well, so iconv_open is not tried again for
    // that page on this thread.
    if (!c)
        c = std::make_unique<TCodec>(codePage);
    // The map owns the codec through a unique_ptr and never erases it, so last stays valid as more
    // pages are added.
    lastPage = codePage;
    last = c.get();
    return c->Valid() ? c.get() : nullptr;
}

TCodec& CodecOrAnsi(int codePage)
{
    TCodec* c = CodecFor(codePage);
    return c ? *c : *CodecFor(1252);
}

}  // namespace

// Picks the shortest form by range. U+20AC takes three bytes: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C,
// giving E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The caller must ensure i < s.size(), since the first byte is read unchecked.
long DecodeUtf8(const std::string& s, size_t& i)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // A length of 0 marks a byte that cannot lead a sequence: a continuation byte or anything from
    // 0xF8 up.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return -1;
    }
    // Strips the length marker from the lead byte: for len 3 the mask is 0x7F >> 3 = 0x0F, so E2
    // leaves 2.
    long cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static const long kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past Unicode's end. C1 81 would decode to
    // 0x41, below the two-byte minimum of 0x80, so it is malformed.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += len;
    return cp;
}

// Asking opens the codec and caches it for later conversions. The test for a positive number comes
// first, so zero and negative pages never reach the cache.
bool IsCodePageSupported(int codePage) { return codePage > 0 && CodecFor(codePage) != nullptr; }

bool IsMultiByteCodePage(int codePage)
{
    TCodec* c = codePage > 0 ? CodecFor(codePage) : nullptr;
    return c && c->MultiByte();
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) { return CodecOrAnsi(codePage).Decode(bytes); }

std::string Utf8ToCodePage(const std::string& utf8, int codePage) { return CodecOrAnsi(codePage).Encode(utf8); }

std::string CodePageName(int codePage)
{
    switch (codePage) {
    case 620: return "Mazovia (620)";
    case 65001: return "UTF-8";
    case 874: return "Thai (874)";
    case 932: return "Shift-JIS (932)";
    case 936: return "GBK (936)";
    case 949: return "Korean (949)";
    case 950: return "Big5 (950)";
    case 10000: return "Mac Roman (10000)";
    case 10006: return "Mac Greek (10006)";
    case 10007: return "Mac Cyrillic (10007)";
    case 10029: return "Mac Central European (10029)";
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return "Windows-" + std::to_string(codePage);
        return "CP" + std::to_string(codePage);
    }
}

int CodePageFromName(const std::string& name)
{
    // "Big5 (950)": the number in brackets, as CodePageName writes it.
    if (size_t open = name.rfind('('); open != std::string::npos && name.back() == ')')
        return CodePageFromName(name.substr(open + 1, name.size() - open - 2));
    std::string n;
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ')
            n += char(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, int> named = {
        {"utf8", 65001}, {"big5", 950}, {"gbk", 936}, {"gb2312", 936}, {"shiftjis", 932}, {"sjis", 932},
        {"euckr", 949}, {"tis620", 874}, {"thai", 874}, {"mazovia", 620}, {"koi8r", 20866}, {"koi8u", 21866},
        {"macintosh", 10000}, {"macroman", 10000}, {"macgreek", 10006}, {"maccyrillic", 10007},
        {"latin1", 1252}, {"ansi", 1252}};
    // Names listed here return their number without a check that iconv can open the page.
    if (auto it = named.find(n); it != named.end())
        return it->second;
    // Only the first matching prefix is cut, so "windows" must come before "win"; otherwise
    // "windows1251" would leave "dows1251" and be refused.
    for (const char* prefix : {"windows", "cp", "ibm", "dos", "win"})
        if (n.rfind(prefix, 0) == 0) {
            n = n.substr(std::strlen(prefix));
            break;
        }
    // Five digits at most keep stoi within range, and a bare prefix such as "cp" ends here as
    // empty.
    if (n.empty() || n.size() > 5 || n.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    int cp = std::stoi(n);
    return IsCodePageSupported(cp) ? cp : -1;
}
