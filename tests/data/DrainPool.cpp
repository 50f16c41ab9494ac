#include <gtest/gtest.h>

#include "platform/engine/Ref.h"

namespace {

// No frame loop runs in these tests, so values handed to the autorelease pool are released
// here, at the end of the program, where the leak checker would otherwise report them.
class DrainPool : public ::testing::Environment {
public:
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new DrainPool);

}  // namespace
