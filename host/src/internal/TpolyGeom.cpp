/*
 * Converts between the framework's polygon tables (vertices, edges, per-face loops of edge entries
 * that carry a reversed mark and a loop-end mark, uv map sets and color sets) and the host's
 * geometry::Mesh, and keeps derived data behind a validity mask. fromMesh and fromFaces fill the
 * tables; tablesToMesh moves them into a host mesh directly when every face is a clean closed
 * loop, and otherwise goes through the host's builder. forResult and moveToResult let a result
 * mesh lend its memory to the tables and take it back. update rebuilds only what markDirty
 * invalidated, and the adjacency it builds feeds walkVertex, the manifold test and the vertex-edge
 * iterator.
 */
#include "internal/TpolyGeom.h"

#include "internal/TresultMesh.h"

#include "geometry/Mesh.h"

#include <algorithm>
#include <cmath>

namespace hevra::internal {

std::unique_ptr<TpolyGeom> TpolyGeom::fromMesh(const geometry::Mesh& mesh)
{
    auto g = std::make_unique<TpolyGeom>();
    // Points are copied as they are; edges keep the mesh's numbering.
    g->m_vertices.items() = mesh.points();
    g->m_edges.buffer(mesh.numEdges());
    for (int e = 0; e < mesh.numEdges(); ++e) g->m_edges.addLast(mesh.edge(e));
    g->m_faceStart.buffer(mesh.numFaces());
    g->m_faceEdges.buffer(mesh.numFaceVertices());
    for (int f = 0; f < mesh.numFaces(); ++f) {
        g->bgnFace();
        const int n = mesh.faceSize(f);
        const int* verts = mesh.faceVertices(f);
        const int* edges = mesh.faceEdges(f);
        for (int k = 0; k < n; ++k) {
            const int e = edges[k];
            // An entry is the edge walked from the corner's vertex, marked reversed when the face
            // runs it from v1 to v0. Example: edge 7 joins vertices 2 and 5, and a face corner at
            // vertex 5 using it gives a reversed entry.
            int32_t entry = mesh.edge(e).v0 == verts[k] ? e : reversedEntry(e);
            // The last entry of each face carries the loop-end mark; getFaceCenterFromOffset stops
            // on it.
            if (k + 1 == n) entry = withLoopEnd(entry);
            g->m_faceEdges.addLast(entry);
        }
    }
    for (int s = 0; s < mesh.numUVSets(); ++s) {
        const geometry::UVSet& set = mesh.uvSet(s);
        TmapSet m;
        m.name = set.name;
        m.u.items() = set.u;
        m.v.items() = set.v;
        std::vector<int>& ref = m.faceRef.items();
        ref.clear();
        ref.reserve(static_cast<size_t>(mesh.numFaceVertices()));
        for (int f = 0; f < mesh.numFaces(); ++f) {
            // Uv ids are gathered face by face through faceOffset, so ref holds one id per
            // face-vertex in face order.
            const auto first = set.faceVertexUV.begin() + mesh.faceOffset(f);
            ref.insert(ref.end(), first, first + mesh.faceSize(f));
        }
        g->m_mapSets.push_back(std::move(m));
    }
    // -1 means no current map set, used when the mesh has no uv sets.
    g->m_currentMapSet = mesh.numUVSets() > 0 ? mesh.currentUVSet() : -1;
    for (int s = 0; s < mesh.numColorSets(); ++s) {
        const geometry::ColorSet& set = mesh.colorSet(s);
        TcolorSet c;
        c.name = set.name;
        std::vector<float>& rgba = c.rgba.items();
        rgba.reserve(4 * static_cast<size_t>(mesh.numFaceVertices()));
        for (int f = 0; f < mesh.numFaces(); ++f) {
            // Four floats per face-vertex, taken face by face like the uv ids.
            const auto first = set.rgba.begin() + 4 * static_cast<ptrdiff_t>(mesh.faceOffset(f));
            rgba.insert(rgba.end(), first, first + 4 * mesh.faceSize(f));
        }
        g->m_colorSets.push_back(std::move(c));
    }
    g->m_currentColorSet = mesh.currentColorSet();
    return g;
}

std::unique_ptr<TpolyGeom> TpolyGeom::fromFaces(std::vector<HPoint> points, const std::vector<int>& counts,
                                                const std::vector<int>& vertices, bool hard)
{
    geometry::Mesh mesh;
    // Null when the host builder refuses the faces.
    if (!mesh.build(std::move(points), counts.data(), static_cast<int>(counts.size()), vertices.data(), vertices.size(),
                    nullptr))
        return nullptr;
    auto g = fromMesh(mesh);
    // Every edge is smooth unless hard is asked for.
    for (TpolyEdge& e : g->m_edges.items()) e.smooth = !hard;
    return g;
}

bool TpolyGeom::toMesh(geometry::Mesh& mesh, std::string* error) const
{
    // Works on a copy, since tablesToMesh moves the tables it is given into the mesh.
    std::unique_ptr<TpolyGeom> tables = copyTables();
    return tablesToMesh(*tables, mesh, error);
}

bool TpolyGeom::moveToMesh(geometry::Mesh& mesh, std::string* error)
{
    // The tables move into the mesh; afterwards the geometry is empty, even when the conversion
    // failed.
    const bool made = tablesToMesh(*this, mesh, error);
    *this = TpolyGeom();
    return made;
}

std::shared_ptr<geometry::Mesh> TpolyGeom::moveToResult(std::string* error)
{
    // A result mesh made by forResult is reused, its memory having been lent to the tables.
    std::shared_ptr<geometry::Mesh> mesh = std::move(m_result);
    if (!mesh) {
        const size_t corners = static_cast<size_t>(nbFaceEdge());
        // Otherwise the size is estimated: points, edges, two ints per face and three ints per
        // face-vertex. With 4-byte ints, 6 faces and 24 face-vertices add 48 and 288 bytes to the
        // point and edge bytes.
        mesh = newResultMesh(static_cast<size_t>(nbVertex()) * sizeof(HPoint) +
                             static_cast<size_t>(nbEdge()) * sizeof(TpolyEdge) +
                             static_cast<size_t>(nbFace()) * 2 * sizeof(int) + corners * 3 * sizeof(int));
    }
    // On failure the mesh is dropped and null returned.
    if (!moveToMesh(*mesh, error)) return nullptr;
    return mesh;
}

std::unique_ptr<TpolyGeom> TpolyGeom::forResult(size_t expectedBytes)
{
    using geometry::MeshAccess;
    auto g = std::make_unique<TpolyGeom>();
    // The new result mesh's point, edge, face-edge and face-start tables move into the geometry,
    // so filling the geometry uses that mesh's memory until moveToResult hands it back.
    g->m_result = newResultMesh(expectedBytes);
    geometry::Mesh& m = *g->m_result;
    g->m_vertices.items() = std::move(MeshAccess::points(m));
    g->m_edges.items() = std::move(MeshAccess::edges(m));
    g->m_faceEdges.items() = std::move(MeshAccess::faceEdges(m));
    g->m_faceStart.items() = std::move(MeshAccess::faceStart(m));
    return g;
}

std::unique_ptr<TpolyGeom> TpolyGeom::copyTables() const
{
    // Only the tables are copied: no derived data and no result mesh.
    auto g = std::make_unique<TpolyGeom>();
    g->m_vertices = m_vertices;
    g->m_edges = m_edges;
    g->m_faceEdges = m_faceEdges;
    g->m_faceStart = m_faceStart;
    g->m_mapSets = m_mapSets;
    g->m_currentMapSet = m_currentMapSet;
    g->m_colorSets = m_colorSets;
    g->m_currentColorSet = m_currentColorSet;
    return g;
}

namespace {

// Whether a loop of vertex ids names a vertex twice. `mark` (one entry per
// vertex, made on first need) holds for each vertex the last loop that
// named it, as 1 + `loop`.
bool repeatsVertex(const int* loop, int n, int loopNumber, int vertexCount, std::vector<int>& mark)
{
    // Loops of up to eight vertices are checked pair by pair; longer ones stamp mark with
    // loopNumber + 1, so mark is never cleared between loops as long as every loop sharing it gets
    // a different number.
    if (n <= 8) {
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j)
                if (loop[i] == loop[j]) return true;
        return false;
    }
    if (mark.empty()) mark.assign(static_cast<size_t>(vertexCount), 0);
    for (int i = 0; i < n; ++i) {
        // Vertex ids must lie in [0, vertexCount); tablesToMesh checks them before calling.
        int& m = mark[static_cast<size_t>(loop[i])];
        // Example: loop 4 stamps 5; a vertex already stamped 5 was named earlier in this same
        // loop.
        if (m == loopNumber + 1) return true;
        m = loopNumber + 1;
    }
    return false;
}

// For each edge, the lowest-numbered edge joining the same two vertices, or
// nothing (`same` left empty) when no two edges join the same vertices.
// Edges with an end outside [0, vertexCount) or both ends alike are left
// to themselves.
// `bucketEnd` and `farEnds` are room to work in (their memory is used).
void sameEnds(const std::vector<TpolyEdge>& edges, int vertexCount, std::vector<int>& same, std::vector<int>& bucketEnd,
              std::vector<int>& farEnds)
{
    // Emptied first, so an empty same means no repeated pair.
    same.clear();
    const int ne = static_cast<int>(edges.size());
    auto usable = [&](const TpolyEdge& e) {
        return e.v0 >= 0 && e.v1 >= 0 && e.v0 < vertexCount && e.v1 < vertexCount && e.v0 != e.v1;
    };
    // The far ends of each vertex's edges to higher vertices, in buckets.
    bucketEnd.assign(static_cast<size_t>(vertexCount) + 1, 0);
    for (const TpolyEdge& e : edges)
        if (usable(e)) ++bucketEnd[static_cast<size_t>(std::min(e.v0, e.v1)) + 1];
    // Prefix sums make bucketEnd[v] the start of v's bucket. Example: counts 2, 0, 1 for vertices
    // 0, 1, 2 give {0, 2, 2, 3}.
    for (int v = 0; v < vertexCount; ++v) bucketEnd[static_cast<size_t>(v) + 1] += bucketEnd[static_cast<size_t>(v)];
    const size_t farCount = static_cast<size_t>(bucketEnd[static_cast<size_t>(vertexCount)]);
    farEnds.resize(farCount);
    int* const far = farEnds.data();
    for (const TpolyEdge& e : edges)
        if (usable(e))
            far[static_cast<size_t>(bucketEnd[static_cast<size_t>(std::min(e.v0, e.v1))]++)] = std::max(e.v0, e.v1);
    // bucketEnd[v] now ends vertex v's bucket, which starts where v - 1's ends.
    bool twice = false;
    for (int v = 0; v < vertexCount && !twice; ++v) {
        int* const first = far + (v == 0 ? 0 : bucketEnd[static_cast<size_t>(v) - 1]);
        int* const last = far + bucketEnd[static_cast<size_t>(v)];
        // Short buckets are scanned pair by pair, longer ones sorted; the sort reorders only the
        // scratch table.
        if (last - first <= 8) {
            for (int* i = first; i != last && !twice; ++i) twice = std::find(i + 1, last, *i) != last;
        } else {
            std::sort(first, last);
            twice = std::adjacent_find(first, last) != last;
        }
    }
    // The common case ends here, before any per-edge table is made.
    if (!twice) return;
    // Rare: pair each edge with the first one of its two ends.
    std::vector<std::pair<uint64_t, int>> keyed;
    keyed.reserve(farCount);
    for (int e = 0; e < ne; ++e) {
        const TpolyEdge& ed = edges[static_cast<size_t>(e)];
        if (!usable(ed)) continue;
        const uint64_t lo = static_cast<uint32_t>(std::min(ed.v0, ed.v1)),
                       hi = static_cast<uint32_t>(std::max(ed.v0, ed.v1));
        // The lower end goes in the high 32 bits, so sorting puts edges with the same two ends
        // together, and within a run by edge number.
        keyed.emplace_back((lo << 32) | hi, e);
    }
    std::sort(keyed.begin(), keyed.end());
    same.resize(static_cast<size_t>(ne));
    for (int e = 0; e < ne; ++e) same[static_cast<size_t>(e)] = e;
    for (size_t i = 1; i < keyed.size(); ++i)
        if (keyed[i].first == keyed[i - 1].first)
            same[static_cast<size_t>(keyed[i].second)] = same[static_cast<size_t>(keyed[i - 1].second)];
}

}  // namespace

