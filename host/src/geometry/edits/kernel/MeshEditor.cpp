#include "geometry/edits/kernel/MeshEditor.h"

#include "geometry/FaceTree.h"
#include "geometry/edits/kernel/Renumbering.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace hevra::geometry {

int FaceLoop::find(int v) const
{
    for (int k = 0; k < size(); ++k)
        if (verts[static_cast<size_t>(k)] == v) return k;
    return -1;
}

FaceLoop FaceLoop::shaped(const FaceLoop& like)
{
    FaceLoop out;
    out.uvs.resize(like.uvs.size());
    out.colors.resize(like.colors.size());
    return out;
}

void FaceLoop::append(const FaceLoop& from, int k, int edge)
{
    verts.push_back(from.verts[static_cast<size_t>(k)]);
    edges.push_back(edge);
    for (size_t s = 0; s < uvs.size(); ++s) uvs[s].push_back(from.uvs[s][static_cast<size_t>(k)]);
    for (size_t s = 0; s < colors.size(); ++s) {
        const float* c = from.colors[s].data() + 4 * k;
        colors[s].insert(colors[s].end(), c, c + 4);
    }
}

void FaceLoop::erase(int k)
{
    verts.erase(verts.begin() + k);
    edges.erase(edges.begin() + k);
    for (auto& ids : uvs) ids.erase(ids.begin() + k);
    for (auto& c : colors) c.erase(c.begin() + 4 * k, c.begin() + 4 * k + 4);
}

std::size_t FaceLoop::bytes() const
{
    std::size_t b = sizeof(FaceLoop) + (verts.size() + edges.size()) * sizeof(int);
    for (const auto& ids : uvs) b += sizeof(ids) + ids.size() * sizeof(int);
    for (const auto& c : colors) b += sizeof(c) + c.size() * sizeof(float);
    return b;
}

std::size_t MeshSide::bytes() const
{
    std::size_t b = sizeof(MeshSide) + uvCount.size() * sizeof(int) +
                    (goneV.size() + goneE.size() + goneF.size()) * sizeof(int) + points.size() * sizeof(points[0]) +
                    edges.size() * sizeof(edges[0]) + (faceSlots.size() + layout.size()) * sizeof(int);
    for (const auto& t : uvTail) b += sizeof(t) + t.size() * sizeof(float);
    for (const auto& f : faces) b += sizeof(int) + f.second.bytes();
    for (const auto& g : groups) b += sizeof(g) + g.faces.size() * sizeof(int);
    return b;
}

namespace {

// Face f of the mesh as a loop.
FaceLoop loopOf(const Mesh& mesh, int f)
{
    FaceLoop loop;
    const int n = mesh.faceSize(f), s = mesh.faceOffset(f);
    loop.verts.assign(mesh.faceVertices(f), mesh.faceVertices(f) + n);
    loop.edges.assign(mesh.faceEdges(f), mesh.faceEdges(f) + n);
    for (int i = 0; i < mesh.numUVSets(); ++i) {
        const std::vector<int>& ids = mesh.uvSet(i).faceVertexUV;
        loop.uvs.emplace_back(ids.begin() + s, ids.begin() + s + n);
    }
    for (int i = 0; i < mesh.numColorSets(); ++i) {
        const std::vector<float>& rgba = mesh.colorSet(i).rgba;
        loop.colors.emplace_back(rgba.begin() + 4 * s, rgba.begin() + 4 * (s + n));
    }
    return loop;
}

// Makes `n` slots from `first` on holes.
void clearSlots(Mesh& mesh, size_t first, size_t n)
{
    std::vector<int>& fverts = MeshAccess::faceVertices(mesh);
    std::vector<int>& fedges = MeshAccess::faceEdges(mesh);
    std::fill(fverts.begin() + static_cast<long>(first), fverts.begin() + static_cast<long>(first + n), -1);
    std::fill(fedges.begin() + static_cast<long>(first), fedges.begin() + static_cast<long>(first + n), -1);
    for (UVSet& set : MeshAccess::uvSets(mesh)) {
        auto at = set.faceVertexUV.begin() + static_cast<long>(first);
        std::fill(at, at + static_cast<long>(n), -1);
    }
    for (ColorSet& set : MeshAccess::colorSets(mesh)) {
        auto at = set.rgba.begin() + 4 * static_cast<long>(first);
        std::fill(at, at + 4 * static_cast<long>(n), -1.0f);
    }
}

// Gives every per face-vertex table `slots` slots (new ones holes).
void resizeSlots(Mesh& mesh, size_t slots)
{
    MeshAccess::faceVertices(mesh).resize(slots, -1);
    MeshAccess::faceEdges(mesh).resize(slots, -1);
    for (UVSet& set : MeshAccess::uvSets(mesh)) set.faceVertexUV.resize(slots, -1);
    for (ColorSet& set : MeshAccess::colorSets(mesh)) set.rgba.resize(4 * slots, -1.0f);
}

// Writes a face's loop into the tables from slot `out` on.
void writeLoop(Mesh& mesh, const FaceLoop& loop, size_t out)
{
    const long at = static_cast<long>(out);
    std::copy(loop.verts.begin(), loop.verts.end(), MeshAccess::faceVertices(mesh).begin() + at);
    std::copy(loop.edges.begin(), loop.edges.end(), MeshAccess::faceEdges(mesh).begin() + at);
    std::vector<UVSet>& sets = MeshAccess::uvSets(mesh);
    for (size_t s = 0; s < sets.size(); ++s)
        std::copy(loop.uvs[s].begin(), loop.uvs[s].end(), sets[s].faceVertexUV.begin() + at);
    std::vector<ColorSet>& colors = MeshAccess::colorSets(mesh);
    for (size_t s = 0; s < colors.size(); ++s)
        std::copy(loop.colors[s].begin(), loop.colors[s].end(), colors[s].rgba.begin() + 4 * at);
}

// Runs of an adjacency table being brought up to date: each key touched
// gets a working copy of its run, written back by write().
class RunEdits {
public:
    explicit RunEdits(IdTable& table) : m_table(table) {}

