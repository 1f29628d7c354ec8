// Shading nodes (lambert, phong, file texture) and shading groups.
//
// A shading group ("shadingEngine") is a set whose members are shapes, or
// faces of meshes. Membership is exclusive: putting a shape or a face into
// one shading group takes it out of any other. Each shape records its group
// (or, per face, the group of each face) and each group counts the faces it
// holds per member, so assignments cost time in the faces changed only.
#pragma once

#include "scene/BuiltinNodes.h"
#include "scene/Scene.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace hevra::scene {

class LambertNode : public BuiltinNode {
public:
    static void* creator();
    static HStatus initialize();
    static HObject aColor, aTransparency, aAmbientColor, aIncandescence, aOutColor;
};

class PhongNode : public BuiltinNode {
public:
    static void* creator();
    static HStatus initialize();
    static HObject aColor, aTransparency, aAmbientColor, aIncandescence, aSpecularColor, aCosinePower, aOutColor;
};

// A file texture: the image named by fileTextureName, looked up at the
// texture coordinates uvCoord (uCoord, vCoord). The name is kept as given;
// loading the image is the renderer's business.
class FileTextureNode : public BuiltinNode {
public:
    static void* creator();
    static HStatus initialize();
    static HObject aFileTextureName, aUvCoord, aUCoord, aVCoord, aOutColor, aOutAlpha;
};

// The placement of a 2D texture: outUV (outU, outV) is uvCoord scaled by
// repeatU and repeatV and moved by offsetU and offsetV.
class Place2dTextureNode : public BuiltinNode {
public:
    static void* creator();
    static HStatus initialize();
    HStatus compute(const HPlug& plug, HDataBlock& block) override;
    static HObject aUvCoord, aUCoord, aVCoord, aRepeatU, aRepeatV, aOffsetU, aOffsetV, aOutUV, aOutU, aOutV;
};

class ShadingEngineNode : public BuiltinNode {
public:
    ~ShadingEngineNode() override;
    static void* creator();
    static HStatus initialize();
    static ShadingEngineNode* of(const Node* node);

    // Per member shape: faces held (-1 for the whole shape) and its place in `order`.
    struct Membership {
        long long faces = 0;
        size_t position = 0;
    };
    std::unordered_map<Node*, Membership> counts;
    std::vector<Node*> order;  // members in the order they joined (null where one left)

    void join(Node* shape, long long faces);
    void adjust(Node* shape, long long delta);  // per-face count change
    void leave(Node* shape);

    static HObject aSurfaceShader;
};

bool isShadingEngine(const Node* node);

// Makes a whole shape (or every shape below a transform) a member.
bool forceWhole(Node* group, Node* shape, std::string* error = nullptr);
// Makes faces of a mesh shape members; fails (changing nothing) when a face
// index is outside the mesh.
bool forceFaces(Node* group, Node* mesh, const std::vector<int>& faces, std::string* error = nullptr);
// Takes a shape out of every shading group (the DAG node destructor calls
// the second form, with the node's own implementation).
class DagNode;
void leaveShadingGroups(Node* shape);
void leaveShadingGroups(DagNode* dag, Node* shape);
// Puts a shape's shading back exactly as it was (undo): the whole shape's
// group, or each face's (null for none). Groups out of the scene for undo
// keep their side of the link, so that they come back with it.
void assignShading(Node* shape, Node* whole, const std::vector<Node*>& faces);

// The group of a face (or of the whole shape when `face` is -1); null for none.
Node* shadingGroupOf(Node* shape, int face = -1);
// The groups of a shape's faces while they fit its faces (in effect); else
// null.
const std::vector<Node*>* faceShading(Node* shape);

struct SetMember {
    Node* shape = nullptr;
    bool whole = false;
    std::vector<int> faces;  // ascending, when not whole
};
std::vector<SetMember> membersOf(Node* group);

}  // namespace hevra::scene
