// The recorded scene list (RtScene) and the RtData payload family.
//
// Texts are owned malloc'd copies (kvxStrdup / free) unless a field says it
// only refers to a text; arrays are owned new[] arrays. Payloads are not
// copyable (RtBoundingBox excepted).
#pragma once

#include "RiTypes.h"

#include <cstdint>

class TribRender;

// Node type codes of the recorded list.
enum RtSceneCode : int16_t {
    kAnimationCurveID = 0,
    kGaussianFilterID = 1,
    kBoxFilterID = 2,
    kTriangleFilterID = 3,
    kCatmullRomFilterID = 4,
    kSincFilterID = 5,
    kBSplineFilterID = 6,
    kDeclareID = 7,
    kBeginID = 8,
    kEndID = 9,
    kFrameBeginID = 10,
    kFrameEndID = 11,
    kWorldBeginID = 12,
    kWorldEndID = 13,
    kFormatID = 14,
    kFrameAspectRatioID = 15,
    kScreenWindowID = 16,
    kCropWindowID = 17,
    kProjectionID = 18,
    kClippingID = 19,
    kDepthOfFieldID = 20,
    kShutterID = 21,
    kPixelVarianceID = 22,
    kPixelOptionID = 23,
    kPixelSamplesID = 24,
    kPixelFilterID = 25,
    kExposureID = 26,
    kImagerID = 27,
    kQuantizeID = 28,
    kDisplayID = 29,
    kHiderID = 30,
    kColorSamplesID = 31,
    kRelativeDetailID = 32,
    kOptionID = 33,
    kAttributeBeginID = 34,
    kAttributeEndID = 35,
    kColorID = 36,
    kOpacityID = 37,
    kTextureCoordinatesID = 38,
    kLightSourceID = 39,
    kAreaLightSourceID = 40,
    kIlluminateID = 41,
    kSurfaceID = 42,
    kAtmosphereID = 43,
    kInteriorID = 44,
    kExteriorID = 45,
    kShadingRateID = 46,
    kShadingInterpolationID = 47,
    kMatteID = 48,
    kBoundID = 49,
    kDetailID = 50,
    kDetailRangeID = 51,
    kGeometricApproximationID = 52,
    kOrientationID = 53,
    kReverseOrientationID = 54,
    kSidesID = 55,
    kIdentityID = 56,
    kTransformID = 57,
    kConcatTransformID = 58,
    kPerspectiveID = 59,
    kTranslateID = 60,
    kRotateID = 61,
    kScaleID = 62,
    kSkewID = 63,
    kDeformationID = 64,
    kDisplacementID = 65,
    kCoordinateSystemID = 66,
    kTransformPointsID = 67,
    kTransformBeginID = 68,
    kTransformEndID = 69,
    kAttributeID = 70,
    kPolygonID = 71,
    kGeneralPolygonID = 72,
    kPointsPolygonsID = 73,
    kPointsGeneralPolygonsID = 74,
    kBasisID = 75,
    kBicubicPatchID = 76,
    kBilinearPatchID = 77,
    kPatchMeshID = 78,
    kNuPatchID = 79,
    kTrimCurveID = 80,
    kSphereID = 81,
    kConeID = 82,
    kCylinderID = 83,
    kHyperboloidID = 84,
    kParaboloidID = 85,
    kDiskID = 86,
    kTorusID = 87,
    kProceduralID = 88,
    kGeometryID = 89,
    kSolidBeginID = 90,
    kSolidEndID = 91,
    kObjectBeginID = 92,
    kObjectEndID = 93,
    kObjectInstanceID = 94,
    kMotionBeginID = 95,
    kMotionEndID = 96,
    kMakeBumpID = 97,
    kMakeCubeFaceEnvironmentID = 98,
    kMakeLatLongEnvironmentID = 99,
    kMakeShadowID = 100,
    kMakeTextureID = 101,
    kArchiveRecordID = 102,
    kCameraLookAtID = 104,
};

class RtData {
public:
    RtData() = default;
    RtData(const RtData&) = delete;
    RtData& operator=(const RtData&) = delete;
    virtual ~RtData();
};

class RtTextureData;

// One recorded procedure call. Destroying a node destroys every node after it
// (without recursion) and then its own payload.
class RtScene : public RtData {
public:
    explicit RtScene(int16_t code) : type(code) {}
    RtScene(int16_t code, RtData* data) : type(code), payload(data) {}
    ~RtScene() override;

    RtScene* find(int16_t code);
    RtTextureData* findTexture(const char* textureName);

    int16_t type;
    RtData* payload = nullptr;  // owned
    RtScene* next = nullptr;    // owned
};

class RtFloatData : public RtData {
public:
    RtFloatData() = default;
    explicit RtFloatData(float v) : value(v) {}
    float value = 0.0f;
};

class RtIntData : public RtData {
public:
    explicit RtIntData(int32_t v) : value(v) {}
    int32_t value;
};

class RtStringData : public RtData {
public:
    explicit RtStringData(const char* text);
    ~RtStringData() override;
    char* text;
};

