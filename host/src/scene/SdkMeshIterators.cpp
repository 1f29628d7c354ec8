// The mesh iterators: HItMeshVertex, HItMeshEdge, HItMeshPolygon (and the
// walk they share).
#include "scene/Edit.h"
#include "scene/Components.h"
#include "scene/Hooks.h"
#include "scene/Dag.h"
#include "scene/MeshData.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"
#include "scene/SdkMeshSource.h"
#include "geometry/MeshQuery.h"

#include <hevra/HItMeshEdge.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HItMeshVertex.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace hevra::scene;
using hevra::sdk::MeshWalk;
namespace geometry = hevra::geometry;

// ---------------------------------------------------------------------------
// Where the mesh comes from

namespace hevra::scene {

// Without a shape node (a mesh held in a data record) there is no DAG placement, so a
// default-constructed matrix stands in for the world matrix.
HMatrix MeshSource::world() const
{
    return shape ? worldMatrix(shape) : HMatrix();
}

// A mesh shape node gives its current mesh and is kept as `shape`, which later turns on
// world-space reads. A mesh data record gives only its mesh, so `shape` stays null and every
// world-space read falls back to the mesh's own space. If neither is found, the source stays empty
// and tests false.
MeshSource meshSource(const HObject& object)
{
    MeshSource s;
    Node* n = liveNode(object);
    if (MeshShapeNode* m = MeshShapeNode::of(n)) {
        s.mesh = &m->current();
        s.shape = n;
    } else if (MeshDataRecord* d = meshDataOf(object)) {
        s.mesh = d->mesh.get();
    }
    return s;
}

// Writes take the same two routes as reads. A shape node is edited through the edit layer, and
// anything else goes to its mesh data record, which may be null.
MeshTarget meshTarget(const HObject& object)
{
    MeshTarget t;
    Node* n = liveNode(object);
    if (MeshShapeNode::of(n))
        t.shape = n;
    else
        t.data = meshDataOf(object);
    return t;
}

// Returns false when the target has neither a shape nor a data record. On the shape route, the
// edit layer's result decides the return. On the data route, the callback's own result decides it.
bool MeshTarget::write(const std::function<bool(geometry::Mesh&)>& write, bool refresh) const
{
    if (shape) {
        // Held for the length of the shape edit, which runs in this scope.
        Unrecorded sdk;
        return static_cast<bool>(edit::writeMesh(shape, write, refresh));
    }
    return data && write(data->writable());
}

}  // namespace hevra::scene