bool TpolyGeom::tablesToMesh(TpolyGeom& g, geometry::Mesh& mesh, std::string* error)
{
    using geometry::MeshAccess;
    geometry::Mesh out;
    const int nv = g.nbVertex(), ne = g.nbEdge(), nf = g.nbFace(), nfe = g.nbFaceEdge();
    std::vector<int32_t>& entries = g.m_faceEdges.items();
    const std::vector<int>& start = g.m_faceStart.items();
    const std::vector<TpolyEdge>& edges = g.m_edges.items();

    // An empty target lends the memory of its tables (a result mesh's).
    std::vector<int> loops, sizes, noUVs;
    // Only an empty target lends its tables' memory; a target with content keeps its tables until
    // the final assignment replaces it.
    if (mesh.numVertices() == 0 && mesh.numFaces() == 0) {
        loops = std::move(MeshAccess::faceVertices(mesh));
        sizes = std::move(MeshAccess::faceSize(mesh));
        if (mesh.numUVSets() > 0) noUVs = std::move(mesh.uvSet(0).faceVertexUV);
    }

    // The host mesh is made straight from the tables when every face is a
    // closed loop of at least three different vertices over the edges it
    // names; anything else goes the host's way, which says what is wrong.
    // Room for every table made below, fresh memory faulted in at once.
    FreshTables fresh;
    fresh.reserve(loops, static_cast<size_t>(nfe));
    // sizes is also sameEnds' bucket table of nv + 1 entries, and noUVs its far-end table of up to
    // ne entries and later map1's nfe uv ids; each reserve covers both uses.
    fresh.reserve(sizes, std::max(static_cast<size_t>(nf), static_cast<size_t>(nv) + 1));
    fresh.reserve(noUVs, std::max(static_cast<size_t>(nfe), static_cast<size_t>(ne)));
    fresh.faultIn();
    loops.assign(static_cast<size_t>(nfe), 0);
    // With no faces the tables are regular only without face entries; otherwise the first face
    // must start at entry 0.
    bool regular = nf == 0 ? nfe == 0 : start[0] == 0;
    {
        std::vector<int> mark;
        for (int f = 0; f < nf && regular; ++f) {
            const int s = start[static_cast<size_t>(f)], n = g.faceSize(f);
            // Faces of fewer than three corners or running past the entry table go the host's way.
            if (n < 3 || s + n > nfe) {
                regular = false;
                break;
            }
            for (int i = s; i < s + n && regular; ++i) {
                const int e = entryEdge(entries[static_cast<size_t>(i)]);
                if (e >= ne) {
                    regular = false;
                    break;
                }
                const int v = g.getStartVertex(entries[static_cast<size_t>(i)]);
                regular = v >= 0 && v < nv;
                // loops[i] takes the vertex each entry leaves, which becomes the host's
                // face-vertex list.
                loops[static_cast<size_t>(i)] = v;
            }
            // Closure: every entry must end where the next begins, the last wrapping to the face's
            // first. Example: a triangle's entries a to b, b to c, c to a.
            for (int i = s; i < s + n && regular; ++i)
                regular = g.getEndVertex(entries[static_cast<size_t>(i)]) ==
                          loops[static_cast<size_t>(i + 1 < s + n ? i + 1 : s)];
            // The face number keeps each face's stamps in mark apart.
            if (regular) regular = !repeatsVertex(loops.data() + s, n, f, nv, mark);
        }
    }
    if (!regular) {
        // The host builder reports what is wrong; the target mesh is left as it was.
        if (!g.buildMesh(out, error)) return false;
    } else {
        // Edges numbered in the order the faces first use them, each from
        // the vertex it is first left from; two edges joining the same two
        // vertices are one.
        std::vector<int> same;
        sameEnds(edges, nv, same, sizes, noUVs);  // both written over below
        std::vector<geometry::MeshEdge> meshEdges;
        // Repeated vertex pairs always need renumbering.
        bool inOrder = same.empty();
        if (inOrder) {
            // Often the table is in that order already: no renumbering.
            int next = 0;
            // Entries are in order when each edge first appears as the next unused number; a
            // smaller number reuses an edge. Example: 0, 1, 2, 1, 3 is in order; 0, 2 is not.
            for (int i = 0; i < nfe && inOrder; ++i) {
                const int e = entryEdge(entries[static_cast<size_t>(i)]);
                if (e == next)
                    ++next;
                else
                    inOrder = e < next;
            }
            // Every edge must also be used, or an edge no face uses would stay in the table.
            inOrder = inOrder && next == ne;
        }
        if (inOrder) {
            // The table becomes the mesh's: each edge runs from the vertex
            // its first face-vertex leaves.
            std::vector<TpolyEdge>& table = g.m_edges.items();
            int next = 0;
            for (int32_t& entry : entries) {
                const int e = entryEdge(entry);
                if (e == next) {
                    // An edge first used reversed is turned round, so it runs from the vertex its
                    // first face-vertex leaves.
                    if (entryReversed(entry))
                        std::swap(table[static_cast<size_t>(e)].v0, table[static_cast<size_t>(e)].v1);
                    ++next;
                }
                // Entries become plain edge numbers, losing their marks.
                entry = e;
            }
            meshEdges = std::move(table);
        } else {
            // Maps each edge, or the lowest edge of its vertex pair, to its new number in order of
            // first use; edges no face uses are dropped.
            std::vector<int> number(static_cast<size_t>(ne), -1);
            for (int i = 0; i < nfe; ++i) {
                int32_t& entry = entries[static_cast<size_t>(i)];
                const int e = entryEdge(entry);
                int& id = number[static_cast<size_t>(same.empty() ? e : same[static_cast<size_t>(e)])];
                if (id < 0) {
                    id = static_cast<int>(meshEdges.size());
                    meshEdges.push_back(geometry::MeshEdge{g.getStartVertex(entry), g.getEndVertex(entry), false});
                }
                // The flag of the last face-vertex along an edge holds.
                meshEdges[static_cast<size_t>(id)].smooth = edges[static_cast<size_t>(e)].smooth;
                entry = id;
            }
        }
        // Frees the framework edge table, now moved into meshEdges or no longer needed.
        g.m_edges.clear();
        g.m_edges.items().shrink_to_fit();
        int smooth = 0;
        for (const geometry::MeshEdge& e : meshEdges) smooth += e.smooth ? 1 : 0;
        sizes.resize(static_cast<size_t>(nf));
        for (int f = 0; f < nf; ++f) sizes[static_cast<size_t>(f)] = g.faceSize(f);

        // The tables move into the host mesh, leaving g empty; this is why g is not const and
        // toMesh passes a copy.
        MeshAccess::points(out) = std::move(g.m_vertices.items());
        MeshAccess::faceStart(out) = std::move(g.m_faceStart.items());
        MeshAccess::faceSize(out) = std::move(sizes);
        MeshAccess::faceVertexCount(out) = nfe;
        MeshAccess::faceVertices(out) = std::move(loops);
        MeshAccess::faceEdges(out) = std::move(entries);
        MeshAccess::edges(out) = std::move(meshEdges);
        MeshAccess::smoothEdgeCount(out) = smooth;
        geometry::UVSet map1;
        map1.name = "map1";
        map1.faceVertexUV = std::move(noUVs);
        // map1 starts with no uvs: every face-vertex id is -1, reusing noUVs' memory.
        map1.faceVertexUV.assign(static_cast<size_t>(nfe), -1);
        MeshAccess::uvSets(out).push_back(std::move(map1));
        MeshAccess::currentUVSet(out) = 0;
        out.topologyChanged();
    }

    // Map sets become uv sets ("map1" first, as on every host mesh).
    for (TmapSet& m : g.m_mapSets) {
        const int s = out.createUVSet(m.name);
        // On failure the target mesh keeps its old content, since it is assigned only at the end.
        if (!out.setUVs(s, std::move(m.u.items()), std::move(m.v.items()), error)) return false;
        std::vector<int>& ids = out.uvSet(s).faceVertexUV;
        std::vector<int>& refs = m.faceRef.items();
        // Ids are taken whole when there is one per face-vertex; otherwise they are padded with -1
        // or cut to nfe. Example: three ids for four face-vertices leave the last -1.
        if (refs.size() == static_cast<size_t>(nfe)) {
            ids = std::move(refs);
        } else {
            ids.assign(static_cast<size_t>(nfe), -1);
            std::copy(refs.begin(), refs.begin() + std::min(refs.size(), ids.size()), ids.begin());
        }
        const int nu = static_cast<int>(out.uvSet(s).u.size());
        // Ids outside the set's uv count become -1.
        for (int& id : ids)
            if (id < 0 || id >= nu) id = -1;
    }
    if (g.m_currentMapSet >= 0 && g.m_currentMapSet < g.nbMapSet())
        out.setCurrentUVSet(g.mapSet(g.m_currentMapSet).name);
    for (TcolorSet& c : g.m_colorSets) {
        const int s = out.createColorSet(c.name);
        std::vector<float>& rgba = out.colorSet(s).rgba;
        // Colors are taken whole at four floats per face-vertex; otherwise at most 4 × nfe floats
        // are copied.
        if (c.rgba.length() == 4 * nfe)
            rgba = std::move(c.rgba.items());
        else
            std::copy(c.rgba.items().begin(), c.rgba.items().begin() + std::min(c.rgba.length(), 4 * nfe),
                      rgba.begin());
    }
    // The current color set is found by name, or -1 when the index is out of range.
    geometry::MeshAccess::currentColorSet(out) = g.m_currentColorSet >= 0 && g.m_currentColorSet < g.nbColorSet()
                                                     ? out.findColorSet(g.colorSet(g.m_currentColorSet).name)
                                                     : -1;
    mesh = std::move(out);
    return true;
}