    void remove(int key, int id)
    {
        std::vector<int>& run = get(key);
        auto it = std::find(run.begin(), run.end(), id);
        if (it != run.end()) run.erase(it);
    }
    void add(int key, int id)
    {
        std::vector<int>& run = get(key);
        run.insert(std::upper_bound(run.begin(), run.end(), id), id);
    }
    // Writes the touched runs back (keys past the table's are added).
    void write()
    {
        for (auto& entry : m_runs) m_table.set(entry.first, entry.second);
        m_runs.clear();
    }

private:
    std::vector<int>& get(int key)
    {
        auto found = m_runs.find(key);
        if (found != m_runs.end()) return found->second;
        std::vector<int>& run = m_runs[key];
        if (key < m_table.keys()) {
            IdRange r = m_table[key];
            run.assign(r.begin(), r.end());
        }
        return run;
    }

    IdTable& m_table;
    std::unordered_map<int, std::vector<int>> m_runs;
};

// The maps of one change from `from` to `to`, element kind by kind.
struct SideMaps {
    IdMap vertices, edges, faces;
    Renumbering v, e, f;

    SideMaps(const MeshSide& from, const MeshSide& to)
        : vertices(from.nV, from.goneV, to.nV, to.goneV),
          edges(from.nE, from.goneE, to.nE, to.goneE),
          faces(from.nF, from.goneF, to.nF, to.goneF),
          v(vertices),
          e(edges),
          f(faces)
    {}
};

// Brings a built adjacency up to date after the change from `from` to `to`:
// the runs of what the `from` side recorded lose it, the tables are
// renumbered in place, and the runs of what the `to` side records gain it.
// False when there is none to keep. Tables whose holes outgrow what they
// hold are packed (a pass paid for by the edits that made the holes).
bool updateAdjacency(Mesh& mesh, const MeshSide& from, const MeshSide& to, const SideMaps& maps)
{
    MeshAdjacency* adj = mesh.editableAdjacency();
    if (!adj) return false;
    RunEdits vertexEdges(adj->vertexEdges), vertexFaces(adj->vertexFaces), edgeFaces(adj->edgeFaces);
    for (const auto& r : from.edges) {
        vertexEdges.remove(r.second.v0, r.first);
        if (r.second.v1 != r.second.v0) vertexEdges.remove(r.second.v1, r.first);
    }
    for (const auto& r : from.faces)
        for (int k = 0; k < r.second.size(); ++k) {
            vertexFaces.remove(r.second.verts[static_cast<size_t>(k)], r.first);
            edgeFaces.remove(r.second.edges[static_cast<size_t>(k)], r.first);
        }
    for (RunEdits* runs : {&vertexEdges, &vertexFaces, &edgeFaces}) runs->write();
    renumberTable(adj->vertexEdges, maps.vertices, maps.e);
    renumberTable(adj->vertexFaces, maps.vertices, maps.f);
    renumberTable(adj->edgeFaces, maps.edges, maps.f);
    for (const auto& r : to.edges) {
        vertexEdges.add(r.second.v0, r.first);
        if (r.second.v1 != r.second.v0) vertexEdges.add(r.second.v1, r.first);
    }
    for (const auto& r : to.faces)
        for (int k = 0; k < r.second.size(); ++k) {
            vertexFaces.add(r.second.verts[static_cast<size_t>(k)], r.first);
            edgeFaces.add(r.second.edges[static_cast<size_t>(k)], r.first);
        }
    for (RunEdits* runs : {&vertexEdges, &vertexFaces, &edgeFaces}) runs->write();
    for (IdTable* t : {&adj->vertexEdges, &adj->vertexFaces, &adj->edgeFaces})
        if (t->holes() >= 64 && t->holes() > t->live) t->pack();
    return true;
}

// Brings the mesh's face tree up to date after the change from `from` to
// `to` (the mesh and its adjacency already changed). False when it is to be
// built again.
bool updateFaceTree(FaceTree& tree, const Mesh& mesh, const MeshSide& from, const MeshSide& to, const SideMaps& maps)
{
    FaceTree::Change change(maps.faces, maps.edges);
    for (const auto& r : from.points)
        if (const int v = maps.vertices[r.first]; v >= 0) change.moved.emplace_back(v, r.second);
    for (const auto& r : to.faces) {
        change.reshaped.push_back(r.first);
        change.edgesOfLoops.insert(change.edgesOfLoops.end(), r.second.edges.begin(), r.second.edges.end());
    }
    for (const auto& r : from.faces)
        for (int e : r.second.edges)
            if (const int now = maps.edges[e]; now >= 0) change.edgesOfLoops.push_back(now);
    return tree.update(mesh, change);
}

// Writes every face again into packed tables (or at the slots of
// `to.layout`): the records of the `to` side, the others from the present
// tables (already in the `to` side's numbering), where their runs are.
// `oldStart` and `oldSize` are the runs of the faces before the change.
void rewriteFaces(Mesh& mesh, const MeshSide& to, const SideMaps& maps, const std::vector<int>& oldStart,
                  const std::vector<int>& oldSize)
{
    std::vector<int>& fverts = MeshAccess::faceVertices(mesh);
    std::vector<int>& fedges = MeshAccess::faceEdges(mesh);
    std::vector<UVSet>& sets = MeshAccess::uvSets(mesh);
    std::vector<ColorSet>& colors = MeshAccess::colorSets(mesh);
    const std::vector<int> oldOf = maps.f.keepsNumbers() ? std::vector<int>() : maps.faces.inverse().table();
    std::vector<int> nStart(static_cast<size_t>(to.nF)), nSize(static_cast<size_t>(to.nF));
    for (int f = 0, r = 0, at = 0; f < to.nF; ++f) {
        int n;
        if (static_cast<size_t>(r) < to.faces.size() && to.faces[static_cast<size_t>(r)].first == f)
            n = to.faces[static_cast<size_t>(r++)].second.size();
        else
            n = oldSize[static_cast<size_t>(oldOf.empty() ? f : oldOf[static_cast<size_t>(f)])];
        nStart[static_cast<size_t>(f)] = to.layout.empty() ? at : to.layout[static_cast<size_t>(f)];
        nSize[static_cast<size_t>(f)] = n;
        at += n;
    }
    const size_t slots = static_cast<size_t>(to.slots);
    std::vector<int> newVerts(slots, -1), newEdges(slots, -1);
    std::vector<std::vector<int>> newUVs(sets.size(), std::vector<int>(slots, -1));
    std::vector<std::vector<float>> newColors(colors.size(), std::vector<float>(4 * slots, -1.0f));
    for (int f = 0, r = 0; f < to.nF; ++f) {
        const long out = nStart[static_cast<size_t>(f)];
        if (static_cast<size_t>(r) < to.faces.size() && to.faces[static_cast<size_t>(r)].first == f) {
            const FaceLoop& loop = to.faces[static_cast<size_t>(r++)].second;
            std::copy(loop.verts.begin(), loop.verts.end(), newVerts.begin() + out);
            std::copy(loop.edges.begin(), loop.edges.end(), newEdges.begin() + out);
            for (size_t s = 0; s < sets.size(); ++s)
                std::copy(loop.uvs[s].begin(), loop.uvs[s].end(), newUVs[s].begin() + out);
            for (size_t s = 0; s < colors.size(); ++s)
                std::copy(loop.colors[s].begin(), loop.colors[s].end(), newColors[s].begin() + 4 * out);
            continue;
        }
        const int o = oldOf.empty() ? f : oldOf[static_cast<size_t>(f)];
        const long in = oldStart[static_cast<size_t>(o)], n = oldSize[static_cast<size_t>(o)];
        std::copy(fverts.begin() + in, fverts.begin() + in + n, newVerts.begin() + out);
        std::copy(fedges.begin() + in, fedges.begin() + in + n, newEdges.begin() + out);
        for (size_t s = 0; s < sets.size(); ++s) {
            const auto& ids = sets[s].faceVertexUV;
            std::copy(ids.begin() + in, ids.begin() + in + n, newUVs[s].begin() + out);
        }
        for (size_t s = 0; s < colors.size(); ++s) {
            const auto& rgba = colors[s].rgba;
            std::copy(rgba.begin() + 4 * in, rgba.begin() + 4 * (in + n), newColors[s].begin() + 4 * out);
        }
    }
    fverts.swap(newVerts);
    fedges.swap(newEdges);
    for (size_t s = 0; s < sets.size(); ++s) sets[s].faceVertexUV.swap(newUVs[s]);
    for (size_t s = 0; s < colors.size(); ++s) colors[s].rgba.swap(newColors[s]);
    MeshAccess::faceStart(mesh).swap(nStart);
    MeshAccess::faceSize(mesh).swap(nSize);
}

}  // namespace

