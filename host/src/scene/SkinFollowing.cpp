// Skin weights following their mesh, through its edits and through its
// history, registered as one watcher (scene/SkinFollowing.h).
#include "scene/SkinFollowing.h"

#include "geometry/MeshLineage.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/SkinBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace hevra::scene {

namespace {

bool g_historyMayHaveMoved = false;  // a change since the last settling
bool g_settlingReplayed = false;     // the tables are put back by records

// The shapes whose following waits for the end of a rewiring, each with
// the mesh (and lineage) its table described when the wait began.
struct Waiting {
    std::weak_ptr<Node> shape;
    std::shared_ptr<geometry::Mesh> before;
    std::shared_ptr<const geometry::MeshLineage> beforeLineage;
};
int g_rewirings = 0;
std::vector<Waiting> g_waiting;

// Finishes the row of a vertex made by mixing others' rows: no weight below
// 0, no more weights than the cluster's maximum of influences (the largest
// kept, and the locked ones), normalised with locked influences kept while
// the cluster normalises.
std::function<void(double*)> madeRowFinisher(const SkinClusterNode& skin)
{
    const size_t n = skin.influenceCount();
    const size_t limit = static_cast<size_t>(std::max(1, skin.maxInfluences()));
    return [n, limit, locked = skin.lockedInfluences(), none = std::vector<char>(n, 0),
            normalizing = skin.normalizing(), order = std::vector<size_t>()](double* w) mutable {
        for (size_t i = 0; i < n; ++i) w[i] = std::max(0.0, w[i]);
        if (limit < n) dropBeyondLimit(w, n, limit, locked, order);
        if (normalizing) normalizeVertex(w, n, none, locked);
    };
}

// Through an edit: the table follows the index map of the geometry notice.
// The rows below the first vertex the edit removed, renumbered or made stay
// where they are: the table changes from there on.
void followEdit(const Change& change)
{
    if (change.kind != Change::geometry || !change.map || replaying()) return;
    Node* shape = change.node.get();
    MeshShapeNode* mesh = MeshShapeNode::of(shape);
    SkinClusterNode* skin = mesh ? skinClusterOf(shape) : nullptr;
    const size_t n = skin ? skin->influenceCount() : 0;
    if (!skin || skin->shape() != shape || n == 0) return;
    const geometry::MeshIndexMap& map = *change.map;
    const int vertexCount = mesh->mesh().numVertices();
    const std::vector<double>& before = skin->weights();
    const int rows = static_cast<int>(before.size() / n);
    if (map.vertices.identity() && map.madeVertices.empty() && rows == vertexCount) return;
    int kept = std::max(0, std::min(rows, vertexCount));
    if (!map.vertices.removed().empty()) kept = std::min(kept, map.vertices.removed().front());
    if (!map.vertices.added().empty()) kept = std::min(kept, map.vertices.added().front());
    for (const geometry::MadeVertex& made : map.madeVertices)
        if (made.id >= 0 && made.id < vertexCount) kept = std::min(kept, made.id);
    // Rows from `kept` on; old vertices from there keep their order, so
    // they land there too.
    std::vector<double> tail(static_cast<size_t>(vertexCount - kept) * n, 0.0);
    auto row = [&](int v) { return tail.data() + static_cast<size_t>(v - kept) * n; };
    for (int v = kept; v < rows; ++v) {
        const int now = map.vertices.identity() ? v : map.vertices[v];
        if (now < kept || now >= vertexCount) continue;
        std::copy_n(before.begin() + static_cast<long>(static_cast<size_t>(v) * n), n, row(now));
    }
    const auto finish = madeRowFinisher(*skin);
    for (const geometry::MadeVertex& made : map.madeVertices) {
        if (made.id < 0 || made.id >= vertexCount) continue;
        double* w = row(made.id);
        std::fill(w, w + n, 0.0);
        for (const auto& [v, weight] : made.from)
            if (v >= 0 && v < rows)
                for (size_t i = 0; i < n; ++i) w[i] += weight * before[static_cast<size_t>(v) * n + i];
        finish(w);
    }
    edit::setWeightRows(skin->self(), static_cast<size_t>(kept), std::move(tail));
}

// Each notice: an edit's index map is followed at once; any change but of
// the selection, a lock or weights may have moved a history, which the
// next settling evaluates.
void hearChange(const Change& change)
{
    followEdit(change);
    if (change.kind != Change::selection && change.kind != Change::lockChanged && change.kind != Change::weights)
        g_historyMayHaveMoved = true;
}

// The vertices of a mesh by their places, bit for bit (open addressing over
// one flat table): the vertex at a place, when only one is there.
class Places {
public:
    explicit Places(const geometry::Mesh& mesh)
        : m_mesh(mesh), m_shared(static_cast<size_t>(mesh.numVertices()), 0)
    {
        size_t size = 16;
        while (size < 2 * static_cast<size_t>(mesh.numVertices())) size *= 2;
        m_slots.assign(size, -1);
        for (int v = 0; v < mesh.numVertices(); ++v) {
            int& slot = slotOf(mesh.point(v));
            if (slot >= 0)
                m_shared[static_cast<size_t>(slot)] = 1;  // two at one place: neither is the one there
            else
                slot = v;
        }
    }
    int find(const HPoint& p)
    {
        const int v = slotOf(p);
        return v >= 0 && !m_shared[static_cast<size_t>(v)] ? v : -1;
    }

private:
    // The slot of the vertex at `p`, or the empty slot where it would go.
    int& slotOf(const HPoint& p)
    {
        uint64_t b[3];
        std::memcpy(b, &p, sizeof b);
        uint64_t h = 0;
        for (uint64_t x : b) {
            // Each coordinate's bits mixed in full (grid coordinates differ
            // in a few high bits only).
            x += h + 0x9e3779b97f4a7c15ULL;
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
            h = x ^ (x >> 31);
        }
        const size_t mask = m_slots.size() - 1;
        for (size_t at = static_cast<size_t>(h) & mask;; at = (at + 1) & mask) {
            int& slot = m_slots[at];
            if (slot < 0 || std::memcmp(&m_mesh.point(slot), &p, sizeof p) == 0) return slot;
        }
    }

