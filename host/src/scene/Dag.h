// The DAG: transforms and shapes in a hierarchy under the world.
//
// Every DAG node has at most one parent (no instancing); a node without a
// parent sits under the world. Shapes (meshes, cameras) live under
// transforms. A transform's local matrix comes from its translate, rotate
// (degrees, x then y then z), scale and shear attributes; a shape adds no
// transformation of its own.
#pragma once

#include "scene/BuiltinNodes.h"
#include "scene/Scene.h"

#include <hevra/HMath.h>
#include <hevra/HTransformationMatrix.h>

#include <string>
#include <vector>

namespace hevra::scene {

class DagNode : public BuiltinNode {
public:
    ~DagNode() override;

    // The DAG part of a node, or null for other nodes.
    static DagNode* of(const Node* node);

    Node* parent = nullptr;       // null: under the world
    std::vector<Node*> children;  // in the order they were parented
    virtual bool isShape() const { return false; }

    // Shading-group membership of a shape (see Shading.h): the group holding
    // the whole shape, or per face (meshes) the group of each face. A list of
    // the groups of faces is in effect while it fits the mesh's faces: kept
    // as it is while the mesh has other faces (an edit or the shape's
    // history changed them), so that it is back in effect when they are.
    Node* shadingGroup = nullptr;
    std::vector<Node*> faceShadingGroups;
};

// The attributes every kind of transform has (transforms, joints), made by
// its type's initializer, and the matrix they compute.
struct TransformAttributes {
    HObject translate, rotate, scale, shear, visibility, matrix;
};
HStatus addTransformAttributes(TransformAttributes& out);
HStatus computeTransformMatrix(const TransformAttributes& attributes, const HPlug& plug, HDataBlock& block);

class TransformNode : public DagNode {
public:
    static void* creator();
    static HStatus initialize();
    HStatus compute(const HPlug& plug, HDataBlock& block) override;

    static HObject aTranslate, aRotate, aScale, aShear, aVisibility, aMatrix;
};

bool isDagNode(const Node* node);
bool isTransform(const Node* node);
bool isShape(const Node* node);
Node* dagParent(const Node* node);
const std::vector<Node*>& dagChildren(const Node* node);

// Putting a node under another goes through edit::setParent (refused when
// either is not a DAG node, when the parent is a shape or lies below the
// child, or when a shape would go under the world).

// Creates a DAG node of a built-in type under `parent` (null: the world), as
// an SDK call does: through the edit path, unrecorded. The name is the
// type's default unless given.
Node* createDagNode(Scene& scene, const std::string& typeName, Node* parent, const std::string& name,
                    std::string* error = nullptr);

// The transformation of a transform (identity for other nodes).
HTransformationMatrix transformationOf(Node* node);
bool setTransformation(Node* node, const HTransformationMatrix& xform, std::string* error = nullptr);
HMatrix localMatrix(Node* node);
// The product of the local matrices from `node` up to the world.
HMatrix worldMatrix(Node* node);
// A number that changes whenever a world matrix may have changed: the DAG
// hears each change notice that can move one (Change::movesTransforms in
// scene/Edit.h). What is worked out from world matrices can be kept while
// it stays the same. Read from any thread.
uint64_t worldMatricesStamp();

// "|a|b|c" for c under b under a.
std::string fullPathName(const Node* node);
// The path's nodes from the top of the hierarchy down to `node`.
std::vector<Node*> pathTo(Node* node);

// The shapes directly below a transform (the node itself for a shape).
std::vector<Node*> shapesOf(Node* node);

// Visibility of a DAG node (its own attribute; edit::setVisible sets it).
bool isVisible(Node* node);

}  // namespace hevra::scene
