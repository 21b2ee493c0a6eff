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
