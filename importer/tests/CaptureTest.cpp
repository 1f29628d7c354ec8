// Capture binding: recording state, tokens, handles, recorded payloads,
// geometry copies and the print-only lines.
#include "RiCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Opens a recording for one test and releases it afterwards.
struct Recording {
    // The constructor opens a new recording with RiBegin, so the head of the list is a kBeginID
    // node; with the default null name the first test expects that node's payload to be null.
    explicit Recording(RtToken name = nullptr) { RiBegin(name); }
    // The head is deleted before RiDetachRecording because RiSceneHead returns null once the
    // recording is detached, as NothingIsRecordedWithoutAnOpenRecording expects.
    ~Recording()
    {
        delete RiSceneHead();
        RiDetachRecording();
    }
    RtScene* head() const { return RiSceneHead(); }
    // Follows the next links from the head to the final node, or returns null when no recording is
    // open; each call walks the whole list.
    RtScene* last() const
    {
        RtScene* n = RiSceneHead();
        while (n && n->next) n = n->next;
        return n;
    }
    // Collects each node's type in list order, so a test can compare a whole recording with one
    // expected sequence, such as {8, 12, 13}.
    std::vector<int> codes() const
    {
        std::vector<int> c;
        for (RtScene* n = RiSceneHead(); n; n = n->next) c.push_back(n->type);
        return c;
    }
};

// Casts the untyped payload to the record type the caller names; nothing checks the node's type,
// so tests assert the type first where a wrong cast would mislead.
template <typename T>
T* payload(RtScene* node)
{
    return static_cast<T*>(node->payload);
}

