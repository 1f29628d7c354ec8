// HFnMesh, HFnCamera and the component function sets.
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/Hooks.h"
#include "scene/MeshData.h"
#include "scene/MeshShape.h"
#include "scene/SdkMeshSource.h"
#include "geometry/MeshQuery.h"
#include "scene/SdkAccess.h"

#include <hevra/HFnCamera.h>
#include <hevra/HFnGeometryData.h>
#include <hevra/HFnMesh.h>
#include <hevra/HFnMeshData.h>
#include <hevra/HFnSingleIndexedComponent.h>

#include <cmath>

using hevra::hooks::shouldFail;
using namespace hevra::scene;
namespace geometry = hevra::geometry;

namespace {

// Backs the mesh, mesh-data, camera and component function sets with the host scene. Mesh calls
// resolve m_object through meshSource to either a mesh shape or a standalone mesh data record.
// Calls that write check their arguments on that mesh first, and only then change it through
// meshTarget's write callback. makeShape places new mesh and camera shapes under a given transform
// or a fresh one. Camera state is number attributes on the camera shape plus the pose of its
// parent transform, from which directions and angles are derived. Components hold an element list
// or a complete flag with a count. kPi bounds field-of-view angles.
constexpr double kPi = 3.14159265358979323846;

// Makes the shape of a new DAG object with its geometry: under `parent` when
// given, else under a new transform named after the shape's type. Returns
// what the caller hands back (the shape or the new transform) and the shape.
bool makeShape(const char* shapeType, const char* transformName, const HObject& parent, Node*& shape, Node*& returned,
               HStatus& status, edit::ShapeGeometry geometry)
{
    Scene& scene = Scene::active();
    Node* p = liveNode(parent);
    // A null parent leads on to making a new transform. A non-null parent must resolve to a live
    // transform, or the call is refused before anything is made.
    if (!parent.isNull() && (!p || !isTransform(p))) {
        status = HStatus::statusInvalidParameter;
        return false;
    }
    Node* made = nullptr;
    if (!p) {
        made = createDagNode(scene, "transform", nullptr, transformName);
        if (!made) {
            status = HStatus::statusFailure;
            return false;
        }
        p = made;
    }
    // The guard lives until return, so both the shape creation and any rollback deletion below run
    // under it.
    Unrecorded sdk;
    // The shape is named after its parent, e.g. a parent named mesh1 asks for mesh1Shape.
    if (!edit::createDagNode(shapeType, p, p->name() + "Shape", &shape, nullptr, std::move(geometry))) {
        // Only a transform made by this call is deleted on failure; a caller's parent is left as
        // it was.
        if (made) edit::deleteNode(made);
        status = HStatus::statusFailure;
        return false;
    }
    // When a transform was made the caller gets the transform back, otherwise the shape itself.
    returned = made ? made : shape;
    status = HStatus::statusSuccess;
    return true;
}

// A null name selects the current UV set. For a named lookup, callers treat a negative result as
// no such set.
int uvSetIndex(const geometry::Mesh& m, const HString* name)
{
    return name ? m.findUVSet(name->str()) : m.currentUVSet();
}

int colorSetIndex(const geometry::Mesh& m, const HString* name)
{
    return name ? m.findColorSet(name->str()) : m.currentColorSet();
}

}  // namespace

// ---------------------------------------------------------------------------
// HFnMesh

HFnMesh::HFnMesh(const HObject& node, HStatus* st)
{
    setStatus(st, setObject(node));
}
HFnMesh::HFnMesh(const HDagPath& path, HStatus* st)
{
    setStatus(st, setObject(path));
}

HFn::Type HFnMesh::type() const
{
    return HFn::typeMesh;
}

HStatus HFnMesh::setObject(const HObject& object)
{
    // Mesh data objects are taken directly and the DAG path is cleared, so later reads resolve
    // through the data record. Anything else goes through the DAG node rules.
    if (meshDataOf(object)) {
        m_object = object;
        m_path = HDagPath();
        return HStatus::statusSuccess;
    }
    return HFnDagNode::setObject(object);
}

HStatus HFnMesh::setObject(const HDagPath& path)
{
    return HFnDagNode::setObject(path);
}

namespace {

// This is the shared body of both create overloads, which differ only in the point type they copy
// in. All argument checks run before any scene change.
HObject createMesh(HFnMesh& fn, int numVertices, int numPolygons, std::vector<HPoint> points, const HIntArray& counts,
                   const HIntArray& connects, const HObject& parent, HStatus* st)
{
    if (shouldFail("HFnMesh::create") || numVertices < 0 || numPolygons < 0 ||
        points.size() < static_cast<size_t>(numVertices) || counts.length() != static_cast<unsigned int>(numPolygons)) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    // Surplus points are dropped, e.g. 10 points with numVertices 8 keep the first 8.
    points.resize(static_cast<size_t>(numVertices));
    auto mesh = std::make_shared<geometry::Mesh>();
    // A refusal by build, e.g. for connects that do not fit the counts, is reported as
    // InvalidParameter, and nothing in the scene has been touched yet.
    if (!mesh->build(std::move(points), counts.vector().data(), numPolygons, connects.vector().data(),
                     connects.length(), nullptr)) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    // When parent is mesh data, its mesh is replaced in place, its lineage is reset, and the data
    // object itself is returned rather than a new node.
    if (MeshDataRecord* data = meshDataOf(parent)) {
        data->mesh = std::move(mesh);
        data->lineage.reset();
        fn.setObject(parent);
        setStatus(st, HStatus::statusSuccess);
        return parent;
    }
    Node *shape = nullptr, *returned = nullptr;
    HStatus made;
    edit::ShapeGeometry geometry;
    geometry.mesh = std::move(mesh);
    // Otherwise a mesh shape is made under parent when that is a transform, else under a new
    // transform named mesh1.
    if (!makeShape("mesh", "mesh1", parent, shape, returned, made, std::move(geometry))) {
        setStatus(st, made);
        return HObject();
    }
    // The function set is pointed at the shape, while the caller receives the new transform when
    // one was made.
    fn.setObject(shape->handle());
    setStatus(st, HStatus::statusSuccess);
    return returned->handle();
}

}  // namespace

