// The splineCaster plug-in loaded in the host: registration, the node's
// projection through connections (normalize, groups, failures, the upstream
// mesh left alone, closest points against a dense search), and the border
// cut command on selections.
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"
#include "engine/Selection.h"
#include "geometry/Mesh.h"
#include "scene/Attribute.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/Hooks.h"
#include "scene/MeshData.h"
#include "scene/MeshShape.h"
#include "scene/NodeSampler.h"
#include "scene/NodeType.h"
#include "scene/Scene.h"

#include <hevra/HFnData.h>
#include <hevra/HFnNurbsSurface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using hevra::lang::Value;
using hevra::scene::Node;
using Strings = std::vector<std::string>;
namespace engine = hevra::engine;
namespace scene = hevra::scene;
namespace geometry = hevra::geometry;

// The outcome of one script run: success as a bool, the returned value and the error text.
struct Ran {
    bool ok = false;
    Value result;
    std::string error;
};

// Loads the plug-in once per suite; each test starts from a reset session with an empty message
// log and journal, and TearDown disarms every failure hook so none carries into the next test.
class SplineCasterHost : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        engine::setMessageEcho(false);
        load();
    }
    static void load()
    {
        // Loads only when needed, since several tests unload the plug-in and call this to restore
        // it.
        if (!engine::plugins().isLoaded("splineCaster")) {
            std::string error;
            ASSERT_TRUE(engine::plugins().load("splineCaster", nullptr, &error)) << error;
        }
    }

protected:
    void SetUp() override
    {
        // The reset comes first and the clears after it, so anything the reset logs does not reach
        // the test's checks.
        engine::resetSession();
        engine::clearMessages();
        engine::clearJournal();
    }
    void TearDown() override
    {
        hevra::hooks::disarmAll();
        engine::resetSession();
    }

    static Ran run(const std::string& text, bool undo = true)
    {
        engine::TextOutcome o = engine::runText(text, "t", false, undo);
        return Ran{static_cast<bool>(o.status), o.result, o.error};
    }
    static void must(const std::string& text)
    {
        Ran r = run(text);
        // An ASSERT in a helper returns only from the helper: the calling test goes on after a
        // failed command, with the failure recorded.
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
    }
    static Node* node(const std::string& name) { return scene::Scene::active().findNode(name); }
    static const geometry::Mesh& shapeMesh(const std::string& shape)
    {
        // Assumes the shape exists and is a mesh shape; the mesh comes back by reference, so it
        // reflects later edits.
        return scene::MeshShapeNode::of(node(shape))->mesh();
    }

    // Evaluates a plug; the mesh it gives (null on failure) and the status.
    static std::shared_ptr<geometry::Mesh> evaluate(const std::string& plugName, HStatus* status = nullptr)
    {
        scene::Scene& sc = scene::Scene::active();
        scene::PlugRef plug;
        // EXPECT rather than ASSERT, so an unknown plug is reported and evaluation still runs on
        // an empty plug reference.
        EXPECT_TRUE(sc.findPlug(plugName, &plug)) << plugName;
        scene::PlugValue v;
        // The status is reported before any check on the data, so callers can test failures.
        HStatus st = sc.evaluate(plug, v);
        if (status) *status = st;
        scene::MeshDataRecord* d = scene::meshDataOf(v.data.data);
        // Null either when evaluation fails or when the value carries no mesh data.
        return st && d ? d->mesh : nullptr;
    }

    // The uv of face-vertex k of face f in the current set.
    static std::pair<float, float> uvAt(const geometry::Mesh& m, int f, int k)
    {
        const geometry::UVSet& set = m.uvSet(m.currentUVSet());
        // faceOffset(f) + k indexes the flattened face-vertex list; a negative uv id means no uv,
        // returned as NaN so any comparison against it fails.
        const int id = set.faceVertexUV[static_cast<size_t>(m.faceOffset(f) + k)];
        if (id < 0) return {NAN, NAN};
        return {set.u[static_cast<size_t>(id)], set.v[static_cast<size_t>(id)]};
    }

    // A 4 x 2 grid of quads over a flat surface of 4 x 2 patches (both 4
    // wide and 2 deep, centred on the origin) feeding a splineCasterNode.
    static void makeFlatSetup(int degree = 3)
    {
        // Both are 4 wide and 2 deep with one quad or one patch per unit, so the mesh vertices
        // line up with the patch corners.
        must("meshPlane -w 4 -h 2 -sx 4 -sy 2 -n grid");
        must("surfacePlane -w 4 -h 2 -u 4 -v 2 -d " + std::to_string(degree) + " -n sheet");
        must("createNode splineCasterNode -n caster");
        must("connectAttr gridShape.outMesh caster.inMesh");
        must("connectAttr sheetShape.worldSurface caster.inSurface");
    }
};

