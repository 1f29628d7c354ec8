// End-to-end imports through the loaded kvxReader plug-in: the scene that
// comes out and the exact command texts the import runs.
#include "KvxHostFixture.h"

#include <hevra/HFnCamera.h>
#include <hevra/HFnMesh.h>
#include <hevra/HGlobal.h>

#include <cmath>

using namespace kvxhost;
using namespace kvxtest;

namespace {

const Strings kPlasticTexts = {
    "sets -renderable true -noSurfaceShader true -empty -name plasticSG",
    "defaultNavigation -force true -connectToExisting -source plastic -destination plasticSG",
};

Strings concat(std::initializer_list<Strings> parts)
{
    Strings out;
    for (const Strings& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Strings meshTexts(const std::string& group, const std::string& shape)
{
    return {"ls -sl", "polySoftEdge -a 180 -ch 0", "polyNormal -normalMode 0 -userNormalMode 0 -ch 0",
            "sets -edit -forceElement " + group + " " + shape};
}

TEST_F(KvxHostTest, OneTexturedTriangle)
{
    SceneSpec s;
    s.materials = {textured("mat", "tex.png")};
    s.meshes = {triangle("tri", "mat")};
    Ran r = import(file(kvxFile(s)));
    ASSERT_TRUE(r.ok) << r.error;

    EXPECT_EQ(importTexts(),
              concat({kPlasticTexts,
                      {"shadingNode -asTexture file", "connectAttr file1.outColor mat.color",
                       "setAttr -type \"string\" file1.fileTextureName \"tex.png\"",
                       "sets -renderable true -noSurfaceShader true -empty -name matSG",
                       "defaultNavigation -force true -connectToExisting -source mat -destination matSG"},
                      meshTexts("matSG", "triShape")}));

    // Shaders and groups: plastic always, the file's material with its texture.
    EXPECT_EQ(typeOf("plastic"), "phong");
    EXPECT_EQ(typeOf("plasticSG"), "shadingEngine");
    EXPECT_EQ(typeOf("mat"), "phong");
    EXPECT_EQ(typeOf("matSG"), "shadingEngine");
    EXPECT_EQ(typeOf("file1"), "file");
    EXPECT_EQ(text("file1.fileTextureName"), "tex.png");
    EXPECT_EQ(sourceOf("mat.color"), "file1.outColor");
    EXPECT_EQ(sourceOf("matSG.surfaceShader"), "mat.outColor");
    EXPECT_EQ(sourceOf("plasticSG.surfaceShader"), "plastic.outColor");
    EXPECT_EQ(numbers("mat.transparency"), (std::vector<double>{0, 0, 0}));

    // One transform for the file, one per object, the mesh below.
    EXPECT_EQ(parentOf("triShape"), "tri");
    EXPECT_EQ(parentOf("tri"), "transform1");
    EXPECT_EQ(parentOf("transform1"), "");
    const hevra::geometry::Mesh* m = meshOf("triShape");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->numVertices(), 3);
    ASSERT_EQ(m->numFaces(), 1);
    // A file point (x, y, z) ends as (-x, z, y); a file uv (u, v) as (u, v).
    EXPECT_EQ(m->point(0), HPoint(-1, 3, 2));
    EXPECT_EQ(m->point(2), HPoint(-7, 10, 8));
    const hevra::geometry::UVSet& uv = m->uvSet(m->currentUVSet());
    EXPECT_EQ(uv.u, (std::vector<float>{0.25f, 1, 0}));
    EXPECT_EQ(uv.v, (std::vector<float>{0.5f, 0, 1}));
    EXPECT_EQ(uv.faceVertexUV, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m->countSmoothEdges(), 3);
    EXPECT_EQ(numbers("triShape.softEdgeCount"), (std::vector<double>{3}));
    EXPECT_EQ(faceGroups("triShape"), (Strings{"matSG"}));
    // The last selection is the mesh's faces.
    HStringArray selected;
    HGlobal::executeCommand("ls -sl", selected);
    ASSERT_EQ(selected.length(), 1u);
    EXPECT_EQ(selected[0], "triShape.f[0]");
}

TEST_F(KvxHostTest, WithoutMaterialsEveryMeshJoinsPlastic)
{
    SceneSpec s;
    s.meshes = {triangle("a"), triangle("b")};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    EXPECT_EQ(importTexts(),
              concat({kPlasticTexts, meshTexts("plasticSG", "aShape"), meshTexts("plasticSG", "bShape")}));
    EXPECT_EQ(faceGroups("aShape"), (Strings{"plasticSG"}));
    EXPECT_EQ(faceGroups("bShape"), (Strings{"plasticSG"}));
}

// Faces (0 1 2), (3 3 5) and (2 3 4): the middle one is dropped; V counts
// vertex 5 all the same. Groups name faces by their number in the file.
MeshSpec degenerate(std::vector<FaceGroup> groups)
{
    MeshSpec m;
    m.name = "obj";
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}};
    m.faces = {{0, 1, 2, 0}, {3, 3, 5, 0}, {2, 3, 4, 0}};
    m.groups = std::move(groups);
    return m;
}

