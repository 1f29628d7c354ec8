// The mesh iterators: HItMeshVertex (and the walk they share).
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"
#include "scene/SdkMeshSource.h"

#include <hevra/HItMeshVertex.h>

using namespace hevra::scene;
using hevra::sdk::MeshWalk;
namespace geometry = hevra::geometry;

// ---------------------------------------------------------------------------
// Where the mesh comes from

namespace hevra::scene {

HMatrix MeshSource::world() const { return shape ? worldMatrix(shape) : HMatrix(); }

MeshSource meshSource(const HObject& object)
{
    MeshSource s;
    Node* n = liveNode(object);
    if (MeshShapeNode* m = MeshShapeNode::of(n)) {
        s.mesh = m->mesh.get();
        s.shape = n;
    }
    return s;
}

}  // namespace hevra::scene

namespace {

int elementsOf(const geometry::Mesh& m, MeshWalk::Kind kind)
{
    switch (kind) {
    case MeshWalk::vertices: return m.numVertices();
    case MeshWalk::edges: return m.numEdges();
    case MeshWalk::faces: return m.numFaces();
    }
    return 0;
}

HFn::Type componentTypeOf(MeshWalk::Kind kind)
{
    switch (kind) {
    case MeshWalk::vertices: return HFn::typeMeshVertexComponent;
    case MeshWalk::edges: return HFn::typeMeshEdgeComponent;
    case MeshWalk::faces: return HFn::typeMeshFaceComponent;
    }
    return HFn::typeNone;
}

// The shape a path stands for: its end node, or the one mesh below a transform.
Node* meshNodeOfPath(const HDagPath& path)
{
    if (path.nodes().empty()) return nullptr;
    Node* n = liveNode(path.nodes().back());
    if (!n) return nullptr;
    if (MeshShapeNode::of(n)) return n;
    if (!isTransform(n)) return nullptr;
    Node* found = nullptr;
    for (Node* s : shapesOf(n))
        if (MeshShapeNode::of(s)) {
            if (found) return nullptr;
            found = s;
        }
    return found;
}

}  // namespace

namespace hevra::sdk {

HStatus MeshWalk::attach(const HObject& meshObject)
{
    Node* n = liveNode(meshObject);
    HDagPath p;
    if (n && isDagNode(n)) {
        HDagPath::getAPathTo(meshObject, p);
        return attach(p, HObject());
    }
    m_valid = false;
    object = HObject();
    path = HDagPath();
    component = HObject();
    if (!meshSource(meshObject)) return HStatus::statusInvalidParameter;
    object = meshObject;
    return restart();
}

HStatus MeshWalk::attach(const HDagPath& p, const HObject& c)
{
    m_valid = false;
    object = HObject();
    path = HDagPath();
    component = HObject();
    Node* shape = meshNodeOfPath(p);
    if (!shape) return HStatus::statusInvalidParameter;
    if (!c.isNull()) {
        ComponentRecord* r = componentOf(c);
        if (!r) return HStatus::statusInvalidParameter;
        const bool faceKind = r->kind() == ComponentKind::face;
        if (!(r->type == componentTypeOf(kind) || (kind == faces && faceKind))) return HStatus::statusInvalidParameter;
    }
    object = shape->handle();
    path = p;
    if (path.nodes().back() != object) path.push(object);
    component = c;
    return restart();
}

HStatus MeshWalk::restart()
{
    m_valid = false;
    m_pos = 0;
    m_items.clear();
    MeshSource src = meshSource(object);
    if (!src) return HStatus::statusFailure;
    m_total = elementsOf(*src.mesh, kind);
    m_whole = true;
    if (ComponentRecord* r = componentOf(component)) {
        m_items = r->resolved(src.shape);
        for (int e : m_items)
            if (e < 0 || e >= m_total) {
                m_items.clear();
                return HStatus::statusInvalidParameter;
            }
        m_whole = false;
    }
    m_valid = true;
    return HStatus::statusSuccess;
}

HStatus MeshWalk::jump(int index)
{
    if (!m_valid || index < 0 || index >= m_total) return HStatus::statusInvalidParameter;
    if (m_whole) {
        m_pos = index;
        return HStatus::statusSuccess;
    }
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == index) {
            m_pos = static_cast<int>(i);
            return HStatus::statusSuccess;
        }
    return HStatus::statusInvalidParameter;
}

}  // namespace hevra::sdk

