// The importer's own binding of the RenderMan Interface procedures. Instead of
// rendering, each call is recorded as a node of the current recording (an
// RtScene list); the procedures the importer has no use for write one "### "
// line to the error stream and record nothing.
//
// The binding is process-wide and not reentrant: one recording at a time.
// Parameter lists are (token, value pointer) pairs closed by RI_NULL.
#pragma once

#include "RiTypes.h"
#include "RtData.h"

// Declared-token table entry.
struct RtTokenEntry {
    // Owned by the entry; made with kvxStrdup and freed at module teardown.
    char* name = nullptr;
    // Default type for an entry not given one; RiTokenType returns 0 for tokens not in the table.
    int32_t type = 1;
    // Next entry in the singly linked table; null ends it.
    RtTokenEntry* next = nullptr;
};
// Static root whose next chain holds the declarations; its name being non-null is what marks the
// table as built.
extern RtTokenEntry RiTokenTable;  // root entry
// Last light handle issued; starts at 0 and is advanced by RiLightSource.
extern RtLightHandle RiLightHandles;
// Last object handle issued; starts at 0 and is advanced by RiObjectBegin.
extern RtObjectHandle RiObjectHandles;

// Recording state.
void RiBegin(RtToken name);
// Head of the current recording, or null when none is open.
RtScene* RiSceneHead();
// Starts a nested recording and returns its head; the caller keeps that pointer to splice or
// append the chain later.
RtScene* RiPushRecording();
// Restores the recording saved by the matching RiPushRecording; does nothing when none is saved.
void RiPopRecording();
// Inserts chain after node, moving the tail when node was the tail; either argument null does
// nothing.
void RiSpliceAfter(RtScene* node, RtScene* chain);
// Appends chain at the end, making it the whole recording when none is open.
void RiAppendRecording(RtScene* chain);
// Type of a declared token, or 0 for null and undeclared tokens.
int RiTokenType(RtToken token);
// Idempotent until module teardown; RiBegin calls it before starting a recording.
void RiInitDeclarations();
// Forgets the current recording and every saved one without releasing them
// (their owner releases them).
void RiDetachRecording();

// Recording procedures.
void RiEnd();
// Records the frame number as int data.
void RiFrameBegin(RtInt frame);
void RiFrameEnd();
void RiWorldBegin();
void RiWorldEnd();
void RiFrameAspectRatio(RtFloat aspect);
// Records the four values as one float array in argument order.
void RiScreenWindow(RtFloat left, RtFloat right, RtFloat bottom, RtFloat top);
void RiCropWindow(RtFloat xmin, RtFloat xmax, RtFloat ymin, RtFloat ymax);
// Records only the value of a leading RI_FOV parameter; anything else records nothing.
void RiProjection(RtToken name, ...);
void RiClipping(RtFloat hither, RtFloat yon);
void RiDepthOfField(RtFloat fstop, RtFloat focallength, RtFloat focaldistance);
void RiShutter(RtFloat smin, RtFloat smax);
void RiPixelVariance(RtFloat variation);
// Records the single value as float data.
void RiPixelOption(RtFloat value);
void RiPixelSamples(RtFloat xsamples, RtFloat ysamples);
void RiExposure(RtFloat gain, RtFloat gamma);
void RiRelativeDetail(RtFloat relativedetail);
void RiAttributeBegin();
void RiAttributeEnd();
// Records a copy of the color as color data; RiOpacity uses the same payload type.
void RiColor(const RtColor color);
void RiOpacity(const RtColor color);
// Records all eight values as one float array in argument order.
void RiTextureCoordinates(RtFloat s1, RtFloat t1, RtFloat s2, RtFloat t2, RtFloat s3, RtFloat t3, RtFloat s4,
                          RtFloat t4);
