// Event callbacks: the selection and scene events reach a plug-in's
// callbacks; callbacks run in the order added, and one removed by an earlier
// one is skipped.
#include "testing/EngineFixture.h"
#include "engine/Events.h"

#include <hevra/HEventMessage.h>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// The testWatch counts read as two numbers. The first is the selection changes, which are three
// selects plus the undo of one, so 4. The second is the scene events, still 0 before any file
// -new.
TEST_F(EngineTest, SelectionAndSceneEventsReachPluginCallbacks)
{
    ASSERT_TRUE(run("createNode testMix -n a; testWatch").ok);
    ASSERT_TRUE(run("select a; select -add a; select -cl; undo").ok);
    EXPECT_EQ(value("testWatch -counts"), Value("4 0")) << "three selects and the undo of one";
    ASSERT_TRUE(run("file -new").ok);
    // file -new empties the non-empty selection, which is one more selection change (5), and opens
    // a new scene (1).
    EXPECT_EQ(value("testWatch -counts"), Value("5 1")) << "a non-empty selection emptied, then the new scene";
    ASSERT_TRUE(run("file -new").ok);
    // The selection is already empty now, so only the scene count rises.
    EXPECT_EQ(value("testWatch -counts"), Value("5 2"));
    // Once stopped, later scene changes leave both counts where they were.
    ASSERT_TRUE(run("testWatch -stop").ok);
    ASSERT_TRUE(run("file -new").ok);
    EXPECT_EQ(value("testWatch -counts"), Value("5 2"));
    // Stopping removed the callbacks' ids, so a second stop has nothing to remove and fails.
    EXPECT_FALSE(run("testWatch -stop").ok) << "the ids are gone";
}

// Slot i counts calls of the i-th callback; g_ids keeps their ids so one callback can remove
// another and the test can remove them all at the end.
int g_calls[3];
HCallbackId g_ids[3];
void first(void*)
{
    ++g_calls[0];
    HMessage::removeCallback(g_ids[1]);  // the next one is not called any more
}
void second(void*)
{
    ++g_calls[1];
}
void third(void*)
{
    ++g_calls[2];
    g_ids[2] = 0;
}

TEST_F(EngineTest, CallbacksRunInOrderAndARemovedOneIsSkipped)
{
    HStatus st;
    g_ids[0] = HEventMessage::addEventCallback("SceneOpened", first, nullptr, &st);
    EXPECT_TRUE(st);
    g_ids[1] = HEventMessage::addEventCallback("SceneOpened", second, nullptr, &st);
    g_ids[2] = HEventMessage::addEventCallback("SceneOpened", third, nullptr, &st);
    // One new scene fires SceneOpened once. first runs, removes second before its turn, and third
    // still runs after it.
    engine::newScene();
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(g_calls[1], 0);
    EXPECT_EQ(g_calls[2], 1);
    // Removal succeeds once per id; a repeat or id 0 returns false.
    EXPECT_TRUE(HMessage::removeCallback(g_ids[0]));
    EXPECT_FALSE(HMessage::removeCallback(g_ids[0]));
    EXPECT_FALSE(HMessage::removeCallback(0));
    // An unknown event name gives id 0 and a failed status.
    EXPECT_EQ(HEventMessage::addEventCallback("NoSuchEvent", first, nullptr, &st), 0u);
    EXPECT_FALSE(st);
    // A null callback is refused with id 0.
    EXPECT_EQ(HEventMessage::addEventCallback("SceneOpened", nullptr, nullptr, &st), 0u);
    HStringArray events;
    HEventMessage::getEventNames(events);
    EXPECT_EQ(events.length(), 2u);
    // Ids already removed or zeroed just make removeCallback return false here.
    for (HCallbackId id : g_ids) HMessage::removeCallback(id);
}

}  // namespace