namespace {

// Number of elements a walk of this kind may visit in the mesh. An unknown kind counts as 0, so it
// gives an empty walk.
int elementsOf(const geometry::Mesh& m, MeshWalk::Kind kind)
{
    switch (kind) {
        case MeshWalk::vertices:
            return m.numVertices();
        case MeshWalk::edges:
            return m.numEdges();
        case MeshWalk::faces:
            return m.numFaces();
    }
    return 0;
}

// Component type that a walk of this kind accepts. Face walks also accept other face-kind records;
// see attach.
HFn::Type componentTypeOf(MeshWalk::Kind kind)
{
    switch (kind) {
        case MeshWalk::vertices:
            return HFn::typeMeshVertexComponent;
        case MeshWalk::edges:
            return HFn::typeMeshEdgeComponent;
        case MeshWalk::faces:
            return HFn::typeMeshFaceComponent;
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

// A DAG node is routed through the path form so that its shape and path are set the same way. Any
// other object, such as mesh data, is kept as the walk's object alone, with an empty path.
HStatus MeshWalk::attach(const HObject& meshObject)
{
    Node* n = liveNode(meshObject);
    HDagPath p;
    if (n && isDagNode(n)) {
        HDagPath::getAPathTo(meshObject, p);
        return attach(p, HObject());
    }
    // State is cleared first, so that a failed attach leaves the walk invalid rather than still
    // pointing at the old mesh.
    m_valid = false;
    object = HObject();
    path = HDagPath();
    component = HObject();
    if (!meshSource(meshObject)) return HStatus::statusInvalidParameter;
    object = meshObject;
    return restart();
}

// Clearing before any check means every failing return leaves the walk invalid and empty.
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
        // The component must be of this walk's component type. A face walk also takes any record
        // of face kind, whatever its exact type.
        if (!(r->type == componentTypeOf(kind) || (kind == faces && faceKind))) return HStatus::statusInvalidParameter;
    }
    object = shape->handle();
    path = p;
    // When the path ends at a transform, the shape is appended, so the stored path always ends at
    // the mesh node.
    if (path.nodes().back() != object) path.push(object);
    component = c;
    return restart();
}

// Rebuilds the walk from the mesh as it is now: the position goes back to 0, and the element count
// is read again. With a component, the ids it resolves to on the shape become the items. Otherwise
// the walk covers all m_total elements in id order.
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
        // Every resolved id must lie within the mesh. For example, a component naming face 12 on a
        // mesh of 10 faces leaves the walk invalid, with no items.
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

// `index` is a mesh element id, not a position in the walk. In a whole walk the two are equal. In
// a component walk the position is found by a linear search, and the first match wins. For
// example, with items {4, 9, 2}, jump(9) sets the position to 1, while jump(5) fails and leaves
// the position where it was.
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

// Every read of an iterator starts with finding its mesh: compiled into
// each (a face's data takes several reads, face after face).
#if defined(__GNUC__)
#define WALK_READ inline __attribute__((always_inline))
#else
// Compilers without GNU attributes only get the inline hint.
#define WALK_READ inline
#endif

// The mesh behind a walk found afresh, the shape kept for the next read.
MeshSource findSource(const MeshWalk& w, Node* n)
{
    MeshSource s = meshSource(w.object);
    MeshShapeNode* shape = s.shape ? MeshShapeNode::of(s.shape) : nullptr;
    w.m_sourceNode = shape ? n : nullptr;
    w.m_sourceImpl = shape ? n->impl : nullptr;
    w.m_sourceShape = shape;
    return s;
}

// The mesh behind a walk as it is now. The shape found for the walk's node
// is kept, so that reads face after face skip the type checks.
WALK_READ MeshSource sourceOf(const MeshWalk& w)
{
    Node* n = liveNode(w.object);
    // The remembered shape is trusted only while the live node and its impl are both unchanged. A
    // node whose impl was replaced goes back through findSource.
    if (n && n == w.m_sourceNode && n->impl == w.m_sourceImpl) {
        MeshSource s;
        MeshShapeNode* shape = static_cast<MeshShapeNode*>(w.m_sourceShape);
        // Without incoming connections the shape shows its own mesh.
        s.mesh = n->totalIn ? &shape->current() : &shape->mesh();
        s.shape = n;
        return s;
    }
    return findSource(w, n);
}

// The mesh of a walk positioned on an element, checked against the mesh as
// it is now (it may have changed since the walk started).
WALK_READ const geometry::Mesh* currentMesh(const MeshWalk& w, MeshSource* source = nullptr)
{
    if (w.done()) return nullptr;
    MeshSource s = sourceOf(w);
    if (!s || w.current() >= elementsOf(*s.mesh, w.kind)) return nullptr;
    if (source) *source = s;
    return s.mesh;
}

// Replaces the array's contents with the range, in the range's order.
void putIds(HIntArray& out, hevra::geometry::IdRange r)
{
    out.vector().assign(r.begin(), r.end());
}

// The shape's world matrix, kept by the walk until a world matrix may have
// moved anywhere in the scene (worldMatricesStamp), and its inverse
// transpose for normals, worked out once per world matrix.
const HMatrix& worldOf(const MeshWalk& w, const MeshSource& s)
{
    const uint64_t stamp = worldMatricesStamp();
    if (w.m_worldShape != s.shape || w.m_worldStamp != stamp) {
        w.m_world = worldMatrix(s.shape);
        w.m_worldShape = s.shape;
        w.m_worldStamp = stamp;
        w.m_haveNormalMatrix = false;
    }
    return w.m_world;
}

// Worked out only on the first normal read after each world-matrix rebuild.
const HMatrix& normalMatrixOf(const MeshWalk& w, const MeshSource& s)
{
    const HMatrix& world = worldOf(w, s);
    if (!w.m_haveNormalMatrix) {
        w.m_normalMatrix = world.inverse().transpose();
        w.m_haveNormalMatrix = true;
    }
    return w.m_normalMatrix;
}

// World space needs a shape. Without one, the point comes back in the mesh's own space even when
// world space was asked for.
HPoint placed(const HPoint& p, const MeshWalk& w, const MeshSource& s, HSpace::Space space)
{
    return space == HSpace::spaceWorld && s.shape ? p * worldOf(w, s) : p;
}

// The mesh vertex ids and points of a face's triangle corners (positions in
// the face), `count` of them.
void putCorners(const geometry::Mesh& m, int f, const int* corners, size_t count, const MeshWalk& w,
                const MeshSource& s, HSpace::Space space, HPointArray& points, HIntArray& vertexList)
{
    const int* fv = m.faceVertices(f);
    std::vector<HPoint>& p = points.vector();
    std::vector<int>& ids = vertexList.vector();
    p.resize(count);
    ids.resize(count);
    for (size_t i = 0; i < count; ++i) ids[i] = fv[corners[i]];
    if (space == HSpace::spaceWorld && s.shape) {
        const HMatrix& world = worldOf(w, s);
        for (size_t i = 0; i < count; ++i) p[i] = m.point(ids[i]) * world;
    } else {
        for (size_t i = 0; i < count; ++i) p[i] = m.point(ids[i]);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// HItMeshVertex

HItMeshVertex::HItMeshVertex(const HObject& polyObject, HStatus* st)
{
    // The status reports the attach; a failed attach leaves an invalid walk that reads nothing.
    setStatus(st, m_walk.attach(polyObject));
}

HItMeshVertex::HItMeshVertex(const HDagPath& polyObject, const HObject& component, HStatus* st)
{
    setStatus(st, m_walk.attach(polyObject, component));
}

HPoint HItMeshVertex::position(HSpace::Space space, HStatus* st) const
{
    MeshSource s;
    const geometry::Mesh* m = currentMesh(m_walk, &s);
    setStatus(st, m ? HStatus::statusSuccess : HStatus::statusFailure);
    if (!m) return HPoint();
    return placed(m->point(m_walk.current()), m_walk, s, space);
}

// One entry per edge at the vertex, giving the far end of that edge, in the adjacency's edge
// order. An isolated vertex gives an empty list.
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

// True when any edge at the vertex borders exactly one face. A vertex with no edges is not on a
// boundary.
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

// ---------------------------------------------------------------------------
// The walk calls every iterator shares

#define WALK_CALLS(Class)                                                                \
    bool Class::isDone(HStatus* st) const                                                \
    {                                                                                    \
        setStatus(st, m_walk.valid() ? HStatus::statusSuccess : HStatus::statusFailure); \
        return m_walk.done();                                                            \
    }                                                                                    \
    HStatus Class::next()                                                                \
    {                                                                                    \
        if (m_walk.done()) return HStatus::statusFailure;                                \
        m_walk.advance();                                                                \
        return HStatus::statusSuccess;                                                   \
    }                                                                                    \
    HStatus Class::reset()                                                               \
    {                                                                                    \
        return m_walk.restart();                                                         \
    }                                                                                    \
    HStatus Class::reset(const HObject& polyObject)                                      \
    {                                                                                    \
        return m_walk.attach(polyObject);                                                \
    }                                                                                    \
    HStatus Class::reset(const HDagPath& polyObject, const HObject& component)           \
    {                                                                                    \
        return m_walk.attach(polyObject, component);                                     \
    }                                                                                    \
    int Class::count(HStatus* st) const                                                  \
    {                                                                                    \
        setStatus(st, m_walk.valid() ? HStatus::statusSuccess : HStatus::statusFailure); \
        return m_walk.valid() ? m_walk.count() : 0;                                      \
    }                                                                                    \
    int Class::index(HStatus* st) const                                                  \
    {                                                                                    \
        const bool ok = currentMesh(m_walk) != nullptr;                                  \
        setStatus(st, ok ? HStatus::statusSuccess : HStatus::statusFailure);             \
        return ok ? m_walk.current() : -1;                                               \
    }                                                                                    \
    HStatus Class::setIndex(int index, int& prevIndex)                                   \
    {                                                                                    \
        int previous = m_walk.done() ? -1 : m_walk.current();                            \
        HStatus st = m_walk.jump(index);                                                 \
        if (st) prevIndex = previous;                                                    \
        return st;                                                                       \
    }

// isDone reports in its status whether the walk is valid, but returns done() either way. next()
// fails only once the walk is done. index() goes through currentMesh, so it gives -1 when the
// current element has fallen out of a shrunken mesh. setIndex writes prevIndex only when the jump
// succeeds, and writes -1 if the walk was already done.
WALK_CALLS(HItMeshVertex)
WALK_CALLS(HItMeshEdge)
WALK_CALLS(HItMeshPolygon)

namespace {

// Normals to world space through the inverse transpose of the world matrix.
// The matrix is the walk's own (kept while the world matrix stays), not a
// copy: a face's normals are read face after face.
struct NormalSpace {
    // False leaves normals as stored, in the mesh's own space.
    bool world = false;
    // Points into the walk's own normal-matrix field, so it holds only while that walk lives and
    // its world matrix is not rebuilt.
    const HMatrix* m = nullptr;
    NormalSpace(bool toWorld, const HMatrix* matrix) : world(toWorld), m(matrix) {}
    // World space is taken only when asked for and the source is a shape. A mesh data record keeps
    // its normals as they are.
    NormalSpace(const MeshWalk& w, const MeshSource& s, HSpace::Space space)
    {
        if (space == HSpace::spaceWorld && s.shape) {
            world = true;
            m = &normalMatrixOf(w, s);
        }
    }
    // Only the upper 3×3 is applied (no translation), with the vector as a row on the left. The
    // result is then normalised. For example, (0, 0, 2) through an identity matrix has length 2
    // and comes back as (0, 0, 1). A zero, infinite or NaN length returns the vector as
    // multiplied, without dividing.
    HVector operator()(const HVector& n) const
    {
        if (!world) return n;
        // n * *m, written out here (the same sums in the same order).
        const double(*a)[4] = m->matrix;
        HVector w((n.x * a[0][0] + n.y * a[1][0]) + n.z * a[2][0], (n.x * a[0][1] + n.y * a[1][1]) + n.z * a[2][1],
                  (n.x * a[0][2] + n.y * a[1][2]) + n.z * a[2][2]);
        double len = w.length();
        return len > 0.0 && std::isfinite(len) ? w / len : w;
    }
};

// A face's normals `in` to world space into `out`, each as NormalSpace
// takes it, two at a time where the processor has two lanes: lane by lane
// the same products, sums, square root and divisions, so the same bits.
void normalsToWorld(const NormalSpace& to, const HVector* in, HVector* out, size_t count)
{
    size_t k = 0;
#if defined(__SSE2__)
    const double(*a)[4] = to.m->matrix;
    const __m128d zero = _mm_setzero_pd();
    const __m128d infinity = _mm_set1_pd(std::numeric_limits<double>::infinity());
    for (; k + 2 <= count; k += 2) {
        const HVector& a0 = in[k];
        const HVector& a1 = in[k + 1];
        // _mm_set_pd takes the high lane first, so lane 0 holds `a0` and lane 1 holds `a1`.
        const __m128d x = _mm_set_pd(a1.x, a0.x), y = _mm_set_pd(a1.y, a0.y), z = _mm_set_pd(a1.z, a0.z);
        HVector& p = out[k];
        HVector& q = out[k + 1];
        // Adds rows 0 and 1 first and then row 2, the same grouping as the scalar formula, so the
        // rounding matches.
        auto column = [&](int c) {
            return _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(a[0][c])), _mm_mul_pd(y, _mm_set1_pd(a[1][c]))),
                              _mm_mul_pd(z, _mm_set1_pd(a[2][c])));
        };
        const __m128d wx = column(0), wy = column(1), wz = column(2);
        const __m128d length =
            _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(wx, wx), _mm_mul_pd(wy, wy)), _mm_mul_pd(wz, wz)));
        // Divided where the length is above 0 and finite, else as it is.
        const __m128d divide = _mm_and_pd(_mm_cmpgt_pd(length, zero), _mm_cmplt_pd(length, infinity));
        auto unit = [&](__m128d w) {
            return _mm_or_pd(_mm_and_pd(divide, _mm_div_pd(w, length)), _mm_andnot_pd(divide, w));
        };
        const __m128d ux = unit(wx), uy = unit(wy), uz = unit(wz);
        // The low lane goes back to `in[k]`'s output and the high lane to `in[k + 1]`'s.
        _mm_storel_pd(&p.x, ux);
        _mm_storeh_pd(&q.x, ux);
        _mm_storel_pd(&p.y, uy);
        _mm_storeh_pd(&q.y, uy);
        _mm_storel_pd(&p.z, uz);
        _mm_storeh_pd(&q.z, uz);
    }
