// HDagPath, HFnDagNode and HFnTransform over the DAG.
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/Hooks.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnDagNode.h>
#include <hevra/HFnTransform.h>

using hevra::hooks::shouldFail;
using namespace hevra::scene;

namespace {

// HFnTransform's writes: through the edit path, unrecorded (the plug-in
// command that makes them owns its undo).
HStatus setTransformationUnrecorded(Node* n, const HTransformationMatrix& x)
{
    // The guard lasts for this call, so the transform change is not recorded.
    Unrecorded sdk;
    return setTransformation(n, x) ? HStatus::statusSuccess : HStatus::statusFailure;
}

Node* endOf(const HDagPath& p)
{
    const auto& nodes = p.nodes();
    // Null both for an empty path and for a path whose last node is no longer live.
    return nodes.empty() ? nullptr : liveNode(nodes.back());
}

// The path is still what the scene holds: every node alive and each the
// parent of the next.
bool pathIsLive(const HDagPath& p)
{
    const auto& nodes = p.nodes();
    // An empty path is never live.
    if (nodes.empty()) return false;
    // above starts null, so the first node must have no DAG parent. For example, [A, B] fails at B
    // once B has been reparented under C.
    Node* above = nullptr;
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node* n = liveNode(nodes[i]);
        if (!n || dagParent(n) != above) return false;
        above = n;
    }
    return true;
}

// The node a path ending at n answers for with a function set of this
// type: n when it has one, else, for a transform, the one shape below it
// that has (hidden intermediate meshes, a history's input, left out); null
// when there is none or more than one.
Node* standIn(Node* n, HFn::Type type)
{
    if (!n) return nullptr;
    // A node carrying the requested function set answers for itself, whether or not it is a
    // transform.
    if (n->handle().hasFn(type)) return n;
    if (!isTransform(n)) return nullptr;
    Node* found = nullptr;
    for (Node* s : shapesOf(n)) {
        const MeshShapeNode* mesh = MeshShapeNode::of(s);
        // Intermediate meshes do not count. A second qualifying shape makes the choice ambiguous,
        // so the result is null rather than the first match.
        if (!s->handle().hasFn(type) || (mesh && mesh->isIntermediate())) continue;
        if (found) return nullptr;
        found = s;
    }
    return found;
}

}  // namespace

// ---------------------------------------------------------------------------
// HDagPath

HStatus HDagPath::getAPathTo(const HObject& node, HDagPath& path)
{
    Node* n = liveNode(node);
    // Only live DAG nodes get a path. On success, the path's previous content is replaced by
    // pathTo's nodes.
    if (shouldFail("HDagPath::getAPathTo") || !isDagNode(n)) return HStatus::statusInvalidParameter;
    path.m_nodes.clear();
    for (Node* p : pathTo(n)) path.m_nodes.push_back(p->handle());
    return HStatus::statusSuccess;
}

HDagPath HDagPath::getAPathTo(const HObject& node, HStatus* st)
{
    HDagPath p;
    // On failure the returned path is default-constructed, and st carries the error.
    setStatus(st, getAPathTo(node, p));
    return p;
}

bool HDagPath::isValid(HStatus* st) const
{
    bool ok = pathIsLive(*this);
    // st reports success even for a stale path; the bool carries the answer.
    setStatus(st, HStatus::statusSuccess);
    return ok;
}

unsigned int HDagPath::length(HStatus* st) const
{
    setStatus(st, HStatus::statusSuccess);
    return static_cast<unsigned int>(m_nodes.size());
}

HObject HDagPath::node(HStatus* st) const
{
    Node* n = endOf(*this);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return n ? n->handle() : HObject();
}

HObject HDagPath::transform(HStatus* st) const
{
    // Walks from the end toward the root and returns the nearest live transform. For [group, xf,
    // shape], that is xf.
    for (size_t i = m_nodes.size(); i-- > 0;) {
        Node* n = liveNode(m_nodes[i]);
        if (isTransform(n)) {
            setStatus(st, HStatus::statusSuccess);
            return n->handle();
        }
    }
    setStatus(st, HStatus::statusFailure);
    return HObject();
}

HFn::Type HDagPath::apiType(HStatus* st) const
{
    Node* n = endOf(*this);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return n ? n->apiType() : HFn::typeNone;
}

bool HDagPath::hasFn(HFn::Type type, HStatus* st) const
{
    Node* n = endOf(*this);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return standIn(n, type) != nullptr;
}