TEST_F(KvxHostTest, OneGroupIsAssignedThroughTheModifierOnly)
{
    SceneSpec s;
    s.materials = {namedMaterial("red")};
    s.meshes = {degenerate({{"red", {0, 1, 2}}})};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    const hevra::geometry::Mesh* m = meshOf("objShape");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numVertices(), 6);
    EXPECT_EQ(m->numFaces(), 2);
    EXPECT_EQ(m->allFaceVertices(), (std::vector<int>{0, 1, 2, 2, 3, 4}));
    EXPECT_EQ(hevra::engine::idleQueueSize(), 0u);
    Strings texts = importTexts();
    Strings tail(texts.end() - 4, texts.end());
    EXPECT_EQ(tail, meshTexts("redSG", "objShape"));
    EXPECT_EQ(faceGroups("objShape"), (Strings{"redSG", "redSG"}));
}

TEST_F(KvxHostTest, TwoGroupsAreAssignedAgainOnIdle)
{
    SceneSpec s;
    s.materials = {namedMaterial("red"), namedMaterial("blue")};
    // The first group lists the dropped face and a face beyond the file's.
    s.meshes = {degenerate({{"red", {0, 1, 7}}, {"blue", {2}}})};
    std::string path = file(kvxFile(s));

    // Through the translator itself, so that the idle queue can be seen
    // before it runs (`file -import` runs it).
    std::unique_ptr<HPxFileTranslator> reader = hevra::engine::makeTranslator("KVX");
    ASSERT_TRUE(reader);
    HFileObject f;
    f.setRawFullName(HString(path));
    ASSERT_TRUE(reader->readFile(f, "", HPxFileTranslator::importAccessMode));
    reader.reset();
    EXPECT_EQ(faceGroups("objShape"), (Strings{"redSG", "redSG"}));
    ASSERT_EQ(hevra::engine::idleQueueSize(), 2u);
    Strings texts;
    for (const auto& e : hevra::engine::journal()) texts.push_back(e.text);
    Strings tail(texts.end() - 2, texts.end());
    EXPECT_EQ(tail, (Strings{"ls -sl", "ls -sl"}));

    hevra::engine::clearJournal();
    EXPECT_EQ(hevra::engine::runIdleQueue(), 2u);
    texts.clear();
    for (const auto& e : hevra::engine::journal()) texts.push_back(e.text);
    EXPECT_EQ(texts, (Strings{"sets -edit -forceElement redSG objShape.f[0]",
                              "sets -edit -forceElement blueSG objShape.f[1]"}));
    EXPECT_EQ(faceGroups("objShape"), (Strings{"redSG", "blueSG"}));
}

TEST_F(KvxHostTest, HiddenObjectIsHidden)
{
    SceneSpec s;
    s.meshes = {triangle("ghost")};
    s.meshes[0].hidden = true;
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    Strings texts = importTexts();
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[2], "hide ghostShape");
    EXPECT_EQ(numbers("ghostShape.visibility"), (std::vector<double>{0}));
    EXPECT_EQ(numbers("ghost.visibility"), (std::vector<double>{1}));
}

