// FacetKit's history on skinned meshes: the weights follow every
// evaluation of the history, undo and redo give the table back bit for
// bit, and baking the history keeps the skinning.
#include "FacetKitHost.h"

#include "scene/Edit.h"
#include "scene/Skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using namespace facetkit_test;
using hevra::scene::SkinClusterNode;

namespace {

class SkinnedHistory : public FacetKitHost {
protected:
    // The weight table of a cluster for every vertex of its mesh, as read.
    static std::vector<double> table(const std::string& cluster)
    {
        SkinClusterNode* skin = SkinClusterNode::of(node(cluster));
        EXPECT_NE(skin, nullptr) << cluster;
        if (!skin) return {};
        std::vector<int> all(static_cast<size_t>(skin->vertexCount()));
        for (size_t v = 0; v < all.size(); ++v) all[v] = static_cast<int>(v);
        std::vector<double> out;
        std::string error;
        EXPECT_TRUE(hevra::scene::readWeights(skin, all, out, &error)) << error;
        return out;
    }
    static bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    }
    // The mesh a shape shows now.
    static const hevra::geometry::Mesh& shown(const std::string& shape)
    {
        return hevra::scene::MeshShapeNode::of(node(shape))->current();
    }
    // The grid `g` of sides x sides quads, 3 wide, bound to three joints j1
    // to j3 by the cluster `sk` (with the binding's `flags`).
    static void skinnedGrid(int sides = 3, const std::string& flags = "")
    {
        const std::string n = std::to_string(sides);
        ASSERT_TRUE(run("gridMesh -n g -sx " + n + " -sy " + n + " -w 3 -h 3; createNode joint -n j1; "
                        "createNode joint -n j2; createNode joint -n j3; setAttr j1.translate -1.2 -1.1 0; "
                        "setAttr j2.translate 0.3 0.2 0.5; setAttr j3.translate 1.4 1.3 -0.2; "
                        "skinCluster -n sk" + flags + " j1 j2 j3 g"));
    }
    // The vertices whose weights do not sum to 1.
    static int offSums(const std::vector<double>& weights, size_t influences = 3)
    {
        int off = 0;
        for (size_t v = 0; v < weights.size() / influences; ++v) {
            double sum = 0.0;
            for (size_t i = 0; i < influences; ++i) sum += weights[v * influences + i];
            off += std::fabs(sum - 1.0) > 1e-12 ? 1 : 0;
        }
        return off;
    }
    // The weights a bind gives the points of the mesh `shape` shows (a
    // copy of it bound to the same joints, undo off).
    static std::vector<double> boundAsABind(const std::string& shape)
    {
        auto& scene = hevra::scene::Scene::active();
        Node* t = hevra::scene::createDagNode(scene, "transform", nullptr, "ref");
        hevra::scene::edit::ShapeGeometry geometry;
        geometry.mesh = std::make_shared<hevra::geometry::Mesh>(shown(shape));
        hevra::scene::Unrecorded sdk;
        Node* s = nullptr;
        EXPECT_TRUE(hevra::scene::edit::createDagNode("mesh", t, "refShape", &s, nullptr, std::move(geometry)));
        // Off the undo queue: the test's undo steps are the history's.
        EXPECT_TRUE(hevra::engine::runText("skinCluster -n refSk j1 j2 j3 ref", "t", false, false).status);
        std::vector<double> out = table("refSk");
        EXPECT_TRUE(hevra::engine::runText("delete refSk ref", "t", false, false).status);
        return out;
    }
    static int warningsNaming(const std::string& shape)
    {
        int count = 0;
        for (const hevra::engine::Message& m : hevra::engine::messages())
            if (m.kind == hevra::engine::MessageKind::warning && m.text.find("\"" + shape + "\"") != std::string::npos &&
                m.text.find("distance") != std::string::npos)
                ++count;
        return count;
    }
    // Undo back to the first of the tables (one command each) and redo to
    // the last, each table bit for bit.
    static void undoAndRedoEach(const std::vector<std::vector<double>>& tables)
    {
        for (size_t k = tables.size() - 1; k-- > 0;) {
            ASSERT_TRUE(run("undo"));
            EXPECT_TRUE(sameBits(table("sk"), tables[k])) << k;
        }
        for (size_t k = 1; k < tables.size(); ++k) {
            ASSERT_TRUE(run("redo"));
            EXPECT_TRUE(sameBits(table("sk"), tables[k])) << k;
        }
    }
    // Every node name and connection of the scene.
    static std::set<std::string> sceneGraph()
    {
        auto& scene = hevra::scene::Scene::active();
        std::set<std::string> out;
        for (Node* n : scene.nodes()) out.insert(n->name());
        for (const hevra::scene::Connection& c : scene.connections())
            out.insert(scene.plugName(c.src) + " -> " + scene.plugName(c.dst));
        return out;
    }
};

