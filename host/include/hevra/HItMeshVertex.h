// Iterator over the vertices of a mesh: every vertex in index order, or the
// vertices of a vertex component in the component's order.
//
// Built on a mesh shape (its path or object, or a transform above exactly
// one mesh) or on a mesh data object. spaceWorld gives positions through the
// shape's world matrix; a data object has no transform, so every space gives
// the stored positions. Calls on an iterator whose mesh is gone, or that is
// done, fail.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HDagPath.h>
#include <hevra/HItMeshBase.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HSpace.h>
#include <hevra/HStatus.h>

class HEVRA_API HItMeshVertex {
public:
    explicit HItMeshVertex(const HObject& polyObject, HStatus* ReturnStatus = nullptr);
    HItMeshVertex(const HDagPath& polyObject, const HObject& component = HObject::kNullObj,
                  HStatus* ReturnStatus = nullptr);

    bool isDone(HStatus* ReturnStatus = nullptr) const;
    HStatus next();
    HStatus reset();
    HStatus reset(const HObject& polyObject);
    HStatus reset(const HDagPath& polyObject, const HObject& component = HObject::kNullObj);
    // The number of vertices the iterator visits.
    int count(HStatus* ReturnStatus = nullptr) const;
    // The mesh index of the current vertex.
    int index(HStatus* ReturnStatus = nullptr) const;
    // Makes vertex `index` of the mesh current; `prevIndex` gets the one that was.
    HStatus setIndex(int index, int& prevIndex);

    HPoint position(HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
    // The vertices at the other ends of the vertex's edges, in edge order.
    HStatus getConnectedVertices(HIntArray& vertexList) const;
    // The vertex's edges and faces, in ascending order.
    HStatus getConnectedEdges(HIntArray& edgeList) const;
    HStatus getConnectedFaces(HIntArray& faceList) const;
    bool onBoundary(HStatus* ReturnStatus = nullptr) const;

private:
    hevra::sdk::MeshWalk m_walk{hevra::sdk::MeshWalk::vertices};
};
