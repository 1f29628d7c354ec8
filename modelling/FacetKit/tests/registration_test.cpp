// FacetKit loaded in the host: registration, the node types as host node
// types, and loading again in one process.
#include "FacetKitHost.h"

#include "FacetKitNodes.h"
#include "internal/TmeshData.h"

#include "scene/Hooks.h"

#include <dlfcn.h>

using namespace facetkit_test;
using namespace facetkit;

namespace {

using Registration = FacetKitHost;

// Looks a node up by name in the active scene. It exists because, in
// ACommandGivenANodeEditsItAndMakesNone, a local variable named node is in scope from its own
// initializer onward, so the fixture's node helper cannot be called there.
Node* node_(const std::string& name)
{
    return hevra::scene::Scene::active().findNode(name);
}

// Unloads the plug-in and clears the registration log before loading, so the log holds only this
// load's calls. It then keeps FacetKit's entries whose call starts with "register".
TEST_F(Registration, RegistersFourNodeTypesAndCommandsInOrder)
{
    // Load again from scratch so the registration log shows this load.
    std::string error;
    ASSERT_TRUE(hevra::engine::plugins().unload("FacetKit", &error)) << error;
    hevra::engine::clearRegistrations();
    load();
    std::vector<std::string> calls;
    for (const hevra::engine::RegistrationEntry& e : hevra::engine::registrations())
        if (e.plugin == "FacetKit" && e.call.rfind("register", 0) == 0) calls.push_back(e.call + " " + e.name);
    // All four node types register before any command. The command for polySubdFaceAny is named
    // polySubdivideFaceAny, and it registers last, after polyTriPatch.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "registerNode polyDigits", "registerNode polyDual", "registerNode polySubdFaceAny",
                         "registerNode polyTriPatch", "registerCommand polyDigits", "registerCommand polyDual",
                         "registerCommand polyTriPatch", "registerCommand polySubdivideFaceAny"}));
    // The record for the loaded plug-in carries the vendor, version and API version strings the
    // plug-in declared.
    hevra::engine::PluginRecord* p = hevra::engine::plugins().find("FacetKit");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->vendor, "Quorvane");
    EXPECT_EQ(p->version, "Version 8.0, unsupported - cut 201502261803");
    EXPECT_EQ(p->apiVersion, "201600");
}

// One expected row per node type. It holds the type name, the node type id, the numeric API type
// and its string, and the top-level attribute long names in the order the type lists them.
struct TypeRow {
    const char* type;
    unsigned id;
    int apiType;
    const char* apiTypeString;
    std::vector<std::string> attributes;
};