TEST_F(KvxHostTest, TwoMaterialsWithOneName)
{
    SceneSpec s;
    MaterialSpec first = namedMaterial("dup"), second = namedMaterial("dup");
    first.hasDiffuse = true;
    first.diffuse[1] = first.diffuse[2] = 0;
    second.texture = "second.png";
    s.materials = {first, second};
    s.meshes = {triangle("t")};  // no group: the file's first material
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    // The list holds the file's materials in reverse order: the second one
    // comes first and keeps the name; the first is renamed.
    EXPECT_EQ(importTexts(),
              concat({kPlasticTexts,
                      {"shadingNode -asTexture file", "connectAttr file1.outColor dup.color",
                       "setAttr -type \"string\" file1.fileTextureName \"second.png\"",
                       "sets -renderable true -noSurfaceShader true -empty -name dupSG",
                       "defaultNavigation -force true -connectToExisting -source dup -destination dupSG",
                       "sets -renderable true -noSurfaceShader true -empty -name dup1SG",
                       "defaultNavigation -force true -connectToExisting -source dup1 -destination dup1SG"},
                      meshTexts("dup1SG", "tShape")}));
    EXPECT_EQ(numbers("dup1.color"), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(sourceOf("dup1SG.surfaceShader"), "dup1.outColor");
}

TEST_F(KvxHostTest, UnnamedMaterialMeansTheDefaultGroup)
{
    SceneSpec s;
    MaterialSpec unnamed;
    unnamed.hasName = false;
    s.materials = {unnamed};
    s.meshes = {triangle("t")};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    EXPECT_EQ(importTexts(), concat({kPlasticTexts, meshTexts("initialShadingGroup", "tShape")}));
    EXPECT_EQ(namesOfType("phong"), (Strings{"plastic"}));
    EXPECT_EQ(faceGroups("tShape"), (Strings{"initialShadingGroup"}));
}

// A file with a camera object at `position` looking at `target` (file space).
std::vector<uint8_t> cameraFile(Vec3 position, Vec3 target, float bank = 0)
{
    KvxWriter w;
    start(w);
    writeCamera(w, "shot", position, target, bank, 35);
    finish(w);
    return w.bytes();
}

// The camera shape below the transform named after the file's camera.
HObject shotCamera()
{
    hevra::scene::Node* t = hevra::scene::Scene::active().findNode("shot");
    std::vector<hevra::scene::Node*> shapes = hevra::scene::shapesOf(t);
    if (shapes.size() != 1 || shapes[0]->type->name != "camera") {
        ADD_FAILURE() << "no camera below \"shot\"";
        return HObject();
    }
    return shapes[0]->handle();
}

TEST_F(KvxHostTest, CameraLooksAtItsTargetWithWorldUp)
{
    ASSERT_TRUE(import(file(cameraFile({3, -10, 2}, {3, 0, 2}, 25))).ok);
    EXPECT_EQ(importTexts(), kPlasticTexts);
    EXPECT_EQ(typeOf("shot"), "transform");
    HFnCamera cam(shotCamera());
    // File (x, y, z) ends as (-x, z, y).
    EXPECT_TRUE(cam.eyePoint(HSpace::spaceWorld).isEquivalent(HPoint(-3, 2, -10), 1e-9));
    EXPECT_TRUE(cam.viewDirection(HSpace::spaceWorld).isEquivalent(HVector(0, 0, 1), 1e-9));
    // No roll, whatever bank the file gives.
    EXPECT_TRUE(cam.upDirection(HSpace::spaceWorld).isEquivalent(HVector(0, 1, 0), 1e-9));
    EXPECT_NEAR(cam.centerOfInterest(), 10.0, 1e-9);
    EXPECT_EQ(cam.farClippingPlane(), 100000.0);
}

TEST_F(KvxHostTest, CameraLookingStraightDownTakesMinusZAsUp)
{
    ASSERT_TRUE(import(file(cameraFile({0, 0, 10}, {0, 0, 0}))).ok);
    HFnCamera cam(shotCamera());
    EXPECT_TRUE(cam.eyePoint(HSpace::spaceWorld).isEquivalent(HPoint(0, 10, 0), 1e-9));
    EXPECT_TRUE(cam.viewDirection(HSpace::spaceWorld).isEquivalent(HVector(0, -1, 0), 1e-9));
    EXPECT_TRUE(cam.upDirection(HSpace::spaceWorld).isEquivalent(HVector(0, 0, -1), 1e-9));
}

TEST_F(KvxHostTest, CameraWhoseEyeIsItsTargetIsPlacedButNotAimed)
{
    ASSERT_TRUE(import(file(cameraFile({1, 2, 3}, {1, 2, 3}))).ok);
    HFnCamera cam(shotCamera());
    EXPECT_TRUE(cam.eyePoint(HSpace::spaceWorld).isEquivalent(HPoint(-1, 3, 2), 1e-9));
    EXPECT_TRUE(cam.viewDirection(HSpace::spaceWorld).isEquivalent(HVector(0, 0, -1), 1e-9));
    EXPECT_EQ(cam.farClippingPlane(), 100000.0);
}

TEST_F(KvxHostTest, SameFileTwiceMakesTwoIndependentSets)
{
    SceneSpec s;
    s.materials = {textured("mat", "tex.png")};
    s.meshes = {triangle("tri", "mat")};
    std::string path = file(kvxFile(s));
    ASSERT_TRUE(import(path).ok);
    ASSERT_TRUE(import(path).ok);
    EXPECT_EQ(namesOfType("phong"), (Strings{"plastic", "mat", "plastic1", "mat1"}));
    EXPECT_EQ(namesOfType("shadingEngine"),
              (Strings{"initialShadingGroup", "plasticSG", "matSG", "plastic1SG", "mat1SG"}));
    EXPECT_EQ(namesOfType("mesh"), (Strings{"triShape", "tri1Shape"}));
    EXPECT_EQ(faceGroups("triShape"), (Strings{"matSG"}));
    EXPECT_EQ(faceGroups("tri1Shape"), (Strings{"mat1SG"}));
    EXPECT_EQ(sourceOf("mat1.color"), "file2.outColor");
    EXPECT_EQ(text("file2.fileTextureName"), "tex.png");
}

// The texture file name is free text: it reaches fileTextureName as it is
// and cannot end the command text it travels in.
TEST_F(KvxHostTest, TextureNameIsStoredVerbatimAndRunsNothing)
{
    const std::string evil = "x\"; delete plastic; \"";
    SceneSpec s;
    s.materials = {textured("mat", evil)};
    s.meshes = {triangle("tri", "mat")};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    EXPECT_EQ(text("file1.fileTextureName"), evil);
    EXPECT_EQ(typeOf("plastic"), "phong");
    Strings texts = importTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "setAttr -type \"string\" file1.fileTextureName \"x\\\"; delete plastic; \\\"\""),
              texts.end());
}

