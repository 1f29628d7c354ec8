#include "scene/Skin.h"

#include "geometry/MeshLineage.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/NodeType.h"
#include "scene/NodeWrites.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnNumericAttribute.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <unordered_set>

namespace hevra::scene {

namespace {

void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

HObject messageAttribute(const char* name, const char* brief, bool array)
{
    auto a = std::make_shared<Attribute>(AttrKind::message, HFn::typeMessageAttribute, name, brief);
    a->array = array;
    a->storable = false;
    return HObject(a);
}

double numberOf(const Node* node, const char* attribute, double fallback)
{
    std::vector<double> v;
    if (!readNumbers(const_cast<Node*>(node), attribute, v) || v.empty()) return fallback;
    return v[0];
}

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

}  // namespace

// ---------------------------------------------------------------------------
// Joints

TransformAttributes JointNode::attributes;
HObject JointNode::aLockInfluenceWeights;

JointNode::JointNode()
{
    static int next = 0;
    colorIndex = next++;
}

void* JointNode::creator()
{
    return new JointNode;
}

JointNode* JointNode::of(const Node* node)
{
    return node && !node->dead ? dynamic_cast<JointNode*>(node->impl) : nullptr;
}

HStatus JointNode::initialize()
{
    HStatus st = addTransformAttributes(attributes);
    if (!st) return st;
    HFnNumericAttribute n;
    aLockInfluenceWeights = n.create("lockInfluenceWeights", "liw", HNumericTypes::numericBoolean, 0.0);
    return addAttributes({aLockInfluenceWeights});
}

HStatus JointNode::compute(const HPlug& plug, HDataBlock& block)
{
    return computeTransformMatrix(attributes, plug, block);
}

HColor dormantColorOf(const Node* node)
{
    const JointNode* j = JointNode::of(node);
    if (!j) return HColor(0.5f, 0.5f, 0.5f);
    // Hues a golden-ratio step apart: neighbours in creation order differ
    // most, and no two joints share a colour.
    double hue = std::fmod(0.13 + 0.6180339887498949 * j->colorIndex, 1.0) * 6.0;
    double value = 0.95 - 0.1 * ((j->colorIndex / 11) % 4), saturation = 0.75;
    int sector = static_cast<int>(hue);
    double f = hue - sector, p = value * (1 - saturation), q = value * (1 - saturation * f),
           t = value * (1 - saturation * (1 - f));
    double rgb[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
    const double* c = rgb[sector % 6];
    return HColor(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
}

// ---------------------------------------------------------------------------
// Object sets

HObject ObjectSetNode::aMemberColor, ObjectSetNode::aUsedBy;

void* ObjectSetNode::creator()
{
    return new ObjectSetNode;
}

HStatus ObjectSetNode::initialize()
{
    HFnNumericAttribute n;
    aMemberColor = n.create("memberColor", "mc", HNumericTypes::numericShort, 0.0);
    aUsedBy = messageAttribute("usedBy", "ub", true);
    return addAttributes({aMemberColor, aUsedBy});
}

// ---------------------------------------------------------------------------
// Skin clusters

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
        static auto* index = new ClusterIndex;  // lives as long as the process
        return *index;
    }

    int alive = 0;  // SkinClusterNode objects alive
    std::vector<SkinClusterNode*> present;
    std::unordered_map<const Node*, std::vector<SkinClusterNode*>> binding;

    void enter(SkinClusterNode& s)
    {
        if (s.m_presentAt != SIZE_MAX) return;
        s.m_presentAt = present.size();
        present.push_back(&s);
    }
    void leave(SkinClusterNode& s)
    {
        if (s.m_presentAt == SIZE_MAX) return;
        SkinClusterNode* last = present.back();
        present[s.m_presentAt] = last;
        last->m_presentAt = s.m_presentAt;
        present.pop_back();
        s.m_presentAt = SIZE_MAX;
    }
    void bind(SkinClusterNode& s, const Node* node)
    {
        if (!node || std::find(s.m_boundNodes.begin(), s.m_boundNodes.end(), node) != s.m_boundNodes.end()) return;
        s.m_boundNodes.push_back(node);
        binding[node].push_back(&s);
    }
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
                return a->self()->sceneIndex < b->self()->sceneIndex;
            });
    }
};

