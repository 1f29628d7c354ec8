#include "geometry/Mesh.h"

#include "geometry/FaceTree.h"
#include "geometry/MeshFaces.h"
#include "geometry/Parallel.h"

#include <bigblocks/BigBlocks.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>

namespace hevra::geometry {

namespace {

void fail(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

// Gives a table the room Mesh::roomFor asks for (moving it when it has less).
template <class T>
void makeRoom(std::vector<T>& table)
{
    if (table.capacity() < Mesh::roomFor(table.size())) table.reserve(Mesh::roomFor(table.size()));
}

// A table of `n` copies of `value` with room (Mesh::roomFor).
template <class T>
std::vector<T> roomyTable(size_t n, const T& value)
{
    std::vector<T> table;
    table.reserve(Mesh::roomFor(n));
    table.assign(n, value);
    return table;
}

// A copy of `from` with room.
template <class T>
std::vector<T> roomyCopy(const std::vector<T>& from)
{
    std::vector<T> table;
    table.reserve(Mesh::roomFor(from.size()));
    table.assign(from.begin(), from.end());
    return table;
}

// Copies of uv and colour sets whose per face-vertex tables have room.
std::vector<UVSet> roomyCopy(const std::vector<UVSet>& from)
{
    std::vector<UVSet> sets(from.size());
    for (size_t i = 0; i < from.size(); ++i)
        sets[i] = {from[i].name, roomyCopy(from[i].u), roomyCopy(from[i].v), roomyCopy(from[i].faceVertexUV)};
    return sets;
}

std::vector<ColorSet> roomyCopy(const std::vector<ColorSet>& from)
{
    std::vector<ColorSet> sets(from.size());
    for (size_t i = 0; i < from.size(); ++i) sets[i] = {from[i].name, roomyCopy(from[i].rgba)};
    return sets;
}

}  // namespace

Mesh::Mesh(const Mesh& other)
    : m_points(roomyCopy(other.m_points)),
      m_faceStart(roomyCopy(other.m_faceStart)),
      m_faceSize(roomyCopy(other.m_faceSize)),
      m_faceVertexCount(other.m_faceVertexCount),
      m_faceVertices(roomyCopy(other.m_faceVertices)),
      m_faceEdges(roomyCopy(other.m_faceEdges)),
      m_edges(roomyCopy(other.m_edges)),
      m_smoothEdges(other.m_smoothEdges),
      m_uvSets(roomyCopy(other.m_uvSets)),
      m_currentUVSet(other.m_currentUVSet),
      m_colorSets(roomyCopy(other.m_colorSets)),
      m_currentColorSet(other.m_currentColorSet),
      m_groups(other.m_groups),
      m_adjacency(other.m_adjacency),
      m_kept(other.m_kept),
      m_editsWithoutAdjacency(other.m_editsWithoutAdjacency)
{}

Mesh& Mesh::operator=(const Mesh& other)
{
    if (this != &other) *this = Mesh(other);
    return *this;
}

bool UVSet::hasAssignments() const
{
    for (int id : faceVertexUV)
        if (id >= 0) return true;
    return false;
}

namespace {

// Checks face sizes given for a build: each 3 or more, adding up to
// `faceVertexCount` (and to no more than an int holds).
bool faceSizesHold(const int* counts, int faceCount, size_t faceVertexCount, std::string* error)
{
    size_t total = 0;
    for (int f = 0; f < faceCount; ++f) {
        if (counts[f] < 3) {
            fail(error, "Face " + std::to_string(f) + " has " + std::to_string(counts[f]) +
                            " vertices; a face needs at least 3.");
            return false;
        }
        total += static_cast<size_t>(counts[f]);
        if (total > 0x7fffffffULL) {
            fail(error, "Too many face vertices.");
            return false;
        }
    }
    if (total != faceVertexCount) {
        fail(error, "The face vertex counts add up to " + std::to_string(total) + " but " +
                        std::to_string(faceVertexCount) + " face vertices were given.");
        return false;
    }
    return true;
}

// Checks the vertex ids of packed faces (in [0, vertexCount), none twice
// in a face), telling the first fault met walking the faces. A big mesh's
// are checked on worker threads first, and walked only when one fails.
bool faceVerticesHold(const std::vector<int>& start, const std::vector<int>& ids, int vertexCount, std::string* error)
{
    const int faceCount = static_cast<int>(start.size()) - 1;
    constexpr size_t kCheckedInPieces = size_t(1) << 16;
    if (ids.size() >= kCheckedInPieces && meshFaces::verticesHold(start.data(), faceCount, ids.data(), vertexCount))
        return true;
    // A face must not use a vertex twice: mark its vertices with the face number.
    std::vector<int> mark(static_cast<size_t>(vertexCount), -1);
    for (int f = 0; f < faceCount; ++f) {
        for (int k = start[f]; k < start[f + 1]; ++k) {
            const int v = ids[static_cast<size_t>(k)];
            if (v < 0 || v >= vertexCount) {
                fail(error, "Face " + std::to_string(f) + " uses vertex " + std::to_string(v) + "; the mesh has " +
                                std::to_string(vertexCount) + " vertices.");
                return false;
            }
            if (mark[static_cast<size_t>(v)] == f) {
                fail(error, "Face " + std::to_string(f) + " uses vertex " + std::to_string(v) + " twice.");
                return false;
            }
            mark[static_cast<size_t>(v)] = f;
        }
    }
    return true;
}

// Checks a set's u and v arrays: as long as each other, and numbered by ints.
bool uvsHold(const std::vector<float>& u, const std::vector<float>& v, std::string* error)
{
    if (u.size() != v.size()) {
        fail(error, "The u and v arrays differ in length (" + std::to_string(u.size()) + " and " +
                        std::to_string(v.size()) + ").");
        return false;
    }
    if (u.size() > 0x7fffffffULL) {
        fail(error, "Too many uvs.");
        return false;
    }
    return true;
}

// Checks uv ids: each -1 or one of `count` uvs; a big table's on worker
// threads first, walked only when one fails.
bool uvIdsHold(const int* ids, size_t n, size_t count, std::string* error)
{
    const long long uvs = static_cast<long long>(count);
    auto holds = [&](size_t i) { return ids[i] >= -1 && ids[i] < uvs; };
    constexpr size_t kCheckedInPieces = size_t(1) << 16;
    if (n >= kCheckedInPieces) {
        std::atomic<bool> all{true};
        forPieces(n, kCheckedInPieces / 2, [&](size_t first, size_t last) {
            bool good = true;
            for (size_t i = first; i < last; ++i) good = good & holds(i);
            if (!good) all.store(false, std::memory_order_relaxed);
        });
        if (all.load()) return true;
    }
    for (size_t i = 0; i < n; ++i)
        if (!holds(i)) {
            fail(error,
                 "uv id " + std::to_string(ids[i]) + " is not one of the set's " + std::to_string(uvs) + " uvs.");
            return false;
        }
    return true;
}

}  // namespace

bool Mesh::build(std::vector<HPoint> points, const int* faceCounts, int faceCount, const int* faceVertices,
                 size_t faceVertexCount, std::string* error)
{
    if (faceCount < 0 || (faceCount > 0 && !faceCounts) || (faceVertexCount > 0 && !faceVertices)) {
        fail(error, "The face lists are missing.");
        return false;
    }
    if (points.size() > 0x7fffffffULL) {
        fail(error, "Too many vertices.");
        return false;
    }
    // The lists are read only as far as the sizes say they reach.
    if (!faceSizesHold(faceCounts, faceCount, faceVertexCount, error)) return false;
    std::vector<int> sizes, ids;
    sizes.reserve(roomFor(static_cast<size_t>(faceCount)));
    sizes.assign(faceCounts, faceCounts + faceCount);
    ids.reserve(roomFor(faceVertexCount));
    ids.assign(faceVertices, faceVertices + faceVertexCount);
    return build(std::move(points), std::move(sizes), std::move(ids), error);
}

bool Mesh::build(std::vector<HPoint> points, std::vector<int> faceSizes, std::vector<int> faceVertices,
                 std::string* error)
{
    UVSet map1;
    map1.name = "map1";
    return build(std::move(points), std::move(faceSizes), std::move(faceVertices), std::move(map1), error);
}

bool Mesh::build(std::vector<HPoint> points, std::vector<int> faceSizes, std::vector<int> faceVertices, UVSet map1,
                 std::string* error)
{
    if (faceSizes.size() > 0x7fffffffULL) {
        fail(error, "Too many faces.");
        return false;
    }
    if (points.size() > 0x7fffffffULL) {
        fail(error, "Too many vertices.");
        return false;
    }
    const int nv = static_cast<int>(points.size());
    const int faceCount = static_cast<int>(faceSizes.size());
    if (!faceSizesHold(faceSizes.data(), faceCount, faceVertices.size(), error)) return false;
    const size_t total = faceVertices.size();

    // Every table gets room to grow (the first edits append in place); the
    // fresh memory of those made here is faulted in at once.
    std::vector<int> start, fe;
    {
        bigblocks::FreshTables fresh;
        fresh.reserve(start, roomFor(static_cast<size_t>(faceCount) + 1));
        fresh.reserve(fe, roomFor(total));
        fresh.faultIn();
    }
    // Edges are at most one per face-vertex (about half as many on a closed
    // mesh): the memory they fill is faulted in once they are counted, their
    // room beyond it is address space only.
    std::vector<MeshEdge> edges;
    edges.reserve(roomFor(total));
    start.resize(static_cast<size_t>(faceCount) + 1);
    start[0] = 0;
    for (int f = 0; f < faceCount; ++f) start[f + 1] = start[f] + faceSizes[static_cast<size_t>(f)];
    if (!faceVerticesHold(start, faceVertices, nv, error)) return false;
    const bool uvsGiven = !map1.faceVertexUV.empty() || !map1.u.empty() || !map1.v.empty();
    if (uvsGiven) {
        if (!uvsHold(map1.u, map1.v, error)) return false;
        if (map1.faceVertexUV.size() != total) {
            fail(error, "The uv ids number " + std::to_string(map1.faceVertexUV.size()) + ", not one per face vertex (" +
                            std::to_string(total) + ").");
            return false;
        }
        if (!uvIdsHold(map1.faceVertexUV.data(), total, map1.u.size(), error)) return false;
    }
    meshFaces::findEdges(start.data(), faceCount, faceVertices.data(), nv, fe, edges);

    makeRoom(points);
    makeRoom(faceSizes);
    makeRoom(faceVertices);
    m_points = std::move(points);
    start.pop_back();
    m_faceStart = std::move(start);
    m_faceSize = std::move(faceSizes);
    m_faceVertexCount = static_cast<int>(total);
    m_faceVertices = std::move(faceVertices);
    m_faceEdges = std::move(fe);
    m_edges = std::move(edges);
    m_smoothEdges = 0;
    map1.name = "map1";
    if (uvsGiven) {
        makeRoom(map1.u);
        makeRoom(map1.v);
        makeRoom(map1.faceVertexUV);
    } else {
        map1.faceVertexUV = roomyTable(total, -1);
    }
    m_uvSets.clear();
    m_uvSets.push_back(std::move(map1));
    m_currentUVSet = 0;
    m_colorSets.clear();
    m_currentColorSet = -1;
    m_groups.clear();
    topologyChanged();
    return true;
}

void Mesh::pack()
{
    if (isPacked()) return;
    m_kept.clearNormals();  // kept by slot
    const size_t total = static_cast<size_t>(m_faceVertexCount);
    const size_t nf = m_faceStart.size();
    std::vector<int> packedStart(nf);
    size_t at = 0;
    for (size_t f = 0; f < nf; ++f) {
        packedStart[f] = static_cast<int>(at);
        at += static_cast<size_t>(m_faceSize[f]);
    }
    auto moveAll = [&](auto& table, size_t width) {
        std::vector<typename std::decay_t<decltype(table)>::value_type> next(width * total);
        for (size_t f = 0; f < nf; ++f) {
            auto from = table.begin() + static_cast<long>(width * static_cast<size_t>(m_faceStart[f]));
            std::copy(from, from + static_cast<long>(width * static_cast<size_t>(m_faceSize[f])),
                      next.begin() + static_cast<long>(width * static_cast<size_t>(packedStart[f])));
        }
        table.swap(next);
    };
    moveAll(m_faceVertices, 1);
    moveAll(m_faceEdges, 1);
    for (UVSet& s : m_uvSets) moveAll(s.faceVertexUV, 1);
    for (ColorSet& s : m_colorSets) moveAll(s.rgba, 4);
    m_faceStart.swap(packedStart);
}

HVector Mesh::faceNormal(int f) const
{
    HVector n;
    const int s = faceOffset(f), size = faceSize(f);
    for (int i = 0; i < size; ++i) {
        const HPoint& a = m_points[static_cast<size_t>(m_faceVertices[s + i])];
        const HPoint& b = m_points[static_cast<size_t>(m_faceVertices[s + (i + 1) % size])];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    double len = n.length();
    if (len > 0.0 && std::isfinite(len)) n /= len;
    return n;
}

std::vector<double> Mesh::edgeAngles() const
{
    const int ne = numEdges();
    std::vector<int> first(static_cast<size_t>(ne), -1), second(static_cast<size_t>(ne), -1);
    for (int f = 0; f < numFaces(); ++f) {
        for (int i = faceOffset(f); i < faceOffset(f) + faceSize(f); ++i) {
            int e = m_faceEdges[static_cast<size_t>(i)];
            if (first[e] < 0)
                first[e] = f;
            else if (second[e] < 0 && first[e] != f)
                second[e] = f;
        }
    }
    std::vector<HVector> normals(static_cast<size_t>(numFaces()));
    for (int f = 0; f < numFaces(); ++f) normals[static_cast<size_t>(f)] = faceNormal(f);
    std::vector<double> angles(static_cast<size_t>(ne), 0.0);
    for (int e = 0; e < ne; ++e) {
        if (first[e] < 0 || second[e] < 0) continue;
        double d = normals[static_cast<size_t>(first[e])] * normals[static_cast<size_t>(second[e])];
        d = std::max(-1.0, std::min(1.0, d));
        angles[static_cast<size_t>(e)] = std::acos(d);
    }
    return angles;
}

int Mesh::findUVSet(const std::string& name) const
{
    for (size_t i = 0; i < m_uvSets.size(); ++i)
        if (m_uvSets[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Mesh::setCurrentUVSet(const std::string& name)
{
    int i = findUVSet(name);
    if (i < 0) return false;
    m_currentUVSet = i;
    return true;
}

int Mesh::createUVSet(const std::string& name)
{
    int i = findUVSet(name);
    if (i >= 0) return i;
    UVSet s;
    s.name = name;
    s.faceVertexUV = roomyTable(m_faceVertices.size(), -1);
    m_uvSets.push_back(std::move(s));
    return static_cast<int>(m_uvSets.size() - 1);
}

bool Mesh::setUVs(int set, std::vector<float> u, std::vector<float> v, std::string* error)
{
    if (set < 0 || set >= numUVSets()) {
        fail(error, "No such UV set.");
        return false;
    }
    if (!uvsHold(u, v, error)) return false;
    UVSet& s = m_uvSets[static_cast<size_t>(set)];
    s.u = std::move(u);
    s.v = std::move(v);
    makeRoom(s.u);
    makeRoom(s.v);
    const int count = static_cast<int>(s.u.size());
    for (int& id : s.faceVertexUV)
        if (id >= count) id = -1;
    return true;
}

bool Mesh::assignUVs(int set, const int* counts, int countLength, const int* ids, size_t idLength, std::string* error)
{
    if (set < 0 || set >= numUVSets()) {
        fail(error, "No such UV set.");
        return false;
    }
    if (countLength != numFaces()) {
        fail(error, "assignUVs needs one count per face (" + std::to_string(numFaces()) + "), not " +
                        std::to_string(countLength) + ".");
        return false;
    }
    for (int f = 0; f < countLength; ++f)
        if (counts[f] != faceSize(f)) {
            fail(error, "Face " + std::to_string(f) + " has " + std::to_string(faceSize(f)) + " vertices, not " +
                            std::to_string(counts[f]) + ".");
            return false;
        }
    if (idLength != static_cast<size_t>(m_faceVertexCount)) {
        fail(error, "assignUVs needs one uv id per face vertex (" + std::to_string(m_faceVertexCount) + "), not " +
                        std::to_string(idLength) + ".");
        return false;
    }
    UVSet& s = m_uvSets[static_cast<size_t>(set)];
    if (!uvIdsHold(ids, idLength, s.u.size(), error)) return false;
    if (isPacked()) {
        s.faceVertexUV.assign(ids, ids + idLength);
        return true;
    }
    size_t i = 0;
    for (int f = 0; f < numFaces(); ++f)
        for (int k = 0; k < faceSize(f); ++k) s.faceVertexUV[static_cast<size_t>(faceOffset(f) + k)] = ids[i++];
    return true;
}

bool Mesh::isConsistent(std::string* why) const
{
    auto no = [&](const std::string& text) {
        fail(why, text);
        return false;
    };
    if (m_faceStart.size() != m_faceSize.size()) return no("face offsets");
    if (m_faceEdges.size() != m_faceVertices.size()) return no("face edge table");
    // Every slot belongs to at most one face; the others are holes.
    std::vector<char> used(m_faceVertices.size(), 0);
    long long count = 0;
    for (int f = 0; f < numFaces(); ++f) {
        const int s = m_faceStart[static_cast<size_t>(f)], n = faceSize(f);
        if (s < 0 || n < 0 || static_cast<size_t>(s) + static_cast<size_t>(n) > m_faceVertices.size())
            return no("face offsets of face " + std::to_string(f));
        for (int i = s; i < s + n; ++i) {
            if (used[static_cast<size_t>(i)]) return no("face " + std::to_string(f) + " shares a slot");
            used[static_cast<size_t>(i)] = 1;
        }
        count += n;
    }
    if (count != m_faceVertexCount) return no("face-vertex count");
    for (size_t i = 0; i < used.size(); ++i)
        if (!used[i] && (m_faceVertices[i] != -1 || m_faceEdges[i] != -1)) return no("hole not cleared");
    for (int f = 0; f < numFaces(); ++f) {
        const int s = m_faceStart[static_cast<size_t>(f)], n = faceSize(f);
        for (int i = 0; i < n; ++i) {
            const MeshEdge& e = m_edges[static_cast<size_t>(m_faceEdges[s + i])];
            int a = m_faceVertices[s + i], b = m_faceVertices[s + (i + 1) % n];
            if (!((e.v0 == a && e.v1 == b) || (e.v0 == b && e.v1 == a))) return no("edge of face " + std::to_string(f));
        }
    }
    int smooth = 0;
    for (const MeshEdge& e : m_edges) smooth += e.smooth ? 1 : 0;
    if (smooth != m_smoothEdges) return no("soft edge count");
    for (const UVSet& s : m_uvSets)
        if (s.faceVertexUV.size() != m_faceVertices.size() || s.u.size() != s.v.size()) return no("uv set " + s.name);
    for (const ColorSet& s : m_colorSets)
        if (s.rgba.size() != m_faceVertices.size() * 4) return no("colour set " + s.name);
    for (const ObjectGroup& g : m_groups)
        for (int f : g.faces)
            if (f < 0 || f >= numFaces()) return no("object group " + std::to_string(g.id));
    return true;
}

}  // namespace hevra::geometry

// ---------------------------------------------------------------------------
// Colour sets, object groups, adjacency, normals and triangles

namespace hevra::geometry {

bool ColorSet::isSet(int faceVertex) const
{
    const float* c = rgba.data() + static_cast<size_t>(faceVertex) * 4;
    return !(c[0] == -1.0f && c[1] == -1.0f && c[2] == -1.0f && c[3] == -1.0f);
}

MeshAdjacency* AdjacencyCache::editable()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_owner) return nullptr;
    // Shared with copies of the mesh: they keep the old one, this mesh
    // takes its own copy (cheaper than building it again later).
    if (m_owner.use_count() != 1) {
        auto own = std::make_shared<MeshAdjacency>();
        for (auto [to, from] : {std::make_pair(&own->vertexEdges, &m_owner->vertexEdges),
                                std::make_pair(&own->vertexFaces, &m_owner->vertexFaces),
                                std::make_pair(&own->edgeFaces, &m_owner->edgeFaces)}) {
            to->start = roomyCopy(from->start);
            to->count = roomyCopy(from->count);
            to->ids = roomyCopy(from->ids);
            to->live = from->live;
        }
        m_owner = std::move(own);
    }
    m_fast.store(m_owner.get(), std::memory_order_release);
    return const_cast<MeshAdjacency*>(m_owner.get());
}

void IdTable::set(int key, const std::vector<int>& run)
{
    if (key >= keys()) resize(key + 1);
    const size_t k = static_cast<size_t>(key);
    if (run.size() > static_cast<size_t>(count[k])) {
        start[k] = static_cast<int>(ids.size());
        ids.resize(ids.size() + run.size());
    }
    std::copy(run.begin(), run.end(), ids.begin() + start[k]);
    live = live - static_cast<size_t>(count[k]) + run.size();
    count[k] = static_cast<int>(run.size());
}

void IdTable::pack()
{
    std::vector<int> packed;
    packed.reserve(Mesh::roomFor(live));
    for (size_t k = 0; k < start.size(); ++k) {
        const int first = start[k];
        start[k] = static_cast<int>(packed.size());
        packed.insert(packed.end(), ids.begin() + first, ids.begin() + first + count[k]);
    }
    ids.swap(packed);
}

void IdTable::resize(int keys)
{
    for (int k = keys; k < this->keys(); ++k) live -= static_cast<size_t>(count[static_cast<size_t>(k)]);
    start.resize(static_cast<size_t>(keys), 0);
    count.resize(static_cast<size_t>(keys), 0);
}

namespace {

// Counting sort of (key, id) pairs met in ascending id order into a table
// with one run per key: the ids of every run come out ascending.
struct TableBuilder {
    IdTable& table;
    std::vector<int> fill;

    // Every table gets room to grow, as the mesh's own (the first edits
    // bring it up to date without moving it).
    TableBuilder(IdTable& t, size_t keys) : table(t)
    {
        table.start = roomyTable(keys + 1, 0);
        table.count = roomyTable(keys, 0);
    }
    void count(int key) { ++table.start[static_cast<size_t>(key) + 1]; }
    void allocate()
    {
        std::vector<int>& start = table.start;
        for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        table.ids = roomyTable(static_cast<size_t>(start.back()), 0);
        table.live = table.ids.size();
        fill.assign(start.begin(), start.end() - 1);
        start.pop_back();
    }
    void put(int key, int id)
    {
        table.ids[static_cast<size_t>(fill[static_cast<size_t>(key)]++)] = id;
        ++table.count[static_cast<size_t>(key)];
    }
};

}  // namespace

const MeshAdjacency& AdjacencyCache::get(const Mesh& mesh) const
{
    if (const MeshAdjacency* a = m_fast.load(std::memory_order_acquire)) return *a;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_owner) return *m_owner;
    auto a = std::make_shared<MeshAdjacency>();
    const int nv = mesh.numVertices(), nf = mesh.numFaces(), ne = mesh.numEdges();

    TableBuilder ve(a->vertexEdges, static_cast<size_t>(nv));
    for (int e = 0; e < ne; ++e) {
        ve.count(mesh.edge(e).v0);
        ve.count(mesh.edge(e).v1);
    }
    ve.allocate();
    for (int e = 0; e < ne; ++e) {
        ve.put(mesh.edge(e).v0, e);
        ve.put(mesh.edge(e).v1, e);
    }

    TableBuilder vf(a->vertexFaces, static_cast<size_t>(nv));
    TableBuilder ef(a->edgeFaces, static_cast<size_t>(ne));
    for (int f = 0; f < nf; ++f) {
        const int* fv = mesh.faceVertices(f);
        const int* fe = mesh.faceEdges(f);
        for (int k = 0; k < mesh.faceSize(f); ++k) {
            vf.count(fv[k]);
            ef.count(fe[k]);
        }
    }
    vf.allocate();
    ef.allocate();
    for (int f = 0; f < nf; ++f) {
        const int* fv = mesh.faceVertices(f);
        const int* fe = mesh.faceEdges(f);
        for (int k = 0; k < mesh.faceSize(f); ++k) {
            vf.put(fv[k], f);
            ef.put(fe[k], f);
        }
    }
    m_owner = std::move(a);
    m_fast.store(m_owner.get(), std::memory_order_release);
    return *m_owner;
}

namespace {

// Position of vertex v in the loop of face f, or -1.
int cornerOf(const Mesh& m, int f, int v)
{
    const int* fv = m.faceVertices(f);
    for (int k = 0, n = m.faceSize(f); k < n; ++k)
        if (fv[k] == v) return k;
    return -1;
}

}  // namespace

namespace {

// The normal of face-vertex k of face f (see Mesh::faceVertexNormal), with
// the Newell normal of a face g given by normalOf(g) and the flood's
// scratch lent by the caller.
template <class NormalOf>
HVector normalAroundCorner(const Mesh& m, int f, int k, NormalOf&& normalOf, std::vector<char>& reached,
                           std::vector<int>& stack)
{
    const int n = m.faceSize(f);
    const int* fe = m.faceEdges(f);
    const int out = fe[k], in = fe[k == 0 ? n - 1 : k - 1];
    if (!m.edge(out).smooth && !m.edge(in).smooth) return normalOf(f);

    const int v = m.faceVertices(f)[k];
    const MeshAdjacency& adj = m.adjacency();
    // The faces of v reachable from f across soft edges around v.
    IdRange around = adj.facesOfVertex(v);
    reached.assign(static_cast<size_t>(around.size()), 0);
    stack.assign(1, f);
    auto mark = [&](int g) {
        for (int i = 0; i < around.size(); ++i)
            if (around[i] == g) {
                if (reached[static_cast<size_t>(i)]) return false;
                reached[static_cast<size_t>(i)] = 1;
                return true;
            }
        return false;
    };
    mark(f);
    HVector sum;
    while (!stack.empty()) {
        int g = stack.back();
        stack.pop_back();
        sum += normalOf(g);
        int c = cornerOf(m, g, v);
        const int gn = m.faceSize(g);
        const int* ge = m.faceEdges(g);
        for (int e : {ge[c], ge[c == 0 ? gn - 1 : c - 1]}) {
            if (!m.edge(e).smooth) continue;
            for (int h : adj.facesOfEdge(e))
                if (mark(h)) stack.push_back(h);
        }
    }
    double len = sum.length();
    if (len > 0.0 && std::isfinite(len)) sum /= len;
    return sum;
}

}  // namespace

HVector Mesh::faceVertexNormal(int f, int k) const
{
    std::vector<char> reached;
    std::vector<int> stack;
    return normalAroundCorner(
        *this, f, k, [this](int g) { return faceNormal(g); }, reached, stack);
}

void Mesh::faceVertexNormals(int f, std::vector<HVector>& normals) const
{
    const int n = faceSize(f);
    normals.resize(static_cast<size_t>(n));
    // The faces around the corners share their normals: each is worked out
    // once (a face has few neighbours, so a short list does).
    std::vector<std::pair<int, HVector>> known;
    auto normalOf = [&](int g) {
        for (const auto& [face, normal] : known)
            if (face == g) return normal;
        known.emplace_back(g, faceNormal(g));
        return known.back().second;
    };
    std::vector<char> reached;
    std::vector<int> stack;
    for (int k = 0; k < n; ++k)
        normals[static_cast<size_t>(k)] = normalAroundCorner(*this, f, k, normalOf, reached, stack);
}

// Faces a piece of FaceCache::keep's passes: below twice this the caller
// works alone.
constexpr size_t kKeepGrain = 2048;

// Scratch of the corner normals' flood and of triangulate.
struct FaceScratch {
    std::vector<char> reached;
    std::vector<int> stack, corners;
    std::vector<HVector> normals;
};

// What a FaceCache keeps: per face a state (which of its normals and
// triangles are worked out), its normal, its corners' normals by slot and
// its triangles' corners (three slots' worth by slot). Each is written
// once, under `fill`, before its state says it is there. Corners of one
// normal keep it once (kOne), or not at all when it is the face's normal
// (kFaceOne: the corners of a face with hard edges); a face split as the
// fan (0, k, k + 1) keeps nothing but kFan, its corners read from one table
// of fans: faces read face after face touch little memory.
struct FaceTable {
    static constexpr unsigned char kFace = 1, kCorners = 2, kTriangles = 4, kOne = 8, kFan = 16;
    // Taken by one worker of FaceCache::keep for a face listed more than
    // once: its face normal, its corners and triangles.
    static constexpr unsigned char kFaceTaken = 32, kCornersTaken = 64;
    static constexpr unsigned char kFaceOne = 128;
    static constexpr int kFanTriangles = 62;  // faces of up to 64 corners

    // The fan's corners, 0 1 2, 0 2 3, 0 3 4...: a face of n corners takes
    // the first 3 (n - 2).
    static const int* fan()
    {
        static const std::vector<int> corners = [] {
            std::vector<int> c;
            for (int k = 1; k <= kFanTriangles; ++k) c.insert(c.end(), {0, k, k + 1});
            return c;
        }();
        return corners.data();
    }

    std::mutex fill;
    std::unique_ptr<std::atomic<unsigned char>[]> state;
    // Storage for normals not yet worked out: each one is made in place
    // when it is.
    std::unique_ptr<unsigned char[]> faceStorage, cornerStorage;
    HVector* face = nullptr;
    HVector* corner = nullptr;
    std::unique_ptr<int[]> triangles;
    FaceScratch scratch;               // under `fill`
    std::atomic<bool> allKept{false};  // every face's normals and triangles

    explicit FaceTable(const Mesh& mesh)
        : state(new std::atomic<unsigned char>[static_cast<size_t>(mesh.numFaces())]()),
          faceStorage(new unsigned char[sizeof(HVector) * static_cast<size_t>(mesh.numFaces())]),
          cornerStorage(new unsigned char[sizeof(HVector) * static_cast<size_t>(mesh.numFaceVertexSlots())]),
          face(reinterpret_cast<HVector*>(faceStorage.get())),
          corner(reinterpret_cast<HVector*>(cornerStorage.get())),
          triangles(new int[3 * static_cast<size_t>(mesh.numFaceVertexSlots())])
    {
        static_assert(std::is_trivially_destructible<HVector>::value && alignof(HVector) <= alignof(std::max_align_t),
                      "normals are made in plain storage");
    }

    unsigned char stateOf(int f) const { return state[static_cast<size_t>(f)].load(std::memory_order_acquire); }
    bool has(int f, unsigned char what) const { return (stateOf(f) & what) != 0; }
    // Whether the caller is the first to take `what` of face f.
    bool take(int f, unsigned char what)
    {
        return (state[static_cast<size_t>(f)].fetch_or(what, std::memory_order_relaxed) & what) == 0;
    }
    // Publishes `bits` of face f (what it keeps is written); its state.
    unsigned char publish(int f, unsigned char bits)
    {
        return static_cast<unsigned char>(state[static_cast<size_t>(f)].fetch_or(bits, std::memory_order_release) |
                                          bits);
    }
    // Under `fill`, or by the one worker that took f.
    const HVector& faceNormal(const Mesh& mesh, int f)
    {
        if (!has(f, kFace)) {
            new (face + f) HVector(mesh.faceNormal(f));
            publish(f, kFace);
        }
        return face[f];
    }
    // Works out face f's corner normals (as Mesh::faceVertexNormals(f,
    // ...) does, the faces' normals given by normalOf) and keeps them; the
    // state bits to publish. The face's own normal must be kept (face[f]).
    // Under `fill`, or by the one worker that took f.
    template <class NormalOf>
    unsigned char keepCorners(const Mesh& mesh, int f, NormalOf&& normalOf, FaceScratch& s)
    {
        const int n = mesh.faceSize(f);
        const int* edges = mesh.faceEdges(f);
        bool hard = true;
        for (int k = 0; k < n && hard; ++k) hard = !mesh.edge(edges[k]).smooth;
        // Each corner between two hard edges has the face's normal.
        if (hard) return kCorners | kOne | kFaceOne;
        s.normals.resize(static_cast<size_t>(n));
        bool one = true;
        for (int k = 0; k < n; ++k) {
            HVector& c = s.normals[static_cast<size_t>(k)];
            c = normalAroundCorner(mesh, f, k, normalOf, s.reached, s.stack);
            one = one && std::memcmp(&c, &s.normals[0], sizeof c) == 0;
        }
        HVector* out = corner + mesh.faceOffset(f);
        for (int k = 0; k < (one ? 1 : n); ++k) new (out + k) HVector(s.normals[static_cast<size_t>(k)]);
        return static_cast<unsigned char>(kCorners | (one ? kOne : 0));
    }
    // The same for face f's triangles.
    unsigned char keepTriangles(const Mesh& mesh, int f, FaceScratch& s)
    {
        // What triangulate gives a triangle.
        if (mesh.faceSize(f) == 3) return kTriangles | kFan;
        // A face of n corners has n - 2 triangles: 3 (n - 2) corners,
        // within its 3 n slots' worth.
        s.corners.clear();
        mesh.triangulate(f, s.corners);
        const bool isFan = s.corners.size() <= 3 * static_cast<size_t>(kFanTriangles) &&
                           std::equal(s.corners.begin(), s.corners.end(), fan());
        if (!isFan) std::copy(s.corners.begin(), s.corners.end(), triangles.get() + 3 * size_t(mesh.faceOffset(f)));
        return static_cast<unsigned char>(kTriangles | (isFan ? kFan : 0));
    }
};

FaceTable& FaceCache::table(const Mesh& mesh) const
{
    if (FaceTable* t = m_fast.load(std::memory_order_acquire)) return *t;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_owner) {
        m_owner = std::make_shared<FaceTable>(mesh);
        m_fast.store(m_owner.get(), std::memory_order_release);
    }
    return *m_owner;
}

const HVector& FaceCache::faceNormal(const Mesh& mesh, int f) const
{
    FaceTable& t = table(mesh);
    if (t.has(f, FaceTable::kFace)) return t.face[f];
    std::lock_guard<std::mutex> lock(t.fill);
    return t.faceNormal(mesh, f);
}

const HVector* FaceCache::faceVertexNormals(const Mesh& mesh, int f, int& count) const
{
    FaceTable& t = table(mesh);
    unsigned char state = t.stateOf(f);
    if (!(state & FaceTable::kCorners)) {
        std::lock_guard<std::mutex> lock(t.fill);
        state = t.stateOf(f);
        if (!(state & FaceTable::kCorners)) {
            t.faceNormal(mesh, f);
            state = t.publish(f, t.keepCorners(
                                     mesh, f, [&](int g) { return t.faceNormal(mesh, g); }, t.scratch));
        }
    }
    count = (state & FaceTable::kOne) ? 1 : mesh.faceSize(f);
    return (state & FaceTable::kFaceOne) ? t.face + f : t.corner + mesh.faceOffset(f);
}

void FaceCache::keep(const Mesh& mesh, const int* faces, size_t count) const
{
    // The corners' floods look their faces up across soft edges.
    const bool soft = mesh.countSmoothEdges() > 0;
    if (soft) mesh.adjacency();
    FaceTable& t = table(mesh);
    if (!faces && t.allKept.load(std::memory_order_acquire)) return;
    auto faceAt = [faces](size_t i) { return faces ? faces[i] : static_cast<int>(i); };
    // Readers that find a face not kept wait for the whole pass.
    std::lock_guard<std::mutex> lock(t.fill);
    // Across soft edges the corners' floods read their neighbours' normals:
    // those first, in a pass of their own. Without soft edges a face's
    // corners need its own normal alone.
    if (soft)
        forPieces(count, kKeepGrain, [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i) {
                const int f = faceAt(i);
                if (t.take(f, FaceTable::kFaceTaken)) t.faceNormal(mesh, f);
            }
        });
    forPieces(count, kKeepGrain, [&](size_t first, size_t last) {
        FaceScratch scratch;
        // A neighbour outside the list is not kept: its normal worked out
        // where it is needed, the same as the kept one.
        auto normalOf = [&](int g) { return t.has(g, FaceTable::kFace) ? t.face[g] : mesh.faceNormal(g); };
        for (size_t i = first; i < last; ++i) {
            const int f = faceAt(i);
            // A face listed twice is worked on by the first to take it.
            if (faces && !t.take(f, FaceTable::kCornersTaken)) continue;
            const unsigned char state = t.stateOf(f);
            unsigned char bits = 0;
            if (!(state & FaceTable::kFace)) {
                new (t.face + f) HVector(mesh.faceNormal(f));
                bits = FaceTable::kFace;
            }
            if (!(state & FaceTable::kCorners)) bits |= t.keepCorners(mesh, f, normalOf, scratch);
            if (!(state & FaceTable::kTriangles)) bits |= t.keepTriangles(mesh, f, scratch);
            if (bits) t.publish(f, bits);
        }
    });
    if (!faces) t.allKept.store(true, std::memory_order_release);
}

bool FaceCache::hasFaceVertexNormals(int f) const
{
    const FaceTable* t = m_fast.load(std::memory_order_acquire);
    return t && t->has(f, FaceTable::kCorners);
}

const FaceTree& FaceTreeCache::get(const Mesh& mesh) const
{
    if (const FaceTree* tree = m_fast.load(std::memory_order_acquire)) return *tree;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_owner) {
        auto made = std::make_shared<FaceTree>();
        made->build(mesh);
        m_owner = std::move(made);
        m_fast.store(m_owner.get(), std::memory_order_release);
    }
    return *m_owner;
}