HObject HFnMesh::create(int numVertices, int numPolygons, const HFloatPointArray& vertexArray,
                        const HIntArray& polygonCounts, const HIntArray& polygonConnects, const HObject& parent,
                        HStatus* st)
{
    // The float points are widened into HPoint so that both overloads can share createMesh.
    std::vector<HPoint> points;
    points.reserve(vertexArray.length());
    for (const HFloatPoint& p : vertexArray) points.emplace_back(p.x, p.y, p.z);
    return createMesh(*this, numVertices, numPolygons, std::move(points), polygonCounts, polygonConnects, parent, st);
}

HObject HFnMesh::create(int numVertices, int numPolygons, const HPointArray& vertexArray,
                        const HIntArray& polygonCounts, const HIntArray& polygonConnects, const HObject& parent,
                        HStatus* st)
{
    std::vector<HPoint> points;
    points.reserve(vertexArray.length());
    for (const HPoint& p : vertexArray) points.emplace_back(p.x, p.y, p.z);
    return createMesh(*this, numVertices, numPolygons, std::move(points), polygonCounts, polygonConnects, parent, st);
}

// Reading: `src` is the mesh (shape or data); `m` its geometry.
#define MESH_OR(fail_value)                                               \
    MeshSource src = meshSource(m_object);                                \
    setStatus(st, src ? HStatus::statusSuccess : HStatus::statusFailure); \
    if (!src) return fail_value;                                          \
    const geometry::Mesh& m = *src.mesh

// Unlike MESH_OR, this one touches no status pointer and reports a missing mesh as Failure. Both
// macros declare src and m in the calling scope, so each method uses at most one of them.
#define MESH_OR_FAIL()                       \
    MeshSource src = meshSource(m_object);   \
    if (!src) return HStatus::statusFailure; \
    const geometry::Mesh& m = *src.mesh

int HFnMesh::numVertices(HStatus* st) const
{
    MESH_OR(0);
    return m.numVertices();
}
int HFnMesh::numEdges(HStatus* st) const
{
    MESH_OR(0);
    return m.numEdges();
}
int HFnMesh::numPolygons(HStatus* st) const
{
    MESH_OR(0);
    return m.numFaces();
}
int HFnMesh::numFaceVertices(HStatus* st) const
{
    MESH_OR(0);
    return m.numFaceVertices();
}

HStatus HFnMesh::getPoints(HPointArray& points, HSpace::Space space) const
{
    MESH_OR_FAIL();
    points.clear();
    // World space applies only to shapes. Mesh data has no DAG placement, so its points come back
    // in object space even when world is asked for.
    if (space == HSpace::spaceWorld && src.shape) {
        HMatrix w = src.world();
        for (const HPoint& p : m.points()) points.append(p * w);
    } else {
        points.vector() = m.points();
    }
    return HStatus::statusSuccess;
}

HStatus HFnMesh::getPoint(int vertexId, HPoint& point, HSpace::Space space) const
{
    MeshSource src = meshSource(m_object);
    // A missing mesh and an out-of-range vertex both give InvalidParameter here, whereas getPoints
    // reports a missing mesh as Failure.
    if (!src || vertexId < 0 || vertexId >= src.mesh->numVertices()) return HStatus::statusInvalidParameter;
    point = src.mesh->point(vertexId);
    if (space == HSpace::spaceWorld && src.shape) point = point * src.world();
    return HStatus::statusSuccess;
}

int HFnMesh::polygonVertexCount(int f, HStatus* st) const
{
    MeshSource src = meshSource(m_object);
    if (!src || f < 0 || f >= src.mesh->numFaces()) {
        setStatus(st, HStatus::statusInvalidParameter);
        return 0;
    }
    setStatus(st, HStatus::statusSuccess);
    return src.mesh->faceSize(f);
}

HStatus HFnMesh::getPolygonVertices(int f, HIntArray& vertexList) const
{
    MeshSource src = meshSource(m_object);
    if (!src || f < 0 || f >= src.mesh->numFaces()) return HStatus::statusInvalidParameter;
    // Copies faceSize(f) ids from the face's vertex list, e.g. a quad gives four ids in face
    // order.
    vertexList = HIntArray(src.mesh->faceVertices(f), static_cast<unsigned int>(src.mesh->faceSize(f)));
    return HStatus::statusSuccess;
}

HStatus HFnMesh::getEdgeVertices(int e, int vertexList[2]) const
{
    MeshSource src = meshSource(m_object);
    if (!src || e < 0 || e >= src.mesh->numEdges()) return HStatus::statusInvalidParameter;
    // v0 and v1 are copied in the order the edge stores them.
    vertexList[0] = src.mesh->edge(e).v0;
    vertexList[1] = src.mesh->edge(e).v1;
    return HStatus::statusSuccess;
}

bool HFnMesh::isEdgeSmooth(int e, HStatus* st) const
{
    MeshSource src = meshSource(m_object);
    if (!src || e < 0 || e >= src.mesh->numEdges()) {
        setStatus(st, HStatus::statusInvalidParameter);
        return false;
    }
    setStatus(st, HStatus::statusSuccess);
    return src.mesh->edge(e).smooth;
}

HStatus HFnMesh::setEdgeSmoothing(int e, bool smooth)
{
    MeshSource src = meshSource(m_object);
    if (shouldFail("HFnMesh::setEdgeSmoothing") || !src || e < 0 || e >= src.mesh->numEdges())
        return HStatus::statusInvalidParameter;
    // The edge is range-checked on the current mesh before the write, so the write runs only for a
    // valid edge.
    meshTarget(m_object).write([&](geometry::Mesh& m) {
        m.setEdgeSmooth(e, smooth);
        return true;
    });
    return HStatus::statusSuccess;
}

int HFnMesh::numUVSets(HStatus* st) const
{
    MESH_OR(0);
    return m.numUVSets();
}

int HFnMesh::numUVs(const HString* uvSet, HStatus* st) const
{
    MeshSource src = meshSource(m_object);
    // A missing mesh and an unknown set both return 0 with InvalidParameter, so a 0 with Success
    // means the set exists but holds no UVs.
    int set = src ? uvSetIndex(*src.mesh, uvSet) : -1;
    setStatus(st, set >= 0 ? HStatus::statusSuccess : HStatus::statusInvalidParameter);
    return set >= 0 ? static_cast<int>(src.mesh->uvSet(set).u.size()) : 0;
}