// ---------------------------------------------------------------------------
// Registration

TEST_F(SplineCasterHost, RegistersTheNodeThenTheCommand)
{
    std::string error;
    ASSERT_TRUE(engine::plugins().unload("splineCaster", &error)) << error;
    // Clears the record so that only the registrations of this reload are compared, in call order.
    engine::clearRegistrations();
    load();
    std::vector<std::string> calls;
    for (const engine::RegistrationEntry& e : engine::registrations())
        if (e.plugin == "splineCaster" && e.call.rfind("register", 0) == 0)
            calls.push_back(e.call + " " + e.name + " " + std::to_string(e.id));
    // The node id 0x107040 is listed in decimal; the command has no id and shows 0.
    EXPECT_EQ(calls, (Strings{"registerNode splineCasterNode 1077312", "registerCommand polyMapCutFacesBorder 0"}));
    // The plug-in record keeps the vendor, version and API version strings passed at load.
    engine::PluginRecord* p = engine::plugins().find("splineCaster");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vendor, "Corlen|Stelvane Support Plugin");
    EXPECT_EQ(p->version, "4.5");
    EXPECT_EQ(p->apiVersion, "201600");
}

TEST_F(SplineCasterHost, AttributesAsRegistered)
{
    const scene::NodeType* type = scene::registry().find("splineCasterNode");
    ASSERT_NE(type, nullptr);
    struct Row {
        const char* longName;
        const char* shortName;
        scene::AttrKind kind;
        int dataType;
        double defaultValue;
        bool writable, readable, storable, keyable;
    };
    const std::vector<Row> rows = {
        {"inMesh", "inm", scene::AttrKind::typed, HFnData::dataMesh, 0, true, false, true, false},
        {"inSurface", "ins", scene::AttrKind::typed, HFnData::dataNurbsSurface, 0, true, false, true, false},
        {"outMesh", "outm", scene::AttrKind::typed, HFnData::dataMesh, 0, false, true, false, false},
        {"normalize", "n", scene::AttrKind::enumeration, 0, 0, true, true, true, false},
        {"groupId", "gid", scene::AttrKind::numeric, 0, -1, true, false, true, false},
    };
    std::vector<const scene::Attribute*> own;
    // Top-level attributes only, in the order initialize added them; child attributes are skipped.
    for (const scene::Attribute* a : type->attributes)
        if (!a->parent) own.push_back(a);
    // Five attributes, the count initialize adds.
    ASSERT_EQ(own.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const scene::Attribute* a = own[i];
        SCOPED_TRACE(r.longName);
        EXPECT_EQ(a->longName, r.longName);
        EXPECT_EQ(a->shortName, r.shortName);
        EXPECT_EQ(a->kind, r.kind);
        if (r.kind == scene::AttrKind::typed)
            EXPECT_EQ(a->dataType, r.dataType);
        else
            EXPECT_EQ(a->defaultValue, r.defaultValue);
        EXPECT_EQ(a->writable, r.writable);
        EXPECT_EQ(a->readable, r.readable);
        EXPECT_EQ(a->storable, r.storable);
        EXPECT_EQ(a->keyable, r.keyable);
    }
    // own[3] is normalize, with its two enum fields.
    EXPECT_EQ(own[3]->fields, (std::vector<std::pair<std::string, short>>{{"off", 0}, {"on", 1}}));
    // Every input affects outMesh, and nothing else.
    for (size_t i = 0; i < own.size(); ++i) {
        std::vector<int> expected;
        // Each input, meaning every slot except outMesh at index 2, affects only outMesh; outMesh
        // affects nothing.
        if (i != 2) expected.push_back(own[2]->slot);
        EXPECT_EQ(type->affects[static_cast<size_t>(own[i]->slot)], expected) << own[i]->longName;
    }
}