void applyMeshSide(Mesh& mesh, const MeshSide& from, const MeshSide& to, MeshIndexMap* indexMap)
{
    const SideMaps maps(from, to);
    // The face tree is brought up to date, not dropped with what the mesh
    // keeps.
    std::shared_ptr<FaceTree> tree = mesh.takeFaceTree();

    // Points and edges: what stays moves to its new id, the records of the
    // `to` side are written over.
    std::vector<HPoint>& points = MeshAccess::points(mesh);
    moveKept(points, maps.vertices, HPoint());
    for (const auto& r : to.points) points[static_cast<size_t>(r.first)] = r.second;
    std::vector<MeshEdge>& edges = MeshAccess::edges(mesh);
    if (maps.v.keepsNumbers())
        moveKept(edges, maps.edges, MeshEdge());
    else  // moved and given their vertices' new ids in one pass
        moveKept(edges, maps.edges, MeshEdge(), [&](MeshEdge* first, size_t n) { maps.v.applyToEnds(first, n); });
    for (const auto& r : to.edges) edges[static_cast<size_t>(r.first)] = r.second;
    // Every edge whose flag differs has a record on both sides (or goes).
    int& smooth = MeshAccess::smoothEdgeCount(mesh);
    for (const auto& r : from.edges) smooth -= r.second.smooth ? 1 : 0;
    for (const auto& r : to.edges) smooth += r.second.smooth ? 1 : 0;

    // Faces. The runs of the faces recorded on the `from` side become holes
    // and the ids in the other runs are renumbered where they lie; then
    // the runs recorded on the `to` side are written at their slots, or
    // every face is written again when the `to` side packs the tables.
    std::vector<int>& start = MeshAccess::faceStart(mesh);
    std::vector<int>& sizes = MeshAccess::faceSize(mesh);
    if (!to.rewrite)
        for (size_t i = 0; i < from.faces.size(); ++i)
            clearSlots(mesh, static_cast<size_t>(from.faceSlots[i]), from.faces[i].second.verts.size());
    std::vector<int>& fverts = MeshAccess::faceVertices(mesh);
    std::vector<int>& fedges = MeshAccess::faceEdges(mesh);
    maps.v.apply(fverts.data(), fverts.size());
    maps.e.apply(fedges.data(), fedges.size());
    if (to.rewrite) {
        rewriteFaces(mesh, to, maps, start, sizes);
    } else {
        moveKept(start, maps.faces, 0);
        moveKept(sizes, maps.faces, 0);
        resizeSlots(mesh, static_cast<size_t>(to.slots));
        for (size_t i = 0; i < to.faces.size(); ++i) {
            const int f = to.faces[i].first;
            const FaceLoop& loop = to.faces[i].second;
            start[static_cast<size_t>(f)] = to.faceSlots[i];
            sizes[static_cast<size_t>(f)] = loop.size();
            writeLoop(mesh, loop, static_cast<size_t>(to.faceSlots[i]));
        }
    }
    MeshAccess::faceVertexCount(mesh) = to.nFV;
    std::vector<UVSet>& sets = MeshAccess::uvSets(mesh);
    for (size_t s = 0; s < sets.size(); ++s) {
        const int count = to.uvCount[s];
        sets[s].u.resize(static_cast<size_t>(count));
        sets[s].v.resize(static_cast<size_t>(count));
        const std::vector<float>& tail = to.uvTail[s];
        const int tailBase = count - static_cast<int>(tail.size() / 2);
        for (size_t i = 0; i < tail.size() / 2; ++i) {
            sets[s].u[static_cast<size_t>(tailBase) + i] = tail[2 * i];
            sets[s].v[static_cast<size_t>(tailBase) + i] = tail[2 * i + 1];
        }
    }
    if (to.hasGroups) MeshAccess::groups(mesh) = to.groups;
    if (!updateAdjacency(mesh, from, to, maps)) mesh.topologyChanged();
    if (tree && updateFaceTree(*tree, mesh, from, to, maps)) mesh.keepFaceTree(std::move(tree));
    if (indexMap) {
        indexMap->vertices = maps.vertices;
        indexMap->edges = maps.edges;
        indexMap->faces = maps.faces;
    }
}

