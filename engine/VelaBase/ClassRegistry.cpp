#include "VelaBase/ClassRegistry.h"

#include "VelaBase/Clone.h"
#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/PropList.h"

namespace {

std::vector<TVelaControlClassEntry>& Registry()
{
    static std::vector<TVelaControlClassEntry> classes;
    return classes;
}

}  // namespace

void RegisterControlClass(const std::string& name, TVelaControlClass create)
{
    for (const auto& e : Registry())
        if (e.Name == name)
            return;
    Registry().push_back({name, create});
}

void RegisterBaseControlClasses()
{
    RegisterControlClass<TVelaLayer>("TVelaLayer");
    RegisterControlClass<TVelaScheme>("TVelaScheme");
    RegisterControlClass<TVelaControl>("TVelaControl");
    RegisterControlClass<TVelaServiceControl>("TVelaServiceControl");
    RegisterControlClass<TVelaGroup>("TVelaGroup");
    RegisterControlClass<TVelaClone>("TVelaClone");
}

const std::vector<TVelaControlClassEntry>& ControlClasses() { return Registry(); }

const TVelaControlClassEntry* FindControlClass(std::string_view name)
{
    for (const auto& e : Registry())
        if (e.Name.size() == name.size() && (e.Name == name || CompareText(e.Name, name) == 0))
            return &e;
    return nullptr;
}

void ClearControlClasses() { Registry().clear(); }