TEST_F(SplineCasterHost, AFailedNodeRegistrationSkipsTheCommand)
{
    std::string error;
    ASSERT_TRUE(engine::plugins().unload("splineCaster", &error)) << error;
    engine::clearRegistrations();
    // Makes the first registerNode call fail, so initializePlugin returns before it registers the
    // command.
    hevra::hooks::arm("HFnPlugin::registerNode", 1);
    ::testing::internal::CaptureStderr();
    // Loading reports failure, and the perror text from initializePlugin reaches standard error.
    EXPECT_FALSE(engine::plugins().load("splineCaster", nullptr, &error));
    const std::string err = ::testing::internal::GetCapturedStderr();
    hevra::hooks::disarmAll();
    EXPECT_NE(err.find("registerNode"), std::string::npos) << err;
    for (const engine::RegistrationEntry& e : engine::registrations()) EXPECT_NE(e.call, "registerCommand") << e.name;
    EXPECT_EQ(engine::findCommand("polyMapCutFacesBorder"), nullptr);
    // Reloading with the hook disarmed brings the command back for later tests.
    load();
    EXPECT_NE(engine::findCommand("polyMapCutFacesBorder"), nullptr);
}

// A typed attribute the host refuses: its text on standard error, the load
// fails, and nothing of the plug-in stays registered.
TEST_F(SplineCasterHost, AFailedAttributeFailsTheLoad)
{
    const std::vector<std::pair<int, std::string>> rows = {
        {1, "failed create inMesh attribute"},
        {2, "failed create inSurface attribute"},
        {3, "failed create outMesh attribute"},
    };
    for (const auto& [nth, text] : rows) {
        SCOPED_TRACE(text);
        std::string error;
        ASSERT_TRUE(engine::plugins().unload("splineCaster", &error)) << error;
        // The nth typed create fails: 1 is inMesh, 2 is inSurface and 3 is outMesh, matching the
        // order in initialize.
        hevra::hooks::arm("HFnTypedAttribute::create", nth);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(engine::plugins().load("splineCaster", nullptr, &error));
        const std::string err = ::testing::internal::GetCapturedStderr();
        hevra::hooks::disarmAll();
        // Each failure prints its own message, and neither the command nor the node type stays
        // registered.
        EXPECT_NE(err.find(text), std::string::npos) << err;
        EXPECT_EQ(engine::findCommand("polyMapCutFacesBorder"), nullptr);
        EXPECT_EQ(scene::registry().find("splineCasterNode"), nullptr);
        // Reloads each round so the next row starts from a loaded plug-in that it can unload.
        load();
    }
}

// ---------------------------------------------------------------------------
// The node

TEST_F(SplineCasterHost, NormalizeOffAndOn)
{
    makeFlatSetup();
    // A vertex at (x, z) lies over the parameters (x + 2, 1 - z); the grid's
    // middle vertex, at the origin, over (2, 1).
    for (int normalize : {0, 1}) {
        SCOPED_TRACE(normalize);
        // Changing normalize dirties outMesh, so the next evaluation recomputes.
        must("setAttr caster.normalize " + std::to_string(normalize));
        auto out = evaluate("caster.outMesh");
        ASSERT_NE(out, nullptr);
        for (int f = 0; f < out->numFaces(); ++f)
            for (int k = 0; k < out->faceSize(f); ++k) {
                const HPoint& p = out->point(out->faceVertices(f)[k]);
                // The expected parameters of the vertex: a vertex at (1, -1) expects (3, 2),
                // normalized to (0.75, 1) by dividing by the 4 and 2 patches.
                const double u = p.x + 2.0, v = 1.0 - p.z;
                auto [uu, vv] = uvAt(*out, f, k);
                EXPECT_NEAR(uu, normalize ? u / 4.0 : u, 1e-5) << f << " " << k;
                EXPECT_NEAR(vv, normalize ? v / 2.0 : v, 1e-5) << f << " " << k;
                // The middle vertex is checked for exact values, not just within the tolerance.
                if (std::fabs(p.x) < 1e-9 && std::fabs(p.z) < 1e-9) {
                    EXPECT_EQ(std::make_pair(uu, vv),
                              normalize ? std::make_pair(0.5f, 0.5f) : std::make_pair(2.0f, 1.0f));
                }
            }
    }
}