namespace {

// A cluster taken out of the scene by a record leaves the list of those
// present; put back, it comes in again.
void followPresence(const Change& change)
{
    if (change.kind != Change::nodeAdded && change.kind != Change::nodeRemoved) return;
    Node* node = change.node.get();
    auto* skin = node ? dynamic_cast<SkinClusterNode*>(node->impl) : nullptr;
    if (!skin) return;
    if (change.kind == Change::nodeAdded && !node->dead)
        ClusterIndex::get().enter(*skin);
    else if (change.kind == Change::nodeRemoved)
        ClusterIndex::get().leave(*skin);
}

[[maybe_unused]] const bool g_followsPresence = watchChanges(followPresence);

}  // namespace

SkinClusterNode::SkinClusterNode()
{
    ClusterIndex& index = ClusterIndex::get();
    ++index.alive;
    index.enter(*this);
}

SkinClusterNode::~SkinClusterNode()
{
    ClusterIndex& index = ClusterIndex::get();
    --index.alive;
    index.leave(*this);
    index.unbind(*this);
}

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
    return node && !node->dead ? dynamic_cast<SkinClusterNode*>(node->impl) : nullptr;
}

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
    MeshShapeNode* m = MeshShapeNode::of(shape());
    return m ? m->mesh().numVertices() : 0;
}

bool SkinClusterNode::normalizing() const
{
    return numberOf(self(), "normalizeWeights", 1.0) != 0.0;
}

int SkinClusterNode::maxInfluences() const
{
    return static_cast<int>(numberOf(self(), "maxInfluences", 4.0));
}

bool SkinClusterNode::influenceLocked(size_t i) const
{
    Node* j = influence(i);
    return j && numberOf(j, "lockInfluenceWeights", 0.0) != 0.0;
}

std::vector<SkinClusterNode*> skinClusters(const Scene& scene)
{
    std::vector<SkinClusterNode*> out;
    for (SkinClusterNode* s : ClusterIndex::get().present)
        if (ClusterIndex::in(s, &scene)) out.push_back(s);
    ClusterIndex::inCreationOrder(out);
    return out;
}

SkinClusterNode* skinClusterOf(const Node* node)
{
    Node* shape = meshShapeOf(node);
    if (!shape) return nullptr;
    for (SkinClusterNode* s : ClusterIndex::get().bindersOf(shape))
        if (s->shape() == shape) return s;
    return nullptr;
}

bool bindingHolds(const Node* node, std::string* error)
{
    if (!node || !node->scene || ClusterIndex::get().binding.empty()) return false;
    std::vector<const Node*> group{node};
    for (Node* b : nodesBelow(node)) group.push_back(b);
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
// Binding

namespace {

bool finitePoint(const HPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Weights of one vertex from its distances to the joints: the nearest
// `limit` joints, each by the inverse square of its distance.
void distanceWeights(const HPoint& p, const std::vector<HPoint>& joints, int limit, double* out)
{
    size_t n = joints.size();
    std::vector<double> d(n);
    for (size_t j = 0; j < n; ++j) {
        d[j] = p.distanceTo(joints[j]);
        // The squares of far coordinates overflow; their distance need not.
        if (!std::isfinite(d[j])) d[j] = std::hypot(p.x - joints[j].x, p.y - joints[j].y, p.z - joints[j].z);
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return d[a] < d[b]; });
    size_t keep = limit > 0 ? std::min(n, static_cast<size_t>(limit)) : n;
    std::fill(out, out + n, 0.0);
    if (d[order[0]] < 1e-9) {
        out[order[0]] = 1.0;
        return;
    }
    double sum = 0.0;
    for (size_t k = 0; k < keep; ++k) sum += out[order[k]] = 1.0 / (d[order[k]] * d[order[k]]);
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        // Distances whose squares leave the range of doubles: the same
        // weights from the ratios to the nearest distance (each at most 1).
        sum = 0.0;
        for (size_t k = 0; k < keep; ++k) {
            double r = d[order[0]] / d[order[k]];
            sum += out[order[k]] = r * r;
        }
    }
    for (size_t k = 0; k < keep; ++k) out[order[k]] /= sum;
}

}  // namespace