bool TpolyGeom::buildMesh(geometry::Mesh& out, std::string* error) const
{
    // The host builder gets each face's size and the vertex each of its entries leaves, and
    // numbers its own edges.
    std::vector<int> counts(static_cast<size_t>(nbFace()));
    std::vector<int> verts(static_cast<size_t>(nbFaceEdge()));
    for (int f = 0; f < nbFace(); ++f) counts[static_cast<size_t>(f)] = faceSize(f);
    for (int i = 0; i < nbFaceEdge(); ++i) {
        const int e = entryEdge(m_faceEdges[i]);
        if (e >= nbEdge()) {
            // Checked here because getStartVertex would read past the edge table.
            if (error) *error = "A face uses an edge the geometry does not have.";
            return false;
        }
        verts[static_cast<size_t>(i)] = getStartVertex(m_faceEdges[i]);
    }
    if (!out.build(m_vertices.items(), counts.data(), static_cast<int>(counts.size()), verts.data(), verts.size(),
                   error))
        return false;
    // Edge flags through the face-vertices, which both numberings share.
    for (int f = 0; f < nbFace(); ++f) {
        // Both tables hold one edge per face-vertex in the same order, so each host edge takes the
        // smooth flag of the framework edge at that face-vertex; a shared host edge ends with the
        // flag of its last face-vertex.
        const int* meshEdges = out.faceEdges(f);
        for (int k = 0; k < counts[static_cast<size_t>(f)]; ++k)
            out.setEdgeSmooth(meshEdges[k], m_edges[entryEdge(m_faceEdges[faceOffset(f) + k])].smooth);
    }
    return true;
}