HStatus HFnMesh::getUVSetNames(HStringArray& names) const
{
    MESH_OR_FAIL();
    names.clear();
    // Names are appended in set index order, so position i names set i.
    for (int i = 0; i < m.numUVSets(); ++i) names.append(HString(m.uvSet(i).name));
    return HStatus::statusSuccess;
}

HStatus HFnMesh::getCurrentUVSetName(HString& name, int) const
{
    MESH_OR_FAIL();
    // With no UV sets there is no current set to name, so Failure is returned before uvSet is
    // indexed.
    if (m.numUVSets() == 0) return HStatus::statusFailure;
    name = HString(m.uvSet(m.currentUVSet()).name);
    return HStatus::statusSuccess;
}

HString HFnMesh::currentUVSetName(HStatus* st) const
{
    HString name;
    // On failure the name stays empty and the getter's status is passed on.
    setStatus(st, getCurrentUVSetName(name));
    return name;
}

HStatus HFnMesh::setUVs(const HFloatArray& u, const HFloatArray& v, const HString* uvSet)
{
    if (shouldFail("HFnMesh::setUVs") || !meshSource(m_object)) return HStatus::statusFailure;
    int set = uvSetIndex(*meshSource(m_object).mesh, uvSet);
    // u and v must pair one to one. Anything further is checked by Mesh::setUVs, and its refusal
    // is reported as InvalidParameter.
    if (set < 0 || u.length() != v.length()) return HStatus::statusInvalidParameter;
    const bool written = meshTarget(m_object).write(
        [&](geometry::Mesh& m) { return m.setUVs(set, u.vector(), v.vector(), nullptr); }, true);
    return written ? HStatus::statusSuccess : HStatus::statusInvalidParameter;
}

HStatus HFnMesh::getUVs(HFloatArray& u, HFloatArray& v, const HString* uvSet) const
{
    MESH_OR_FAIL();
    int set = uvSetIndex(m, uvSet);
    if (set < 0) return HStatus::statusInvalidParameter;
    // Both outputs are replaced with the whole u and v lists of the set.
    u.vector() = m.uvSet(set).u;
    v.vector() = m.uvSet(set).v;
    return HStatus::statusSuccess;
}

HStatus HFnMesh::assignUVs(const HIntArray& counts, const HIntArray& ids, const HString* uvSet)
{
    if (shouldFail("HFnMesh::assignUVs") || !meshSource(m_object)) return HStatus::statusFailure;
    const geometry::Mesh& now = *meshSource(m_object).mesh;
    int set = uvSetIndex(now, uvSet);
    if (set < 0) return HStatus::statusInvalidParameter;
    // Checked on the mesh as it is, so that a refused call copies nothing.
    bool countsFit = counts.length() == static_cast<unsigned int>(now.numFaces()) &&
                     ids.length() == static_cast<unsigned int>(now.numFaceVertices());
    if (!countsFit) return HStatus::statusInvalidParameter;
    // For example, two quads need counts of length 2 and ids of length 8. A refusal by
    // Mesh::assignUVs is reported as InvalidParameter.
    const bool written = meshTarget(m_object).write(
        [&](geometry::Mesh& m) {
            return m.assignUVs(set, counts.vector().data(), static_cast<int>(counts.length()), ids.vector().data(),
                               ids.length(), nullptr);
        },
        true);
    return written ? HStatus::statusSuccess : HStatus::statusInvalidParameter;
}

HStatus HFnMesh::getAssignedUVs(HIntArray& counts, HIntArray& ids, const HString* uvSet) const
{
    MESH_OR_FAIL();
    int set = uvSetIndex(m, uvSet);
    if (set < 0) return HStatus::statusInvalidParameter;
    // Both outputs are cleared first, so on success they hold only this mesh's assignment.
    counts.clear();
    ids.clear();
    // faceVertexUV has one entry per face-vertex, at faceOffset(f)+k. Negative entries mean no UV
    // and are skipped, so a quad with one unmapped corner gives a count of 3.
    const auto& fv = m.uvSet(set).faceVertexUV;
    for (int f = 0; f < m.numFaces(); ++f) {
        int n = 0;
        for (int k = 0; k < m.faceSize(f); ++k) {
            int id = fv[static_cast<size_t>(m.faceOffset(f) + k)];
            if (id < 0) continue;
            ids.append(id);
            ++n;
        }
        counts.append(n);
    }
    return HStatus::statusSuccess;
}

HStatus HFnMesh::getPolygonUVid(int f, int k, int& uvId, const HString* uvSet) const
{
    MESH_OR_FAIL();
    int set = uvSetIndex(m, uvSet);
    if (set < 0 || f < 0 || f >= m.numFaces() || k < 0 || k >= m.faceSize(f)) return HStatus::statusInvalidParameter;
    int id = m.uvSet(set).faceVertexUV[static_cast<size_t>(m.faceOffset(f) + k)];
    // A corner with no UV gives Failure, which keeps it apart from bad indices, which give
    // InvalidParameter.
    if (id < 0) return HStatus::statusFailure;
    uvId = id;
    return HStatus::statusSuccess;
}

int HFnMesh::numColorSets(HStatus* st) const
{
    MESH_OR(0);
    return m.numColorSets();
}

HStatus HFnMesh::getColorSetNames(HStringArray& names) const
{
    MESH_OR_FAIL();
    names.clear();
    for (int i = 0; i < m.numColorSets(); ++i) names.append(HString(m.colorSet(i).name));
    return HStatus::statusSuccess;
}

HString HFnMesh::createColorSetWithName(const HString& name, HStatus* st)
{
    if (shouldFail("HFnMesh::createColorSetWithName") || !meshSource(m_object) || name.length() == 0) {
        // An empty name, or a shouldFail hit, gives InvalidParameter when a mesh exists. Without a
        // mesh the status is Failure whatever the name.
        setStatus(st, meshSource(m_object) ? HStatus::statusInvalidParameter : HStatus::statusFailure);
        return HString();
    }
    meshTarget(m_object).write(
        [&](geometry::Mesh& m) {
            m.createColorSet(name.str());
            return true;
        },
        true);
    setStatus(st, HStatus::statusSuccess);
    return name;
}

