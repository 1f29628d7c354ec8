// A fresh session around each test (the scene, the selection, both undo
// queues, the option variables and the language's globals emptied), for
// tests of the lower layers that make their scene through the SDK.
#pragma once

#include "engine/Engine.h"

#include <gtest/gtest.h>

namespace hevra::testing {

inline void freshSession()
{
    engine::resetSession();
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { freshSession(); }
    void TearDown() override { freshSession(); }
};

}  // namespace hevra::testing