SkinClusterNode* bindSkin(Scene& scene, const std::vector<Node*>& joints, Node* mesh, int maxInfluences,
                          const std::string& name, std::vector<Node*>* made, std::string* error)
{
    Node* shape = meshShapeOf(mesh);
    if (!shape) {
        fail(error, "\"" + (mesh ? mesh->name() : std::string()) + "\" is no mesh to bind.");
        return nullptr;
    }
    if (SkinClusterNode* bound = skinClusterOf(shape)) {
        fail(error, "\"" + shape->name() + "\" is bound already (by \"" + bound->self()->name() + "\").");
        return nullptr;
    }
    if (joints.empty()) {
        fail(error, "Name at least one joint to bind to.");
        return nullptr;
    }
    for (size_t i = 0; i < joints.size(); ++i) {
        if (!JointNode::of(joints[i])) {
            fail(error, "\"" + (joints[i] ? joints[i]->name() : std::string()) + "\" is no joint.");
            return nullptr;
        }
        for (size_t k = 0; k < i; ++k)
            if (joints[k] == joints[i]) {
                fail(error, "The joint \"" + joints[i]->name() + "\" is named twice.");
                return nullptr;
            }
    }

    // Weights come from distances: a joint or a vertex that is not at a
    // finite place would make them all not-a-number.
    std::vector<HPoint> places;
    for (Node* j : joints) {
        HMatrix w = worldMatrix(j);
        places.push_back(HPoint(w[3][0], w[3][1], w[3][2]));
        if (!finitePoint(places.back())) {
            fail(error,
                 "The joint \"" + j->name() + "\" is not at a finite position; its weights cannot be worked out.");
            return nullptr;
        }
    }
    const geometry::Mesh& m = MeshShapeNode::of(shape)->mesh();
    HMatrix toWorld = worldMatrix(shape);
    std::vector<HPoint> points(static_cast<size_t>(m.numVertices()));
    for (int v = 0; v < m.numVertices(); ++v) {
        HPoint p = m.point(v) * toWorld;
        if (!finitePoint(p)) {
            fail(error, "The vertex " + shape->name() + ".vtx[" + std::to_string(v) +
                            "] is not at a finite position; its weights cannot be worked out.");
            return nullptr;
        }
        points[static_cast<size_t>(v)] = p;
    }
    size_t n = joints.size();
    std::vector<double> weights(points.size() * n, 0.0);
    for (size_t v = 0; v < points.size(); ++v) {
        double* w = weights.data() + v * n;
        distanceWeights(points[v], places, maxInfluences, w);
        if (!std::all_of(w, w + n, [](double x) { return std::isfinite(x); })) {
            fail(error, "The vertex " + shape->name() + ".vtx[" + std::to_string(v) +
                            "] is too far from the joints for its weights to be worked out.");
            return nullptr;
        }
    }

    // Made through the edit path: inside a command every step is recorded
    // for its undo (and taken back when the command fails).
    Node* skinNode = nullptr;
    Node* setNode = nullptr;
    std::string skinName = name.empty() ? std::string("skinCluster") : name;
    if (!edit::createNode("skinCluster", skinName, &skinNode, error)) return nullptr;
    if (!edit::createNode("objectSet", skinNode->name() + "Set", &setNode, error)) {
        edit::deleteNode(skinNode);
        return nullptr;
    }
    auto undoAll = [&]() {
        edit::deleteNode(setNode);
        edit::deleteNode(skinNode);
    };
    // The walk's wiring: the set feeds the mesh's next object group, the
    // cluster feeds the set.
    std::string ignored;
    int k = 0;
    for (;; ++k) {
        PlugRef probe;
        if (!scene.findPlug(shape, "instObjGroups[0].objectGroups[" + std::to_string(k) + "].objectGroupColor", &probe,
                            &ignored) ||
            !scene.incoming(probe))
            break;
    }
    PlugRef color, from, usedBy, message;
    if (!scene.findPlug(shape, "instObjGroups[0].objectGroups[" + std::to_string(k) + "].objectGroupColor", &color,
                        error) ||
        !scene.findPlug(setNode, "memberColor", &from, error) || !edit::connect(from, color, error) ||
        !scene.findPlug(setNode, "usedBy[0]", &usedBy, error) ||
        !scene.findPlug(skinNode, "message", &message, error) || !edit::connect(message, usedBy, error)) {
        undoAll();
        return nullptr;
    }
    PlugRef limit;
    if (maxInfluences > 0 && scene.findPlug(skinNode, "maxInfluences", &limit)) {
        double v = maxInfluences;
        edit::setNumbers(limit, &v, 1);
    }

    SkinClusterNode* skin = SkinClusterNode::of(skinNode);
    NodeWrites::bind(*skin, shape, setNode, joints);
    NodeWrites::weights(*skin) = std::move(weights);
    if (made) *made = {skinNode, setNode};
    return skin;
}

