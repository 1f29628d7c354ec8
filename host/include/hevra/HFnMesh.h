// Function set of polygon meshes.
//
// Vertices, edges and faces are numbered stably (see the host's mesh model):
// vertices and faces in the order given to create, edges in the order they
// are first met walking the faces. Texture coordinates belong to UV sets;
// a new mesh has the set "map1" with no uvs. Calls that change the mesh take
// effect at once; updateSurface tells the host the shape changed so that
// what reads it (the counts shown on the shape, viewers) is brought up to date.
//
// The function set works on a mesh shape (path or object, or a transform
// above exactly one mesh) or on a mesh data object (the value of a dataMesh
// attribute). A data object has no transform: every space gives the stored
// points. Changing a data object read from an input changes the compute's
// own copy, never the upstream mesh.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HFnDagNode.h>
#include <hevra/HSpace.h>

class HEVRA_API HFnMesh : public HFnDagNode {
public:
    HFnMesh() = default;
    explicit HFnMesh(const HObject& node, HStatus* ReturnStatus = nullptr);
    explicit HFnMesh(const HDagPath& path, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;
    HStatus setObject(const HObject& object) override;
    HStatus setObject(const HDagPath& path);

    // Creates a mesh shape from `numVertices` points and `numPolygons` faces
    // (vertex counts and concatenated vertex ids). With `parentOrOwner` a
    // transform the shape goes under it and is returned; with a null parent a
    // new transform is made above the shape and the transform is returned;
    // with a mesh data object the data takes the mesh (it is returned).
    // The function set is attached to the shape. Bad input (a face of fewer
    // than 3 vertices, an id outside the points, a vertex used twice in one
    // face, counts that do not match the arrays) fails and creates nothing.
    HObject create(int numVertices, int numPolygons, const HFloatPointArray& vertexArray,
                   const HIntArray& polygonCounts, const HIntArray& polygonConnects,
                   const HObject& parentOrOwner = HObject::kNullObj, HStatus* ReturnStatus = nullptr);
    HObject create(int numVertices, int numPolygons, const HPointArray& vertexArray, const HIntArray& polygonCounts,
                   const HIntArray& polygonConnects, const HObject& parentOrOwner = HObject::kNullObj,
                   HStatus* ReturnStatus = nullptr);

    int numVertices(HStatus* ReturnStatus = nullptr) const;
    int numEdges(HStatus* ReturnStatus = nullptr) const;
    int numPolygons(HStatus* ReturnStatus = nullptr) const;
    int numFaceVertices(HStatus* ReturnStatus = nullptr) const;

    // spaceWorld gives points through the shape's world matrix; every other
    // space gives them as stored.
    HStatus getPoints(HPointArray& points, HSpace::Space space = HSpace::spaceObject) const;
    HStatus getPoint(int vertexId, HPoint& point, HSpace::Space space = HSpace::spaceObject) const;
    int polygonVertexCount(int polygonId, HStatus* ReturnStatus = nullptr) const;
    HStatus getPolygonVertices(int polygonId, HIntArray& vertexList) const;
    HStatus getEdgeVertices(int edgeId, int vertexList[2]) const;
    bool isEdgeSmooth(int edgeId, HStatus* ReturnStatus = nullptr) const;
    HStatus setEdgeSmoothing(int edgeId, bool smooth = true);

    // UV sets; a null set name means the current set.
    int numUVSets(HStatus* ReturnStatus = nullptr) const;
    int numUVs(const HString* uvSet = nullptr, HStatus* ReturnStatus = nullptr) const;
    HStatus getUVSetNames(HStringArray& names) const;
    HStatus getCurrentUVSetName(HString& name, int instance = -1) const;
    HString currentUVSetName(HStatus* ReturnStatus = nullptr) const;
    // Replaces the uvs of a set (u and v of equal length).
    HStatus setUVs(const HFloatArray& uArray, const HFloatArray& vArray, const HString* uvSet = nullptr);
    HStatus getUVs(HFloatArray& uArray, HFloatArray& vArray, const HString* uvSet = nullptr) const;
    // Gives every face-vertex a uv id: `uvCounts` holds the vertex count of
    // every face, `uvIds` one id per face-vertex in face order.
    HStatus assignUVs(const HIntArray& uvCounts, const HIntArray& uvIds, const HString* uvSet = nullptr);
    HStatus getAssignedUVs(HIntArray& uvCounts, HIntArray& uvIds, const HString* uvSet = nullptr) const;
    HStatus getPolygonUVid(int polygonId, int vertexIndex, int& uvId, const HString* uvSet = nullptr) const;

    // Colour sets: an RGBA colour per face-vertex, every channel -1 where
    // unset; a null set name means the current set. A mesh starts without
    // colour sets; the first one made becomes current.
    int numColorSets(HStatus* ReturnStatus = nullptr) const;
    HStatus getColorSetNames(HStringArray& names) const;
    HString createColorSetWithName(const HString& colorSetName, HStatus* ReturnStatus = nullptr);
    HStatus deleteColorSet(const HString& colorSetName);
    HStatus getCurrentColorSetName(HString& name, int instance = -1) const;
    HString currentColorSetName(int instance = -1, HStatus* ReturnStatus = nullptr) const;
    HStatus setCurrentColorSetName(const HString& colorSetName);
    HStatus setFaceVertexColor(const HColor& color, int faceId, int vertexId, const HString* colorSet = nullptr);
    // Every face-vertex of the vertex.
    HStatus setVertexColor(const HColor& color, int vertexId, const HString* colorSet = nullptr);
    HStatus setVertexColors(const HColorArray& colors, const HIntArray& vertexIds, const HString* colorSet = nullptr);
    // One colour per face-vertex in face order.
    HStatus getFaceVertexColors(HColorArray& colors, const HString* colorSet = nullptr) const;

    // Every hit of the ray with the mesh's triangles in front of the source,
    // nearest first (`hitPoints` and, when given, `hitFaces` in the same
    // order). In spaceWorld the ray and the points are in world space. A miss
    // returns false with a success status; a zero or not finite direction,
    // or a function set on no mesh, returns false with a failure.
    bool intersect(const HPoint& raySource, const HVector& rayDirection, HPointArray& hitPoints,
                   double tolerance = 1e-6, HSpace::Space space = HSpace::spaceObject, HIntArray* hitFaces = nullptr,
                   HStatus* ReturnStatus = nullptr) const;

    HStatus updateSurface();
};