TEST_F(SplineCasterHost, GroupIdChoosesTheFaces)
{
    makeFlatSetup();
    // Object group 0 holds faces 1 and 6 of the grid.
    ASSERT_TRUE(scene::edit::writeMesh(
        node("gridShape"),
        [](geometry::Mesh& mesh) {
            geometry::MeshAccess::groups(mesh).push_back(geometry::ObjectGroup{0, {1, 6}});
            return true;
        },
        false));
    must("setAttr gridShape.intermediate 0");  // touch the shape so the graph reads it again
    // A copy taken before any projection: the unchosen faces must keep exactly these uvs.
    const geometry::Mesh before = shapeMesh("gridShape");
    for (int group : {-1, 0}) {
        SCOPED_TRACE(group);
        must("setAttr caster.groupId " + std::to_string(group));
        auto out = evaluate("caster.outMesh");
        ASSERT_NE(out, nullptr);
        for (int f = 0; f < out->numFaces(); ++f) {
            // Group -1 projects every face; group 0 projects only faces 1 and 6.
            const bool projected = group < 0 || f == 1 || f == 6;
            for (int k = 0; k < out->faceSize(f); ++k) {
                const HPoint& p = out->point(out->faceVertices(f)[k]);
                auto uv = uvAt(*out, f, k);
                auto kept = uvAt(before, f, k);
                if (projected) {
                    EXPECT_NEAR(uv.first, p.x + 2.0, 1e-5) << f;
                    EXPECT_NEAR(uv.second, 1.0 - p.z, 1e-5) << f;
                } else {
                    // Exact equality: compute leaves the upstream uvs of faces outside the group
                    // untouched.
                    EXPECT_EQ(uv, kept) << f;
                }
            }
        }
    }
}

TEST_F(SplineCasterHost, TheUpstreamMeshNeverChanges)
{
    makeFlatSetup();
    const geometry::Mesh& shown = shapeMesh("gridShape");
    // Copies of the shape's uvs before evaluation; shown is a reference and would follow any
    // change.
    const std::vector<float> u = shown.uvSet(0).u, v = shown.uvSet(0).v;
    const std::vector<int> ids = shown.uvSet(0).faceVertexUV;
    auto upstream = evaluate("gridShape.outMesh");
    auto out = evaluate("caster.outMesh");
    ASSERT_NE(out, nullptr);
    // The node's output is a different mesh object from the upstream one and has different uvs,
    // while the shape and a fresh upstream evaluation keep the original uvs.
    EXPECT_NE(out.get(), upstream.get());
    EXPECT_NE(out->uvSet(0).u, u);
    const geometry::Mesh& after = shapeMesh("gridShape");
    EXPECT_EQ(after.uvSet(0).u, u);
    EXPECT_EQ(after.uvSet(0).v, v);
    EXPECT_EQ(after.uvSet(0).faceVertexUV, ids);
    // A fresh upstream evaluation also still gives the original uvs.
    auto again = evaluate("gridShape.outMesh");
    EXPECT_EQ(again->uvSet(0).u, u);
}