HStatus HDagPath::push(const HObject& child)
{
    Node* c = liveNode(child);
    Node* end = endOf(*this);
    // The child must be a DAG child of the current end. An empty path accepts only a node with no
    // parent. A non-empty path whose end has died accepts nothing.
    if (!isDagNode(c) || dagParent(c) != end || (!end && !m_nodes.empty())) return HStatus::statusInvalidParameter;
    m_nodes.push_back(c->handle());
    return HStatus::statusSuccess;
}

HStatus HDagPath::pop(unsigned int count)
{
    // pop(0) changes nothing and pop(length()) empties the path. Popping more than the length is
    // rejected rather than clamped.
    if (count > m_nodes.size()) return HStatus::statusInvalidParameter;
    m_nodes.resize(m_nodes.size() - count);
    return HStatus::statusSuccess;
}

unsigned int HDagPath::childCount(HStatus* st) const
{
    Node* n = endOf(*this);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return n ? static_cast<unsigned int>(dagChildren(n).size()) : 0u;
}

HObject HDagPath::child(unsigned int index, HStatus* st) const
{
    Node* n = endOf(*this);
    const auto& kids = dagChildren(n);
    // An index past the end node's children, or a dead end node, gives invalid parameter and a
    // null object.
    if (!n || index >= kids.size()) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    setStatus(st, HStatus::statusSuccess);
    return kids[index]->handle();
}

HStatus HDagPath::extendToShape()
{
    Node* n = endOf(*this);
    if (shouldFail("HDagPath::extendToShape") || !n) return HStatus::statusFailure;
    // A path that already ends at a shape succeeds unchanged.
    if (isShape(n)) return HStatus::statusSuccess;
    std::vector<Node*> shapes = shapesOf(n);
    // Extends only when exactly one shape sits below. Unlike standIn, intermediate shapes count
    // here, so a transform with one visible and one intermediate mesh fails.
    if (shapes.size() != 1) return HStatus::statusFailure;
    m_nodes.push_back(shapes[0]->handle());
    return HStatus::statusSuccess;
}

HStatus HDagPath::numberOfShapesDirectlyBelow(unsigned int& count) const
{
    Node* n = endOf(*this);
    if (!n) return HStatus::statusFailure;
    // A shape end reports zero shapes below it, not the count of its own children.
    count = isShape(n) ? 0u : static_cast<unsigned int>(shapesOf(n).size());
    return HStatus::statusSuccess;
}

HString HDagPath::fullPathName(HStatus* st) const
{
    // Every node must be live, because the loop below dereferences liveNode for each one. This
    // yields names like "|group|xf|shape".
    if (!pathIsLive(*this)) {
        setStatus(st, HStatus::statusFailure);
        return HString();
    }
    setStatus(st, HStatus::statusSuccess);
    std::string out;
    for (const HObject& o : m_nodes) out += "|" + liveNode(o)->name();
    return HString(out);
}

HString HDagPath::partialPathName(HStatus* st) const
{
    Node* n = endOf(*this);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    // Only the end node's own name is returned, not a shortest unique path.
    return n ? HString(n->name()) : HString();
}

HMatrix HDagPath::inclusiveMatrix(HStatus* st) const
{
    Node* n = endOf(*this);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    // Inclusive is the end node's world matrix; the exclusive version below uses its DAG parent's
    // world matrix instead.
    return n ? worldMatrix(n) : HMatrix();
}

HMatrix HDagPath::exclusiveMatrix(HStatus* st) const
{
    Node* n = endOf(*this);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return n ? worldMatrix(dagParent(n)) : HMatrix();
}

HMatrix HDagPath::inclusiveMatrixInverse(HStatus* st) const
{
    // Inverts whatever the matrix call returned; on failure that is the default matrix.
    return inclusiveMatrix(st).inverse();
}
HMatrix HDagPath::exclusiveMatrixInverse(HStatus* st) const
{
    return exclusiveMatrix(st).inverse();
}

bool HDagPath::operator==(const HDagPath& other) const
{
    // Paths are equal only when they hold the same handles in the same order.
    return m_nodes == other.m_nodes;
}

// ---------------------------------------------------------------------------
// HFnDagNode

HFnDagNode::HFnDagNode(const HObject& node, HStatus* st)
{
    setStatus(st, setObject(node));
}
HFnDagNode::HFnDagNode(const HDagPath& path, HStatus* st)
{
    setStatus(st, setObject(path));
}