// ---------------------------------------------------------------------------
// Weights

void normalizeVertex(double* w, size_t count, const std::vector<char>& written, const std::vector<char>& locked)
{
    double fixed = 0.0, rest = 0.0;
    for (size_t i = 0; i < count; ++i) {
        if (w[i] < 0.0) w[i] = 0.0;
        if (written[i] || locked[i])
            fixed += w[i];
        else
            rest += w[i];
    }
    if (rest <= 0.0) return;  // nothing to scale: they stay (at 0)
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
    int count = skin->vertexCount();
    size_t rows = size_t(count) * skin->influenceCount();
    if (skin->weights().size() < rows) NodeWrites::weights(*skin).resize(rows, 0.0);
    return count;
}

// Which influences have their weights locked (1), by influence.
std::vector<char> lockedInfluences(const SkinClusterNode& skin)
{
    std::vector<char> locked(skin.influenceCount(), 0);
    for (size_t i = 0; i < locked.size(); ++i) locked[i] = skin.influenceLocked(i);
    return locked;
}

// The vertices of the mesh among `vertices` (the others are left alone).
std::vector<int> verticesInside(const std::vector<int>& vertices, int count)
{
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
    if (old && !readWeights(skin, vertices, *old, error)) return false;

    normalize = normalize && skin->normalizing();
    std::vector<char> locked = normalize ? lockedInfluences(*skin) : std::vector<char>(n, 0), written(n, 0);
    for (int i : influences) written[static_cast<size_t>(i)] = 1;
    size_t m = influences.size();
    for (size_t k = 0; k < vertices.size(); ++k) {
        double* w = NodeWrites::weights(*skin).data() + size_t(vertices[k]) * n;
        for (size_t q = 0; q < m; ++q) w[influences[q]] = std::max(0.0, values[k * m + q]);
        if (normalize) normalizeVertex(w, n, written, locked);
    }
    return true;
}

std::vector<std::vector<int>> vertexNeighbours(const SkinClusterNode* skin)
{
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
    normalizeVertex(w, n, std::vector<char>(n, 0), locked);
}

}  // namespace

void smoothWeights(SkinClusterNode* skin, const std::vector<int>& given, double maxChange, int iterations,
                   bool keepMaxInfluences)
{
    size_t n = skin->influenceCount();
    const std::vector<int> vertices = verticesInside(given, fitTable(skin));
    std::vector<std::vector<int>> neighbours = vertexNeighbours(skin);
    const std::vector<char> locked = lockedInfluences(*skin);
    std::vector<double> next(vertices.size() * n);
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
        if (largest < maxChange) break;
    }
    if (!keepMaxInfluences) return;
    size_t limit = static_cast<size_t>(std::max(1, skin->maxInfluences()));
    if (limit >= n) return;
    std::vector<size_t> order(n);
    for (int v : vertices) {
        double* w = NodeWrites::weights(*skin).data() + size_t(v) * n;
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return w[a] > w[b]; });
        bool dropped = false;
        for (size_t r = limit; r < n; ++r)
            if (!locked[order[r]] && w[order[r]] != 0.0) {
                w[order[r]] = 0.0;
                dropped = true;
            }
        if (dropped) renormalizeUnlocked(w, n, locked);
    }
}

void smoothInfluence(SkinClusterNode* skin, const std::vector<int>& given, size_t influence, double opacity)
{
    size_t n = skin->influenceCount();
    if (influence >= n) return;
    const std::vector<int> vertices = verticesInside(given, fitTable(skin));
    std::vector<std::vector<int>> neighbours = vertexNeighbours(skin);
    std::vector<char> locked = lockedInfluences(*skin), written(n, 0);
    written[influence] = 1;
    std::vector<double> target(vertices.size());
    for (size_t k = 0; k < vertices.size(); ++k) {
        size_t v = static_cast<size_t>(vertices[k]);
        double own = skin->weights()[v * n + influence];
        const std::vector<int>& around = neighbours[v];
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
        normalizeVertex(w, n, written, locked);
    }
}

// ---------------------------------------------------------------------------
// Following the mesh

