// Iterator over the faces of a mesh: every face in index order, or the faces
// of a face component in the component's order.
//
// Built like HItMeshVertex on a mesh shape or a mesh data object. Face-
// relative vertex k runs from 0 to the face's vertex count - 1; edge k of the
// face runs from face vertex k to face vertex k + 1. spaceWorld goes through
// the shape's world matrix (normals through its inverse transpose); a data
// object has no transform.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HDagPath.h>
#include <hevra/HDataHandle.h>
#include <hevra/HItMeshBase.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HSpace.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HEVRA_API HItMeshPolygon {
public:
    explicit HItMeshPolygon(const HObject& polyObject, HStatus* ReturnStatus = nullptr);
    HItMeshPolygon(const HDagPath& polyObject, const HObject& component = HObject::kNullObj,
                   HStatus* ReturnStatus = nullptr);

    bool isDone(HStatus* ReturnStatus = nullptr) const;
    HStatus next();
    HStatus reset();
    HStatus reset(const HObject& polyObject);
    HStatus reset(const HDagPath& polyObject, const HObject& component = HObject::kNullObj);
    // The number of faces the iterator visits.
    int count(HStatus* ReturnStatus = nullptr) const;
    int index(HStatus* ReturnStatus = nullptr) const;
    // Makes face `index` current (for a component walk: a face of the
    // component); `prevIndex` gets the one that was.
    HStatus setIndex(int index, int& prevIndex);

    unsigned int polygonVertexCount(HStatus* ReturnStatus = nullptr) const;
    // Mesh vertex ids in face order.
    HStatus getVertices(HIntArray& vertices) const;
    // Mesh edge ids in face order.
    HStatus getEdges(HIntArray& edges) const;
    // The mesh vertex id of face vertex k.
    int vertexIndex(int index, HStatus* ReturnStatus = nullptr) const;
    HPoint point(int index, HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
    HStatus getPoints(HPointArray& points, HSpace::Space space = HSpace::spaceObject) const;
    // The face's (Newell) normal.
    HStatus getNormal(HVector& normal, HSpace::Space space = HSpace::spaceObject) const;
    // One normal per face vertex (see the mesh's face-vertex normals).
    HStatus getNormals(HVectorArray& normals, HSpace::Space space = HSpace::spaceObject) const;
    bool onBoundary(HStatus* ReturnStatus = nullptr) const;
    HStatus getConnectedFaces(HIntArray& faces) const;

    // UVs of a set (null: the current set). hasUVs is true when every face
    // vertex has a uv.
    bool hasUVs(HStatus* ReturnStatus = nullptr) const;
    bool hasUVs(const HString& uvSet, HStatus* ReturnStatus = nullptr) const;
    HStatus getUVs(HFloatArray& uArray, HFloatArray& vArray, const HString* uvSet = nullptr) const;
    HStatus getUV(int vertex, float2& uvPoint, const HString* uvSet = nullptr) const;
    HStatus getUVIndex(int vertex, int& index, const HString* uvSet = nullptr) const;
    // Sets the uv of face vertex k: in place when no face vertex of another
    // face uses its uv id, else the face vertex gets a new uv id, so faces
    // outside the ones being set keep their uvs.
    HStatus setUV(int vertexId, float2& uvPoint, const HString* uvSet = nullptr);
    HStatus setUVs(const HFloatArray& uArray, const HFloatArray& vArray, const HString* uvSet = nullptr);

    // Colours of a colour set (null: the current set). hasColor is true when
    // the set exists and every face vertex has a colour; unset channels read -1.
    bool hasColor(HStatus* ReturnStatus = nullptr) const;
    HStatus getColors(HColorArray& colors, const HString* colorSetName = nullptr) const;
    HStatus getColor(HColor& color, int vertexIndex, const HString* colorSetName = nullptr) const;

    // The face's triangles (see the mesh's triangulation).
    HStatus numTriangles(int& triangleCount) const;
    // Triangle k: its three points and mesh vertex ids.
    HStatus getTriangle(int localTriIndex, HPointArray& points, HIntArray& vertexList,
                        HSpace::Space space = HSpace::spaceObject) const;
    // Every triangle of the face at once: three points and three mesh vertex
    // ids a triangle, in triangle order (what getTriangle gives for each k).
    HStatus getTriangles(HPointArray& points, HIntArray& vertexList, HSpace::Space space = HSpace::spaceObject) const;

private:
    friend class HItMeshPolygonReader;
    hevra::sdk::MeshWalk m_walk{hevra::sdk::MeshWalk::faces};
    // Host side: uv users of one set, for setUV's sharing rule.
    const void* m_uvMesh = nullptr;
    int m_uvSet = -1;
    std::vector<int> m_uvUsers;
};

// The faces an HItMeshPolygon has still to walk (from its current face on),
// read by their place in that walk from several threads at once. Reading
// the scene is for its own thread: whatever a face's reads need from it (the
// mesh, pulled through its input when it has one; the matrices into
// `space`) is found when the reader is made, on that thread, and the reads
// use nothing else. They give what the iterator's calls of the same names
// give at that face, and may be called from any number of threads at once
// while the mesh does not change (make a new reader after a change). The
// reader does not need the iterator once made.
//
//   HItMeshPolygonReader reader(faces, HSpace::spaceWorld);
//   // on any thread, for k in [0, reader.count()):
//   reader.getUVs(k, u, v);
//   reader.getNormals(k, normals);
class HEVRA_API HItMeshPolygonReader {
public:
    // Fails (count() 0) when the iterator is done or its mesh has gone.
    HItMeshPolygonReader(const HItMeshPolygon& faces, HSpace::Space space = HSpace::spaceObject,
                         const HString* uvSet = nullptr, HStatus* ReturnStatus = nullptr);

    // The faces to read: k runs from 0 to count() - 1.
    int count() const;
    // The uvs of face k's vertices in the reader's uv set (fails when one
    // of them has none).
    HStatus getUVs(int k, HFloatArray& uArray, HFloatArray& vArray) const;
    // Face k's vertex normals in the reader's space.
    HStatus getNormals(int k, HVectorArray& normals) const;
    // Whether a read of face k's normals waits on no lock. On a mesh with
    // soft edges the first read of a face's normals works them out (and
    // its neighbours' face normals) under a lock of the mesh and keeps
    // them: readers on several threads that read many such faces wait on
    // one another (keepNormals first). On a mesh with none (every corner
    // has its face's normal) each read works out its own face's normal and
    // triangles, keeping nothing, and this is always true.
    bool normalsKept(int k) const;
    // Works out what getNormals and getTriangleCorners read for every face
    // of the reader at once (on several threads when the faces are many)
    // and keeps it with the mesh, as the first read of each face would:
    // reads on several threads then wait on no lock. Call it on one thread
    // before them; fails (keeping less) when memory runs out. Nothing to
    // do on a mesh without soft edges.
    HStatus keepNormals() const;
    // Face k's triangles (what HItMeshPolygon::getTriangles gives), each
    // corner as its face-relative vertex (0 to the face's vertex count - 1)
    // rather than a mesh vertex id
    // (a face does not repeat a vertex).
    HStatus getTriangleCorners(int k, HIntArray& corners) const;

private:
    const void* m_mesh = nullptr;
    int m_uvSet = -1;
    int m_first = 0, m_count = 0;
    bool m_whole = true;
    // No soft edge: reads work out what they give, keeping nothing.
    bool m_direct = false;
    std::vector<int> m_items;
    bool m_world = false;
    HMatrix m_normalMatrix;
};
