/*
 * Replays a recorded scene, a linked list of RtScene nodes, by calling for each node the renderer
 * method that matches its type code, with arguments unpacked from the node's payload. render()
 * walks the list once from the given head and keeps frame, head and current set for the methods it
 * calls, clearing current at the end. Animation-curve nodes are evaluated at that frame and
 * applied as one translate or rotate. Codes named by unhandledName are reported on stderr and
 * skipped. The filter functions and the option, texture and archive methods defined here have
 * empty bodies, and the filters return 0.
 */
#include "TribRender.h"

#include <cstdio>

TribRender::~TribRender() = default;

// All six filter functions ignore their arguments and return 0; render calls them and discards the
// result.
RtFloat TribRender::GaussianFilter(RtFloat, RtFloat, RtFloat, RtFloat)
{
    return 0.0f;
}
RtFloat TribRender::BoxFilter(RtFloat, RtFloat, RtFloat, RtFloat)
{
    return 0.0f;
}
RtFloat TribRender::TriangleFilter(RtFloat, RtFloat, RtFloat, RtFloat)
{
    return 0.0f;
}
RtFloat TribRender::CatmullRomFilter(RtFloat, RtFloat, RtFloat, RtFloat)
{
    return 0.0f;
}
RtFloat TribRender::SincFilter(RtFloat, RtFloat, RtFloat, RtFloat)
{
    return 0.0f;
}
RtFloat TribRender::BSplineFilter(RtFloat, RtFloat, RtFloat, RtFloat)
{
    return 0.0f;
}