// Averages the vertices the entries leave, from offset up to the first entry with the loop-end
// mark; the second argument is not used. Example: a square at (0,0,0), (2,0,0), (2,2,0), (0,2,0)
// gives (1,1,0).
HPoint TpolyGeom::getFaceCenterFromOffset(int offset, int) const
{
    double x = 0, y = 0, z = 0;
    int n = 0;
    for (int i = offset; i < nbFaceEdge(); ++i) {
        const HPoint& p = m_vertices[getStartVertex(m_faceEdges[i])];
        x += p.x;
        y += p.y;
        z += p.z;
        ++n;
        if (entryLast(m_faceEdges[i])) break;
    }
    // An offset at or past the table's end gives the origin.
    if (n == 0) return HPoint(0, 0, 0);
    return HPoint(x / n, y / n, z / n);
}

namespace {

template <class Set>
int findByName(const std::vector<Set>& sets, const std::string& name)
{
    for (size_t s = 0; s < sets.size(); ++s)
        if (sets[s].name == name) return static_cast<int>(s);
    // The first set of the name, or -1.
    return -1;
}

}  // namespace

int TpolyGeom::findMapSet(const std::string& name) const
{
    return findByName(m_mapSets, name);
}

int TpolyGeom::newEmptyMapSet(const std::string& name)
{
    const int existing = findMapSet(name);
    // An existing set of that name is emptied in place and keeps its index, so names never repeat.
    if (existing >= 0) {
        m_mapSets[static_cast<size_t>(existing)] = TmapSet{name, {}, {}, {}};
        return existing;
    }
    m_mapSets.push_back(TmapSet{name, {}, {}, {}});
    return static_cast<int>(m_mapSets.size()) - 1;
}

