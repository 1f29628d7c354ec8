// Recorded list and payloads: destruction, searches, parameter lists, names,
// hierarchy, comparisons, and the payload geometry (matrix inverse, normals,
// camera roll, view matrix and fit, bounding box, curves).
#include "RiCapture.h"
#include "RtData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Deleter for the name strings returned by RtTifFileName and RtTxFileName. The tests release those
// strings with free.
struct Freed {
    void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, Freed>;

// Maps null to "(null)" so a null result can be compared as a std::string.
std::string str(const char* t)
{
    return t ? t : "(null)";
}

}  // namespace

TEST(RtScene, DestroysTheRestOfTheListWithoutRecursion)
{
    RtScene* head = new RtScene(kBeginID);
    RtScene* tail = head;
    // A million-node chain. Deleting the head must release every node without one stack frame per
    // node.
    for (int i = 0; i < 1000000; ++i) {
        tail->next = new RtScene(kTranslateID, new RtFloatArray(3));
        tail = tail->next;
    }
    delete head;  // a recursive destructor would exhaust the stack here
}

TEST(RtScene, FindAndMiddleDestruction)
{
    RtScene* a = new RtScene(kBeginID);
    RtScene* b = new RtScene(kClippingID, new RtFloatArray(2));
    RtTextureData* tex = new RtTextureData;
    tex->texture = strdup("wood.tif");
    RtScene* c = new RtScene(kMakeTextureID, tex);
    a->next = b;
    b->next = c;
    // find searches from this node onward and returns the first node of the given type, or null.
    EXPECT_EQ(a->find(kClippingID), b);
    EXPECT_EQ(a->find(kEndID), nullptr);
    EXPECT_EQ(a->findTexture("wood.tif"), tex);
    EXPECT_EQ(a->findTexture("oak.tif"), nullptr);
    // A null texture name matches no request.
    EXPECT_EQ(a->findTexture(nullptr), nullptr);
    // The caller must clear a's next link before a is used or deleted again, because it now points
    // at freed memory.
    delete b;  // releases b and c; a stays, its link is the caller's to clear
    a->next = nullptr;
    EXPECT_EQ(a->find(kClippingID), nullptr);
    delete a;
}

TEST(RtVData, TypedParameterListReportsUndeclaredTokens)
{
    // The tokens this test passes to RtNameData are checked against the declarations RiBegin
    // makes. The recording is deleted and detached at the end so later tests start without it.
    RiBegin(nullptr);  // declares the fixed tokens
    float intensity = 0.5f;
    float colour[3] = {1, 2, 3};
    const char* texture = "t.tif";
    const char* nullText = nullptr;
    RtToken tokens[] = {"intensity", "foo", "lightcolor", "texturename", "name"};
    RtPointer values[] = {&intensity, &intensity, colour, &texture, &nullText};
    testing::internal::CaptureStderr();
    // The unknown token "foo" is reported on stderr, but its slot stays in place with a null name
    // and a null value, so count is still 5.
    RtNameData data("light", 5, tokens, values);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown token: foo\n");
    ASSERT_EQ(data.count, 5);
    EXPECT_STREQ(data.name, "light");
    EXPECT_STREQ(data.names[0], "intensity");
    EXPECT_EQ(*static_cast<float*>(data.values[0]), 0.5f);
    EXPECT_EQ(data.names[1], nullptr);
    EXPECT_EQ(data.values[1], nullptr);
    EXPECT_EQ(static_cast<float*>(data.values[2])[2], 3.0f);
    // String values are copied, so the stored pointer differs from the caller's while the text
    // matches.
    EXPECT_NE(*static_cast<char**>(data.values[3]), texture);  // a copy
    EXPECT_STREQ(*static_cast<char**>(data.values[3]), "t.tif");
    // A null string value stays null.
    EXPECT_EQ(*static_cast<char**>(data.values[4]), nullptr);
    RtNameData unnamed(nullptr);
    EXPECT_EQ(unnamed.name, nullptr);
    EXPECT_EQ(unnamed.count, 0);
    // The recording is deleted before it is detached.
    delete RiSceneHead();
    RiDetachRecording();
}