HStatus HFnDagNode::attach(const HDagPath& path)
{
    Node* n = endOf(path);
    // The binding is cleared before any check, so every failing return leaves the function set
    // unbound.
    m_object = HObject();
    m_path = HDagPath();
    if (!n) return HStatus::statusInvalidParameter;
    HDagPath p = path;
    Node* found = standIn(n, type());
    if (!found) return HStatus::statusInvalidParameter;
    if (found != n) {
        p.push(found->handle());
        n = found;
    }
    m_object = n->handle();
    m_path = p;
    return HStatus::statusSuccess;
}

HStatus HFnDagNode::setObject(const HObject& object)
{
    Node* n = liveNode(object);
    if (!isDagNode(n)) {
        m_object = HObject();
        m_path = HDagPath();
        return HStatus::statusInvalidParameter;
    }
    // A bare object is bound through the single path getAPathTo builds for it.
    return attach(HDagPath::getAPathTo(object));
}

HStatus HFnDagNode::setObject(const HDagPath& path)
{
    if (!pathIsLive(path)) {
        m_object = HObject();
        m_path = HDagPath();
        return HStatus::statusInvalidParameter;
    }
    return attach(path);
}

HObject HFnDagNode::create(const HString& typeName, const HString& name, const HObject& parent, HStatus* st)
{
    Node* p = liveNode(parent);
    // Only the "transform" type name is accepted. A parent that is given must resolve to a live
    // node.
    if (shouldFail("HFnDagNode::create") || (!parent.isNull() && !p) || typeName != "transform") {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    Node* n = createDagNode(Scene::active(), typeName.str(), p, name.str());
    if (!n) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    // Rebinds this function set to the new node, and the status comes from that bind.
    setStatus(st, setObject(n->handle()));
    return n->handle();
}

HFn::Type HFnDagNode::type() const
{
    return HFn::typeDagNode;
}

HStatus HFnDagNode::getPath(HDagPath& path) const
{
    // Fails once any node on the stored path has died or been reparented.
    if (m_object.isNull() || !pathIsLive(m_path)) return HStatus::statusFailure;
    path = m_path;
    return HStatus::statusSuccess;
}

HDagPath HFnDagNode::dagPath(HStatus* st) const
{
    HDagPath p;
    setStatus(st, getPath(p));
    return p;
}

unsigned int HFnDagNode::parentCount(HStatus* st) const
{
    Node* n = liveNode(m_object);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    // A node reports at most one parent.
    return n && dagParent(n) ? 1u : 0u;
}

HObject HFnDagNode::parent(unsigned int index, HStatus* st) const
{
    Node* n = liveNode(m_object);
    Node* p = n ? dagParent(n) : nullptr;
    // 0 is the only valid index, and only for a node that has a parent.
    if (!p || index != 0) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    setStatus(st, HStatus::statusSuccess);
    return p->handle();
}

unsigned int HFnDagNode::childCount(HStatus* st) const
{
    Node* n = liveNode(m_object);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return n ? static_cast<unsigned int>(dagChildren(n).size()) : 0u;
}

HObject HFnDagNode::child(unsigned int index, HStatus* st) const
{
    Node* n = liveNode(m_object);
    const auto& kids = dagChildren(n);
    if (!n || index >= kids.size()) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    setStatus(st, HStatus::statusSuccess);
    return kids[index]->handle();
}

HStatus HFnDagNode::addChild(const HObject& child)
{
    Node* n = liveNode(m_object);
    Node* c = liveNode(child);
    if (shouldFail("HFnDagNode::addChild") || !n || !c) return HStatus::statusInvalidParameter;
    // The reparent is not recorded. A refusal from edit::setParent is reported as invalid
    // parameter.
    Unrecorded sdk;
    return edit::setParent(c, n) ? HStatus::statusSuccess : HStatus::statusInvalidParameter;
}

HString HFnDagNode::fullPathName(HStatus* st) const
{
    Node* n = liveNode(m_object);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    // The name comes from the node's current place in the scene, not from the stored m_path.
    return n ? HString(hevra::scene::fullPathName(n)) : HString();
}

HString HFnDagNode::partialPathName(HStatus* st) const
{
    Node* n = liveNode(m_object);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return n ? HString(n->name()) : HString();
}

HMatrix HFnDagNode::transformationMatrix(HStatus* st) const
{
    Node* n = liveNode(m_object);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    // Local matrix of the node, not its world matrix.
    return n ? localMatrix(n) : HMatrix();
}

HBoundingBox HFnDagNode::boundingBox(HStatus* st) const
{
    Node* n = liveNode(m_object);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    HBoundingBox box;
    // Only mesh shapes contribute points, in their own space. Any other node yields an empty box.
    if (MeshShapeNode* m = MeshShapeNode::of(n))
        for (const HPoint& p : m->mesh().points()) box.expand(p);
    return box;
}

// ---------------------------------------------------------------------------
// HFnTransform

HFnTransform::HFnTransform(const HObject& node, HStatus* st)
{
    setStatus(st, setObject(node));
}
HFnTransform::HFnTransform(const HDagPath& path, HStatus* st)
{
    setStatus(st, setObject(path));
}

HFn::Type HFnTransform::type() const
{
    return HFn::typeTransform;
}

HObject HFnTransform::create(const HObject& parent, HStatus* st)
{
    Node* p = liveNode(parent);
    // A parent, when given, must be a live transform.
    if (shouldFail("HFnTransform::create") || (!parent.isNull() && (!p || !isTransform(p)))) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    // Passes an empty name to createDagNode.
    Node* n = createDagNode(Scene::active(), "transform", p, "");
    if (!n) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    setStatus(st, setObject(n->handle()));
    return n->handle();
}

HTransformationMatrix HFnTransform::transformation(HStatus* st) const
{
    Node* n = liveNode(m_object);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return transformationOf(n);
}

HStatus HFnTransform::set(const HTransformationMatrix& transformation)
{
    Node* n = liveNode(m_object);
    if (shouldFail("HFnTransform::set") || !n) return HStatus::statusFailure;
    return setTransformationUnrecorded(n, transformation);
}

HVector HFnTransform::getTranslation(HSpace::Space space, HStatus* st) const
{
    Node* n = liveNode(m_object);
    if (!n || space == HSpace::spaceInvalid) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HVector();
    }
    setStatus(st, HStatus::statusSuccess);
    if (space == HSpace::spaceWorld) {
        HMatrix w = worldMatrix(n);
        // World translation is read from row 3 of the world matrix.
        return HVector(w[3][0], w[3][1], w[3][2]);
    }
    return transformationOf(n).getTranslation();
}