// Object and material names pass through the naming rule.
TEST_F(KvxHostTest, NamesFromTheFileBecomeWords)
{
    SceneSpec s;
    s.materials = {namedMaterial("my mat;x")};
    s.meshes = {triangle("1 obj|a", "my mat;x")};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    EXPECT_EQ(typeOf("my_mat_x"), "phong");
    EXPECT_EQ(typeOf("_1_obj_a"), "transform");
    EXPECT_EQ(faceGroups("_1_obj_aShape"), (Strings{"my_mat_xSG"}));
}

TEST_F(KvxHostTest, FacesBeyondTheVertexListAreDropped)
{
    SceneSpec s;
    MeshSpec m = triangle("t");
    m.faces = {{0, 1, 65535, 0}, {0, 1, 2, 0}};
    m.groups = {{"", {0, 1}}};
    s.meshes = {m};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    const hevra::geometry::Mesh* mesh = meshOf("tShape");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->numVertices(), 3);
    EXPECT_EQ(mesh->numFaces(), 1);
    EXPECT_EQ(mesh->numEdges(), 3);
}

// A mesh whose faces all go is not made, and nothing after it acts on the
// mesh made before it.
TEST_F(KvxHostTest, MeshWithoutFacesIsSkipped)
{
    SceneSpec s;
    MeshSpec bad = triangle("bad");
    bad.faces = {{0, 1, 65535, 0}, {1, 1, 2, 0}};
    MeshSpec empty = triangle("empty");
    empty.vertices.clear();
    s.meshes = {triangle("good"), bad, empty};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    EXPECT_EQ(importTexts(), concat({kPlasticTexts, meshTexts("plasticSG", "goodShape")}));
    EXPECT_EQ(namesOfType("mesh"), (Strings{"goodShape"}));
    // The objects' transforms are still made and named.
    EXPECT_EQ(typeOf("bad"), "transform");
    EXPECT_EQ(typeOf("empty"), "transform");
}

