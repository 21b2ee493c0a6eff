// Painting the panel's document into a bitmap of the view's client size, and finding the
// control under a client point. The view window does both itself once it can; the browser
// window uses these for its own client area and snapshots meanwhile.
#pragma once

class TVelaPanel;
class TVelaControl;
class TBitmap;

// The document is centred when the client is larger, else shown from its top-left corner.
void PlaceDocumentInView(TVelaPanel& panel, int clientWidth, int clientHeight);
void PaintDocumentView(TVelaPanel& panel, TBitmap& bmp);
// The topmost control of the active scheme under the client point; nullptr when none.
TVelaControl* ControlAtClient(TVelaPanel& panel, int x, int y);