int TpolyGeom::findColorSet(const std::string& name) const
{
    return findByName(m_colorSets, name);
}

int TpolyGeom::newColorSet(const std::string& name)
{
    const int existing = findColorSet(name);
    if (existing >= 0) {
        // As with map sets, an existing color set keeps its index and loses its colors.
        m_colorSets[static_cast<size_t>(existing)].rgba.clear();
        return existing;
    }
    m_colorSets.push_back(TcolorSet{name, {}});
    return static_cast<int>(m_colorSets.size()) - 1;
}

bool TpolyGeom::faceVertexColor(int set, int faceVertex, float rgba[4]) const
{
    const Tarray<float>& c = colorSet(set).rgba;
    // Example: face-vertex 2 reads floats 8 to 11, so the table needs at least 12.
    if (faceVertex < 0 || 4 * faceVertex + 3 >= c.length()) return false;
    const float* p = c.data() + 4 * static_cast<size_t>(faceVertex);
    // All four components at -1 mark a face-vertex with no color.
    if (p[0] == -1.0f && p[1] == -1.0f && p[2] == -1.0f && p[3] == -1.0f) return false;
    std::copy(p, p + 4, rgba);
    return true;
}

void TpolyGeom::update(unsigned mask)
{
    // Adjacency is rebuilt only when asked for and no longer valid.
    if ((mask & kUpdateAdjacency) && !(m_valid & kUpdateAdjacency)) buildAdjacency();
    // Only invalid bits among those asked for are rebuilt. Example: asking for normals and
    // triangles with normals valid rebuilds triangles alone.
    const unsigned derived = mask & ~m_valid & (kUpdateNormals | kUpdateTriangles);
    if (derived) buildDerived(derived);
}

