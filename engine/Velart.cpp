#include "Velart.h"

#include "VelaBase/ClassRegistry.h"
#include "VelaBase/PanelClipboard.h"
#include "VelaControls/Box.h"
#include "VelaControls/Text.h"

void InitializeVelart()
{
    RegisterVelartControlsFormat();
    RegisterBaseControlClasses();
    // The shapes, in their fixed order: the ellipse, the arc and the picture come between the
    // box and the text; the curve, the connector and the regular polygon after the text.
    RegisterBoxShape();
    RegisterTextShape();
}
