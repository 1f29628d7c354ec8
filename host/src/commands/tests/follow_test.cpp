// What follows a change of the scene: the world-space outputs of shapes
// when a transform above them moves or they move in the DAG, the skin
// weights of a bound mesh and the selected components when a topology edit
// renumbers its elements, with undo and redo.
#include "testing/EngineFixture.h"

#include "engine/Selection.h"
#include "engine/ViewPicking.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/Skin.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace hevra::testing {
namespace {

scene::Node* node(const std::string& name)
{
    return scene::Scene::active().findNode(name);
}

const geometry::Mesh& shownMesh(const std::string& shape)
{
    return scene::MeshShapeNode::of(node(shape))->current();
}

double smallestX(const geometry::Mesh& m)
{
    double x = 1e300;
    for (const HPoint& p : m.points()) x = std::min(x, p.x);
    return x;
}

// The range of a uv set's u values.
std::pair<float, float> uRange(const geometry::Mesh& m)
{
    const std::vector<float>& u = m.uvSet(m.currentUVSet()).u;
    auto [lo, hi] = std::minmax_element(u.begin(), u.end());
    return {*lo, *hi};
}

int edgeBetween(const geometry::Mesh& m, int a, int b)
{
    for (int e = 0; e < m.numEdges(); ++e)
        if ((m.edge(e).v0 == a && m.edge(e).v1 == b) || (m.edge(e).v0 == b && m.edge(e).v1 == a)) return e;
    return -1;
}

using Follow = EngineTest;

// A mesh's and a surface's world-space outputs feed a node that keeps its
// result (the mesh with the closest surface points' parameters as uvs):
// every kind of move above either reaches the node at once, without an
// unrelated change to bring it in.
TEST_F(Follow, WorldSpaceOutputsFollowEveryMoveAbove)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        double x;      // the smallest x of the node's mesh afterwards
        float u0, u1;  // its range of u
    } cases[] = {
        {"the mesh's transform", [] { ASSERT_TRUE(run("setAttr src.translateX 1").ok); }, 0.0, 0.5f, 1.0f},
        {"a transform above the mesh", [] { ASSERT_TRUE(run("setAttr grp.translateX 1").ok); }, 0.0, 0.5f, 1.0f},
        {"a move taken back", [] { ASSERT_TRUE(run("setAttr grp.translateX 1; undo").ok); }, -1.0, 0.25f, 0.75f},
        {"a move made again", [] { ASSERT_TRUE(run("setAttr grp.translateX 1; undo; redo").ok); }, 0.0, 0.5f, 1.0f},
        {"another parent",
         [] {
             scene::Unrecorded sdk;
             ASSERT_TRUE(scene::edit::setParent(node("src"), node("far")));
         },
         4.0, 1.0f, 1.0f},
        {"the surface's transform", [] { ASSERT_TRUE(run("setAttr sp.translateX 1").ok); }, -1.0, 0.0f, 0.5f},
    };
    if (!engine::plugins().isLoaded("splineCaster")) {
        ASSERT_TRUE(run("loadPlugin splineCaster").ok);
    }
    for (const Case& c : cases) {
        engine::resetSession();
        Ran setup =
            run("createNode transform -n grp; createNode transform -n far;"
                "setAttr far.translateX 5; surfacePlane -w 4 -h 2 -u 4 -v 2 -d 3 -n sp;"
                "meshPlane -w 2 -h 1 -sx 2 -sy 1 -n src; setAttr src.translateY 1;"
                "createNode splineCasterNode -n caster; connectAttr srcShape.worldOutMesh caster.inMesh;"
                "connectAttr spShape.worldSurface caster.inSurface; setAttr caster.normalize 1;"
                "meshPlane -n out; connectAttr caster.outMesh outShape.inMesh");
        ASSERT_TRUE(setup.ok) << setup.error;
        {
            scene::Unrecorded sdk;
            ASSERT_TRUE(scene::edit::setParent(node("src"), node("grp")));
        }
        // Read once: the node's result is kept from here on.
        ASSERT_EQ(smallestX(shownMesh("outShape")), -1.0) << c.what;
        c.change();
        EXPECT_EQ(smallestX(shownMesh("outShape")), c.x) << c.what;
        const auto [u0, u1] = uRange(shownMesh("outShape"));
        EXPECT_NEAR(u0, c.u0, 1e-4) << c.what;
        EXPECT_NEAR(u1, c.u1, 1e-4) << c.what;
    }
}