HStatus HFnMesh::deleteColorSet(const HString& name)
{
    MeshSource src = meshSource(m_object);
    if (!src) return HStatus::statusFailure;
    // An unknown name is refused before the write, so nothing is copied.
    if (src.mesh->findColorSet(name.str()) < 0) return HStatus::statusInvalidParameter;
    meshTarget(m_object).write(
        [&](geometry::Mesh& m) {
            m.removeColorSet(name.str());
            return true;
        },
        true);
    return HStatus::statusSuccess;
}

HStatus HFnMesh::getCurrentColorSetName(HString& name, int) const
{
    MESH_OR_FAIL();
    // A negative current index means there is no current colour set to name.
    if (m.currentColorSet() < 0) return HStatus::statusFailure;
    name = HString(m.colorSet(m.currentColorSet()).name);
    return HStatus::statusSuccess;
}

HString HFnMesh::currentColorSetName(int instance, HStatus* st) const
{
    HString name;
    setStatus(st, getCurrentColorSetName(name, instance));
    return name;
}

HStatus HFnMesh::setCurrentColorSetName(const HString& name)
{
    MeshSource src = meshSource(m_object);
    if (!src) return HStatus::statusFailure;
    if (src.mesh->findColorSet(name.str()) < 0) return HStatus::statusInvalidParameter;
    meshTarget(m_object).write([&](geometry::Mesh& m) {
        m.setCurrentColorSet(name.str());
        return true;
    });
    return HStatus::statusSuccess;
}

namespace {

// The colour set a colour call changes, checked before anything is copied.
int colorSetToChange(const HObject& object, const HString* colorSet)
{
    MeshSource src = meshSource(object);
    // Gives -1 both for a missing mesh and for an unknown set, so callers report InvalidParameter
    // for either.
    return src ? colorSetIndex(*src.mesh, colorSet) : -1;
}

}  // namespace

HStatus HFnMesh::setFaceVertexColor(const HColor& color, int faceId, int vertexId, const HString* colorSet)
{
    const int set = colorSetToChange(m_object, colorSet);
    if (set < 0) return HStatus::statusInvalidParameter;
    // A set index of 0 or more implies meshSource found a mesh, so the mesh is read again here
    // without a null check.
    const geometry::Mesh& now = *meshSource(m_object).mesh;
    if (faceId < 0 || faceId >= now.numFaces() || vertexId < 0) return HStatus::statusInvalidParameter;
    int k = 0;
    while (k < now.faceSize(faceId) && now.faceVertices(faceId)[k] != vertexId) ++k;
    if (k == now.faceSize(faceId)) return HStatus::statusInvalidParameter;
    meshTarget(m_object).write([&](geometry::Mesh& m) {
        m.setFaceVertexColor(set, m.faceOffset(faceId) + k, color);
        return true;
    });
    return HStatus::statusSuccess;
}

HStatus HFnMesh::setVertexColor(const HColor& color, int vertexId, const HString* colorSet)
{
    // Wraps the single colour in one-element arrays so it goes through the same checks as
    // setVertexColors.
    HColorArray colors;
    colors.append(color);
    HIntArray ids;
    ids.append(vertexId);
    return setVertexColors(colors, ids, colorSet);
}

HStatus HFnMesh::setVertexColors(const HColorArray& colors, const HIntArray& vertexIds, const HString* colorSet)
{
    const int set = colorSetToChange(m_object, colorSet);
    if (set < 0 || colors.length() != vertexIds.length()) return HStatus::statusInvalidParameter;
    const int nv = meshSource(m_object).mesh->numVertices();
    // Every id is checked before the write, so one bad id leaves all colours unchanged.
    for (int v : vertexIds)
        if (v < 0 || v >= nv) return HStatus::statusInvalidParameter;
    meshTarget(m_object).write([&](geometry::Mesh& m) {
        // Colours are applied in array order, pairing colors[i] with vertexIds[i].
        for (unsigned int i = 0; i < vertexIds.length(); ++i) m.setVertexColor(set, vertexIds[i], colors[i]);
        return true;
    });
    return HStatus::statusSuccess;
}

HStatus HFnMesh::getFaceVertexColors(HColorArray& colors, const HString* colorSet) const
{
    MESH_OR_FAIL();
    const int set = colorSetIndex(m, colorSet);
    if (set < 0) return HStatus::statusInvalidParameter;
    std::vector<HColor>& out = colors.vector();
    out.clear();
    out.reserve(static_cast<size_t>(m.numFaceVertices()));
    // The output is in face-vertex order with one colour per corner, so its length equals
    // numFaceVertices.
    for (int f = 0; f < m.numFaces(); ++f)
        for (int k = 0; k < m.faceSize(f); ++k) out.push_back(m.faceVertexColor(set, m.faceOffset(f) + k));
    return HStatus::statusSuccess;
}

bool HFnMesh::intersect(const HPoint& raySource, const HVector& rayDirection, HPointArray& hitPoints, double tolerance,
                        HSpace::Space space, HIntArray* hitFaces, HStatus* st) const
{
    hitPoints.clear();
    if (hitFaces) hitFaces->clear();
    MeshSource src = meshSource(m_object);
    if (!src) {
        setStatus(st, HStatus::statusFailure);
        return false;
    }
    HPoint origin = raySource;
    HVector direction = rayDirection;
    const bool world = space == HSpace::spaceWorld && src.shape;
    HMatrix w;
    // For world space the ray is brought into the shape's object space by the inverse world
    // matrix, and hits are sent back out through w. Mesh data is always tested in object space.
    if (world) {
        w = src.world();
        HMatrix inv = w.inverse();
        origin = raySource * inv;
        direction = rayDirection * inv;
    }
    std::vector<geometry::RayHit> hits;
    // A refusal by intersectRay gives InvalidParameter, while a valid ray that hits nothing
    // returns false with Success.
    if (!geometry::intersectRay(*src.mesh, origin, direction, tolerance, hits)) {
        setStatus(st, HStatus::statusInvalidParameter);
        return false;
    }
    for (const geometry::RayHit& h : hits) {
        hitPoints.append(world ? h.point * w : h.point);
        // When given, hitFaces stays parallel to hitPoints, with one face per hit.
        if (hitFaces) hitFaces->append(h.face);
    }
    setStatus(st, HStatus::statusSuccess);
    return !hits.empty();
}

