/*
 * Keeps the control classes in one vector, in registration order, and searches it linearly by name
 * or by creating function. Registration appends, and lookups by name go through a one-entry memory
 * that points into the vector. Entry pointers handed out therefore hold only until the next
 * registration or clearing.
 */
#include "VelaBase/ClassRegistry.h"

#include "VelaBase/Clone.h"
#include "VelaBase/Group.h"
#include "VelaBase/Layers.h"
#include "VelaBase/Schemes.h"
#include "VelaProps/PropList.h"

namespace {

std::vector<TVelaControlClassEntry>& Registry()
{
    // Built on first call, so registration works even from another file's static initialiser.
    static std::vector<TVelaControlClassEntry> classes;
    return classes;
}

// The class found last: a document names the same class for object after object. Reset
// whenever the registry changes (its entries may move).
const TVelaControlClassEntry* g_lastFound = nullptr;

bool NamesClass(const TVelaControlClassEntry& e, std::string_view name)
{
    // The cheap tests run first: differing lengths settle it at once, and an exact match skips the
    // case-folding comparison.
    return e.Name.size() == name.size() && (e.Name == name || CompareText(e.Name, name) == 0);
}

}  // namespace

// The first registration of a name wins: a repeat leaves the stored creator and traits as they
// were.
void RegisterControlClass(const std::string& name, TVelaControlClass create, TVelaClassTraits traits)
{
    for (const auto& e : Registry())
        if (e.Name == name)
            return;
    g_lastFound = nullptr;
    Registry().push_back({name, create, traits});
}

TVelaClassTraits ControlClassTraits(TVelaControlClass create)
{
    for (const auto& e : Registry())
        if (e.Create == create)
            return e.Traits;
    return {};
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
    if (g_lastFound && NamesClass(*g_lastFound, name))
        return g_lastFound;
    for (const auto& e : Registry())
        if (NamesClass(e, name))
            return g_lastFound = &e;
    // A failed search leaves the remembered class in place for the next lookup.
    return nullptr;
}

void ClearControlClasses()
{
    // FindControlClass reads the remembered entry before searching, so a pointer kept here would
    // be read after its entry is destroyed.
    g_lastFound = nullptr;
    Registry().clear();
}