namespace {

// Finishes the row of a vertex made by mixing others' rows: no weight below
// 0, normalised with locked influences kept while the cluster normalises.
std::function<void(double*)> madeRowFinisher(const SkinClusterNode& skin)
{
    const size_t n = skin.influenceCount();
    return [n, locked = lockedInfluences(skin), none = std::vector<char>(n, 0),
            normalizing = skin.normalizing()](double* w) {
        for (size_t i = 0; i < n; ++i) w[i] = std::max(0.0, w[i]);
        if (normalizing) normalizeVertex(w, n, none, locked);
    };
}

// The weights of a skin cluster follow its mesh's vertices through the index
// map of each geometry notice: a kept vertex keeps its row under its new
// number, a removed one's row goes, a vertex made on an edge or in a face
// takes the rows of the vertices it was made from, weighed as its position
// was, and is normalised with locked influences kept (while the cluster
// normalises). Recorded through the path's own weight operation; while a
// record is undone or redone its weight steps put the table back, so it is
// left alone then.
void followMesh(const Change& change)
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
    std::vector<double> after(static_cast<size_t>(std::max(0, vertexCount)) * n, 0.0);
    auto row = [&](std::vector<double>& table, int v) { return table.data() + static_cast<size_t>(v) * n; };
    for (int v = 0; v < rows; ++v) {
        const int now = map.vertices.identity() ? v : map.vertices[v];
        if (now < 0 || now >= vertexCount) continue;
        std::copy(before.begin() + static_cast<long>(static_cast<size_t>(v) * n),
                  before.begin() + static_cast<long>(static_cast<size_t>(v + 1) * n), row(after, now));
    }
    const auto finish = madeRowFinisher(*skin);
    for (const geometry::MadeVertex& made : map.madeVertices) {
        if (made.id < 0 || made.id >= vertexCount) continue;
        double* w = row(after, made.id);
        std::fill(w, w + n, 0.0);
        for (const auto& [v, weight] : made.from)
            if (v >= 0 && v < rows)
                for (size_t i = 0; i < n; ++i) w[i] += weight * before[static_cast<size_t>(v) * n + i];
        finish(w);
    }
    edit::setWeightTable(skin->self(), std::move(after));
}

[[maybe_unused]] const bool g_followsMeshes = watchChanges(followMesh);

// ---------------------------------------------------------------------------
// Following the history (Skin.h, settleSkinnedHistory)

bool g_historyMayHaveMoved = false;  // a change since the last settling
bool g_settlingReplayed = false;     // the tables are put back by records

void noteChange(const Change& change)
{
    if (change.kind != Change::selection && change.kind != Change::lockChanged && change.kind != Change::weights)
        g_historyMayHaveMoved = true;
}

[[maybe_unused]] const bool g_notesChanges = watchChanges(noteChange);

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

// Rows for the vertices of `after` not `known`: the row of the vertex of
// `before` at the very same place (one only), else the weights a bind
// gives (by distance to the joints). Gives how many were bound so.
size_t fillUnknownRows(const SkinClusterNode* skin, const MeshShapeNode& shape, const geometry::Mesh& before,
                       const std::vector<double>& beforeRows, const geometry::Mesh& after, std::vector<double>& table,
                       const std::vector<char>& known)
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
    for (int v = 0; v < after.numVertices(); ++v) {
        if (known[static_cast<size_t>(v)]) continue;
        double* row = table.data() + static_cast<size_t>(v) * n;
        std::fill(row, row + n, 0.0);
        const HPoint& p = after.point(v);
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
        for (size_t k = 0; k < live.size(); ++k)
            if (std::isfinite(w[k])) row[live[k]] = w[k];
    }
    return bound;
}

// The table follows the mesh the shape now shows from its input (Skin.h).
void followInput(MeshShapeNode& shape, const std::shared_ptr<geometry::Mesh>& before,
                 const std::shared_ptr<const geometry::MeshLineage>& beforeLineage)
{
    if (replaying() || g_settlingReplayed) return;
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
    std::vector<double> table;
    std::vector<char> known;
    if (!geometry::followLineage(old, beforeLineage, now, shape.lineage(), rows, n, mix, table, known)) {
        table.assign(static_cast<size_t>(now.numVertices()) * n, 0.0);
        known.assign(static_cast<size_t>(now.numVertices()), 0);
    }
    const size_t bound = fillUnknownRows(skin, shape, old, rows, now, table, known);
    edit::setWeightTable(skin->self(), std::move(table));
    if (bound > 0)
        Scene::warn("\"" + node->name() + "\": " + std::to_string(bound) +
                    (bound == 1 ? " vertex" : " vertices") +
                    " from its history came from no vertex known before; weighted by distance to the joints of \"" +
                    skin->self()->name() + "\".");
}

