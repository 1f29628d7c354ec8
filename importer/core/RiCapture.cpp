// Recording state, declared tokens and the recording procedures for frames,
// options, attributes, shading, transforms, filters, curves and cameras.
#include "RiCapture.h"

#include "RiParams.h"
#include "kvxReader.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Expands the standard-token list once, so each token becomes a const RtToken whose value is its
// own text; RiTokenType and RtStringEqual callers can then match by pointer or by content.
#define RI_DEFINE_TOKEN(name, text) const RtToken name = text;
RI_STANDARD_TOKENS(RI_DEFINE_TOKEN)
#undef RI_DEFINE_TOKEN

RtTokenEntry RiTokenTable;
// Counter behind light handles: RiLightSource pre-increments it, so the first handle it returns is
// 1, and a call with a null name returns the current value unchanged.
RtLightHandle RiLightHandles = 0;
// Counter behind object handles: RiObjectBegin increments it before recording, so the first handle
// is 1; it advances even when no recording is open.
RtObjectHandle RiObjectHandles = 0;

namespace {
// First node of the current recording; null before RiBegin and after RiDetachRecording.
RtScene* gHead = nullptr;
// Last node of the current recording, where RiRecord links the next node; RiSpliceAfter and
// RiAppendRecording keep it at the true end of the list.
RtScene* gTail = nullptr;
// Stack of (head, tail) pairs saved by RiPushRecording and restored last-in-first-out by
// RiPopRecording.
std::vector<std::pair<RtScene*, RtScene*>> gSaved;

// The declared tokens live as long as the module: they are released when it
// is unloaded (a plug-in that is unloaded and loaded again builds them anew).
struct TokenTableRelease {
    // The root entry is a static object, so only its name is freed here; every entry after it was
    // created with new and is deleted along with its name.
    ~TokenTableRelease()
    {
        RtTokenEntry* e = RiTokenTable.next;
        while (e) {
            RtTokenEntry* next = e->next;
            std::free(e->name);
            delete e;
            e = next;
        }
        // Clearing the root name matters because RiInitDeclarations uses a non-null root name as
        // its "already built" test; leaving it set would stop the table being rebuilt.
        std::free(RiTokenTable.name);
        RiTokenTable.name = nullptr;
        RiTokenTable.next = nullptr;
    }
} gTokenTableRelease;
}  // namespace

// Takes ownership of payload in both outcomes: on success the new node holds it, and with no open
// recording it is deleted at once, so callers must not touch it after a false return.
bool RiRecord(int16_t code, RtData* payload)
{
    if (!gTail) {  // no recording open: nothing to link to
        delete payload;
        return false;
    }
    // Appending at the tail keeps each record O(1) and keeps nodes in call order.
    RtScene* node = new RtScene(code, payload);
    gTail->next = node;
    gTail = node;
    return true;
}

// --- recording state -------------------------------------------------------------

void RiBegin(RtToken name)
{
    // Replaces head and tail without releasing the previous list or clearing the saved stack; the
    // begin node carries the name as string data, or no payload when the name is null.
    RiInitDeclarations();
    gHead = gTail = new RtScene(kBeginID, name ? new RtStringData(name) : nullptr);
}

RtScene* RiSceneHead()
{
    return gHead;
}

// Saves the current head and tail, then starts a new list with its own begin node so later records
// go there; the returned head is the only handle to that chain once RiPopRecording runs, and each
// push needs a matching pop.
RtScene* RiPushRecording()
{
    gSaved.emplace_back(gHead, gTail);
    gHead = gTail = new RtScene(kBeginID);
    return gHead;
}

void RiPopRecording()
{
    // Popping an empty stack leaves the current recording in place.
    if (gSaved.empty()) return;
    gHead = gSaved.back().first;
    gTail = gSaved.back().second;
    gSaved.pop_back();
}

// Walks the chain to its last node, then links it between node and node's old successor; for A->B
// with chain X->Y after A, the result is A->X->Y->B.
void RiSpliceAfter(RtScene* node, RtScene* chain)
{
    if (!node || !chain) return;
    RtScene* last = chain;
    while (last->next) last = last->next;
    last->next = node->next;
    node->next = chain;
    // If node was the tail, the tail moves to Y in that example, so later records follow the
    // inserted chain instead of landing inside it.
    if (gTail == node) gTail = last;
}