TEST(RtNodeData, InsertChildOrders)
{
    using K = RtNodeData;
    struct Case {
        std::vector<int> children;
        int inserted;
        std::vector<int> expected;
    } cases[] = {
        {{K::kGroup, K::kLight, K::kObject}, K::kCamera, {K::kGroup, K::kCamera, K::kLight, K::kObject}},
        {{K::kGroup, K::kCamera, K::kObject}, K::kLight, {K::kGroup, K::kCamera, K::kLight, K::kObject}},
        {{K::kObject}, K::kCamera, {K::kObject, K::kCamera}},
        {{}, K::kCamera, {K::kCamera}},
        {{K::kCamera, K::kObject}, K::kMaterialNode, {K::kCamera, K::kObject, K::kMaterialNode}},
        {{K::kGroup, K::kCamera, K::kLight}, K::kCamera, {K::kGroup, K::kCamera, K::kCamera, K::kLight}},
    };
    for (const Case& c : cases) {
        RtNodeData root;
        for (int kind : c.children) root.appendChild(new RtNodeData(nullptr, kind, nullptr));
        root.insertChild(new RtNodeData(strdup("new"), c.inserted, nullptr));
        // Inserting null leaves the children unchanged.
        root.insertChild(nullptr);
        std::vector<int> kinds;
        // Each child is freed here after its successor has been saved.
        for (RtNodeData* n = root.firstChild; n;) {
            kinds.push_back(n->kind);
            RtNodeData* next = n->nextSibling;
            delete n;
            n = next;
        }
        EXPECT_EQ(kinds, c.expected);
    }
}

// appendChild remembers the end of the list; children that insertChild puts
// after that end (or a node appended with siblings of its own) must still
// come before the next appended child.
TEST(RtNodeData, AppendAndInsertKeepTheOrder)
{
    using K = RtNodeData;
    struct Step {
        char op;  // 'a' appendChild, 'i' insertChild, 'c' appendChild of a chain of two
        // 'c' builds a node that already has a sibling, so appendChild receives two nodes at once.
        int kind;
        const char* name;
    };
    struct Case {
        std::vector<Step> steps;
        std::string expected;
    } cases[] = {
        {{{'a', K::kGroup, "g"},
          {'i', K::kCamera, "c"},
          {'a', K::kObject, "o1"},
          {'i', K::kLight, "l"},
          {'a', K::kObject, "o2"}},
         "g c l o1 o2"},
        {{{'i', K::kGroup, "g"},
          {'i', K::kLight, "l"},
          {'a', K::kObject, "o1"},
          {'i', K::kMaterialNode, "m"},
          {'a', K::kObject, "o2"},
          {'a', K::kObject, "o3"}},
         "g l o1 m o2 o3"},
        {{{'a', K::kObject, "o1"},
          {'c', K::kObject, "o2"},
          {'a', K::kObject, "o3"},
          {'i', K::kCamera, "c"},
          {'a', K::kObject, "o4"}},
         "o1 c o2 o2b o3 o4"},
        {{{'a', K::kGroup, "g"}, {'i', K::kCamera, "c1"}, {'i', K::kCamera, "c2"}, {'a', K::kObject, "o1"}},
         "g c2 c1 o1"},
    };
    for (const Case& c : cases) {
        RtNodeData root;
        for (const Step& s : c.steps) {
            RtNodeData* node = new RtNodeData(strdup(s.name), s.kind, nullptr);
            if (s.op == 'c')
                node->nextSibling = new RtNodeData(strdup((std::string(s.name) + "b").c_str()), s.kind, nullptr);
            if (s.op == 'i')
                root.insertChild(node);
            else
                root.appendChild(node);
        }
        // Appending null leaves the order unchanged.
        root.appendChild(nullptr);
        std::string names;
        for (RtNodeData* n = root.firstChild; n;) {
            names += (names.empty() ? "" : " ") + std::string(n->name);
            RtNodeData* next = n->nextSibling;
            delete n;
            n = next;
        }
        EXPECT_EQ(names, c.expected);
    }
}

TEST(RtNodeData, FindByNameIsDepthFirst)
{
    RtNodeData root(strdup("world"), 0, nullptr);
    RtNodeData* group = new RtNodeData(strdup("Materials"), RtNodeData::kGroup, nullptr);
    RtNodeData* deep = new RtNodeData(strdup("x"), RtNodeData::kMaterialNode, nullptr);
    RtNodeData* later = new RtNodeData(strdup("x"), RtNodeData::kObject, nullptr);
    RtNodeData* unnamed = new RtNodeData(nullptr, RtNodeData::kLight, nullptr);
    root.appendChild(group);
    root.appendChild(unnamed);
    root.appendChild(later);
    group->appendChild(deep);
    // The search is depth first: the "x" inside the Materials group is found before the later
    // top-level "x". Unnamed nodes never match.
    EXPECT_EQ(root.findByName("x"), deep);
    // The search includes the node it is called on.
    EXPECT_EQ(root.findByName("world"), &root);
    EXPECT_EQ(root.findByName("none"), nullptr);
    EXPECT_EQ(root.findByName(nullptr), nullptr);
    // Every node is freed by hand. root is on the stack and is destroyed at scope end.
    delete deep;
    delete group;
    delete unnamed;
    delete later;
}

