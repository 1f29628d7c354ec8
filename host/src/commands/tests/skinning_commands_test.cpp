// Skinning through command text: binding, smoothing, the weight-painting
// tool's script, selection types and tool contexts, with effect and undo.
#include "testing/CellLocks.h"
#include "testing/EngineFixture.h"

#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/Skin.h"

#include <cmath>

namespace hevra::testing {
namespace {

// Fixture for skinning tests: bindBody builds one fixed bound mesh, and the static helpers read
// that cluster's weights either through command text or straight from the cluster node. nodeCount
// lets a test check that a refused command left no nodes behind.
class SkinningCommands : public EngineTest {
protected:
    // A 4 x 4 grid "body" (25 vertices, 2 wide, 4 high) bound to a chain
    // root (y -2), joint2 (y 0), joint3 (y 2).
    void bindBody(const std::string& extra = "")
    {
        // Any extra text goes just before the influence list, so callers pass skinCluster flags
        // such as "-mi 2". The joints' ty values are local, so their world heights are -2, 0 (-2 +
        // 2) and 2 (0 + 2). joint3's parent is given as the path "|root|joint2".
        Ran r =
            run("gridMesh -n body -sx 4 -sy 4 -w 2 -h 4;"
                "createNode joint -n root; setAttr root.ty -2;"
                "createNode joint -n joint2 -p root; setAttr joint2.ty 2;"
                "createNode joint -n joint3 -p \"|root|joint2\"; setAttr joint3.ty 2;"
                "skinCluster -n bodySkin " +
                extra + " root joint2 joint3 body;");
        // A fatal assertion inside this void helper ends only the helper, not the calling test, so
        // the caller runs on even after a failed bind.
        ASSERT_TRUE(r.ok) << r.error;
    }
    // Weights of one vertex from the query form, one entry per influence in influence order (root,
    // joint2, joint3 for bindBody). Each element starts at 0 before it is converted.
    static std::vector<double> weights(int vertex)
    {
        std::vector<double> out;
        lang::Value v = value("skinCluster -q -vw " + std::to_string(vertex) + " bodySkin");
        for (size_t i = 0; i < v.arraySize(); ++i) {
            double d = 0;
            v.element(i).toNumber(d);
            out.push_back(d);
        }
        return out;
    }
    // The whole table straight from the cluster node, vertex-major with one column per influence.
    // Entry k is vertex k / 3 and influence k % 3; for example, vertex 7's joint2 weight is entry
    // 7 * 3 + 1 = 22.
    static std::vector<double> all()
    {
        return scene::SkinClusterNode::of(scene::Scene::active().findNode("bodySkin"))->weights();
    }
    static double sum(const std::vector<double>& w)
    {
        double s = 0;
        for (double x : w) s += x;
        return s;
    }
    static int nodeCount() { return static_cast<int>(scene::Scene::active().nodes().size()); }
};

TEST_F(SkinningCommands, BindingWeighsByDistanceAndUndoes)
{
    // With "-mi 2", the loop below checks that no vertex has more than two non-zero weights, and
    // that each vertex's weights still sum to 1.
    bindBody("-mi 2");
    EXPECT_EQ(value("skinCluster -q -inf bodySkin").toStringArray(), Strings({"root", "joint2", "joint3"}));
    EXPECT_EQ(value("skinCluster -q -g bodySkin").toString(), "bodyShape");
    EXPECT_EQ(value("skinCluster -q -mi bodySkin").toString(), "2");
    for (int v = 0; v < 25; ++v) {
        std::vector<double> w = weights(v);
        ASSERT_EQ(w.size(), 3u);
        EXPECT_NEAR(sum(w), 1.0, 1e-12) << v;
        int nonZero = 0;
        for (double x : w) nonZero += x > 0.0;
        EXPECT_LE(nonZero, 2) << v;
    }
    // The grid has 5 vertices per row, so vertex 12 is row 2, column 2, which is the middle of the
    // body and at joint2's height.
    EXPECT_EQ(weights(12), (std::vector<double>{0.0, 1.0, 0.0}));  // on joint2
    // Vertex 0 is at the bottom (y -2), where root sits, so root outweighs joint2 there.
    EXPECT_GT(weights(0)[0], weights(0)[1]);                       // bottom corner: root
    // Counted before the undo so the drop can be compared with the two nodes the binding made.
    int with = nodeCount();
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(nodeCount(), with - 2);  // the cluster and its set
    // After the undo the cluster's name no longer resolves, so even the query fails.
    EXPECT_FALSE(run("skinCluster -q -inf bodySkin").ok);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(value("skinCluster -q -inf bodySkin").toStringArray(), Strings({"root", "joint2", "joint3"}));
    EXPECT_EQ(weights(12), (std::vector<double>{0.0, 1.0, 0.0}));
}

TEST_F(SkinningCommands, RefusedBindingsMakeNothing)
{
    bindBody();
    ASSERT_TRUE(run("gridMesh -n other; createNode transform -n empty; createNode joint -n loose").ok);
    const char* bad[] = {
        "skinCluster root body",            // bound already
        "skinCluster root bodyShape",       // the bound shape itself
        "skinCluster root empty",           // no mesh
        "skinCluster other",                // no joint
        "skinCluster empty other",          // not a joint
        "skinCluster loose loose other",    // a joint twice
        "skinCluster -mi 0 loose other",    // no influence allowed
        "skinCluster loose nothing",        // no such node
        "skinCluster -sw 0.1 loose other",  // smoothing flags without -e
    };
    // Counted once after setup; every refusal must leave exactly this many nodes, so a command
    // that built part of a cluster before failing shows up here.
    int before = nodeCount();
    for (const char* text : bad) {
        Ran r = run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(nodeCount(), before) << text;
    }
    // While bodySkin exists, neither an influence nor the bound mesh can be deleted. Deleting the
    // cluster first releases both, so the order of the deletes in the last line matters.
    EXPECT_FALSE(run("delete joint2").ok);
    EXPECT_FALSE(run("delete body").ok);
    EXPECT_TRUE(run("delete bodySkin; delete body").ok);
}

// Weights come from distances: a joint or a vertex without a finite place,
// or so far off that the distances overflow, is refused with an error naming
// it (the first not at a finite place, else the first too far, also where a
// big mesh is weighed in pieces); far places whose distances still fit bind
// with weights that sum to 1.
TEST_F(SkinningCommands, BindingRefusesWhatGivesNoFiniteWeights)
{
    // Joints at x 1e308 and the grid scaled by 10, with two points moved to local x -1e307. Their
    // world x is about -1e308, so the distance to the joints is about 2e308, which is past the
    // largest double (about 1.8e308). The 200 x 200 grid has 201 * 201 = 40401 vertices, enough to
    // be weighed in pieces.
    const char* far = "setAttr j1.tx 1e308; setAttr j2.tx 1e308; setAttr g.sx 10; "
                      "setAttr gShape.pt[20000] -1e307 0 0; setAttr gShape.pt[35000] -1e307 0 0";
    const struct {
        const char* grid;
        std::string setup;
        // An empty string marks a case that must bind.
        const char* error;  // empty: binds
    } cases[] = {
        {"", "setAttr j1.tx nan", "The joint \"j1\" is not at a finite position"},
        {"", "setAttr j2.ty 1e400", "The joint \"j2\" is not at a finite position"},
        {"", "setAttr g.tz nan", "The vertex gShape.vtx[0] is not at a finite position"},
        {"", "setAttr g.tx -1.7e308; setAttr j1.tx 1e308; setAttr j2.tx 1e308",
         "gShape.vtx[0] is too far from the joints"},
        {" -sx 200 -sy 200", far, "gShape.vtx[20000] is too far from the joints"},
        {" -sx 200 -sy 200", std::string(far) + "; setAttr gShape.pt[20500] 1e308 0 0",
         "The vertex gShape.vtx[20500] is not at a finite position"},
        {"", "setAttr j1.tx 1e200; setAttr j2.tx -1e200", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        // Each case starts from an empty session so the names g, j1, j2 and sk are free again.
        engine::resetSession();
        ASSERT_TRUE(
            run(std::string("gridMesh -n g") + c.grid + "; createNode joint -n j1; createNode joint -n j2; " + c.setup)
                .ok);
        const int before = nodeCount();
        Ran r = run("skinCluster -n sk j1 j2 g");
        // A non-empty error text means this case must be refused.
        if (*c.error) {
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            EXPECT_EQ(nodeCount(), before);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        // The binding case uses the default grid, read here as 25 vertices.
        for (int v = 0; v < 25; ++v) {
            lang::Value w = value("skinCluster -q -vw " + std::to_string(v) + " sk");
            double a = 0, b = 0;
            ASSERT_TRUE(w.element(0).toNumber(a) && w.element(1).toNumber(b));
            EXPECT_NEAR(a + b, 1.0, 1e-12) << v;
        }
    }
}

// A mesh that gained vertices after the binding: both smoothings read and
// write only rows the table has (the new vertex's row is added, at 0, and
// smoothed from its neighbours to the one joint's 1); undo and redo keep it.
TEST_F(SkinningCommands, SmoothingAfterTheMeshGainedVertices)
{
    // The same smoothing done two ways: the cluster's edit flags, and the painting tool's Smooth
    // operation cleared over the selection with joint j1 picked. Both must cope with a table that
    // grew after binding.
    const char* smoothings[] = {
        "skinCluster -e -sw 0.001 -swi 5 sk",
        "KroPaintSkinWeightsTool; kroAttrPaintOperation kroAttrSkinPaintCtx Smooth; "
        "kroSkinSelectInfluence kroAttrSkinPaintCtx j1; kroAttrSkinPaintCtx -e -opacity 1 -clear kroAttrSkinContext",
    };
    for (const char* smoothing : smoothings) {
        SCOPED_TRACE(smoothing);
        engine::resetSession();
        // A 1 x 1 grid has 4 vertices. Splitting edge 0 adds vertex 4, so the cluster's table
        // grows to 5 rows (checked below). With one joint, every weight is 1.
        ASSERT_TRUE(run("gridMesh -n g -sx 1 -sy 1; createNode joint -n j1; skinCluster -n sk j1 g; "
                        "polySubdivideEdge -dv 1 g.e[0]; select -r g.vtx[*]")
                        .ok);
        ASSERT_EQ(scene::SkinClusterNode::of(scene::Scene::active().findNode("sk"))->vertexCount(), 5);
        // The vertex made on the edge took its weights from the edge's ends.
        const std::string made = value("skinCluster -q -vw 4 sk").toString();
        EXPECT_EQ(made, "1");
        Ran r = run(smoothing);
        ASSERT_TRUE(r.ok) << r.error;
        // Two rounds of undo and redo: each must leave row 4 readable and equal to its value
        // before the smoothing, and repeating the cycle must not drift.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(value("skinCluster -q -vw 4 sk").toString(), "1");
            ASSERT_TRUE(run("undo").ok) << lastMessage();
            EXPECT_EQ(value("skinCluster -q -vw 4 sk").toString(), made);
            ASSERT_TRUE(run("redo").ok) << lastMessage();
        }
    }
}

TEST_F(SkinningCommands, SmoothingTextRunsAsWrittenWithEffectAndUndo)
{
    bindBody();
    // With root's weights locked, the smoothing may change only the joint2 and joint3 columns.
    ASSERT_TRUE(run("setAttr root.lockInfluenceWeights 1").ok);
    std::vector<double> before = all();
    // Read through the query form to compare vertex 7's root weight afterwards. Vertex 3's root
    // weight is compared against entry 3 * 3 + 0 = 9 of the table.
    std::vector<double> lockedBefore = weights(7);
    // As the editor prepares it: a select of the vertices, then the edit.
    Ran r = run("select -r body.vtx[3] body.vtx[7] ;skinCluster -e -sw 0.001 -swi 5 -omi 1 bodySkin");
    ASSERT_TRUE(r.ok) << r.error;
    // The vertices were selected through the transform name but are listed under the shape.
    EXPECT_EQ(value("ls -sl").toStringArray(), Strings({"bodyShape.vtx[3]", "bodyShape.vtx[7]"}));
    std::vector<double> after = all();
    EXPECT_NE(after, before);
    for (int v : {3, 7}) {
        EXPECT_NEAR(sum(weights(v)), 1.0, 1e-12) << v;
        EXPECT_EQ(weights(v)[0], v == 7 ? lockedBefore[0] : before[3 * 3 + 0]) << "locked root kept";
    }
    // Every entry whose vertex (k / 3) is neither 3 nor 7 must be bit-for-bit unchanged. For
    // example, k = 22 belongs to vertex 7 and is skipped.
    for (size_t k = 0; k < after.size(); ++k)
        if (k / 3 != 3 && k / 3 != 7) {
            EXPECT_EQ(after[k], before[k]) << "vertex " << k / 3 << " untouched";
        }
    ASSERT_TRUE(run("undo").ok);  // the edit
    EXPECT_EQ(all(), before);
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(all(), after);
}

TEST_F(SkinningCommands, SmoothingStopsAtTheChangeOrTheCountAndRefusesBadInput)
{
    bindBody();
    ASSERT_TRUE(run("select -r body.vtx[6:8]").ok);
    std::vector<double> before = all();
    // The refused values are a negative change, an infinite one ((1.0/0) is evaluated by the
    // language), more than 1000 iterations, a negative count, a count that is not whole, -swi
    // without -sw, and the mesh named instead of the cluster.
    const char* bad[] = {
        "skinCluster -e -sw -0.1 -swi 5 bodySkin",   "skinCluster -e -sw (1.0/0) -swi 5 bodySkin",
        "skinCluster -e -sw 0.1 -swi 1001 bodySkin", "skinCluster -e -sw 0.1 -swi -1 bodySkin",
        "skinCluster -e -sw 0.1 -swi 2.5 bodySkin",  "skinCluster -e -swi 3 bodySkin",
        "skinCluster -e -sw 0.1 -swi 3 body",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(run(text).ok) << text;
        EXPECT_EQ(all(), before) << text;
    }
    // A selection with no vertices of the bound mesh gives nothing to smooth, so the edit is
    // refused.
    ASSERT_TRUE(run("select -r root").ok);
    EXPECT_FALSE(run("skinCluster -e -sw 0.1 -swi 3 bodySkin").ok);
    EXPECT_EQ(all(), before);
    // 0 iterations change nothing; a huge stopping change stops after one.
    ASSERT_TRUE(run("select -r body.vtx[6:8]; skinCluster -e -sw 0 -swi 0 bodySkin").ok);
    EXPECT_EQ(all(), before);
    // A stopping change of 100 is larger than any weight change can be, so the loop ends after one
    // pass. Undoing it and running exactly one iteration must give the same table.
    ASSERT_TRUE(run("skinCluster -e -sw 100 -swi 1000 bodySkin").ok);
    std::vector<double> once = all();
    ASSERT_TRUE(run("undo; skinCluster -e -sw 0 -swi 1 bodySkin").ok);
    EXPECT_EQ(all(), once);
}

// The painting context's query form reads the setting it names (the
// opacity when it names none).
TEST_F(SkinningCommands, PaintContextQueriesTheSettingNamed)
{
    // Sets a non-default mode and opacity so each query below can tell which setting it read.
    ASSERT_TRUE(
        run("KroPaintSkinWeightsTool; kroAttrSkinPaintCtx -e -skinPaintMode 1 -opacity 0.5 kroAttrSkinContext").ok);
    // The long and short flag spellings read the same setting, and the bare query form falls back
    // to the opacity.
    EXPECT_EQ(value("kroAttrSkinPaintCtx -q -skinPaintMode kroAttrSkinContext"), lang::Value(1));
    EXPECT_EQ(value("kroAttrSkinPaintCtx -q -spm kroAttrSkinContext"), lang::Value(1));
    EXPECT_EQ(value("kroAttrSkinPaintCtx -q -op kroAttrSkinContext"), lang::Value(0.5));
    EXPECT_EQ(value("kroAttrSkinPaintCtx -q kroAttrSkinContext"), lang::Value(0.5));
}

TEST_F(SkinningCommands, PaintToolScriptRunsAsWritten)
{
    bindBody();
    std::vector<double> before = all();
    // Gives the selection-type state a known starting point before the tool script changes it.
    ASSERT_TRUE(run("selectType -ocm -alc true").ok);
    std::string ctx = value("currentCtx").toString();
    int alc = 0, vtx = 0;
    value("selectType -q -ocm -alc").toInt(alc);
    value("selectType -q -ocm -vertex").toInt(vtx);
    EXPECT_EQ(ctx, "selectTool");
    EXPECT_EQ(alc, 1);
    EXPECT_EQ(vtx, 0);
    // The editor's script for entering the painting tool, run line by line as written, ending with
    // joint2 picked for Smooth.
    Ran r =
        run("selectType -ocm -alc false;\n"
            "selectType -ocm -vertex true;\n"
            "select -r body.vtx[11] body.vtx[13] ;\n"
            "KroPaintSkinWeightsTool;\n"
            "kroAttrSkinToolScript 4;\n"
            "kroAttrSkinJointMenu(\"kroJoinListPopupMenu\", \"kroAttrSkinPaintCtx\" );\n"
            "kroAttrPaintOperation kroAttrSkinPaintCtx Smooth;\n"
            "kroAttrSkinPaintCtx -e -skinPaintMode 1 kroAttrSkinContext;\n"
            "kroSkinSelectInfluence kroAttrSkinPaintCtx joint2;\n",
            false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(value("currentCtx").toString(), "kroAttrSkinContext");
    EXPECT_EQ(value("selectType -q -ocm -vertex").toString(), "1");
    // Entering the tool, choosing the operation and picking an influence must not touch the
    // weights.
    EXPECT_EQ(all(), before);
    // The backquoted currentCtx is replaced by the active context's name before each edit runs.
    r = run("kroAttrSkinPaintCtx -e -opacity 0.5 `currentCtx`;\nkroAttrSkinPaintCtx -e -clear `currentCtx`;\n");
    ASSERT_TRUE(r.ok) << r.error;
    // joint2's weight moved half way to its neighbours' mean.
    std::vector<std::vector<int>> around = {{6, 10, 12, 16}, {8, 12, 14, 18}};
    int k = 0;
    for (int v : {11, 13}) {
        double mean = 0;
        for (int u : around[k]) mean += before[size_t(u) * 3 + 1];
        mean /= 4;
        // Opacity 0.5 moves the weight half way to the mean: want = w + 0.5 * (mean - w). For
        // example, w 0.2 with mean 0.6 gives 0.4.
        double want = before[size_t(v) * 3 + 1] + 0.5 * (mean - before[size_t(v) * 3 + 1]);
        EXPECT_NEAR(weights(v)[1], want, 1e-12) << v;
        // The other influences are rescaled so the row still sums to 1.
        EXPECT_NEAR(sum(weights(v)), 1.0, 1e-12) << v;
        ++k;
    }
    std::vector<double> painted = all();
    // Leaving the tool restores the selection types. None of this goes on the undo queue, which
    // the next undo shows.
    ASSERT_TRUE(run("setToolTo selectTool;\nselectType -ocm -alc 1;\nselectType -ocm -vertex 0;\n").ok);
    EXPECT_EQ(value("currentCtx").toString(), "selectTool");
    EXPECT_EQ(value("selectType -q -ocm -alc").toString(), "1");
    // Undo reverts the -clear paint; the active context stays selectTool.
    ASSERT_TRUE(run("undo").ok);  // the -clear; tool state stays
    EXPECT_EQ(all(), before);
    EXPECT_EQ(value("currentCtx").toString(), "selectTool");
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(all(), painted);
}

TEST_F(SkinningCommands, PaintToolRefusesWhatItCannotPaint)
{
    bindBody();
    ASSERT_TRUE(run("createNode joint -n loose; KroPaintSkinWeightsTool; kroAttrPaintOperation kroAttrSkinPaintCtx "
                    "Smooth; kroSkinSelectInfluence kroAttrSkinPaintCtx joint2")
                    .ok);
    std::vector<double> before = all();
    // Each case pairs a setup that must succeed with a command that must be refused. The setup
    // runs first each time because cases change the selection or the picked influence.
    struct Case {
        const char* setup;
        const char* text;
    } cases[] = {
        {"select -r body.vtx[3]", "kroAttrSkinPaintCtx -e -clear noSuchContext"},
        {"select -r body.vtx[3]", "kroAttrSkinPaintCtx -e -opacity 2 kroAttrSkinContext"},
        {"select -cl", "kroAttrSkinPaintCtx -e -clear kroAttrSkinContext"},
        {"select -r root", "kroAttrSkinPaintCtx -e -clear kroAttrSkinContext"},
        {"select -r body.vtx[3]; kroSkinSelectInfluence kroAttrSkinPaintCtx loose",
         "kroAttrSkinPaintCtx -e -clear kroAttrSkinContext"},
        {"select -r body.vtx[3]", "kroSkinSelectInfluence kroAttrSkinPaintCtx nothing"},
        {"select -r body.vtx[3]", "kroAttrPaintOperation kroAttrSkinPaintCtx Blur"},
        {"select -r body.vtx[3]", "setToolTo noSuchContext"},
        {"select -r body.vtx[3]", "selectType -ocm -vertex maybe"},
        {"select -r body.vtx[3]", "selectType -alc true"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.setup).ok) << c.setup;
        EXPECT_FALSE(run(c.text).ok) << c.text;
        // Every refusal, even one after a successful setup, leaves the weight table as it was.
        EXPECT_EQ(all(), before) << c.text;
    }
}

TEST_F(SkinningCommands, PathNamesAndParentsInCommandText)
{
    bindBody();
    // Quoted path names and bare pipe-separated paths both resolve the attribute.
    EXPECT_EQ(value("getAttr \"|root|joint2.ty\"").toString(), "2");
    EXPECT_EQ(value("getAttr root|joint2|joint3.lockInfluenceWeights").toString(), "0");
    // vtx[3] is named twice but listed once, after joint2.
    ASSERT_TRUE(run("select -r \"|root|joint2\" body.vtx[3] body.vtx[7] body.vtx[3]").ok);
    EXPECT_EQ(value("ls -sl").toStringArray(), Strings({"joint2", "bodyShape.vtx[3]", "bodyShape.vtx[7]"}));
    // Added vertices join the shape's existing item and are listed in index order, whatever order
    // they were named in.
    ASSERT_TRUE(run("select -add body.vtx[5] body.vtx[7]").ok);
    // One item for the shape's vertices (named in index order).
    EXPECT_EQ(value("ls -sl").toStringArray(),
              Strings({"joint2", "bodyShape.vtx[3]", "bodyShape.vtx[5]", "bodyShape.vtx[7]"}));
    ASSERT_TRUE(run("select -d body.vtx[7]").ok);
    EXPECT_EQ(value("ls -sl").toStringArray(), Strings({"joint2", "bodyShape.vtx[3]", "bodyShape.vtx[5]"}));
    // A parent that does not exist, or one that is a shape, is refused, and the joint is not made.
    EXPECT_FALSE(run("createNode joint -n bad -p nothing").ok);
    EXPECT_FALSE(run("createNode joint -n bad -p bodyShape").ok);
    EXPECT_EQ(scene::Scene::active().findNode("bad"), nullptr);
}

// Which clusters the scene has, which deforms a mesh and whether one binds
// a node are kept as clusters come and go: after every step (undo and redo
// included) they answer what a walk over the scene's nodes answers.
TEST_F(SkinningCommands, KeptClusterAnswersFollowUndoAndRedo)
{
    // The answers the scene keeps are checked against values rebuilt here by a brute-force walk
    // over the nodes.
    scene::Scene& sc = scene::Scene::active();
    // Running totals over every step. They are checked only as lower bounds at the end, to show
    // the comparisons were not all against empty answers.
    int held = 0, deformed = 0;
    // The expected cluster of a node is the first cluster, in walk order, whose shape is the node
    // itself, or the node's only mesh shape when the node is a transform. The expected refusal is
    // for the node and everything below it, taking the first node in that order that is a
    // cluster's shape or influence. Within each node, clusters are tried in walk order.
    auto expectAsWalked = [&](const std::string& step) {
        std::vector<scene::SkinClusterNode*> walked;
        for (scene::Node* n : sc.nodes())
            if (scene::SkinClusterNode* s = scene::SkinClusterNode::of(n)) walked.push_back(s);
        EXPECT_EQ(scene::skinClusters(sc), walked) << step;
        for (scene::Node* n : sc.nodes()) {
            scene::Node* shape = scene::MeshShapeNode::of(n) ? n : nullptr;
            if (!shape && scene::isTransform(n)) {
                std::vector<scene::Node*> meshes;
                for (scene::Node* c : scene::shapesOf(n))
                    if (scene::MeshShapeNode::of(c)) meshes.push_back(c);
                if (meshes.size() == 1) shape = meshes[0];
            }
            scene::SkinClusterNode* want = nullptr;
            for (scene::SkinClusterNode* s : walked)
                if (shape && !want && s->shape() == shape) want = s;
            EXPECT_EQ(scene::skinClusterOf(n), want) << step << ": " << n->name();
            deformed += want != nullptr;

            std::string wantError;
            std::vector<const scene::Node*> group{n};
            for (scene::Node* b : scene::nodesBelow(n)) group.push_back(b);
            for (const scene::Node* g : group)
                for (scene::SkinClusterNode* s : walked) {
                    bool binds = s->shape() == g;
                    for (size_t i = 0; i < s->influenceCount(); ++i) binds = binds || s->influence(i) == g;
                    if (binds && wantError.empty())
                        wantError = "\"" + g->name() + "\" is bound by the skin cluster \"" + s->self()->name() +
                                    "\"; delete the skin cluster first.";
                }
            std::string error;
            EXPECT_EQ(scene::bindingHolds(n, &error), !wantError.empty()) << step << ": " << n->name();
            EXPECT_EQ(error, wantError) << step << ": " << n->name();
            held += !wantError.empty();
        }
    };
    // The steps bind, make a bare cluster with no shape, delete and restore clusters and sets,
    // break and remake a set's connections, stack undos and redos, and end with a new scene. The
    // kept answers must match the walk after each step.
    const char* steps[] = {
        "gridMesh -n a -sx 2 -sy 2; gridMesh -n b -sx 2 -sy 2; gridMesh -n c -sx 1 -sy 1;"
        "createNode joint -n j1; createNode joint -n j2 -p j1; setAttr j2.ty 1; createNode joint -n j3",
        "skinCluster -n sa j1 j2 a",
        "skinCluster -n sb j2 j3 b",
        "createNode skinCluster -n loose",
        "delete sa",
        "undo",
        "redo",
        "undo",
        "disconnectAttr saSet.memberColor aShape.instObjGroups[0].objectGroups[0].objectGroupColor",
        "undo",
        "redo",
        "connectAttr saSet.memberColor aShape.instObjGroups[0].objectGroups[0].objectGroupColor",
        "undo",
        "redo",
        "disconnectAttr sa.message saSet.usedBy[0]",
        "delete saSet",
        "undo",
        "undo",
        "delete sa",
        "delete a",
        "skinCluster -n sc j1 c",
        "undo",
        "undo",
        "undo",
        "redo",
        "redo",
        "redo",
        "delete sb",
        "delete j3",
        "skinCluster -n sd j1 b",
        "undo",
        "undo",
        "undo",
        "delete loose",
        "undo",
        "file -f -new",
    };
    expectAsWalked("start");
    for (const char* step : steps) {
        Ran r = run(step);
        ASSERT_TRUE(r.ok) << step << ": " << r.error;
        expectAsWalked(step);
    }
    // The walk found clusters deforming meshes and nodes held by them.
    EXPECT_GT(deformed, 20);
    EXPECT_GT(held, 20);
    // Refused deletions stay refused.
    ASSERT_TRUE(run("gridMesh -n e; createNode joint -n je; skinCluster -n se je e").ok);
    EXPECT_FALSE(run("delete je").ok);
    EXPECT_FALSE(run("delete e").ok);
    expectAsWalked("refused");
}

}  // namespace
}  // namespace hevra::testing

#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnStringArrayData.h>
#include <hevra/HFnStringData.h>
#include <hevra/HFnTypedAttribute.h>

namespace hevra::testing {
namespace {

// The editor's lock attributes, added to one skin cluster as it adds them.
TEST_F(SkinningCommands, AttributesAddedToOneNodeWorkLikeTheTypesOwn)
{
    // A second cluster is bound so the test can show the added attributes stay on bodySkin only.
    bindBody();
    ASSERT_TRUE(run("gridMesh -n other; createNode joint -n j; skinCluster -n otherSkin j other").ok);
    HObject skin = scene::Scene::active().findNode("bodySkin")->handle();
    HFnDependencyNode fn(skin);
    HStatus st;
    // Before anything is added, the lookup reports that the attribute is not found.
    fn.attribute("lockedJointNames", &st);
    EXPECT_EQ(st.statusCode(), HStatus::statusAttributeNotFound);

    // Three attributes are built: a string-array one, an array of booleans, and an array of
    // compounds whose child is itself an array of strings. Each setArray call comes right after
    // the create it is meant for.
    HFnTypedAttribute typed;
    HObject names = typed.create("lockedJointNames", "lockedJointNames", HFnData::dataStringArray);
    HFnNumericAttribute numeric;
    HObject rows = numeric.create("lockedVertexIndices", "lockedVertexIndices", HNumericTypes::numericBoolean, 0.0);
    numeric.setArray(true);
    HObject joints = typed.create("lockedLocalJoints", "lockedLocalJoints", HFnData::dataString);
    typed.setArray(true);
    HFnCompoundAttribute compound;
    HObject cells = compound.create("lockedCellIndices", "lockedCellIndices");
    compound.addChild(joints);
    compound.setArray(true);
    // Only three are added; lockedLocalJoints comes in as the compound's child, and listAttr shows
    // it below.
    for (const HObject& a : {names, rows, cells}) ASSERT_TRUE(fn.addAttribute(a));
    // An attribute object already on the node cannot be added again.
    EXPECT_FALSE(fn.addAttribute(names));  // belongs to the node now
    // A new attribute whose long name is already used is refused even though its short name
    // differs.
    HObject again = numeric.create("lockedVertexIndices", "lvi2", HNumericTypes::numericBoolean, 0.0);
    EXPECT_FALSE(fn.addAttribute(again));  // the name is taken
    fn.attribute("lockedJointNames", &st);
    EXPECT_TRUE(st);

    // Only this node has them; the type and the other cluster do not.
    EXPECT_FALSE(run("getAttr otherSkin.lockedVertexIndices[0]").ok);
    Strings listed = value("listAttr bodySkin").toStringArray();
    for (const char* name :
         {"lockedJointNames", "lockedVertexIndices", "lockedCellIndices", "lockedLocalJoints", "normalizeWeights"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;

    // Row locks through command text, undone.
    EXPECT_EQ(value("getAttr bodySkin.lockedVertexIndices[7]").toString(), "0");
    // Setting element 7 makes one sparse element, with logical index 7 and position 0.
    ASSERT_TRUE(run("setAttr bodySkin.lockedVertexIndices[7] 1").ok);
    EXPECT_EQ(value("getAttr bodySkin.lockedVertexIndices[7]").toString(), "1");
    HPlug rowPlug = fn.findPlug("lockedVertexIndices", false);
    ASSERT_EQ(rowPlug.numElements(), 1u);
    EXPECT_EQ(rowPlug[0].logicalIndex(), 7u);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("getAttr bodySkin.lockedVertexIndices[7]").toString(), "0");

    // Joint locks as string array data.
    HPlug jointPlug = fn.findPlug("lockedJointNames", false);
    HStringArray locked;
    locked.append("|root|joint2");
    ASSERT_TRUE(jointPlug.setValue(HFnStringArrayData().create(locked)));
    HObject data;
    ASSERT_TRUE(jointPlug.getValue(data));
    EXPECT_EQ(HFnStringArrayData(data).array().length(), 1u);
    // The weights and the binding are untouched by the new layout.
    EXPECT_EQ(value("skinCluster -q -inf bodySkin").toStringArray(), Strings({"root", "joint2", "joint3"}));
    EXPECT_EQ(weights(12), (std::vector<double>{0.0, 1.0, 0.0}));
    // normalizeWeights belongs to the node type, and it keeps its value next to the added
    // attributes.
    EXPECT_EQ(value("getAttr bodySkin.normalizeWeights").toString(), "1");
    // A bound node with its own attributes still goes away with a new scene.
    ASSERT_TRUE(run("file -new -f").ok);
}

// The editor's cell locks: strings in arrays inside elements of another
// array, each outer element with its own; and string arrays in elements.
TEST_F(SkinningCommands, ArraysAndStringsInsideArrayElements)
{
    bindBody();
    HFnDependencyNode fn(scene::Scene::active().findNode("bodySkin")->handle());
    // The helper adds the cell-lock and note attributes to this node. added reports whether they
    // went on, and cells and notes are the outer attribute objects that the later plug selections
    // use.
    const CellLocks locksMade = addCellLocks(fn);
    ASSERT_TRUE(locksMade.added);
    const HObject cells = locksMade.cells, notes = locksMade.notes;

    // Appending at n = the element count under each vertex, through plugs.
    struct Lock {
        unsigned int vertex;
        const char* joint;
    } locks[] = {{7, "|root|joint2"}, {3, "|root"}, {7, "|root|joint2|joint3"}, {12, "|root"}};
    // For each lock, the plug's outer element is chosen by vertex, and the inner element at the
    // current count under that vertex. Vertex 7 gets inner index 0 for its first lock and 1 for
    // its second, so each vertex's inner array grows on its own.
    for (const Lock& l : locks) {
        HPlug plug = fn.findPlug("lockedLocalJoints", false);
        ASSERT_TRUE(plug.selectAncestorLogicalIndex(l.vertex, cells)) << l.vertex;
        unsigned int n = plug.numElements();
        // Passing the plug's own attribute selects the inner array's index.
        ASSERT_TRUE(plug.selectAncestorLogicalIndex(n, plug.attribute()));
        ASSERT_TRUE(plug.setValue(HString(l.joint))) << l.vertex;
    }
    auto get = [&](const std::string& plug) { return value("getAttr bodySkin." + plug).toString(); };
    struct Read {
        const char* plug;
        const char* want;
    } reads[] = {
        {"lockedCellIndices[7].lockedLocalJoints[0]", "|root|joint2"},
        {"lockedCellIndices[7].lockedLocalJoints[1]", "|root|joint2|joint3"},
        {"lockedCellIndices[3].lockedLocalJoints[0]", "|root"},
        {"lockedCellIndices[12].lockedLocalJoints[0]", "|root"},
        {"lockedCellIndices[3].lockedLocalJoints[1]", ""},  // no element: the default
        {"lockedCellIndices[0].lockedLocalJoints[0]", ""},
    };
    // A read of an element that was never made, inner or outer, gives the empty default rather
    // than an error.
    for (const Read& r : reads) EXPECT_EQ(get(r.plug), r.want) << r.plug;

    // Walking by position: each outer element sees its own inner array.
    HPlug outer = fn.findPlug("lockedCellIndices", false);
    // Indexing by position walks the outer elements in logical order: 3, 7, 12.
    ASSERT_EQ(outer.numElements(), 3u);
    struct Row {
        unsigned int logical, count;
    } rows[] = {{3, 1}, {7, 2}, {12, 1}};
    for (unsigned int i = 0; i < 3; ++i) {
        HPlug element = outer[i];
        EXPECT_EQ(element.logicalIndex(), rows[i].logical);
        HPlug inner = element.child(0);
        EXPECT_EQ(inner.numElements(), rows[i].count) << rows[i].logical;
        HIntArray existing;
        ASSERT_TRUE(inner.getExistingArrayAttributeIndices(existing));
        EXPECT_EQ(existing.length(), rows[i].count);
        EXPECT_EQ(inner.parent(), element);
    }
    // Position 1 of the outer array is logical 7, and position 1 of its inner array is that
    // vertex's second lock.
    HPlug second = outer[1].child(0)[1];
    EXPECT_EQ(second.name().str(), "bodySkin.lockedCellIndices[7].lockedLocalJoints[1]");
    EXPECT_EQ(second.asString().str(), "|root|joint2|joint3");
    HObject data;
    ASSERT_TRUE(second.getValue(data));
    EXPECT_EQ(HFnStringData(data).string().str(), "|root|joint2|joint3");

    // The null object keeps the element and reads as no name.
    HPlug first = outer[1].child(0)[0];
    // Setting the null object empties the string but keeps the element, so the inner count stays
    // at 2 and other vertices are untouched.
    ASSERT_TRUE(first.setValue(HObject::kNullObj));
    EXPECT_EQ(first.asString().str(), "");
    EXPECT_EQ(outer[1].child(0).numElements(), 2u);
    EXPECT_EQ(get("lockedCellIndices[3].lockedLocalJoints[0]"), "|root");

    // Command text: a new outer element and its inner one, undone and redone exactly.
    ASSERT_TRUE(run("setAttr -type \"string\" bodySkin.lockedCellIndices[5].lockedLocalJoints[2] \"|root\"").ok);
    EXPECT_EQ(get("lockedCellIndices[5].lockedLocalJoints[2]"), "|root");
    EXPECT_EQ(outer.numElements(), 4u);
    ASSERT_TRUE(run("setAttr -type \"string\" bodySkin.lockedCellIndices[7].lockedLocalJoints[1] \"x\"").ok);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(get("lockedCellIndices[7].lockedLocalJoints[1]"), "|root|joint2|joint3");
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(outer.numElements(), 3u);
    EXPECT_EQ(get("lockedCellIndices[5].lockedLocalJoints[2]"), "");
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(outer.numElements(), 4u);
    EXPECT_EQ(get("lockedCellIndices[5].lockedLocalJoints[2]"), "|root");
    ASSERT_TRUE(run("redo").ok);
    EXPECT_EQ(get("lockedCellIndices[7].lockedLocalJoints[1]"), "x");

    // String arrays and strings in elements.
    ASSERT_TRUE(run("setAttr -type \"stringArray\" bodySkin.lockNotes[4].noteNames 2 \"a\" \"b c\"").ok);
    ASSERT_TRUE(run("setAttr -type \"string\" bodySkin.lockNotes[4].noteText \"four\"").ok);
    ASSERT_TRUE(run("setAttr -type \"string\" bodySkin.lno[9].nt \"nine\"").ok);
    EXPECT_EQ(value("getAttr bodySkin.lockNotes[4].noteNames").toStringArray(), Strings({"a", "b c"}));
    // Element 9 exists only through its noteText, so its noteNames reads as an empty array.
    EXPECT_EQ(value("getAttr bodySkin.lockNotes[9].noteNames").toStringArray(), Strings{});
    EXPECT_EQ(get("lockNotes[4].noteText"), "four");
    EXPECT_EQ(get("lockNotes[9].noteText"), "nine");
    HPlug names = fn.findPlug("noteNames", false);
    // With only a logical index, the selection goes to noteNames' parent element.
    ASSERT_TRUE(names.selectAncestorLogicalIndex(4));
    ASSERT_TRUE(names.getValue(data));
    EXPECT_EQ(HFnStringArrayData(data).array().length(), 2u);
    ASSERT_TRUE(names.selectAncestorLogicalIndex(9));
    HStringArray one;
    one.append("z");
    ASSERT_TRUE(names.setValue(HFnStringArrayData().create(one)));
    EXPECT_EQ(value("getAttr bodySkin.lockNotes[9].noteNames").toStringArray(), Strings({"z"}));
    EXPECT_EQ(value("getAttr bodySkin.lockNotes[4].noteNames").toStringArray(), Strings({"a", "b c"}));
    // A count of 0 empties the array, and undo restores both strings.
    ASSERT_TRUE(run("setAttr -type \"stringArray\" bodySkin.lockNotes[4].noteNames 0").ok);
    EXPECT_EQ(value("getAttr bodySkin.lockNotes[4].noteNames").toStringArray(), Strings{});
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("getAttr bodySkin.lockNotes[4].noteNames").toStringArray(), Strings({"a", "b c"}));

    // Refusals change nothing.
    const char* refused[] = {
        "getAttr bodySkin.lockedCellIndices[7].lockedLocalJoints[x]",
        "setAttr -type \"string\" bodySkin.lockedCellIndices[-1].lockedLocalJoints[0] \"a\"",
        "setAttr -type \"string\" bodySkin.lockedCellIndices[7].lockedLocalJoints \"a\"",
        "setAttr -type \"string\" bodySkin.lockedCellIndices[7].lockedLocalJoints[1] \"a\" \"b\"",
        "setAttr -type \"stringArray\" bodySkin.lockedCellIndices[7].lockedLocalJoints[1] 1 \"a\"",
        "setAttr -type \"stringArray\" bodySkin.lockNotes[4].noteNames 3 \"a\"",
        "setAttr bodySkin.lockNotes[4].noteText \"a\"",
        "connectAttr bodySkin.lockNotes[4].noteText bodySkin.lockedCellIndices[7].lockedLocalJoints[1]",
        "setAttr -l 1 bodySkin.lockedCellIndices[7].lockedLocalJoints[1]",
        "setAttr -l 1 -type \"string\" bodySkin.lockedCellIndices[7].lockedLocalJoints[1] \"y\"",
    };
    // After each refusal, the values set above ("x", {"a", "b c"} and "four") must read the same.
    for (const char* text : refused) {
        EXPECT_FALSE(run(text).ok) << text;
        EXPECT_EQ(get("lockedCellIndices[7].lockedLocalJoints[1]"), "x") << text;
        EXPECT_EQ(value("getAttr bodySkin.lockNotes[4].noteNames").toStringArray(), Strings({"a", "b c"})) << text;
        EXPECT_EQ(get("lockNotes[4].noteText"), "four") << text;
    }
    // A locked outer element keeps the strings inside it; its neighbours stay free.
    ASSERT_TRUE(run("setAttr -l 1 bodySkin.lockedCellIndices[7]").ok);
    EXPECT_FALSE(run("setAttr -type \"string\" bodySkin.lockedCellIndices[7].lockedLocalJoints[1] \"y\"").ok);
    EXPECT_FALSE(outer[1].child(0)[1].setValue(HString("y")));
    EXPECT_EQ(get("lockedCellIndices[7].lockedLocalJoints[1]"), "x");
    EXPECT_TRUE(run("setAttr -type \"string\" bodySkin.lockedCellIndices[3].lockedLocalJoints[1] \"y\"").ok);
    EXPECT_EQ(value("getAttr -l bodySkin.lockedCellIndices[7].lockedLocalJoints[1]").toString(), "1");
    EXPECT_EQ(value("getAttr -l bodySkin.lockedCellIndices[3].lockedLocalJoints[1]").toString(), "0");
    // Unlocked again so later use of the node is not blocked.
    ASSERT_TRUE(run("setAttr -l 0 bodySkin.lockedCellIndices[7]").ok);
    HPlug bad = fn.findPlug("lockedLocalJoints", false);
    // notes is not an ancestor of lockedLocalJoints, so selecting through it fails.
    EXPECT_FALSE(bad.selectAncestorLogicalIndex(1, notes));
    // The child of the unindexed outer plug is null, and so is position 5 when vertex 7 holds only
    // two inner elements.
    EXPECT_TRUE(outer.child(0).isNull());
    EXPECT_TRUE(outer[1].child(0)[5].isNull());
    // Removing an outer element with what is inside it: the scene's tests
    // (skin_test.cpp).
}

}  // namespace
}  // namespace hevra::testing