// Runs the call while gtest captures stderr and returns exactly what was written, so print-only
// calls can be compared byte for byte.
std::string captured(const std::function<void()>& call)
{
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(RiCapture, BeginStartsAFreshRecording)
{
    {
        Recording r;
        EXPECT_EQ(r.head()->type, kBeginID);
        EXPECT_EQ(r.head()->payload, nullptr);
    }
    // The scoped Recording has been destroyed; this second recording is opened by hand and named,
    // so its head carries the name as text.
    RiBegin("scene");
    RtScene* first = RiSceneHead();
    EXPECT_STREQ(payload<RtStringData>(first)->text, "scene");
    RiWorldBegin();
    // A new recording opened while one is live gets a fresh head holding only the begin node; the
    // old head is no longer current, so no destructor frees it and the test deletes it itself.
    Recording second;
    EXPECT_NE(second.head(), first);
    EXPECT_EQ(second.codes(), std::vector<int>{kBeginID});
    delete first;
}

TEST(RiCapture, TokenTypes)
{
    Recording r;
    // Each expected category is compared as returned; the empty name and the null name give
    // different results (1 and 0).
    EXPECT_EQ(RiTokenType("lightcolor"), 4);
    EXPECT_EQ(RiTokenType("Cs"), 0);
    EXPECT_EQ(RiTokenType(""), 1);
    EXPECT_EQ(RiTokenType(nullptr), 0);
    EXPECT_EQ(RiTokenType(RI_P), 7);
    EXPECT_EQ(RiTokenType("texturename"), 6);
    EXPECT_EQ(RiTokenType("from"), 5);
}

TEST(RiCapture, ProjectionAttributeAndLightRules)
{
    Recording r;
    float fov = 30.0f;
    // Only the perspective call that supplies a fov value is recorded; with no fov, a null
    // projection name or a null fov pointer nothing is added, so the list stays at begin plus one
    // projection.
    RiProjection(RI_PERSPECTIVE, RI_FOV, &fov, RI_NULL);
    ASSERT_EQ(r.last()->type, kProjectionID);
    EXPECT_EQ(payload<RtFloatData>(r.last())->value, 30.0f);
    RiProjection(RI_PERSPECTIVE, RI_NULL);
    RiProjection(nullptr, RI_FOV, &fov, RI_NULL);
    RiProjection(RI_ORTHOGRAPHIC, RI_FOV, nullptr, RI_NULL);
    EXPECT_EQ(r.codes().size(), 2u);

    const char* name = "crate";
    // The value text is copied into the record (the pointer differs from the caller's), while the
    // attribute and parameter names keep the token pointers themselves.
    RiAttribute(RI_IDENTIFIER, RI_NAME, &name, RI_NULL);
    ASSERT_EQ(r.last()->type, kAttributeID);
    RtAttributeData* attr = payload<RtAttributeData>(r.last());
    EXPECT_STREQ(attr->value, "crate");
    EXPECT_NE(attr->value, name);
    EXPECT_EQ(attr->attributeName, RI_IDENTIFIER);
    EXPECT_EQ(attr->parameterName, RI_NAME);
    // Any other attribute or parameter pairing records nothing, which leaves the count at three.
    RiAttribute("displacementbound", RI_NAME, &name, RI_NULL);
    RiAttribute(RI_IDENTIFIER, RI_SHADINGGROUP, &name, RI_NULL);
    EXPECT_EQ(r.codes().size(), 3u);

    // The handle counter is process-wide, so its current value is read first and later handles are
    // checked relative to it; a null shader name returns that value unchanged and records nothing.
    RtLightHandle before = RiLightHandles;
    EXPECT_EQ(RiLightSource(nullptr, RI_NULL), before);
    EXPECT_EQ(r.codes().size(), 3u);
    EXPECT_EQ(RiLightSource(RI_POINTLIGHT, RI_NULL), before + 1);
    EXPECT_EQ(RiLightSource(RI_SPOTLIGHT, RI_NULL), before + 2);
    EXPECT_STREQ(payload<RtNameData>(r.last())->name, "spotlight");
    // Object handles are counted the same way: RiObjectBegin returns the next handle and records a
    // kObjectBeginID node.
    RtObjectHandle objects = RiObjectHandles;
    EXPECT_EQ(RiObjectBegin(), objects + 1);
    EXPECT_EQ(r.last()->type, kObjectBeginID);
}

TEST(RiCapture, RecordedPayloads)
{
    Recording r;
    RtColor c = {0.1f, 0.2f, 0.3f};
    RtMatrix m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}};
    RiFrameBegin(7);
    RiColor(c);
    RiOpacity(c);
    RiTransform(m);
    RiConcatTransform(m);
    RiTranslate(1, 2, 3);
    RiRotate(90, 0, 1, 0);
    RiScale(2, 2, 2);
    RiSkew(45, 1, 0, 0, 0, 1, 0);
    RiClipping(1, 5000);
    RiMatte(1);
    RiSides(2);
    RiOrientation(RI_RH);
    RiShadingInterpolation(RI_SMOOTH);
    RiCoordinateSystem("mine");
    RiSolidBegin(RI_UNION);
    RiObjectInstance(3);
    RiMotionEnd();
    RiEnd();
    // After the begin node (8), one code is expected per call in call order, ending with RiEnd's
    // 9.
    EXPECT_EQ(r.codes(),
              (std::vector<int>{8, 10, 36, 37, 57, 58, 60, 61, 62, 63, 19, 48, 55, 53, 47, 66, 90, 94, 96, 9}));
    // head->next is the frame node (7). One step reaches the color node, two more pass opacity and
    // reach the transform, where row 3 is {4, 5, 6, 1}, so element 1 is 5. Two further steps pass
    // the concatenation and reach the translate (1, 2, 3), whose third value is 3.
    RtScene* n = r.head()->next;
    EXPECT_EQ(payload<RtIntData>(n)->value, 7);
    n = n->next;
    EXPECT_EQ(payload<RtColorData>(n)->g, 0.2f);
    n = n->next->next;
    EXPECT_EQ(payload<RtMatrixData>(n)->matrix[3][1], 5.0f);
    n = n->next->next;
    EXPECT_EQ(payload<RtFloatArray>(n)->values[2], 3.0f);
    // find looks up a node by its type, so these checks do not depend on list position.
    EXPECT_EQ(payload<RtIntData>(r.head()->find(kObjectInstanceID))->value, 3);
    EXPECT_STREQ(payload<RtStringData>(r.head()->find(kCoordinateSystemID))->text, "mine");
}