// Returns a new handle starting at 1, or the current counter without recording when name is null.
RtLightHandle RiLightSource(RtToken name, ...);
// Records the name together with its parameter tokens and values.
void RiSurface(RtToken name, ...);
void RiShadingRate(RtFloat size);
void RiShadingInterpolation(RtToken type);
// The flag is recorded as int data.
void RiMatte(RtBoolean onoff);
void RiDetailRange(RtFloat minvisible, RtFloat lowertransition, RtFloat uppertransition, RtFloat maxvisible);
void RiOrientation(RtToken orientation);
void RiReverseOrientation();
void RiSides(RtInt sides);
void RiIdentity();
// Records the matrix as matrix data; RiConcatTransform records the same payload under its own
// code.
void RiTransform(const RtMatrix transform);
void RiConcatTransform(const RtMatrix transform);
void RiPerspective(RtFloat fov);
void RiTranslate(RtFloat dx, RtFloat dy, RtFloat dz);
void RiRotate(RtFloat angle, RtFloat dx, RtFloat dy, RtFloat dz);
void RiScale(RtFloat sx, RtFloat sy, RtFloat sz);
void RiSkew(RtFloat angle, RtFloat dx1, RtFloat dy1, RtFloat dz1, RtFloat dx2, RtFloat dy2, RtFloat dz2);
void RiCoordinateSystem(RtToken space);
void RiTransformBegin();
void RiTransformEnd();
// Records only the identifier attribute with a name parameter, keeping a copy of the string value.
void RiAttribute(RtToken name, ...);
void RiSolidBegin(RtToken operation);
void RiSolidEnd();
// Returns the new object handle even when no recording is open.
RtObjectHandle RiObjectBegin();
void RiObjectEnd();
// The handle is recorded as a 32-bit int.
void RiObjectInstance(RtObjectHandle handle);
// Records a node with no payload; RiMotionBegin is among the print-only procedures, so its nodes
// appear without a recorded begin.
void RiMotionEnd();
// values holds n floats as interleaved (time, value) pairs; unknown channel names map to channel
// 0.
void RiAnimationCurve(RtToken channel, RtInt n, const RtFloat values[]);
// Returns the recorded camera, which the recording owns, or null when no recording is open.
RtCameraData* RiCameraLookAt(const RtPoint from, const RtPoint to, RtFloat roll);

// Each filter records its four arguments and returns 0 rather than a filter weight.
RtFloat RiGaussianFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
RtFloat RiBoxFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
RtFloat RiTriangleFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
RtFloat RiCatmullRomFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
RtFloat RiSincFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
RtFloat RiBSplineFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);

// Signature shared by the three handlers below and accepted by RiErrorHandler.
typedef void (*RtErrorHandler)(RtInt code, RtInt severity, const char* message);
void RiErrorIgnore(RtInt code, RtInt severity, const char* message);
void RiErrorPrint(RtInt code, RtInt severity, const char* message);
void RiErrorAbort(RtInt code, RtInt severity, const char* message);
// The handler is accepted but not stored, and the three handlers above do nothing.
void RiErrorHandler(RtErrorHandler handler);

