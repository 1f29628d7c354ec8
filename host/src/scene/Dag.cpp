/*
 * Keeps the DAG hierarchy of scene nodes: each DagNode holds a parent pointer and an ordered child
 * list, which linkParent keeps consistent in both directions and the destructor unlinks. Transform
 * nodes register translate, rotate, scale, shear, visibility and a computed matrix output, and
 * build that matrix from the first four, with rotation converted from degrees. The free functions
 * rebuild the same transformation by reading attribute values, write it back, and multiply local
 * matrices up the parent chain to get world matrices. World matrices are kept per thread and
 * dropped whenever a change notice that moves transforms bumps a shared atomic stamp.
 */
#include "scene/Dag.h"

#include "scene/SceneWrites.h"
#include "scene/Edit.h"

#include "scene/Shading.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnMatrixAttribute.h>
#include <hevra/HFnNumericAttribute.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace hevra::scene {

namespace {

// Degrees per radian: attribute values are in degrees and the matrix calls take radians, so 90 /
// kDegrees gives about 1.5708.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// A null error pointer is allowed and simply drops the message.
void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

// An empty list that outlives every call, so dagChildren can return a reference for non-DAG nodes.
const std::vector<Node*> kNoChildren;

// Bumped by hearChange, read by worldMatricesStamp from any thread; it only grows, so a cached
// stamp that differs means the cache is stale.
std::atomic<uint64_t> g_worldStamp{0};

void hearChange(const Change& change)
{
    if (change.movesTransforms()) g_worldStamp.fetch_add(1, std::memory_order_acq_rel);
}

// Registered during static initialisation so the stamp follows every change notice from the start.
[[maybe_unused]] const bool g_hearsChanges = watchChanges({"the world matrices of DAG nodes", hearChange});

}  // namespace

// ---------------------------------------------------------------------------
// DagNode

DagNode::~DagNode()
{
    // Leaves any shading groups first, while the node's own links are still in place.
    leaveShadingGroups(this, self());
    // Parent and children are unlinked also while they are out of the scene
    // (detached for undo), so that none keeps a pointer to this node.
    auto implOf = [](Node* n) { return n && n->impl ? dynamic_cast<DagNode*>(n->impl) : nullptr; };
    // The parent's list is searched from the end and only the first match found is erased.
    if (DagNode* p = implOf(parent)) {
        auto& list = p->children;
        for (size_t i = list.size(); i-- > 0;)
            if (list[i] == self()) {
                list.erase(list.begin() + static_cast<long>(i));
                break;
            }
    }
    parent = nullptr;
    for (Node* c : children)
        if (DagNode* d = implOf(c)) d->parent = nullptr;
    children.clear();
}

// Dead nodes count as non-DAG, so every query below gives null, false or an empty list for them.
DagNode* DagNode::of(const Node* node)
{
    return node && !node->dead ? dynamic_cast<DagNode*>(node->impl) : nullptr;
}

// ---------------------------------------------------------------------------
// TransformNode

HObject TransformNode::aTranslate, TransformNode::aRotate, TransformNode::aScale, TransformNode::aShear,
    TransformNode::aVisibility, TransformNode::aMatrix;

void* TransformNode::creator()
{
    return new TransformNode;
}

namespace {

// Builds a compound of three double children that all start at `value`, for example scale starting
// at (1, 1, 1).
HObject double3(const char* name, const char* brief, const char* const childNames[3], const char* const childBriefs[3],
                double value)
{
    HFnNumericAttribute n;
    HObject c[3];
    for (int i = 0; i < 3; ++i) c[i] = n.create(childNames[i], childBriefs[i], HNumericTypes::numericDouble, value);
    HObject a = n.create(name, brief, c[0], c[1], c[2]);
    n.setKeyable(true);
    return a;
}

}  // namespace

// Scale defaults to 1 and the others to 0, so a new transform has an identity matrix. Attributes
// are added in order and the first failure is returned; only after all six are added are the four
// inputs declared to affect the matrix, so changing any of them dirties it.
HStatus addTransformAttributes(TransformAttributes& out)
{
    static const char* const tn[3] = {"translateX", "translateY", "translateZ"};
    static const char* const tb[3] = {"tx", "ty", "tz"};
    static const char* const rn[3] = {"rotateX", "rotateY", "rotateZ"};
    static const char* const rb[3] = {"rx", "ry", "rz"};
    static const char* const sn[3] = {"scaleX", "scaleY", "scaleZ"};
    static const char* const sb[3] = {"sx", "sy", "sz"};
    static const char* const hn[3] = {"shearXY", "shearXZ", "shearYZ"};
    static const char* const hb[3] = {"shxy", "shxz", "shyz"};
    out.translate = double3("translate", "t", tn, tb, 0.0);
    out.rotate = double3("rotate", "r", rn, rb, 0.0);
    out.scale = double3("scale", "s", sn, sb, 1.0);
    out.shear = double3("shear", "sh", hn, hb, 0.0);
    HFnNumericAttribute n;
    out.visibility = n.create("visibility", "v", HNumericTypes::numericBoolean, 1.0);
    n.setKeyable(true);
    HFnMatrixAttribute m;
    out.matrix = m.create("matrix", "m");
    // The matrix is only computed: it cannot be written and is not saved.
    m.setWritable(false);
    m.setStorable(false);
    for (const HObject& a : {out.translate, out.rotate, out.scale, out.shear, out.visibility, out.matrix}) {
        HStatus st = HPxNode::addAttribute(a);
        if (!st) return st;
    }
    for (const HObject& a : {out.translate, out.rotate, out.scale, out.shear}) HPxNode::attributeAffects(a, out.matrix);
    return HStatus::statusSuccess;
}