TEST_F(Registration, NodeTypesAreHostNodeTypes)
{
    // The three modifiers share API type 392 and kMidModifier and all take an inMesh. polyDigits
    // is the only creator and has no inMesh.
    const std::vector<TypeRow> table = {
        {"polySubdFaceAny", 0x50534641, 392, "kMidModifier", {"outMesh", "inMesh", "inputComponents", "divisions"}},
        {"polyDual", 0x50445541, 392, "kMidModifier", {"outMesh", "inMesh", "inputComponents", "nbSteps"}},
        {"polyDigits",
         0x50444947,
         428,
         "kPolyCreator",
         {"outMesh", "counter", "counterBlurRange", "blurFlicker", "numDigits", "dotPosition", "displayComma",
          "noLeadZero", "digitSpacing", "thickness", "segmentSpacing", "heightStretch", "slant"}},
        {"polyTriPatch",
         0x50547250,
         392,
         "kMidModifier",
         {"outMesh", "inMesh", "inputComponents", "divisions", "flatness", "tangent", "bulge", "hole"}},
    };
    for (const TypeRow& row : table) {
        SCOPED_TRACE(row.type);
        std::string name;
        // The second argument receives the command's result, which is the name createNode gave the
        // new node.
        ASSERT_TRUE(run(std::string("createNode ") + row.type, &name));
        Node* n = node(name);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->type->id, row.id);
        EXPECT_EQ(static_cast<int>(n->apiType()), row.apiType);
        // The host node's implementation must be a TdependNode for the framework calls below. A
        // null cast stops this row.
        auto* fn = dynamic_cast<TdependNode*>(n->impl);
        ASSERT_NE(fn, nullptr);
        EXPECT_STREQ(fn->apiTypeString(), row.apiTypeString);
        // nodeLabel hands back an owned string, which the unique_ptr frees at the end of each row.
        std::unique_ptr<Tstring> label(fn->nodeLabel());
        EXPECT_EQ(*label, row.type);
        // cast: the node itself for its own metaclass and its bases', null otherwise.
        EXPECT_EQ(fn->cast(fn->typeof()), fn);
        EXPECT_EQ(fn->cast(TdependNodeTmeta()), fn);
        // A metaclass from another of the four types must not match. polyDual's row is checked
        // against polyTriPatch, and every other row against polyDual, so the type is never tested
        // against itself.
        EXPECT_EQ(fn->cast(Tmetaclass::find(row.type == std::string("polyDual") ? "polyTriPatch" : "polyDual")),
                  nullptr);
        EXPECT_EQ(fn->nodeIffTag()->value, row.id);
        EXPECT_EQ(fn->nodeFlags() & TdependNode::kDefaultFlags, 0u);
        std::vector<std::string> attributes;
        // Attributes with a parent are children of a compound, so skipping them leaves the
        // top-level list the table names.
        for (const hevra::scene::Attribute* a : n->type->attributes)
            if (!a->parent) attributes.push_back(a->longName);
        EXPECT_EQ(attributes, row.attributes);
        // Every own attribute carries the framework's flag and text.
        const TnodeTypeAttributes* own = fn->typeAttributes();
        ASSERT_NE(own, nullptr);
        // Only numeric attributes are checked. Each must carry flags 0x80 and the text "n_"
        // followed by the type name.
        for (const auto& [a, handle] : own->handles)
            if (a->isNumeric()) {
                EXPECT_EQ(a->flags(), 0x80u) << a->name();
                EXPECT_EQ(a->text(), std::string("n_") + row.type) << a->name();
            }
        // The chain for an API type starts 1, 2, 4 and ends with the type itself.
        EXPECT_EQ(HObjBase::chain(row.apiType), (std::vector<int>{1, 2, 4, row.apiType}));
        EXPECT_EQ(TclassificationMgr::classification(row.type), "geometry");
    }
}

TEST_F(Registration, AttributesWorkWithTheAttributeCommands)
{
    std::string name = result("createNode polyDigits");
    ASSERT_EQ(name, "polyDigits1");
    // "nd" is the short name of numDigits, so both reads give the default 3.
    EXPECT_EQ(result("getAttr polyDigits1.numDigits"), "3");
    EXPECT_EQ(result("getAttr polyDigits1.nd"), "3");
    ASSERT_TRUE(run("setAttr polyDigits1.numDigits 25"));
    EXPECT_EQ(result("getAttr polyDigits1.numDigits"), "10");  // held at the maximum
    // Out-of-range values are clamped on set: 25 becomes the maximum 10, and -4 on dotPosition
    // becomes 0.
    ASSERT_TRUE(run("setAttr polyDigits1.dp -4"));
    EXPECT_EQ(result("getAttr polyDigits1.dotPosition"), "0");
    EXPECT_EQ(result("getAttr polyDigits1.slant"), "0.1");
    const std::string listed = result("listAttr polyDigits1");
    for (const char* a : {"counter", "counterBlurRange", "heightStretch", "outMesh"})
        EXPECT_NE(listed.find(a), std::string::npos) << a;
    // Once connected, nbSteps reads the counter's value through the connection, here 0.
    ASSERT_TRUE(run("createNode polyDual; connectAttr polyDigits1.counter polyDual1.nbSteps"));
    EXPECT_EQ(result("getAttr polyDual1.nbSteps"), "0");
}

