// TCompactString: a string held in 16 bytes, for the text values that every document object
// carries (a name, most of them short or empty). Up to 15 characters lie inline; a longer text lies
// in a block of the block pool of its exact size. Unlike std::string (32 bytes, 15 inline) it keeps
// no capacity: every assignment of a long text makes its block anew, as a property's new value does.
#pragma once

#include "VelaUtils/BlockPool.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

class TCompactString {
public:
    TCompactString() { FBytes[kTag] = 0; }
    TCompactString(std::string_view s) : TCompactString() { Set(s); }
    TCompactString(const TCompactString& o) : TCompactString() { Set(o.View()); }
    TCompactString& operator=(const TCompactString& o)
    {
        if (this != &o)
            *this = o.View();
        return *this;
    }
    ~TCompactString() { Release(); }

    TCompactString& operator=(std::string_view s)
    {
        if (IsLong() && s.data() >= Data() && s.data() < Data() + size()) {
            const TCompactString copy(s);  // s lies in the block this frees
            return *this = copy.View();
        }
        Release();
        Set(s);
        return *this;
    }

    size_t size() const { return IsLong() ? LongSize() : FBytes[kTag]; }
    bool empty() const { return size() == 0; }
    const char* Data() const { return IsLong() ? LongData() : FBytes; }
    std::string_view View() const { return {Data(), size()}; }
    operator std::string_view() const { return View(); }
    std::string Str() const { return std::string(View()); }

    bool operator==(std::string_view s) const { return View() == s; }

private:
    // Inline: the characters, and their count in the last byte. Long: the block's address and the
    // size in the first twelve bytes, and kLong in the last.
    static constexpr size_t kTag = 15;
    static constexpr char kLong = char(0x80);
    bool IsLong() const { return FBytes[kTag] == kLong; }
    const char* LongData() const
    {
        const char* p;
        std::memcpy(&p, FBytes, sizeof p);
        return p;
    }
    uint32_t LongSize() const
    {
        uint32_t n;
        std::memcpy(&n, FBytes + sizeof(char*), sizeof n);
        return n;
    }
    void Set(std::string_view s)
    {
        if (s.size() <= kTag) {
            std::memmove(FBytes, s.data(), s.size());  // s may lie in FBytes itself
            FBytes[kTag] = char(s.size());
            return;
        }
        if (s.size() > UINT32_MAX)
            throw std::length_error("text too long");
        char* p = static_cast<char*>(BlockPool::Allocate(s.size()));
        std::memcpy(p, s.data(), s.size());
        const uint32_t n = uint32_t(s.size());
        std::memcpy(FBytes, &p, sizeof p);
        std::memcpy(FBytes + sizeof p, &n, sizeof n);
        FBytes[kTag] = kLong;
    }
    void Release()
    {
        if (IsLong())
            BlockPool::Free(const_cast<char*>(LongData()), LongSize());
        FBytes[kTag] = 0;
    }

    alignas(8) char FBytes[16];
};