TEST(RiCapture, AnimationCurveChannelsAndKeys)
{
    Recording r;
    float values[] = {0, 10, 30, 20, 99};
    // Values are read as time/value pairs: with a count of 4 the keys are (0, 10) and (30, 20),
    // and the trailing 99 is ignored.
    RiAnimationCurve("rotateY", 4, values);
    RtKeyList* keys = payload<RtKeyList>(r.last());
    ASSERT_EQ(r.last()->type, kAnimationCurveID);
    EXPECT_EQ(keys->channel, 5);
    ASSERT_EQ(keys->count, 2);
    EXPECT_EQ(keys->times[0], 0.0f);
    EXPECT_EQ(keys->values[0], 10.0f);
    EXPECT_EQ(keys->times[1], 30.0f);
    EXPECT_EQ(keys->values[1], 20.0f);
    RiAnimationCurve("rotateY", 5, values);  // odd: the last value is not used
    EXPECT_EQ(payload<RtKeyList>(r.last())->count, 2);
    struct {
        const char* name;
        int channel;
    } channels[] = {{"translateX", 0}, {"translateY", 1}, {"translateZ", 2}, {"rotateX", 4},
                    {"rotateZ", 6},    {"scaleX", 0},     {"rotateYY", 0},   {nullptr, 0}};
    // Unknown names, including the near miss "rotateYY", "scaleX" and null, give channel 0, the
    // same as translateX.
    for (const auto& ch : channels) {
        RiAnimationCurve(ch.name, 2, values);
        EXPECT_EQ(payload<RtKeyList>(r.last())->channel, ch.channel) << (ch.name ? ch.name : "null");
    }
    // A negative count yields an empty key list rather than failing.
    RiAnimationCurve("rotateX", -3, values);
    EXPECT_EQ(payload<RtKeyList>(r.last())->count, 0);
}

TEST(RiCapture, CameraLookAtRecordsItsPayload)
{
    Recording r;
    RtPoint from = {50, 50, -2000}, to = {0, 5, 0};
    // The call returns the same payload it records; with a roll of 0 the test expects an up vector
    // whose y component is 1.
    RtCameraData* cam = RiCameraLookAt(from, to, 0.0f);
    ASSERT_EQ(r.last()->type, kCameraLookAtID);
    EXPECT_EQ(r.last()->payload, cam);
    EXPECT_EQ(cam->from[2], -2000.0f);
    EXPECT_EQ(cam->to[1], 5.0f);
    EXPECT_EQ(cam->up[1], 1.0f);
}

TEST(RiCapture, NestedRecordingsAndSplice)
{
    Recording r;
    RiWorldBegin();
    RtScene* outerTail = r.last();
    // The nested list starts with its own begin node and becomes current, so the next two calls
    // land there while the outer tail stays put.
    RtScene* nested = RiPushRecording();
    RiTranslate(1, 0, 0);
    RiScale(1, 1, 1);
    EXPECT_EQ(RiSceneHead(), nested);
    RiPopRecording();
    EXPECT_EQ(r.last(), outerTail);
    RiWorldEnd();
    EXPECT_EQ(r.codes(), (std::vector<int>{8, 12, 13}));
    std::vector<int> inner;
    for (RtScene* n = nested; n; n = n->next) inner.push_back(n->type);
    EXPECT_EQ(inner, (std::vector<int>{8, 60, 62}));
    // Popping with nothing pushed leaves the outer recording as it is.
    RiPopRecording();  // an empty stack: nothing happens
    EXPECT_EQ(r.codes().size(), 3u);
    // Splice a three-node chain after the middle node of the three-node list.
    RtScene* chain = nested;
    // The whole chain is inserted after the node with code 12, and the rest of the list (13) is
    // reattached after the chain's tail: 8, 12, 8, 60, 62, 13.
    RiSpliceAfter(r.head()->next, chain);
    EXPECT_EQ(r.codes(), (std::vector<int>{8, 12, 8, 60, 62, 13}));
    // A null target or a null chain changes nothing.
    RiSpliceAfter(nullptr, chain);
    RiSpliceAfter(r.head(), nullptr);
    EXPECT_EQ(r.codes().size(), 6u);
}

