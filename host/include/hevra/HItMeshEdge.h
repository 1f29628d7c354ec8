// Iterator over the edges of a mesh: every edge in index order, or the edges
// of an edge component in the component's order. Built like HItMeshVertex.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HDagPath.h>
#include <hevra/HItMeshBase.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HSpace.h>
#include <hevra/HStatus.h>

class HEVRA_API HItMeshEdge {
public:
    explicit HItMeshEdge(const HObject& polyObject, HStatus* ReturnStatus = nullptr);
    HItMeshEdge(const HDagPath& polyObject, const HObject& component = HObject::kNullObj,
                HStatus* ReturnStatus = nullptr);

    bool isDone(HStatus* ReturnStatus = nullptr) const;
    HStatus next();
    HStatus reset();
    HStatus reset(const HObject& polyObject);
    HStatus reset(const HDagPath& polyObject, const HObject& component = HObject::kNullObj);
    int count(HStatus* ReturnStatus = nullptr) const;
    int index(HStatus* ReturnStatus = nullptr) const;
    HStatus setIndex(int index, int& prevIndex);

    // Vertex 0 (the loop vertex the edge starts from where first met) or 1.
    int index(int vertex, HStatus* ReturnStatus = nullptr) const;
    HPoint point(int vertex, HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;
    // The faces of the edge, ascending.
    int getConnectedFaces(HIntArray& faceList, HStatus* ReturnStatus = nullptr) const;
    // True when exactly one face has the edge.
    bool onBoundary(HStatus* ReturnStatus = nullptr) const;
    bool isSmooth(HStatus* ReturnStatus = nullptr) const;

private:
    hevra::sdk::MeshWalk m_walk{hevra::sdk::MeshWalk::edges};
};