TEST_F(SkinnedHistory, BakingKeepsTheSkinningAndWhatDrivesTheShape)
{
    ASSERT_TRUE(run("gridMesh -n g -sx 1 -sy 1; createNode joint -n j1; skinCluster -n sk j1 g; "
                    "createNode file -n tex; connectAttr tex.outAlpha gShape.backfaceCulling; "
                    "select -r g; polySubdivideFaceAny -dv 1"));
    const std::set<std::string> before = sceneGraph();
    EXPECT_EQ(result("getAttr gShape.vertexCount"), "9");
    const std::vector<double> weights = table("sk");
    ASSERT_EQ(weights.size(), 9u);
    ASSERT_TRUE(run("bakeHistory g"));
    // The history goes; the cluster, its set, the texture and their
    // connections stay.
    EXPECT_EQ(node("polySubdFaceAny1"), nullptr);
    EXPECT_EQ(node("gShapeOrig"), nullptr);
    for (const char* kept : {"sk", "skSet", "tex", "j1"}) EXPECT_NE(node(kept), nullptr) << kept;
    std::set<std::string> after = sceneGraph();
    for (const char* link : {"tex.outAlpha -> gShape.backfaceCulling", "sk.message -> skSet.usedBy[0]",
                                    "skSet.memberColor -> gShape.instObjGroups[0].objectGroups[0].objectGroupColor"})
        EXPECT_EQ(after.count(link), 1u) << link;
    EXPECT_EQ(result("skinCluster -q -g sk"), "gShape");
    EXPECT_TRUE(sameBits(table("sk"), weights));
    // Undo gives everything back; redo bakes again.
    ASSERT_TRUE(run("undo"));
    EXPECT_EQ(sceneGraph(), before);
    EXPECT_TRUE(sameBits(table("sk"), weights));
    ASSERT_TRUE(run("redo"));
    EXPECT_EQ(sceneGraph(), after);
    EXPECT_TRUE(sameBits(table("sk"), weights));
}

TEST_F(SkinnedHistory, NewVerticesOfASubdivisionMixTheirSourcesRows)
{
    ASSERT_TRUE(run("gridMesh -n g -sx 1 -sy 1; createNode joint -n j1; skinCluster -n sk j1 g; "
                    "select -r g; polySubdivideFaceAny -dv 1"));
    EXPECT_EQ(table("sk"), std::vector<double>(9, 1.0));
    // Followed within the history command: a query after it changes nothing
    // and queues nothing.
    const size_t undos = hevra::engine::undoQueue().size();
    for (int v : {0, 4, 8}) EXPECT_EQ(result("skinCluster -q -vw " + std::to_string(v) + " sk"), "1");
    EXPECT_EQ(hevra::engine::undoQueue().size(), undos);

    hevra::engine::resetSession();
    skinnedGrid();
    const std::vector<double> before = table("sk");
    ASSERT_TRUE(run("select -r g; polySubdivideFaceAny -dv 2"));
    const std::vector<double> after = table("sk");
    ASSERT_EQ(after.size(), 169u * 3);
    EXPECT_EQ(offSums(after), 0);
    // The grid's vertices keep their rows; the first midpoint (of the edge
    // from vertex 0 to 1) and the first face's centre mix theirs.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    const hevra::geometry::Mesh& m = shown("gShape");
    ASSERT_EQ(m.point(16), HPoint(-1, -1.5, 0));
    ASSERT_EQ(m.point(40), HPoint(-1, -1, 0));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(after[16 * 3 + i], (before[0 * 3 + i] + before[1 * 3 + i]) / 2, 1e-15);
        const double centre = (before[0 * 3 + i] + before[1 * 3 + i] + before[5 * 3 + i] + before[4 * 3 + i]) / 4;
        EXPECT_NEAR(after[40 * 3 + i], centre, 1e-15);
    }
    EXPECT_EQ(warningsNaming("gShape"), 0);
    // Undo and redo give the tables back bit for bit.
    ASSERT_TRUE(run("undo"));
    EXPECT_TRUE(sameBits(table("sk"), before));
    ASSERT_TRUE(run("redo"));
    EXPECT_TRUE(sameBits(table("sk"), after));
}