TEST(RiCapture, NothingIsRecordedWithoutAnOpenRecording)
{
    // With no open recording, calls record nothing, and RiCameraLookAt returns null instead of a
    // payload.
    RiDetachRecording();
    RiTranslate(1, 2, 3);
    RtPoint p = {0, 0, 0};
    EXPECT_EQ(RiCameraLookAt(p, p, 0), nullptr);
    EXPECT_EQ(RiSceneHead(), nullptr);
}

TEST(RiGeometry, PolygonsCopyArraysAndFillNormals)
{
    Recording r;
    float pts[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    float nrm[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
    // Positions are copied rather than referenced. With no normals given, a normal is filled per
    // vertex; all three points lie in the z = 0 plane, so every z component is 1.
    RiPolygon(3, RI_P, pts, RI_NULL);
    ASSERT_EQ(r.last()->type, kPolygonID);
    RtPolygon* poly = payload<RtPolygon>(r.last());
    EXPECT_NE(poly->positions, pts);
    EXPECT_EQ(poly->count, 3);
    EXPECT_EQ(poly->normalToken, RI_N);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(poly->normals[3 * i + 2], 1.0f);
    RiPolygon(3, RI_N, nrm, RI_P, pts, RI_NULL);
    EXPECT_EQ(payload<RtPolygon>(r.last())->normals[0], 1.0f);
    size_t before = r.codes().size();
    // Each of these three calls records nothing: the parameter scan stops at Cs before reaching P,
    // a vertex count of 0 is refused, and a call with only N lacks positions.
    RiPolygon(3, RI_CS, pts, RI_P, pts, RI_NULL);  // the scan stops at "Cs"
    RiPolygon(0, RI_P, pts, RI_NULL);
    RiPolygon(3, RI_N, nrm, RI_NULL);
    EXPECT_EQ(r.codes().size(), before);

    int loops[2] = {3, 3};
    float gp[18] = {};
    RiGeneralPolygon(2, loops, RI_P, gp, RI_NULL);
    EXPECT_EQ(r.last()->type, kGeneralPolygonID);
    EXPECT_EQ(payload<RtGeneralPolygon>(r.last())->loopCount, 2);
    RtToken tokens[] = {RI_P};
    RtPointer values[] = {gp};
    before = r.codes().size();
    // The vector form records with one P token; zero tokens, or an N-only list, record nothing,
    // hence before + 1.
    RiGeneralPolygonV(2, loops, 1, tokens, values);
    RiGeneralPolygonV(2, loops, 0, tokens, values);
    RiGeneralPolygon(2, loops, RI_N, gp, RI_NULL);
    EXPECT_EQ(r.codes().size(), before + 1);
}

TEST(RiGeometry, PointsPolygonsCopyLargestIndexPlusOnePoints)
{
    Recording r;
    int nverts[2] = {3, 3};
    int verts[6] = {0, 1, 2, 2, 1, 3};
    float pts[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    float st[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // The largest index in verts is 3, so four points (twelve floats) are copied. The st list also
    // counts four, and textures[7] is st's last entry, 1.
    RiPointsPolygons(2, nverts, verts, RI_P, pts, RI_ST, st, RI_NULL);
    ASSERT_EQ(r.last()->type, kPointsPolygonsID);
    RtPointsPolygons* mesh = payload<RtPointsPolygons>(r.last());
    EXPECT_EQ(mesh->vertexListCount, 4);
    EXPECT_EQ(mesh->uvListCount, 4);
    EXPECT_EQ(mesh->textures[7], 1.0f);
    EXPECT_EQ(mesh->textureToken, RI_ST);
    ASSERT_NE(mesh->normals, nullptr);  // smooth normals computed
    // Vertex 0 lies only in face (0, 1, 2) in the z = 0 plane, so its smooth normal's z component
    // is 1.
    EXPECT_NEAR(mesh->normals[2], 1.0f, 1e-6);
    size_t before = r.codes().size();
    // Zero faces, a null per-face count array, or a call without P each record nothing.
    RiPointsPolygons(0, nverts, verts, RI_P, pts, RI_NULL);
    RiPointsPolygons(2, nullptr, verts, RI_P, pts, RI_NULL);
    RiPointsPolygons(2, nverts, verts, RI_ST, st, RI_NULL);
    EXPECT_EQ(r.codes().size(), before);

    int nloops[1] = {2};
    int gverts[6] = {0, 1, 2, 0, 2, 3};
    // One polygon with two loops of three vertices; the largest index in gverts is 3, so four
    // points are kept.
    RiPointsGeneralPolygons(1, nloops, nverts, gverts, RI_P, pts, RI_NULL);
    ASSERT_EQ(r.last()->type, kPointsGeneralPolygonsID);
    RtPointsGeneralPolygons* g = payload<RtPointsGeneralPolygons>(r.last());
    EXPECT_EQ(g->vertexListCount, 4);
    EXPECT_NE(g->normals, nullptr);
}

TEST(RiGeometry, PatchesNuPatchesQuadricsAndTextures)
{
    Recording r;
    float pts[48] = {};
    RiPatch(RI_BILINEAR, RI_P, pts, RI_NULL);
    RiPatch(RI_BICUBIC, RI_P, pts, RI_NULL);
    RiPatch("hermite", RI_P, pts, RI_NULL);
    RiPatch(nullptr, RI_P, pts, RI_NULL);
    RiPatch(RI_BILINEAR, RI_PW, pts, RI_NULL);
    float knots[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    RiNuPatch(2, 2, knots, 0, 1, 2, 2, knots, 0, 1, RI_P, pts, RI_NULL);
    RiNuPatch(2, 2, knots, 0, 1, 2, 2, knots, 0, 1, RI_PW, pts, RI_NULL);
    RiSphereV(1, -1, 1, 360, 0, nullptr, nullptr);
    RtPoint p1 = {1, 2, 3}, p2 = {4, 5, 6};
    RiHyperboloid(p1, p2, 90, RI_NULL);
    RiTorus(5, 1, 0, 360, 180, RI_NULL);
    RiMakeTexture(nullptr, "wood.tif", RI_BLACK, RI_BLACK, RiBoxFilter, 1, 2, RI_NULL);
    // Of the twelve calls, eight are recorded. The null-basis patch, the Pw patch and the Pw
    // NuPatch are dropped. "hermite" is recorded under the bilinear patch's code, but with a count
    // of 0 and no positions.
    EXPECT_EQ(r.codes(), (std::vector<int>{8, 77, 76, 77, 79, 81, 84, 87, 101}));
    RtScene* n = r.head()->next;
    EXPECT_EQ(payload<RtPolygon>(n)->count, 4);
    EXPECT_EQ(payload<RtPolygon>(n->next)->count, 16);
    EXPECT_EQ(payload<RtPolygon>(n->next->next)->count, 0);
    EXPECT_EQ(payload<RtPolygon>(n->next->next)->positions, nullptr);
    RtFloatArray* sphere = payload<RtFloatArray>(r.head()->find(kSphereID));
    // The sphere record stores radius, zmin, zmax, thetamax in that order (1, -1, 1, 360). The
    // hyperboloid's six point coordinates come before its thetamax at index 6.
    EXPECT_EQ(sphere->values[1], -1.0f);
    EXPECT_EQ(sphere->values[3], 360.0f);
    EXPECT_EQ(payload<RtFloatArray>(r.head()->find(kHyperboloidID))->values[6], 90.0f);
    RtTextureData* tex = payload<RtTextureData>(r.last());
    EXPECT_EQ(tex->picture, nullptr);
    EXPECT_STREQ(tex->texture, "wood.tif");
    // Wrap names are kept as the caller's pointers, while the texture name is only compared as
    // text.
    EXPECT_EQ(tex->swrap, RI_BLACK);  // the caller's text itself
    EXPECT_EQ(tex->filter, &RiBoxFilter);
    EXPECT_EQ(tex->twidth, 2.0f);
}

TEST(RiPrint, LinesByteForByte)
{
    Recording r;
    size_t before = r.codes().size();
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string line;
    } cases[] = {
        {"format", [] { RiFormat(640, 480, 1.0f); }, "### RiFormat (640, 480, 1)\n"},
        {"float notation", [] { RiGeometricApproximation("flatness", 1000000.0f); },
         "### RiGeometricApproximation (flatness, 1e+06)\n"},
        {"float notation 2", [] { RiPixelFilter(RiBoxFilter, 30.0f, 0.1f); }, "### RiPixelFilter (30, 0.1)\n"},
        {"no fields", [] { RiBound(nullptr); }, "### RiBound ()\n"},
        {"declare", [] { EXPECT_STREQ(RiDeclare("foo", "uniform float"), "foo"); },
         "### RiDeclare (foo, uniform float)\n"},
        {"declare null", [] { EXPECT_EQ(RiDeclare("foo", nullptr), nullptr); }, ""},
        {"null texts", [] { RiDisplay(nullptr, RI_FILE, nullptr, RI_NULL); }, "### RiDisplay ((null), file, (null))\n"},
        {"null name", [] { RiImager(nullptr, RI_NULL); }, "### RiImager ((null))\n"},
        {"v form", [] { RiSurfaceV("metal", 2, nullptr, nullptr); }, "### RiSurfaceV (metal, 2)\n"},
        {"illuminate", [] { RiIlluminate(3, -1); }, "### RiIlluminate (3, -1)\n"},
        {"quantize", [] { RiQuantize("rgba", 255, 0, 255, 0.5f); }, "### RiQuantize (rgba, 255, 0, 255, 0.5)\n"},
        {"paraboloid v", [] { RiParaboloidV(1, 0, 2, 360, 5, nullptr, nullptr); },
         "### RiParaboloidV (1, 0, 2, 360)\n"},
        {"points polygons v", [] { RiPointsPolygonsV(12, nullptr, nullptr, 3, nullptr, nullptr); },
         "### RiPointsPolygonsV (12)\n"},
        {"cube face order",
         [] { RiMakeCubeFaceEnvironment("px", "nx", "py", "ny", "pz", "nz", "env", 95, RiBoxFilter, 1, 1, RI_NULL); },
         "### RiMakeCubeFaceEnvironment (px, nx, py, ny, nz, pz, env, 95, filterfunc, 1, 1)\n"},
        {"make texture v",
         [] { RiMakeTextureV("a", "b", "periodic", "clamp", RiBoxFilter, 2, 3, 0, nullptr, nullptr); },
         "### RiMakeTextureV (a, b, periodic, clamp, filterfunc, 2, 3, 0)\n"},
        {"shadow", [] { RiMakeShadow("depth.z", "shadow.tx", RI_NULL); }, "### RiMakeShadow (depth.z, shadow.tx)\n"},
        {"lat long", [] { RiMakeLatLongEnvironment(nullptr, "env.tx", RiBoxFilter, 1, 1, RI_NULL); },
         "### RiMakeLatLongEnvironment ((null), env.tx, filterfunc, 1, 1)\n"},
        {"transform points",
         [] {
             // RiTransformPoints only prints here and returns null.
             RtPoint p[1] = {{0, 0, 0}};
             EXPECT_EQ(RiTransformPoints("world", "camera", 1, p), nullptr);
         },
         "### RiTransformPoints (world, camera, 1)\n"},
        {"nu patch v", [] { RiNuPatchV(4, 4, nullptr, 0, 1, 4, 4, nullptr, 0, 1, 1, nullptr, nullptr); },
         "### RiNuPatchV (4, 4, 0, 1, 4, 4, 0, 1, 1)\n"},
        {"archive", [] { RiArchiveRecord(RI_COMMENT, "x %d", 1); }, "### RiArchiveRecord (#, x %d)\n"},
        {"motion", [] { RiMotionBegin(2, 0.0, 1.0); }, "### RiMotionBegin (2)\n"},
        {"patch mesh", [] { RiPatchMesh(RI_BILINEAR, 3, RI_PERIODIC, 4, RI_NONPERIODIC, RI_NULL); },
         "### RiPatchMesh (bilinear, 3, periodic, 4, nonperiodic)\n"},
    };
    // The case name is streamed on failure, so a mismatch identifies its case.
    for (const Case& c : cases) EXPECT_EQ(captured(c.call), c.line) << c.name;
    // None of these calls adds a node, so the list still holds only the begin node.
    EXPECT_EQ(r.codes().size(), before);  // nothing recorded
}

TEST(RiPrint, PrintOnlyLightsCountHandles)
{
    Recording r;
    RtLightHandle before = RiLightHandles;
    // Area lights and the vector light form print and advance the shared handle counter, but
    // record nothing. A null name neither prints nor advances the counter.
    EXPECT_EQ(captured([&] { EXPECT_EQ(RiAreaLightSource(nullptr, RI_NULL), before); }), "");
    EXPECT_EQ(captured([&] { EXPECT_EQ(RiAreaLightSource("area", RI_NULL), before + 1); }),
              "### RiAreaLightSource (area)\n");
    EXPECT_EQ(captured([&] { EXPECT_EQ(RiLightSourceV("spot", 0, nullptr, nullptr), before + 2); }),
              "### RiLightSourceV (spot, 0)\n");
    EXPECT_EQ(r.codes().size(), 1u);
}

TEST(RtShader, EmitRecordsSurfaceOpacityColor)
{
    Recording r;
    RtShader plain;
    plain.name = strdup("plastic");
    plain.emit(nullptr);
    RtShader painted;
    painted.name = strdup("paintedplastic");
    painted.texturename = strdup("wood.tif");
    painted.emit(nullptr);
    RtShader unnamed;
    unnamed.emit(nullptr);
    // A named shader records a surface (42), then an opacity (37), then a color (36); the unnamed
    // one records only the opacity and the color.
    EXPECT_EQ(r.codes(), (std::vector<int>{8, 42, 37, 36, 42, 37, 36, 37, 36}));
    RtNameData* s = payload<RtNameData>(r.head()->next);
    EXPECT_STREQ(s->name, "plastic");
    EXPECT_EQ(s->count, 0);
    // Four steps from the head pass plastic's surface, opacity and color to reach paintedplastic's
    // surface. Its six parameters begin with texturename, whose value slot points at a char*
    // holding "wood.tif".
    RtNameData* p = payload<RtNameData>(r.head()->next->next->next->next);
    ASSERT_EQ(p->count, 6);
    std::vector<std::string> names(p->names, p->names + 6);
    EXPECT_EQ(names, (std::vector<std::string>{"texturename", "Ka", "Kd", "Ks", "roughness", "specularcolor"}));
    EXPECT_STREQ(*static_cast<char**>(p->values[0]), "wood.tif");
    EXPECT_EQ(*static_cast<float*>(p->values[1]), 1.0f);
    EXPECT_EQ(*static_cast<float*>(p->values[4]), 0.1f);
}