namespace {

// The mesh of a walk positioned on an element, checked against the mesh as
// it is now (it may have changed since the walk started).
const geometry::Mesh* currentMesh(const MeshWalk& w, MeshSource* source = nullptr)
{
    if (w.done()) return nullptr;
    MeshSource s = meshSource(w.object);
    if (!s || w.current() >= elementsOf(*s.mesh, w.kind)) return nullptr;
    if (source) *source = s;
    return s.mesh;
}

void putIds(HIntArray& out, hevra::geometry::IdRange r) { out.vector().assign(r.begin(), r.end()); }

}  // namespace

// ---------------------------------------------------------------------------
// HItMeshVertex

HItMeshVertex::HItMeshVertex(const HObject& polyObject, HStatus* st) { setStatus(st, m_walk.attach(polyObject)); }

HItMeshVertex::HItMeshVertex(const HDagPath& polyObject, const HObject& component, HStatus* st)
{
    setStatus(st, m_walk.attach(polyObject, component));
}

bool HItMeshVertex::isDone(HStatus* st) const
{
    setStatus(st, m_walk.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    return m_walk.done();
}

HStatus HItMeshVertex::next()
{
    if (m_walk.done()) return HStatus::statusFailure;
    m_walk.advance();
    return HStatus::statusSuccess;
}

HStatus HItMeshVertex::reset() { return m_walk.restart(); }
HStatus HItMeshVertex::reset(const HObject& polyObject) { return m_walk.attach(polyObject); }
HStatus HItMeshVertex::reset(const HDagPath& polyObject, const HObject& component)
{
    return m_walk.attach(polyObject, component);
}

int HItMeshVertex::count(HStatus* st) const
{
    setStatus(st, m_walk.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    return m_walk.valid() ? m_walk.count() : 0;
}

int HItMeshVertex::index(HStatus* st) const
{
    const bool ok = currentMesh(m_walk) != nullptr;
    setStatus(st, ok ? HStatus::statusSuccess : HStatus::statusFailure);
    return ok ? m_walk.current() : -1;
}

HStatus HItMeshVertex::setIndex(int index, int& prevIndex)
{
    int previous = m_walk.done() ? -1 : m_walk.current();
    HStatus st = m_walk.jump(index);
    if (st) prevIndex = previous;
    return st;
}

HPoint HItMeshVertex::position(HSpace::Space space, HStatus* st) const
{
    MeshSource s;
    const geometry::Mesh* m = currentMesh(m_walk, &s);
    setStatus(st, m ? HStatus::statusSuccess : HStatus::statusFailure);
    if (!m) return HPoint();
    HPoint p = m->point(m_walk.current());
    return space == HSpace::spaceWorld && s.shape ? p * s.world() : p;
}

HStatus HItMeshVertex::getConnectedVertices(HIntArray& vertexList) const
{
    const geometry::Mesh* m = currentMesh(m_walk);
    if (!m) return HStatus::statusFailure;
    const int v = m_walk.current();
    vertexList.clear();
    for (int e : m->adjacency().edgesOfVertex(v)) {
        const geometry::MeshEdge& edge = m->edge(e);
        vertexList.append(edge.v0 == v ? edge.v1 : edge.v0);
    }
    return HStatus::statusSuccess;
}

HStatus HItMeshVertex::getConnectedEdges(HIntArray& edgeList) const
{
    const geometry::Mesh* m = currentMesh(m_walk);
    if (!m) return HStatus::statusFailure;
    putIds(edgeList, m->adjacency().edgesOfVertex(m_walk.current()));
    return HStatus::statusSuccess;
}

HStatus HItMeshVertex::getConnectedFaces(HIntArray& faceList) const
{
    const geometry::Mesh* m = currentMesh(m_walk);
    if (!m) return HStatus::statusFailure;
    putIds(faceList, m->adjacency().facesOfVertex(m_walk.current()));
    return HStatus::statusSuccess;
}

bool HItMeshVertex::onBoundary(HStatus* st) const
{
    const geometry::Mesh* m = currentMesh(m_walk);
    setStatus(st, m ? HStatus::statusSuccess : HStatus::statusFailure);
    if (!m) return false;
    const auto& adj = m->adjacency();
    for (int e : adj.edgesOfVertex(m_walk.current()))
        if (adj.facesOfEdge(e).size() == 1) return true;
    return false;
}
