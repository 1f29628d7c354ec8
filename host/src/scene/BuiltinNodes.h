// The host's own node types and the nodes every scene has.
//
// Built-in types are registered like plug-in types (attributes through the
// SDK, one initializer each) but belong to no plug-in. Their nodes are
// implemented by classes derived from BuiltinNode.
#pragma once

#include <hevra/HPxNode.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace hevra::scene {

class Node;
class Scene;

class BuiltinNode : public HPxNode {
public:
    ~BuiltinNode() override;
    void postConstructor() override;
    // The scene node; unlike NodeAccess::node it stays set while the node is
    // being destroyed, so destructors can unlink it from others.
    Node* self() const { return m_self; }

protected:
    // Adds the attributes to the type being registered, in order; stops at
    // the first failure and returns it.
    static HStatus addAttributes(std::initializer_list<HObject> attributes);

private:
    Node* m_self = nullptr;
};

// Type ids of the host's own types.
enum BuiltinTypeId : unsigned int {
    kTransformTypeId = 0x7F000001,
    kMeshTypeId = 0x7F000002,
    kCameraTypeId = 0x7F000003,
    kLambertTypeId = 0x7F000004,
    kPhongTypeId = 0x7F000005,
    kFileTextureTypeId = 0x7F000006,
    kShadingEngineTypeId = 0x7F000007,
    kPlace2dTextureTypeId = 0x7F000008,
    kJointTypeId = 0x7F000009,
    kObjectSetTypeId = 0x7F00000A,
    kSkinClusterTypeId = 0x7F00000B,
    kNurbsCurveTypeId = 0x7F000040,
    kNurbsSurfaceTypeId = 0x7F000041,
};

// Registers the built-in types once ("transform", "mesh", "nurbsCurve",
// "nurbsSurface", "camera", "lambert", "phong", "file", "shadingEngine",
// "place2dTexture", "joint", "objectSet", "skinCluster").
void ensureBuiltinTypes();

// Creates the nodes every scene has (the default shading group
// "initialShadingGroup", the cameras "eyeCam" and "topCam"). The scene runs it when it is made and after every
// clear; it leaves the active selection alone (the engine's newScene empties
// it).
void populateDefaultNodes(Scene& scene);

// The name of the default shading group.
extern const char* const kInitialShadingGroup;
// The cameras every scene has: "eyeCam" (perspective, looking at the origin
// from above one corner) and "topCam" (orthographic, looking down -y).
extern const char* const kEyeCamera;
extern const char* const kTopCamera;
// Makes those that are missing (transform and camera shape, both default
// nodes). Lives with the camera shape (MeshShape.cpp).
void makeDefaultCameras(Scene& scene);

// The nodes below a DAG node, parents before their children (empty for
// other nodes).
std::vector<Node*> nodesBelow(const Node* node);

}  // namespace hevra::scene

namespace hevra::scene {

// Values of a node's own numeric attribute (by long or short name); writing
// goes through the edit path (edit::setNumbers: recorded when a record is
// current).
bool readNumbers(Node* node, const char* attribute, std::vector<double>& values);
bool writeNumbers(Node* node, const char* attribute, const std::vector<double>& values);

// A message attribute (nothing stored: its connections say what uses what),
// for a host type's initializer.
HObject messageAttribute(const char* name, const char* brief, bool array);

// Registers one host type: runs `initializer` with the type current, lays it
// out and adds it to the registry. Used by ensureBuiltinTypes.
bool registerBuiltinType(const std::string& name, unsigned int id, HFn::Type apiType, HCreatorFunction creator,
                         HInitializeFunction initializer, const std::string& classification = std::string());

}  // namespace hevra::scene