void TpolyGeom::markDirty(unsigned mask)
{
    // Clears the bits so the next update rebuilds that data.
    m_valid &= ~mask;
}

void TpolyGeom::buildAdjacency()
{
    const int nv = nbVertex(), ne = nbEdge(), nf = nbFace(), nfe = nbFaceEdge();
    // Compressed lists: vertex v's edges are m_vertexEdges from m_vertexEdgeStart[v] to
    // m_vertexEdgeStart[v + 1]. Vertex ids must be in range.
    m_vertexEdgeStart.assign(static_cast<size_t>(nv) + 1, 0);
    for (int e = 0; e < ne; ++e) {
        const TpolyEdge& ed = m_edges[e];
        ++m_vertexEdgeStart[static_cast<size_t>(ed.v0) + 1];
        // An edge from a vertex to itself is listed once.
        if (ed.v1 != ed.v0) ++m_vertexEdgeStart[static_cast<size_t>(ed.v1) + 1];
    }
    // Example: edges (0,1) and (1,2) count {0, 1, 2, 1}, summed to {0, 1, 3, 4}; vertex 1's edges
    // are entries 1 and 2, that is edges 0 and 1.
    for (int v = 0; v < nv; ++v) m_vertexEdgeStart[v + 1] += m_vertexEdgeStart[v];
    m_vertexEdges.assign(static_cast<size_t>(m_vertexEdgeStart[nv]), 0);
    // fill holds each bucket's next free place, starting from its start.
    std::vector<int> fill(m_vertexEdgeStart.begin(), m_vertexEdgeStart.end() - 1);
    for (int e = 0; e < ne; ++e) {
        const TpolyEdge& ed = m_edges[e];
        m_vertexEdges[static_cast<size_t>(fill[ed.v0]++)] = e;
        if (ed.v1 != ed.v0) m_vertexEdges[static_cast<size_t>(fill[ed.v1]++)] = e;
    }

    m_edgeFaceStart.assign(static_cast<size_t>(ne) + 1, 0);
    m_entryFace.assign(static_cast<size_t>(nfe), -1);
    for (int f = 0; f < nf; ++f) {
        const int first = faceOffset(f), n = faceSize(f);
        for (int i = first; i < first + n; ++i) {
            m_entryFace[static_cast<size_t>(i)] = f;
            // A face lists an edge once for each time it uses it, so a face using an edge twice
            // appears twice.
            ++m_edgeFaceStart[static_cast<size_t>(entryEdge(m_faceEdges[i])) + 1];
        }
    }
    for (int e = 0; e < ne; ++e) m_edgeFaceStart[e + 1] += m_edgeFaceStart[e];
    m_edgeFaces.assign(static_cast<size_t>(m_edgeFaceStart[ne]), 0);
    fill.assign(m_edgeFaceStart.begin(), m_edgeFaceStart.end() - 1);
    for (int i = 0; i < nfe; ++i)
        m_edgeFaces[static_cast<size_t>(fill[entryEdge(m_faceEdges[i])]++)] = m_entryFace[static_cast<size_t>(i)];
    m_valid |= kUpdateAdjacency;
}

