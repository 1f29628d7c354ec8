// The skin cluster node, the index that finds clusters, and the cluster's
// weights: reading, writing, normalising and smoothing (scene/Skin.h).
#include "scene/Skin.h"

#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/NodeType.h"
#include "scene/NodeWrites.h"

#include <hevra/HFnNumericAttribute.h>

#include <bigblocks/BigBlocks.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace hevra::scene {

namespace {

// Leaves the message unset when the caller passes no error string.
void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

// Gives the attribute's first value. The fallback covers both a failed read and an attribute that
// reads no values. The const_cast only adapts to readNumbers, which takes a non-const node.
double numberOf(const Node* node, const char* attribute, double fallback)
{
    std::vector<double> v;
    if (!readNumbers(const_cast<Node*>(node), attribute, v) || v.empty()) return fallback;
    return v[0];
}

}  // namespace

// A mesh shape gives itself, and a transform gives its one mesh shape. A transform with no mesh
// shape, or with two or more, gives nullptr, so a bind is never made to a shape chosen at random.
Node* meshShapeOf(const Node* node)
{
    if (MeshShapeNode::of(node)) return const_cast<Node*>(node);
    if (!isTransform(node)) return nullptr;
    Node* found = nullptr;
    for (Node* s : shapesOf(const_cast<Node*>(node)))
        if (MeshShapeNode::of(s)) {
            if (found) return nullptr;
            found = s;
        }
    return found;
}

// Attribute handles, filled by initialize when the type is registered.
HObject SkinClusterNode::aMessage, SkinClusterNode::aNormalizeWeights, SkinClusterNode::aMaxInfluences,
    SkinClusterNode::aLockVertex;

// What the questions about clusters need, kept as clusters come and go so
// that no question walks the scene's nodes: the clusters present in a scene
// (made, or put back by a record, and not taken out since), and by node the
// clusters that bind it (as their shape or an influence). A cluster taken
// out by a record stays entered under the nodes it binds until it is
// destroyed; every answer checks that the cluster is in the scene asked
// about, so the lists may only be larger than the truth, never smaller.
class ClusterIndex {
public:
    static ClusterIndex& get()
    {
        // Cluster destructors that run during process exit still call leave and unbind, so the
        // index must not be destroyed before them; a function-local static object could be.
        static auto* index = new ClusterIndex;  // lives as long as the process
        return *index;
    }

    // Counts every constructed cluster not yet destroyed, whatever its scene and even while a
    // record has taken it out; skinClustersExist reads only this.
    int alive = 0;  // SkinClusterNode objects alive
    std::vector<SkinClusterNode*> present;
    std::unordered_map<const Node*, std::vector<SkinClusterNode*>> binding;

    // m_presentAt is the cluster's slot in `present`, and SIZE_MAX means absent. That makes a
    // second enter a no-op and needs no search.
    void enter(SkinClusterNode& s)
    {
        if (s.m_presentAt != SIZE_MAX) return;
        s.m_presentAt = present.size();
        present.push_back(&s);
    }
    // Removal by moving the last entry into the freed slot. For example, with present = [A, B, C],
    // leaving A gives [C, B] and sets C's slot to 0. The list's order is therefore lost, which is
    // why answers are sorted by creation. The code also works when s is itself the last entry.
    void leave(SkinClusterNode& s)
    {
        if (s.m_presentAt == SIZE_MAX) return;
        SkinClusterNode* last = present.back();
        present[s.m_presentAt] = last;
        last->m_presentAt = s.m_presentAt;
        present.pop_back();
        s.m_presentAt = SIZE_MAX;
    }
    // Each node is entered once per cluster, and m_boundNodes remembers it so that unbind knows
    // which lists to clean. A null node is skipped.
    void bind(SkinClusterNode& s, const Node* node)
    {
        if (!node || std::find(s.m_boundNodes.begin(), s.m_boundNodes.end(), node) != s.m_boundNodes.end()) return;
        s.m_boundNodes.push_back(node);
        binding[node].push_back(&s);
    }
    // Empty lists are erased, so an empty `binding` means that no cluster binds anything;
    // bindingHolds relies on this for its early out.
    void unbind(SkinClusterNode& s)
    {
        for (const Node* node : s.m_boundNodes) {
            auto it = binding.find(node);
            if (it == binding.end()) continue;
            auto& list = it->second;
            list.erase(std::remove(list.begin(), list.end(), &s), list.end());
            if (list.empty()) binding.erase(it);
        }
        s.m_boundNodes.clear();
    }

