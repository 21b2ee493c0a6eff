// Whole documents in the binary format, loaded into a panel. The input is the records after the
// signature line (an input that brings its own signature is taken as it is); the checks are those
// of DocumentRoundTrip.h, and a binary document must be saved in binary again.
#include "DocumentRoundTrip.h"
#include "Velart.h"

#include <cstdint>
#include <string>

namespace {

const std::string kSignature = "velabinary\r\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeVelart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, kSignature.size(), kSignature) != 0)
        bytes.insert(0, kSignature);
    fuzzcheck::CheckDocument(bytes, true);
    return 0;
}