[[maybe_unused]] const bool g_followsInputs = MeshShapeNode::followInputs(followInput);

}  // namespace

void settleSkinnedHistory(bool replayed)
{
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

}  // namespace hevra::scene

namespace hevra::scene {

namespace {

// A DAG node made through the edit path under `parent` (undoing the creation
// takes it out from under it, redoing puts it back there).
Node* createDagNodeEdited(const std::string& type, Node* parent, const std::string& name, std::string* error,
                          edit::ShapeGeometry geometry = {})
{
    Node* node = nullptr;
    return edit::createDagNode(type, parent, name, &node, error, std::move(geometry)) ? node : nullptr;
}

}  // namespace

Node* createGrid(Scene&, const std::string& name, int sx, int sy, double width, double height, std::string* error)
{
    if (sx < 1 || sy < 1 || sx > 4096 || sy > 4096) {
        fail(error, "The subdivisions must be from 1 to 4096.");
        return nullptr;
    }
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0 || height <= 0.0) {
        fail(error, "The width and height must be finite and above 0.");
        return nullptr;
    }
    std::vector<HPoint> points;
    points.reserve(size_t(sx + 1) * size_t(sy + 1));
    for (int j = 0; j <= sy; ++j)
        for (int i = 0; i <= sx; ++i)
            points.emplace_back(-width / 2 + width * i / sx, -height / 2 + height * j / sy, 0.0);
    std::vector<int> counts(size_t(sx) * size_t(sy), 4), ids;
    ids.reserve(counts.size() * 4);
    for (int j = 0; j < sy; ++j)
        for (int i = 0; i < sx; ++i) {
            int a = j * (sx + 1) + i;
            ids.insert(ids.end(), {a, a + 1, a + sx + 2, a + sx + 1});
        }
    auto mesh = std::make_shared<geometry::Mesh>();
    if (!mesh->build(std::move(points), counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), error))
        return nullptr;
    Node* transform = createDagNodeEdited("transform", nullptr, name.empty() ? std::string("grid") : name, error);
    if (!transform) return nullptr;
    // A new shape with its mesh: its undo is the node's.
    edit::ShapeGeometry geometry;
    geometry.mesh = std::move(mesh);
    if (!createDagNodeEdited("mesh", transform, transform->name() + "Shape", error, std::move(geometry))) {
        edit::deleteNode(transform);
        return nullptr;
    }
    return transform;
}

bool makeSkinnedGrid(Scene& scene, const SkinnedGridSettings& setup, SkinnedGrid& out, std::string* error)
{
    out = SkinnedGrid{};
    if (setup.influences < 1) {
        fail(error, "A skinned grid needs at least one joint.");
        return false;
    }
    double height = setup.rows;
    Node* transform = createGrid(scene, setup.name, setup.columns, setup.rows, setup.columns, height, error);
    if (!transform) return false;
    std::vector<Node*> joints;
    Node* parent = nullptr;
    for (int i = 0; i < setup.influences; ++i) {
        Node* j = createDagNodeEdited("joint", parent, transform->name() + "Joint" + std::to_string(i + 1), error);
        if (!j) {
            edit::deleteNode(transform);
            if (!joints.empty()) edit::deleteNode(joints.front());
            return false;
        }
        double y = i == 0 ? -height / 2 : height / std::max(1, setup.influences - 1);
        if (setup.influences == 1) y = 0.0;
        writeNumbers(j, "translate", {0.0, y, 0.0});
        joints.push_back(j);
        parent = j;
    }
    SkinClusterNode* skin =
        bindSkin(scene, joints, transform, setup.maxInfluences, transform->name() + "Skin", nullptr, error);
    if (!skin) {
        edit::deleteNode(transform);
        edit::deleteNode(joints.front());
        return false;
    }
    out.transform = transform;
    out.shape = skin->shape();
    out.skin = skin;
    out.joints = joints;
    out.vertexCount = skin->vertexCount();
    if (!setup.weights.empty()) {
        std::vector<int> vertices(static_cast<size_t>(out.vertexCount)), all(joints.size());
        for (size_t v = 0; v < vertices.size(); ++v) vertices[v] = static_cast<int>(v);
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        if (!edit::writeWeights(skin->self(), vertices, all, setup.weights.data(), setup.weights.size(), false,
                                nullptr, error))
            return false;
    }
    writeNumbers(skin->self(), "normalizeWeights", {double(setup.normalizeWeights)});
    return true;
}

}  // namespace hevra::scene