MeshEditor::MeshEditor(Mesh& mesh)
    : m_mesh(mesh),
      m_nV(mesh.numVertices()),
      m_nE(mesh.numEdges()),
      m_nF(mesh.numFaces()),
      m_newUVs(static_cast<size_t>(mesh.numUVSets()))
{}

bool MeshEditor::tableAnswers()
{
    // Without the adjacency a local edit finds neighbours by a pass over the
    // faces, much cheaper than building the table once, but not when such
    // edits follow each other: after a few the table is built (and then kept
    // up to date by the edits).
    constexpr int kPassesBeforeBuilding = 3;
    int& passes = MeshAccess::editsWithoutAdjacency(m_mesh);
    if (m_mesh.adjacencyIfBuilt()) {
        passes = 0;
        return true;
    }
    if (m_counted) return false;
    m_counted = true;
    if (++passes <= kPassesBeforeBuilding) return false;
    m_mesh.adjacency();
    passes = 0;
    return true;
}

void MeshEditor::prefetch(const std::vector<int>& edges, const std::vector<int>& vertices)
{
    if (tableAnswers()) return;
    std::vector<char> wantE(static_cast<size_t>(m_nE), 0), wantV(static_cast<size_t>(m_nV), 0);
    bool any = false;
    for (int e : edges)
        if (e >= 0 && e < m_nE && !m_edgeFaces.count(e)) {
            wantE[static_cast<size_t>(e)] = 1;
            m_edgeFaces[e];
            any = true;
        }
    for (int v : vertices)
        if (v >= 0 && v < m_nV && !m_vertexFaces.count(v)) {
            wantV[static_cast<size_t>(v)] = 1;
            m_vertexFaces[v];
            any = true;
        }
    if (!any) return;
    const Mesh& mesh = m_mesh;  // read: what the mesh keeps stays
    const std::vector<int>& start = MeshAccess::faceStart(mesh);
    const std::vector<int>& size = MeshAccess::faceSize(mesh);
    const std::vector<int>& fv = MeshAccess::faceVertices(mesh);
    const std::vector<int>& fe = MeshAccess::faceEdges(mesh);
    for (int f = 0; f < m_nF; ++f)
        for (int k = start[static_cast<size_t>(f)], end = k + size[static_cast<size_t>(f)]; k < end; ++k) {
            if (wantE[static_cast<size_t>(fe[static_cast<size_t>(k)])])
                m_edgeFaces[fe[static_cast<size_t>(k)]].push_back(f);
            if (wantV[static_cast<size_t>(fv[static_cast<size_t>(k)])])
                m_vertexFaces[fv[static_cast<size_t>(k)]].push_back(f);
        }
}

std::vector<int> MeshEditor::facesOfEdge(int e)
{
    if (tableAnswers()) return idList(m_mesh.adjacency().facesOfEdge(e));
    if (!m_edgeFaces.count(e)) prefetch({e}, {});
    return m_edgeFaces[e];
}

std::vector<int> MeshEditor::facesOfVertex(int v)
{
    if (tableAnswers()) return idList(m_mesh.adjacency().facesOfVertex(v));
    if (!m_vertexFaces.count(v)) prefetch({}, {v});
    return m_vertexFaces[v];
}

HPoint MeshEditor::point(int v) const
{
    if (v >= m_nV) return m_newPoints[static_cast<size_t>(v - m_nV)];
    auto it = m_points.find(v);
    return it != m_points.end() ? it->second : m_mesh.point(v);
}

void MeshEditor::setPoint(int v, const HPoint& p)
{
    if (v >= m_nV)
        m_newPoints[static_cast<size_t>(v - m_nV)] = p;
    else
        m_points[v] = p;
}

int MeshEditor::addVertex(const HPoint& p, const std::vector<std::pair<int, double>>& from)
{
    // Origins in the mesh before the edit: a new vertex made from new ones
    // takes their origins.
    std::vector<std::pair<int, double>> origin;
    auto add = [&](int v, double w) {
        for (auto& o : origin)
            if (o.first == v) {
                o.second += w;
                return;
            }
        origin.emplace_back(v, w);
    };
    for (const auto& [v, w] : from) {
        if (v < m_nV) {
            add(v, w);
        } else if (v < numVertices()) {
            for (const auto& [u, x] : m_newOrigins[static_cast<size_t>(v - m_nV)]) add(u, w * x);
        }
    }
    m_newPoints.push_back(p);
    m_newOrigins.push_back(std::move(origin));
    return numVertices() - 1;
}