void RiAppendRecording(RtScene* chain)
{
    if (!chain) return;
    // With no recording open the chain becomes the whole recording, so gHead is set as well.
    if (gTail)
        gTail->next = chain;
    else
        gHead = chain;
    RtScene* last = chain;
    while (last->next) last = last->next;
    gTail = last;
}

void RiDetachRecording()
{
    gHead = gTail = nullptr;
    // Dropping the saved pairs means a later RiPopRecording does nothing.
    gSaved.clear();
}

int RiTokenType(RtToken token)
{
    // A null token or one absent from the table gives 0; the pointer test before strcmp catches
    // tokens passed as the same pointer that was stored.
    if (!token) return 0;
    for (RtTokenEntry* e = &RiTokenTable; e; e = e->next) {
        if (e->name && (e->name == token || std::strcmp(e->name, token) == 0)) return e->type;
    }
    return 0;
}

void RiInitDeclarations()
{
    // Builds the table only once; the non-null root name marks it as built until module teardown
    // clears it.
    if (RiTokenTable.name) return;
    static const struct {
        const char* name;
        int type;
    } fixed[] = {{"P", 7},  {"name", 6}, {"intensity", 3}, {"lightcolor", 4}, {"from", 5},          {"to", 5},
                 {"Ka", 3}, {"Kd", 3},   {"Ks", 3},        {"roughness", 3},  {"specularcolor", 4}, {"texturename", 6}};
    RiTokenTable.name = kvxStrdup("");
    // Entries are linked after the root in the order of the fixed list.
    RtTokenEntry* last = &RiTokenTable;
    for (const auto& f : fixed) {
        RtTokenEntry* e = new RtTokenEntry;
        e->name = kvxStrdup(f.name);
        e->type = f.type;
        last->next = e;
        last = e;
    }
}

// --- simple recording procedures ------------------------------------------------------

namespace {
// Copies the values in order into a new array sized to the list, so RiClipping(0.1, 100) records
// the two-element array [0.1, 100].
RtFloatArray* floats(std::initializer_list<float> values)
{
    RtFloatArray* a = new RtFloatArray(static_cast<int>(values.size()));
    int i = 0;
    for (float v : values) a->values[i++] = v;
    return a;
}
}  // namespace

void RiEnd()
{
    RiRecord(kEndID, nullptr);
}
void RiFrameBegin(RtInt frame)
{
    RiRecord(kFrameBeginID, new RtIntData(frame));
}
void RiFrameEnd()
{
    RiRecord(kFrameEndID, nullptr);
}
void RiWorldBegin()
{
    RiRecord(kWorldBeginID, nullptr);
}
void RiWorldEnd()
{
    RiRecord(kWorldEndID, nullptr);
}
void RiFrameAspectRatio(RtFloat aspect)
{
    RiRecord(kFrameAspectRatioID, new RtFloatData(aspect));
}
void RiScreenWindow(RtFloat l, RtFloat r, RtFloat b, RtFloat t)
{
    RiRecord(kScreenWindowID, floats({l, r, b, t}));
}
void RiCropWindow(RtFloat x0, RtFloat x1, RtFloat y0, RtFloat y1)
{
    RiRecord(kCropWindowID, floats({x0, x1, y0, y1}));
}

void RiProjection(RtToken name, ...)
{
    va_list ap;
    va_start(ap, name);
    RiParams params(ap);
    va_end(ap);
    // Only the value of the first parameter is kept, and only when its token is RI_FOV; the
    // projection name itself is not recorded. RiProjection("perspective", RI_FOV, &fov, RI_NULL)
    // records fov, and any other call records nothing.
    if (!name || params.count() == 0 || !RtStringEqual(params.tokens[0], RI_FOV) || !params.values[0]) return;
    RiRecord(kProjectionID, new RtFloatData(*static_cast<float*>(params.values[0])));
}