HStatus HFnTransform::setTranslation(const HVector& v, HSpace::Space space)
{
    Node* n = liveNode(m_object);
    if (shouldFail("HFnTransform::setTranslation") || !n || space == HSpace::spaceInvalid)
        return HStatus::statusInvalidParameter;
    HVector local = v;
    if (space == HSpace::spaceWorld) {
        // A world target is brought into parent space with the inverse of the parent's world
        // matrix. With an unrotated, unscaled parent at (10,0,0), world (12,0,0) becomes local
        // (2,0,0).
        HPoint p = HPoint(v) * worldMatrix(dagParent(n)).inverse();
        local = HVector(p.x, p.y, p.z);
    }
    // Read, change, write: rotation and scale are kept as they were, and only the translation is
    // replaced.
    HTransformationMatrix x = transformationOf(n);
    x.setTranslation(local);
    return setTransformationUnrecorded(n, x);
}

HStatus HFnTransform::getRotation(HQuaternion& rotation, HSpace::Space space) const
{
    Node* n = liveNode(m_object);
    if (!n || space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    // World rotation is extracted from the full world matrix. Object space uses the transform's
    // own rotation.
    rotation = space == HSpace::spaceWorld ? HQuaternion::fromMatrix(worldMatrix(n)) : transformationOf(n).rotation();
    return HStatus::statusSuccess;
}

HStatus HFnTransform::setRotation(const HQuaternion& rotation, HSpace::Space space)
{
    Node* n = liveNode(m_object);
    if (shouldFail("HFnTransform::setRotation") || !n || space == HSpace::spaceInvalid)
        return HStatus::statusInvalidParameter;
    HQuaternion q = rotation;
    // A world rotation is multiplied by the inverse of the parent's world rotation, which
    // expresses it in the parent's frame before it is stored.
    if (space == HSpace::spaceWorld) q = rotation * HQuaternion::fromMatrix(worldMatrix(dagParent(n))).inverse();
    HTransformationMatrix x = transformationOf(n);
    x.setRotation(q);
    return setTransformationUnrecorded(n, x);
}

HStatus HFnTransform::getScale(double scale[3]) const
{
    Node* n = liveNode(m_object);
    if (!n) return HStatus::statusFailure;
    // Scale is always read from the local transformation; there is no space parameter.
    return transformationOf(n).getScale(scale);
}

HStatus HFnTransform::setScale(const double scale[3])
{
    Node* n = liveNode(m_object);
    if (shouldFail("HFnTransform::setScale") || !n) return HStatus::statusFailure;
    HTransformationMatrix x = transformationOf(n);
    // Only the scale changes; translation and rotation carry over from the current transformation.
    x.setScale(scale);
    return setTransformationUnrecorded(n, x);
}
