// Copying what one control holds into another through the document format, as a conversion
// (a box into a curve, say) needs it.
#pragma once

class TVelaControl;

// Writes source's object block (its properties and its children) in text form and lets dest
// read it back: dest takes over every property the two classes share and copies of source's
// children. Dest keeps its own name and, when the source's ID is taken, its own ID. The
// deferred values are resolved when dest's owner ends its outermost load.
void CopyControlData(TVelaControl& source, TVelaControl& dest);