    // Whether the cluster is in the scene now.
    static bool in(const SkinClusterNode* s, const Scene* scene)
    {
        const Node* n = s->self();
        // A cluster whose node was deleted, or which now belongs to another scene, is left out;
        // this filters the stale entries the index tolerates.
        return n && !n->dead && n->scene == scene;
    }
    // The clusters of the scene binding the node, in creation order.
    std::vector<SkinClusterNode*> bindersOf(const Node* node) const
    {
        std::vector<SkinClusterNode*> out;
        auto it = binding.find(node);
        if (it == binding.end()) return out;
        for (SkinClusterNode* s : it->second)
            if (in(s, node->scene)) out.push_back(s);
        inCreationOrder(out);
        return out;
    }
    static void inCreationOrder(std::vector<SkinClusterNode*>& list)
    {
        if (list.size() > 1)
            std::sort(list.begin(), list.end(), [](const SkinClusterNode* a, const SkinClusterNode* b) {
                // sceneIndex serves as the creation order.
                return a->self()->sceneIndex < b->self()->sceneIndex;
            });
    }
};

namespace {

// A cluster taken out of the scene by a record leaves the list of those
// present; put back, it comes in again.
void followPresence(const Change& change)
{
    // Only added and removed notices can change which clusters are present.
    if (change.kind != Change::nodeAdded && change.kind != Change::nodeRemoved) return;
    Node* node = change.node.get();
    auto* skin = node ? dynamic_cast<SkinClusterNode*>(node->impl) : nullptr;
    if (!skin) return;
    // A notice of an addition whose node is already dead does not bring the cluster back.
    if (change.kind == Change::nodeAdded && !node->dead)
        ClusterIndex::get().enter(*skin);
    else if (change.kind == Change::nodeRemoved)
        ClusterIndex::get().leave(*skin);
}

// The registration happens during static initialisation; the bool exists only so that the call is
// made.
[[maybe_unused]] const bool g_followsPresence = watchChanges({"the skin clusters in the scene", followPresence});

}  // namespace

// The new cluster is entered at once, so a cluster made outside any record is present without
// waiting for a notice.
SkinClusterNode::SkinClusterNode()
{
    ClusterIndex& index = ClusterIndex::get();
    ++index.alive;
    index.enter(*this);
}

SkinClusterNode::~SkinClusterNode()
{
    // It leaves both the present list and every binding list, so no entry outlives the object it
    // points to.
    ClusterIndex& index = ClusterIndex::get();
    --index.alive;
    index.leave(*this);
    index.unbind(*this);
}

// Rebinding replaces everything bound before, through the unbind first. The nodes are held as weak
// pointers, so a node deleted later reads as nullptr. A null joint still takes a slot, which keeps
// influence indices and weight columns in the order of `joints`.
void SkinClusterNode::bind(Node* shape, Node* set, const std::vector<Node*>& joints)
{
    ClusterIndex& index = ClusterIndex::get();
    index.unbind(*this);
    m_shape = shape ? shape->self : std::weak_ptr<Node>();
    m_set = set ? set->self : std::weak_ptr<Node>();
    m_influences.clear();
    index.bind(*this, shape);
    for (Node* j : joints) {
        m_influences.push_back(j ? j->self : std::weak_ptr<Node>());
        index.bind(*this, j);
    }
}

bool skinClustersExist()
{
    return ClusterIndex::get().alive > 0;
}

void* SkinClusterNode::creator()
{
    return new SkinClusterNode;
}

SkinClusterNode* SkinClusterNode::of(const Node* node)
{
    // A dead node, or a node of another type, gives nullptr.
    return node && !node->dead ? dynamic_cast<SkinClusterNode*>(node->impl) : nullptr;
}