HStatus HFnMesh::updateSurface()
{
    MeshSource src = meshSource(m_object);
    if (shouldFail("HFnMesh::updateSurface") || !src) return HStatus::statusFailure;
    // The plug-in says the mesh changed: the shape's counts follow and
    // subscribers hear of it.
    if (src.shape) meshTarget(m_object).write([](geometry::Mesh&) { return true; }, true);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HFnGeometryData, HFnMeshData

HFnGeometryData::HFnGeometryData(const HObject& data, HStatus* st)
{
    setStatus(st, setObject(data));
}
HFn::Type HFnGeometryData::type() const
{
    return HFn::typeGeometryData;
}

// Resolves m_object to a mesh data record only, so object groups work on data objects and not on
// shapes. A record may still have no mesh, and each method handles that case.
#define GROUPS_OR(fail_value)                                           \
    MeshDataRecord* d = meshDataOf(m_object);                           \
    setStatus(st, d ? HStatus::statusSuccess : HStatus::statusFailure); \
    if (!d) return fail_value

bool HFnGeometryData::hasObjectGroup(unsigned int id, HStatus* st) const
{
    GROUPS_OR(false);
    return d->mesh && d->mesh->findObjectGroup(static_cast<int>(id)) != nullptr;
}

unsigned int HFnGeometryData::objectGroupCount(HStatus* st) const
{
    GROUPS_OR(0u);
    return d->mesh ? static_cast<unsigned int>(d->mesh->numObjectGroups()) : 0u;
}

unsigned int HFnGeometryData::objectGroup(unsigned int index, HStatus* st) const
{
    GROUPS_OR(0u);
    // index is a position in the group list, not a group id; the id at that position is what gets
    // returned.
    if (!d->mesh || index >= static_cast<unsigned int>(d->mesh->numObjectGroups())) {
        setStatus(st, HStatus::statusInvalidParameter);
        return 0u;
    }
    return static_cast<unsigned int>(d->mesh->objectGroup(static_cast<int>(index)).id);
}

HObject HFnGeometryData::objectGroupComponent(unsigned int id, HStatus* st) const
{
    GROUPS_OR(HObject());
    const geometry::ObjectGroup* g = d->mesh ? d->mesh->findObjectGroup(static_cast<int>(id)) : nullptr;
    // Group ids are used as int, so ids above 0x7fffffff are refused.
    if (!g || id > 0x7fffffffu) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    HObject c = makeComponent(HFn::typeMeshFaceComponent);
    // The new face component holds a copy of the group's face list.
    componentOf(c)->elements = g->faces;
    return c;
}

namespace {

// This is shared by the add and set calls. With add, the group's current faces go ahead of the new
// ones; without it, the new list replaces the group. A null component contributes no faces, so
// addObjectGroup makes an empty group.
HStatus changeGroup(const HObject& data, unsigned int id, const HObject& component, bool add)
{
    MeshDataRecord* d = meshDataOf(data);
    if (!d) return HStatus::statusFailure;
    if (id > 0x7fffffffu) return HStatus::statusInvalidParameter;
    std::vector<int> faces;
    if (!component.isNull()) {
        ComponentRecord* c = componentOf(component);
        if (!c || c->kind() != ComponentKind::face) return HStatus::statusInvalidParameter;
        // A complete component stands for every face of the current mesh, e.g. a 6-face mesh gives
        // 0 to 5, and it gives none when there is no mesh.
        faces = c->complete ? std::vector<int>() : c->elements;
        if (c->complete)
            for (int f = 0; f < (d->mesh ? d->mesh->numFaces() : 0); ++f) faces.push_back(f);
    }
    const geometry::Mesh* now = d->mesh.get();
    if (add && now)
        if (const geometry::ObjectGroup* g = now->findObjectGroup(static_cast<int>(id)))
            faces.insert(faces.begin(), g->faces.begin(), g->faces.end());
    for (int f : faces)
        if (!now || f < 0 || f >= now->numFaces()) return HStatus::statusInvalidParameter;
    // writable() is reached only after every check, so a refused call leaves the record's mesh as
    // it was.
    if (!d->writable().setObjectGroup(static_cast<int>(id), std::move(faces), nullptr))
        return HStatus::statusInvalidParameter;
    return HStatus::statusSuccess;
}

}  // namespace

HStatus HFnGeometryData::addObjectGroup(unsigned int id)
{
    MeshDataRecord* d = meshDataOf(m_object);
    // An existing group is left alone, so adding an id twice keeps its faces instead of clearing
    // them.
    if (d && d->mesh && d->mesh->findObjectGroup(static_cast<int>(id))) return HStatus::statusSuccess;
    return changeGroup(m_object, id, HObject(), false);
}

HStatus HFnGeometryData::removeObjectGroup(unsigned int id)
{
    MeshDataRecord* d = meshDataOf(m_object);
    if (!d) return HStatus::statusFailure;
    // Removing a missing group gives InvalidParameter, whereas adding an existing one succeeds.
    if (!d->mesh || !d->mesh->findObjectGroup(static_cast<int>(id))) return HStatus::statusInvalidParameter;
    d->writable().removeObjectGroup(static_cast<int>(id));
    return HStatus::statusSuccess;
}

HStatus HFnGeometryData::addObjectGroupComponent(unsigned int id, const HObject& component)
{
    return changeGroup(m_object, id, component, true);
}

HStatus HFnGeometryData::setObjectGroupComponent(unsigned int id, const HObject& component)
{
    return changeGroup(m_object, id, component, false);
}

HFnMeshData::HFnMeshData(const HObject& data, HStatus* st)
{
    setStatus(st, setObject(data));
}
HFn::Type HFnMeshData::type() const
{
    return HFn::typeMeshData;
}

HObject HFnMeshData::create(HStatus* st)
{
    if (shouldFail("HFnMeshData::create")) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    // The new data holds an empty mesh and becomes this set's object at once.
    m_object = makeMeshData(std::make_shared<geometry::Mesh>());
    setStatus(st, HStatus::statusSuccess);
    return m_object;
}

// ---------------------------------------------------------------------------
// HFnCamera

namespace {

CameraShapeNode* cameraOf(const HObject& o)
{
    return CameraShapeNode::of(liveNode(o));
}

double cameraNumber(CameraShapeNode* c, const char* attribute, double fallback)
{
    std::vector<double> v;
    // Takes the attribute's first number. A missing camera, a failed read or an empty result all
    // give the fallback, e.g. 35 for focalLength.
    return c && readNumbers(c->self(), attribute, v) && !v.empty() ? v[0] : fallback;
}

// HFnCamera's writes go through the edit path, unrecorded (the plug-in
// command that makes them owns its undo).
bool setCameraNumber(CameraShapeNode* c, const char* attribute, double value)
{
    Unrecorded sdk;
    return c && writeNumbers(c->self(), attribute, {value});
}

// The space matrix of a camera: world, or the parent space of its transform.
HMatrix cameraFrame(CameraShapeNode* c, HSpace::Space space)
{
    Node* t = dagParent(c->self());
    // In the frame, rows 0 to 2 are the right, up and backward axes and row 3 is the position, as
    // the readers below use them.
    return space == HSpace::spaceWorld ? worldMatrix(c->self()) : localMatrix(t);
}

HVector row(const HMatrix& m, int r)
{
    // The row is normalised so that a scaled transform still yields unit directions.
    return HVector(m[r][0], m[r][1], m[r][2]).normal();
}

bool finite(const HVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The up direction to build a frame with (see HFnCamera.h).
HVector usableUp(const HVector& viewDir, const HVector& up)
{
    HVector d = viewDir.normal();
    HVector u = up.normal();
    HVector cross = u ^ d;
    // The hint is kept when it normalises to a finite unit vector that is not parallel to the
    // view. Otherwise +Y is used, or ±Z when looking straight along Y, e.g. looking along -Y gives
    // (0,0,-1).
    if (finite(u) && u.length() > 0.5 && cross.length() > 1e-9) return u;
    if (std::fabs(d.y) > 1.0 - 1e-9) return d.y < 0.0 ? HVector(0, 0, -1) : HVector(0, 0, 1);
    return HVector::yAxis;
}

// Puts the camera at `eye` (world) looking along `dir` with `up`.
bool placeCamera(CameraShapeNode* c, const HPoint& eye, const HVector& dir, const HVector& upHint)
{
    if (!finite(dir) || !(dir.length() > 0.0) || !std::isfinite(eye.x) || !std::isfinite(eye.y) ||
        !std::isfinite(eye.z))
        return false;
    // The camera looks down its -Z axis, so Z is the reverse of dir. Then x = up × z and y = z × x
    // give an orthonormal frame whose y stays close to the hint.
    HVector z = -dir.normal();
    HVector up = usableUp(dir, upHint);
    HVector x = (up ^ z).normal();
    HVector y = z ^ x;
    HMatrix w;
    // The axes go in rows, matching how row() reads them back.
    for (int j = 0; j < 3; ++j) {
        w[0][j] = x[j];
        w[1][j] = y[j];
        w[2][j] = z[j];
    }
    w[3][0] = eye.x;
    w[3][1] = eye.y;
    w[3][2] = eye.z;
    Node* t = dagParent(c->self());
    // The wanted world matrix becomes the transform's local one by undoing the world matrix of the
    // transform's parent.
    HMatrix local = w * worldMatrix(dagParent(t)).inverse();
    Unrecorded sdk;
    // Fails as well when the transform write fails.
    return setTransformation(t, HTransformationMatrix(local));
}

}  // namespace

HFnCamera::HFnCamera(const HObject& node, HStatus* st)
{
    setStatus(st, setObject(node));
}
HFnCamera::HFnCamera(const HDagPath& path, HStatus* st)
{
    setStatus(st, setObject(path));
}

HFn::Type HFnCamera::type() const
{
    return HFn::typeCamera;
}

HObject HFnCamera::create(const HObject& parent, HStatus* st)
{
    if (shouldFail("HFnCamera::create")) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    Node *shape = nullptr, *returned = nullptr;
    HStatus made;
    // A camera has no geometry, so an empty ShapeGeometry is passed.
    if (!makeShape("camera", "camera1", parent, shape, returned, made, {})) {
        setStatus(st, made);
        return HObject();
    }
    setObject(shape->handle());
    setStatus(st, HStatus::statusSuccess);
    return returned->handle();
}

#define CAMERA_OR(fail_value)                                           \
    CameraShapeNode* c = cameraOf(m_object);                            \
    setStatus(st, c ? HStatus::statusSuccess : HStatus::statusFailure); \
    if (!c) return fail_value

HPoint HFnCamera::eyePoint(HSpace::Space space, HStatus* st) const
{
    CAMERA_OR(HPoint());
    HMatrix m = cameraFrame(c, space);
    // The eye is the translation row of the chosen frame.
    return HPoint(m[3][0], m[3][1], m[3][2]);
}

HStatus HFnCamera::setEyePoint(const HPoint& eye, HSpace::Space space)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (shouldFail("HFnCamera::setEyePoint") || !c) return HStatus::statusFailure;
    Node* t = dagParent(c->self());
    // A world eye is brought into the parent space of the transform; in any other space the point
    // is taken as already local.
    HPoint local = space == HSpace::spaceWorld ? HPoint(eye.x, eye.y, eye.z) * worldMatrix(dagParent(t)).inverse()
                                               : HPoint(eye.x, eye.y, eye.z);
    HTransformationMatrix x = transformationOf(t);
    // Only translation is replaced, so the transform keeps its rotation and scale.
    x.setTranslation(HVector(local.x, local.y, local.z));
    Unrecorded sdk;
    return setTransformation(t, x) ? HStatus::statusSuccess : HStatus::statusFailure;
}

HVector HFnCamera::viewDirection(HSpace::Space space, HStatus* st) const
{
    CAMERA_OR(HVector());
    // The view is the frame's -Z row, the same axis placeCamera sets.
    return -row(cameraFrame(c, space), 2);
}

HVector HFnCamera::upDirection(HSpace::Space space, HStatus* st) const
{
    CAMERA_OR(HVector());
    return row(cameraFrame(c, space), 1);
}

HVector HFnCamera::rightDirection(HSpace::Space space, HStatus* st) const
{
    CAMERA_OR(HVector());
    return row(cameraFrame(c, space), 0);
}

HPoint HFnCamera::centerOfInterestPoint(HSpace::Space space, HStatus* st) const
{
    CAMERA_OR(HPoint());
    HMatrix m = cameraFrame(c, space);
    // The interest point lies centerOfInterest units ahead of the eye, defaulting to 5 when the
    // value cannot be read.
    double coi = cameraNumber(c, "centerOfInterest", 5.0);
    return HPoint(m[3][0], m[3][1], m[3][2]) + (-row(m, 2)) * coi;
}

HStatus HFnCamera::setCenterOfInterestPoint(const HPoint& point, HSpace::Space space)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (shouldFail("HFnCamera::setCenterOfInterestPoint") || !c) return HStatus::statusFailure;
    Node* t = dagParent(c->self());
    HPoint target = space == HSpace::spaceWorld ? HPoint(point.x, point.y, point.z)
                                                : HPoint(point.x, point.y, point.z) * worldMatrix(dagParent(t));
    HMatrix w = worldMatrix(c->self());
    HPoint eye(w[3][0], w[3][1], w[3][2]);
    HVector dir = target - eye;
    double distance = dir.length();
    // A target at the eye gives zero distance, from which no direction can be formed, so it is
    // refused.
    if (!(distance > 0.0) || !std::isfinite(distance)) return HStatus::statusInvalidParameter;
    // The eye stays put and the camera is re-aimed at the target, using the current up row as hint
    // so roll stays close. The distance then becomes centerOfInterest.
    if (!placeCamera(c, eye, dir, row(w, 1))) return HStatus::statusFailure;
    setCameraNumber(c, "centerOfInterest", distance);
    return HStatus::statusSuccess;
}

