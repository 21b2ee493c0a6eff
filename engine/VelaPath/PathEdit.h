// Editing functions for the selected points of a path: offset, join, break, close, and turning
// segments into lines or curves.
#pragma once

#include "VelaPath/PointArrays.h"

#include <cstdint>

enum TPathEditFunc : int32_t {
    pfOffset = 0,   // move the selected points
    pfJoin = 1,     // join two selected end nodes into one node
    pfBreak = 2,    // break the path at the selected nodes
    pfClose = 3,    // connect two selected end nodes by a line
    pfToLine = 4,   // turn the curve segments after the selected nodes into lines
    pfToCurve = 5,  // turn the line segments after the selected nodes into curves
};

// A set of edit functions: bit n for function code n (codes 0..7).
struct TPathEditFuncs {
    uint8_t Bits = 0;

    bool Contains(int32_t Func) const { return Func >= 0 && Func <= 7 && (Bits >> Func) & 1; }
    void Include(TPathEditFunc Func) { Bits = uint8_t(Bits | (1u << Func)); }
    bool Empty() const { return Bits == 0; }
    friend bool operator==(const TPathEditFuncs&, const TPathEditFuncs&) = default;
};

struct TPathEditParams {
    TPoint Delta;               // pfOffset: how far to move
    bool SmartControls = false; // pfOffset: unselected control points follow their selected node
};

// The functions that make sense for the selection; empty when the three arrays differ in length.
TPathEditFuncs CalcPointsFuncCaps(const TPointArray& Points, const TPointTypeArray& Types,
                                  const TSelectedArray& Selected);

// Runs Func on the selection when it is among the capabilities; the result tells whether the
// arrays changed. Moved coordinates saturate at the ends of the 32-bit range.
bool ExecPointsFunc(TPointArray& Points, TPointTypeArray& Types, const TSelectedArray& Selected,
                    const TPathEditParams& Params, int32_t Func);
