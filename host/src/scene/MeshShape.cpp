/*
 * Registers the attributes of mesh and camera shape nodes and computes a mesh shape's outputs. A
 * mesh shape keeps its own mesh in m_mesh and, while inMesh is connected, a second pointer m_input
 * to the evaluated upstream mesh; mesh() shows m_input when it is set, else m_mesh. current() and
 * compute() both take a new input through adopt(), which tells the inputTaken watchers what was
 * shown before. showOwn() drops m_input once the connection is gone, either when current() notices
 * or at once through hearChange on a disconnection notice. refresh() writes the count attributes
 * from the own mesh, while compute() serves counts, outMesh and worldOutMesh from whichever mesh
 * is shown.
 */
#include "scene/MeshShape.h"

#include "scene/Edit.h"
#include "scene/MeshData.h"
#include "scene/Shading.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnCamera.h>
#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HPlug.h>

#include <algorithm>

namespace hevra::scene {

namespace {

// An int attribute starting at 0 that is neither writable nor stored, so its value comes only from
// the node itself (refresh writes it, compute serves it).
HObject readOnlyInt(const char* name, const char* brief)
{
    HFnNumericAttribute n;
    HObject a = n.create(name, brief, HNumericTypes::numericInt, 0.0);
    n.setWritable(false);
    n.setStorable(false);
    return a;
}

// A keyable boolean that starts on (1.0).
HObject visibility()
{
    HFnNumericAttribute n;
    HObject a = n.create("visibility", "v", HNumericTypes::numericBoolean, 1.0);
    n.setKeyable(true);
    return a;
}

// Back-face culling of the view and of picking: 3 hides faces turned away
// from the camera.
HObject backfaceCulling()
{
    HFnNumericAttribute n;
    return n.create("backfaceCulling", "bck", HNumericTypes::numericInt, 0.0);
}

// A double attribute with a default; a min below 0 (the default -1) sets no minimum, so each
// camera setting, passing 0.0, gets a lower bound of 0.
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
    // The compound function set is reused: objectGroups is created, given its three children and
    // made an array, then instObjGroups is created around it, so each setArray applies to the
    // compound created just before it.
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

HObject MeshShapeNode::aVisibility, MeshShapeNode::aVertexCount, MeshShapeNode::aEdgeCount, MeshShapeNode::aFaceCount,
    MeshShapeNode::aUVCount, MeshShapeNode::aSoftEdgeCount, MeshShapeNode::aInMesh, MeshShapeNode::aOutMesh,
    MeshShapeNode::aWorldOutMesh, MeshShapeNode::aIntermediate, MeshShapeNode::aInstObjGroups;

MeshShapeNode::~MeshShapeNode() = default;

void* MeshShapeNode::creator()
{
    return new MeshShapeNode;
}

// Null for a null or dead node, and for a node whose implementation is not a mesh shape (the
// dynamic_cast fails).
MeshShapeNode* MeshShapeNode::of(const Node* node)
{
    return node && !node->dead ? dynamic_cast<MeshShapeNode*>(node->impl) : nullptr;
}

HStatus MeshShapeNode::initialize()
{
    // backfaceCulling is added on its own first; if that fails, no other attribute is made.
    if (HStatus culling = addAttributes({backfaceCulling()}); !culling) return culling;
    aVisibility = visibility();
    aVertexCount = readOnlyInt("vertexCount", "vc");
    aEdgeCount = readOnlyInt("edgeCount", "ec");
    aFaceCount = readOnlyInt("faceCount", "fc");
    aUVCount = readOnlyInt("uvCount", "uvc");
    aSoftEdgeCount = readOnlyInt("softEdgeCount", "sec");
    HFnTypedAttribute t;
    // Writable so a connection can feed it, but not stored: the shape's own mesh is what the scene
    // holds.
    aInMesh = t.create("inMesh", "i", HFnData::dataMesh);
    t.setStorable(false);
    aOutMesh = t.create("outMesh", "o", HFnData::dataMesh);
    t.setWritable(false);
    t.setStorable(false);
    aWorldOutMesh = t.create("worldOutMesh", "wo", HFnData::dataMesh);
    t.setWritable(false);
    t.setStorable(false);
    // Marked world space, unlike outMesh; compute gives its points multiplied by the world matrix.
    attributeOf(aWorldOutMesh)->worldSpace = true;
    HFnNumericAttribute n;
    aIntermediate = n.create("intermediate", "im", HNumericTypes::numericBoolean, 0.0);
    aInstObjGroups = objectGroups();
    HStatus st = addAttributes({aVisibility, aVertexCount, aEdgeCount, aFaceCount, aUVCount, aSoftEdgeCount, aInMesh,
                                aOutMesh, aWorldOutMesh, aIntermediate, aInstObjGroups});
    if (!st) return st;
    // Every change of the geometry rewrites the counts (refresh), which
    // marks what reads the mesh dirty; with inMesh connected the counts are
    // those of the evaluated input.
    for (const HObject& from : {aInMesh, aVertexCount, aEdgeCount, aFaceCount, aUVCount, aSoftEdgeCount})
        for (const HObject& to : {aOutMesh, aWorldOutMesh}) attributeAffects(from, to);
    // inMesh also affects every count, so a change upstream makes the counts recompute from the
    // input.
    for (const HObject& to : {aVertexCount, aEdgeCount, aFaceCount, aUVCount, aSoftEdgeCount})
        attributeAffects(aInMesh, to);
    return HStatus::statusSuccess;
}

// True only when the node is alive, has some incoming connection (totalIn) and the inMesh slot has
// one; the slot bounds check keeps the index inside inCount.
bool MeshShapeNode::inputConnected() const
{
    Node* n = self();
    if (!n || n->dead || !n->totalIn) return false;
    const Attribute* a = static_cast<const Attribute*>(aInMesh.layout());
    return a && a->slot >= 0 && static_cast<size_t>(a->slot) < n->inCount.size() && n->inCount[a->slot] > 0;
}

// False when the value cannot be read or reads empty; any non-zero first number counts as true.
bool MeshShapeNode::isIntermediate() const
{
    std::vector<double> v;
    return readNumbers(self(), "intermediate", v) && !v.empty() && v[0] != 0.0;
}

// Without a connection it goes back to the own mesh; with one, it evaluates inMesh and adopts the
// result only when it is a different mesh from the one taken last.
const geometry::Mesh& MeshShapeNode::current()
{
    if (!inputConnected()) {
        showOwn();
    } else if (!m_pulling) {
        Node* n = self();
        PlugRef plug;
        PlugValue value;
        // m_pulling is set around the evaluation: if evaluating inMesh reaches this shape's
        // current() again, the inner call neither pulls nor adopts, and compute() skips adopt
        // meanwhile, so only this call adopts, after evaluate returns.
        m_pulling = true;
        if (n->scene->findPlug(n, "inMesh", &plug) && n->scene->evaluate(plug, value))
            if (MeshDataRecord* d = meshDataOf(value.data.data))
                if (d->mesh && d->mesh != m_input) adopt(d->mesh, d->lineage);
        m_pulling = false;
    }
    return mesh();
}

HStatus MeshShapeNode::compute(const HPlug& plug, HDataBlock& block)
{
    const bool counts =
        plug == aVertexCount || plug == aEdgeCount || plug == aFaceCount || plug == aUVCount || plug == aSoftEdgeCount;
    // Any other plug is not this node's to compute.
    if (plug != aOutMesh && plug != aWorldOutMesh && !counts) return HStatus::statusUnknownParameter;
    // Starts from the own mesh; a connected input replaces it, and a missing or empty input value
    // fails the compute rather than falling back to the own mesh.
    std::shared_ptr<geometry::Mesh> shown = m_mesh;
    if (inputConnected()) {
        HStatus st;
        HObject in = block.inputValue(aInMesh, &st).data();
        MeshDataRecord* d = meshDataOf(in);
        if (!st || !d || !d->mesh) return HStatus::statusFailure;
        shown = d->mesh;
        // Adopting here too keeps mesh() in step with what the graph evaluated, outside of
        // current()'s own pull.
        if (shown != m_input && !m_pulling) adopt(shown, d->lineage);
    }
    if (counts) {
        const geometry::Mesh& m = *shown;
        // The UV count is the size of the u array of the current UV set, 0 when the mesh has no UV
        // sets.
        const int uvs = m.numUVSets() ? static_cast<int>(m.uvSet(m.currentUVSet()).u.size()) : 0;
        const std::pair<const HObject*, int> values[] = {{&aVertexCount, m.numVertices()},
                                                         {&aEdgeCount, m.numEdges()},
                                                         {&aFaceCount, m.numFaces()},
                                                         {&aUVCount, uvs},
                                                         {&aSoftEdgeCount, m.countSmoothEdges()}};
        // All five counts are written and cleaned whichever count was asked for, so one compute
        // serves them all.
        for (const auto& [attribute, value] : values) {
            HDataHandle h = block.outputValue(*attribute);
            h.set(value);
            h.setClean();
        }
        return HStatus::statusSuccess;
    }
    if (plug == aOutMesh) {
        block.outputValue(aOutMesh).setHObject(makeMeshData(shown));
    } else {
        // A copy, so the shown mesh (shared upstream or the own mesh) keeps its object-space
        // points.
        auto world = std::make_shared<geometry::Mesh>(*shown);
        HMatrix w = worldMatrix(self());
        for (HPoint& p : geometry::MeshAccess::points(*world)) p = p * w;
        block.outputValue(aWorldOutMesh).setHObject(makeMeshData(std::move(world)));
    }
    // Not marked clean: edits change the mesh in place and transforms above
    // move it, so every read gives the mesh as it is now.
    return HStatus::statusSuccess;
}

// The counts of the shape's own mesh (with inMesh connected, compute gives
// those of the input).
void MeshShapeNode::refresh()
{
    Node* n = self();
    if (!n) return;
    // Reads m_mesh, never m_input, so these are the own mesh's counts even while an input is
    // shown.
    const geometry::Mesh& m = *m_mesh;
    int uvs = m.numUVSets() ? static_cast<int>(m.uvSet(m.currentUVSet()).u.size()) : 0;
    const std::pair<const char*, double> counts[] = {{"vertexCount", double(m.numVertices())},
                                                     {"edgeCount", double(m.numEdges())},
                                                     {"faceCount", double(m.numFaces())},
                                                     {"uvCount", double(uvs)},
                                                     {"softEdgeCount", double(m.countSmoothEdges())}};
    // The counts all affect the same outputs, so one write marks what reads
    // the mesh dirty: a count is written when it changed, when something
    // reads it through a connection, or until a write has gone through.
    bool written = false;
    for (const auto& [attribute, value] : counts) {
        const Attribute* a = n->type->findAttribute(attribute);
        // Counts that are missing, inside an array or without a fixed offset are skipped, since
        // their value cannot be read from the node's bytes.
        if (!a || a->arrayRoot || a->offset < 0) continue;
        const bool same = readNumber(n->values().bytes() + a->offset, a->valueKind) == value;
        // Example: with all five counts unchanged and none connected out, only vertexCount is
        // written (written turns true) and the rest are skipped; if only faceCount changed,
        // vertexCount is still written first, then faceCount.
        if (written && same && !n->outCount[a->slot]) continue;
        if (edit::setDerived(n, attribute, {value})) written = true;
    }
}

void MeshShapeNode::adopt(const std::shared_ptr<geometry::Mesh>& shown,
                          std::shared_ptr<const geometry::MeshLineage> lineage)
{
    // Read before m_input changes, since lineage() is non-null only while m_input is the mesh the
    // lineage describes.
    std::shared_ptr<const geometry::MeshLineage> beforeLineage = this->lineage();
    // What was shown before: the previous input, moved out as m_input is overwritten next, or the
    // own mesh when none was taken.
    std::shared_ptr<geometry::Mesh> before = m_input ? std::move(m_input) : m_mesh;
    m_input = shown;
    m_lineage = std::move(lineage);
    // Ties the lineage to this mesh's address; when writableShown replaces m_input with a copy the
    // addresses differ and lineage() gives null.
    m_lineageOf = m_input.get();
    inputTaken(*this, before, beforeLineage);
}

void MeshShapeNode::showOwn()
{
    // Nothing to do while the own mesh is already shown, or while inMesh is still connected.
    if (!m_input || inputConnected()) return;
    std::shared_ptr<const geometry::MeshLineage> beforeLineage = lineage();
    std::shared_ptr<geometry::Mesh> before = std::move(m_input);  // leaves it null
    m_lineage.reset();
    m_lineageOf = nullptr;
    inputTaken(*this, before, beforeLineage);
}

void MeshShapeNode::hearChange(const Change& change)
{
    // Only disconnections matter; of() filters out dead nodes and nodes that are not mesh shapes,
    // and only a change on the inMesh attribute triggers showOwn.
    if (change.kind != Change::disconnected) return;
    MeshShapeNode* s = of(change.plug.node);
    if (s && change.plug.attr == static_cast<const Attribute*>(aInMesh.layout())) s->showOwn();
}

namespace {
// Registers hearChange with watchChanges while this file's statics are initialised; the bool only
// holds the call's result.
[[maybe_unused]] const bool g_hearsChanges =
    watchChanges({"a shape whose inMesh lost its connection showing its own mesh", MeshShapeNode::hearChange});
}  // namespace

std::shared_ptr<const geometry::MeshLineage> MeshShapeNode::lineage() const
{
    return m_input && m_input.get() == m_lineageOf ? m_lineage : nullptr;
}

geometry::Mesh& MeshShapeNode::writableMesh()
{
    // A null own mesh gets an empty one; an existing one is copied only when ownMeshShared is set
    // and its use count shows another holder.
    if (!m_mesh)
        m_mesh = std::make_shared<geometry::Mesh>();
    else if (ownMeshShared && m_mesh.use_count() > 1)
        m_mesh = std::make_shared<geometry::Mesh>(*m_mesh);
    // Cleared either way: the mesh returned is now this shape's alone, or was already.
    ownMeshShared = false;
    return *m_mesh;
}

geometry::Mesh& MeshShapeNode::writableShown()
{
    if (!m_input) return writableMesh();
    // Copied while anyone else holds it (the upstream data record, for one), so edits never reach
    // the upstream value; the copy stays shown until an evaluation gives a different mesh for
    // adopt to take.
    if (m_input.use_count() > 1) m_input = std::make_shared<geometry::Mesh>(*m_input);
    return *m_input;
}

// ---------------------------------------------------------------------------
// CameraShapeNode

HObject CameraShapeNode::aVisibility, CameraShapeNode::aFocalLength, CameraShapeNode::aHorizontalFilmAperture,
    CameraShapeNode::aVerticalFilmAperture, CameraShapeNode::aNearClipPlane, CameraShapeNode::aFarClipPlane,
    CameraShapeNode::aCenterOfInterest, CameraShapeNode::aOrthographic, CameraShapeNode::aOrthoWidth;

void* CameraShapeNode::creator()
{
    return new CameraShapeNode;
}

CameraShapeNode* CameraShapeNode::of(const Node* node)
{
    // Null for a null or dead node, and for a node whose implementation is not a camera shape.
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
    // The width of the view of an orthographic camera, in scene units.
    aOrthoWidth = number("orthoWidth", "ow", 10.0, 0.0);
    return addAttributes({aVisibility, aFocalLength, aHorizontalFilmAperture, aVerticalFilmAperture, aNearClipPlane,
                          aFarClipPlane, aCenterOfInterest, aOrthographic, aOrthoWidth});
}

// A camera whose transform name is already in the scene is skipped, so calling it again adds only
// the missing ones.
void makeDefaultCameras(Scene& scene)
{
    struct Default {
        const char* name;
        HPoint eye;
        HVector look, up;
        bool ortho;
    };
    const Default cameras[] = {
        {kEyeCamera, HPoint(7, 6, 7), HVector(-7, -6, -7), HVector(0, 1, 0), false},
        {kTopCamera, HPoint(0, 100, 0), HVector(0, -1, 0), HVector(0, 0, -1), true},
    };
    for (const Default& d : cameras) {
        if (scene.findNode(d.name)) continue;
        Node* t = createDagNode(scene, "transform", nullptr, d.name);
        if (!t) continue;
        // The shape is the transform's child, named after it with "Shape" appended.
        Node* shape = createDagNode(scene, "camera", t, std::string(d.name) + "Shape");
        t->defaultNode = true;
        if (!shape) continue;
        shape->defaultNode = true;
        HFnCamera fn(shape->handle());
        // Keeps the camera's current horizontal field of view and aspect ratio, and places it at
        // eye looking along look with up.
        fn.set(d.eye, d.look, d.up, fn.horizontalFieldOfView(), fn.aspectRatio());
        // The centre of interest is the length of look: √(49 + 36 + 49) = √134 ≈ 11.58 for the eye
        // camera, 1 for the top camera.
        fn.setCenterOfInterest(d.look.length());
        if (d.ortho) writeNumbers(shape, "orthographic", {1.0});
    }
}

}  // namespace hevra::scene
