// The process-wide, ordered list of control classes from which documents create their objects.
// The engine's initialisation fills it: the control model's classes first, then each shape
// through the registration function of its own file. The base knows no shape.
#pragma once

#include "VelaBase/Control.h"

#include <string>
#include <string_view>
#include <vector>

// What the panel knows of a class before it has an object of it, given where the class registers.
struct TVelaClassTraits {
    int CreationCursor = crCreateCtrl;  // shown while a press would create one
    bool IsConnector = false;           // its ends attach to link points (the link target is searched)
};

struct TVelaControlClassEntry {
    std::string Name;
    TVelaControlClass Create;
    TVelaClassTraits Traits;
    // What the class's objects are to the document's containers, learnt from its first object:
    // -1 not yet known, else one of the roles below.
    enum TRole : int8_t { crUnknown = -1, crControl, crLayer, crScheme };
    mutable TRole Role = crUnknown;
};

// Appends a class unless one of that name is already there.
void RegisterControlClass(const std::string& name, TVelaControlClass create, TVelaClassTraits traits = {});
template <class T>
void RegisterControlClass(const std::string& name, TVelaClassTraits traits = {})
{
    RegisterControlClass(name, &TVelaControl::CreateInstance<T>, traits);
}
// The control model's own classes, in their fixed order: TVelaLayer, TVelaScheme, TVelaControl,
// TVelaServiceControl, TVelaGroup, TVelaClone.
void RegisterBaseControlClasses();
// The registered classes in registration order.
const std::vector<TVelaControlClassEntry>& ControlClasses();
// The first class whose name equals name without regard to case; nullptr when none.
const TVelaControlClassEntry* FindControlClass(std::string_view name);
// The traits of the class a class reference creates; the defaults for a class not registered.
TVelaClassTraits ControlClassTraits(TVelaControlClass create);
// Empties the registry (shutdown, and tests that need an empty one).
void ClearControlClasses();