#endif
    for (; k < count; ++k) out[k] = to(in[k]);
}

// A null name means the mesh's current set. Callers treat a negative result as no such set.
int uvSetOf(const geometry::Mesh& m, const HString* name)
{
    return name ? m.findUVSet(name->str()) : m.currentUVSet();
}

int colorSetOf(const geometry::Mesh& m, const HString* name)
{
    return name ? m.findColorSet(name->str()) : m.currentColorSet();
}

// False for a set out of range, including a negative one. True only when every corner of the face
// has a UV id of 0 or more.
bool faceHasAllUVs(const geometry::Mesh& m, int set, int f)
{
    if (set < 0 || set >= m.numUVSets()) return false;
    const std::vector<int>& ids = m.uvSet(set).faceVertexUV;
    for (int k = 0; k < m.faceSize(f); ++k)
        if (ids[static_cast<size_t>(m.faceOffset(f) + k)] < 0) return false;
    return true;
}

// The reads of one face of a mesh, shared by the iterator's reads and the
// reader's (which may run on several threads: the mesh's kept normals and
// triangles are safe to fill from several readers).
HStatus readUVs(const geometry::Mesh& m, int set, int f, HFloatArray& uArray, HFloatArray& vArray)
{
    const geometry::UVSet& s = m.uvSet(set);
    const int n = m.faceSize(f), start = m.faceOffset(f);
    std::vector<float>& u = uArray.vector();
    std::vector<float>& v = vArray.vector();
    u.resize(static_cast<size_t>(n));
    v.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        int id = s.faceVertexUV[static_cast<size_t>(start + k)];
        if (id < 0) return HStatus::statusFailure;
        u[static_cast<size_t>(k)] = s.u[static_cast<size_t>(id)];
        v[static_cast<size_t>(k)] = s.v[static_cast<size_t>(id)];
    }
    return HStatus::statusSuccess;
}