// normalizeWeights defaults to 1 (with a minimum of 0), and maxInfluences defaults to 4 (with a
// minimum of 1). lockVertex is a boolean array.
HStatus SkinClusterNode::initialize()
{
    aMessage = messageAttribute("message", "msg", false);
    HFnNumericAttribute n;
    aNormalizeWeights = n.create("normalizeWeights", "nw", HNumericTypes::numericInt, 1.0);
    n.setMin(0.0);
    aMaxInfluences = n.create("maxInfluences", "mi", HNumericTypes::numericInt, 4.0);
    n.setMin(1.0);
    aLockVertex = n.create("lockVertex", "lv", HNumericTypes::numericBoolean, 0.0);
    n.setArray(true);
    return addAttributes({aMessage, aNormalizeWeights, aMaxInfluences, aLockVertex});
}

Node* SkinClusterNode::shape() const
{
    auto s = m_shape.lock();
    // The result is nullptr when the shape was never set, has been destroyed, or is marked dead.
    return s && !s->dead ? s.get() : nullptr;
}

Node* SkinClusterNode::set() const
{
    auto s = m_set.lock();
    return s && !s->dead ? s.get() : nullptr;
}

Node* SkinClusterNode::influence(size_t i) const
{
    if (i >= m_influences.size()) return nullptr;
    auto j = m_influences[i].lock();
    return j && !j->dead ? j.get() : nullptr;
}

int SkinClusterNode::vertexCount() const
{
    // The count is 0 when the shape is gone or is not a mesh, so every loop bounded by it does
    // nothing.
    MeshShapeNode* m = MeshShapeNode::of(shape());
    return m ? m->mesh().numVertices() : 0;
}

bool SkinClusterNode::normalizing() const
{
    // When the attribute cannot be read, the fallback matches the attribute's default of 1.
    return numberOf(self(), "normalizeWeights", 1.0) != 0.0;
}

int SkinClusterNode::maxInfluences() const
{
    // A fractional value is truncated toward zero.
    return static_cast<int>(numberOf(self(), "maxInfluences", 4.0));
}

std::vector<char> SkinClusterNode::lockedInfluences() const
{
    // One entry per influence slot; a slot whose joint is gone reads as unlocked.
    std::vector<char> locked(influenceCount(), 0);
    for (size_t i = 0; i < locked.size(); ++i) locked[i] = influenceLocked(i);
    return locked;
}

bool SkinClusterNode::influenceLocked(size_t i) const
{
    Node* j = influence(i);
    return j && numberOf(j, "lockInfluenceWeights", 0.0) != 0.0;
}

std::vector<SkinClusterNode*> skinClusters(const Scene& scene)
{
    std::vector<SkinClusterNode*> out;
    // present is unordered after removals, so the result is sorted by creation.
    for (SkinClusterNode* s : ClusterIndex::get().present)
        if (ClusterIndex::in(s, &scene)) out.push_back(s);
    ClusterIndex::inCreationOrder(out);
    return out;
}

SkinClusterNode* skinClusterOf(const Node* node)
{
    Node* shape = meshShapeOf(node);
    if (!shape) return nullptr;
    // Only a cluster whose shape is this mesh counts; a cluster that merely lists the node as an
    // influence is passed over. The earliest-made such cluster wins.
    for (SkinClusterNode* s : ClusterIndex::get().bindersOf(shape))
        if (s->shape() == shape) return s;
    return nullptr;
}

bool bindingHolds(const Node* node, std::string* error)
{
    // This is checked first so that scenes with no bindings never walk the hierarchy.
    if (!node || !node->scene || ClusterIndex::get().binding.empty()) return false;
    std::vector<const Node*> group{node};
    for (Node* b : nodesBelow(node)) group.push_back(b);
    // The node and every node below it are checked. The message names the first node held, either
    // as a cluster's shape or as an influence.
    for (const Node* n : group)
        for (SkinClusterNode* s : ClusterIndex::get().bindersOf(n)) {
            bool held = s->shape() == n;
            for (size_t i = 0; !held && i < s->influenceCount(); ++i) held = s->influence(i) == n;
            if (held) {
                fail(error, "\"" + n->name() + "\" is bound by the skin cluster \"" + s->self()->name() +
                                "\"; delete the skin cluster first.");
                return true;
            }
        }
    return false;
}