// The view's projection is kept between reads (tools place many points one
// call at a time); every change that moves its camera reaches it at once,
// also one made outside the DAG that comes in through a connection.
TEST_F(Follow, TheViewProjectionFollowsItsCamera)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        std::optional<HPoint> eye;  // none: where a new scene's camera stands
    } cases[] = {
        {"the camera's transform", [] { ASSERT_TRUE(run("setAttr eyeCam.translate 1 2 30").ok); }, HPoint(1, 2, 30)},
        {"a parent above it",
         [] {
             ASSERT_TRUE(run("createNode transform -n rig; setAttr rig.translateY 5").ok);
             scene::Unrecorded sdk;
             ASSERT_TRUE(scene::edit::setParent(node("eyeCam"), node("rig")));
         },
         HPoint(0, 5, 25)},
        {"a shader's colour driving it",
         [] { ASSERT_TRUE(run("connectAttr drive.color eyeCam.translate; setAttr drive.color 3 4 20").ok); },
         HPoint(3, 4, 20)},
        {"a move taken back", [] { ASSERT_TRUE(run("setAttr eyeCam.translateX 7; undo").ok); }, HPoint(0, 0, 25)},
        {"a new scene", [] { ASSERT_TRUE(run("setAttr eyeCam.translateX 7; file -f -new").ok); }, std::nullopt},
    };
    for (const Case& c : cases) {
        engine::resetSession();
        const lang::Value fresh = value("getAttr eyeCam.translate");
        ASSERT_TRUE(fresh.kind() == lang::Kind::FloatArray && fresh.floatArray().size() == 3);
        const HPoint freshEye(fresh.floatArray()[0], fresh.floatArray()[1], fresh.floatArray()[2]);
        Ran setup = run("setAttr eyeCam.translate 0 0 25; createNode lambert -n drive");
        ASSERT_TRUE(setup.ok) << setup.error;
        geometry::ViewProjection before, after;
        ASSERT_TRUE(engine::activeProjection(before)) << c.what;
        ASSERT_EQ(before.eye(), HPoint(0, 0, 25)) << c.what;
        c.change();
        ASSERT_TRUE(engine::activeProjection(after)) << c.what;
        EXPECT_EQ(after.eye(), c.eye.value_or(freshEye)) << c.what;
    }
}

class SkinFollow : public EngineTest {
protected:
    // gridMesh g: 2 x 1 quads, vertices 0 1 2 along the bottom, 3 4 5 above,
    // bound to j1 and j2 with the rows given (written as they are).
    void bind(const std::vector<double>& rows)
    {
        Ran r =
            run("gridMesh -n g -sx 2 -sy 1 -w 2 -h 1; createNode joint -n j1; setAttr j1.tx -1;"
                "createNode joint -n j2; setAttr j2.tx 1; skinCluster -n sc j1 j2 g");
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<int> vertices{0, 1, 2, 3, 4, 5};
        ASSERT_TRUE(scene::edit::writeWeights(node("sc"), vertices, {0, 1}, rows.data(), rows.size(), false));
    }
    static std::vector<double> table() { return scene::SkinClusterNode::of(node("sc"))->weights(); }
    static std::vector<double> row(int v)
    {
        std::vector<double> w = table();
        return {w[static_cast<size_t>(v) * 2], w[static_cast<size_t>(v) * 2 + 1]};
    }
    static std::string edge(int a, int b) { return "g.e[" + std::to_string(edgeBetween(mesh(), a, b)) + "]"; }
    static const geometry::Mesh& mesh() { return shownMesh("gShape"); }
};

const std::vector<double> kRows = {1.0, 0.0, 0.5, 0.5, 0.0, 1.0, 0.8, 0.2, 0.4, 0.6, 0.2, 0.8};

// Kept vertices keep their rows under their new numbers, a removed one's row
// goes, a vertex made on an edge takes its ends' rows as its position was
// made; undo and redo give the table back bit for bit.
TEST_F(SkinFollow, WeightsFollowTopologyEdits)
{
    struct Case {
        const char* what;
        std::function<std::string()> text;
        int vertices;  // after the edit
        std::vector<std::pair<int, std::vector<double>>> rows;
    } cases[] = {
        {"an edge subdivided",
         [] { return "polySubdivideEdge -dv 1 " + edge(0, 1); },
         7,
         {{0, {1.0, 0.0}}, {5, {0.2, 0.8}}, {6, {0.75, 0.25}}}},
        {"an edge subdivided three times",
         [] { return "polySubdivideEdge -dv 3 " + edge(0, 1); },
         9,
         {{6, {0.875, 0.125}}, {7, {0.75, 0.25}}, {8, {0.625, 0.375}}}},
        {"a face split across",  // from a quarter of the way along 1-2 to the middle of 4-5
         [] {
             return "polySplit -ep " + std::to_string(edgeBetween(mesh(), 1, 2)) + " 0.25 -ep " +
                    std::to_string(edgeBetween(mesh(), 4, 5)) + " 0.5 g";
         },
         8,
         {{6, {0.375, 0.625}}, {7, {0.3, 0.7}}}},
        {"a corner deleted",
         [] { return std::string("polyDeleteVertex g.vtx[0]"); },
         5,
         {{0, {0.5, 0.5}}, {2, {0.8, 0.2}}, {4, {0.2, 0.8}}}},
    };
    for (const Case& c : cases) {
        engine::resetSession();
        bind(kRows);
        const std::vector<double> before = table();
        const std::string text = c.text();
        Ran r = run(text);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        ASSERT_EQ(mesh().numVertices(), c.vertices) << c.what;
        ASSERT_EQ(table().size(), static_cast<size_t>(c.vertices) * 2) << c.what;
        for (const auto& [v, expected] : c.rows) {
            EXPECT_NEAR(row(v)[0], expected[0], 1e-12) << c.what << ", vertex " << v;
            EXPECT_NEAR(row(v)[1], expected[1], 1e-12) << c.what << ", vertex " << v;
        }
        const std::vector<double> after = table();
        ASSERT_TRUE(run("undo").ok);
        EXPECT_EQ(table(), before) << c.what;
        ASSERT_TRUE(run("redo").ok);
        EXPECT_EQ(table(), after) << c.what;
    }
}