TEST_F(KvxHostTest, UvsShorterThanTheVerticesAreNotUsed)
{
    SceneSpec s;
    MeshSpec m = triangle("t");
    m.uvs.pop_back();
    s.meshes = {m};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    const hevra::geometry::Mesh* mesh = meshOf("tShape");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->numFaces(), 1);
    EXPECT_TRUE(mesh->uvSet(0).u.empty());
    EXPECT_FALSE(mesh->uvSet(0).hasAssignments());
}

TEST_F(KvxHostTest, MeshWithoutUvsHasNone)
{
    SceneSpec s;
    MeshSpec m = triangle("t");
    m.uvs.clear();
    s.meshes = {m};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    ASSERT_NE(meshOf("tShape"), nullptr);
    EXPECT_TRUE(meshOf("tShape")->uvSet(0).u.empty());
}

// A mesh whose largest vertex index is 7 gets 8 points, used or not.
TEST_F(KvxHostTest, UnusedPointsBelowTheLargestIndexAreKept)
{
    SceneSpec s;
    MeshSpec m;
    m.name = "t";
    for (int i = 0; i < 10; ++i) m.vertices.push_back({float(i), 0, 0});
    m.faces = {{0, 7, 3, 0}};
    s.meshes = {m};
    ASSERT_TRUE(import(file(kvxFile(s))).ok);
    ASSERT_NE(meshOf("tShape"), nullptr);
    EXPECT_EQ(meshOf("tShape")->numVertices(), 8);
}

}  // namespace

namespace {

// Host calls that fail: the builder never lets commands meant for one mesh
// act on another, and a material without its shader sends its meshes to the
// default group.
class KvxFailingHost : public KvxHostTest {
protected:
    void TearDown() override
    {
        hevra::hooks::disarmAll();
        KvxHostTest::TearDown();
    }
};

TEST_F(KvxFailingHost, MeshThatCannotBeMadeQueuesNothing)
{
    SceneSpec s;
    s.meshes = {triangle("a"), triangle("b")};
    std::string path = file(kvxFile(s));
    hevra::hooks::arm("HFnMesh::create", 2);
    ASSERT_TRUE(import(path).ok);
    EXPECT_EQ(importTexts(), concat({kPlasticTexts, meshTexts("plasticSG", "aShape")}));
    EXPECT_EQ(namesOfType("mesh"), (Strings{"aShape"}));
}

TEST_F(KvxFailingHost, SelectionThatCannotBeMadeLeavesTheSelectionAlone)
{
    SceneSpec s;
    s.meshes = {triangle("a"), triangle("b")};
    std::string path = file(kvxFile(s));
    hevra::hooks::arm("HFnSingleIndexedComponent::create", 2);
    ASSERT_TRUE(import(path).ok);
    // For b only the assignment by name runs: nothing acts on a's faces,
    // which are still the selection.
    EXPECT_EQ(importTexts(), concat({kPlasticTexts,
                                     meshTexts("plasticSG", "aShape"),
                                     {"ls -sl", "sets -edit -forceElement plasticSG bShape"}}));
    EXPECT_EQ(meshOf("bShape")->countSmoothEdges(), 0);
    EXPECT_EQ(faceGroups("bShape"), (Strings{"plasticSG"}));
}

TEST_F(KvxFailingHost, MaterialWithoutItsShaderUsesTheDefaultGroup)
{
    SceneSpec s;
    s.materials = {textured("mat", "tex.png")};
    s.meshes = {triangle("tri", "mat")};
    std::string path = file(kvxFile(s));
    hevra::hooks::arm("HFnPhongShader::create", 2);
    ASSERT_TRUE(import(path).ok);
    EXPECT_EQ(importTexts(), concat({kPlasticTexts, meshTexts("initialShadingGroup", "triShape")}));
    EXPECT_EQ(namesOfType("file"), Strings{});
}

}  // namespace