    const geometry::Mesh& m_mesh;
    std::vector<int> m_slots;
    std::vector<char> m_shared;
};

// Rows for the vertices of `after` from `first` on that are not `known`
// (`table` and `known` hold those rows): the row of the vertex of `before`
// at the very same place (one only), else the weights a bind gives (by
// distance to the joints). Gives how many were bound so.
size_t fillUnknownRows(const SkinClusterNode* skin, const MeshShapeNode& shape, const geometry::Mesh& before,
                       const std::vector<double>& beforeRows, const geometry::Mesh& after, size_t first,
                       std::vector<double>& table, const std::vector<char>& known)
{
    const size_t n = skin->influenceCount();
    if (std::find(known.begin(), known.end(), 0) == known.end()) return 0;
    Places places(before);
    std::vector<HPoint> joints;
    std::vector<size_t> live;
    for (size_t i = 0; i < n; ++i)
        if (Node* j = skin->influence(i)) {
            HMatrix w = worldMatrix(j);
            joints.push_back(HPoint(w[3][0], w[3][1], w[3][2]));
            live.push_back(i);
        }
    const HMatrix toWorld = worldMatrix(shape.self());
    const int limit = std::max(1, skin->maxInfluences());
    std::vector<double> w(joints.size());
    size_t bound = 0;
    for (size_t k = 0; k < known.size(); ++k) {
        if (known[k]) continue;
        double* row = table.data() + k * n;
        std::fill(row, row + n, 0.0);
        const HPoint& p = after.point(static_cast<int>(first + k));
        const int same = places.find(p);
        if (same >= 0) {
            const size_t from = static_cast<size_t>(same) * n;
            for (size_t i = 0; i < n && from + i < beforeRows.size(); ++i) row[i] = beforeRows[from + i];
            continue;
        }
        ++bound;
        const HPoint world = p * toWorld;
        if (joints.empty() || !finitePoint(world)) continue;
        distanceWeights(world, joints, limit, w.data());
        for (size_t j = 0; j < live.size(); ++j)
            if (std::isfinite(w[j])) row[live[j]] = w[j];
    }
    return bound;
}

// Through the history: the table follows the mesh the shape now shows from
// its input. The rows of the vertices the history keeps stay where they
// are: the table changes from the first vertex it made or renumbered on.
void follow(MeshShapeNode& shape, const std::shared_ptr<geometry::Mesh>& before,
            const std::shared_ptr<const geometry::MeshLineage>& beforeLineage)
{
    Node* node = shape.self();
    SkinClusterNode* skin = node ? skinClusterOf(node) : nullptr;
    const size_t n = skin ? skin->influenceCount() : 0;
    if (!skin || skin->shape() != node || n == 0) return;
    static const geometry::Mesh kNone;
    const geometry::Mesh& old = before ? *before : kNone;
    const geometry::Mesh& now = shape.mesh();
    // The same vertices again (an evaluation that gave what was there): the
    // table stays.
    if (before && geometry::sameVertices(old, now)) return;
    const auto mix = madeRowFinisher(*skin);
    const std::vector<double>& rows = skin->weights();
    geometry::FollowedRows followed;
    if (!geometry::followLineage(old, beforeLineage, now, shape.lineage(), rows, n, mix, followed)) {
        followed.kept = 0;
        followed.tail.assign(static_cast<size_t>(now.numVertices()) * n, 0.0);
        followed.known.assign(static_cast<size_t>(now.numVertices()), 0);
    }
    const size_t bound = fillUnknownRows(skin, shape, old, rows, now, followed.kept, followed.tail, followed.known);
    edit::setWeightRows(skin->self(), followed.kept, std::move(followed.tail));
    if (bound > 0)
        Scene::warn("\"" + node->name() + "\": " + std::to_string(bound) +
                    (bound == 1 ? " vertex" : " vertices") +
                    " from its history came from no vertex known before; weighted by distance to the joints of \"" +
                    skin->self()->name() + "\".");
}

void followInput(MeshShapeNode& shape, const std::shared_ptr<geometry::Mesh>& before,
                 const std::shared_ptr<const geometry::MeshLineage>& beforeLineage)
{
    if (replaying() || g_settlingReplayed) return;
    if (g_rewirings == 0) {
        follow(shape, before, beforeLineage);
        return;
    }
    Node* node = shape.self();
    for (const Waiting& w : g_waiting)
        if (w.shape.lock().get() == node) return;  // still the mesh it waited at
    if (node) g_waiting.push_back({node->self, before, beforeLineage});
}

[[maybe_unused]] const bool g_follows =
    watchChanges({"skin weights following their mesh's edits and history", hearChange, followInput});

}  // namespace