void TribRender::Format(RtInt, RtInt, RtFloat) {}
void TribRender::FrameAspectRatio(RtFloat) {}
void TribRender::ScreenWindow(RtFloat, RtFloat, RtFloat, RtFloat) {}
void TribRender::CropWindow(RtFloat, RtFloat, RtFloat, RtFloat) {}
void TribRender::Projection(RtToken, ...) {}
void TribRender::ProjectionV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRender::Clipping(RtFloat, RtFloat) {}
void TribRender::DepthOfField(RtFloat, RtFloat, RtFloat) {}
void TribRender::Shutter(RtFloat, RtFloat) {}
void TribRender::PixelVariance(RtFloat) {}
void TribRender::PixelOption(RtFloat) {}
void TribRender::PixelSamples(RtFloat, RtFloat) {}
void TribRender::PixelFilter(RtFilterFunc, RtFloat, RtFloat) {}
void TribRender::Exposure(RtFloat, RtFloat) {}
void TribRender::Imager(RtToken, ...) {}
void TribRender::ImagerV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRender::Quantize(RtToken, RtInt, RtInt, RtInt, RtFloat) {}
void TribRender::Display(const char*, RtToken, RtToken, ...) {}
void TribRender::DisplayV(const char*, RtToken, RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRender::Hider(RtToken, ...) {}
void TribRender::HiderV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRender::ColorSamples(RtInt, const RtFloat[], const RtFloat[]) {}
void TribRender::RelativeDetail(RtFloat) {}

// The texture, environment, shadow and archive methods do nothing in this class, so a
// kMakeTextureID node replayed by render creates no texture.
void TribRender::MakeTexture(const char*, const char*, RtToken, RtToken, RtFilterFunc, RtFloat, RtFloat, ...) {}
void TribRender::MakeTextureV(const char*, const char*, RtToken, RtToken, RtFilterFunc, RtFloat, RtFloat, RtInt,
                              const RtToken[], const RtPointer[])
{}
void TribRender::MakeBump(const char*, const char*, RtToken, RtToken, RtFilterFunc, RtFloat, RtFloat, ...) {}
void TribRender::MakeBumpV(const char*, const char*, RtToken, RtToken, RtFilterFunc, RtFloat, RtFloat, RtInt,
                           const RtToken[], const RtPointer[])
{}
void TribRender::MakeLatLongEnvironment(const char*, const char*, RtFilterFunc, RtFloat, RtFloat, ...) {}
void TribRender::MakeLatLongEnvironmentV(const char*, const char*, RtFilterFunc, RtFloat, RtFloat, RtInt,
                                         const RtToken[], const RtPointer[])
{}
void TribRender::MakeCubeFaceEnvironment(const char*, const char*, const char*, const char*, const char*, const char*,
                                         const char*, RtFloat, RtFilterFunc, RtFloat, RtFloat, ...)
{}
void TribRender::MakeCubeFaceEnvironmentV(const char*, const char*, const char*, const char*, const char*, const char*,
                                          const char*, RtFloat, RtFilterFunc, RtFloat, RtFloat, RtInt, const RtToken[],
                                          const RtPointer[])
{}
void TribRender::MakeShadow(const char*, const char*, ...) {}
void TribRender::MakeShadowV(const char*, const char*, RtInt, const RtToken[], const RtPointer[]) {}
void TribRender::ArchiveRecord(RtToken, const char*, ...) {}

namespace {

// Maps each code that render does not replay to its constant's name for the stderr report; every
// other code gives nullptr, which lets the node through to the switches.
const char* unhandledName(int type)
{
    switch (type) {
        case kDeclareID:
            return "kDeclareID";
        case kFormatID:
            return "kFormatID";
        case kPixelFilterID:
            return "kPixelFilterID";
        case kImagerID:
            return "kImagerID";
        case kQuantizeID:
            return "kQuantizeID";
        case kDisplayID:
            return "kDisplayID";
        case kHiderID:
            return "kHiderID";
        case kColorSamplesID:
            return "kColorSamplesID";
        case kOptionID:
            return "kOptionID";
        case kAreaLightSourceID:
            return "kAreaLightSourceID";
        case kIlluminateID:
            return "kIlluminateID";
        case kAtmosphereID:
            return "kAtmosphereID";
        case kInteriorID:
            return "kInteriorID";
        case kExteriorID:
            return "kExteriorID";
        case kBoundID:
            return "kBoundID";
        case kDetailID:
            return "kDetailID";
        case kGeometricApproximationID:
            return "kGeometricApproximationID";
        case kDeformationID:
            return "kDeformationID";
        case kDisplacementID:
            return "kDisplacementID";
        case kTransformPointsID:
            return "kTransformPointsID";
        case kBasisID:
            return "kBasisID";
        case kPatchMeshID:
            return "kPatchMeshID";
        case kTrimCurveID:
            return "kTrimCurveID";
        case kParaboloidID:
            return "kParaboloidID";
        case kProceduralID:
            return "kProceduralID";
        case kGeometryID:
            return "kGeometryID";
        case kMotionBeginID:
            return "kMotionBeginID";
        case kMotionEndID:
            return "kMotionEndID";
        case kMakeBumpID:
            return "kMakeBumpID";
        case kMakeCubeFaceEnvironmentID:
            return "kMakeCubeFaceEnvironmentID";
        case kMakeLatLongEnvironmentID:
            return "kMakeLatLongEnvironmentID";
        case kMakeShadowID:
            return "kMakeShadowID";
        case kArchiveRecordID:
            return "kArchiveRecordID";
        default:
            return nullptr;
    }
}

// The cast is unchecked: the node's type code alone decides which payload type is read.
template <typename T>
T* as(RtData* payload)
{
    return static_cast<T*>(payload);
}

}  // namespace

void TribRender::render(RtScene* list, int frameNumber)
{
    // Curve nodes are evaluated at frame; head and current stay readable to the methods called
    // during the walk.
    frame = frameNumber;
    head = list;
    for (RtScene* node = list; node; node = node->next) {
        current = node;
        RtData* p = node->payload;
        const int type = node->type;
        // Reported codes are skipped before the payload test, so a node with a payload is not
        // replayed either.
        if (const char* name = unhandledName(type)) {
            std::fprintf(stderr, "### %s\n", name);
            continue;
        }
        // Types that carry their arguments in a payload are passed over without one.
        switch (type) {
            // These structural calls take no arguments and are replayed even with a null payload;
            // kBeginID still passes its text when a payload is present.
            case kBeginID:
            case kEndID:
            case kFrameEndID:
            case kWorldBeginID:
            case kWorldEndID:
            case kAttributeBeginID:
            case kAttributeEndID:
            case kReverseOrientationID:
            case kIdentityID:
            case kTransformBeginID:
            case kTransformEndID:
            case kSolidEndID:
            case kObjectBeginID:
            case kObjectEndID:
                break;
            default:
                if (!p) continue;
        }
        const float* f = nullptr;
        // f is filled only for codes from kGaussianFilterID to kBSplineFilterID and is read as
        // four values by the filter cases; the payload is non-null here because those codes are
        // not in the payload-free list.
        if (type >= kGaussianFilterID && type <= kBSplineFilterID) {
            f = as<RtFloatArray>(p)->values;
        }
        switch (type) {
            // The curve is evaluated at the frame given to render and applied to the current
            // transform.
            case kAnimationCurveID:
                applyCurve(as<RtKeyList>(p), frame);
                break;
            case kGaussianFilterID:
                GaussianFilter(f[0], f[1], f[2], f[3]);
                break;
            case kBoxFilterID:
                BoxFilter(f[0], f[1], f[2], f[3]);
                break;
            case kTriangleFilterID:
                TriangleFilter(f[0], f[1], f[2], f[3]);
                break;
            case kCatmullRomFilterID:
                CatmullRomFilter(f[0], f[1], f[2], f[3]);
                break;
            case kSincFilterID:
                SincFilter(f[0], f[1], f[2], f[3]);
                break;
            case kBSplineFilterID:
                BSplineFilter(f[0], f[1], f[2], f[3]);
                break;
            case kBeginID:
                // Both handle counters restart at zero before Begin, so counts from an earlier
                // list do not carry into this one.
                objectHandles = 0;
                lightHandles = 0;
                Begin(p ? as<RtStringData>(p)->text : nullptr);
                break;
            case kEndID:
                End();
                break;
            case kFrameEndID:
                FrameEnd();
                break;
            case kWorldBeginID:
                WorldBegin();
                break;
            case kWorldEndID:
                WorldEnd();
                break;
            case kAttributeBeginID:
                AttributeBegin();
                break;
            case kAttributeEndID:
                AttributeEnd();
                break;
            case kReverseOrientationID:
                ReverseOrientation();
                break;
            case kIdentityID:
                Identity();
                break;
            case kTransformBeginID:
                TransformBegin();
                break;
            case kTransformEndID:
                TransformEnd();
                break;
            case kSolidEndID:
                SolidEnd();
                break;
            case kObjectBeginID:
                ObjectBegin();
                break;
            case kObjectEndID:
                ObjectEnd();
                break;
            case kFrameBeginID:
                // Single-value nodes carry an RtIntData or RtFloatData payload whose value field
                // is passed on directly.
                FrameBegin(as<RtIntData>(p)->value);
                break;
            case kFrameAspectRatioID:
                FrameAspectRatio(as<RtFloatData>(p)->value);
                break;
            case kPixelVarianceID:
                PixelVariance(as<RtFloatData>(p)->value);
                break;
            case kPixelOptionID:
                PixelOption(as<RtFloatData>(p)->value);
                break;
            case kRelativeDetailID:
                RelativeDetail(as<RtFloatData>(p)->value);
                break;
            case kShadingRateID:
                ShadingRate(as<RtFloatData>(p)->value);
                break;
            case kMatteID:
                // The stored int is converted to RtBoolean here and to RtObjectHandle for
                // ObjectInstance.
                Matte(static_cast<RtBoolean>(as<RtIntData>(p)->value));
                break;
            case kSidesID:
                Sides(as<RtIntData>(p)->value);
                break;
            case kPerspectiveID:
                Perspective(as<RtFloatData>(p)->value);
                break;
            case kObjectInstanceID:
                ObjectInstance(static_cast<RtObjectHandle>(as<RtIntData>(p)->value));
                break;
            // Array cases read as many leading values as their call takes: four here, two for
            // clipping, eight for texture coordinates, seven for skew.
            case kScreenWindowID: {
                const float* v = as<RtFloatArray>(p)->values;
                ScreenWindow(v[0], v[1], v[2], v[3]);
                break;
            }
            case kCropWindowID: {
                const float* v = as<RtFloatArray>(p)->values;
                CropWindow(v[0], v[1], v[2], v[3]);
                break;
            }
            // Values 0 and 1 are near and far, the pair that TparseKovex::parse rewrites from the
            // scene box.
            case kClippingID: {
                const float* v = as<RtFloatArray>(p)->values;
                Clipping(v[0], v[1]);
                break;
            }
            case kDepthOfFieldID: {
                const float* v = as<RtFloatArray>(p)->values;
                DepthOfField(v[0], v[1], v[2]);
                break;
            }
            case kShutterID: {
                const float* v = as<RtFloatArray>(p)->values;
                Shutter(v[0], v[1]);
                break;
            }
            case kPixelSamplesID: {
                const float* v = as<RtFloatArray>(p)->values;
                PixelSamples(v[0], v[1]);
                break;
            }
            case kExposureID: {
                const float* v = as<RtFloatArray>(p)->values;
                Exposure(v[0], v[1]);
                break;
            }
            case kTextureCoordinatesID: {
                const float* v = as<RtFloatArray>(p)->values;
                // The eight values go out in order as four s, t pairs.
                TextureCoordinates(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
                break;
            }
            case kDetailRangeID: {
                const float* v = as<RtFloatArray>(p)->values;
                DetailRange(v[0], v[1], v[2], v[3]);
                break;
            }
            case kScaleID: {
                const float* v = as<RtFloatArray>(p)->values;
                Scale(v[0], v[1], v[2]);
                break;
            }
            case kSkewID: {
                const float* v = as<RtFloatArray>(p)->values;
                // Skew takes the first value as its angle and the next six as two 3-vectors.
                Skew(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
                break;
            }
            case kTranslateID: {
                const float* v = as<RtFloatArray>(p)->values;
                Translate(v[0], v[1], v[2]);
                break;
            }
            case kRotateID: {
                const float* v = as<RtFloatArray>(p)->values;
                // Rotate takes the first value as the angle and the next three as the axis.
                Rotate(v[0], v[1], v[2], v[3]);
                break;
            }
            case kProjectionID: {
                // Projection nodes store only the field of view and are always replayed as a
                // perspective projection with it.
                float fov = as<RtFloatData>(p)->value;
                Projection(RI_PERSPECTIVE, RI_FOV, &fov, RI_NULL);
                break;
            }
            case kColorID: {
                // The payload's r, g and b fields are packed into an RtColor array, here and for
                // Opacity.
                RtColorData* c = as<RtColorData>(p);
                RtColor color = {c->r, c->g, c->b};
                Color(color);
                break;
            }
            case kOpacityID: {
                RtColorData* c = as<RtColorData>(p);
                RtColor color = {c->r, c->g, c->b};
                Opacity(color);
                break;
            }
            case kLightSourceID: {
                RtNameData* d = as<RtNameData>(p);
                // The payload's name array is reinterpreted as an RtToken array and passed with
                // count and values as the parameter list; the surface case does the same.
                LightSourceV(d->name, d->count, reinterpret_cast<const RtToken*>(d->names), d->values);
                break;
            }
            case kSurfaceID: {
                RtNameData* d = as<RtNameData>(p);
                SurfaceV(d->name, d->count, reinterpret_cast<const RtToken*>(d->names), d->values);
                break;
            }
            case kShadingInterpolationID:
                // Shading interpolation passes its text even when null, unlike the three string
                // cases below.
                ShadingInterpolation(as<RtStringData>(p)->text);
                break;
            case kOrientationID:
            case kCoordinateSystemID:
            case kSolidBeginID: {
                const char* text = as<RtStringData>(p)->text;
                // A null text skips the call; one case serves three string-only calls, which are
                // told apart again by type.
                if (!text) break;
                if (type == kOrientationID)
                    Orientation(text);
                else if (type == kCoordinateSystemID)
                    CoordinateSystem(text);
                else
                    SolidBegin(text);
                break;
            }
            case kTransformID:
                Transform(as<RtMatrixData>(p)->matrix);
                break;
            case kConcatTransformID:
                ConcatTransform(as<RtMatrixData>(p)->matrix);
                break;
            case kAttributeID: {
                RtAttributeData* a = as<RtAttributeData>(p);
                // The single value is passed by address, so the call sees it as a one-element
                // parameter array.
                Attribute(a->attributeName, a->parameterName, &a->value, RI_NULL);
                break;
            }
            case kPolygonID: {
                RtPolygon* g = as<RtPolygon>(p);
                // Polygon gets its position and normal tokens from the payload along with the
                // vertex count.
                Polygon(g->count, g->positionToken, g->positions, g->normalToken, g->normals, RI_NULL);
                break;
            }
            case kGeneralPolygonID: {
                RtGeneralPolygon* g = as<RtGeneralPolygon>(p);
                // Only positions are passed for a general polygon; no normal pair is added.
                GeneralPolygon(g->loopCount, g->vertexCounts, g->positionToken, g->positions, RI_NULL);
                break;
            }
            case kPointsPolygonsID: {
                RtPointsPolygons* g = as<RtPointsPolygons>(p);
                // The tokens here are always RI_P and RI_ST, and the RI_N pair is added only when
                // the mesh has normals.
                if (g->normals)
                    PointsPolygons(g->polygonCount, g->vertexCounts, g->vertexIndices, RI_P, g->positions, RI_N,
                                   g->normals, RI_ST, g->textures, RI_NULL);
                else
                    PointsPolygons(g->polygonCount, g->vertexCounts, g->vertexIndices, RI_P, g->positions, RI_ST,
                                   g->textures, RI_NULL);
                break;
            }
            case kPointsGeneralPolygonsID: {
                RtPointsGeneralPolygons* g = as<RtPointsGeneralPolygons>(p);
                // Unlike the points-polygons case, this one passes the payload's own position and
                // normal tokens.
                PointsGeneralPolygons(g->polygonCount, g->loopCounts, g->vertexCounts, g->vertexIndices,
                                      g->positionToken, g->positions, g->normalToken, g->normals, RI_NULL);
                break;
            }
            case kBicubicPatchID:
            case kBilinearPatchID: {
                RtPolygon* g = as<RtPolygon>(p);
                // Bicubic and bilinear patches share the RtPolygon payload; the type code picks
                // RI_BICUBIC or RI_BILINEAR.
                Patch(type == kBicubicPatchID ? RI_BICUBIC : RI_BILINEAR, g->positionToken, g->positions, RI_NULL);
                break;
            }
            case kNuPatchID: {
                RtNuPatch* g = as<RtNuPatch>(p);
                // The u fields are passed first and the v fields second, each as count, order,
                // knots, min and max.
                NuPatch(g->nu, g->uorder, g->uknot, g->umin, g->umax, g->nv, g->vorder, g->vknot, g->vmin, g->vmax,
                        g->positionToken, g->positions, RI_NULL);
                break;
            }
            case kSphereID: {
                const float* v = as<RtFloatArray>(p)->values;
                // Sphere, cone, cylinder, disk and torus read 4, 3, 4, 3 and 5 leading values.
                Sphere(v[0], v[1], v[2], v[3], RI_NULL);
                break;
            }
            case kConeID: {
                const float* v = as<RtFloatArray>(p)->values;
                Cone(v[0], v[1], v[2], RI_NULL);
                break;
            }
            case kCylinderID: {
                const float* v = as<RtFloatArray>(p)->values;
                Cylinder(v[0], v[1], v[2], v[3], RI_NULL);
                break;
            }
            case kHyperboloidID: {
                const float* v = as<RtFloatArray>(p)->values;
                // Of seven values, the first three and the next three form the two points, and the
                // seventh is passed as the last number.
                RtPoint p1 = {v[0], v[1], v[2]};
                RtPoint p2 = {v[3], v[4], v[5]};
                Hyperboloid(p1, p2, v[6], RI_NULL);
                break;
            }
            case kDiskID: {
                const float* v = as<RtFloatArray>(p)->values;
                Disk(v[0], v[1], v[2], RI_NULL);
                break;
            }
            case kTorusID: {
                const float* v = as<RtFloatArray>(p)->values;
                Torus(v[0], v[1], v[2], v[3], v[4], RI_NULL);
                break;
            }
            case kMakeTextureID: {
                RtTextureData* t = as<RtTextureData>(p);
                // The request is forwarded field by field; in this class MakeTexture has an empty
                // body.
                MakeTexture(t->picture, t->texture, t->swrap, t->twrap, t->filter, t->swidth, t->twidth, RI_NULL);
                break;
            }
            case kCameraLookAtID: {
                // The camera pointer is kept in the member camera, its view matrix is rebuilt from
                // its current fields, and that matrix goes to Transform.
                camera = as<RtCameraData>(p);
                camera->buildViewMatrix();
                Transform(camera->matrix);
                break;
            }
            default:  // 103 and codes above 104
                break;
        }
    }
    // current is cleared so that it refers to no node once the walk has ended.
    current = nullptr;
}

void TribRender::applyCurve(const RtKeyList* curve, int frameNumber)
{
    if (!curve) return;
    // Example: a curve on channel 1 that evaluates to 2.5 at frame 10 becomes Translate(0, 2.5,
    // 0).
    float v = RtKeyList::evaluate(curve, static_cast<float>(frameNumber));
    // Channels 0 to 2 translate along x, y and z, and 4 to 6 rotate about those axes; 3 and every
    // other channel are ignored.
    switch (curve->channel) {
        case 0:
            Translate(v, 0, 0);
            break;
        case 1:
            Translate(0, v, 0);
            break;
        case 2:
            Translate(0, 0, v);
            break;
        case 4:
            Rotate(v, 1, 0, 0);
            break;
        case 5:
            Rotate(v, 0, 1, 0);
            break;
        case 6:
            Rotate(v, 0, 0, 1);
            break;
        default:
            break;
    }
}
