// The idle queue: texts queued by a plug-in run when the queue runs, in
// order, with undo off, past an error, and those they queue in the same run.
#include "testing/EngineFixture.h"

#include <hevra/HGlobal.h>

using namespace hevra;
using namespace hevra::testing;

namespace {

TEST_F(EngineTest, IdleTextsRunWhenTheQueueRunsInOrderAndAfterAnError)
{
    ASSERT_TRUE(run("testIdle \"createNode testMix -n idle1\"; testIdle \"setAttr nothere.x 1\"; "
                    "testIdle \"createNode testMix -n idle2; testIdle \\\"print done\\\"\"")
                    .ok);
    EXPECT_TRUE(namesOfType("testMix").empty()) << "nothing runs before the queue does";
    EXPECT_EQ(engine::idleQueueSize(), 3u);
    EXPECT_EQ(engine::runIdleQueue(), 4u) << "a text queued by an idle text runs in the same call";
    EXPECT_EQ(namesOfType("testMix"), (Strings{"idle1", "idle2"}));
    EXPECT_EQ(output, "done");
    bool errorShown = false;
    for (auto& m : engine::messages()) errorShown = errorShown || m.text.find("<idle>:1:1: setAttr") == 0;
    EXPECT_TRUE(errorShown);
    EXPECT_TRUE(engine::undoQueue().size() == 0) << "idle texts run with undo off";
    EXPECT_TRUE(HGlobal::executeCommandOnIdle("createNode testMix -n idle3"));
    EXPECT_EQ(engine::runIdleQueue(), 1u);
    EXPECT_EQ(engine::runIdleQueue(), 0u);
}

}  // namespace