TEST_F(SkinnedHistory, WeightsFollowEveryEvaluationOfTheHistory)
{
    // The table of two rounds made at once.
    skinnedGrid();
    ASSERT_TRUE(run("polySubdivideFaceAny -dv 2 g"));
    const std::vector<double> direct = table("sk");
    hevra::engine::resetSession();

    skinnedGrid();
    const std::vector<double> start = table("sk");
    ASSERT_TRUE(run("select -r g; polySubdivideFaceAny -dv 1"));
    const std::vector<double> once = table("sk");
    // The node evaluated again with other divisions: from the input's rows.
    ASSERT_TRUE(run("setAttr polySubdFaceAny1.divisions 2"));
    const std::vector<double> twice = table("sk");
    ASSERT_EQ(twice.size(), 169u * 3);
    EXPECT_EQ(offSums(twice), 0);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), twice.begin()));
    EXPECT_EQ(warningsNaming("gShape"), 0);
    EXPECT_TRUE(sameBits(twice, direct));
    ASSERT_TRUE(run("setAttr polySubdFaceAny1.divisions 1"));
    EXPECT_TRUE(sameBits(table("sk"), once));
    // A weight edit made on the subdivided mesh stays while its vertices do.
    ASSERT_TRUE(run("select -r g.vtx[20]"));
    ASSERT_TRUE(run("skinCluster -e -sw 0 -swi 1 sk"));
    const std::vector<double> edited = table("sk");
    EXPECT_FALSE(sameBits(edited, once));
    ASSERT_TRUE(run("setAttr polySubdFaceAny1.inputComponents -type \"string\" \"\""));
    EXPECT_TRUE(sameBits(table("sk"), edited));
    // Undo, one command at a time (the selection is one too).
    for (const std::vector<double>* expected : {&edited, &once, &once, &twice, &once, &start}) {
        ASSERT_TRUE(run("undo"));
        EXPECT_TRUE(sameBits(table("sk"), *expected));
    }
    EXPECT_EQ(node("polySubdFaceAny1"), nullptr);
    for (const std::vector<double>* expected : {&once, &twice, &once}) {
        ASSERT_TRUE(run("redo"));
        EXPECT_TRUE(sameBits(table("sk"), *expected));
    }
}

TEST_F(SkinnedHistory, VerticesOfUnknownSourcesAreBoundByDistanceWithOneWarning)
{
    // The dual's input replaced by another grid: its vertices come from no
    // vertex known before, so each row is what a bind gives that point, and
    // every row sums to 1.
    skinnedGrid();
    ASSERT_TRUE(run("select -r g; polyDual; gridMesh -n q -sx 4 -sy 4 -w 5 -h 5"));
    hevra::engine::clearMessages();
    const std::vector<double> before = table("sk");
    ASSERT_TRUE(run("connectAttr -f qShape.outMesh polyDual1.inMesh"));
    const std::vector<double> after = table("sk");
    ASSERT_EQ(shown("gShape").numVertices(), 16);
    EXPECT_EQ(after.size(), 16u * 3);
    EXPECT_EQ(offSums(after), 0);
    EXPECT_EQ(warningsNaming("gShape"), 1);
    EXPECT_EQ(after, boundAsABind("gShape"));
    ASSERT_TRUE(run("undo"));
    EXPECT_TRUE(sameBits(table("sk"), before));
    ASSERT_TRUE(run("redo"));
    EXPECT_TRUE(sameBits(table("sk"), after));
}