void RiClipping(RtFloat hither, RtFloat yon)
{
    RiRecord(kClippingID, floats({hither, yon}));
}
void RiDepthOfField(RtFloat f, RtFloat l, RtFloat d)
{
    RiRecord(kDepthOfFieldID, floats({f, l, d}));
}
void RiShutter(RtFloat a, RtFloat b)
{
    RiRecord(kShutterID, floats({a, b}));
}
void RiPixelVariance(RtFloat v)
{
    RiRecord(kPixelVarianceID, new RtFloatData(v));
}
void RiPixelOption(RtFloat v)
{
    RiRecord(kPixelOptionID, new RtFloatData(v));
}
void RiPixelSamples(RtFloat x, RtFloat y)
{
    RiRecord(kPixelSamplesID, floats({x, y}));
}
void RiExposure(RtFloat gain, RtFloat gamma)
{
    RiRecord(kExposureID, floats({gain, gamma}));
}
void RiRelativeDetail(RtFloat v)
{
    RiRecord(kRelativeDetailID, new RtFloatData(v));
}
void RiAttributeBegin()
{
    RiRecord(kAttributeBeginID, nullptr);
}
void RiAttributeEnd()
{
    RiRecord(kAttributeEndID, nullptr);
}
void RiColor(const RtColor c)
{
    RiRecord(kColorID, new RtColorData(c));
}
void RiOpacity(const RtColor c)
{
    RiRecord(kOpacityID, new RtColorData(c));
}

void RiTextureCoordinates(RtFloat s1, RtFloat t1, RtFloat s2, RtFloat t2, RtFloat s3, RtFloat t3, RtFloat s4,
                          RtFloat t4)
{
    RiRecord(kTextureCoordinatesID, floats({s1, t1, s2, t2, s3, t3, s4, t4}));
}

RtLightHandle RiLightSource(RtToken name, ...)
{
    // A null name neither records nor advances the counter.
    if (!name) return RiLightHandles;
    va_list ap;
    va_start(ap, name);
    RiParams params(ap);
    va_end(ap);
    RiRecord(kLightSourceID, new RtNameData(name, params.count(), params.tokens.data(), params.values.data()));
    // The handle advances even when RiRecord found no recording open.
    return ++RiLightHandles;
}

void RiSurface(RtToken name, ...)
{
    va_list ap;
    va_start(ap, name);
    RiParams params(ap);
    va_end(ap);
    RiRecord(kSurfaceID, new RtNameData(name, params.count(), params.tokens.data(), params.values.data()));
}

void RiShadingRate(RtFloat size)
{
    RiRecord(kShadingRateID, new RtFloatData(size));
}
void RiShadingInterpolation(RtToken type)
{
    RiRecord(kShadingInterpolationID, new RtStringData(type));
}
void RiMatte(RtBoolean onoff)
{
    RiRecord(kMatteID, new RtIntData(onoff));
}

void RiDetailRange(RtFloat a, RtFloat b, RtFloat c, RtFloat d)
{
    RiRecord(kDetailRangeID, floats({a, b, c, d}));
}
void RiOrientation(RtToken o)
{
    RiRecord(kOrientationID, new RtStringData(o));
}
void RiReverseOrientation()
{
    RiRecord(kReverseOrientationID, nullptr);
}
void RiSides(RtInt sides)
{
    RiRecord(kSidesID, new RtIntData(sides));
}
void RiIdentity()
{
    RiRecord(kIdentityID, nullptr);
}
void RiTransform(const RtMatrix m)
{
    RiRecord(kTransformID, new RtMatrixData(m));
}
void RiConcatTransform(const RtMatrix m)
{
    RiRecord(kConcatTransformID, new RtMatrixData(m));
}
void RiPerspective(RtFloat fov)
{
    RiRecord(kPerspectiveID, new RtFloatData(fov));
}
void RiTranslate(RtFloat x, RtFloat y, RtFloat z)
{
    RiRecord(kTranslateID, floats({x, y, z}));
}
void RiRotate(RtFloat a, RtFloat x, RtFloat y, RtFloat z)
{
    RiRecord(kRotateID, floats({a, x, y, z}));
}
void RiScale(RtFloat x, RtFloat y, RtFloat z)
{
    RiRecord(kScaleID, floats({x, y, z}));
}

void RiSkew(RtFloat angle, RtFloat dx1, RtFloat dy1, RtFloat dz1, RtFloat dx2, RtFloat dy2, RtFloat dz2)
{
    RiRecord(kSkewID, floats({angle, dx1, dy1, dz1, dx2, dy2, dz2}));
}

void RiCoordinateSystem(RtToken space)
{
    RiRecord(kCoordinateSystemID, new RtStringData(space));
}
void RiTransformBegin()
{
    RiRecord(kTransformBeginID, nullptr);
}
void RiTransformEnd()
{
    RiRecord(kTransformEndID, nullptr);
}