double HFnCamera::centerOfInterest(HStatus* st) const
{
    CAMERA_OR(0.0);
    return cameraNumber(c, "centerOfInterest", 5.0);
}

HStatus HFnCamera::setCenterOfInterest(double distance)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (!c || !(distance > 0.0) || !std::isfinite(distance)) return HStatus::statusInvalidParameter;
    return setCameraNumber(c, "centerOfInterest", distance) ? HStatus::statusSuccess : HStatus::statusFailure;
}

HStatus HFnCamera::set(const HPoint& eye, const HVector& viewDirection, const HVector& up, double hfov, double aspect)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (shouldFail("HFnCamera::set") || !c) return HStatus::statusFailure;
    // The pi bound keeps tan(hfov/2) positive and finite when setHorizontalFieldOfView derives the
    // focal length.
    if (!(hfov > 0.0 && hfov < kPi) || !(aspect > 0.0) || !std::isfinite(aspect) || !finite(viewDirection) ||
        !(viewDirection.length() > 0.0))
        return HStatus::statusInvalidParameter;
    // placeCamera also refuses a non-finite eye, which is reported here as InvalidParameter.
    if (!placeCamera(c, eye, viewDirection, up)) return HStatus::statusInvalidParameter;
    // The field of view goes into focalLength and the aspect into verticalFilmAperture, while the
    // horizontal aperture is left as it is.
    setHorizontalFieldOfView(hfov);
    setAspectRatio(aspect);
    return HStatus::statusSuccess;
}

