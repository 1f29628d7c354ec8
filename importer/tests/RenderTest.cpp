// Renderer base: dispatch of every recorded node type to its operation,
// curves, unhandled types, handles, and a whole parsed file.
#include "ParserHelpers.h"
#include "TribRenderLog.h"

#include <gtest/gtest.h>

using namespace kvxtest;

namespace {

// Builds a list by hand (any node types, payloads as given).
struct List {
    RtScene* head = nullptr;
    RtScene* tail = nullptr;
    ~List() { delete head; }
    // Appends after tail, or sets head when the list is empty, and returns the list so calls can
    // be chained.
    List& add(int16_t code, RtData* payload = nullptr)
    {
        RtScene* n = new RtScene(code, payload);
        (tail ? tail->next : head) = n;
        tail = n;
        return *this;
    }
};

// Payload holding the given floats in order.
RtFloatArray* floats(std::initializer_list<float> v)
{
    RtFloatArray* a = new RtFloatArray(static_cast<int>(v.size()));
    std::copy(v.begin(), v.end(), a->values);
    return a;
}

// Two keys on the given channel: value 0 at time 0 and value 5 at time 10.
RtKeyList* curve(int channel)
{
    RtKeyList* k = new RtKeyList(channel, 2);
    k->times[0] = 0, k->values[0] = 0;
    k->times[1] = 10, k->values[1] = 5;
    return k;
}

}  // namespace

TEST(TribRender, OnlyABeginNode)
{
    List l;
    l.add(kBeginID, new RtStringData("name"));
    TribRenderLog r;
    r.render(l.head, 0);
    // A Begin node logs its string payload.
    EXPECT_EQ(r.lines, std::vector<std::string>{"Begin name"});
    TribRenderLog empty;
    // With a null scene nothing is logged, but the frame is still stored.
    empty.render(nullptr, 3);
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_EQ(empty.currentFrame(), 3);
}

TEST(TribRender, CurvesEvaluateAtTheFrame)
{
    struct Case {
        int channel;
        int frame;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 5, {"Translate 2.5 0 0"}},
        {1, -3, {"Translate 0 0 0"}},
        {2, 40, {"Translate 0 0 5"}},
        {4, 5, {"Rotate 2.5 1 0 0"}},
        {5, 5, {"Rotate 2.5 0 1 0"}},
        {6, 5, {"Rotate 2.5 0 0 1"}},
        {3, 5, {}},
        {9, 5, {}},
    };
    // Frame 5 is halfway between the keys and gives 2.5; frame -3 before the first key gives 0 and
    // frame 40 after the last gives 5. Channels 0 to 2 translate along x, y, z, channels 4 to 6
    // rotate about x, y, z, and channels 3 and 9 log nothing.
    for (const Case& c : cases) {
        List l;
        l.add(kAnimationCurveID, curve(c.channel));
        TribRenderLog r;
        r.render(l.head, c.frame);
        EXPECT_EQ(r.lines, c.lines) << c.channel;
    }
    TribRenderLog r;
    // A null curve logs nothing.
    r.applyCurve(nullptr, 1);
    EXPECT_TRUE(r.lines.empty());
}

