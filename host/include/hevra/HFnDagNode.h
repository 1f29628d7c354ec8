// Function set of DAG nodes: hierarchy, paths, matrices, bounding box.
//
// Function sets of shapes (meshes, cameras) also accept the path or object
// of a transform that has exactly one shape of their kind below it, and
// then work on that shape.
#pragma once

#include <hevra/HDagPath.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HMath.h>

class HEVRA_API HFnDagNode : public HFnDependencyNode {
public:
    HFnDagNode() = default;
    explicit HFnDagNode(const HObject& node, HStatus* ReturnStatus = nullptr);
    explicit HFnDagNode(const HDagPath& path, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;
    HStatus setObject(const HObject& object) override;
    HStatus setObject(const HDagPath& path);

    // Creates a DAG node of a type ("transform", ...) under `parent` (the
    // world when null). Transforms only: shapes are made by their own
    // function sets. The function set is attached to the new node.
    HObject create(const HString& typeName, const HString& name = HString(), const HObject& parent = HObject::kNullObj,
                   HStatus* ReturnStatus = nullptr);

    HStatus getPath(HDagPath& path) const;
    HDagPath dagPath(HStatus* ReturnStatus = nullptr) const;

    unsigned int parentCount(HStatus* ReturnStatus = nullptr) const;
    HObject parent(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    unsigned int childCount(HStatus* ReturnStatus = nullptr) const;
    HObject child(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    // Moves a DAG node under this one.
    HStatus addChild(const HObject& child);

    HString fullPathName(HStatus* ReturnStatus = nullptr) const;
    HString partialPathName(HStatus* ReturnStatus = nullptr) const;

    // The node's own transformation (identity for shapes).
    HMatrix transformationMatrix(HStatus* ReturnStatus = nullptr) const;
    // The colour the node is drawn in when not selected: each joint has a
    // colour of its own, other nodes are grey.
    HColor dormantColor(HStatus* ReturnStatus = nullptr) const;

    // The box of the node's geometry in its own space (empty when it has none).
    HBoundingBox boundingBox(HStatus* ReturnStatus = nullptr) const;

protected:
    // Attaches to a shape of this set's kind, or a transform above exactly
    // one such shape.
    HStatus attach(const HDagPath& path);

    HDagPath m_path;
};
