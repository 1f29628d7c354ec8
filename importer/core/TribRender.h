// Base of every renderer of a recorded scene: TribRender::render walks a
// recorded list and calls, for each node, the operation of the procedure that
// recorded it, with the node's payload as arguments. A renderer implements the
// operations. Plain forms end their token/value pairs with RI_NULL; RiParams
// (RiParams.h) reads them back from a va_list.
#pragma once

#include "RiTypes.h"
#include "RtData.h"

// Renderer interface. The pure virtual operations must be defined by every concrete renderer. The
// filters, the camera and display options and the texture-making operations are not pure, so a
// renderer may leave them as the base class has them. Many operations come in pairs. The plain
// form takes its token/value pairs as variadic arguments, while the V form takes a count n and the
// parallel arrays tokens[n] and values[n].
class TribRender {
public:
    TribRender() = default;
    // Copying and assignment are disabled, so a renderer, with its pointers into the recorded
    // list, is handed around by pointer or reference only.
    TribRender(const TribRender&) = delete;
    TribRender& operator=(const TribRender&) = delete;

    // The destructor is virtual, so deleting a derived renderer through a TribRender pointer runs
    // the derived destructor.
    virtual ~TribRender();
    // Virtual, so a renderer may replace the walk itself; head is the first node of the recorded
    // list.
    virtual void render(RtScene* head, int frame);