TEST(TribRender, DispatchTable)
{
    // Only the last row, the translation 7 8 9, appears in the Transform line.
    RtMatrix m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 8, 9, 1}};
    RtAttributeData* attr = new RtAttributeData;
    attr->attributeName = RI_IDENTIFIER;
    attr->parameterName = RI_NAME;
    attr->value = strdup("obj");
    RtTextureData* tex = new RtTextureData;
    tex->texture = strdup("t.tif");
    tex->swrap = RI_BLACK;
    tex->twrap = RI_PERIODIC;
    tex->filter = RiSincFilter;
    RtPolygon* patch = new RtPolygon;
    patch->positionToken = RI_P;
    patch->count = 4;
    RtPointsPolygons* mesh = new RtPointsPolygons;
    mesh->polygonCount = 1;
    mesh->vertexCounts = new int32_t[1]{3};
    mesh->vertexIndices = new int32_t[3]{0, 1, 2};
    mesh->positions = new float[9]();
    mesh->textures = new float[6]();
    RtNameData* light = new RtNameData("spotlight");

    List l;
    // Filter nodes log only their first two values.
    l.add(kGaussianFilterID, floats({1, 2, 3, 4}))
        .add(kBSplineFilterID, floats({5, 6, 7, 8}))
        .add(kBeginID)
        .add(kFrameBeginID, new RtIntData(4))
        .add(kFrameAspectRatioID, new RtFloatData(1.5f))
        .add(kScreenWindowID, floats({-1, 1, -2, 2}))
        .add(kProjectionID, new RtFloatData(45))
        .add(kClippingID, floats({0.5f, 99}))
        .add(kWorldBeginID)
        .add(kLightSourceID, light)
        .add(kSurfaceID, new RtNameData(nullptr))
        .add(kAttributeBeginID)
        .add(kAttributeID, attr)
        .add(kColorID, new RtColorData(0.5f, 0.25f, 1))
        .add(kOpacityID, new RtColorData())
        .add(kMatteID, new RtIntData(1))
        .add(kOrientationID, new RtStringData(nullptr))  // passed over: null text
        .add(kOrientationID, new RtStringData("lh"))
        .add(kShadingInterpolationID, new RtStringData("smooth"))
        .add(kTranslateID, floats({1, 2, 3}))
        .add(kRotateID, floats({90, 0, 0, 1}))
        .add(kScaleID, floats({2, 3, 4}))
        .add(kTransformID, new RtMatrixData(m))
        .add(kConcatTransformID)  // passed over: no payload
        .add(kPointsPolygonsID, mesh)
        .add(kBilinearPatchID, patch)
        .add(kSphereID, floats({1, -1, 1, 360}))
        .add(kTorusID, floats({5, 1, 0, 360, 180}))
        .add(kObjectBeginID)
        .add(kObjectInstanceID, new RtIntData(1))
        .add(kMakeTextureID, tex)
        .add(103)
        .add(200)
        .add(kAttributeEndID)
        .add(kWorldEndID)
        .add(kEndID);
    TribRenderLog r;
    r.render(l.head, 0);
    // Null text, no payload, and codes 103 and 200 add no line, so there are fewer lines than
    // nodes. A Begin without payload and a Surface with a null name log (null); a default colour
    // for Opacity logs 1 1 1.
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           "GaussianFilter 1 2",
                           "BSplineFilter 5 6",
                           "Begin (null)",
                           "FrameBegin 4",
                           "FrameAspectRatio 1.5",
                           "ScreenWindow -1 1 -2 2",
                           "Projection perspective fov=45",
                           "Clipping 0.5 99",
                           "WorldBegin",
                           "LightSourceV spotlight",
                           "SurfaceV (null)",
                           "AttributeBegin",
                           "Attribute identifier name=obj",
                           "Color 0.5 0.25 1",
                           "Opacity 1 1 1",
                           "Matte 1",
                           "Orientation lh",
                           "ShadingInterpolation smooth",
                           "Translate 1 2 3",
                           "Rotate 90 0 0 1",
                           "Scale 2 3 4",
                           "Transform 7 8 9",
                           "PointsPolygons 1 3 P=* st=*",
                           "Patch bilinear P=0",
                           "Sphere 1 -1 1 360",
                           "Torus 5 1 0 360 180",
                           "ObjectBegin 1",
                           "ObjectInstance 1",
                           "MakeTexture (null) t.tif black periodic sinc 1 1",
                           "AttributeEnd",
                           "WorldEnd",
                           "End",
                       }));
}