TEST_F(SplineCasterHost, ClosestPointsAgreeWithADenseSearch)
{
    // A bicubic surface of 3 x 3 patches, curved, under a tilted grid.
    std::string text = "surfaceFromPoints -degree 3 3 -n hill";
    // Clamped knots from 0 to 3 in both directions with 6 x 6 points: the same 0 to 3 span that
    // the dense search below samples.
    for (double k : {0, 0, 0, 1, 2, 3, 3, 3}) text += " -knotsU " + std::to_string(k);
    for (double k : {0, 0, 0, 1, 2, 3, 3, 3}) text += " -knotsV " + std::to_string(k);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            text += " -point " + std::to_string(i * 0.6 - 1.5) + " " +
                    std::to_string(0.8 * std::sin(i * 1.1) * std::cos(j * 0.9)) + " " + std::to_string(1.5 - j * 0.6);
    must(text);
    must("meshPlane -w 2.6 -h 2.6 -sx 9 -sy 9 -n grid");
    must("setAttr grid.translate 0.1 0.7 -0.05");
    must("setAttr grid.rotate 20 0 10");
    must("createNode splineCasterNode -n caster");
    // Mesh data carries no transform: the world mesh goes in.
    must("connectAttr gridShape.worldOutMesh caster.inMesh");
    must("connectAttr hillShape.worldSurface caster.inSurface");
    // The output carries world positions, so vertex points compare directly with surface points.
    auto out = evaluate("caster.outMesh");
    ASSERT_NE(out, nullptr);
    HFnNurbsSurface fn(node("hillShape")->handle());
    // 601 x 601 samples, 0.005 apart in each parameter, for a brute-force nearest distance.
    const int dense = 600;
    std::vector<HPoint> grid;
    for (int i = 0; i <= dense; ++i)
        for (int j = 0; j <= dense; ++j) {
            HPoint p;
            // Parameters step from 0 to 3 inclusive in both directions.
            fn.getPointAtParam(3.0 * i / dense, 3.0 * j / dense, p);
            grid.push_back(p);
        }
    auto dist = [](const HPoint& a, const HPoint& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    int checked = 0;
    // Every 7th of the 81 faces: 12 faces of 4 vertices, giving 48 checks, above the 40 required
    // below.
    for (int f = 0; f < out->numFaces(); f += 7)
        for (int k = 0; k < out->faceSize(f); ++k) {
            const HPoint p = out->point(out->faceVertices(f)[k]);
            auto [u, v] = uvAt(*out, f, k);
            HPoint on;
            fn.getPointAtParam(u, v, on);
            double brute = HUGE_VAL;
            for (const HPoint& g : grid) brute = std::min(brute, dist(g, p));
            // The projected point may be no farther from the vertex than the nearest sample, with
            // 1e-4 of slack for the sampling and the query tolerance.
            EXPECT_LE(dist(on, p), brute + 1e-4) << f << " " << k;
            ++checked;
        }
    EXPECT_GT(checked, 40);
}

TEST_F(SplineCasterHost, FailuresWriteTheirTextAndFail)
{
    must("createNode splineCasterNode -n caster");
    must("meshPlane -n grid");
    struct Row {
        const char* name;
        std::string setup;
        std::string text;
    };
    // Setups accumulate: each row keeps the connections and settings of the rows before it.
    const std::vector<Row> rows = {
        {"no mesh", "", "error with mesh input data\n"},
        {"no surface", "connectAttr gridShape.outMesh caster.inMesh", "error with nurbs surface input data\n"},
        {"a missing group",
         "surfacePlane -n sheet; connectAttr sheetShape.worldSurface caster.inSurface; "
         "setAttr caster.groupId 5",
         "error\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // An empty setup means the bare node, with nothing connected.
        if (!r.setup.empty()) must(r.setup);
        ::testing::internal::CaptureStderr();
        HStatus st;
        auto out = evaluate("caster.outMesh", &st);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Failure shows as a false status and no mesh, with the message on standard error.
        EXPECT_FALSE(st);
        EXPECT_EQ(out, nullptr);
        EXPECT_NE(err.find(r.text), std::string::npos) << err;
    }
    // The closest point refused: the same text path, through failure injection.
    must("setAttr caster.groupId -1");
    // The third closestPoint call is made to fail after two successful queries, so the failure
    // comes in the middle of compute.
    hevra::hooks::arm("HFnNurbsSurface::closestPoint", 3);
    ::testing::internal::CaptureStderr();
    HStatus st;
    evaluate("caster.outMesh", &st);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(st);
    EXPECT_NE(err.find("error getting closest point on nurbs surface\n"), std::string::npos) << err;
}

TEST_F(SplineCasterHost, APlugOtherThanOutMeshIsNotComputed)
{
    makeFlatSetup();
    // normalize is an input, so compute is asked for a plug it does not handle.
    for (const char* plug : {"normalize"}) {
        std::string error;
        auto sampler = scene::NodeSampler::prepare(node("caster"), plug, &error);
        ASSERT_NE(sampler, nullptr) << error;
        auto scratch = sampler->makeScratch();
        EXPECT_EQ(sampler->run(*scratch), HStatus::statusUnknownParameter);
        // The refusal leaves outMesh dirty in the scratch data.
        EXPECT_FALSE(scratch->isClean(sampler->slot("outMesh")));
    }
    // The scene's outMesh is still to be computed, and computes.
    EXPECT_NE(evaluate("caster.outMesh"), nullptr);
}

// ---------------------------------------------------------------------------
// The border cut

class BorderCut : public SplineCasterHost {
protected:
    // The texts the command ran.
    static Strings cutTexts()
    {
        Strings out;
        // Keeps only the host polyMapCut calls the command issued, not the command's own journal
        // entry, which shares the prefix.
        for (const engine::JournalEntry& e : engine::journal())
            if (e.text.rfind("polyMapCut", 0) == 0 && e.text.rfind("polyMapCutFacesBorder", 0) != 0)
                out.push_back(e.text);
        return out;
    }
    static std::string edgesText(const std::string& name, const std::vector<int>& edges)
    {
        // Builds the text the command is expected to issue, one name.e[id] item per edge.
        std::string t = "polyMapCut";
        for (int e : edges) t += " " + name + ".e[" + std::to_string(e) + "]";
        return t;
    }
    static std::vector<int> faceEdges(const std::string& shape, int f)
    {
        const geometry::Mesh& m = shapeMesh(shape);
        // The face's edge ids, in the mesh's own order.
        return std::vector<int>(m.faceEdges(f), m.faceEdges(f) + m.faceSize(f));
    }
};

TEST_F(BorderCut, TextsForSelections)
{
    must("meshPlane -w 2 -h 2 -sx 2 -sy 2 -n plane");
    must("meshCube -n box");
    must("meshPlane -n other");
    const std::vector<int> f0 = faceEdges("planeShape", 0), f1 = faceEdges("planeShape", 1);
    // Edges of face 0 or face 1 but not both: 4 + 4 minus the shared edge counted from each side
    // leaves 6.
    std::vector<int> pair;
    for (int e : f0)
        if (std::find(f1.begin(), f1.end(), e) == f1.end()) pair.push_back(e);
    for (int e : f1)
        if (std::find(f0.begin(), f0.end(), e) == f0.end()) pair.push_back(e);
    // Two adjacent quads share exactly one edge.
    ASSERT_EQ(pair.size(), 6u);
    struct Row {
        const char* name;
        std::string select;
        Strings texts;
    };
    // A closed cube has no border, which gives a bare "polyMapCut"; a non-face item ahead of the
    // faces stops any cut, while one after them still leaves the earlier mesh's cut.
    const std::vector<Row> rows = {
        {"one quad", "select -r plane.f[0]", {edgesText("plane", f0)}},
        {"two quads sharing an edge", "select -r plane.f[0:1]", {edgesText("plane", pair)}},
        {"every face of a closed mesh", "select -r box.f[0:5]", {"polyMapCut"}},
        {"two meshes",
         "select -r plane.f[0]; select -add other.f[0]",
         {edgesText("plane", f0), edgesText("other", faceEdges("otherShape", 0))}},
        {"an object before the faces", "select -r other; select -add plane.f[0]", {}},
        {"an object after the faces", "select -r plane.f[0]; select -add other", {edgesText("plane", f0)}},
        {"a vertex selection", "select -r plane.vtx[0]; select -add plane.f[0]", {}},
        {"an edge selection", "select -r plane.e[0]; select -add plane.f[0]", {}},
        {"nothing selected", "select -cl", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Selects, then clears the journal, so that only the command's own calls are read back.
        must(r.select);
        engine::clearJournal();
        // Each run must succeed even when it issues no cut.
        Ran ran = run("polyMapCutFacesBorder");
        EXPECT_TRUE(ran.ok) << ran.error;
        EXPECT_EQ(cutTexts(), r.texts);
    }
    // The closed mesh's empty border: "polyMapCut" alone cut nothing.
    const size_t uvs = shapeMesh("boxShape").uvSet(0).u.size();
    must("select -r box.f[0:5]");
    must("polyMapCutFacesBorder");
    // The bare call on the closed cube adds no uvs.
    EXPECT_EQ(shapeMesh("boxShape").uvSet(0).u.size(), uvs);
}

TEST_F(BorderCut, SelectedFacesBecomeTheirOwnIslandAndUndoLeavesTheCut)
{
    // A 3 x 3 grid: face 4 is the middle quad, with neighbours on every side.
    must("meshPlane -w 3 -h 3 -sx 3 -sy 3 -n plane");
    const int before = static_cast<int>(shapeMesh("planeShape").uvSet(0).u.size());
    must("select -r plane.f[4]");
    must("polyMapCutFacesBorder");
    const geometry::Mesh& m = shapeMesh("planeShape");
    const int after = static_cast<int>(m.uvSet(0).u.size());
    EXPECT_EQ(after, before + 4);  // the middle quad's corners are split off
    // No uv of the middle face is used by another face.
    const std::vector<int>& ids = m.uvSet(0).faceVertexUV;
    // None of face 4's four uvs may appear on any other face.
    for (int k = 0; k < 4; ++k) {
        const int id = ids[static_cast<size_t>(m.faceOffset(4) + k)];
        for (int f = 0; f < m.numFaces(); ++f)
            if (f != 4)
                for (int j = 0; j < m.faceSize(f); ++j) {
                    // No other face's face-vertex may point at this uv id.
                    EXPECT_NE(ids[static_cast<size_t>(m.faceOffset(f) + j)], id);
                }
    }
    must("undo");
    // Undoing the command keeps the split uvs: the count stays at after.
    EXPECT_EQ(static_cast<int>(shapeMesh("planeShape").uvSet(0).u.size()), after);
    // Redo must also succeed.
    must("redo");
}

}  // namespace