void TpolyGeom::takeNormals(const geometry::Mesh& mesh)
{
    std::vector<HVector> normals;
    // One normal per face-vertex; the index table is the identity.
    mesh.faceVertexNormals(normals);
    m_normals.clear();
    m_normals.buffer(static_cast<int>(normals.size()));
    m_normalIndex.setLength(static_cast<int>(normals.size()));
    for (size_t i = 0; i < normals.size(); ++i) {
        const HVector& n = normals[i];
        m_normals.addLast(T3dFltVector(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)));
        m_normalIndex[static_cast<int>(i)] = static_cast<int>(i);
    }
    m_valid |= kUpdateNormals;
}

void TpolyGeom::takeTriangles(const geometry::Mesh& mesh)
{
    // Corner positions are 16-bit: a face of more corners has no triangles.
    m_triangleStart.assign(static_cast<size_t>(mesh.numFaces()) + 1, 0);
    m_triangles.clear();
    std::vector<int> corners;
    for (int f = 0; f < mesh.numFaces(); ++f) {
        corners.clear();
        if (mesh.faceSize(f) <= 32767) mesh.triangulate(f, corners);
        for (int c : corners) m_triangles.push_back(static_cast<int16_t>(c));
        m_triangleStart[static_cast<size_t>(f) + 1] =
            m_triangleStart[static_cast<size_t>(f)] + static_cast<int>(corners.size() / 3);
    }
    m_valid |= kUpdateTriangles;
}

void TpolyGeom::buildDerived(unsigned mask)
{
    // The host's normals and triangles, those of the host mesh of this
    // geometry (which has the same faces and face-vertices).
    geometry::Mesh mesh;
    // Tables that make no host mesh get one zero normal shared by every face-vertex and no
    // triangles, and the bits are still marked valid, so update does not retry until markDirty.
    if (!toMesh(mesh)) {
        m_normals.clear();
        m_normalIndex.clear();
        m_normalIndex.setLength(nbFaceEdge());
        m_normals.addLast(T3dFltVector());
        for (int i = 0; i < nbFaceEdge(); ++i) m_normalIndex[i] = 0;
        m_triangleStart.assign(static_cast<size_t>(nbFace()) + 1, 0);
        m_triangles.clear();
        m_valid |= mask;
        return;
    }
    if (mask & kUpdateNormals) takeNormals(mesh);
    if (mask & kUpdateTriangles) takeTriangles(mesh);
}

namespace {

// The other edge of face f at vertex v, given the edge e of f at v.
int otherEdgeAt(const TpolyGeom& g, int f, int e, int v)
{
    const int first = g.faceOffset(f), n = g.faceSize(f);
    const Tint32Array& fe = g.faceEdgeList();
    for (int k = 0; k < n; ++k) {
        const int32_t entry = fe[first + k];
        // Only the first use of e in the face counts.
        if (TpolyTopo::entryEdge(entry) != e) continue;
        // If the loop leaves v along e, the edge before it arrives at v; otherwise the loop
        // arrives at v along e and the next edge leaves it. -1 when e is not in f.
        if (g.getStartVertex(entry) == v) return TpolyTopo::entryEdge(fe[first + (k == 0 ? n - 1 : k - 1)]);
        return TpolyTopo::entryEdge(fe[first + (k + 1 == n ? 0 : k + 1)]);
    }
    return -1;
}

// Whether face f's loop leaves vertex v along edge e.
bool leavesAlong(const TpolyGeom& g, int f, int e, int v)
{
    const int first = g.faceOffset(f), n = g.faceSize(f);
    const Tint32Array& fe = g.faceEdgeList();
    for (int k = 0; k < n; ++k)
        if (TpolyTopo::entryEdge(fe[first + k]) == e && g.getStartVertex(fe[first + k]) == v) return true;
    return false;
}

}  // namespace