// A made vertex is normalised with the locked influences keeping what the
// interpolation gave them.
TEST_F(SkinFollow, MadeVerticesAreNormalisedKeepingLockedInfluences)
{
    for (bool lock : {false, true}) {
        engine::resetSession();
        bind({0.5, 0.1, 0.1, 0.1, 0.0, 1.0, 0.8, 0.2, 0.4, 0.6, 0.2, 0.8});
        ASSERT_TRUE(run(std::string("setAttr j2.lockInfluenceWeights ") + (lock ? "1" : "0")).ok);
        ASSERT_TRUE(run("polySubdivideEdge -dv 1 " + edge(0, 1)).ok);
        const std::vector<double> made = row(6);  // (0.3, 0.1) before normalising
        EXPECT_NEAR(made[0], lock ? 0.9 : 0.75, 1e-12) << lock;
        EXPECT_NEAR(made[1], lock ? 0.1 : 0.25, 1e-12) << lock;
    }
}

// The active selection and the hilite list keep their components under the
// new numbers; removed ones leave; undo gives the selection back.
TEST_F(Follow, SelectedComponentsFollowTheirElements)
{
    ASSERT_TRUE(run("meshPlane -w 4 -h 4 -sx 4 -sy 4 -n g; select -r g.vtx[14] g.f[8] g.vtx[6]").ok);
    engine::setHiliteList(engine::activeSelection());
    auto names = [](const std::vector<engine::SelectionItem>& items) {
        Strings out;
        for (const engine::SelectionItem& i : items)
            for (const std::string& n : scene::selectionItemNames(i.node, i.component)) out.push_back(n);
        return out;
    };
    const Strings selected{"gShape.vtx[6]", "gShape.vtx[14]", "gShape.f[8]"};
    ASSERT_EQ(value("ls -sl").toStringArray(), selected);
    // The vertex inside faces 0, 1, 4 and 5 goes; they become one face.
    ASSERT_TRUE(run("polyDeleteVertex g.vtx[6]").ok);
    const Strings followed{"gShape.vtx[13]", "gShape.f[5]"};
    EXPECT_EQ(value("ls -sl").toStringArray(), followed);
    EXPECT_EQ(names(engine::hiliteList()), followed);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("ls -sl").toStringArray(), selected);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(value("ls -sl").toStringArray(), followed);
    // An edit that only appends keeps every number.
    ASSERT_TRUE(run("polySubdivideEdge -dv 1 g.e[3]").ok);
    EXPECT_EQ(value("ls -sl").toStringArray(), followed);
    // Lists that hold no component of the mesh changed stay as they are; a
    // list given components of it since follows it again.
    ASSERT_TRUE(run("meshPlane -n h; select -r h.f[0]").ok);
    engine::setHiliteList({});
    ASSERT_TRUE(run("polyDeleteVertex g.vtx[11]").ok);
    EXPECT_EQ(value("ls -sl").toStringArray(), Strings{"hShape.f[0]"});
    EXPECT_TRUE(engine::hiliteList().empty());
    ASSERT_TRUE(run("select -r g.f[4] g.vtx[16]").ok);
    engine::setHiliteList(engine::activeSelection());
    ASSERT_TRUE(run("polyDeleteVertex g.vtx[11]").ok);
    EXPECT_EQ(value("ls -sl").toStringArray(), (Strings{"gShape.f[3]", "gShape.vtx[15]"}));
    EXPECT_EQ(names(engine::hiliteList()), (Strings{"gShape.f[3]", "gShape.vtx[15]"}));
}

}  // namespace
}  // namespace hevra::testing
