/*
 * Registers the host's own node types through the same path plug-in types use. It also creates the
 * nodes every scene needs and offers small helpers for host types: message attributes, a pre-order
 * walk of the DAG below a node, and reading or writing a node's numeric attribute by name.
 * registerBuiltinType makes the new type current while its initializer runs, so the addAttribute
 * calls inside land on that type. Only then does it lay the type out and add it to the registry.
 */
#include "scene/BuiltinNodes.h"

#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/SurfaceShape.h"
#include "scene/NodeType.h"
#include "scene/SdkAccess.h"
#include "scene/Scene.h"
#include "scene/SceneWrites.h"
#include "scene/Shading.h"
#include "scene/Skin.h"

#include <memory>

namespace hevra::scene {

const char* const kInitialShadingGroup = "initialShadingGroup";
const char* const kEyeCamera = "eyeCam";
const char* const kTopCamera = "topCam";

BuiltinNode::~BuiltinNode() = default;

// Caches the scene node once construction ends, so self() still answers while the node is being
// destroyed.
void BuiltinNode::postConstructor()
{
    m_self = NodeAccess::node(*this);
}

// On the first failure, the attributes added before it stay added.
HStatus BuiltinNode::addAttributes(std::initializer_list<HObject> attributes)
{
    for (const HObject& a : attributes) {
        HStatus st = addAttribute(a);
        if (!st) return st;
    }
    return HStatus::statusSuccess;
}

bool registerBuiltinType(const std::string& name, unsigned int id, HFn::Type apiType, HCreatorFunction creator,
                         HInitializeFunction initializer, const std::string& classification)
{
    NodeTypeRegistry& types = registry();
    // Refuses a name or id already registered. It also refuses while another type is current,
    // since there is only one current slot and the initializer relies on it.
    if (types.find(name) || types.find(id) || NodeTypeRegistry::current()) return false;
    auto type = std::make_unique<NodeType>(name, id);
    type->creator = creator;
    type->initializer = initializer;
    type->apiType = apiType;
    type->classification = classification;
    NodeType* raw = type.get();
    // The slot is cleared before the result is checked, so a failing initializer never leaves it
    // set.
    NodeTypeRegistry::current() = raw;
    HStatus initialized = initializer();
    NodeTypeRegistry::current() = nullptr;
    if (!initialized) return false;
    // The type is laid out only after a successful initializer. The result is whether the registry
    // accepted it.
    raw->finalize();
    return static_cast<bool>(types.add(std::move(type), nullptr));
}

void ensureBuiltinTypes()
{
    // A function-local static runs the registrations once, even across threads. The result of each
    // registration is not checked, and later calls do not retry.
    static bool done = [] {
        registerBuiltinType("transform", kTransformTypeId, HFn::typeTransform, &TransformNode::creator,
                            &TransformNode::initialize);
        registerBuiltinType("mesh", kMeshTypeId, HFn::typeMesh, &MeshShapeNode::creator, &MeshShapeNode::initialize);
        registerBuiltinType("nurbsCurve", kNurbsCurveTypeId, HFn::typeNurbsCurve, &CurveShapeNode::creator,
                            &CurveShapeNode::initialize);
        registerBuiltinType("nurbsSurface", kNurbsSurfaceTypeId, HFn::typeNurbsSurface, &SurfaceShapeNode::creator,
                            &SurfaceShapeNode::initialize);
        registerBuiltinType("camera", kCameraTypeId, HFn::typeCamera, &CameraShapeNode::creator,
                            &CameraShapeNode::initialize);
        registerBuiltinType("lambert", kLambertTypeId, HFn::typeLambert, &LambertNode::creator,
                            &LambertNode::initialize, "shader/surface");
        registerBuiltinType("phong", kPhongTypeId, HFn::typePhong, &PhongNode::creator, &PhongNode::initialize,
                            "shader/surface");
        registerBuiltinType("file", kFileTextureTypeId, HFn::typeFileTexture, &FileTextureNode::creator,
                            &FileTextureNode::initialize, "texture/2d");
        registerBuiltinType("shadingEngine", kShadingEngineTypeId, HFn::typeShadingEngine, &ShadingEngineNode::creator,
                            &ShadingEngineNode::initialize);
        registerBuiltinType("place2dTexture", kPlace2dTextureTypeId, HFn::typePlace2dTexture,
                            &Place2dTextureNode::creator, &Place2dTextureNode::initialize, "utility/general");
        registerBuiltinType("joint", kJointTypeId, HFn::typeJoint, &JointNode::creator, &JointNode::initialize);
        registerBuiltinType("objectSet", kObjectSetTypeId, HFn::typeObjectSet, &ObjectSetNode::creator,
                            &ObjectSetNode::initialize);
        registerBuiltinType("skinCluster", kSkinClusterTypeId, HFn::typeSkinCluster, &SkinClusterNode::creator,
                            &SkinClusterNode::initialize);
        return true;
    }();
    (void)done;
}

void populateDefaultNodes(Scene& scene)
{
    ensureBuiltinTypes();
    // Reuses a group that already has the name. If creation fails, group stays null and nothing is
    // marked.
    Node* group = scene.findNode(kInitialShadingGroup);
    if (!group) SceneWrites(scene).createNode("shadingEngine", kInitialShadingGroup, &group);
    // The flag is set on a reused group too.
    if (group) group->defaultNode = true;
    makeDefaultCameras(scene);
}

std::vector<Node*> nodesBelow(const Node* node)
{
    std::vector<Node*> out;
    const DagNode* d = DagNode::of(node);
    if (!d) return out;
    // Children are pushed in reverse, so the first child is popped first. Popping one node and
    // pushing its children in reverse yields pre-order. For children A (with A1) and B, the output
    // is A, A1, B. The start node is left out.
    std::vector<Node*> stack(d->children.rbegin(), d->children.rend());
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        const auto& kids = dagChildren(n);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return out;
}

HObject messageAttribute(const char* name, const char* brief, bool array)
{
    // Not storable: only its connections carry meaning.
    auto a = std::make_shared<Attribute>(AttrKind::message, HFn::typeMessageAttribute, name, brief);
    a->array = array;
    a->storable = false;
    return HObject(a);
}

bool readNumbers(Node* node, const char* attribute, std::vector<double>& values)
{
    // Null or dead nodes and unknown attribute names give false.
    if (!node || node->dead) return false;
    PlugRef plug;
    if (!node->scene->findPlug(node, attribute, &plug)) return false;
    return static_cast<bool>(node->scene->getNumbers(plug, values));
}

bool writeNumbers(Node* node, const char* attribute, const std::vector<double>& values)
{
    // Unlike readNumbers, this writes through edit::setNumbers rather than the scene directly.
    if (!node || node->dead) return false;
    PlugRef plug;
    if (!node->scene->findPlug(node, attribute, &plug)) return false;
    return static_cast<bool>(edit::setNumbers(plug, values.data(), values.size()));
}

}  // namespace hevra::scene