std::shared_ptr<FaceTree> FaceTreeCache::take()
{
    std::shared_ptr<FaceTree> tree;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fast.store(nullptr, std::memory_order_release);
        tree = std::move(m_owner);
    }
    if (tree && tree.use_count() > 1) tree = std::make_shared<FaceTree>(*tree);
    return tree;
}

void FaceTreeCache::keep(std::shared_ptr<FaceTree> tree)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owner = std::move(tree);
    m_fast.store(m_owner.get(), std::memory_order_release);
}

const int* FaceCache::triangles(const Mesh& mesh, int f) const
{
    FaceTable& t = table(mesh);
    unsigned char state = t.stateOf(f);
    if (!(state & FaceTable::kTriangles)) {
        std::lock_guard<std::mutex> lock(t.fill);
        state = t.stateOf(f);
        if (!(state & FaceTable::kTriangles)) state = t.publish(f, t.keepTriangles(mesh, f, t.scratch));
    }
    return (state & FaceTable::kFan) ? FaceTable::fan()
                                     : t.triangles.get() + 3 * static_cast<size_t>(mesh.faceOffset(f));
}

void Mesh::faceVertexNormals(std::vector<HVector>& normals) const
{
    normals.resize(static_cast<size_t>(m_faceVertexCount));
    int s = 0;  // face order
    for (int f = 0; f < numFaces(); s += faceSize(f), ++f) {
        const int n = faceSize(f), slot = faceOffset(f);
        bool anySoft = false;
        for (int k = 0; k < n; ++k) anySoft = anySoft || m_edges[static_cast<size_t>(m_faceEdges[slot + k])].smooth;
        if (!anySoft) {
            HVector fn = faceNormal(f);
            for (int k = 0; k < n; ++k) normals[static_cast<size_t>(s + k)] = fn;
        } else {
            for (int k = 0; k < n; ++k) normals[static_cast<size_t>(s + k)] = faceVertexNormal(f, k);
        }
    }
}