double HFnCamera::horizontalFieldOfView(HStatus* st) const
{
    CAMERA_OR(0.0);
    double hfa = cameraNumber(c, "horizontalFilmAperture", 1.41732), fl = cameraNumber(c, "focalLength", 35.0);
    // With the defaults, 1.41732·12.7/35 ≈ 0.514, so the angle is 2·atan(0.514) ≈ 0.95 rad.
    return 2.0 * std::atan(hfa * 12.7 / fl);
}

HStatus HFnCamera::setHorizontalFieldOfView(double angle)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (!c || !(angle > 0.0 && angle < kPi)) return HStatus::statusInvalidParameter;
    double hfa = cameraNumber(c, "horizontalFilmAperture", 1.41732);
    // This inverts horizontalFieldOfView with the horizontal aperture held fixed, e.g. 0.95 rad
    // with the default aperture gives a focal length of about 35.
    return setCameraNumber(c, "focalLength", hfa * 12.7 / std::tan(angle * 0.5)) ? HStatus::statusSuccess
                                                                                 : HStatus::statusFailure;
}

double HFnCamera::verticalFieldOfView(HStatus* st) const
{
    CAMERA_OR(0.0);
    double vfa = cameraNumber(c, "verticalFilmAperture", 0.94488), fl = cameraNumber(c, "focalLength", 35.0);
    // With the defaults, 0.94488·12.7/35 ≈ 0.343, so the angle is 2·atan(0.343) ≈ 0.66 rad.
    return 2.0 * std::atan(vfa * 12.7 / fl);
}

double HFnCamera::aspectRatio(HStatus* st) const
{
    CAMERA_OR(0.0);
    // The defaults give 1.41732/0.94488 = 1.5.
    return cameraNumber(c, "horizontalFilmAperture", 1.41732) / cameraNumber(c, "verticalFilmAperture", 0.94488);
}

HStatus HFnCamera::setAspectRatio(double aspect)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (!c || !(aspect > 0.0) || !std::isfinite(aspect)) return HStatus::statusInvalidParameter;
    double hfa = cameraNumber(c, "horizontalFilmAperture", 1.41732);
    // The aspect is met by changing only the vertical aperture, e.g. aspect 2 with the default
    // 1.41732 sets 0.70866, so the horizontal field of view is unchanged.
    return setCameraNumber(c, "verticalFilmAperture", hfa / aspect) ? HStatus::statusSuccess : HStatus::statusFailure;
}

double HFnCamera::focalLength(HStatus* st) const
{
    CAMERA_OR(0.0);
    return cameraNumber(c, "focalLength", 35.0);
}

HStatus HFnCamera::setFocalLength(double v)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (!c || !(v > 0.0) || !std::isfinite(v)) return HStatus::statusInvalidParameter;
    return setCameraNumber(c, "focalLength", v) ? HStatus::statusSuccess : HStatus::statusFailure;
}

double HFnCamera::nearClippingPlane(HStatus* st) const
{
    CAMERA_OR(0.0);
    return cameraNumber(c, "nearClipPlane", 0.1);
}