std::vector<std::pair<int, double>> faceWeights(const Mesh& mesh, int face, const HPoint& p)
{
    const int n = mesh.faceSize(face);
    const int* ids = mesh.faceVertices(face);
    std::vector<std::pair<int, double>> out;
    // The face's plane (Newell's normal) and the point's offsets in it.
    HVector normal;
    for (int k = 0; k < n; ++k) {
        const HPoint a = mesh.point(ids[k]), b = mesh.point(ids[(k + 1) % n]);
        normal += HVector((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    const double length = normal.length();
    if (length > 0.0) normal = normal / length;
    std::vector<HVector> s(static_cast<size_t>(n));
    std::vector<double> r(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        HVector d = mesh.point(ids[k]) - p;
        d = d - normal * (d * normal);
        s[static_cast<size_t>(k)] = d;
        r[static_cast<size_t>(k)] = d.length();
    }
    double scale = 0.0;
    for (double x : r) scale = std::max(scale, x);
    const double tiny = scale * 1e-12;
    for (int k = 0; k < n; ++k)
        if (r[static_cast<size_t>(k)] <= tiny) return {{ids[k], 1.0}};
    // tan of half the angle each edge spans seen from the point; on an edge
    // the point lies between its ends.
    std::vector<double> half(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k), j = static_cast<size_t>((k + 1) % n);
        const double cross = (s[i] ^ s[j]) * normal, dot = s[i] * s[j];
        const double denominator = r[i] * r[j] + dot;
        if (std::fabs(cross) <= tiny * scale && dot < 0.0) {
            const double t = r[i] / (r[i] + r[j]);
            return {{ids[k], 1.0 - t}, {ids[(k + 1) % n], t}};
        }
        half[i] = denominator != 0.0 ? cross / denominator : 0.0;
    }
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k), before = static_cast<size_t>((k + n - 1) % n);
        const double w = (half[before] + half[i]) / r[i];
        out.emplace_back(ids[k], w);
        sum += w;
    }
    if (!(std::fabs(sum) > 0.0) || !std::isfinite(sum)) {
        // A point the face does not surround usably: nearer vertices weigh more.
        out.clear();
        sum = 0.0;
        for (int k = 0; k < n; ++k) {
            const double w = 1.0 / (r[static_cast<size_t>(k)] * r[static_cast<size_t>(k)]);
            out.emplace_back(ids[k], w);
            sum += w;
        }
    }
    for (auto& o : out) o.second /= sum;
    return out;
}

MeshEdge MeshEditor::edge(int e) const
{
    if (e >= m_nE) return m_newEdges[static_cast<size_t>(e - m_nE)];
    auto it = m_edges.find(e);
    return it != m_edges.end() ? it->second : m_mesh.edge(e);
}

void MeshEditor::setEdge(int e, const MeshEdge& record)
{
    if (e >= m_nE)
        m_newEdges[static_cast<size_t>(e - m_nE)] = record;
    else
        m_edges[e] = record;
}

int MeshEditor::addEdge(int v0, int v1, bool smooth)
{
    m_newEdges.push_back(MeshEdge{v0, v1, smooth});
    return numEdges() - 1;
}

const FaceLoop& MeshEditor::face(int f)
{
    if (f >= m_nF) return m_newFaces[static_cast<size_t>(f - m_nF)];
    auto it = m_faces.find(f);
    if (it != m_faces.end()) return it->second;
    return m_faces.emplace(f, loopOf(m_mesh, f)).first->second;
}

FaceLoop& MeshEditor::editFace(int f)
{
    face(f);
    if (f >= m_nF) return m_newFaces[static_cast<size_t>(f - m_nF)];
    m_dirtyFaces.insert(f);
    return m_faces[f];
}

int MeshEditor::addFace(FaceLoop loop)
{
    m_newFaces.push_back(std::move(loop));
    return numFaces() - 1;
}

int MeshEditor::addUV(int set, float u, float v)
{
    std::vector<float>& tail = m_newUVs[static_cast<size_t>(set)];
    tail.push_back(u);
    tail.push_back(v);
    return static_cast<int>(m_mesh.uvSet(set).u.size() + tail.size() / 2) - 1;
}

std::pair<float, float> MeshEditor::uv(int set, int id) const
{
    const UVSet& s = m_mesh.uvSet(set);
    if (id < static_cast<int>(s.u.size())) return {s.u[static_cast<size_t>(id)], s.v[static_cast<size_t>(id)]};
    const std::vector<float>& tail = m_newUVs[static_cast<size_t>(set)];
    const size_t i = static_cast<size_t>(id) - s.u.size();
    return {tail[2 * i], tail[2 * i + 1]};
}

