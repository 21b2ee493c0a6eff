#include "VelaProps/ComplexProp.h"

#include "platform/Streams.h"

#include <algorithm>

std::string ExpandLinkName(const std::string& linkName)
{
    // Documents made on other systems may separate folders with backslashes.
    std::string name = linkName;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name.front() == '/')
        return name;
    return ProgramDir() + name;
}
