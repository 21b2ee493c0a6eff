// A small reader of enhanced and Windows metafiles that replays their common records onto a
// canvas, scaled into a destination rectangle. Records it does not know are skipped by their
// size; a malformed record (bad size, counts that do not fit the record, an object index out of
// range) ends the replay where it stands. Every read is checked against the record's bytes, and
// nothing is allocated beyond what the bytes themselves hold.
#pragma once

#include "platform/Types.h"

#include <string>

class TCanvas;

struct TMetafilePlayResult {
    int Drawn = 0;           // drawing records carried out (lines, shapes, text, bitmaps)
    bool Malformed = false;  // the replay stopped at a malformed record
};

// Replays an enhanced metafile, or a Windows metafile with or without its placeable header,
// onto canvas: the picture frame (placeable bounding box, or the window set by the records)
// fills dest. Drawing is clipped to dest; the canvas's pen, brush, font, modes, clip and pen
// position are as before afterwards.
TMetafilePlayResult PlayMetafile(const std::string& bytes, TCanvas& canvas, const TRect& dest);
