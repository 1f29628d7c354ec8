// The renderer that turns a recorded KVX scene into host objects: Phong
// shaders with shading groups (and file textures) for the materials, cameras
// for the file's cameras, a transform per attribute block, and a mesh per
// PointsPolygons call with uvs, soft edges and shading-group membership.
//
// Host command text runs with display off and not undoable. Names read from
// the file reach the scene only through setName (the naming rule keeps them
// words); the texture file name goes into command text only through
// HGlobal::quoteText, so whatever bytes it holds end up in fileTextureName
// as they are and never run as commands.
#pragma once

#include "TribRender.h"

#include <hevra/HObject.h>
#include <hevra/HQuaternion.h>
#include <hevra/HTransformationMatrix.h>

// One entry of the transform stack that mirrors the recorded attribute
// blocks between WorldBegin and WorldEnd.
struct TransformStackEntry {
    HTransformationMatrix matrix;  // accumulated for the entry's transform node
    double translation[3] = {0, 0, 0};
    HQuaternion rotation;
    double scale[3] = {1, 1, 1};
    TransformStackEntry* previous = nullptr;
    HObject node;  // the transform the entry stands for; null for the world
};

// The top of the stack; null outside WorldBegin-WorldEnd.
extern TransformStackEntry* transformStack;

class TribRenderHevra : public TribRender {
public:
    TribRenderHevra() = default;
    // Drops whatever an unbalanced list left on the stack.
    ~TribRenderHevra() override;

    // Whether rendering the parse's recording would make anything of the
    // file's own: a named material of the file, a camera, or a mesh with
    // points and at least one face it keeps (the default material and the
    // transforms alone do not count).
    static bool makesSomething(const RtScene* head);

    RtToken Declare(const char* name, const char* declaration) override;
    void Begin(RtToken name) override;
    void End() override;
    void FrameBegin(RtInt frame) override;
    void FrameEnd() override;
    void WorldBegin() override;
    void WorldEnd() override;

