/*
 * Converts paths to and from bytes, assembling each integer byte by byte so that the machine's own
 * byte order does not matter. Both decoders check their input fully before they touch the output
 * arrays.
 */
#include "VelaPath/PathData.h"

#include <algorithm>

namespace {

void PutInt32(uint8_t* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}

int32_t GetInt32(const uint8_t* p)
{
    // Each byte is widened to unsigned first, as shifting a promoted int by 24 could reach its
    // sign bit.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void GetPoints(const uint8_t* p, size_t n, TPointArray& points)
{
    points.resize(n);
    for (size_t i = 0; i < n; ++i, p += 8)
        points[i] = {GetInt32(p), GetInt32(p + 4)};
}

}  // namespace

std::vector<uint8_t> EncodePathPoints(const TPointArray& Points, const TPointTypeArray& Types)
{
    // Arrays of unequal length are cut to the shorter one.
    const size_t n = std::min(Points.size(), Types.size());
    std::vector<uint8_t> out(4 + 9 * n);
    uint8_t* p = out.data();
    PutInt32(p, int32_t(n));
    p += 4;
    for (size_t i = 0; i < n; ++i, p += 8) {
        PutInt32(p, Points[i].X);
        PutInt32(p + 4, Points[i].Y);
    }
    for (size_t i = 0; i < n; ++i)
        *p++ = uint8_t(Types[i]);
    return out;
}

bool DecodePathPoints(const uint8_t* Data, size_t Size, TPointArray& Points, TPointTypeArray& Types)
{
    if (!Data || Size < 4)
        return false;
    // In 64 bits, 9 * n cannot overflow for any 32-bit count. Two points need 4 + 18 = 22 bytes,
    // with the types starting at offset 20.
    const int64_t n = GetInt32(Data);
    if (n < 0 || 4 + 9 * n != int64_t(Size))
        return false;
    const uint8_t* types = Data + 4 + 8 * n;
    for (int64_t i = 0; i < n; ++i)
        if (types[i] > ptControl)
            return false;
    GetPoints(Data + 4, size_t(n), Points);
    Types.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i)
        Types[size_t(i)] = TPointType(types[i]);
    return true;
}

bool DecodeLegacyPoints(const uint8_t* Data, size_t Size, bool Closed, TPointArray& Points, TPointTypeArray& Types)
{
    if (Size % 8 != 0 || (!Data && Size != 0))
        return false;
    const size_t n = Size / 8;
    // Null data gets here only with n = 0, when nothing is read.
    GetPoints(Data, n, Points);
    // Closed, 24 bytes give ptNode, ptNode, ptEndNodeClose.
    Types.assign(n, ptNode);
    if (n > 0)
        Types.back() = Closed ? ptEndNodeClose : ptEndNode;
    return true;
}
