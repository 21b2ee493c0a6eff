// Small builders for path fixtures: points with their types, and types written as digits.
#pragma once

#include "VelaPath/PointArrays.h"

#include <initializer_list>
#include <string>

struct TTestNode {
    int32_t X, Y;
    int T;  // TPointType as a digit
};

struct TTestPath {
    TPointArray P;
    TPointTypeArray T;
};

inline TTestPath MakePath(std::initializer_list<TTestNode> nodes)
{
    TTestPath r;
    for (const TTestNode& n : nodes) {
        r.P.push_back(TPoint{n.X, n.Y});
        r.T.push_back(TPointType(n.T));
    }
    return r;
}

// "0 3 3 1" -> {ptNode, ptControl, ptControl, ptEndNode}
inline TPointTypeArray ParseTypes(const std::string& s)
{
    TPointTypeArray r;
    for (char c : s)
        if (c >= '0' && c <= '9')
            r.push_back(TPointType(c - '0'));
    return r;
}

inline std::string TypesText(const TPointTypeArray& t)
{
    std::string r;
    for (TPointType x : t) {
        if (!r.empty())
            r += ' ';
        r += char('0' + int(x));
    }
    return r;
}

// Points at (i, 0) for a type string: for tests that care only about structure.
inline TTestPath PathOfTypes(const std::string& s)
{
    TTestPath r;
    r.T = ParseTypes(s);
    for (size_t i = 0; i < r.T.size(); ++i)
        r.P.push_back(TPoint{int32_t(i) * 10, 0});
    return r;
}

inline std::string PointsText(const TPointArray& p)
{
    std::string r;
    for (const TPoint& x : p) {
        if (!r.empty())
            r += ' ';
        r += "(" + std::to_string(x.X) + "," + std::to_string(x.Y) + ")";
    }
    return r;
}

// A closed figure of cubic segments whose nodes and handles jump between the corners of a square
// of +-2e9 units (the curve fuzzer's hostile input, repeated), closed by a line.
inline TTestPath HugeBeziers(int segments)
{
    constexpr int32_t e = 2000000000;
    const TPoint corner[4] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
    TTestPath r;
    for (int s = 0; s < segments; ++s) {
        r.P.push_back(corner[(3 * s) % 4 == 1 ? 0 : (s % 2) * 2]);
        r.P.push_back(corner[(s + 1) % 4]);
        r.P.push_back(corner[(s + 3) % 4]);
        r.T.insert(r.T.end(), {ptNode, ptControl, ptControl});
    }
    r.P.push_back(corner[2]);
    r.T.push_back(ptEndNodeClose);
    return r;
}
