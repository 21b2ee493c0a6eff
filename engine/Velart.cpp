#include "Velart.h"

#include "VelaActions/DocumentHistory.h"
#include "VelaBase/ClassRegistry.h"
#include "VelaBase/PanelClipboard.h"
#include "VelaControls/Box.h"
#include "VelaControls/Connector.h"
#include "VelaControls/Curve.h"
#include "VelaControls/Ellipse.h"
#include "VelaControls/Picture.h"
#include "VelaControls/RegularPolygon.h"
#include "VelaControls/Text.h"

void InitializeVelart()
{
    RegisterVelartControlsFormat();
    RegisterBaseControlClasses();
    // The shapes register in a fixed order: box, ellipse, arc, picture, text, curve, connector,
    // regular polygon.
    RegisterBoxShape();
    RegisterEllipseShapes();
    RegisterPictureShape();
    RegisterTextShape();
    RegisterCurveShape();
    RegisterConnectorShape();
    RegisterRegularPolygonShape();
    RegisterHistoryActions();
}
