// Starts the engine once for a test program that uses it, before its first test.
#include "Velart.h"

#include <gtest/gtest.h>

namespace {

class TVelartEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitializeVelart(); }
};

::testing::Environment* const g_velart = ::testing::AddGlobalTestEnvironment(new TVelartEnvironment);

}  // namespace