TEST_F(Registration, ASecondUninitializeUnloadsNothing)
{
    hevra::engine::PluginRecord* p = hevra::engine::plugins().find("FacetKit");
    ASSERT_NE(p, nullptr);
    // The plug-in's own exit point, called while it is loaded.
    auto exit = reinterpret_cast<HStatus (*)(HObject)>(dlsym(p->handle, "uninitializePlugin"));
    ASSERT_NE(exit, nullptr);
    // shared_from_this requires the record to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    HObject object(p->shared_from_this());
    EXPECT_TRUE(exit(object));
    EXPECT_EQ(hevra::engine::findCommand("polyDual"), nullptr);  // the first call unloads
    // Called again after its own unload, the exit still reports success.
    EXPECT_TRUE(exit(object));                                   // the second unloads nothing
    // Unload and load again: everything back.
    std::string error;
    // The host's unload succeeds even after the plug-in's own exit has run, and the load that
    // follows registers the commands again.
    ASSERT_TRUE(hevra::engine::plugins().unload("FacetKit", &error)) << error;
    load();
    EXPECT_NE(hevra::engine::findCommand("polyDual"), nullptr);
}

// The mesh of a node's output plug, evaluated.
std::shared_ptr<const hevra::geometry::Mesh> evaluated(const std::string& plugName)
{
    // Failures in lookup or evaluation are non-fatal expectations, so the test goes on. The
    // returned pointer is whatever meshOfData makes of the value.
    auto& scene = hevra::scene::Scene::active();
    hevra::scene::PlugRef plug;
    std::string error;
    EXPECT_TRUE(scene.findPlug(plugName, &plug, &error)) << error;
    hevra::scene::PlugValue v;
    EXPECT_TRUE(scene.evaluate(plug, v, &error)) << error;
    return hevra::internal::meshOfData(v.data.data);
}

TEST_F(Registration, NodesEvaluateTheirMeshThroughConnections)
{
    // The digits' seven hexagons feed each modifier.
    ASSERT_TRUE(run("createNode polyDigits; createNode polySubdFaceAny; createNode polyTriPatch; createNode polyDual"));
    // One digits output feeds all three modifiers, so each result below is measured against the
    // same seven hexagons.
    ASSERT_TRUE(
        run("connectAttr polyDigits1.outMesh polySubdFaceAny1.inMesh; "
            "connectAttr polyDigits1.outMesh polyTriPatch1.inMesh; "
            "connectAttr polyDigits1.outMesh polyDual1.inMesh"));
    auto digits = evaluated("polyDigits1.outMesh");
    ASSERT_TRUE(digits);
    EXPECT_EQ(digits->numFaces(), 7);
    // 7 hexagons × 6 quads each = 42.
    EXPECT_EQ(evaluated("polySubdFaceAny1.outMesh")->numFaces(), 42);
    // 7 hexagons × 4 triangles × 4 small triangles = 112.
    EXPECT_EQ(evaluated("polyTriPatch1.outMesh")->numFaces(), 7 * 4 * 4);
    EXPECT_EQ(evaluated("polyDual1.outMesh")->numFaces(), 0);  // no inner vertex
    // Only the selected faces: the first two hexagons.
    ASSERT_TRUE(run("setAttr -type \"string\" polyTriPatch1.inputComponents \"f[0:1]\""));
    // Faces outside the group are dropped, leaving 2 hexagons × 16 = 32.
    EXPECT_EQ(evaluated("polyTriPatch1.outMesh")->numFaces(), 2 * 4 * 4);
    // A changed input is evaluated again downstream.
    ASSERT_TRUE(run("setAttr polyDigits1.counter 8"));
    // A counter of 8 gives 8 hexagons, which subdivide to 8 × 6 = 48 quads.
    EXPECT_EQ(evaluated("polySubdFaceAny1.outMesh")->numFaces(), 6 * 8);
    // Too large a patch: the input passes through, the host warns naming the node.
    ASSERT_TRUE(run("setAttr polyTriPatch1.divisions 100000"));
    // The 8 faces are the digits mesh passed through unchanged.
    EXPECT_EQ(evaluated("polyTriPatch1.outMesh")->numFaces(), 8);
    EXPECT_TRUE(warned("polyTriPatch1"));
    // Divisions 0 change nothing.
    ASSERT_TRUE(run("setAttr polySubdFaceAny1.divisions 0"));
    EXPECT_EQ(evaluated("polySubdFaceAny1.outMesh")->numFaces(), 8);
}

