// FacetKit's history on skinned meshes: the weights follow every
// evaluation of the history, undo and redo give the table back bit for
// bit, and baking the history keeps the skinning.
#include "FacetKitHost.h"

#include "scene/Skin.h"

#include <algorithm>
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
    for (const std::string& link : {"tex.outAlpha -> gShape.backfaceCulling", "sk.message -> skSet.usedBy[0]",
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

}  // namespace