    // The filter members share the RenderMan filter-function parameters: the offset (x, y) of a
    // sample from the pixel centre and the filter's widths in x and y, with the sample's weight as
    // the result.
    virtual RtFloat GaussianFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
    virtual RtFloat BoxFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
    virtual RtFloat TriangleFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
    virtual RtFloat CatmullRomFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
    virtual RtFloat SincFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);
    virtual RtFloat BSplineFilter(RtFloat x, RtFloat y, RtFloat xwidth, RtFloat ywidth);

    // Returns the token that stands for name in later token lists; declaration gives its type in
    // RenderMan declaration syntax.
    virtual RtToken Declare(const char* name, const char* declaration) = 0;
    // Begin/End, FrameBegin/FrameEnd and WorldBegin/WorldEnd are brackets. Each Begin is matched
    // by its End, and they nest in that order: Begin, then frame, then world.
    virtual void Begin(RtToken name) = 0;
    virtual void End() = 0;
    virtual void FrameBegin(RtInt frame) = 0;
    virtual void FrameEnd() = 0;
    virtual void WorldBegin() = 0;
    virtual void WorldEnd() = 0;

    // The camera, image and display options from here to RelativeDetail are not pure, so a
    // renderer overrides only the ones it uses.
    virtual void Format(RtInt xresolution, RtInt yresolution, RtFloat pixelaspectratio);
    virtual void FrameAspectRatio(RtFloat aspect);
    virtual void ScreenWindow(RtFloat left, RtFloat right, RtFloat bottom, RtFloat top);
    virtual void CropWindow(RtFloat xmin, RtFloat xmax, RtFloat ymin, RtFloat ymax);
    virtual void Projection(RtToken name, ...);
    virtual void ProjectionV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
    virtual void Clipping(RtFloat hither, RtFloat yon);
    virtual void DepthOfField(RtFloat fstop, RtFloat focallength, RtFloat focaldistance);
    virtual void Shutter(RtFloat smin, RtFloat smax);
    virtual void PixelVariance(RtFloat variation);
    virtual void PixelOption(RtFloat value);
    virtual void PixelSamples(RtFloat xsamples, RtFloat ysamples);
    virtual void PixelFilter(RtFilterFunc filterfunc, RtFloat xwidth, RtFloat ywidth);
    virtual void Exposure(RtFloat gain, RtFloat gamma);
    virtual void Imager(RtToken name, ...);
    virtual void ImagerV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]);
    // Following RenderMan, type names the channels to quantize, one is the value that 1.0 maps to,
    // results are clamped to [qmin, qmax], and ditheramplitude scales the dither added before
    // rounding.
    virtual void Quantize(RtToken type, RtInt one, RtInt qmin, RtInt qmax, RtFloat ditheramplitude);
    virtual void Display(const char* name, RtToken type, RtToken mode, ...);
    virtual void DisplayV(const char* name, RtToken type, RtToken mode, RtInt n, const RtToken tokens[],
                          const RtPointer values[]);
    virtual void Hider(RtToken type, ...);
    virtual void HiderV(RtToken type, RtInt n, const RtToken tokens[], const RtPointer values[]);
    // nRGB is an n-by-3 table mapping n colour samples to RGB, and RGBn is the 3-by-n table back;
    // later RtColor values have n components.
    virtual void ColorSamples(RtInt n, const RtFloat nRGB[], const RtFloat RGBn[]);
    virtual void RelativeDetail(RtFloat relativedetail);

    virtual void Option(RtToken name, ...) = 0;
    virtual void OptionV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    // AttributeBegin pushes the graphics state and AttributeEnd restores it, so colour, shaders
    // and transforms set in between are undone at the End.
    virtual void AttributeBegin() = 0;
    virtual void AttributeEnd() = 0;
    virtual void Color(const RtColor color) = 0;
    virtual void Opacity(const RtColor color) = 0;
    virtual void TextureCoordinates(RtFloat s1, RtFloat t1, RtFloat s2, RtFloat t2, RtFloat s3, RtFloat t3, RtFloat s4,
                                    RtFloat t4) = 0;
    // Both light calls return a handle that Illuminate later takes to switch that light on or off
    // in the current attribute state.
    virtual RtLightHandle LightSource(RtToken name, ...) = 0;
    virtual RtLightHandle LightSourceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual RtLightHandle AreaLightSource(RtToken name, ...) = 0;
    virtual RtLightHandle AreaLightSourceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void Illuminate(RtLightHandle light, RtBoolean onoff) = 0;
    virtual void Surface(RtToken name, ...) = 0;
    virtual void SurfaceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void Atmosphere(RtToken name, ...) = 0;
    virtual void AtmosphereV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void Interior(RtToken name, ...) = 0;
    virtual void InteriorV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void Exterior(RtToken name, ...) = 0;
    virtual void ExteriorV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void ShadingRate(RtFloat size) = 0;
    virtual void ShadingInterpolation(RtToken type) = 0;
    virtual void Matte(RtBoolean onoff) = 0;
    virtual void Bound(const RtBound bound) = 0;
    virtual void Detail(const RtBound bound) = 0;
    virtual void DetailRange(RtFloat minvisible, RtFloat lowertransition, RtFloat uppertransition,
                             RtFloat maxvisible) = 0;
    virtual void GeometricApproximation(RtToken type, RtFloat value) = 0;
    virtual void Orientation(RtToken orientation) = 0;
    virtual void ReverseOrientation() = 0;
    virtual void Sides(RtInt sides) = 0;
    virtual void Identity() = 0;
    // Transform replaces the current transform, while ConcatTransform multiplies the given matrix
    // onto it.
    virtual void Transform(const RtMatrix transform) = 0;
    virtual void ConcatTransform(const RtMatrix transform) = 0;
    virtual void Perspective(RtFloat fov) = 0;
    virtual void Translate(RtFloat dx, RtFloat dy, RtFloat dz) = 0;
    virtual void Rotate(RtFloat angle, RtFloat dx, RtFloat dy, RtFloat dz) = 0;
    virtual void Scale(RtFloat sx, RtFloat sy, RtFloat sz) = 0;
    virtual void Skew(RtFloat angle, RtFloat dx1, RtFloat dy1, RtFloat dz1, RtFloat dx2, RtFloat dy2, RtFloat dz2) = 0;
    virtual void Deformation(RtToken name, ...) = 0;
    virtual void DeformationV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void Displacement(RtToken name, ...) = 0;
    virtual void DisplacementV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void CoordinateSystem(RtToken space) = 0;
    // Maps n points in place from fromspace to tospace and returns the array, or null when a space
    // is unknown, as RenderMan specifies.
    virtual RtPoint* TransformPoints(RtToken fromspace, RtToken tospace, RtInt n, RtPoint points[]) = 0;
    // TransformBegin/TransformEnd save and restore only the current transform, not the rest of the
    // attribute state.
    virtual void TransformBegin() = 0;
    virtual void TransformEnd() = 0;
    virtual void Attribute(RtToken name, ...) = 0;
    virtual void AttributeV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    // nvertices is the number of vertices, so every per-vertex value in the list, "P" at least,
    // has that many entries.
    virtual void Polygon(RtInt nvertices, ...) = 0;
    virtual void PolygonV(RtInt nvertices, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    // nverts holds one vertex count per loop. The first loop is the outer boundary and the rest
    // are holes.
    virtual void GeneralPolygon(RtInt nloops, const RtInt nverts[], ...) = 0;
    virtual void GeneralPolygonV(RtInt nloops, const RtInt nverts[], RtInt n, const RtToken tokens[],
                                 const RtPointer values[]) = 0;
    // verts holds, for each polygon in turn, nverts[i] indices into the shared per-vertex values,
    // so its length is the sum of nverts.
    virtual void PointsPolygons(RtInt npolys, const RtInt nverts[], const RtInt verts[], ...) = 0;
    virtual void PointsPolygonsV(RtInt npolys, const RtInt nverts[], const RtInt verts[], RtInt n,
                                 const RtToken tokens[], const RtPointer values[]) = 0;
    // nloops has one entry per polygon, and nverts one entry per loop across all polygons, in
    // order.
    virtual void PointsGeneralPolygons(RtInt npolys, const RtInt nloops[], const RtInt nverts[], const RtInt verts[],
                                       ...) = 0;
    virtual void PointsGeneralPolygonsV(RtInt npolys, const RtInt nloops[], const RtInt nverts[], const RtInt verts[],
                                        RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    // The step values tell PatchMesh how many control points to advance between neighbouring
    // patches in u and v.
    virtual void Basis(const RtBasis ubasis, RtInt ustep, const RtBasis vbasis, RtInt vstep) = 0;
    virtual void Patch(RtToken type, ...) = 0;
    virtual void PatchV(RtToken type, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void PatchMesh(RtToken type, RtInt nu, RtToken uwrap, RtInt nv, RtToken vwrap, ...) = 0;
    virtual void PatchMeshV(RtToken type, RtInt nu, RtToken uwrap, RtInt nv, RtToken vwrap, RtInt n,
                            const RtToken tokens[], const RtPointer values[]) = 0;
    // Following RenderMan, uknot holds nu + uorder values and vknot holds nv + vorder values;
    // [umin, umax] and [vmin, vmax] select the parameter range drawn.
    virtual void NuPatch(RtInt nu, RtInt uorder, const RtFloat uknot[], RtFloat umin, RtFloat umax, RtInt nv,
                         RtInt vorder, const RtFloat vknot[], RtFloat vmin, RtFloat vmax, ...) = 0;
    virtual void NuPatchV(RtInt nu, RtInt uorder, const RtFloat uknot[], RtFloat umin, RtFloat umax, RtInt nv,
                          RtInt vorder, const RtFloat vknot[], RtFloat vmin, RtFloat vmax, RtInt n,
                          const RtToken tokens[], const RtPointer values[]) = 0;
    // Each of the nloops trim loops has ncurves curves. The per-curve arrays order, amin, amax and
    // n run over all curves of all loops, and knot, u, v and w follow them in the same order.
    virtual void TrimCurve(RtInt nloops, const RtInt ncurves[], const RtInt order[], const RtFloat knot[],
                           const RtFloat amin[], const RtFloat amax[], const RtInt n[], const RtFloat u[],
                           const RtFloat v[], const RtFloat w[]) = 0;
    virtual void Sphere(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...) = 0;
    virtual void SphereV(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n, const RtToken tokens[],
                         const RtPointer values[]) = 0;
    virtual void Cone(RtFloat height, RtFloat radius, RtFloat thetamax, ...) = 0;
    virtual void ConeV(RtFloat height, RtFloat radius, RtFloat thetamax, RtInt n, const RtToken tokens[],
                       const RtPointer values[]) = 0;
    virtual void Cylinder(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...) = 0;
    virtual void CylinderV(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n,
                           const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void Hyperboloid(const RtPoint point1, const RtPoint point2, RtFloat thetamax, ...) = 0;
    virtual void HyperboloidV(const RtPoint point1, const RtPoint point2, RtFloat thetamax, RtInt n,
                              const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void Paraboloid(RtFloat rmax, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...) = 0;
    virtual void ParaboloidV(RtFloat rmax, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n,
                             const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void Disk(RtFloat height, RtFloat radius, RtFloat thetamax, ...) = 0;
    virtual void DiskV(RtFloat height, RtFloat radius, RtFloat thetamax, RtInt n, const RtToken tokens[],
                       const RtPointer values[]) = 0;
    virtual void Torus(RtFloat majorradius, RtFloat minorradius, RtFloat phimin, RtFloat phimax, RtFloat thetamax,
                       ...) = 0;
    virtual void TorusV(RtFloat majorradius, RtFloat minorradius, RtFloat phimin, RtFloat phimax, RtFloat thetamax,
                        RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    // data is handed to subdividefunc when the procedural is expanded; freefunc is given data to
    // release it.
    virtual void Procedural(RtPointer data, const RtBound bound, RtFunc subdividefunc, RtFunc freefunc) = 0;
    virtual void Geometry(RtToken type, ...) = 0;
    virtual void GeometryV(RtToken type, RtInt n, const RtToken tokens[], const RtPointer values[]) = 0;
    virtual void SolidBegin(RtToken operation) = 0;
    virtual void SolidEnd() = 0;
    // The returned handle names the geometry recorded up to ObjectEnd, and ObjectInstance draws it
    // again later.
    virtual RtObjectHandle ObjectBegin() = 0;
    virtual void ObjectEnd() = 0;
    virtual void ObjectInstance(RtObjectHandle handle) = 0;
    // MotionBegin takes its n sample times as variadic floats, and MotionBeginV takes them as an
    // array. Up to MotionEnd, n calls of one operation give its value at each time.
    virtual void MotionBegin(RtInt n, ...) = 0;
    virtual void MotionBeginV(RtInt n, const RtFloat times[]) = 0;
    virtual void MotionEnd() = 0;

    // The texture-making operations and ArchiveRecord are not pure; filterfunc and the widths give
    // the filter used when the picture is resampled.
    virtual void MakeTexture(const char* picture, const char* texture, RtToken swrap, RtToken twrap,
                             RtFilterFunc filterfunc, RtFloat swidth, RtFloat twidth, ...);
    virtual void MakeTextureV(const char* picture, const char* texture, RtToken swrap, RtToken twrap,
                              RtFilterFunc filterfunc, RtFloat swidth, RtFloat twidth, RtInt n, const RtToken tokens[],
                              const RtPointer values[]);
    virtual void MakeBump(const char* picture, const char* texture, RtToken swrap, RtToken twrap,
                          RtFilterFunc filterfunc, RtFloat swidth, RtFloat twidth, ...);
    virtual void MakeBumpV(const char* picture, const char* texture, RtToken swrap, RtToken twrap,
                           RtFilterFunc filterfunc, RtFloat swidth, RtFloat twidth, RtInt n, const RtToken tokens[],
                           const RtPointer values[]);
    virtual void MakeLatLongEnvironment(const char* picture, const char* texture, RtFilterFunc filterfunc,
                                        RtFloat swidth, RtFloat twidth, ...);
    virtual void MakeLatLongEnvironmentV(const char* picture, const char* texture, RtFilterFunc filterfunc,
                                         RtFloat swidth, RtFloat twidth, RtInt n, const RtToken tokens[],
                                         const RtPointer values[]);
    virtual void MakeCubeFaceEnvironment(const char* px, const char* nx, const char* py, const char* ny, const char* pz,
                                         const char* nz, const char* texture, RtFloat fov, RtFilterFunc filterfunc,
                                         RtFloat swidth, RtFloat twidth, ...);
    virtual void MakeCubeFaceEnvironmentV(const char* px, const char* nx, const char* py, const char* ny,
                                          const char* pz, const char* nz, const char* texture, RtFloat fov,
                                          RtFilterFunc filterfunc, RtFloat swidth, RtFloat twidth, RtInt n,
                                          const RtToken tokens[], const RtPointer values[]);
    virtual void MakeShadow(const char* picture, const char* texture, ...);
    virtual void MakeShadowV(const char* picture, const char* texture, RtInt n, const RtToken tokens[],
                             const RtPointer values[]);
    // The format string and the arguments after it follow printf conventions, as in RenderMan.
    virtual void ArchiveRecord(RtToken type, const char* format, ...);

    // Renders one animation curve node: a translation or rotation by the
    // curve's value at `frame`.
    void applyCurve(const RtKeyList* curve, int frame);

    // The node being rendered; a renderer reads payloads through it (for
    // instance the face groups and kept counts of an RtMaterialPointsPolygons).
    RtScene* currentNode() const { return current; }
    // The list head given to the current walk.
    RtScene* sceneHead() const { return head; }
    // The camera node the walk has selected, or null before one is set.
    RtCameraData* currentCamera() const { return camera; }
    // The frame number that the walk is rendering.
    int currentFrame() const { return frame; }

protected:
    // The fields are protected, so a renderer that replaces render can keep them up to date for
    // the accessors above.
    RtScene* current = nullptr;
    RtScene* head = nullptr;
    RtObjectHandle objectHandles = 0;
    RtLightHandle lightHandles = 0;
    int frame = 0;
    RtCameraData* camera = nullptr;  // a node of the list; not owned
};