class RtFloatArray : public RtData {
public:
    explicit RtFloatArray(int n);
    ~RtFloatArray() override;
    float* values;
};

class RtIntArray : public RtData {
public:
    explicit RtIntArray(int n);
    ~RtIntArray() override;
    int32_t* values;
};

class RtColorData : public RtData {
public:
    RtColorData() = default;
    RtColorData(float red, float green, float blue) : r(red), g(green), b(blue) {}
    explicit RtColorData(const float color[3]) : r(color[0]), g(color[1]), b(color[2]) {}
    float r = 1.0f, g = 1.0f, b = 1.0f;
};

// Animation keys. Channels: 0, 1, 2 translate x, y, z; 4, 5, 6 rotate x, y, z.
class RtKeyList : public RtData {
public:
    RtKeyList() = default;
    RtKeyList(int32_t channel, int32_t count);
    ~RtKeyList() override;
    static float evaluate(const RtKeyList* curve, float t);

    int32_t channel = 0;
    int32_t count = 0;
    float* times = nullptr;
    float* values = nullptr;
};

class RtBoundingBox : public RtData {
public:
    RtBoundingBox() = default;
    RtBoundingBox(const RtBoundingBox& other);
    RtBoundingBox& operator=(const RtBoundingBox& other);
    void extend(float x, float y, float z);
    void extend(const float point[3]) { extend(point[0], point[1], point[2]); }
    void computeCenter();

    int32_t valid = 0;
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
    float center[3] = {0, 0, 0};
};

class RtTextureData : public RtData {
public:
    RtTextureData() = default;
    ~RtTextureData() override;
    char* picture = nullptr;  // owned
    char* texture = nullptr;  // owned
    RtToken swrap = nullptr;  // the caller's text, not owned
    RtToken twrap = nullptr;  // the caller's text, not owned
    RtFilterFunc filter = nullptr;
    float swidth = 1.0f;
    float twidth = 1.0f;
};

// Holds one payload and owns it.
class RtHangerData : public RtData {
public:
    RtHangerData() = default;
    ~RtHangerData() override;
    RtData* data = nullptr;
};

// A node of a singly linked chain; destroying it destroys the rest of the chain.
class RtDataList : public RtData {
public:
    RtDataList() = default;
    ~RtDataList() override;
    void append(RtDataList* node);
    RtDataList* next = nullptr;  // owned
};

class RtNameList : public RtDataList {
public:
    RtNameList() = default;
    explicit RtNameList(const char* text);
    ~RtNameList() override;
    static RtNameList* find(RtNameList* first, const char* text);
    char* name = nullptr;
};

class RtMatrixData : public RtData {
public:
    RtMatrixData();
    explicit RtMatrixData(const RtMatrix m);
    void setIdentity();
    void set(const RtMatrix m);
    bool isIdentity() const;
    void applyToPoint(float point[3]) const;
    void invert(const RtMatrix m);

    RtMatrix matrix;
};

class RtCameraData : public RtMatrixData {
public:
    RtCameraData() = default;
    void setFrom(const float point[3]);
    void setTo(const float point[3]);
    void applyRoll(float rollDegrees);
    void buildViewMatrix();
    void fitBox(const RtBoundingBox& box);

    float from[3] = {0, 0, -1};
    float to[3] = {0, 0, 0};
    float up[3] = {0, 1, 0};
};

// A typed copy of a token/value parameter list.
class RtVData : public RtData {
public:
    RtVData() = default;
    RtVData(int n, const RtToken tokens[], const RtPointer values[]);
    ~RtVData() override;

    int32_t count = 0;
    char** names = nullptr;       // count owned texts (null entries allowed)
    RtPointer* values = nullptr;  // count owned cells (null entries allowed)
    int32_t* types = nullptr;     // the declared type of each cell

protected:
    void copyList(int n, const RtToken tokens[], const RtPointer values[]);
};

class RtNameData : public RtVData {
public:
    RtNameData() = default;
    explicit RtNameData(const char* name);
    RtNameData(const char* name, int n, const RtToken tokens[], const RtPointer values[]);
    ~RtNameData() override;
    char* name = nullptr;
};

class RtAttributeData : public RtHangerData {
public:
    RtAttributeData() = default;
    ~RtAttributeData() override;
    RtToken attributeName = nullptr;  // the "identifier" token constant
    RtToken parameterName = nullptr;  // the "name" token constant
    char* value = nullptr;            // owned copy of the object name
};

class RtShader : public RtData {
public:
    RtShader() = default;
    ~RtShader() override;
    // Records Surface, Opacity and Color (renderer null) or sends them to the renderer.
    void emit(TribRender* renderer);

    char* name = nullptr;  // the shader, e.g. "plastic" or "paintedplastic"
    float Ka = 1.0f;
    float Ks = 0.5f;
    float Kd = 0.5f;
    float roughness = 0.1f;
    float specularcolor[3] = {1, 1, 1};
    float color[3] = {1, 1, 1};
    float opacity[3] = {1, 1, 1};
    char* texturename = nullptr;
};

class RtMaterial : public RtShader {
public:
    RtMaterial() = default;
    ~RtMaterial() override;
    static void deleteList(RtMaterial* first);