TEST_F(SkinnedHistory, DualAndPatchVerticesMixTheirCornersRows)
{
    // A dual vertex is its face's centre: the mean of the face corners'
    // rows. A patch point (u, v, w) of a triangle mixes its corners' rows in
    // those shares (the grid is flat, so the patch is the triangle itself).
    struct Case {
        const char* command;
        int divisions;  // 0: the dual
    };
    for (const Case c : {Case{"polyDual", 0}, Case{"polyTriPatch", 1}, Case{"polyTriPatch -dv 3", 3},
                         Case{"polyTriPatch -h true -dv 2 g.f[4:6]", 2}}) {
        SCOPED_TRACE(c.command);
        hevra::engine::resetSession();
        skinnedGrid();
        hevra::engine::clearMessages();
        const std::vector<double> before = table("sk");
        const hevra::geometry::Mesh source = shown("gShape");
        ASSERT_TRUE(run(std::string("select -r g; ") + c.command));
        const std::vector<double> after = table("sk");
        const hevra::geometry::Mesh& made = shown("gShape");
        ASSERT_EQ(after.size(), static_cast<size_t>(made.numVertices()) * 3);
        EXPECT_EQ(offSums(after), 0);
        EXPECT_EQ(warningsNaming("gShape"), 0);
        auto expectMix = [&](int v, const std::vector<std::pair<int, double>>& shares) {
            double mixed[3] = {0, 0, 0}, sum = 0;
            for (const auto& [s, share] : shares)
                for (size_t i = 0; i < 3; ++i) mixed[i] += share * before[size_t(s) * 3 + i];
            for (double x : mixed) sum += x;
            for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(after[size_t(v) * 3 + i], mixed[i] / sum, 1e-12) << v;
        };
        if (c.divisions == 0) {
            ASSERT_EQ(made.numVertices(), source.numFaces());
            for (int f = 0; f < source.numFaces(); ++f) {
                std::vector<std::pair<int, double>> corners;
                for (int k = 0; k < source.faceSize(f); ++k)
                    corners.push_back({source.faceVertices(f)[k], 1.0 / source.faceSize(f)});
                expectMix(f, corners);
            }
        } else {
            // Each triangle's points, row by row; its corners are the first
            // point and the ends of the last row, found by their places.
            const int n = c.divisions, lastRow = (n + 1) * (n + 2) / 2, per = (n + 2) * (n + 3) / 2;
            ASSERT_EQ(made.numVertices() % per, 0);
            auto at = [&](int v) {
                for (int s = 0; s < source.numVertices(); ++s)
                    if (source.point(s) == made.point(v)) return s;
                ADD_FAILURE() << "no corner at point " << v;
                return 0;
            };
            for (int first = 0; first < made.numVertices(); first += per) {
                const int P0 = at(first), P1 = at(first + lastRow), P2 = at(first + lastRow + n + 1);
                for (int i = 0, v = first; i <= n + 1; ++i)
                    for (int j = 0; j <= i; ++j, ++v) {
                        const float u = static_cast<float>(n + 1 - i) / static_cast<float>(n + 1);
                        const float w = i == 0 ? 0.0f : (static_cast<float>(j) / static_cast<float>(i)) * (1.0f - u);
                        expectMix(v, {{P0, u}, {P1, (1.0f - u) - w}, {P2, w}});
                    }
            }
        }
        ASSERT_TRUE(run("undo"));
        EXPECT_TRUE(sameBits(table("sk"), before));
        ASSERT_TRUE(run("redo"));
        EXPECT_TRUE(sameBits(table("sk"), after));
    }
}

