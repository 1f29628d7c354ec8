// The host scene builder fed with recordings made by hand: the transform
// stack (translate, rotate, scale in the host's axes), lists that do not
// balance, and the handles it hands out.
#include "scene/Dag.h"
#include "engine/Engine.h"
#include "RiCapture.h"
#include "scene/Scene.h"
#include "TribRenderHevra.h"

#include <hevra/HFnTransform.h>

#include <gtest/gtest.h>

namespace {

using hevra::scene::Node;

class Builder : public ::testing::Test {
protected:
    void SetUp() override { hevra::engine::resetSession(); }
    void TearDown() override
    {
        RtScene* head = RiSceneHead();
        RiDetachRecording();
        delete head;
        hevra::engine::resetSession();
    }
    static void render()
    {
        TribRenderHevra r;
        r.render(RiSceneHead(), 0);
    }
    static Node* node(const char* name) { return hevra::scene::Scene::active().findNode(name); }
};

TEST_F(Builder, TransformStackInTheHostsAxes)
{
    const char* name = "box";
    RiBegin(RI_NULL);
    RiWorldBegin();
    RiAttributeBegin();
    RiAttribute(RI_IDENTIFIER, RI_NAME, &name, RI_NULL);
    RiTranslate(1, 2, 3);
    RiRotate(90, 1, 0, 0);
    RiScale(2, 3, 4);
    RiTransformBegin();
    RiTranslate(0, 0, 1);
    RiTransformEnd();
    RiAttributeEnd();
    RiWorldEnd();
    RiEnd();
    render();
    EXPECT_EQ(transformStack, nullptr);

    Node* box = node("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(hevra::scene::dagParent(box), nullptr);
    // z is negated for translations; for rotations the axis's x.
    HTransformationMatrix expected;
    expected.addTranslation(HVector(1, 2, -3), HSpace::spaceObject);
    expected.rotateBy(HQuaternion(3.14159265358979323846 / 2, HVector(-1, 0, 0)), HSpace::spaceObject);
    const double s[3] = {2, 3, 4};
    expected.addScale(s, HSpace::spaceObject);
    HFnTransform fn(box->handle());
    EXPECT_TRUE(fn.transformation().asMatrix().isEquivalent(expected.asMatrix(), 1e-9));
    HQuaternion q;
    fn.getRotation(q);
    EXPECT_TRUE(q.isEquivalent(HQuaternion(-3.14159265358979323846 / 2, HVector::xAxis), 1e-9));

    // The inner block is a transform of its own under box.
    const auto& kids = hevra::scene::dagChildren(box);
    ASSERT_EQ(kids.size(), 1u);
    HFnTransform inner(kids[0]->handle());
    EXPECT_TRUE(inner.getTranslation(HSpace::spaceTransform).isEquivalent(HVector(0, 0, -1), 1e-12));
}

TEST_F(Builder, UnbalancedListsAndCallsOutsideTheWorld)
{
    RiBegin(RI_NULL);
    RiTranslate(5, 5, 5);  // before WorldBegin: nothing to act on
    RiAttributeEnd();      // nothing to end
    RiWorldBegin();
    RiAttributeBegin();
    RiAttributeBegin();  // never ended
    RiEnd();
    render();
    EXPECT_EQ(transformStack, nullptr);
    EXPECT_NE(node("transform1"), nullptr);
    EXPECT_NE(node("transform2"), nullptr);
}

TEST_F(Builder, HandlesCountFromOne)
{
    TribRenderHevra r;
    EXPECT_STREQ(r.Declare("x", "float"), "x");
    EXPECT_EQ(r.LightSource(RI_NULL, RI_NULL), 0u);
    EXPECT_EQ(r.LightSource("pointlight", RI_NULL), 1u);
    EXPECT_EQ(r.AreaLightSourceV("area", 0, nullptr, nullptr), 2u);
    EXPECT_EQ(r.ObjectBegin(), 1u);
    EXPECT_EQ(r.ObjectBegin(), 2u);
    EXPECT_EQ(r.TransformPoints("object", "world", 0, nullptr), nullptr);
}

}  // namespace