// ---------------------------------------------------------------------------
// Weights

void normalizeVertex(double* w, size_t count, const std::vector<char>& written, const std::vector<char>& locked)
{
    // Negative weights become 0. Written and locked weights stay as they are, and the others are
    // scaled to fill what is left of 1. For example, w = {0.6 written, 0.2, 0.6} gives fixed 0.6
    // and rest 0.8, so the factor is 0.5 and the result is {0.6, 0.1, 0.3}. Fixed weights are
    // never scaled, so their sum alone may exceed 1.
    double fixed = 0.0, rest = 0.0;
    for (size_t i = 0; i < count; ++i) {
        if (w[i] < 0.0) w[i] = 0.0;
        if (written[i] || locked[i])
            fixed += w[i];
        else
            rest += w[i];
    }
    if (rest <= 0.0) return;  // nothing to scale: they stay (at 0)
    // When the fixed weights already reach 1, every free weight becomes 0.
    double factor = fixed >= 1.0 ? 0.0 : (1.0 - fixed) / rest;
    for (size_t i = 0; i < count; ++i)
        if (!written[i] && !locked[i]) w[i] *= factor;
}

namespace {

// The table has a row for every vertex of the mesh: rows of a mesh that
// gained vertices since the binding are added as zeros (as a missing row
// reads). Gives the mesh's vertex count.
int fitTable(SkinClusterNode* skin)
{
    // The table only grows here; a table with more rows than the mesh keeps them.
    int count = skin->vertexCount();
    size_t rows = size_t(count) * skin->influenceCount();
    if (skin->weights().size() < rows) NodeWrites::weights(*skin).resize(rows, 0.0);
    return count;
}

// The vertices of the mesh among `vertices` (the others are left alone).
std::vector<int> verticesInside(const std::vector<int>& vertices, int count)
{
    // Indices outside 0 to count-1 are dropped without an error; duplicates are kept.
    std::vector<int> out;
    out.reserve(vertices.size());
    for (int v : vertices)
        if (v >= 0 && v < count) out.push_back(v);
    return out;
}

}  // namespace

bool readWeights(const SkinClusterNode* skin, const std::vector<int>& vertices, std::vector<double>& out,
                 std::string* error)
{
    size_t n = skin->influenceCount();
    int count = skin->vertexCount();
    // The output is vertex-major: out[k*n+i] is influence i of vertices[k]. A row past the end of
    // the table reads as zeros, just as fitTable would add it.
    out.resize(vertices.size() * n);
    for (size_t k = 0; k < vertices.size(); ++k) {
        int v = vertices[k];
        if (v < 0 || v >= count) {
            fail(error, "Vertex " + std::to_string(v) + " is outside the mesh.");
            return false;
        }
        size_t at = size_t(v) * n;
        for (size_t i = 0; i < n; ++i) out[k * n + i] = at + i < skin->weights().size() ? skin->weights()[at + i] : 0.0;
    }
    return true;
}