    void Option(RtToken name, ...) override;
    void OptionV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void AttributeBegin() override;
    void AttributeEnd() override;
    void Color(const RtColor color) override;
    void Opacity(const RtColor color) override;
    void TextureCoordinates(RtFloat s1, RtFloat t1, RtFloat s2, RtFloat t2, RtFloat s3, RtFloat t3, RtFloat s4,
                            RtFloat t4) override;
    RtLightHandle LightSource(RtToken name, ...) override;
    RtLightHandle LightSourceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    RtLightHandle AreaLightSource(RtToken name, ...) override;
    RtLightHandle AreaLightSourceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void Illuminate(RtLightHandle light, RtBoolean onoff) override;
    void Surface(RtToken name, ...) override;
    void SurfaceV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void Atmosphere(RtToken name, ...) override;
    void AtmosphereV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void Interior(RtToken name, ...) override;
    void InteriorV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void Exterior(RtToken name, ...) override;
    void ExteriorV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void ShadingRate(RtFloat size) override;
    void ShadingInterpolation(RtToken type) override;
    void Matte(RtBoolean onoff) override;
    void Bound(const RtBound bound) override;
    void Detail(const RtBound bound) override;
    void DetailRange(RtFloat minvisible, RtFloat lowertransition, RtFloat uppertransition, RtFloat maxvisible) override;
    void GeometricApproximation(RtToken type, RtFloat value) override;
    void Orientation(RtToken orientation) override;
    void ReverseOrientation() override;
    void Sides(RtInt sides) override;
    void Identity() override;
    void Transform(const RtMatrix transform) override;
    void ConcatTransform(const RtMatrix transform) override;
    void Perspective(RtFloat fov) override;
    void Translate(RtFloat dx, RtFloat dy, RtFloat dz) override;
    void Rotate(RtFloat angle, RtFloat dx, RtFloat dy, RtFloat dz) override;
    void Scale(RtFloat sx, RtFloat sy, RtFloat sz) override;
    void Skew(RtFloat angle, RtFloat dx1, RtFloat dy1, RtFloat dz1, RtFloat dx2, RtFloat dy2, RtFloat dz2) override;
    void Deformation(RtToken name, ...) override;
    void DeformationV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void Displacement(RtToken name, ...) override;
    void DisplacementV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void CoordinateSystem(RtToken space) override;
    RtPoint* TransformPoints(RtToken fromspace, RtToken tospace, RtInt n, RtPoint points[]) override;
    void TransformBegin() override;
    void TransformEnd() override;
    void Attribute(RtToken name, ...) override;
    void AttributeV(RtToken name, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void Polygon(RtInt nvertices, ...) override;
    void PolygonV(RtInt nvertices, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void GeneralPolygon(RtInt nloops, const RtInt nverts[], ...) override;
    void GeneralPolygonV(RtInt nloops, const RtInt nverts[], RtInt n, const RtToken tokens[],
                         const RtPointer values[]) override;
    void PointsPolygons(RtInt npolys, const RtInt nverts[], const RtInt verts[], ...) override;
    void PointsPolygonsV(RtInt npolys, const RtInt nverts[], const RtInt verts[], RtInt n, const RtToken tokens[],
                         const RtPointer values[]) override;
    void PointsGeneralPolygons(RtInt npolys, const RtInt nloops[], const RtInt nverts[], const RtInt verts[],
                               ...) override;
    void PointsGeneralPolygonsV(RtInt npolys, const RtInt nloops[], const RtInt nverts[], const RtInt verts[], RtInt n,
                                const RtToken tokens[], const RtPointer values[]) override;
    void Basis(const RtBasis ubasis, RtInt ustep, const RtBasis vbasis, RtInt vstep) override;
    void Patch(RtToken type, ...) override;
    void PatchV(RtToken type, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void PatchMesh(RtToken type, RtInt nu, RtToken uwrap, RtInt nv, RtToken vwrap, ...) override;
    void PatchMeshV(RtToken type, RtInt nu, RtToken uwrap, RtInt nv, RtToken vwrap, RtInt n, const RtToken tokens[],
                    const RtPointer values[]) override;
    void NuPatch(RtInt nu, RtInt uorder, const RtFloat uknot[], RtFloat umin, RtFloat umax, RtInt nv, RtInt vorder,
                 const RtFloat vknot[], RtFloat vmin, RtFloat vmax, ...) override;
    void NuPatchV(RtInt nu, RtInt uorder, const RtFloat uknot[], RtFloat umin, RtFloat umax, RtInt nv, RtInt vorder,
                  const RtFloat vknot[], RtFloat vmin, RtFloat vmax, RtInt n, const RtToken tokens[],
                  const RtPointer values[]) override;
    void TrimCurve(RtInt nloops, const RtInt ncurves[], const RtInt order[], const RtFloat knot[], const RtFloat amin[],
                   const RtFloat amax[], const RtInt n[], const RtFloat u[], const RtFloat v[],
                   const RtFloat w[]) override;
    void Sphere(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...) override;
    void SphereV(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n, const RtToken tokens[],
                 const RtPointer values[]) override;
    void Cone(RtFloat height, RtFloat radius, RtFloat thetamax, ...) override;
    void ConeV(RtFloat height, RtFloat radius, RtFloat thetamax, RtInt n, const RtToken tokens[],
               const RtPointer values[]) override;
    void Cylinder(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...) override;
    void CylinderV(RtFloat radius, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n, const RtToken tokens[],
                   const RtPointer values[]) override;
    void Hyperboloid(const RtPoint point1, const RtPoint point2, RtFloat thetamax, ...) override;
    void HyperboloidV(const RtPoint point1, const RtPoint point2, RtFloat thetamax, RtInt n, const RtToken tokens[],
                      const RtPointer values[]) override;
    void Paraboloid(RtFloat rmax, RtFloat zmin, RtFloat zmax, RtFloat thetamax, ...) override;
    void ParaboloidV(RtFloat rmax, RtFloat zmin, RtFloat zmax, RtFloat thetamax, RtInt n, const RtToken tokens[],
                     const RtPointer values[]) override;
    void Disk(RtFloat height, RtFloat radius, RtFloat thetamax, ...) override;
    void DiskV(RtFloat height, RtFloat radius, RtFloat thetamax, RtInt n, const RtToken tokens[],
               const RtPointer values[]) override;
    void Torus(RtFloat majorradius, RtFloat minorradius, RtFloat phimin, RtFloat phimax, RtFloat thetamax,
               ...) override;
    void TorusV(RtFloat majorradius, RtFloat minorradius, RtFloat phimin, RtFloat phimax, RtFloat thetamax, RtInt n,
                const RtToken tokens[], const RtPointer values[]) override;
    void Procedural(RtPointer data, const RtBound bound, RtFunc subdividefunc, RtFunc freefunc) override;
    void Geometry(RtToken type, ...) override;
    void GeometryV(RtToken type, RtInt n, const RtToken tokens[], const RtPointer values[]) override;
    void SolidBegin(RtToken operation) override;
    void SolidEnd() override;
    RtObjectHandle ObjectBegin() override;
    void ObjectEnd() override;
    void ObjectInstance(RtObjectHandle handle) override;
    void MotionBegin(RtInt n, ...) override;
    void MotionBeginV(RtInt n, const RtFloat times[]) override;
    void MotionEnd() override;

private:
    // The mesh of one PointsPolygons call (see the .cpp for the steps).
    void buildMesh(RtInt npolys, const RtInt nverts[], const RtInt verts[], const float* points, const float* uvs);
    void pushTransform();
    void popTransform(bool applyMatrix);
};
