#include "scene/MeshShape.h"

#include "scene/Shading.h"

#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnNumericAttribute.h>

namespace hevra::scene {

namespace {

HObject readOnlyInt(const char* name, const char* brief)
{
    HFnNumericAttribute n;
    HObject a = n.create(name, brief, HNumericTypes::numericInt, 0.0);
    n.setWritable(false);
    n.setStorable(false);
    return a;
}

HObject visibility()
{
    HFnNumericAttribute n;
    HObject a = n.create("visibility", "v", HNumericTypes::numericBoolean, 1.0);
    n.setKeyable(true);
    return a;
}

HObject number(const char* name, const char* brief, double value, double min = -1.0)
{
    HFnNumericAttribute n;
    HObject a = n.create(name, brief, HNumericTypes::numericDouble, value);
    if (min >= 0.0) n.setMin(min);
    return a;
}

// The groups of the shape's instance that sets (deformers' sets among them)
// feed: instObjGroups[0].objectGroups[k] with its id, flags and colour.
HObject objectGroups()
{
    HFnNumericAttribute n;
    HObject id = n.create("objectGroupId", "gid", HNumericTypes::numericInt, 0.0);
    HObject flags = n.create("objectGroupFlags", "gfl", HNumericTypes::numericInt, 0.0);
    HObject color = n.create("objectGroupColor", "gco", HNumericTypes::numericShort, 0.0);
    HFnCompoundAttribute c;
    HObject groups = c.create("objectGroups", "og");
    for (const HObject& child : {id, flags, color}) c.addChild(child);
    c.setArray(true);
    HObject instance = c.create("instObjGroups", "iog");
    c.addChild(groups);
    c.setArray(true);
    return instance;
}

}  // namespace

// ---------------------------------------------------------------------------
// MeshShapeNode

HObject MeshShapeNode::aVisibility, MeshShapeNode::aVertexCount, MeshShapeNode::aEdgeCount,
    MeshShapeNode::aFaceCount, MeshShapeNode::aUVCount, MeshShapeNode::aSoftEdgeCount, MeshShapeNode::aInstObjGroups;

MeshShapeNode::~MeshShapeNode() = default;

void* MeshShapeNode::creator() { return new MeshShapeNode; }

MeshShapeNode* MeshShapeNode::of(const Node* node)
{
    return node && !node->dead ? dynamic_cast<MeshShapeNode*>(node->impl) : nullptr;
}

HStatus MeshShapeNode::initialize()
{
    aVisibility = visibility();
    aVertexCount = readOnlyInt("vertexCount", "vc");
    aEdgeCount = readOnlyInt("edgeCount", "ec");
    aFaceCount = readOnlyInt("faceCount", "fc");
    aUVCount = readOnlyInt("uvCount", "uvc");
    aSoftEdgeCount = readOnlyInt("softEdgeCount", "sec");
    aInstObjGroups = objectGroups();
    return addAttributes({aVisibility, aVertexCount, aEdgeCount, aFaceCount, aUVCount, aSoftEdgeCount, aInstObjGroups});
}

void MeshShapeNode::refresh()
{
    Node* n = self();
    if (!n) return;
    const geometry::Mesh& m = *mesh;
    int uvs = m.numUVSets() ? static_cast<int>(m.uvSet(m.currentUVSet()).u.size()) : 0;
    writeNumbers(n, "vertexCount", {double(m.numVertices())});
    writeNumbers(n, "edgeCount", {double(m.numEdges())});
    writeNumbers(n, "faceCount", {double(m.numFaces())});
    writeNumbers(n, "uvCount", {double(uvs)});
    writeNumbers(n, "softEdgeCount", {double(m.countSmoothEdges())});
    // Per-face shading that no longer fits the faces is dropped.
    if (!faceShadingGroups.empty() && faceShadingGroups.size() != static_cast<size_t>(m.numFaces()))
        leaveShadingGroups(this, n);
}

geometry::Mesh& MeshShapeNode::writableMesh()
{
    if (!mesh) mesh = std::make_shared<geometry::Mesh>();
    else if (sharedWithInput && mesh.use_count() > 1) mesh = std::make_shared<geometry::Mesh>(*mesh);
    sharedWithInput = false;
    return *mesh;
}

// ---------------------------------------------------------------------------
// CameraShapeNode

HObject CameraShapeNode::aVisibility, CameraShapeNode::aFocalLength, CameraShapeNode::aHorizontalFilmAperture,
    CameraShapeNode::aVerticalFilmAperture, CameraShapeNode::aNearClipPlane, CameraShapeNode::aFarClipPlane,
    CameraShapeNode::aCenterOfInterest, CameraShapeNode::aOrthographic;

void* CameraShapeNode::creator() { return new CameraShapeNode; }

CameraShapeNode* CameraShapeNode::of(const Node* node)
{
    return node && !node->dead ? dynamic_cast<CameraShapeNode*>(node->impl) : nullptr;
}

HStatus CameraShapeNode::initialize()
{
    aVisibility = visibility();
    aFocalLength = number("focalLength", "fl", 35.0, 0.0);
    aHorizontalFilmAperture = number("horizontalFilmAperture", "hfa", 1.41732, 0.0);
    aVerticalFilmAperture = number("verticalFilmAperture", "vfa", 0.94488, 0.0);
    aNearClipPlane = number("nearClipPlane", "ncp", 0.1, 0.0);
    aFarClipPlane = number("farClipPlane", "fcp", 10000.0, 0.0);
    aCenterOfInterest = number("centerOfInterest", "coi", 5.0, 0.0);
    HFnNumericAttribute n;
    aOrthographic = n.create("orthographic", "o", HNumericTypes::numericBoolean, 0.0);
    return addAttributes({aVisibility, aFocalLength, aHorizontalFilmAperture, aVerticalFilmAperture, aNearClipPlane,
                   aFarClipPlane, aCenterOfInterest, aOrthographic});
}

}  // namespace hevra::scene