void settleSkinnedHistory(bool replayed)
{
    if (replayed) g_waiting.clear();
    if (!g_historyMayHaveMoved || !skinClustersExist()) return;
    g_historyMayHaveMoved = false;
    const bool wasReplayed = g_settlingReplayed;
    g_settlingReplayed = replayed;
    std::vector<std::shared_ptr<Node>> shapes;
    for (SkinClusterNode* skin : skinClusters(Scene::active()))
        if (MeshShapeNode* m = MeshShapeNode::of(skin->shape()))
            if (m->inputConnected()) shapes.push_back(skin->shape()->self.lock());
    for (const std::shared_ptr<Node>& s : shapes)
        if (MeshShapeNode* m = MeshShapeNode::of(s.get())) m->current();
    g_settlingReplayed = wasReplayed;
    // What the evaluations changed (the weights) is no change of history.
    g_historyMayHaveMoved = false;
}

FollowingOnceAfterRewiring::FollowingOnceAfterRewiring()
{
    ++g_rewirings;
}

FollowingOnceAfterRewiring::~FollowingOnceAfterRewiring()
{
    if (--g_rewirings > 0) return;
    std::vector<Waiting> waiting;
    waiting.swap(g_waiting);
    for (const Waiting& w : waiting) {
        const std::shared_ptr<Node> node = w.shape.lock();
        MeshShapeNode* shape = node && !node->dead ? MeshShapeNode::of(node.get()) : nullptr;
        if (shape && !replaying() && !g_settlingReplayed) follow(*shape, w.before, w.beforeLineage);
    }
}

}  // namespace hevra::scene
