// Passes over the whole mesh, for edits on a mesh whose adjacency is not
// built: the faces with a corner among some vertices, the edges with an end
// among them. A few ids are compared with every entry in vector
// lanes (geometry/CMakeLists.txt compiles this file for them), a block of
// entries holding none of them passed over at that speed; more ids go
// through a table of flags. A big mesh shares the pass with other threads.
#include "geometry/edits/kernel/Toolkit.h"

#include "geometry/Parallel.h"

#include <algorithm>
#include <cstring>

namespace hevra::geometry {

namespace {

// Entries a thread takes at a time, and entries tested at once.
constexpr size_t kPassPiece = 16384;
constexpr size_t kBlock = 64;
// Up to this many ids are compared with each entry.
constexpr size_t kFewIds = 8;

// Whether one of the n ints from x equals one of K ids (K known to the
// compiler, so that the loop runs in vector lanes).
template <int K>
bool intsAmong(const int* x, size_t n, const int* ids)
{
    int t[K];
    std::copy(ids, ids + K, t);
    int any = 0;
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < K; ++k) any |= x[i] == t[k];
    return any != 0;
}

// The same for the ends of n edges (at most kBlock). An edge is three ints
// (its ends, then the flag word): the block's ints are copied out in a row
// and compared, the flag words' lanes masked out.
static_assert(sizeof(MeshEdge) == 3 * sizeof(int), "an edge is two ids and a flag word");

struct EndLanes {
    int lane[3 * kBlock];
    constexpr EndLanes() : lane()
    {
        for (size_t i = 0; i < 3 * kBlock; ++i) lane[i] = i % 3 == 2 ? 0 : 1;
    }
};
constexpr EndLanes kEndLanes;

template <int K>
bool endsAmong(const MeshEdge* x, size_t n, const int* ids)
{
    int words[3 * kBlock];
    std::memcpy(words, x, n * sizeof(MeshEdge));
    int t[K];
    std::copy(ids, ids + K, t);
    int any = 0;
    for (size_t i = 0; i < 3 * n; ++i)
        for (int k = 0; k < K; ++k) any |= (words[i] == t[k]) & kEndLanes.lane[i];
    return any != 0;
}

using IntsAmong = bool (*)(const int*, size_t, const int*);
constexpr IntsAmong kIntsAmong[kFewIds] = {intsAmong<1>, intsAmong<2>, intsAmong<3>, intsAmong<4>,
                                           intsAmong<5>, intsAmong<6>, intsAmong<7>, intsAmong<8>};
using EndsAmong = bool (*)(const MeshEdge*, size_t, const int*);
constexpr EndsAmong kEndsAmong[kFewIds] = {endsAmong<1>, endsAmong<2>, endsAmong<3>, endsAmong<4>,
                                           endsAmong<5>, endsAmong<6>, endsAmong<7>, endsAmong<8>};

// One flag per id of a kind, set for the ids given.
std::vector<char> flags(int count, const std::set<int>& ids)
{
    std::vector<char> named(static_cast<size_t>(count), 0);
    for (int id : ids) named[static_cast<size_t>(id)] = 1;
    return named;
}

// The faces whose runs hold the slots, ascending; false when a slot's face
// is not found by its start (the runs do not lie in face order).
bool facesOfSlots(const Mesh& mesh, const std::vector<int>& slots, std::vector<int>& faces)
{
    const std::vector<int>& start = MeshAccess::faceStart(mesh);
    for (int s : slots) {
        const int f = static_cast<int>(std::upper_bound(start.begin(), start.end(), s) - start.begin()) - 1;
        if (f < 0 || s >= mesh.faceOffset(f) + mesh.faceSize(f)) return false;
        if (faces.empty() || faces.back() != f) faces.push_back(f);
    }
    return std::is_sorted(faces.begin(), faces.end());
}

}  // namespace

std::vector<int> facesWithCornerAmong(const Mesh& mesh, const std::set<int>& vertices)
{
    if (vertices.empty()) return {};
    if (vertices.size() <= kFewIds && mesh.isPacked()) {
        // The slots holding one of them, then their faces.
        const std::vector<int> wanted(vertices.begin(), vertices.end());
        const IntsAmong among = kIntsAmong[wanted.size() - 1];
        const std::vector<int>& table = mesh.allFaceVertices();
        const std::vector<int> slots = idsWhere(
            mesh.numFaceVertexSlots(), kPassPiece, kBlock,
            [&](size_t first, size_t n) { return among(table.data() + first, n, wanted.data()); },
            [&](int s) { return vertices.count(table[static_cast<size_t>(s)]) != 0; });
        std::vector<int> faces;
        if (facesOfSlots(mesh, slots, faces)) return faces;
    }
    const std::vector<char> named = flags(mesh.numVertices(), vertices);
    return idsWhere(mesh.numFaces(), kPassPiece, [&](int f) {
        const int* corner = mesh.faceVertices(f);
        for (int k = 0, n = mesh.faceSize(f); k < n; ++k)
            if (named[static_cast<size_t>(corner[k])]) return true;
        return false;
    });
}

std::vector<int> edgesWithEndAmong(const Mesh& mesh, const std::set<int>& vertices)
{
    if (vertices.empty()) return {};
    auto holds = [&](const MeshEdge& edge, auto&& named) { return named(edge.v0) || named(edge.v1); };
    if (vertices.size() <= kFewIds) {
        const std::vector<int> wanted(vertices.begin(), vertices.end());
        const EndsAmong among = kEndsAmong[wanted.size() - 1];
        return idsWhere(
            mesh.numEdges(), kPassPiece, kBlock,
            [&](size_t first, size_t n) { return among(&mesh.edge(static_cast<int>(first)), n, wanted.data()); },
            [&](int e) { return holds(mesh.edge(e), [&](int v) { return vertices.count(v) != 0; }); });
    }
    const std::vector<char> named = flags(mesh.numVertices(), vertices);
    return idsWhere(mesh.numEdges(), kPassPiece, [&](int e) {
        return holds(mesh.edge(e), [&](int v) { return named[static_cast<size_t>(v)] != 0; });
    });
}

Around around(const Mesh& mesh, std::set<int> vertices)
{
    Around out;
    if (const MeshAdjacency* adj = mesh.adjacencyIfBuilt()) {
        for (int v : vertices) {
            out.faces.insert(out.faces.end(), adj->facesOfVertex(v).begin(), adj->facesOfVertex(v).end());
            out.edges.insert(out.edges.end(), adj->edgesOfVertex(v).begin(), adj->edgesOfVertex(v).end());
        }
        for (std::vector<int>* ids : {&out.faces, &out.edges}) {
            std::sort(ids->begin(), ids->end());
            ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
        }
    } else {
        out.faces = facesWithCornerAmong(mesh, vertices);
        out.edges = edgesWithEndAmong(mesh, vertices);
    }
    out.vertices = std::move(vertices);
    return out;
}

}  // namespace hevra::geometry