bool writeWeights(SkinClusterNode* skin, const std::vector<int>& vertices, const std::vector<int>& influences,
                  const double* values, size_t valueCount, bool normalize, std::vector<double>* old, std::string* error)
{
    size_t n = skin->influenceCount();
    int count = skin->vertexCount();
    // Every input is checked before the table is touched, so a refusal leaves the weights
    // unchanged.
    for (int i : influences)
        if (i < 0 || static_cast<size_t>(i) >= n) {
            fail(error, "Influence index " + std::to_string(i) + " is out of range (the cluster has " +
                            std::to_string(n) + ").");
            return false;
        }
    if (valueCount != vertices.size() * influences.size()) {
        fail(error, "Expected " + std::to_string(vertices.size() * influences.size()) + " weights, got " +
                        std::to_string(valueCount) + ".");
        return false;
    }
    for (int v : vertices)
        if (v < 0 || v >= count) {
            fail(error, "Vertex " + std::to_string(v) + " is outside the mesh.");
            return false;
        }
    for (size_t k = 0; k < valueCount; ++k)
        if (!std::isfinite(values[k])) {
            fail(error, "A weight is not a finite number.");
            return false;
        }
    fitTable(skin);
    // This read cannot fail, because the vertices were already checked. `old` receives the rows as
    // they were, in the same layout as readWeights gives them.
    if (old && !readWeights(skin, vertices, *old, error)) return false;

    // Normalising needs both the caller's request and the cluster's normalizeWeights; locks are
    // consulted only when normalising.
    normalize = normalize && skin->normalizing();
    std::vector<char> locked = normalize ? skin->lockedInfluences() : std::vector<char>(n, 0), written(n, 0);
    // The columns given count as written: normalizeVertex holds them fixed and scales the others
    // around them.
    for (int i : influences) written[static_cast<size_t>(i)] = 1;
    size_t m = influences.size();
    for (size_t k = 0; k < vertices.size(); ++k) {
        double* w = NodeWrites::weights(*skin).data() + size_t(vertices[k]) * n;
        // values is vertex-major: values[k*m+q] is vertex k's weight for influences[q]. Negative
        // values are stored as 0.
        for (size_t q = 0; q < m; ++q) w[influences[q]] = std::max(0.0, values[k * m + q]);
        if (normalize) normalizeVertex(w, n, written, locked);
    }
    return true;
}

std::vector<std::vector<int>> vertexNeighbours(const SkinClusterNode* skin)
{
    // A skin without a mesh shape gives an empty list. Otherwise each edge adds each end to the
    // other's list, and a vertex on no edge gets an empty list.
    std::vector<std::vector<int>> out;
    MeshShapeNode* shape = MeshShapeNode::of(skin->shape());
    if (!shape) return out;
    const geometry::Mesh& m = shape->mesh();
    out.resize(static_cast<size_t>(m.numVertices()));
    for (int e = 0; e < m.numEdges(); ++e) {
        const geometry::MeshEdge& edge = m.edge(e);
        out[static_cast<size_t>(edge.v0)].push_back(edge.v1);
        out[static_cast<size_t>(edge.v1)].push_back(edge.v0);
    }
    return out;
}

namespace {

// Scales the unlocked weights of a vertex to make its sum 1 (they stay
// when they sum to 0, become 0 when the locked ones reach 1).
void renormalizeUnlocked(double* w, size_t n, const std::vector<char>& locked)
{
    // No influence counts as written, so only the locked ones are held fixed.
    normalizeVertex(w, n, std::vector<char>(n, 0), locked);
}

}  // namespace

void smoothWeights(SkinClusterNode* skin, const std::vector<int>& given, double maxChange, int iterations,
                   bool keepMaxInfluences)
{
    size_t n = skin->influenceCount();
    // Rows are averaged Jacobi-style: each unlocked weight becomes the mean of its own value and
    // its neighbours' values. For example, own 1 with neighbours 0 and 0.5 gives (1 + 0 + 0.5) / 3
    // = 0.5. Neighbours outside `given` are read but never written.
    const std::vector<int> vertices = verticesInside(given, fitTable(skin));
    std::vector<std::vector<int>> neighbours = vertexNeighbours(skin);
    const std::vector<char> locked = skin->lockedInfluences();
    std::vector<double> next(vertices.size() * n);
    // With iterations of 0 or less nothing is averaged, but the influence limit below still
    // applies.
    for (int it = 0; it < iterations; ++it) {
        double largest = 0.0;
        for (size_t k = 0; k < vertices.size(); ++k) {
            int v = vertices[k];
            const double* own = skin->weights().data() + size_t(v) * n;
            double* w = next.data() + k * n;
            const std::vector<int>& around = neighbours[static_cast<size_t>(v)];
            for (size_t i = 0; i < n; ++i) {
                if (locked[i]) {
                    w[i] = own[i];
                    continue;
                }
                double sum = own[i];
                for (int u : around) sum += skin->weights()[size_t(u) * n + i];
                w[i] = sum / static_cast<double>(around.size() + 1);
            }
            renormalizeUnlocked(w, n, locked);
        }
        // Written after the whole iteration: every vertex read the weights
        // as they were before it.
        for (size_t k = 0; k < vertices.size(); ++k) {
            double* w = NodeWrites::weights(*skin).data() + size_t(vertices[k]) * n;
            for (size_t i = 0; i < n; ++i) {
                largest = std::max(largest, std::fabs(w[i] - next[k * n + i]));
                w[i] = next[k * n + i];
            }
        }
        // Stops early once no weight moved by maxChange or more during a whole iteration.
        if (largest < maxChange) break;
    }
    if (!keepMaxInfluences) return;
    // A stored maximum below 1 is treated as 1. When the limit covers every influence, nothing can
    // be dropped.
    const size_t limit = static_cast<size_t>(std::max(1, skin->maxInfluences()));
    if (limit >= n) return;
    std::vector<size_t> order;
    for (int v : vertices) {
        double* w = NodeWrites::weights(*skin).data() + size_t(v) * n;
        if (dropBeyondLimit(w, n, limit, locked, order)) renormalizeUnlocked(w, n, locked);
    }
}

