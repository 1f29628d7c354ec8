// The DAG, meshes, cameras, components, selection lists and shading groups
// through the SDK function sets.
#include "scene/BuiltinNodes.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "testing/SessionFixture.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/SdkAccess.h"
#include "scene/Shading.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnCamera.h>
#include <hevra/HFnMesh.h>
#include <hevra/HFnPhongShader.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnTransform.h>
#include <hevra/HGlobal.h>
#include <hevra/HQuaternion.h>
#include <hevra/HSelectionList.h>
#include <hevra/HTransformationMatrix.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace hevra::scene;

namespace {

// Used for quarter and half turns, and at 698 as a field of view the camera has to refuse.
constexpr double kPi = 3.14159265358979323846;

class DagTest : public hevra::testing::SessionTest {
protected:
    // Every DagTest works on the session's active scene, through the SDK function sets and the
    // edit functions.
    static Scene& scene() { return Scene::active(); }

    // A quad and a triangle: 5 points, 2 faces.
    static HObject makeMesh(const HObject& parent = HObject::kNullObj, HFnMesh* fnOut = nullptr)
    {
        HPointArray p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
        HIntArray counts = {4, 3}, ids = {0, 1, 2, 3, 1, 4, 2};
        HFnMesh fn;
        HStatus st;
        // Face 0 (0,1,2,3) and face 1 (1,4,2) share the edge 1-2, so 4 + 3 - 1 = 6 edges and 7
        // face vertices. With a null parent the call returns the new transform; with a given
        // parent it returns the shape.
        HObject o = fn.create(5, 2, p, counts, ids, parent, &st);
        EXPECT_TRUE(st);
        // The function set is left on the shape, so callers can read the shape's own name and
        // path.
        if (fnOut) *fnOut = fn;
        return o;
    }
};

TEST(TransformMath, PartsSurviveTheMatrix)
{
    HTransformationMatrix x;
    x.setTranslation(HVector(1, -2, 3));
    const double r[3] = {0.3, -1.1, 2.0}, s[3] = {2, 0.5, 3}, h[3] = {0.1, -0.2, 0.3};
    x.setEulerXYZ(r);
    x.setScale(s);
    x.setShear(h);
    // Built from the composed matrix alone, so each of the reads below has to recover its part by
    // taking that matrix apart.
    HTransformationMatrix back(x.asMatrix());
    EXPECT_TRUE(back.asMatrix().isEquivalent(x.asMatrix(), 1e-12));
    double s2[3], h2[3], r2[3];
    back.getScale(s2);
    back.getShear(h2);
    back.getEulerXYZ(r2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(s2[i], s[i], 1e-12);
        EXPECT_NEAR(h2[i], h[i], 1e-12);
        EXPECT_NEAR(r2[i], r[i], 1e-12);
    }
    EXPECT_TRUE(back.getTranslation().isEquivalent(HVector(1, -2, 3)));
}

TEST(TransformMath, QuaternionsMultiplyInTheOrderTheyApply)
{
    HQuaternion a(0.7, HVector(1, 2, 3)), b(-1.3, HVector(0, 1, -1));
    // Points are row vectors, so a point times A*B applies A first; the quaternion product has to
    // follow the same order.
    EXPECT_TRUE((a * b).asMatrix().isEquivalent(a.asMatrix() * b.asMatrix(), 1e-12));
    // A quarter turn about z takes x to y (points are row vectors).
    HPoint p = HPoint(1, 0, 0) * HQuaternion(kPi / 2, HVector::zAxis).asMatrix();
    EXPECT_TRUE(p.isEquivalent(HPoint(0, 1, 0), 1e-12));
    // Built from two directions, the rotation takes the first to the second; 421 checks opposite
    // directions, where any half turn about a perpendicular axis would do.
    HQuaternion turn(HVector(1, 0, 0), HVector(0, 0, -1));
    EXPECT_TRUE((HPoint(1, 0, 0) * turn.asMatrix()).isEquivalent(HPoint(0, 0, -1), 1e-12));
    HQuaternion half(HVector(1, 0, 0), HVector(-1, 0, 0));
    EXPECT_TRUE((HPoint(1, 0, 0) * half.asMatrix()).isEquivalent(HPoint(-1, 0, 0), 1e-12));
}

TEST(TransformMath, SpacesOfTheEditingCalls)
{
    HTransformationMatrix x;
    x.rotateBy(HQuaternion(kPi / 2, HVector::zAxis), HSpace::spaceTransform);
    // Object space moves along the turned x axis; transform space does not.
    x.addTranslation(HVector(1, 0, 0), HSpace::spaceObject);
    // After the quarter turn about z, an object-space step of (1,0,0) lands on (0,1,0).
    EXPECT_TRUE(x.getTranslation().isEquivalent(HVector(0, 1, 0), 1e-12));
    x.addTranslation(HVector(1, 0, 0), HSpace::spaceTransform);
    // A transform-space step is not turned, so (0,1,0) + (1,0,0) = (1,1,0).
    EXPECT_TRUE(x.getTranslation().isEquivalent(HVector(1, 1, 0), 1e-12));
    // An object-space rotation applies before the present one.
    HTransformationMatrix y;
    HQuaternion qx(kPi / 2, HVector::xAxis), qz(kPi / 2, HVector::zAxis);
    y.rotateBy(qz, HSpace::spaceObject);
    y.rotateBy(qx, HSpace::spaceObject);
    // The second object-space rotation goes before the first, so the result is qx times qz and not
    // qz times qx.
    EXPECT_TRUE(y.asMatrix().isEquivalent(qx.asMatrix() * qz.asMatrix(), 1e-12));
    const double twice[3] = {2, 2, 2};
    y.addScale(twice, HSpace::spaceObject);
    y.addScale(twice, HSpace::spaceObject);
    double s[3];
    y.getScale(s);
    // Object-space scales multiply: 2 * 2 = 4 on each axis.
    EXPECT_EQ(s[0], 4.0);
}

TEST_F(DagTest, EveryNewSceneHasTheDefaultShadingGroup)
{
    ASSERT_NE(scene().findNode("initialShadingGroup"), nullptr);
    EXPECT_EQ(scene().findNode("initialShadingGroup")->type->name, "shadingEngine");
    edit::clearScene();
    // clearScene makes the default group again.
    ASSERT_NE(scene().findNode("initialShadingGroup"), nullptr);
}

TEST_F(DagTest, MeshUnderANewTransformOrAGivenOne)
{
    HFnMesh fn;
    HObject made = makeMesh(HObject::kNullObj, &fn);
    HFnDependencyNode t(made);
    // With no parent, the new transform is named mesh1 and its shape mesh1Shape.
    EXPECT_EQ(t.name(), "mesh1");
    EXPECT_TRUE(made.hasFn(HFn::typeTransform));
    EXPECT_EQ(fn.name(), "mesh1Shape");
    EXPECT_EQ(fn.fullPathName(), "|mesh1|mesh1Shape");
    EXPECT_EQ(fn.numVertices(), 5);
    EXPECT_EQ(fn.numPolygons(), 2);
    EXPECT_EQ(fn.numEdges(), 6);
    EXPECT_EQ(fn.numFaceVertices(), 7);
    HIntArray verts;
    ASSERT_TRUE(fn.getPolygonVertices(1, verts));
    EXPECT_EQ(verts, (HIntArray{1, 4, 2}));
    std::vector<double> counts;
    // The stored faceCount attribute holds the same 2 faces the function set reports.
    readNumbers(scene().findNode("mesh1Shape"), "faceCount", counts);
    EXPECT_EQ(counts, std::vector<double>{2});

    HFnTransform group;
    HObject g = group.create();
    HObject shape = makeMesh(g);
    EXPECT_TRUE(shape.hasFn(HFn::typeMesh));
    // Under a given transform, the shape takes that transform's name with Shape added.
    EXPECT_EQ(HFnDependencyNode(shape).name(), "transform1Shape");
    // A path ends at the shape; its transform is the one above.
    HDagPath path = HDagPath::getAPathTo(shape);
    EXPECT_EQ(path.fullPathName(), "|transform1|transform1Shape");
    // The length counts both the transform and the shape.
    EXPECT_EQ(path.length(), 2u);
    EXPECT_EQ(HFnDependencyNode(path.transform()).name(), "transform1");
    HDagPath up = HDagPath::getAPathTo(g);
    // Extending the path to the transform down to its only shape gives the same path that was
    // built from the shape.
    ASSERT_TRUE(up.extendToShape());
    EXPECT_EQ(up, path);
    // Function sets of shapes take the transform above one shape.
    HFnMesh viaTransform(g);
    EXPECT_EQ(viaTransform.name(), "transform1Shape");
}

// A path to a transform answers hasFn for the one shape below it that has
// the function set (a hidden intermediate mesh not counted), and function
// sets attach to that shape; with none or two such shapes it answers no.
TEST_F(DagTest, APathToATransformAnswersForItsOneShape)
{
    HFnTransform group;
    HObject g = group.create();
    const HDagPath path = HDagPath::getAPathTo(g);
    EXPECT_FALSE(path.hasFn(HFn::typeMesh));  // no shape
    EXPECT_TRUE(path.hasFn(HFn::typeTransform));
    HObject shown = makeMesh(g);
    EXPECT_TRUE(path.hasFn(HFn::typeMesh));
    EXPECT_TRUE(path.hasFn(HFn::typeTransform));
    EXPECT_FALSE(path.hasFn(HFn::typeCamera));
    HObject hidden = makeMesh(g);
    // With two visible meshes it is not clear which one is meant, so the answer is no.
    EXPECT_FALSE(path.hasFn(HFn::typeMesh));  // two meshes
    ASSERT_TRUE(HFnDependencyNode(hidden).findPlug("intermediate").setValue(true));
    // The intermediate mesh no longer counts, so the path again stands for the first mesh, and the
    // function set attaches to it (515).
    EXPECT_TRUE(path.hasFn(HFn::typeMesh));
    HStatus st;
    HFnMesh fn(path, &st);
    ASSERT_TRUE(st);
    EXPECT_EQ(fn.object(), shown);
}

TEST_F(DagTest, BadMeshInputCreatesNothing)
{
    size_t before = scene().nodes().size();
    HPointArray p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Vertex id 3 is out of range with only three points.
    HIntArray counts = {3}, bad = {0, 1, 3};
    HFnMesh fn;
    HStatus st;
    EXPECT_TRUE(fn.create(3, 1, p, counts, bad, HObject::kNullObj, &st).isNull());
    EXPECT_FALSE(st);
    HIntArray two = {2};
    // A face of two vertices is refused.
    EXPECT_TRUE(fn.create(3, 1, p, two, HIntArray{0, 1}, HObject::kNullObj, &st).isNull());
    // A vertex count of 4 with three points given is refused.
    EXPECT_TRUE(fn.create(4, 1, p, counts, HIntArray{0, 1, 2}, HObject::kNullObj, &st).isNull());
    // None of the failed calls leaves a node behind.
    EXPECT_EQ(scene().nodes().size(), before);
}

TEST_F(DagTest, UvsAndSoftEdgesThroughTheFunctionSet)
{
    HFnMesh fn;
    makeMesh(HObject::kNullObj, &fn);
    HFloatArray u = {0, 1, 1, 0, 2}, v = {0, 0, 1, 1, 0};
    ASSERT_TRUE(fn.setUVs(u, v));
    // Six UV ids for seven face vertices do not match the counts, so nothing is assigned.
    EXPECT_FALSE(fn.assignUVs(HIntArray{4, 3}, HIntArray{0, 1, 2, 3, 1, 4}));
    ASSERT_TRUE(fn.assignUVs(HIntArray{4, 3}, HIntArray{0, 1, 2, 3, 1, 4, 2}));
    int id = -1;
    ASSERT_TRUE(fn.getPolygonUVid(1, 1, id));
    // The second corner of face 1 (vertex 4) takes UV id 4.
    EXPECT_EQ(id, 4);
    EXPECT_EQ(fn.numUVs(), 5);
    EXPECT_EQ(fn.currentUVSetName(), "map1");
    // Edge 1 starts hard.
    EXPECT_FALSE(fn.isEdgeSmooth(1));
    ASSERT_TRUE(fn.setEdgeSmoothing(1));
    EXPECT_TRUE(fn.isEdgeSmooth(1));
    // The mesh has 6 edges, so edge 99 is refused.
    EXPECT_FALSE(fn.setEdgeSmoothing(99));
}

TEST_F(DagTest, DeletingATransformTakesItsShapeAndFreesTheNames)
{
    HObject first = makeMesh();
    makeMesh();
    Node* t = liveNode(first);
    // Deleting the transform also takes the shape below it, and both names become free.
    ASSERT_TRUE(edit::deleteNode(t));
    EXPECT_EQ(scene().findNode("mesh1"), nullptr);
    EXPECT_EQ(scene().findNode("mesh1Shape"), nullptr);
    ASSERT_NE(scene().findNode("mesh2Shape"), nullptr);
    // The smallest free suffix is used again.
    HObject again = makeMesh();
    // Suffix 1 is free again while mesh2 still exists, so the new mesh takes mesh1.
    EXPECT_EQ(HFnDependencyNode(again).name(), "mesh1");
}

TEST_F(DagTest, TransformsInWorldSpace)
{
    HFnTransform parent;
    HObject p = parent.create();
    const double two[3] = {2, 2, 2};
    parent.setScale(two);
    parent.setTranslation(HVector(10, 0, 0), HSpace::spaceTransform);
    HFnTransform child;
    child.create(p);
    ASSERT_TRUE(child.setTranslation(HVector(12, 4, 0), HSpace::spaceWorld));
    // Parent scale 2 and translate (10,0,0): the world point (12,4,0) maps to ((12-10)/2, 4/2, 0)
    // = (1,2,0) under the parent.
    EXPECT_TRUE(child.getTranslation(HSpace::spaceTransform).isEquivalent(HVector(1, 2, 0), 1e-12));
    EXPECT_TRUE(child.getTranslation(HSpace::spaceWorld).isEquivalent(HVector(12, 4, 0), 1e-12));
    HMatrix world = child.dagPath().inclusiveMatrix();
    EXPECT_TRUE((HPoint(0, 0, 0) * world).isEquivalent(HPoint(12, 4, 0), 1e-12));
    // Row 3 of the local matrix holds the translation, so its y is the local 2, not the world 4.
    EXPECT_EQ(child.transformationMatrix()[3][1], 2.0);
}

TEST_F(DagTest, WorldMatricesFollowEveryChangeAboveTheShape)
{
    // World matrices are kept between reads; each change that moves the
    // shape is seen by the next read: a value set on a transform above it,
    // a value that comes in through a connection, a new parent, a
    // connection made and removed.
    HFnTransform top, driver, other;
    HObject topObject = top.create();
    HObject driverObject = driver.create();
    HObject otherObject = other.create();
    HObject mesh = makeMesh(topObject);
    Node* topNode = liveNode(topObject);
    Node* shape = shapesOf(liveNode(mesh))[0];
    auto origin = [&] { return HPoint(0, 0, 0) * worldMatrix(shape); };
    EXPECT_EQ(origin(), HPoint(0, 0, 0));

    top.setTranslation(HVector(1, 2, 3), HSpace::spaceTransform);
    EXPECT_EQ(origin(), HPoint(1, 2, 3));

    PlugRef from, to;
    ASSERT_TRUE(scene().findPlug(liveNode(driverObject), "translate", &from));
    ASSERT_TRUE(scene().findPlug(topNode, "translate", &to));
    ASSERT_TRUE(edit::connect(from, to));
    // Once connected, the driver's translate (still zero) replaces top's own (1,2,3), so the
    // origin goes back to zero.
    EXPECT_EQ(origin(), HPoint(0, 0, 0));
    driver.setTranslation(HVector(-4, 0, 0), HSpace::spaceTransform);
    EXPECT_EQ(origin(), HPoint(-4, 0, 0));

    other.setTranslation(HVector(0, 10, 0), HSpace::spaceTransform);
    ASSERT_TRUE(edit::setParent(topNode, liveNode(otherObject)));
    // The new parent at (0,10,0) plus the driven (-4,0,0) gives (-4,10,0).
    EXPECT_EQ(origin(), HPoint(-4, 10, 0));
    ASSERT_TRUE(edit::disconnect(from, to));
    driver.setTranslation(HVector(7, 0, 0), HSpace::spaceTransform);
    // After the disconnection, the driver's new value no longer reaches top.
    EXPECT_NE(origin(), HPoint(7, 10, 0));
    ASSERT_TRUE(edit::setParent(topNode, nullptr));
    top.setTranslation(HVector(0, 0, 5), HSpace::spaceTransform);
    // Without a parent, top's own translate alone places the shape.
    EXPECT_EQ(origin(), HPoint(0, 0, 5));
}

TEST_F(DagTest, KeptResultsHearChangesMadeOutsideTheDag)
{
    // World matrices and the shapes that names stand for are kept between
    // reads. A value set on a node outside the DAG reaches them through
    // connections (a shader's colour drives a transform's translate and a
    // shape's intermediate flag); so does the undo of that value.
    HObject mesh = makeMesh();
    Node* top = liveNode(mesh);
    Node* shape = shapesOf(top)[0];
    Node* drive = nullptr;
    ASSERT_TRUE(edit::createNode("lambert", "drive", &drive));
    PlugRef color, colorR, translate, intermediate;
    ASSERT_TRUE(scene().findPlug(drive, "color", &color));
    ASSERT_TRUE(scene().findPlug(drive, "colorR", &colorR));
    ASSERT_TRUE(scene().findPlug(top, "translate", &translate));
    ASSERT_TRUE(scene().findPlug(shape, "intermediate", &intermediate));
    const double zero[3] = {0, 0, 0}, moved[3] = {1, 2, 3};
    // The colour starts at zero, so both connections begin with translate at the origin and the
    // intermediate flag off.
    ASSERT_TRUE(edit::setNumbers(color, zero, 3));
    ASSERT_TRUE(edit::connect(color, translate));
    ASSERT_TRUE(edit::connect(colorR, intermediate));
    auto origin = [&] { return HPoint(0, 0, 0) * worldMatrix(shape); };
    auto shapeNamed = [](const std::string& text) -> Node* {
        HObject node, component;
        bool isComponent = false;
        return resolveComponentName(text, node, component, isComponent, nullptr) && isComponent ? liveNode(node)
                                                                                                : nullptr;
    };
    EXPECT_EQ(origin(), HPoint(0, 0, 0));
    EXPECT_EQ(shapeNamed("mesh1.f[1]"), shape);

    EditRecord record;
    {
        RecordingScope recording(&record);
        // Recorded, so that the undo at 660 has a step that puts the colour back.
        ASSERT_TRUE(edit::setNumbers(color, moved, 3));
    }
    EXPECT_EQ(origin(), HPoint(1, 2, 3));
    // colorR is now 1, which makes the transform's only mesh intermediate, so the component name
    // finds no mesh.
    EXPECT_EQ(shapeNamed("mesh1.f[1]"), nullptr) << "its one mesh is intermediate now";

    std::string error;
    ASSERT_TRUE(record.undo(error)) << error;
    // Restoring the colour through the undo moves the kept world matrix and name result back as
    // well.
    EXPECT_EQ(origin(), HPoint(0, 0, 0));
    EXPECT_EQ(shapeNamed("mesh1.f[1]"), shape);
}

struct UpCase {
    // One row: the camera's view and the up it is asked for, and the up it has to report.
    const char* what;
    HVector view, up, expectedUp;
};

TEST_F(DagTest, CameraUpWhenItIsParallelToTheView)
{
    // An up that is parallel to the view, or zero, is replaced: looking straight down gives -z,
    // straight up gives +z, and horizontal views fall back to +y. A tilted up keeps only its part
    // across the view: (0,1,1) against (0,0,-1) gives (0,1,0).
    const std::vector<UpCase> table = {
        {"level", {0, 0, -1}, {0, 1, 0}, {0, 1, 0}},      {"straight down", {0, -1, 0}, {0, 1, 0}, {0, 0, -1}},
        {"straight up", {0, 1, 0}, {0, 1, 0}, {0, 0, 1}}, {"up along the view", {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},
        {"no up", {1, 0, 0}, {0, 0, 0}, {0, 1, 0}},       {"tilted up", {0, 0, -1}, {0, 1, 1}, {0, 1, 0}},
    };
    for (const UpCase& c : table) {
        // A new camera for each row, so no row depends on the one before.
        HFnCamera cam;
        cam.create();
        ASSERT_TRUE(cam.set(HPoint(1, 2, 3), c.view, c.up, 0.8, 1.5)) << c.what;
        EXPECT_TRUE(cam.viewDirection(HSpace::spaceWorld).isEquivalent(c.view.normal(), 1e-12)) << c.what;
        EXPECT_TRUE(cam.upDirection(HSpace::spaceWorld).isEquivalent(c.expectedUp, 1e-12)) << c.what;
        EXPECT_TRUE(cam.eyePoint(HSpace::spaceWorld).isEquivalent(HPoint(1, 2, 3), 1e-12)) << c.what;
        EXPECT_NEAR(cam.horizontalFieldOfView(), 0.8, 1e-12) << c.what;
        EXPECT_NEAR(cam.aspectRatio(), 1.5, 1e-12) << c.what;
    }
}

TEST_F(DagTest, CameraRefusesWhatItCannotMean)
{
    HFnCamera cam;
    HObject t = cam.create();
    EXPECT_EQ(HFnDependencyNode(t).name(), "camera1");
    ASSERT_TRUE(cam.setEyePoint(HPoint(0, 0, 5), HSpace::spaceWorld));
    HMatrix before = cam.dagPath().inclusiveMatrix();
    // A centre of interest at the eye itself gives no direction and is refused.
    EXPECT_EQ(cam.setCenterOfInterestPoint(HPoint(0, 0, 5), HSpace::spaceWorld), HStatus::statusInvalidParameter);
    // A zero view, a field of view of pi and an aspect ratio of 0 are each refused.
    EXPECT_FALSE(cam.set(HPoint(), HVector(0, 0, 0), HVector::yAxis, 0.8, 1.5));
    EXPECT_FALSE(cam.set(HPoint(), HVector(0, 0, -1), HVector::yAxis, kPi, 1.5));
    EXPECT_FALSE(cam.set(HPoint(), HVector(0, 0, -1), HVector::yAxis, 0.8, 0));
    // None of the refused calls moved the camera.
    EXPECT_EQ(cam.dagPath().inclusiveMatrix(), before);
    ASSERT_TRUE(cam.setCenterOfInterestPoint(HPoint(3, 0, 1), HSpace::spaceWorld));
    // From the eye (0,0,5) to (3,0,1): sqrt(9 + 16) = 5.
    EXPECT_NEAR(cam.centerOfInterest(), 5.0, 1e-12);
    EXPECT_TRUE(cam.centerOfInterestPoint(HSpace::spaceWorld).isEquivalent(HPoint(3, 0, 1), 1e-12));
}

TEST_F(DagTest, ComponentsAndSelectionLists)
{
    HFnMesh fn;
    makeMesh(HObject::kNullObj, &fn);
    HSelectionList list;
    ASSERT_TRUE(list.add("mesh1.f[1]"));
    ASSERT_TRUE(list.add("mesh1Shape.vtx[0:2]"));
    // mesh1 has only faces 0 and 1.
    EXPECT_FALSE(list.add("mesh1.f[2]"));
    EXPECT_EQ(list.add("nothing"), HStatus::statusNotFound);
    HFnSingleIndexedComponent c;
    HObject faces = c.create(HFn::typeComponent546);
    c.addElement(1);
    c.addElement(0);
    c.addElement(1);
    // Duplicates are kept: three elements, in the order they were added.
    EXPECT_EQ(c.elementCount(), 3);
    EXPECT_EQ(c.element(1), 0);
    ASSERT_TRUE(list.add(fn.dagPath(), faces));
    HFnSingleIndexedComponent all;
    HObject complete = all.create(HFn::typeMeshFaceComponent);
    // A complete component stands for every face, written out below as f[0:1].
    all.setComplete(true);
    ASSERT_TRUE(list.add(fn.dagPath(), complete));
    HStringArray names;
    list.getSelectionStrings(names);
    EXPECT_EQ(names,
              (HStringArray{"mesh1Shape.f[1]", "mesh1Shape.vtx[0:2]", "mesh1Shape.f[0:1]", "mesh1Shape.f[0:1]"}));
    HDagPath path;
    HObject comp;
    ASSERT_TRUE(list.getDagPath(2, path, comp));
    EXPECT_EQ(comp, faces);
    // Merging adds to the component of the same kind.
    HSelectionList merged;
    merged.add("mesh1.f[0]");
    HFnSingleIndexedComponent one;
    HObject second = one.create(HFn::typeMeshFaceComponent);
    one.addElement(1);
    // With the merge flag, a component of the same path and kind joins the entry already in the
    // list, so the list keeps one entry.
    merged.add(fn.dagPath(), second, true);
    EXPECT_EQ(merged.length(), 1u);
    merged.getSelectionStrings(names);
    EXPECT_EQ(names, (HStringArray{"mesh1Shape.f[0:1]"}));
    // The active selection.
    ASSERT_TRUE(HGlobal::setActiveSelectionList(merged));
    HSelectionList active;
    HGlobal::getActiveSelectionList(active);
    EXPECT_EQ(active.length(), 1u);
    HSelectionList extra;
    extra.add(fn.object());
    // Adding puts the whole shape next to the faces already selected.
    HGlobal::setActiveSelectionList(extra, HGlobal::listAdjustAdd);
    HGlobal::getActiveSelectionList(active);
    EXPECT_EQ(active.length(), 2u);
    // Toggling with merged takes its faces entry back out, leaving only the shape.
    HGlobal::setActiveSelectionList(merged, HGlobal::listAdjustToggle);
    HGlobal::getActiveSelectionList(active);
    ASSERT_EQ(active.length(), 1u);
    active.getSelectionStrings(names);
    EXPECT_EQ(names, (HStringArray{"mesh1Shape"}));
}

TEST_F(DagTest, ComponentNamesFollowTheSceneAsItIsNow)
{
    // Names are resolved against shapes kept between calls; every change
    // of what a name stands for is seen by the next call: a rename, a new
    // node taking a freed name, a shape made intermediate and back, a mesh
    // with more faces, a shape moved to another transform, a deletion.
    HFnMesh fn;
    // mesh1 has 2 faces; the cube below has 6, for the replacement at 804.
    HObject first = makeMesh(HObject::kNullObj, &fn);  // mesh1: 2 faces
    HPointArray p = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    HIntArray counts = {4, 4, 4, 4, 4, 4};
    HIntArray ids = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
    HFnMesh cube;
    HObject cubeObject = cube.create(8, 6, p, counts, ids);
    auto resolves = [](const std::string& text, std::string* why = nullptr) {
        HObject node, component;
        bool isComponent = false;
        std::string error;
        const bool ok = resolveComponentName(text, node, component, isComponent, &error);
        if (why) *why = error;
        return ok && isComponent ? liveNode(node) : nullptr;
    };
    Node* shape = shapesOf(liveNode(first))[0];
    EXPECT_EQ(resolves("mesh1.f[1]"), shape);
    EXPECT_EQ(resolves("mesh1.f[2]"), nullptr);

    ASSERT_TRUE(edit::renameNode(liveNode(first), "box"));
    EXPECT_EQ(resolves("box.f[1]"), shape);
    std::string why;
    // After the rename, the old name matches nothing.
    EXPECT_EQ(resolves("mesh1.f[1]", &why), nullptr);
    EXPECT_EQ(why, "No object matches name: mesh1.f[1]");
    HObject second = makeMesh();
    ASSERT_EQ(HFnDependencyNode(second).name(), "mesh1");
    // A new node that takes the freed name is found, not the renamed one.
    EXPECT_EQ(resolves("mesh1.f[1]"), shapesOf(liveNode(second))[0]);

    EXPECT_EQ(resolves("box.f[1]"), shape);
    ASSERT_TRUE(writeNumbers(shape, "intermediate", {1.0}));
    // With its only mesh intermediate, box has no mesh to take a component from.
    EXPECT_EQ(resolves("box.f[0]", &why), nullptr);
    EXPECT_EQ(why, "\"box\" has no mesh to take \"box.f[0]\" from.");
    ASSERT_TRUE(writeNumbers(shape, "intermediate", {0.0}));
    EXPECT_EQ(resolves("box.f[0]"), shape);

    // Six faces now, as a command that replaces the mesh leaves it.
    ASSERT_TRUE(edit::replaceMesh(shape, MeshShapeNode::of(shapesOf(liveNode(cubeObject))[0])->current()));
    EXPECT_EQ(resolves("box.f[5]"), shape);
    EXPECT_EQ(resolves("box.vtx[7]"), shape);

    EXPECT_EQ(resolves("mesh1.f[1]"), shapesOf(liveNode(second))[0]);
    ASSERT_TRUE(edit::setParent(shape, liveNode(second)));
    // Reparented under the second transform, the shape leaves box with no shape and mesh1 with
    // two.
    EXPECT_EQ(resolves("box.f[0]"), nullptr);
    EXPECT_EQ(resolves("mesh1.f[0]"), nullptr) << "two shapes under mesh1 now";

    ASSERT_TRUE(edit::deleteNode(liveNode(second)));
    EXPECT_EQ(resolves("mesh1.f[0]", &why), nullptr);
    // Deleting the transform also removes both shapes under it, so the name matches nothing.
    EXPECT_EQ(why, "No object matches name: mesh1.f[0]");
}

TEST_F(DagTest, ShadingGroupMembershipIsExclusive)
{
    HFnMesh fn;
    makeMesh(HObject::kNullObj, &fn);
    Node* shape = liveNode(fn.object());
    Node *a = nullptr, *b = nullptr;
    edit::createNode("shadingEngine", "a", &a);
    edit::createNode("shadingEngine", "b", &b);
    // Forcing the transform assigns its shape whole, so face 0 belongs to a.
    ASSERT_TRUE(forceWhole(a, liveNode(fn.dagPath().transform())));
    EXPECT_EQ(shadingGroupOf(shape, 0), a);
    // Only face 1 moves to b; face 0 stays with a.
    ASSERT_TRUE(forceFaces(b, shape, {1}));
    EXPECT_EQ(shadingGroupOf(shape, 0), a);
    EXPECT_EQ(shadingGroupOf(shape, 1), b);
    // Face 7 does not exist, so the call fails as a whole and face 0 stays with a.
    EXPECT_FALSE(forceFaces(b, shape, {0, 7}));
    EXPECT_EQ(shadingGroupOf(shape, 0), a);
    auto members = membersOf(a);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].faces, std::vector<int>{0});
    ASSERT_TRUE(forceFaces(b, shape, {0}));
    // Moving a's last face leaves a with no members.
    EXPECT_TRUE(membersOf(a).empty());
    EXPECT_EQ(membersOf(b)[0].faces, (std::vector<int>{0, 1}));
    // Deleting the group leaves the faces without one; deleting the mesh
    // leaves the group empty.
    edit::deleteNode(b);
    EXPECT_EQ(shadingGroupOf(shape, 0), nullptr);
    ASSERT_TRUE(forceWhole(a, shape));
    edit::deleteNode(liveNode(fn.dagPath().transform()));
    // Deleting the transform takes its shape out of a as well.
    EXPECT_TRUE(membersOf(a).empty());
}

TEST_F(DagTest, PhongShaderSettings)
{
    HFnPhongShader fn;
    HObject o = fn.create(true);
    EXPECT_EQ(fn.name(), "phong1");
    EXPECT_TRUE(o.hasFn(HFn::typeLambert));
    ASSERT_TRUE(fn.setColor(HColor(0.1f, 0.2f, 0.3f)));
    ASSERT_TRUE(fn.setSpecularColor(HColor(1, 0.5f, 0)));
    ASSERT_TRUE(fn.setTransparency(HColor(0.25f, 0.25f, 0.25f)));
    EXPECT_EQ(fn.color(), HColor(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(fn.specularColor(), HColor(1, 0.5f, 0));
    EXPECT_EQ(fn.transparency(), HColor(0.25f, 0.25f, 0.25f));
    // The space is replaced, so the returned name differs from the one asked for.
    EXPECT_EQ(fn.setName("my shader"), "my_shader");
}

}  // namespace