HStatus HFnCamera::setNearClippingPlane(double v)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (!c || !(v > 0.0) || !std::isfinite(v)) return HStatus::statusInvalidParameter;
    return setCameraNumber(c, "nearClipPlane", v) ? HStatus::statusSuccess : HStatus::statusFailure;
}

double HFnCamera::farClippingPlane(HStatus* st) const
{
    CAMERA_OR(0.0);
    return cameraNumber(c, "farClipPlane", 10000.0);
}

HStatus HFnCamera::setFarClippingPlane(double v)
{
    CameraShapeNode* c = cameraOf(m_object);
    if (shouldFail("HFnCamera::setFarClippingPlane") || !c || !(v > 0.0) || !std::isfinite(v))
        return HStatus::statusInvalidParameter;
    return setCameraNumber(c, "farClipPlane", v) ? HStatus::statusSuccess : HStatus::statusFailure;
}

bool HFnCamera::isOrtho(HStatus* st) const
{
    CAMERA_OR(false);
    // Any nonzero stored value counts as orthographic, and an unreadable value means perspective.
    return cameraNumber(c, "orthographic", 0.0) != 0.0;
}

// ---------------------------------------------------------------------------
// Components

HFnComponent::HFnComponent(const HObject& component, HStatus* st)
{
    setStatus(st, setObject(component));
}

HFn::Type HFnComponent::type() const
{
    return HFn::typeComponent546;
}

int HFnComponent::elementCount(HStatus* st) const
{
    ComponentRecord* c = componentOf(m_object);
    setStatus(st, c ? HStatus::statusSuccess : HStatus::statusFailure);
    if (!c) return 0;
    // A complete component with no stored count (-1 or 0) reports 0, and its element list is
    // ignored while it is complete.
    if (c->complete) return c->completeCount > 0 ? c->completeCount : 0;
    return static_cast<int>(c->elements.size());
}

bool HFnComponent::isEmpty(HStatus* st) const
{
    ComponentRecord* c = componentOf(m_object);
    setStatus(st, c ? HStatus::statusSuccess : HStatus::statusFailure);
    // A complete component is never empty, even with a count of 0, while a missing record counts
    // as empty.
    return !c || (!c->complete && c->elements.empty());
}

bool HFnComponent::isComplete(HStatus* st) const
{
    ComponentRecord* c = componentOf(m_object);
    setStatus(st, c ? HStatus::statusSuccess : HStatus::statusFailure);
    return c && c->complete;
}

HStatus HFnComponent::setComplete(bool complete)
{
    ComponentRecord* c = componentOf(m_object);
    if (shouldFail("HFnComponent::setComplete") || !c) return HStatus::statusFailure;
    c->complete = complete;
    // Clearing completeness also drops the count, so a later setComplete(true) without
    // setCompleteData makes elementCount report 0.
    if (!complete) c->completeCount = -1;
    return HStatus::statusSuccess;
}

HFn::Type HFnComponent::componentType(HStatus* st) const
{
    ComponentRecord* c = componentOf(m_object);
    setStatus(st, c ? HStatus::statusSuccess : HStatus::statusFailure);
    return c ? c->type : HFn::typeNone;
}

HFnSingleIndexedComponent::HFnSingleIndexedComponent(const HObject& component, HStatus* st)
{
    setStatus(st, setObject(component));
}

HObject HFnSingleIndexedComponent::create(HFn::Type componentType, HStatus* st)
{
    HObject c = shouldFail("HFnSingleIndexedComponent::create") ? HObject() : makeComponent(componentType);
    // A null result from either shouldFail or makeComponent gives InvalidParameter and leaves
    // m_object unchanged.
    if (c.isNull()) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HObject();
    }
    m_object = c;
    setStatus(st, HStatus::statusSuccess);
    return c;
}

HStatus HFnSingleIndexedComponent::addElement(int element)
{
    ComponentRecord* c = componentOf(m_object);
    if (shouldFail("HFnSingleIndexedComponent::addElement") || !c || element < 0)
        return HStatus::statusInvalidParameter;
    // Elements are appended without sorting or merging duplicates, and the list is kept even while
    // the component is complete.
    c->elements.push_back(element);
    return HStatus::statusSuccess;
}

HStatus HFnSingleIndexedComponent::addElements(const HIntArray& elements)
{
    ComponentRecord* c = componentOf(m_object);
    if (shouldFail("HFnSingleIndexedComponent::addElements") || !c) return HStatus::statusInvalidParameter;
    // Every value is checked before any is appended, so one negative value adds none.
    for (int e : elements)
        if (e < 0) return HStatus::statusInvalidParameter;
    c->elements.insert(c->elements.end(), elements.begin(), elements.end());
    return HStatus::statusSuccess;
}

int HFnSingleIndexedComponent::element(int index, HStatus* st) const
{
    ComponentRecord* c = componentOf(m_object);
    // Only the stored element list is indexed, so a complete component with an empty list refuses
    // every index.
    if (!c || index < 0 || static_cast<size_t>(index) >= c->elements.size()) {
        setStatus(st, HStatus::statusInvalidParameter);
        return -1;
    }
    setStatus(st, HStatus::statusSuccess);
    return c->elements[static_cast<size_t>(index)];
}

HStatus HFnSingleIndexedComponent::getElements(HIntArray& elements) const
{
    ComponentRecord* c = componentOf(m_object);
    if (!c) return HStatus::statusFailure;
    // Returns the record's resolved list, whereas element() reads the stored list directly.
    elements.vector() = c->resolved(nullptr);
    return HStatus::statusSuccess;
}

HStatus HFnSingleIndexedComponent::setCompleteData(int numElements)
{
    ComponentRecord* c = componentOf(m_object);
    if (!c || numElements < 0) return HStatus::statusInvalidParameter;
    // Marks the component complete and stores the count, leaving the explicit list as it was.
    c->complete = true;
    c->completeCount = numElements;
    return HStatus::statusSuccess;
}

HStatus HFnSingleIndexedComponent::getCompleteData(int& numElements) const
{
    ComponentRecord* c = componentOf(m_object);
    // Only a complete component has a count to report; an incomplete one gives Failure.
    if (!c || !c->complete) return HStatus::statusFailure;
    numElements = c->completeCount;
    return HStatus::statusSuccess;
}