namespace {

std::vector<int> sorted(const std::unordered_set<int>& ids)
{
    std::vector<int> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Working id to the id after the commit: kept old ids close the gaps of the
// removed ones, new ids follow the kept ones.
int renumber(int id, int oldCount, const std::vector<int>& gone)
{
    if (id >= oldCount) return id - static_cast<int>(gone.size());
    return id - static_cast<int>(std::lower_bound(gone.begin(), gone.end(), id) - gone.begin());
}

// The ids after the commit of an edit's working ids, told by the side
// before it (its counts and what goes).
struct Numbering {
    const MeshSide& before;

    int vertex(int v) const { return renumber(v, before.nV, before.goneV); }
    int edge(int e) const { return renumber(e, before.nE, before.goneE); }
    int face(int f) const { return renumber(f, before.nF, before.goneF); }
    MeshEdge edgeRecord(MeshEdge e) const
    {
        e.v0 = vertex(e.v0);
        e.v1 = vertex(e.v1);
        return e;
    }
    FaceLoop faceRecord(FaceLoop loop) const
    {
        for (int& v : loop.verts) v = vertex(v);
        for (int& e : loop.edges) e = edge(e);
        return loop;
    }
};

bool untouchedFaceUsesGone(std::string* error, int f)
{
    return editFailed(error, "internal: untouched face " + std::to_string(f) + " uses a removed element");
}

bool edgeKeepsGone(std::string* error, int e)
{
    return editFailed(error, "internal: edge " + std::to_string(e) + " keeps a removed vertex");
}

// The undo data of a commit: its two sides, applied one way or the other.
struct SideUndo : MeshUndo {
    std::shared_ptr<MeshSide> before, after;

    SideUndo(std::shared_ptr<MeshSide> b, std::shared_ptr<MeshSide> a) : before(std::move(b)), after(std::move(a)) {}
    void revert(Mesh& mesh) const override { applyMeshSide(mesh, *after, *before, nullptr); }
    void reapply(Mesh& mesh) const override { applyMeshSide(mesh, *before, *after, nullptr); }
    std::size_t bytes() const override { return sizeof(*this) + before->bytes() + after->bytes(); }
};

}  // namespace

bool MeshEditor::topologyChanged() const
{
    if (!m_newPoints.empty() || !m_newEdges.empty() || !m_newFaces.empty() || !m_goneV.empty() || !m_goneE.empty() ||
        !m_goneF.empty())
        return true;
    for (const auto& e : m_edges) {
        const MeshEdge& old = m_mesh.edge(e.first);
        if (e.second.v0 != old.v0 || e.second.v1 != old.v1) return true;
    }
    for (int f : m_dirtyFaces) {
        const FaceLoop& loop = m_faces.at(f);
        const int n = m_mesh.faceSize(f);
        if (loop.size() != n || !std::equal(loop.verts.begin(), loop.verts.end(), m_mesh.faceVertices(f)) ||
            !std::equal(loop.edges.begin(), loop.edges.end(), m_mesh.faceEdges(f)))
            return true;
    }
    return false;
}

const Around& MeshEditor::knowAround(Around around)
{
    m_around = std::move(around);
    m_knowsAround = true;
    return m_around;
}

bool MeshEditor::aroundHoldsWhatGoes() const
{
    if (!m_knowsAround) return false;
    for (int v : m_goneV)
        if (!m_around.vertices.count(v)) return false;
    for (int e : m_goneE)
        if (!std::binary_search(m_around.edges.begin(), m_around.edges.end(), e)) return false;
    return true;
}

// The commit, phase by phase. Each phase reads the editor and the mesh as
// the edit left them; only write() changes the mesh.
bool MeshEditor::commit(MeshChange& out, std::string* error)
{
    if (!checkTouched(error) || !checkUntouched(error)) return false;
    auto before = std::make_shared<MeshSide>();
    auto after = std::make_shared<MeshSide>();
    recordBefore(*before);
    const std::vector<int> oldOf = numberAfter(*before, *after);
    placeFaces(oldOf, *before, *after);
    followGroups(*before, *after);
    write(*before, *after, out);
    out.undo = std::make_unique<SideUndo>(std::move(before), std::move(after));
    return true;
}

// Check what is touched: removals name old elements only, and every face
// that stays and was touched, and every new one, is a proper loop.
bool MeshEditor::checkTouched(std::string* error) const
{
    for (int v : m_goneV)
        if (v >= m_nV) return editFailed(error, "internal: a new vertex was removed");
    for (int e : m_goneE)
        if (e >= m_nE) return editFailed(error, "internal: a new edge was removed");
    for (int f : m_goneF)
        if (f >= m_nF) return editFailed(error, "internal: a new face was removed");
    for (int f : m_dirtyFaces)
        if (!m_goneF.count(f) && !checkLoop(f, m_faces.at(f), error)) return false;
    for (size_t i = 0; i < m_newFaces.size(); ++i)
        if (!checkLoop(m_nF + static_cast<int>(i), m_newFaces[i], error)) return false;
    return true;
}

bool MeshEditor::checkLoop(int f, const FaceLoop& loop, std::string* error) const
{
    const int n = loop.size();
    const size_t sets = static_cast<size_t>(m_mesh.numUVSets());
    auto bad = [&](const std::string& what) { return editFailed(error, "internal: face " + std::to_string(f) + what); };
    if (n < 3)
        return editFailed(error, "The edit would leave face " + std::to_string(f) + " with fewer than 3 vertices.");
    if (static_cast<int>(loop.edges.size()) != n || loop.uvs.size() != sets) return bad(" has inconsistent tables");
    std::vector<int> vs(loop.verts);
    std::sort(vs.begin(), vs.end());
    if (std::adjacent_find(vs.begin(), vs.end()) != vs.end())
        return editFailed(error, "The edit would make face " + std::to_string(f) + " use a vertex twice.");
    for (int k = 0; k < n; ++k) {
        const int a = loop.verts[static_cast<size_t>(k)], b = loop.verts[static_cast<size_t>(loop.next(k))];
        const int e = loop.edges[static_cast<size_t>(k)];
        if (a < 0 || a >= numVertices() || m_goneV.count(a) || e < 0 || e >= numEdges() || m_goneE.count(e))
            return bad(" uses a removed element");
        const MeshEdge me = edge(e);
        if (!((me.v0 == a && me.v1 == b) || (me.v0 == b && me.v1 == a)))
            return bad(" edge " + std::to_string(e) + " does not join its vertices");
        for (size_t s = 0; s < sets; ++s)
            if (static_cast<int>(loop.uvs[s].size()) != n) return bad(" uv ids");
        if (static_cast<int>(loop.colors.size()) != m_mesh.numColorSets()) return bad(" colour sets");
        for (const auto& c : loop.colors)
            if (c.size() != 4 * static_cast<size_t>(n)) return bad(" colours");
    }
    return true;
}

// Check what is not touched: no face or edge the edit leaves as it was may
// use what goes. Looked up around what goes in the adjacency when it is
// built, else among what knowAround named, else in one pass over the mesh.
bool MeshEditor::checkUntouched(std::string* error) const
{
    if (m_goneV.empty() && m_goneE.empty()) return true;
    bool ok;
    if (const MeshAdjacency* adj = m_mesh.adjacencyIfBuilt())
        ok = untouchedByAdjacency(*adj, error);
    else if (aroundHoldsWhatGoes())
        ok = untouchedAround(error);
    else
        ok = untouchedByPass(error);
    if (!ok) return false;
    // Changed edges are checked in their new form.
    for (const auto& changed : m_edges)
        if (!m_goneE.count(changed.first) && (m_goneV.count(changed.second.v0) || m_goneV.count(changed.second.v1)))
            return edgeKeepsGone(error, changed.first);
    return true;
}

bool MeshEditor::untouchedByAdjacency(const MeshAdjacency& adj, std::string* error) const
{
    auto untouched = [&](int f) { return !m_goneF.count(f) && !m_dirtyFaces.count(f); };
    for (int v : m_goneV) {
        for (int f : adj.facesOfVertex(v))
            if (untouched(f)) return untouchedFaceUsesGone(error, f);
        for (int e : adj.edgesOfVertex(v))
            if (!m_goneE.count(e) && !m_edges.count(e)) return edgeKeepsGone(error, e);
    }
    for (int e : m_goneE)
        for (int f : adj.facesOfEdge(e))
            if (untouched(f)) return untouchedFaceUsesGone(error, f);
    return true;
}

// What would still use a removed element touches one of the vertices the
// edit looked around.
bool MeshEditor::untouchedAround(std::string* error) const
{
    for (int f : m_around.faces) {
        if (m_goneF.count(f) || m_dirtyFaces.count(f)) continue;
        const int* fv = m_mesh.faceVertices(f);
        const int* fe = m_mesh.faceEdges(f);
        for (int k = 0, n = m_mesh.faceSize(f); k < n; ++k)
            if (m_goneV.count(fv[k]) || m_goneE.count(fe[k])) return untouchedFaceUsesGone(error, f);
    }
    for (int e : m_around.edges) {
        const MeshEdge& me = m_mesh.edge(e);
        if (!m_goneE.count(e) && !m_edges.count(e) && (m_goneV.count(me.v0) || m_goneV.count(me.v1)))
            return edgeKeepsGone(error, e);
    }
    return true;
}

bool MeshEditor::untouchedByPass(std::string* error) const
{
    std::vector<char> goneV(static_cast<size_t>(m_nV), 0), skipE(static_cast<size_t>(m_nE), 0),
        skipF(static_cast<size_t>(m_nF), 0);
    for (int v : m_goneV) goneV[static_cast<size_t>(v)] = 1;
    for (int e : m_goneE) skipE[static_cast<size_t>(e)] = 1;
    for (int f : m_goneF) skipF[static_cast<size_t>(f)] = 1;
    for (int f : m_dirtyFaces) skipF[static_cast<size_t>(f)] = 1;
    const Mesh& mesh = m_mesh;  // read: what the mesh keeps stays
    const std::vector<int>& start = MeshAccess::faceStart(mesh);
    const std::vector<int>& size = MeshAccess::faceSize(mesh);
    const std::vector<int>& fv = MeshAccess::faceVertices(mesh);
    const std::vector<int>& fe = MeshAccess::faceEdges(mesh);
    for (int f = 0; f < m_nF; ++f) {
        if (skipF[static_cast<size_t>(f)]) continue;
        for (int k = start[static_cast<size_t>(f)], end = k + size[static_cast<size_t>(f)]; k < end; ++k)
            if (goneV[static_cast<size_t>(fv[static_cast<size_t>(k)])] ||
                skipE[static_cast<size_t>(fe[static_cast<size_t>(k)])])
                return untouchedFaceUsesGone(error, f);
    }
    // Edges that go or change are not looked at as they are.
    for (const auto& changed : m_edges) skipE[static_cast<size_t>(changed.first)] = 1;
    for (int e = 0; e < m_nE; ++e) {
        const MeshEdge& me = m_mesh.edge(e);
        if (!skipE[static_cast<size_t>(e)] && (goneV[static_cast<size_t>(me.v0)] || goneV[static_cast<size_t>(me.v1)]))
            return edgeKeepsGone(error, e);
    }
    return true;
}

// Record the before: the counts, what goes, and the old records of what goes
// or changes, with the slots of the faces.
void MeshEditor::recordBefore(MeshSide& b) const
{
    b.nV = m_nV;
    b.nE = m_nE;
    b.nF = m_nF;
    b.goneV = sorted(m_goneV);
    b.goneE = sorted(m_goneE);
    b.goneF = sorted(m_goneF);
    for (int s = 0; s < m_mesh.numUVSets(); ++s) {
        b.uvCount.push_back(static_cast<int>(m_mesh.uvSet(s).u.size()));
        b.uvTail.emplace_back();
    }
    std::unordered_set<int> vIds(m_goneV);
    for (const auto& p : m_points) vIds.insert(p.first);
    for (int v : sorted(vIds)) b.points.emplace_back(v, m_mesh.point(v));
    std::unordered_set<int> eIds(m_goneE);
    for (const auto& e : m_edges) eIds.insert(e.first);
    for (int e : sorted(eIds)) b.edges.emplace_back(e, m_mesh.edge(e));
    std::unordered_set<int> fIds(m_goneF);
    for (int f : m_dirtyFaces) fIds.insert(f);
    for (int f : sorted(fIds)) b.faces.emplace_back(f, loopOf(m_mesh, f));
    b.nFV = m_mesh.numFaceVertices();
    b.slots = m_mesh.numFaceVertexSlots();
    for (const auto& r : b.faces) b.faceSlots.push_back(m_mesh.faceOffset(r.first));
}

// Number: the counts after the edit, its new ids, and the new records of
// what changes or comes in the numbering after it. Faces lie in ascending
// order on both sides: kept ids keep their order and new faces follow them.
// Returns the id before the edit of each face record (-1: new).
std::vector<int> MeshEditor::numberAfter(const MeshSide& b, MeshSide& a) const
{
    const Numbering to{b};
    a.nV = numVertices() - static_cast<int>(b.goneV.size());
    a.nE = numEdges() - static_cast<int>(b.goneE.size());
    a.nF = numFaces() - static_cast<int>(b.goneF.size());
    for (int i = a.nV - static_cast<int>(m_newPoints.size()); i < a.nV; ++i) a.goneV.push_back(i);
    for (int i = a.nE - static_cast<int>(m_newEdges.size()); i < a.nE; ++i) a.goneE.push_back(i);
    for (int i = a.nF - static_cast<int>(m_newFaces.size()); i < a.nF; ++i) a.goneF.push_back(i);
    for (size_t s = 0; s < m_newUVs.size(); ++s) {
        a.uvCount.push_back(b.uvCount[s] + static_cast<int>(m_newUVs[s].size() / 2));
        a.uvTail.push_back(m_newUVs[s]);
    }
    auto byId = [](const auto& x, const auto& y) { return x.first < y.first; };
    for (const auto& p : m_points)
        if (!m_goneV.count(p.first)) a.points.emplace_back(to.vertex(p.first), p.second);
    for (size_t i = 0; i < m_newPoints.size(); ++i)
        a.points.emplace_back(to.vertex(m_nV + static_cast<int>(i)), m_newPoints[i]);
    std::sort(a.points.begin(), a.points.end(), byId);
    // Kept edges whose vertices are renumbered are rewritten by the pass itself.
    for (const auto& e : m_edges)
        if (!m_goneE.count(e.first)) a.edges.emplace_back(to.edge(e.first), to.edgeRecord(e.second));
    for (size_t i = 0; i < m_newEdges.size(); ++i)
        a.edges.emplace_back(to.edge(m_nE + static_cast<int>(i)), to.edgeRecord(m_newEdges[i]));
    std::sort(a.edges.begin(), a.edges.end(), byId);
    std::vector<int> oldOf;
    for (int f : sorted(m_dirtyFaces))
        if (!m_goneF.count(f)) {
            a.faces.emplace_back(to.face(f), to.faceRecord(m_faces.at(f)));
            oldOf.push_back(f);
        }
    for (size_t i = 0; i < m_newFaces.size(); ++i) {
        a.faces.emplace_back(to.face(m_nF + static_cast<int>(i)), to.faceRecord(m_newFaces[i]));
        oldOf.push_back(-1);
    }
    return oldOf;
}

// Face slots: the faces are written in place. A face that does not grow
// keeps its slots, one that grows and every new face go to the end of the
// tables, and the slots of faces that go become holes. Once the holes would
// outnumber the face-vertices every face is written again, packed (the side
// before keeps its layout to go back to).
void MeshEditor::placeFaces(const std::vector<int>& oldOf, MeshSide& b, MeshSide& a) const
{
    a.nFV = b.nFV;
    for (const auto& r : b.faces) a.nFV -= r.second.size();
    for (const auto& r : a.faces) a.nFV += r.second.size();
    int slots = b.slots;
    for (size_t i = 0; i < a.faces.size(); ++i) {
        const int f = oldOf[i], n = a.faces[i].second.size();
        if (f >= 0 && n <= m_mesh.faceSize(f)) {
            a.faceSlots.push_back(m_mesh.faceOffset(f));
        } else {
            a.faceSlots.push_back(slots);
            slots += n;
        }
    }
    a.slots = slots;
    const int holes = a.slots - a.nFV;
    if (holes >= 64 && holes > a.nFV) {
        a.rewrite = b.rewrite = true;
        a.faceSlots.clear();
        a.slots = a.nFV;
        if (!m_mesh.isPacked()) b.layout = MeshAccess::faceStart(std::as_const(m_mesh));
    }
}

// Follow groups: when faces go, the object groups lose them and renumber
// the others (both sides keep all the groups).
void MeshEditor::followGroups(MeshSide& b, MeshSide& a) const
{
    if (b.goneF.empty() || m_mesh.numObjectGroups() == 0) return;
    const Numbering to{b};
    b.hasGroups = a.hasGroups = true;
    for (int i = 0; i < m_mesh.numObjectGroups(); ++i) {
        const ObjectGroup& g = m_mesh.objectGroup(i);
        b.groups.push_back(g);
        ObjectGroup kept{g.id, {}};
        for (int f : g.faces)
            if (!m_goneF.count(f)) kept.faces.push_back(to.face(f));
        a.groups.push_back(std::move(kept));
    }
}

// Write: the mesh turns from the side before into the side after; the
// change gets the map, with the origins of the new vertices.
void MeshEditor::write(const MeshSide& b, const MeshSide& a, MeshChange& out)
{
    out.topology = topologyChanged();
    applyMeshSide(m_mesh, b, a, &out.map);
    const Numbering to{b};
    for (size_t i = 0; i < m_newPoints.size(); ++i)
        if (!m_newOrigins[i].empty())
            out.map.madeVertices.push_back(
                MadeVertex{to.vertex(m_nV + static_cast<int>(i)), std::move(m_newOrigins[i])});
}

}  // namespace hevra::geometry