TEST(RtNames, TifAndTxFileNames)
{
    struct Case {
        const char* name;
        const char* tif;
        const char* tx;
    } cases[] = {{"a.b.c", "a.b.tif", "a.b.tx"},
                 {"abc", "abc.tif", "abc.tx"},
                 {".x", ".tif", ".tx"},
                 {"dir/pic.png", "dir/pic.tif", "dir/pic.tx"},
                 {"", ".tif", ".tx"}};
    for (const Case& c : cases) {
        EXPECT_EQ(str(Text(RtTifFileName(c.name)).get()), c.tif) << c.name;
        EXPECT_EQ(str(Text(RtTxFileName(c.name)).get()), c.tx) << c.name;
    }
    EXPECT_EQ(RtTifFileName(nullptr), nullptr);
    // The result must fit the 128-byte name buffer (127 characters and the NUL).
    std::string fits(123, 'a');  // + ".tif" = 127
    EXPECT_EQ(str(Text(RtTifFileName(fits.c_str())).get()), fits + ".tif");
    std::string tooLong(124, 'a');
    EXPECT_EQ(RtTifFileName(tooLong.c_str()), nullptr);
    std::string longButShortResult = "a." + std::string(300, 'b');
    // A long input whose result is short still works: everything after the first of its dots is
    // dropped, giving "a.tif".
    EXPECT_EQ(str(Text(RtTifFileName(longButShortResult.c_str())).get()), "a.tif");
}

TEST(RtNames, ComparisonsAndFilterNames)
{
    const char* t = "abc";
    char copy[] = "abc";
    EXPECT_TRUE(RtStringEqual(t, t));
    EXPECT_TRUE(RtStringEqual(t, copy));
    EXPECT_FALSE(RtStringEqual(t, "abd"));
    // Two nulls do not compare equal, and neither does a string with null.
    EXPECT_FALSE(RtStringEqual(nullptr, nullptr));
    EXPECT_FALSE(RtStringEqual(t, nullptr));
    EXPECT_TRUE(RtFloatEqual(1.0f, 1.0f));
    // Floats are compared exactly, so a difference in the last digit or a NaN on either side
    // fails.
    EXPECT_FALSE(RtFloatEqual(1.0f, 1.0000001f));
    EXPECT_FALSE(RtFloatEqual(std::nanf(""), std::nanf("")));
    EXPECT_FALSE(RtIsNonZero(0, 0, 0));
    EXPECT_TRUE(RtIsNonZero(0, 1e-3f, 0));
    // A rotation needs both a nonzero angle and a nonzero axis.
    EXPECT_FALSE(RtIsRotation(0, 1, 0, 0));
    EXPECT_FALSE(RtIsRotation(30, 0, 0, 0));
    EXPECT_TRUE(RtIsRotation(30, 0, 1, 0));
    // Non-unit means at least one scale component differs from 1.
    EXPECT_FALSE(RtIsNonUnit(1, 1, 1));
    EXPECT_TRUE(RtIsNonUnit(1, 2, 1));
    EXPECT_STREQ(RtFilterName(RiGaussianFilter), "gaussian");
    EXPECT_STREQ(RtFilterName(RiBoxFilter), "box");
    EXPECT_STREQ(RtFilterName(RiTriangleFilter), "triangle");
    EXPECT_STREQ(RtFilterName(RiCatmullRomFilter), "catmull-rom");
    EXPECT_STREQ(RtFilterName(RiSincFilter), "sinc");
    EXPECT_STREQ(RtFilterName(RiBSplineFilter), "b-spline");
    // A null filter is named "box".
    EXPECT_STREQ(RtFilterName(nullptr), "box");

    RtNameList* list = new RtNameList("a");
    list->append(new RtNameList(nullptr));
    list->append(new RtNameList("b"));
    // find skips the null-named entry in the middle.
    EXPECT_EQ(str(RtNameList::find(list, "b")->name), "b");
    EXPECT_EQ(RtNameList::find(list, "c"), nullptr);
    EXPECT_EQ(RtNameList::find(list, nullptr), nullptr);
    delete list;
}