namespace {

struct P2 {
    double x, y;
};

double cross(const P2& a, const P2& b, const P2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

void Mesh::triangulate(int f, std::vector<int>& corners) const
{
    const int n = faceSize(f);
    if (n < 3) return;
    auto fan = [&](const std::vector<int>& loop) {
        for (size_t k = 1; k + 1 < loop.size(); ++k) corners.insert(corners.end(), {loop[0], loop[k], loop[k + 1]});
    };
    if (n == 3) {
        corners.insert(corners.end(), {0, 1, 2});
        return;
    }
    if (n == 4) {
        // Convex at vertices 1 and 3: the diagonal 0-2 lies inside, and ear
        // clipping gives the fan.
        const int* q = faceVertices(f);
        const HPoint& a = m_points[static_cast<size_t>(q[0])];
        const HPoint& b = m_points[static_cast<size_t>(q[1])];
        const HPoint& c = m_points[static_cast<size_t>(q[2])];
        const HPoint& d = m_points[static_cast<size_t>(q[3])];
        HVector ac = c - a, bd = d - b;
        HVector nn = ac ^ bd;  // twice the area vector of the quad
        double turn1 = ((b - a) ^ (c - b)) * nn, turn3 = ((d - c) ^ (a - d)) * nn;
        double scale = nn * nn;
        if (turn1 > 1e-12 * scale && turn3 > 1e-12 * scale) {
            corners.insert(corners.end(), {0, 1, 2, 0, 2, 3});
            return;
        }
    }
    const HVector normal = faceNormal(f);
    std::vector<int> loop(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) loop[static_cast<size_t>(k)] = k;
    if (normal.length() < 0.5) {  // degenerate: no plane
        fan(loop);
        return;
    }
    // A frame (ax, ay, normal) in which the loop runs counter-clockwise.
    HVector ax = std::fabs(normal.x) < 0.6 ? HVector(1, 0, 0) ^ normal : HVector(0, 1, 0) ^ normal;
    ax.normalize();
    HVector ay = normal ^ ax;
    const int* fv = faceVertices(f);
    std::vector<P2> p(static_cast<size_t>(n));
    double scale = 0.0;
    for (int k = 0; k < n; ++k) {
        const HPoint& q = m_points[static_cast<size_t>(fv[k])];
        HVector d(q.x, q.y, q.z);
        p[static_cast<size_t>(k)] = P2{d * ax, d * ay};
        scale = std::max(scale, std::fabs(p[static_cast<size_t>(k)].x) + std::fabs(p[static_cast<size_t>(k)].y));
    }
    const double eps = 1e-12 * scale * scale;

    auto inside = [&](const P2& a, const P2& b, const P2& c, const P2& q) {
        return cross(a, b, q) >= -eps && cross(b, c, q) >= -eps && cross(c, a, q) >= -eps;
    };
    size_t cursor = 1;
    size_t misses = 0;
    while (loop.size() > 3) {
        const size_t m = loop.size();
        if (cursor >= m) cursor = 0;
        const int ia = loop[(cursor + m - 1) % m], ib = loop[cursor], ic = loop[(cursor + 1) % m];
        const P2 &a = p[static_cast<size_t>(ia)], &b = p[static_cast<size_t>(ib)], &c = p[static_cast<size_t>(ic)];
        bool ear = cross(a, b, c) > eps;
        for (size_t j = 0; ear && j < m; ++j) {
            int iq = loop[j];
            if (iq == ia || iq == ib || iq == ic) continue;
            const P2& q = p[static_cast<size_t>(iq)];
            if ((q.x == a.x && q.y == a.y) || (q.x == b.x && q.y == b.y) || (q.x == c.x && q.y == c.y)) continue;
            if (inside(a, b, c, q)) ear = false;
        }
        if (ear) {
            corners.insert(corners.end(), {ia, ib, ic});
            loop.erase(loop.begin() + static_cast<long>(cursor));
            misses = 0;
            continue;
        }
        ++cursor;
        if (++misses >= m) {  // no ear left: a degenerate rest
            fan(loop);
            return;
        }
    }
    corners.insert(corners.end(), {loop[0], loop[1], loop[2]});
}

int Mesh::findColorSet(const std::string& name) const
{
    for (size_t i = 0; i < m_colorSets.size(); ++i)
        if (m_colorSets[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Mesh::setCurrentColorSet(const std::string& name)
{
    int i = findColorSet(name);
    if (i < 0) return false;
    m_currentColorSet = i;
    return true;
}

int Mesh::createColorSet(const std::string& name)
{
    int i = findColorSet(name);
    if (i >= 0) return i;
    ColorSet s;
    s.name = name;
    s.rgba = roomyTable(m_faceVertices.size() * 4, -1.0f);
    m_colorSets.push_back(std::move(s));
    i = static_cast<int>(m_colorSets.size() - 1);
    if (m_currentColorSet < 0) m_currentColorSet = i;
    return i;
}

bool Mesh::removeColorSet(const std::string& name)
{
    int i = findColorSet(name);
    if (i < 0) return false;
    m_colorSets.erase(m_colorSets.begin() + i);
    if (m_currentColorSet == i)
        m_currentColorSet = m_colorSets.empty() ? -1 : 0;
    else if (m_currentColorSet > i)
        --m_currentColorSet;
    return true;
}

HColor Mesh::faceVertexColor(int set, int faceVertex) const
{
    const float* c = m_colorSets[static_cast<size_t>(set)].rgba.data() + static_cast<size_t>(faceVertex) * 4;
    return HColor(c[0], c[1], c[2], c[3]);
}

void Mesh::setFaceVertexColor(int set, int faceVertex, const HColor& color)
{
    float* c = m_colorSets[static_cast<size_t>(set)].rgba.data() + static_cast<size_t>(faceVertex) * 4;
    c[0] = color.r;
    c[1] = color.g;
    c[2] = color.b;
    c[3] = color.a;
}

void Mesh::setVertexColor(int set, int v, const HColor& color)
{
    const MeshAdjacency& adj = adjacency();
    for (int f : adj.facesOfVertex(v)) {
        int k = cornerOf(*this, f, v);
        if (k >= 0) setFaceVertexColor(set, faceOffset(f) + k, color);
    }
}

const ObjectGroup* Mesh::findObjectGroup(int id) const
{
    for (const ObjectGroup& g : m_groups)
        if (g.id == id) return &g;
    return nullptr;
}

bool Mesh::setObjectGroup(int id, std::vector<int> faces, std::string* error)
{
    if (id < 0) {
        fail(error, "Object group ids start at 0, not " + std::to_string(id) + ".");
        return false;
    }
    for (int f : faces)
        if (f < 0 || f >= numFaces()) {
            fail(error,
                 "Face " + std::to_string(f) + " is not one of the mesh's " + std::to_string(numFaces()) + " faces.");
            return false;
        }
    for (ObjectGroup& g : m_groups)
        if (g.id == id) {
            g.faces = std::move(faces);
            return true;
        }
    m_groups.push_back(ObjectGroup{id, std::move(faces)});
    return true;
}

bool Mesh::removeObjectGroup(int id)
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].id == id) {
            m_groups.erase(m_groups.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

bool Mesh::operator==(const Mesh& o) const
{
    if (m_points != o.m_points || m_faceSize != o.m_faceSize || m_edges.size() != o.m_edges.size() ||
        m_uvSets.size() != o.m_uvSets.size() || m_currentUVSet != o.m_currentUVSet ||
        m_colorSets.size() != o.m_colorSets.size() || m_currentColorSet != o.m_currentColorSet ||
        m_groups.size() != o.m_groups.size())
        return false;
    for (size_t i = 0; i < m_edges.size(); ++i) {
        const MeshEdge &a = m_edges[i], &b = o.m_edges[i];
        if (a.v0 != b.v0 || a.v1 != b.v1 || a.smooth != b.smooth) return false;
    }
    // Runs of both meshes, face by face.
    auto sameRuns = [&](const auto& x, const auto& y, size_t width) {
        for (int f = 0; f < numFaces(); ++f) {
            const size_t a = width * static_cast<size_t>(faceOffset(f)),
                         b = width * static_cast<size_t>(o.faceOffset(f));
            if (!std::equal(x.begin() + static_cast<long>(a), x.begin() + static_cast<long>(a + width * faceSize(f)),
                            y.begin() + static_cast<long>(b)))
                return false;
        }
        return true;
    };
    if (!sameRuns(m_faceVertices, o.m_faceVertices, 1) || !sameRuns(m_faceEdges, o.m_faceEdges, 1)) return false;
    for (size_t i = 0; i < m_uvSets.size(); ++i) {
        const UVSet &a = m_uvSets[i], &b = o.m_uvSets[i];
        if (a.name != b.name || a.u != b.u || a.v != b.v || !sameRuns(a.faceVertexUV, b.faceVertexUV, 1)) return false;
    }
    for (size_t i = 0; i < m_colorSets.size(); ++i)
        if (m_colorSets[i].name != o.m_colorSets[i].name || !sameRuns(m_colorSets[i].rgba, o.m_colorSets[i].rgba, 4))
            return false;
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].id != o.m_groups[i].id || m_groups[i].faces != o.m_groups[i].faces) return false;
    return true;
}

}  // namespace hevra::geometry
