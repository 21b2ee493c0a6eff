#include "VelaBase/ClassRegistry.h"

#include "VelaBase/Layers.h"
#include "VelaBase/Schemes.h"
#include "VelaControls/Box.h"
#include "VelaControls/Text.h"
#include "VelaProps/PropList.h"

namespace {

struct TRegistry {
    std::vector<TVelaControlClassEntry> Classes;
    bool Initialized = false;
};

TRegistry& Registry()
{
    static TRegistry r;
    return r;
}

void Append(const std::string& name, TVelaControlClass create)
{
    for (const auto& e : Registry().Classes)
        if (e.Name == name)
            return;
    Registry().Classes.push_back({name, create});
}

// The engine's classes, in the order documents have always seen them. Groups, clones and the
// shapes register here too as they join the engine.
void RegisterEngineClasses()
{
    Append("TVelaLayer", &TVelaControl::CreateInstance<TVelaLayer>);
    Append("TVelaScheme", &TVelaControl::CreateInstance<TVelaScheme>);
    Append("TVelaControl", &TVelaControl::CreateInstance<TVelaControl>);
    Append("TVelaServiceControl", &TVelaControl::CreateInstance<TVelaServiceControl>);
    // The shapes, in their fixed order.
    Append("TVelaBox", &TVelaControl::CreateInstance<TVelaBox>);
    Append("TVelaText", &TVelaControl::CreateInstance<TVelaText>);
}

void EnsureInitialized()
{
    if (!Registry().Initialized) {
        Registry().Initialized = true;
        RegisterEngineClasses();
    }
}

}  // namespace

void RegisterControlClass(const std::string& name, TVelaControlClass create)
{
    EnsureInitialized();
    Append(name, create);
}

const std::vector<TVelaControlClassEntry>& ControlClasses()
{
    EnsureInitialized();
    return Registry().Classes;
}

const TVelaControlClassEntry* FindControlClass(std::string_view name)
{
    for (const auto& e : ControlClasses())
        if (e.Name.size() == name.size() && (e.Name == name || CompareText(e.Name, name) == 0))
            return &e;
    return nullptr;
}

void ClearControlClasses()
{
    Registry().Initialized = true;
    Registry().Classes.clear();
}