bool dropBeyondLimit(double* w, size_t count, size_t limit, const std::vector<char>& locked,
                     std::vector<size_t>& order)
{
    // A row with at most `limit` nonzero weights is left alone. Otherwise the weights are ranked
    // from largest to smallest, with ties keeping the lower index first, and every unlocked weight
    // ranked past the limit is zeroed. For example, w = {0.1, 0.5, 0.4} with limit 2 ranks 1, 2, 0
    // and zeroes w[0]. Locked weights survive the cut, so more than `limit` may remain.
    if (static_cast<size_t>(std::count_if(w, w + count, [](double x) { return x != 0.0; })) <= limit) return false;
    // order is the caller's buffer, reused across rows.
    order.resize(count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return w[a] > w[b]; });
    bool dropped = false;
    for (size_t r = limit; r < count; ++r)
        if (!locked[order[r]] && w[order[r]] != 0.0) {
            w[order[r]] = 0.0;
            dropped = true;
        }
    return dropped;
}

void smoothInfluence(SkinClusterNode* skin, const std::vector<int>& given, size_t influence, double opacity)
{
    size_t n = skin->influenceCount();
    // An influence index outside the cluster changes nothing.
    if (influence >= n) return;
    const std::vector<int> vertices = verticesInside(given, fitTable(skin));
    std::vector<std::vector<int>> neighbours = vertexNeighbours(skin);
    std::vector<char> locked = skin->lockedInfluences(), written(n, 0);
    written[influence] = 1;
    // Each target moves the influence toward its neighbours' mean by `opacity`. For example, own
    // 0.2, mean 0.6 and opacity 0.5 give 0.4. Every target is worked out before any is written, so
    // all vertices read the old values.
    std::vector<double> target(vertices.size());
    for (size_t k = 0; k < vertices.size(); ++k) {
        size_t v = static_cast<size_t>(vertices[k]);
        double own = skin->weights()[v * n + influence];
        const std::vector<int>& around = neighbours[v];
        // A vertex on no edge keeps its value.
        if (around.empty()) {
            target[k] = own;
            continue;
        }
        double sum = 0.0;
        for (int u : around) sum += skin->weights()[size_t(u) * n + influence];
        target[k] = own + opacity * (sum / static_cast<double>(around.size()) - own);
    }
    for (size_t k = 0; k < vertices.size(); ++k) {
        double* w = NodeWrites::weights(*skin).data() + size_t(vertices[k]) * n;
        w[influence] = std::max(0.0, target[k]);
        // The smoothed influence counts as written, so the other unlocked influences are scaled to
        // make room for it.
        normalizeVertex(w, n, written, locked);
    }
}

void reserveWeightTable(std::vector<double>& table, size_t size)
{
    bigblocks::FreshTables fresh;
    // A quarter of headroom is reserved: a size of 8000 reserves 10000.
    fresh.reserve(table, size + size / 4);
    fresh.faultIn();
}

}  // namespace hevra::scene