HStatus computeTransformMatrix(const TransformAttributes& a, const HPlug& plug, HDataBlock& block)
{
    // Any plug other than the matrix is reported as unknown, leaving it to the caller.
    if (plug != a.matrix) return HStatus::statusUnknownParameter;
    HVector t = block.inputValue(a.translate).asVector();
    HVector r = block.inputValue(a.rotate).asVector();
    HVector s = block.inputValue(a.scale).asVector();
    HVector h = block.inputValue(a.shear).asVector();
    HTransformationMatrix x;
    x.setTranslation(t);
    double rad[3] = {r.x / kDegrees, r.y / kDegrees, r.z / kDegrees};
    x.setEulerXYZ(rad);
    double sc[3] = {s.x, s.y, s.z}, sh[3] = {h.x, h.y, h.z};
    x.setScale(sc);
    x.setShear(sh);
    HDataHandle out = block.outputValue(a.matrix);
    out.set(x.asMatrix());
    // Marked clean so it is not computed again until one of the inputs dirties it.
    out.setClean();
    return HStatus::statusSuccess;
}

// The static handles are filled even when adding failed; the status tells the caller.
HStatus TransformNode::initialize()
{
    TransformAttributes t;
    HStatus st = addTransformAttributes(t);
    aTranslate = t.translate;
    aRotate = t.rotate;
    aScale = t.scale;
    aShear = t.shear;
    aVisibility = t.visibility;
    aMatrix = t.matrix;
    return st;
}

HStatus TransformNode::compute(const HPlug& plug, HDataBlock& block)
{
    return computeTransformMatrix({aTranslate, aRotate, aScale, aShear, aVisibility, aMatrix}, plug, block);
}

// ---------------------------------------------------------------------------
// Queries

bool isDagNode(const Node* node)
{
    return DagNode::of(node) != nullptr;
}

bool isTransform(const Node* node)
{
    return node && !node->dead && dynamic_cast<TransformNode*>(node->impl) != nullptr;
}

bool isShape(const Node* node)
{
    DagNode* d = DagNode::of(node);
    return d && d->isShape();
}

Node* dagParent(const Node* node)
{
    DagNode* d = DagNode::of(node);
    return d ? d->parent : nullptr;
}

const std::vector<Node*>& dagChildren(const Node* node)
{
    DagNode* d = DagNode::of(node);
    return d ? d->children : kNoChildren;
}

// The checks run before anything changes, so a refused call leaves both lists untouched.
bool linkParent(Node* child, Node* parent, std::string* error)
{
    DagNode* c = DagNode::of(child);
    if (!c) {
        fail(error, "\"" + (child ? child->name() : std::string()) + "\" is not a DAG node.");
        return false;
    }
    if (parent) {
        DagNode* p = DagNode::of(parent);
        if (!p) {
            fail(error, "\"" + parent->name() + "\" is not a DAG node.");
            return false;
        }
        if (p->isShape()) {
            fail(error, "\"" + parent->name() + "\" is a shape; nothing can go under it.");
            return false;
        }
        // Walks up from the new parent: with b under a, linkParent(a, b) reaches a and is refused,
        // since it would make a loop.
        for (Node* up = parent; up; up = dagParent(up))
            if (up == child) {
                fail(error,
                     "\"" + child->name() + "\" cannot go under \"" + parent->name() + "\", which lies below it.");
                return false;
            }
    } else if (c->isShape()) {
        fail(error, "The shape \"" + child->name() + "\" needs a transform above it.");
        return false;
    }
    // Re-parenting under the same parent does nothing: the child keeps its place in the list and
    // no notice is sent.
    if (c->parent == parent) return true;
    if (DagNode* old = DagNode::of(c->parent)) {
        auto& list = old->children;
        for (size_t i = list.size(); i-- > 0;)
            if (list[i] == child) {
                list.erase(list.begin() + static_cast<long>(i));
                break;
            }
    }
    c->parent = parent;
    if (parent) DagNode::of(parent)->children.push_back(child);
    // Only nodes that belong to a scene tell it their place changed.
    if (child->scene) child->scene->dagPlaceChanged(child);
    return true;
}