TEST_F(SkinnedHistory, MixedRowsKeepTheClustersMaximumOfInfluences)
{
    // Bound to two influences at most: every mixed row keeps its two
    // largest weights, renormalised.
    for (const char* command : {"polySubdivideFaceAny -dv 1", "polyDual", "polyTriPatch -dv 2"}) {
        SCOPED_TRACE(command);
        hevra::engine::resetSession();
        skinnedGrid(3, " -mi 2");
        ASSERT_TRUE(run(std::string("select -r g; ") + command));
        const std::vector<double> after = table("sk");
        EXPECT_EQ(offSums(after), 0);
        int beyond = 0;
        for (size_t v = 0; v < after.size() / 3; ++v)
            beyond += (after[v * 3] != 0.0) + (after[v * 3 + 1] != 0.0) + (after[v * 3 + 2] != 0.0) > 2;
        EXPECT_EQ(beyond, 0);
    }
    // A locked influence keeps its mixed weight, also where it is the
    // smallest of three: the midpoint of each edge mixes its ends.
    hevra::engine::resetSession();
    skinnedGrid(3, " -mi 2");
    ASSERT_TRUE(run("setAttr j3.lockInfluenceWeights 1"));
    const std::vector<double> before = table("sk");
    const hevra::geometry::Mesh source = shown("gShape");
    ASSERT_TRUE(run("select -r g; polySubdivideFaceAny -dv 1"));
    const std::vector<double> after = table("sk");
    EXPECT_EQ(offSums(after), 0);
    const hevra::geometry::Mesh& made = shown("gShape");
    int smallestKept = 0;
    for (int f = 0; f < source.numFaces(); ++f)
        for (int k = 0; k < source.faceSize(f); ++k) {
            const int a = source.faceVertices(f)[k], b = source.faceVertices(f)[(k + 1) % source.faceSize(f)];
            const HPoint &pa = source.point(a), &pb = source.point(b);
            const HPoint mid((pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2);
            int m = 0;
            while (m < made.numVertices() && !(made.point(m) == mid)) ++m;
            ASSERT_LT(m, made.numVertices());
            const double locked = (before[size_t(a) * 3 + 2] + before[size_t(b) * 3 + 2]) / 2;
            EXPECT_NEAR(after[size_t(m) * 3 + 2], locked, 1e-15);
            double mixed[2];
            for (size_t i = 0; i < 2; ++i) mixed[i] = before[size_t(a) * 3 + i] + before[size_t(b) * 3 + i];
            smallestKept += locked > 0 && mixed[0] / 2 > locked && mixed[1] / 2 > locked;
        }
    EXPECT_GT(smallestKept, 0);
}

TEST_F(SkinnedHistory, OneFaceStepsKeepEveryOtherRowAndMixOnlyWhatTheyMake)
{
    // One face at a time, each step a new history node (the one before is
    // rewired into it): the rows of every vertex there before stay bit for
    // bit (a weight edit on a vertex the history made, and the rows after a
    // patch that renumbered every vertex, included), each new vertex mixes
    // its sources' rows (a midpoint its edge's ends, the centre the face's
    // corners) finished as the cluster says, and undo and redo give every
    // table back.
    struct Case {
        const char* flags;
        const char* lock;
    };
    struct Step {
        const char* select;  // selected first, off the undo queue
        const char* command;
        int face;  // the face subdivided, or -1
    };
    // Vertex 49 is the first midpoint the first step makes.
    const Step steps[] = {{"", "polySubdivideFaceAny -dv 1 g.f[14]", 14},
                          {"", "polySubdivideFaceAny -dv 1 g.f[3]", 3},
                          {"g.vtx[49]", "skinCluster -e -sw 0 -swi 3 sk", -1},
                          {"", "polySubdivideFaceAny -dv 1 g.f[14]", 14},
                          {"", "polyTriPatch g", -1},
                          {"", "polySubdivideFaceAny -dv 1 g.f[40]", 40},
                          {"", "polySubdivideFaceAny -dv 1 g.f[2]", 2},
                          {"", "polySubdivideFaceAny -dv 1 g.f[41]", 41}};
    for (const Case c : {Case{"", ""}, Case{" -mi 2", "j3"}, Case{"", "j1"}}) {
        SCOPED_TRACE(std::string(c.flags) + " locked " + c.lock);
        hevra::engine::resetSession();
        skinnedGrid(6, c.flags);
        if (*c.lock) {
            ASSERT_TRUE(run(std::string("setAttr ") + c.lock + ".lockInfluenceWeights 1"));
        }
        SkinClusterNode* skin = SkinClusterNode::of(node("sk"));
        const std::vector<char> locked = skin->lockedInfluences();
        const size_t limit = static_cast<size_t>(skin->maxInfluences());
        std::vector<std::vector<double>> tables{table("sk")};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.command);
            const hevra::geometry::Mesh source = shown("gShape");
            if (*step.select) {
                ASSERT_TRUE(hevra::engine::runText(std::string("select -r ") + step.select, "t", false, false).status);
            }
            ASSERT_TRUE(run(step.command));
            const std::vector<double> before = tables.back(), after = table("sk");
            const hevra::geometry::Mesh& made = shown("gShape");
            ASSERT_EQ(after.size(), static_cast<size_t>(made.numVertices()) * 3);
            EXPECT_EQ(offSums(after), 0);
            tables.push_back(after);
            if (*step.select) {
                EXPECT_FALSE(sameBits(after, before)) << "the edit changes the row";
            }
            if (step.face < 0) continue;
            EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
            // The row a new vertex gets from its sources.
            auto mixed = [&](const std::vector<int>& from) {
                std::vector<double> row(3, 0.0);
                for (int v : from)
                    for (size_t i = 0; i < 3; ++i) row[i] += before[size_t(v) * 3 + i];
                for (double& x : row) x /= static_cast<double>(from.size());
                std::vector<size_t> order;
                hevra::scene::dropBeyondLimit(row.data(), 3, limit, locked, order);
                hevra::scene::normalizeVertex(row.data(), 3, std::vector<char>(3, 0), locked);
                return row;
            };
            const int n = source.faceSize(step.face);
            const int* corners = source.faceVertices(step.face);
            ASSERT_EQ(made.numVertices(), source.numVertices() + n + 1);
            std::set<int> found;
            for (int k = 0; k < n; ++k) {
                const HPoint &a = source.point(corners[k]), &b = source.point(corners[(k + 1) % n]);
                const HPoint mid((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5);
                int m = source.numVertices();
                while (m < made.numVertices() && !(made.point(m) == mid)) ++m;
                ASSERT_LT(m, made.numVertices());
                found.insert(m);
                EXPECT_EQ(std::vector<double>(after.begin() + m * 3, after.begin() + m * 3 + 3),
                          mixed({corners[k], corners[(k + 1) % n]}))
                    << "midpoint " << m;
            }
            int centre = source.numVertices();
            while (found.count(centre)) ++centre;
            EXPECT_EQ(std::vector<double>(after.begin() + centre * 3, after.begin() + centre * 3 + 3),
                      mixed(std::vector<int>(corners, corners + n)))
                << "centre " << centre;
        }
        EXPECT_EQ(warningsNaming("gShape"), 0);
        undoAndRedoEach(tables);
    }
}

TEST_F(SkinnedHistory, EveryVertexSumsToOneAfterEveryHistoryCommand)
{
    skinnedGrid(2);
    // Locked influences keep their weight while new rows are normalised.
    ASSERT_TRUE(run("setAttr j2.lockInfluenceWeights 1"));
    const char* commands[] = {"polySubdivideFaceAny -dv 1 g.f[0:1]", "polyTriPatch -dv 2 g.f[3:5]",
                              "polySubdivideFaceAny -dv 2 g", "polyDual -nb 2 g", "polySubdivideFaceAny g",
                              "polyTriPatch -h true g", "polyTriPatch -e -dv 3 polyTriPatch1"};
    std::vector<std::vector<double>> tables{table("sk")};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(run(command));
        tables.push_back(table("sk"));
        EXPECT_EQ(offSums(tables.back()), 0);
        EXPECT_EQ(tables.back().size(), static_cast<size_t>(shown("gShape").numVertices()) * 3);
    }
    undoAndRedoEach(tables);
}

}  // namespace