void readNormals(const geometry::Mesh& m, int f, const NormalSpace& to, HVectorArray& normals)
{
    std::vector<HVector>& out = normals.vector();
    // Kept with the mesh: a face's normals are read face after face, each
    // face's neighbours many times over. Corners of one normal (every
    // corner of a face with hard edges) come as that one normal, in world
    // space worked out once.
    int count = 0;
    // `count` tells how many normals the mesh keeps for the face. A count of 1 means one shared
    // normal, which is transformed once and copied to every corner.
    const HVector* kept = m.keptFaceVertexNormals(f, count);
    const size_t n = static_cast<size_t>(m.faceSize(f));
    out.resize(n);
    HVector* o = out.data();
    if (count == 1) {
        const HVector one = to(kept[0]);
        for (size_t k = 0; k < n; ++k) o[k] = one;
    } else if (to.world) {
        // Taken only when `to.world` is set, which normalsToWorld's SSE2 branch needs.
        normalsToWorld(to, kept, o, n);
    } else {
        for (size_t k = 0; k < n; ++k) o[k] = kept[k];
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// HItMeshEdge

HItMeshEdge::HItMeshEdge(const HObject& polyObject, HStatus* st)
{
    setStatus(st, m_walk.attach(polyObject));
}

HItMeshEdge::HItMeshEdge(const HDagPath& polyObject, const HObject& component, HStatus* st)
{
    setStatus(st, m_walk.attach(polyObject, component));
}

// The edge's endpoint 0 or 1. Any other `vertex`, and also a walk with no current element, reports
// invalid parameter and gives -1.
int HItMeshEdge::index(int vertex, HStatus* st) const
{
    const geometry::Mesh* m = currentMesh(m_walk);
    const bool ok = m && (vertex == 0 || vertex == 1);
    setStatus(st, ok ? HStatus::statusSuccess : HStatus::statusInvalidParameter);
    if (!ok) return -1;
    const geometry::MeshEdge& e = m->edge(m_walk.current());
    return vertex == 0 ? e.v0 : e.v1;
}

HPoint HItMeshEdge::point(int vertex, HSpace::Space space, HStatus* st) const
{
    MeshSource s;
    const geometry::Mesh* m = currentMesh(m_walk, &s);
    const bool ok = m && (vertex == 0 || vertex == 1);
    setStatus(st, ok ? HStatus::statusSuccess : HStatus::statusInvalidParameter);
    if (!ok) return HPoint();
    const geometry::MeshEdge& e = m->edge(m_walk.current());
    return placed(m->point(vertex == 0 ? e.v0 : e.v1), m_walk, s, space);
}

// Returns the number of faces written. An edge with no faces gives 0, and so does a failed read.
int HItMeshEdge::getConnectedFaces(HIntArray& faceList, HStatus* st) const
{
    const geometry::Mesh* m = currentMesh(m_walk);
    setStatus(st, m ? HStatus::statusSuccess : HStatus::statusFailure);
    if (!m) return 0;
    putIds(faceList, m->adjacency().facesOfEdge(m_walk.current()));
    return static_cast<int>(faceList.length());
}

// An edge counts as boundary when exactly one face uses it. An edge with no faces, or with two or
// more, does not.
bool HItMeshEdge::onBoundary(HStatus* st) const
{
    const geometry::Mesh* m = currentMesh(m_walk);
    setStatus(st, m ? HStatus::statusSuccess : HStatus::statusFailure);
    return m && m->adjacency().facesOfEdge(m_walk.current()).size() == 1;
}

bool HItMeshEdge::isSmooth(HStatus* st) const
{
    const geometry::Mesh* m = currentMesh(m_walk);
    setStatus(st, m ? HStatus::statusSuccess : HStatus::statusFailure);
    return m && m->edge(m_walk.current()).smooth;
}

// ---------------------------------------------------------------------------
// HItMeshPolygon

HItMeshPolygon::HItMeshPolygon(const HObject& polyObject, HStatus* st)
{
    setStatus(st, m_walk.attach(polyObject));
}

HItMeshPolygon::HItMeshPolygon(const HDagPath& polyObject, const HObject& component, HStatus* st)
{
    setStatus(st, m_walk.attach(polyObject, component));
}

// Declares `src`, `m` and `f` in the calling method and needs a parameter named `st`. On failure
// it sets the status and returns `fail_value`. On success it has already set the status to
// success, and later checks may overwrite it.
#define FACE_OR(fail_value)                                             \
    MeshSource src;                                                     \
    const geometry::Mesh* m = currentMesh(m_walk, &src);                \
    setStatus(st, m ? HStatus::statusSuccess : HStatus::statusFailure); \
    if (!m) return fail_value;                                          \
    const int f = m_walk.current()

// The same declarations for methods that return their status. Failure gives statusFailure, and no
// status parameter is touched.
#define FACE_OR_FAIL()                                   \
    MeshSource src;                                      \
    const geometry::Mesh* m = currentMesh(m_walk, &src); \
    if (!m) return HStatus::statusFailure;               \
    const int f = m_walk.current()

unsigned int HItMeshPolygon::polygonVertexCount(HStatus* st) const
{
    FACE_OR(0u);
    return static_cast<unsigned int>(m->faceSize(f));
}

HStatus HItMeshPolygon::getVertices(HIntArray& vertices) const
{
    FACE_OR_FAIL();
    // Copied here rather than by a library call: faces are a few ids, read
    // face after face.
    const int n = m->faceSize(f);
    const int* fv = m->faceVertices(f);
    std::vector<int>& out = vertices.vector();
    out.resize(static_cast<size_t>(n));
    int* o = out.data();
    for (int k = 0; k < n; ++k) o[k] = fv[k];
    return HStatus::statusSuccess;
}

HStatus HItMeshPolygon::getEdges(HIntArray& edges) const
{
    FACE_OR_FAIL();
    edges.vector().assign(m->faceEdges(f), m->faceEdges(f) + m->faceSize(f));
    return HStatus::statusSuccess;
}

int HItMeshPolygon::vertexIndex(int k, HStatus* st) const
{
    // A corner position outside 0..faceSize-1 gives invalid parameter and -1.
    FACE_OR(-1);
    if (k < 0 || k >= m->faceSize(f)) {
        setStatus(st, HStatus::statusInvalidParameter);
        return -1;
    }
    return m->faceVertices(f)[k];
}

HPoint HItMeshPolygon::point(int k, HSpace::Space space, HStatus* st) const
{
    FACE_OR(HPoint());
    if (k < 0 || k >= m->faceSize(f)) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HPoint();
    }
    return placed(m->point(m->faceVertices(f)[k]), m_walk, src, space);
}

HStatus HItMeshPolygon::getPoints(HPointArray& points, HSpace::Space space) const
{
    FACE_OR_FAIL();
    const int n = m->faceSize(f);
    const int* fv = m->faceVertices(f);
    std::vector<HPoint>& out = points.vector();
    out.resize(static_cast<size_t>(n));
    if (space == HSpace::spaceWorld && src.shape) {
        // The world matrix is fetched once for the whole face, not once per point.
        const HMatrix& w = worldOf(m_walk, src);
        for (int k = 0; k < n; ++k) out[static_cast<size_t>(k)] = m->point(fv[k]) * w;
    } else {
        for (int k = 0; k < n; ++k) out[static_cast<size_t>(k)] = m->point(fv[k]);
    }
    return HStatus::statusSuccess;
}

// Uses the face normal kept with the mesh, so repeated calls on one face do not recompute it.
HStatus HItMeshPolygon::getNormal(HVector& normal, HSpace::Space space) const
{
    FACE_OR_FAIL();
    normal = NormalSpace(m_walk, src, space)(m->keptFaceNormal(f));
    return HStatus::statusSuccess;
}

HStatus HItMeshPolygon::getNormals(HVectorArray& normals, HSpace::Space space) const
{
    FACE_OR_FAIL();
    readNormals(*m, f, NormalSpace(m_walk, src, space), normals);
    return HStatus::statusSuccess;
}

bool HItMeshPolygon::onBoundary(HStatus* st) const
{
    FACE_OR(false);
    const auto& adj = m->adjacency();
    for (int k = 0; k < m->faceSize(f); ++k)
        if (adj.facesOfEdge(m->faceEdges(f)[k]).size() == 1) return true;
    return false;
}

// Faces sharing an edge with this one, in edge order. Each is listed once and the face itself is
// left out. For example, a quad that meets face 5 on two of its edges lists 5 once.
HStatus HItMeshPolygon::getConnectedFaces(HIntArray& faces) const
{
    FACE_OR_FAIL();
    const auto& adj = m->adjacency();
    std::vector<int>& out = faces.vector();
    out.clear();
    for (int k = 0; k < m->faceSize(f); ++k)
        for (int g : adj.facesOfEdge(m->faceEdges(f)[k]))
            if (g != f && std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    return HStatus::statusSuccess;
}

bool HItMeshPolygon::hasUVs(HStatus* st) const
{
    FACE_OR(false);
    // All corners must have UVs in the current set. A mesh with no current set gives false.
    return faceHasAllUVs(*m, m->currentUVSet(), f);
}

bool HItMeshPolygon::hasUVs(const HString& uvSet, HStatus* st) const
{
    FACE_OR(false);
    int set = m->findUVSet(uvSet.str());
    // An unknown set name turns the status to invalid parameter. faceHasAllUVs then returns false
    // for the negative set.
    if (set < 0) setStatus(st, HStatus::statusInvalidParameter);
    return faceHasAllUVs(*m, set, f);
}

HStatus HItMeshPolygon::getUVs(HFloatArray& uArray, HFloatArray& vArray, const HString* uvSet) const
{
    FACE_OR_FAIL();
    const int set = uvSetOf(*m, uvSet);
    if (set < 0) return HStatus::statusInvalidParameter;
    return readUVs(*m, set, f, uArray, vArray);
}

// `index` is written only on success. A corner with no UV id in the set gives failure, unlike a
// bad set or position, which give invalid parameter.
HStatus HItMeshPolygon::getUVIndex(int k, int& index, const HString* uvSet) const
{
    FACE_OR_FAIL();
    const int set = uvSetOf(*m, uvSet);
    if (set < 0 || k < 0 || k >= m->faceSize(f)) return HStatus::statusInvalidParameter;
    int id = m->uvSet(set).faceVertexUV[static_cast<size_t>(m->faceOffset(f) + k)];
    if (id < 0) return HStatus::statusFailure;
    index = id;
    return HStatus::statusSuccess;
}

// Success from getUVIndex means the current mesh exists and the set resolves, so both are looked
// up again here without checks.
HStatus HItMeshPolygon::getUV(int k, float2& uvPoint, const HString* uvSet) const
{
    int id = -1;
    HStatus st = getUVIndex(k, id, uvSet);
    if (!st) return st;
    const geometry::Mesh* m = currentMesh(m_walk);
    const geometry::UVSet& s = m->uvSet(uvSetOf(*m, uvSet));
    uvPoint[0] = s.u[static_cast<size_t>(id)];
    uvPoint[1] = s.v[static_cast<size_t>(id)];
    return HStatus::statusSuccess;
}

// The hook lets a check force this call to fail by its name. All checks run against the mesh as
// read now, before the write starts.
HStatus HItMeshPolygon::setUV(int k, float2& uvPoint, const HString* uvSet)
{
    if (hevra::hooks::shouldFail("HItMeshPolygon::setUV") || !currentMesh(m_walk)) return HStatus::statusFailure;
    MeshTarget t = meshTarget(m_walk.object);
    if (!t) return HStatus::statusFailure;
    const int f = m_walk.current();
    const geometry::Mesh& now = *currentMesh(m_walk);
    const int set = uvSetOf(now, uvSet);
    if (set < 0 || k < 0 || k >= now.faceSize(f)) return HStatus::statusInvalidParameter;
    // The shape route edits through the edit layer with refresh on; the data route edits the
    // record's writable mesh directly.
    t.write(
        [&](geometry::Mesh& m) {
            const geometry::UVSet& s = m.uvSet(set);
            // How many corners use each UV is counted once and kept on the iterator. It is counted
            // again only when the mesh, the set or the number of UVs differs from last time, so
            // setUVs on one face counts once.
            if (m_uvMesh != &m || m_uvSet != set || m_uvUsers.size() != s.u.size()) {
                geometry::countUVUsers(s, m_uvUsers);
                m_uvMesh = &m;
                m_uvSet = set;
            }
            geometry::setFaceVertexUV(m, set, f, k, uvPoint[0], uvPoint[1], m_uvUsers);
            return true;
        },
        true);
    return HStatus::statusSuccess;
}

// Writes one corner at a time through setUV. For example, when corner 2 of a quad fails, corners 0
// and 1 are already written and the failure is returned.
HStatus HItMeshPolygon::setUVs(const HFloatArray& uArray, const HFloatArray& vArray, const HString* uvSet)
{
    const geometry::Mesh* m = currentMesh(m_walk);
    if (!m) return HStatus::statusFailure;
    const unsigned int n = static_cast<unsigned int>(m->faceSize(m_walk.current()));
    if (uArray.length() != n || vArray.length() != n) return HStatus::statusInvalidParameter;
    for (unsigned int k = 0; k < n; ++k) {
        float2 uv = {uArray[k], vArray[k]};
        HStatus st = setUV(static_cast<int>(k), uv, uvSet);
        if (!st) return st;
    }
    return HStatus::statusSuccess;
}

// True when any corner has a colour in the current set, unlike hasUVs, which needs every corner.
bool HItMeshPolygon::hasColor(HStatus* st) const
{
    FACE_OR(false);
    const int set = m->currentColorSet();
    if (set < 0) return false;
    for (int k = 0; k < m->faceSize(f); ++k)
        if (m->colorSet(set).isSet(m->faceOffset(f) + k)) return true;
    return false;
}

HStatus HItMeshPolygon::getColors(HColorArray& colors, const HString* colorSetName) const
{
    FACE_OR_FAIL();
    const int set = colorSetOf(*m, colorSetName);
    if (set < 0) return HStatus::statusInvalidParameter;
    const int n = m->faceSize(f);
    std::vector<HColor>& out = colors.vector();
    out.resize(static_cast<size_t>(n));
    // Each corner reads whatever faceVertexColor gives for it, including corners without a set
    // colour.
    for (int k = 0; k < n; ++k) out[static_cast<size_t>(k)] = m->faceVertexColor(set, m->faceOffset(f) + k);
    return HStatus::statusSuccess;
}

HStatus HItMeshPolygon::getColor(HColor& color, int k, const HString* colorSetName) const
{
    FACE_OR_FAIL();
    const int set = colorSetOf(*m, colorSetName);
    if (set < 0 || k < 0 || k >= m->faceSize(f)) return HStatus::statusInvalidParameter;
    color = m->faceVertexColor(set, m->faceOffset(f) + k);
    return HStatus::statusSuccess;
}

HStatus HItMeshPolygon::numTriangles(int& triangleCount) const
{
    FACE_OR_FAIL();
    triangleCount = geometry::Mesh::numTriangles(m->faceSize(f));
    return HStatus::statusSuccess;
}

HStatus HItMeshPolygon::getTriangle(int k, HPointArray& points, HIntArray& vertexList, HSpace::Space space) const
{
    FACE_OR_FAIL();
    const int n = m->faceSize(f);
    // Triangle `k` takes kept entries 3k to 3k+2. For example, k = 1 reads entries 3, 4 and 5,
    // which are corner positions in the face.
    if (k < 0 || k >= geometry::Mesh::numTriangles(n)) return HStatus::statusInvalidParameter;
    // The mesh keeps its faces' triangulations (worked out again when its
    // points change): the triangles of one face come one call each.
    putCorners(*m, f, m->keptTriangles(f) + 3 * k, 3, m_walk, src, space, points, vertexList);
    return HStatus::statusSuccess;
}

HStatus HItMeshPolygon::getTriangles(HPointArray& points, HIntArray& vertexList, HSpace::Space space) const
{
    FACE_OR_FAIL();
    // The whole triangulation at once: three corners per triangle, with points and ids laid out in
    // triangle order.
    const size_t corners = 3 * static_cast<size_t>(geometry::Mesh::numTriangles(m->faceSize(f)));
    putCorners(*m, f, m->keptTriangles(f), corners, m_walk, src, space, points, vertexList);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HItMeshPolygonReader

HItMeshPolygonReader::HItMeshPolygonReader(const HItMeshPolygon& faces, HSpace::Space space, const HString* uvSet,
                                           HStatus* st)
{
    const MeshWalk& w = faces.m_walk;
    MeshSource src;
    const geometry::Mesh* m = currentMesh(w, &src);
    setStatus(st, m ? HStatus::statusSuccess : HStatus::statusFailure);
    if (!m) return;
    m_mesh = m;
    m_uvSet = uvSetOf(*m, uvSet);
    m_count = w.count() - w.m_pos;
    m_whole = w.m_whole;
    if (!m_whole) m_items.assign(w.m_items.begin() + w.m_pos, w.m_items.end());
    m_first = m_whole ? w.m_pos : 0;
    // With no smooth edges, each corner's normal is its face's normal. Normals and triangulations
    // are then worked out on each read instead of read from what the mesh keeps.
    m_direct = m->countSmoothEdges() == 0;
    const NormalSpace to(w, src, space);
    m_world = to.world;
    // The normal matrix is copied, so the reader no longer depends on the walk's cache once built.
    if (m_world) m_normalMatrix = *to.m;
}

int HItMeshPolygonReader::count() const
{
    return m_count;
}

// Declares `m` and `f` in the calling method. A k outside 0..count-1 gives invalid parameter
// before the mesh is touched.
#define READER_FACE_OR_FAIL()                                              \
    if (k < 0 || k >= m_count) return HStatus::statusInvalidParameter;     \
    const geometry::Mesh& m = *static_cast<const geometry::Mesh*>(m_mesh); \
    const int f = m_whole ? m_first + k : m_items[static_cast<size_t>(k)]

HStatus HItMeshPolygonReader::getUVs(int k, HFloatArray& uArray, HFloatArray& vArray) const
{
    READER_FACE_OR_FAIL();
    if (m_uvSet < 0) return HStatus::statusInvalidParameter;
    return readUVs(m, m_uvSet, f, uArray, vArray);
}

HStatus HItMeshPolygonReader::getNormals(int k, HVectorArray& normals) const
{
    READER_FACE_OR_FAIL();
    const NormalSpace to(m_world, &m_normalMatrix);
    // With smooth edges, normals come from what the mesh keeps, through the same path as the
    // iterator.
    if (!m_direct) {
        readNormals(m, f, to, normals);
        return HStatus::statusSuccess;
    }
    // Every corner between hard edges has its face's normal: the one the
    // mesh would keep, worked out here.
    normals.vector().assign(static_cast<size_t>(m.faceSize(f)), to(m.faceNormal(f)));
    return HStatus::statusSuccess;
}

// Direct readers always count as kept because nothing needs keeping. A k out of range gives false.
bool HItMeshPolygonReader::normalsKept(int k) const
{
    if (k < 0 || k >= m_count) return false;
    if (m_direct) return true;
    const geometry::Mesh& m = *static_cast<const geometry::Mesh*>(m_mesh);
    return m.hasKeptFaceVertexNormals(m_whole ? m_first + k : m_items[static_cast<size_t>(k)]);
}

// Has the mesh fill its kept per-corner normals: all faces for a whole walk, or only the reader's
// items. Later reads then find them already there. Running out of memory comes back as a status
// instead of an exception.
HStatus HItMeshPolygonReader::keepNormals() const
{
    if (!m_mesh) return HStatus::statusFailure;
    if (m_direct) return HStatus::statusSuccess;
    const geometry::Mesh& m = *static_cast<const geometry::Mesh*>(m_mesh);
    try {
        if (m_whole)
            m.keepFaceVertexNormals(nullptr, 0);
        else
            m.keepFaceVertexNormals(m_items.data(), m_items.size());
    } catch (const std::bad_alloc&) {
        return HStatus::statusInsufficientMemory;
    }
    return HStatus::statusSuccess;
}

// The output holds corner positions within the face, three per triangle, from either route.
HStatus HItMeshPolygonReader::getTriangleCorners(int k, HIntArray& corners) const
{
    READER_FACE_OR_FAIL();
    if (m_direct) {
        // What the mesh would keep for the face: its triangulation.
        corners.vector().clear();
        m.triangulate(f, corners.vector());
        return HStatus::statusSuccess;
    }
    // Triangles the mesh keeps for the face, read in place and copied out.
    const int* kept = m.keptTriangles(f);
    corners.vector().assign(kept, kept + 3 * static_cast<size_t>(geometry::Mesh::numTriangles(m.faceSize(f))));
    return HStatus::statusSuccess;
}
