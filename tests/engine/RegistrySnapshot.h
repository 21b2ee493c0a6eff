// Lets a test change the process-wide class registry: what it held is put back at the end.
#pragma once

#include "VelaBase/ClassRegistry.h"

#include <vector>

class TRegistrySnapshot {
public:
    TRegistrySnapshot() : FSaved(ControlClasses()) {}
    ~TRegistrySnapshot()
    {
        ClearControlClasses();
        for (const auto& e : FSaved)
            RegisterControlClass(e.Name, e.Create, e.Traits);
    }
    TRegistrySnapshot(const TRegistrySnapshot&) = delete;
    TRegistrySnapshot& operator=(const TRegistrySnapshot&) = delete;

private:
    std::vector<TVelaControlClassEntry> FSaved;
};