Node* createDagNode(Scene& scene, const std::string& typeName, Node* parent, const std::string& name,
                    std::string* error)
{
    ensureBuiltinTypes();
    // Parent checks come before the scene check, so a bad parent is reported even for another
    // scene.
    if (parent && (!isDagNode(parent) || isShape(parent))) {
        fail(error, "\"" + parent->name() + "\" cannot hold a DAG node.");
        return nullptr;
    }
    if (&scene != &Scene::active()) {
        fail(error, "Only the host's scene makes DAG nodes.");
        return nullptr;
    }
    Node* node = nullptr;
    // An SDK call: through the edit path, not recorded.
    Unrecorded sdk;
    return edit::createDagNode(typeName, parent, name, &node, error) ? node : nullptr;
}

// Reads the attribute values rather than the computed matrix plug; a part that does not read back
// three numbers stays at identity.
HTransformationMatrix transformationOf(Node* node)
{
    HTransformationMatrix x;
    if (!isTransform(node)) return x;
    std::vector<double> t, r, s, h;
    readNumbers(node, "translate", t);
    readNumbers(node, "rotate", r);
    readNumbers(node, "scale", s);
    readNumbers(node, "shear", h);
    if (t.size() == 3) x.setTranslation(HVector(t[0], t[1], t[2]));
    if (r.size() == 3) {
        double rad[3] = {r[0] / kDegrees, r[1] / kDegrees, r[2] / kDegrees};
        x.setEulerXYZ(rad);
    }
    if (s.size() == 3) x.setScale(s.data());
    if (h.size() == 3) x.setShear(h.data());
    return x;
}

bool setTransformation(Node* node, const HTransformationMatrix& xform, std::string* error)
{
    if (!isTransform(node)) {
        fail(error, "\"" + (node ? node->name() : std::string()) + "\" is not a transform.");
        return false;
    }
    HVector t = xform.getTranslation();
    double rad[3], s[3], h[3];
    xform.getEulerXYZ(rad);
    xform.getScale(s);
    xform.getShear(h);
    // The && chain stops at the first refused write, so the parts written before it keep their new
    // values.
    bool ok = writeNumbers(node, "translate", {t.x, t.y, t.z}) &&
              writeNumbers(node, "rotate", {rad[0] * kDegrees, rad[1] * kDegrees, rad[2] * kDegrees}) &&
              writeNumbers(node, "scale", {s[0], s[1], s[2]}) && writeNumbers(node, "shear", {h[0], h[1], h[2]});
    if (!ok) fail(error, "The transformation of \"" + node->name() + "\" cannot be set (an input is connected).");
    return ok;
}

HMatrix localMatrix(Node* node)
{
    // The transformation is rebuilt from the attributes on each call; caching happens only in
    // worldMatrix.
    return isTransform(node) ? transformationOf(node).asMatrix() : HMatrix();
}

uint64_t worldMatricesStamp()
{
    return g_worldStamp.load(std::memory_order_acquire);
}

HMatrix worldMatrix(Node* node)
{
    // Each thread keeps the matrices it worked out until a change notice
    // says one may have moved (worldMatricesStamp): reading one takes four
    // evaluated plugs per transform above the node.
    struct Kept {
        // Starts at all ones, which the stamp never reaches from zero in practice, so the first
        // call clears the map.
        uint64_t stamp = ~uint64_t(0);
        std::unordered_map<const Node*, HMatrix> matrices;
    };
    thread_local Kept kept;
    const uint64_t stamp = worldMatricesStamp();
    if (kept.stamp != stamp) {
        kept.matrices.clear();
        kept.stamp = stamp;
    }
    if (auto it = kept.matrices.find(node); it != kept.matrices.end()) return it->second;
    HMatrix m;
    // The product starts at the node and multiplies each transform above it on the right: for c
    // under b under a it is Lc * Lb * La, and shapes contribute nothing.
    for (Node* n = node; n; n = dagParent(n))
        if (isTransform(n)) m = m * localMatrix(n);
    // Kept only when reading it changed nothing.
    if (worldMatricesStamp() == stamp) kept.matrices.emplace(node, m);
    return m;
}

std::vector<Node*> pathTo(Node* node)
{
    std::vector<Node*> path;
    // Collected bottom-up and then reversed, so the world-level ancestor comes first.
    for (Node* n = node; n; n = dagParent(n)) path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
}

std::string fullPathName(const Node* node)
{
    std::string out;
    // Each node adds "|" and its name: c under b under a gives "|a|b|c".
    for (Node* n : pathTo(const_cast<Node*>(node))) out += "|" + n->name();
    return out;
}

std::vector<Node*> shapesOf(Node* node)
{
    // Only direct shape children are returned, not shapes further down.
    if (isShape(node)) return {node};
    std::vector<Node*> out;
    for (Node* c : dagChildren(node))
        if (isShape(c)) out.push_back(c);
    return out;
}

bool isVisible(Node* node)
{
    std::vector<double> v;
    // False when the attribute cannot be read or gives no numbers; any non-zero value counts as
    // visible.
    return readNumbers(node, "visibility", v) && !v.empty() && v[0] != 0.0;
}

}  // namespace hevra::scene