TEST_F(Registration, ACommandGivenANodeEditsItAndMakesNone)
{
    std::string name = result("createNode polyDual");
    // node_ is used here because the name node already refers to this variable.
    auto* node = dynamic_cast<TdependNode*>(node_(name)->impl);
    ASSERT_NE(node, nullptr);
    const size_t before = nodeCount();
    // Given a node, the command is in edit mode and targets that node without creating one. Given
    // null, it is not in edit mode and still creates nothing.
    TpolyDualCmd withNode(node);
    EXPECT_TRUE(withNode.editFlag());
    EXPECT_EQ(withNode.node(), node);
    EXPECT_EQ(nodeCount(), before);
    TpolyDualCmd fresh(nullptr);
    EXPECT_FALSE(fresh.editFlag());
    EXPECT_EQ(nodeCount(), before);
    // The framework's command flag word, result names and syntax.
    EXPECT_EQ(fresh.flagWord() & TbaseHistoryCmdBase::kFlagBit36, 0u);
    EXPECT_EQ(fresh.name(), "polyDual");
    TpolySubdFaceAnyCmd subdivide(nullptr);
    EXPECT_EQ(subdivide.flagWord() & TbaseHistoryCmdBase::kFlagBit36, 0u);
    EXPECT_EQ(subdivide.name(), "polySubdivideFaceAny");
    TpolyTriPatchCmd patch(nullptr);
    EXPECT_NE(patch.flagWord() & TbaseHistoryCmdBase::kFlagBit36, 0u);
    EXPECT_EQ(patch.requestedResultName(), "TriPatch");
    TpolyDigitsCmd digits(nullptr);
    EXPECT_EQ(digits.requestedResultName(), "Digits");
    EXPECT_TRUE(digits.commandSyntax()->flags.empty());
    EXPECT_TRUE(patch.commandSyntax()->flags.empty());
    EXPECT_EQ(patch.commandFlagValue(), 0);
    patch.setCommandFlagValue(5);
    // A value set on one instance is read back by a freshly made one, so the command flag value is
    // shared by every TpolyTriPatchCmd and stays 5 afterwards.
    EXPECT_EQ(TpolyTriPatchCmd(nullptr).commandFlagValue(), 5);
    EXPECT_EQ(digits.requirement(), subdivide.requirement());
}

TEST_F(Registration, AFailedRegistrationIsReportedAndReturned)
{
    std::string error;
    for (const char* call : {"HFnPlugin::registerNode", "HFnPlugin::registerCommand"}) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(hevra::engine::plugins().unload("FacetKit", &error)) << error;
        // The hook is armed on this registration call before loading, and the load is expected to
        // fail.
        hevra::hooks::arm(call, 2);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(hevra::engine::plugins().load("FacetKit", nullptr, &error));
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // Hooks are disarmed before the checks, so the clean load below is not affected.
        hevra::hooks::disarmAll();
        // Stripping the "HFnPlugin::" prefix leaves, for example, "registerNode", and the report
        // must contain "registerNode: ".
        const std::string name = std::string(call).substr(std::string("HFnPlugin::").size());
        EXPECT_NE(printed.find(name + ": "), std::string::npos) << printed;
        EXPECT_FALSE(hevra::engine::plugins().isLoaded("FacetKit"));
        // Nothing stays registered: a clean load works.
        load();
        EXPECT_NE(hevra::engine::findCommand("polySubdivideFaceAny"), nullptr);
        EXPECT_TRUE(run("createNode polyTriPatch; delete polyTriPatch1"));
    }
}

}  // namespace
