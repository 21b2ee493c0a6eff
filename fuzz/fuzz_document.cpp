// Whole documents in the text format, loaded into a panel; the checks are those of
// DocumentRoundTrip.h.
#include "DocumentRoundTrip.h"
#include "Velart.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeVelart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzcheck::CheckDocument(std::string(reinterpret_cast<const char*>(data), size), false);
    return 0;
}
