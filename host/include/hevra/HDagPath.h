// The path to one object of the DAG: the nodes from the top of the
// hierarchy down to it.
//
// This host has no instancing, so every DAG node has exactly one path.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <vector>

class HEVRA_API HDagPath {
public:
    HDagPath() = default;

    // The path to a DAG node; fails for other objects.
    static HStatus getAPathTo(const HObject& node, HDagPath& path);
    static HDagPath getAPathTo(const HObject& node, HStatus* ReturnStatus = nullptr);

    bool isValid(HStatus* ReturnStatus = nullptr) const;
    // Nodes on the path (the world not counted).
    unsigned int length(HStatus* ReturnStatus = nullptr) const;
    // The node the path ends at.
    HObject node(HStatus* ReturnStatus = nullptr) const;
    // The last transform of the path: the end node when it is one, else the
    // nearest transform above it.
    HObject transform(HStatus* ReturnStatus = nullptr) const;
    HFn::Type apiType(HStatus* ReturnStatus = nullptr) const;
    // Whether the end node has the function set or, for a transform, the
    // one shape below it that has it (hidden intermediate meshes not
    // counted): the shape a function set attached to the path then works on.
    bool hasFn(HFn::Type type, HStatus* ReturnStatus = nullptr) const;

    // Adds a child of the end node to the path / removes end nodes.
    HStatus push(const HObject& child);
    HStatus pop(unsigned int count = 1);
    unsigned int childCount(HStatus* ReturnStatus = nullptr) const;
    HObject child(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    // A transform with exactly one shape below it: the path goes on to the
    // shape. A shape: nothing changes. Otherwise a failure.
    HStatus extendToShape();
    HStatus numberOfShapesDirectlyBelow(unsigned int& count) const;

    // "|group|object|objectShape"; the partial name is the shortest unique
    // name, here the node's own name (names are unique in the scene).
    HString fullPathName(HStatus* ReturnStatus = nullptr) const;
    HString partialPathName(HStatus* ReturnStatus = nullptr) const;

    // Object to world, including (inclusive) or excluding (exclusive) the
    // end node's own transformation.
    HMatrix inclusiveMatrix(HStatus* ReturnStatus = nullptr) const;
    HMatrix exclusiveMatrix(HStatus* ReturnStatus = nullptr) const;
    HMatrix inclusiveMatrixInverse(HStatus* ReturnStatus = nullptr) const;
    HMatrix exclusiveMatrixInverse(HStatus* ReturnStatus = nullptr) const;

    bool operator==(const HDagPath& other) const;
    bool operator!=(const HDagPath& other) const { return !(*this == other); }

    // Host side: the nodes, top first.
    const std::vector<HObject>& nodes() const { return m_nodes; }

private:
    std::vector<HObject> m_nodes;
};

using HDagPathArray = HArray<HDagPath>;