void TpolyGeom::walkVertex(int v, std::vector<int>& edges, std::vector<char>& flags, bool& closed) const
{
    // Orders v's edges by stepping from face to face across them; flags holds 1 where the face
    // stepped from is the edge's first face, and closed tells whether the walk came back to its
    // start.
    edges.clear();
    flags.clear();
    closed = false;
    const int order = vertexOrder(v);
    if (order == 0) return;
    const int* around = vertexEdges(v);
    int start = -1, from = -1;
    // A border edge whose one face leaves v along it is the preferred start, then any border edge.
    for (int i = 0; i < order && start < 0; ++i)
        if (edgeFaceCount(around[i]) == 1 && leavesAlong(*this, edgeFaces(around[i])[0], around[i], v))
            start = around[i];
    for (int i = 0; i < order && start < 0; ++i)
        if (edgeFaceCount(around[i]) == 1) start = around[i];
    // An interior vertex starts at its first edge, coming from a face that arrives along it, so
    // the walk moves the other way round.
    if (start < 0) {
        start = around[0];
        const int* faces = edgeFaces(start);
        const int nf = edgeFaceCount(start);
        // Come from the face whose loop arrives along the start edge.
        for (int i = 0; i < nf && from < 0; ++i)
            if (!leavesAlong(*this, faces[i], start, v)) from = faces[i];
        if (from < 0 && nf > 0) from = faces[0];
    }
    int e = start;
    // Bounded by the vertex's edge count, so a vertex joined by more than one fan cannot loop
    // forever.
    while (static_cast<int>(edges.size()) < order) {
        const int* faces = edgeFaces(e);
        const int nf = edgeFaceCount(e);
        edges.push_back(e);
        flags.push_back(from >= 0 && nf > 0 && faces[0] == from ? 1 : 0);
        int into = -1;
        for (int i = 0; i < nf && into < 0; ++i)
            if (faces[i] != from) into = faces[i];
        // No other face: a border was reached and the walk ends open.
        if (into < 0) return;
        const int nextEdge = otherEdgeAt(*this, into, e, v);
        if (nextEdge < 0) return;
        // Back at the start edge: the fan is closed.
        if (nextEdge == start) {
            closed = true;
            return;
        }
        from = into;
        e = nextEdge;
    }
}

bool TpolyGeom::isVertexTwoManifold(int v) const
{
    // A vertex with no edges is not two-manifold.
    const int order = vertexOrder(v);
    if (order == 0) return false;
    int border = 0;
    for (int i = 0; i < order; ++i) {
        const int nf = edgeFaceCount(vertexEdges(v)[i]);
        // Each edge at v must have one or two faces.
        if (nf < 1 || nf > 2) return false;
        if (nf == 1) ++border;
    }
    // Zero border edges mean a closed fan, two an open one; any other count means several fans
    // meet.
    if (border != 0 && border != 2) return false;
    std::vector<int> edges;
    std::vector<char> flags;
    bool closed = false;
    walkVertex(v, edges, flags, closed);
    // The walk has to reach every edge in one fan, closed exactly when there is no border.
    if (static_cast<int>(edges.size()) != order || closed != (border == 0)) return false;
    std::vector<int> sorted(edges);
    std::sort(sorted.begin(), sorted.end());
    // An edge met twice means the fan ran round on itself.
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

void TvertexEdgeIterator::reset(int vertex)
{
    bool closed = false;
    // Recomputes the walk from the current adjacency; whether it closed is not kept.
    m_geom.walkVertex(vertex, m_edges, m_flags, closed);
    m_pos = 0;
}

void TpolyGeom::remUnusedVertex(bool, bool, bool, std::vector<int>* indexMap)
{
    const int nv = nbVertex();
    std::vector<int> map(static_cast<size_t>(nv), -1);
    // Vertices at either end of an edge some face uses are kept; the three bool arguments are not
    // used.
    for (int i = 0; i < nbFaceEdge(); ++i) {
        const TpolyEdge& e = m_edges[entryEdge(m_faceEdges[i])];
        map[static_cast<size_t>(e.v0)] = 0;
        map[static_cast<size_t>(e.v1)] = 0;
    }
    int kept = 0;
    // Kept vertices are compacted in their old order; map takes old ids to new, or -1. Example:
    // faces using vertices 0, 1, 3, 4 of five give {0, 1, -1, 2, 3}.
    for (int v = 0; v < nv; ++v)
        if (map[static_cast<size_t>(v)] == 0) {
            m_vertices[kept] = m_vertices[v];
            map[static_cast<size_t>(v)] = kept++;
        }
    m_vertices.setLength(kept);
    // Edges no face uses that touch a removed vertex go too.
    std::vector<int> edgeMap(static_cast<size_t>(nbEdge()), -1);
    int keptEdges = 0;
    for (int e = 0; e < nbEdge(); ++e) {
        TpolyEdge ed = m_edges[e];
        // Edges with a removed end go; edges faces use never do, since their ends were all kept,
        // so face entries never meet -1 below.
        if (map[static_cast<size_t>(ed.v0)] < 0 || map[static_cast<size_t>(ed.v1)] < 0) continue;
        ed.v0 = map[static_cast<size_t>(ed.v0)];
        ed.v1 = map[static_cast<size_t>(ed.v1)];
        m_edges[keptEdges] = ed;
        edgeMap[static_cast<size_t>(e)] = keptEdges++;
    }
    // Face entries are rewritten only when edges were dropped; each keeps its mark bits and takes
    // the edge's new number.
    if (keptEdges != nbEdge()) {
        for (int i = 0; i < nbFaceEdge(); ++i) {
            const uint32_t entry = static_cast<uint32_t>(m_faceEdges[i]);
            m_faceEdges[i] = static_cast<int32_t>(
                (entry & ~kEdgeMask) | static_cast<uint32_t>(edgeMap[static_cast<size_t>(entry & kEdgeMask)]));
        }
    }
    m_edges.setLength(keptEdges);
    // Every derived table is now out of date.
    markDirty(kUpdateAll);
    if (indexMap) *indexMap = std::move(map);
}

}  // namespace hevra::internal