void RiAttribute(RtToken name, ...)
{
    va_list ap;
    va_start(ap, name);
    RiParams params(ap);
    va_end(ap);
    // Only the identifier attribute with a leading name parameter is kept; any other attribute is
    // dropped.
    if (!RtStringEqual(name, RI_IDENTIFIER) || params.count() == 0 || !RtStringEqual(params.tokens[0], RI_NAME) ||
        !params.values[0])
        return;
    RtAttributeData* attr = new RtAttributeData;
    attr->attributeName = RI_IDENTIFIER;
    attr->parameterName = RI_NAME;
    // The value pointer is read as a pointer to a C string, and that string is duplicated so the
    // node keeps its own text.
    attr->value = kvxStrdup(*static_cast<char**>(params.values[0]));
    RiRecord(kAttributeID, attr);
}

void RiSolidBegin(RtToken operation)
{
    RiRecord(kSolidBeginID, new RtStringData(operation));
}
void RiSolidEnd()
{
    RiRecord(kSolidEndID, nullptr);
}

RtObjectHandle RiObjectBegin()
{
    // Incrementing first makes the returned handle match the one this object begin refers to.
    ++RiObjectHandles;
    RiRecord(kObjectBeginID, nullptr);
    return RiObjectHandles;
}

void RiObjectEnd()
{
    RiRecord(kObjectEndID, nullptr);
}
void RiObjectInstance(RtObjectHandle h)
{
    // The handle is stored narrowed to a 32-bit int.
    RiRecord(kObjectInstanceID, new RtIntData(static_cast<int32_t>(h)));
}
void RiMotionEnd()
{
    RiRecord(kMotionEndID, nullptr);
}

void RiAnimationCurve(RtToken channelName, RtInt n, const RtFloat values[])
{
    static const struct {
        const char* name;
        int channel;
    } channels[] = {{"translateX", 0}, {"translateY", 1}, {"translateZ", 2},
                    {"rotateX", 4},    {"rotateY", 5},    {"rotateZ", 6}};
    // Names not in the table fall back to channel 0, the same channel as translateX.
    int channel = 0;
    for (const auto& c : channels) {
        if (RtStringEqual(channelName, c.name)) channel = c.channel;
    }
    // values holds interleaved (time, value) pairs, so n=5 yields 2 keys from values[0..3] and the
    // odd last value is ignored; n<=0 or null values still records an empty key list.
    int count = n > 0 && values ? n / 2 : 0;
    RtKeyList* keys = new RtKeyList(channel, count);
    for (int i = 0; i < count; ++i) {
        keys->times[i] = values[2 * i];
        keys->values[i] = values[2 * i + 1];
    }
    RiRecord(kAnimationCurveID, keys);
}

RtCameraData* RiCameraLookAt(const RtPoint from, const RtPoint to, RtFloat roll)
{
    RtCameraData* camera = new RtCameraData;
    camera->setFrom(from);
    camera->setTo(to);
    camera->applyRoll(roll);
    // If nothing was recorded RiRecord has already deleted the camera, so null is returned;
    // otherwise the node owns it and the caller must not delete it.
    return RiRecord(kCameraLookAtID, camera) ? camera : nullptr;
}

// --- pixel filters and error handlers -------------------------------------------------

#define RI_FILTER(fn, code)                                          \
    RtFloat fn(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth) \
    {                                                                \
        RiRecord(code, floats({x, y, xwidth, ywidth}));              \
        return 0.0f;                                                 \
    }
// Each filter records its four arguments and returns 0 instead of a weight.
RI_FILTER(RiGaussianFilter, kGaussianFilterID)
RI_FILTER(RiBoxFilter, kBoxFilterID)
RI_FILTER(RiTriangleFilter, kTriangleFilterID)
RI_FILTER(RiCatmullRomFilter, kCatmullRomFilterID)
RI_FILTER(RiSincFilter, kSincFilterID)
RI_FILTER(RiBSplineFilter, kBSplineFilterID)
#undef RI_FILTER

void RiErrorIgnore(RtInt, RtInt, const char*) {}
// These bodies are empty: no message is printed, nothing aborts, and the handler passed to
// RiErrorHandler is not kept.
void RiErrorPrint(RtInt, RtInt, const char*) {}
void RiErrorAbort(RtInt, RtInt, const char*) {}
void RiErrorHandler(RtErrorHandler) {}