TEST(TribRender, UnhandledTypesWriteTheirNameOnly)
{
    struct Case {
        int16_t type;
        const char* line;
    } cases[] = {{kDeclareID, "### kDeclareID\n"},      {kFormatID, "### kFormatID\n"},
                 {kOptionID, "### kOptionID\n"},        {kBasisID, "### kBasisID\n"},
                 {kMotionEndID, "### kMotionEndID\n"},  {kArchiveRecordID, "### kArchiveRecordID\n"},
                 {kMakeShadowID, "### kMakeShadowID\n"}};
    for (const Case& c : cases) {
        List l;
        l.add(c.type, new RtFloatData(1));
        TribRenderLog r;
        // Unhandled types print "### " and their constant name to stderr and add nothing to lines.
        testing::internal::CaptureStderr();
        r.render(l.head, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_TRUE(r.lines.empty());
    }
}

TEST(TribRender, BeginRestartsHandlesAndCameraBecomesCurrent)
{
    RtCameraData* cam = new RtCameraData;
    float from[3] = {0, 0, -10};
    cam->setFrom(from);
    List l;
    // Object handles count 1, 2 and start again at 1 after the second Begin.
    l.add(kBeginID).add(kObjectBeginID).add(kObjectBeginID).add(kBeginID).add(kObjectBeginID).add(kCameraLookAtID, cam);
    TribRenderLog r;
    r.render(l.head, 0);
    // LookAt from (0,0,-10) logs a translation of 0 0 10.
    EXPECT_EQ(r.lines, (std::vector<std::string>{"Begin (null)", "ObjectBegin 1", "ObjectBegin 2", "Begin (null)",
                                                 "ObjectBegin 1", "Transform 0 0 10"}));
    // The camera node's payload becomes the current camera, and the scene head is the first node
    // rendered.
    EXPECT_EQ(r.currentCamera(), cam);
    EXPECT_EQ(r.sceneHead(), l.head);
}

TEST(TribRender, ShaderEmitToARenderer)
{
    RtShader s;
    s.name = strdup("paintedplastic");
    s.texturename = strdup("w.tif");
    TribRenderLog r;
    // emit logs Surface with its parameters first, then Opacity, then Color.
    s.emit(&r);
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           "Surface paintedplastic Ka=* Kd=* Ks=* roughness=* specularcolor=* texturename=*",
                           "Opacity 1 1 1", "Color 1 1 1"}));
}

TEST(TribRender, WholeParsedFile)
{
    KvxWriter w;
    start(w);
    MaterialSpec mat;
    mat.name = "wood";
    mat.texture = "wood.png";
    writeMaterial(w, mat);
    MeshSpec m;
    m.name = "crate";
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 0}};
    m.groups = {{"wood", {0}}};
    writeMesh(w, m);
    finish(w);
    // Runs the reader on the bytes and builds the scene reached through RiSceneHead.
    auto p = parseBytes(w.bytes());
    ASSERT_EQ(p->result, 1);
    // Overrides the mesh hook to keep the current node's payload, so the test can check its vertex
    // count and first group's material.
    struct MeshCheck : TribRenderLog {
        RtMaterialPointsPolygons* seen = nullptr;
        void onPointsPolygons(RtInt, const RtInt[], const RtInt[], const RiParams&) override
        {
            seen = static_cast<RtMaterialPointsPolygons*>(currentNode()->payload);
        }
    } r;
    r.render(RiSceneHead(), 0);
    // Texture wood.png gives a MakeTexture line with black black box; the projection, two lights
    // and plastic surface appear although the file holds no camera or light; the mesh, written
    // without uvs, logs st=0.
    EXPECT_EQ(r.lines, (std::vector<std::string>{
                           "Begin (null)",
                           "MakeTexture (null) wood.png black black box 1 1",
                           "Projection perspective fov=30",
                           "Clipping 0 0",
                           "Transform 0 0 0",
                           "WorldBegin",
                           "LightSourceV ambientlight intensity=* lightcolor=*",
                           "LightSourceV distantlight from=* to=* intensity=* lightcolor=*",
                           "SurfaceV plastic",
                           "AttributeBegin",
                           "AttributeBegin",
                           "Attribute identifier name=crate",
                           "SurfaceV paintedplastic texturename=* Ka=* Kd=* Ks=* roughness=* specularcolor=*",
                           "Opacity 1 1 1",
                           "Color 1 1 1",
                           "PointsPolygons 1 3 P=* st=0",
                           "AttributeEnd",
                           "AttributeEnd",
                           "WorldEnd",
                           "End",
                       }));
    ASSERT_NE(r.seen, nullptr);
    EXPECT_EQ(r.seen->vertexListCount, 3);
    // Group "wood" is linked to the material named wood from the same file.
    EXPECT_STREQ(r.seen->group.material->materialName, "wood");
}