TEST(RtMatrixData, InverseIdentityQueriesAndPoints)
{
    RtMatrixData m;
    // A default-constructed matrix is the identity, and inverting the identity leaves it
    // unchanged.
    EXPECT_TRUE(m.isIdentity());
    RtMatrix id = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    m.invert(id);
    EXPECT_TRUE(m.isIdentity());

    RtMatrix a = {{0, 2, 0, 0}, {1, 0, 0, 0}, {0, 0, 4, 0}, {3, 5, 7, 1}};
    RtMatrixData inv;
    inv.invert(a);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            // Every entry of a times its inverse must be within 1e-6 of the identity.
            for (int k = 0; k < 4; ++k) s += a[r][k] * inv.matrix[k][c];
            EXPECT_NEAR(s, r == c ? 1.0f : 0.0f, 1e-6) << r << "," << c;
        }
    }
    // A zero column: no report, a result all the same.
    RtMatrix singular = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 1, 0}, {0, 0, 0, 1}};
    inv.invert(singular);
    EXPECT_FALSE(inv.isIdentity());
    // In place.
    RtMatrixData self(a);
    // Source and destination are the same storage. a's upper 2x2 block [[0, 2], [1, 0]] inverts to
    // [[0, 1], [0.5, 0]], so entry [0][1] is 1.
    self.invert(self.matrix);
    EXPECT_NEAR(self.matrix[0][1], 1.0f, 1e-6);

    RtMatrix nan = {{std::nanf(""), 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // A NaN entry fails the equality checks, so the matrix is not the identity.
    EXPECT_FALSE(RtMatrixData(nan).isIdentity());
    RtMatrix translate = {{2, 0, 0, 9}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    float p[3] = {1, 1, 1};
    // As a row vector times the matrix, x = 1*2 + 1*0 + 1*0 + 1 = 3, y = 1 + 2 = 3 and z = 1 + 3 =
    // 4. The w column (9 + 1) is not used.
    RtMatrixData(translate).applyToPoint(p);  // no division by w
    EXPECT_EQ(p[0], 3.0f);
    EXPECT_EQ(p[1], 3.0f);
    EXPECT_EQ(p[2], 4.0f);
}

TEST(RtPolygonNormals, FaceNormalsAndSmoothNormals)
{
    float collinear[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    float n[3] = {9, 9, 9};
    // Collinear points give a zero normal. The triangle in the xy plane gives unit z.
    RtPolygon::faceNormal(collinear, 3, n);
    EXPECT_EQ(n[0], 0.0f);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_EQ(n[2], 0.0f);
    float tri[9] = {0, 0, 0, 2, 0, 0, 0, 3, 0};
    RtPolygon::faceNormal(tri, 3, n);
    EXPECT_EQ(n[2], 1.0f);
    float untouched[3] = {5, 5, 5};
    // With null positions the output is not written.
    RtPolygon::faceNormal(nullptr, 3, untouched);
    EXPECT_EQ(untouched[0], 5.0f);

    // Two triangles sharing the edge 1-2, one in the xy plane, one in the xz plane.
    RtPointsPolygons mesh;
    mesh.polygonCount = 2;
    mesh.vertexCounts = new int32_t[2]{3, 3};
    mesh.vertexIndices = new int32_t[6]{0, 1, 2, 2, 1, 3};
    mesh.positionToken = RI_P;
    mesh.positions = new float[12]{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    mesh.vertexListCount = 4;
    // computeNormals sets one normal per vertex. A vertex in one face takes that face's normal, so
    // vertex 0 gets (0, 0, 1) and vertex 3 gets -s on each axis. Shared vertices 1 and 2 take the
    // normalised average of both faces.
    mesh.computeNormals();
    ASSERT_NE(mesh.normals, nullptr);
    EXPECT_EQ(mesh.normalToken, RI_N);
    // Face 0 normal (0, 0, 1); face 1 from (0,1,0),(1,0,0),(0,0,1): (-1,-1,-1)/sqrt(3).
    float s = 1.0f / std::sqrt(3.0f);
    float avg[3] = {-s * 0.5f, -s * 0.5f, (1 - s) * 0.5f};
    float len = std::sqrt(avg[0] * avg[0] + avg[1] * avg[1] + avg[2] * avg[2]);
    EXPECT_NEAR(mesh.normals[0 * 3 + 2], 1.0f, 1e-6);
    EXPECT_NEAR(mesh.normals[3 * 3 + 0], -s, 1e-6);
    for (int v : {1, 2})
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(mesh.normals[3 * v + i], avg[i] / len, 1e-6) << v;
}

TEST(RtCameraData, RollViewMatrixAndFit)
{
    RtCameraData cam;
    float from[3] = {0, 0, -10}, to[3] = {0, 0, 0};
    cam.setFrom(from);
    cam.setTo(to);
    // Looking from -10 on z toward the origin with roll 0 keeps up at (0, 1, 0).
    cam.applyRoll(0);
    EXPECT_EQ(cam.up[0], 0.0f);
    EXPECT_EQ(cam.up[1], 1.0f);
    EXPECT_EQ(cam.up[2], 0.0f);
    cam.buildViewMatrix();
    float origin[3] = {0, 0, 0};
    // In view space the origin is 10 along z, the distance from the eye, and a point one unit
    // above it keeps y = 1.
    cam.applyToPoint(origin);
    EXPECT_NEAR(origin[0], 0, 1e-6);
    EXPECT_NEAR(origin[1], 0, 1e-6);
    EXPECT_NEAR(origin[2], 10, 1e-6);
    float above[3] = {0, 1, 0};
    cam.applyToPoint(above);
    EXPECT_NEAR(above[1], 1, 1e-6);

    RtCameraData rolled;
    float rf[3] = {0, 0, 0}, rt[3] = {0, 0, 1};
    rolled.setFrom(rf);
    rolled.setTo(rt);
    // Looking along +z, a roll of 90 turns up from +y to +x.
    rolled.applyRoll(90);
    EXPECT_NEAR(rolled.up[0], 1, 1e-6);
    EXPECT_NEAR(rolled.up[1], 0, 1e-6);

    RtBoundingBox box;
    box.extend(0, 0, 0);
    box.extend(2, 2, 2);
    RtCameraData fit;
    // For the box from 0 to 2, to is the centre (1, 1, 1) and from is that centre moved by (1.5,
    // 1.5, -1.5).
    fit.fitBox(box);
    EXPECT_EQ(fit.from[0], 2.5f);
    EXPECT_EQ(fit.from[1], 2.5f);
    EXPECT_EQ(fit.from[2], -0.5f);
    EXPECT_EQ(fit.to[0], 1.0f);
    EXPECT_EQ(fit.to[2], 1.0f);
}

TEST(RtBoundingBox, ExtendAndCentre)
{
    RtBoundingBox box;
    // The box is invalid until the first point, which sets both min and max.
    EXPECT_EQ(box.valid, 0);
    float p[3] = {1, -2, 3};
    box.extend(p);
    EXPECT_EQ(box.valid, 1);
    EXPECT_EQ(box.min[1], -2.0f);
    EXPECT_EQ(box.max[1], -2.0f);
    // The NaN z fails every comparison, so z's min and max stay 3.
    box.extend(-1, 4, std::nanf(""));
    EXPECT_EQ(box.min[0], -1.0f);
    EXPECT_EQ(box.max[1], 4.0f);
    EXPECT_EQ(box.min[2], 3.0f);  // unordered values keep the old one
    // The centre is the midpoint on each axis: x = (-1 + 1) / 2 = 0 and y = (-2 + 4) / 2 = 1.
    box.computeCenter();
    EXPECT_EQ(box.center[0], 0.0f);
    EXPECT_EQ(box.center[1], 1.0f);
    // The copy carries the computed centre.
    RtBoundingBox copy(box);
    EXPECT_EQ(copy.center[1], 1.0f);
}

TEST(RtKeyList, Evaluate)
{
    RtKeyList curve(5, 2);
    curve.times[0] = 0, curve.values[0] = 0;
    curve.times[1] = 10, curve.values[1] = 5;
    // Values are interpolated linearly between keys: time 5 is halfway from 0 to 10, so the value
    // is 2.5. Times before the first key clamp to the first value and times after the last key
    // clamp to the last.
    EXPECT_EQ(RtKeyList::evaluate(&curve, 5), 2.5f);
    EXPECT_EQ(RtKeyList::evaluate(&curve, -3), 0.0f);
    EXPECT_EQ(RtKeyList::evaluate(&curve, 40), 5.0f);
    EXPECT_EQ(RtKeyList::evaluate(&curve, 10), 5.0f);
    // A null curve or one with no keys evaluates to 0.
    EXPECT_EQ(RtKeyList::evaluate(nullptr, 1), 0.0f);
    RtKeyList empty;
    EXPECT_EQ(RtKeyList::evaluate(&empty, 1), 0.0f);
}