    char* materialName = nullptr;  // the material's own name; later its shading group
    RtMaterial* next = nullptr;    // not owned
};

class RtObject : public RtHangerData {
public:
    RtObject() = default;
    RtMatrixData matrix;
    float pivot[3] = {0, 0, 0};
};

class RtTokenData : public RtObject {
public:
    RtTokenData() = default;
    ~RtTokenData() override;
    int16_t hidden = 0;
    RtToken positionToken = nullptr;  // "P" (3 floats a point) or "Pw" (4)
    float* positions = nullptr;
    RtToken normalToken = nullptr;  // "N"
    float* normals = nullptr;
    RtToken textureToken = nullptr;  // "st"
    float* textures = nullptr;
};

class RtPolygon : public RtTokenData {
public:
    RtPolygon() = default;
    // Normal of the plane of the first three of `count` points (0 0 0 with fewer).
    static void faceNormal(const float* points, int count, float normal[3]);
    void setFaceNormals();
    int32_t count = 0;
};

class RtGeneralPolygon : public RtTokenData {
public:
    RtGeneralPolygon() = default;
    ~RtGeneralPolygon() override;
    int32_t loopCount = 0;
    int32_t* vertexCounts = nullptr;
};

class RtPointsPolygons : public RtTokenData {
public:
    RtPointsPolygons() = default;
    ~RtPointsPolygons() override;
    void computeNormals();
    // Sum of the vertex counts and the largest index (-1 when there is none).
    int64_t indexTotal() const;
    int32_t largestIndex() const;

    int32_t polygonCount = 0;
    int32_t* vertexCounts = nullptr;
    int32_t* vertexIndices = nullptr;
    // Points held by `positions` (and `normals`) and pairs held by `textures`.
    // An index at or beyond vertexListCount has no point.
    int32_t vertexListCount = 0;
    int32_t uvListCount = 0;
};

class RtPointsGeneralPolygons : public RtTokenData {
public:
    RtPointsGeneralPolygons() = default;
    ~RtPointsGeneralPolygons() override;
    void computeNormals();
    int32_t polygonCount = 0;
    int32_t* loopCounts = nullptr;
    int32_t* vertexCounts = nullptr;
    int32_t* vertexIndices = nullptr;
    int32_t vertexListCount = 0;
};

class RtNuPatch : public RtTokenData {
public:
    RtNuPatch() = default;
    ~RtNuPatch() override;
    int32_t nu = 0, uorder = 0;
    float* uknot = nullptr;
    float umin = 0, umax = 0;
    int32_t nv = 0, vorder = 0;
    float* vknot = nullptr;
    float vmin = 0, vmax = 0;
};

struct RtFaceGroup {
    RtFaceGroup() = default;
    RtFaceGroup(const RtFaceGroup&) = delete;
    RtFaceGroup& operator=(const RtFaceGroup&) = delete;
    ~RtFaceGroup();
    RtMaterial* material = nullptr;  // of the parser's material list, not owned
    uint16_t faceCount = 0;
    uint16_t* faces = nullptr;    // owned
    RtFaceGroup* next = nullptr;  // owned
};

class RtMaterialPointsPolygons : public RtPointsPolygons {
public:
    RtMaterialPointsPolygons() = default;
    int32_t groupCount = 0;
    RtFaceGroup group;  // the first group; further ones linked from it
};

// One node of the scene hierarchy the parser builds beside the recording.
// Its hanger payload only refers to what the node stands for: destroying the
// node clears that reference and releases the name only.
class RtNodeData : public RtHangerData {
public:
    enum Kind { kObject = 1, kGroup = 2, kMaterialNode = 3, kCamera = 5, kLight = 6 };
    RtNodeData() = default;
    RtNodeData(char* ownedName, int32_t kind, RtData* ref) : name(ownedName), kind(kind) { data = ref; }
    ~RtNodeData() override;
    void appendSibling(RtNodeData* node);
    void appendChild(RtNodeData* node);
    void insertChild(RtNodeData* node);
    RtNodeData* findByName(const char* text);

    char* name = nullptr;
    int32_t kind = 0;
    RtNodeData* nextSibling = nullptr;
    RtNodeData* firstChild = nullptr;

private:
    // The last child appendChild saw (not owned), so that it does not walk
    // every child each time: it walks on from there over the children
    // insertChild may have put after it. Used only while firstChild is still
    // m_tailHead (the list the hint was taken from); children are never
    // taken out of a list before the tree is released.
    RtNodeData* m_tailHint = nullptr;
    RtNodeData* m_tailHead = nullptr;
};

bool RtStringEqual(const char* a, const char* b);
bool RtFloatEqual(float a, float b);
bool RtIsNonZero(float x, float y, float z);
bool RtIsRotation(float angle, float x, float y, float z);
bool RtIsNonUnit(float x, float y, float z);
const char* RtFilterName(RtFilterFunc filter);
// The name with its extension replaced by ".tif" / ".tx"; free() the result.
// Null for a null name, or when the result would not fit in 128 bytes.
char* RtTifFileName(const char* name);
char* RtTxFileName(const char* name);