// Geometry.
void RiPolygon(RtInt nvertices, ...);
void RiGeneralPolygon(RtInt nloops, const RtInt nverts[], ...);
// The V form takes n parallel tokens and values instead of a list closed by RI_NULL; the other V
// forms here follow the same pattern.
void RiGeneralPolygonV(RtInt nloops, const RtInt nverts[], RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiPointsPolygons(RtInt npolys, const RtInt nverts[], const RtInt verts[], ...);
void RiPointsGeneralPolygons(RtInt npolys, const RtInt nloops[], const RtInt nverts[], const RtInt verts[], ...);
void RiPatch(RtToken type, ...);
// vmax is taken as a double so that the parameter list after it can be read
// portably (a float cannot be the last named parameter before "...").
void RiNuPatch(RtInt nu, RtInt uorder, const RtFloat uknot[], RtFloat umin, RtFloat umax, RtInt nv, RtInt vorder,
               const RtFloat vknot[], RtFloat vmin, double vmax, ...);
// Takes its parameter list after thetamax, in the same (token, value pointer) pairs closed by
// RI_NULL.
void RiSphere(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...);
void RiSphereV(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n, const RtToken tokens[],
               const RtPointer values[]);
void RiCone(RtFloat height, RtFloat radius, RtFloat thetamax, ...);
void RiConeV(RtFloat height, RtFloat radius, RtFloat thetamax, RtInt n, const RtToken tokens[],
             const RtPointer values[]);
void RiCylinder(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...);
void RiCylinderV(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n, const RtToken tokens[],
                 const RtPointer values[]);
void RiHyperboloid(const RtPoint point1, const RtPoint point2, RtFloat thetamax, ...);
void RiHyperboloidV(const RtPoint point1, const RtPoint point2, RtFloat thetamax, RtInt n, const RtToken tokens[],
                    const RtPointer values[]);
void RiDisk(RtFloat height, RtFloat radius, RtFloat thetamax, ...);
void RiDiskV(RtFloat height, RtFloat radius, RtFloat thetamax, RtInt n, const RtToken tokens[],
             const RtPointer values[]);
void RiTorus(RtFloat majorradius, RtFloat minorradius, RtFloat phimin, RtFloat phimax, RtFloat thetamax, ...);
void RiTorusV(RtFloat majorradius, RtFloat minorradius, RtFloat phimin, RtFloat phimax, RtFloat thetamax, RtInt n,
              const RtToken tokens[], const RtPointer values[]);
// The filter is passed as a function pointer, which can be one of the filter functions declared
// above.
void RiMakeTexture(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc filterfunc,
                   RtFloat swidth, RtFloat twidth, ...);

// Print-only procedures: one "### " line on the error stream, nothing recorded.
RtToken RiDeclare(const char* name, const char* declaration);
// From here on, each procedure writes its line and adds no node, so nothing it receives reaches
// the recording.
void RiFormat(RtInt xresolution, RtInt yresolution, RtFloat pixelaspectratio);
void RiPixelFilter(RtFilterFunc filterfunc, RtFloat xwidth, RtFloat ywidth);
void RiQuantize(RtToken type, RtInt one, RtInt qmin, RtInt qmax, RtFloat ditheramplitude);
// The variadic form takes a parameter list after mode; RiDisplayV takes the same as n parallel
// arrays.
void RiDisplay(const char* name, RtToken type, RtToken mode, ...);
void RiDisplayV(const char* name, RtToken type, RtToken mode, RtInt n, const RtToken tokens[],
                const RtPointer values[]);
void RiImager(RtToken name, ...);
void RiHider(RtToken type, ...);
void RiOption(RtToken name, ...);
void RiAtmosphere(RtToken name, ...);
void RiInterior(RtToken name, ...);
void RiExterior(RtToken name, ...);
void RiDeformation(RtToken name, ...);
void RiDisplacement(RtToken name, ...);
void RiGeometry(RtToken type, ...);
// Unlike RiProjection, which records a field of view, this V form is print-only.
void RiProjectionV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiImagerV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiHiderV(RtToken type, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiOptionV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
// Unlike RiSurface, which records a node, this V form is print-only.
void RiSurfaceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiAtmosphereV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiInteriorV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiExteriorV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiDeformationV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiDisplacementV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
// Unlike RiAttribute, which records the identifier name, this V form is print-only.
void RiAttributeV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiGeometryV(RtToken type, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiPatchV(RtToken type, RtInt n, const RtToken tokens[], const RtPointer values[]);
// Unlike RiLightSource, this V form records no light source node.
RtLightHandle RiLightSourceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
RtLightHandle RiAreaLightSource(RtToken name, ...);
RtLightHandle RiAreaLightSourceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiIlluminate(RtLightHandle light, RtBoolean onoff);
void RiColorSamples(RtInt n, const RtFloat nRGB[], const RtFloat RGBn[]);
// Print-only, while RiMotionEnd records a node.
void RiMotionBegin(RtInt n, ...);
void RiMotionBeginV(RtInt n, const RtFloat times[]);
void RiTrimCurve(RtInt nloops, const RtInt ncurves[], const RtInt order[], const RtFloat knot[], const RtFloat amin[],
                 const RtFloat amax[], const RtInt n[], const RtFloat u[], const RtFloat v[], const RtFloat w[]);
void RiPointsPolygonsV(RtInt npolys, const RtInt nverts[], const RtInt verts[], RtInt n, const RtToken tokens[],
                       const RtPointer values[]);
void RiPointsGeneralPolygonsV(RtInt npolys, const RtInt nloops[], const RtInt nverts[], const RtInt verts[], RtInt n,
                              const RtToken tokens[], const RtPointer values[]);
void RiBound(const RtBound bound);
void RiDetail(const RtBound bound);
void RiProcedural(RtPointer data, const RtBound bound, RtFunc subdividefunc, RtFunc freefunc);
void RiGeometricApproximation(RtToken type, RtFloat value);
// Print-only, yet it still returns a point pointer.
RtPoint* RiTransformPoints(RtToken fromspace, RtToken tospace, RtInt n, RtPoint points[]);
void RiPolygonV(RtInt nvertices, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiBasis(const RtBasis ubasis, RtInt ustep, const RtBasis vbasis, RtInt vstep);
void RiPatchMesh(RtToken type, RtInt nu, RtToken uwrap, RtInt nv, RtToken vwrap, ...);
void RiPatchMeshV(RtToken type, RtInt nu, RtToken uwrap, RtInt nv, RtToken vwrap, RtInt n, const RtToken tokens[],
                  const RtPointer values[]);
// Unlike RiNuPatch, vmax is an RtFloat here, since explicit arrays rather than a variadic list
// follow it.
void RiNuPatchV(RtInt nu, RtInt uorder, const RtFloat uknot[], RtFloat umin, RtFloat umax, RtInt nv, RtInt vorder,
                const RtFloat vknot[], RtFloat vmin, RtFloat vmax, RtInt n, const RtToken tokens[],
                const RtPointer values[]);
void RiParaboloid(RtFloat rmax, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...);
void RiParaboloidV(RtFloat rmax, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n, const RtToken tokens[],
                   const RtPointer values[]);
void RiMakeTextureV(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc filterfunc,
                    RtFloat swidth, RtFloat twidth, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiMakeBump(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc filterfunc,
                RtFloat swidth, RtFloat twidth, ...);
void RiMakeBumpV(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc filterfunc,
                 RtFloat swidth, RtFloat twidth, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiMakeLatLongEnvironment(const char* picture, const char* texture, RtFilterFunc filterfunc, RtFloat swidth,
                              RtFloat twidth, ...);
void RiMakeLatLongEnvironmentV(const char* picture, const char* texture, RtFilterFunc filterfunc, RtFloat swidth,
                               RtFloat twidth, RtInt n, const RtToken tokens[], const RtPointer values[]);
void RiMakeCubeFaceEnvironment(const char* px, const char* nx, const char* py, const char* ny, const char* pz,
                               const char* nz, const char* texture, RtFloat fov, RtFilterFunc filterfunc,
                               RtFloat swidth, RtFloat twidth, ...);
void RiMakeCubeFaceEnvironmentV(const char* px, const char* nx, const char* py, const char* ny, const char* pz,
                                const char* nz, const char* texture, RtFloat fov, RtFilterFunc filterfunc,
                                RtFloat swidth, RtFloat twidth, RtInt n, const RtToken tokens[],
                                const RtPointer values[]);
void RiMakeShadow(const char* picture, const char* texture, ...);
void RiMakeShadowV(const char* picture, const char* texture, RtInt n, const RtToken tokens[], const RtPointer values[]);
// The format string is followed by its own variadic arguments rather than a parameter list.
void RiArchiveRecord(RtToken type, const char* format, ...);
