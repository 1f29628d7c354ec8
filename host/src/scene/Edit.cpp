#include "scene/Edit.h"

#include "geometry/edits/MeshEdits.h"
#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/SceneWrites.h"
#include "scene/Shading.h"
#include "scene/Skin.h"
#include "scene/SurfaceShape.h"

#include <hevra/HFnData.h>

#include <algorithm>

namespace hevra::scene {

namespace {

EditRecord* g_current = nullptr;
bool g_wanted = false;
int g_replaying = 0;
std::vector<Change> g_changes;

std::vector<ChangeWatcher>& watchers()
{
    static auto* list = new std::vector<ChangeWatcher>;  // lives as long as the process
    return *list;
}

// Whether notices are built: the engine collects them or a watcher listens.
bool listening()
{
    return g_wanted || !watchers().empty();
}

void post(Change&& change)
{
    change.reach |= SceneWrites::takeReached();
    for (ChangeWatcher w : watchers()) w(change);
    if (g_wanted) g_changes.push_back(std::move(change));
}

Scene& sceneOf(const Node* node)
{
    return node && node->scene ? *node->scene : Scene::active();
}

SceneWrites writes(Scene& scene)
{
    return SceneWrites(scene);
}

SceneWrites writes(const Node* node)
{
    return SceneWrites(sceneOf(node));
}

std::shared_ptr<Node> held(Node* node)
{
    return node ? node->self.lock() : nullptr;
}

void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

// Notices, built only while someone listens.
void notifyNode(Change::Kind kind, Node* node, const std::string& name = std::string())
{
    if (!listening()) return;
    post(Change{kind, held(node), nullptr, PlugRef{}, PlugRef{}, name, nullptr});
}

void notifyPlug(Change::Kind kind, const PlugRef& plug, const PlugRef& source = PlugRef{})
{
    if (!listening()) return;
    post(Change{kind, held(plug.node), held(source.node), plug, source, std::string(), nullptr});
}

void notifyGroup(Change::Kind kind, Node* node, Node* other)
{
    if (!listening()) return;
    post(Change{kind, held(node), held(other), PlugRef{}, PlugRef{}, std::string(), nullptr});
}

void notifyGeometry(Node* shape, std::shared_ptr<const geometry::MeshIndexMap> map)
{
    if (!listening()) return;
    post(Change{Change::geometry, held(shape), nullptr, PlugRef{}, PlugRef{}, std::string(), std::move(map)});
}

// Puts a value back through the scene's setters: a plug locked or connected
// since refuses it (the undo fails and says why).
bool putValue(const PlugRef& plug, const PlugValue& v, std::string& error)
{
    Scene& sc = sceneOf(plug.node);
    switch (v.kind) {
        case PlugValue::kNumbers:
            return static_cast<bool>(writes(sc).setNumbers(plug, v.numbers.data(), v.numbers.size(), &error));
        case PlugValue::kMatrix:
            return static_cast<bool>(writes(sc).setMatrix(plug, v.matrix, &error));
        case PlugValue::kTyped:
            if (plug.attr->dataType == HFnData::dataString)
                return static_cast<bool>(writes(sc).setString(plug, v.data.str.str(), &error));
            if (sc.isLocked(plug)) {
                error = "\"" + sc.plugName(plug) + "\" is locked; its value cannot be set.";
                return false;
            }
            writes(sc).restoreStored(plug, v);
            return true;
        default:
            return true;
    }
}

// Writes a DAG node's own visibility (the steps and the operation record and
// notify).
bool writeVisibility(Node* node, bool visible)
{
    PlugRef plug;
    Scene& sc = sceneOf(node);
    if (!isDagNode(node) || !sc.findPlug(node, "visibility", &plug)) return false;
    const double v = visible ? 1.0 : 0.0;
    return static_cast<bool>(writes(sc).setNumbers(plug, &v, 1));
}

// ---------------------------------------------------------------------------
// Steps

// A node made (undo takes it out) or deleted (undo puts it back). While the
// node is out, the step owns it; a step dropped with the node still out
// ends the node for good.
class PresenceStep : public EditStep {
public:
    explicit PresenceStep(bool created) : m_created(created) {}
    ~PresenceStep() override
    {
        if (m_detached.node) writes(m_detached.node.get()).destroyDetached(m_detached);
    }
    Scene::Detached& detached() { return m_detached; }

    bool undo(std::string& error) override { return m_created ? takeOut(error) : putBack(error); }
    bool redo(std::string& error) override { return m_created ? putBack(error) : takeOut(error); }
    size_t bytes() const override
    {
        return sizeof *this + m_detached.below.capacity() * sizeof(std::shared_ptr<Node>) +
               m_detached.connections.capacity() * sizeof(Connection) +
               m_detached.destinations.capacity() * sizeof(Scene::SavedPlug);
    }

    bool takeOut(std::string& error)
    {
        Node* n = m_detached.node.get();
        if (!writes(n).detachNode(n, m_detached, &error)) return false;
        notifyOut(m_detached);
        return true;
    }
    bool putBack(std::string& error)
    {
        if (!writes(m_detached.node.get()).reattachNode(m_detached, &error)) return false;
        notifyIn(m_detached);
        return true;
    }

    static void notifyOut(const Scene::Detached& d)
    {
        if (!listening()) return;
        for (const Connection& c : d.connections) notifyPlug(Change::disconnected, c.dst, c.src);
        notifyNode(Change::nodeRemoved, d.node.get());
        for (auto& b : d.below) notifyNode(Change::nodeRemoved, b.get());
    }
    static void notifyIn(const Scene::Detached& d)
    {
        if (!listening()) return;
        notifyNode(Change::nodeAdded, d.node.get());
        for (auto& b : d.below) notifyNode(Change::nodeAdded, b.get());
        for (const Connection& c : d.connections)
            if (c.src.valid() && c.dst.valid()) notifyPlug(Change::connected, c.dst, c.src);
    }

private:
    Scene::Detached m_detached;
    bool m_created;
};

class RenameStep : public EditStep {
public:
    RenameStep(Node* node, std::string before, std::string after)
        : m_node(node), m_before(std::move(before)), m_after(std::move(after))
    {}
    bool undo(std::string& error) override { return to(m_before, error); }
    bool redo(std::string& error) override { return to(m_after, error); }
    size_t bytes() const override { return sizeof *this + m_before.capacity() + m_after.capacity(); }

private:
    bool to(const std::string& name, std::string& error)
    {
        std::string was = m_node->name;
        if (!writes(m_node).renameNode(m_node, name, &error)) return false;
        notifyNode(Change::nodeRenamed, m_node, was);
        return true;
    }
    Node* m_node;
    std::string m_before, m_after;
};

bool gone(std::string& error)
{
    error = "the node no longer exists.";
    return false;
}

// What setting a value made: kMadeElement, the array element the plug lies
// in; kMadeOuter, also the element of the array around that array.
enum : int { kMadeElement = 1, kMadeOuter = 2 };

int madeBy(const Scene& sc, const PlugRef& plug)
{
    if (sc.hasElement(plug)) return 0;
    const Attribute* around = Scene::outerArray(plug.attr->arrayRoot);
    if (around && !sc.hasElement(PlugRef{plug.node, around, plug.outerIndex()})) return kMadeElement | kMadeOuter;
    return kMadeElement;
}

// Takes out again what setting the value made.
bool takeOutMade(const PlugRef& plug, int made, std::string& error)
{
    Scene& sc = sceneOf(plug.node);
    if ((made & kMadeElement) && !writes(sc).removeElement(plug, &error)) return false;
    if (made & kMadeOuter) {
        const Attribute* around = Scene::outerArray(plug.attr->arrayRoot);
        if (around && !writes(sc).removeElement(PlugRef{plug.node, around, plug.outerIndex()}, &error)) return false;
    }
    return true;
}

// A value of N numbers set: the old and new numbers kept in the step itself.
template <size_t N>
class NumbersStep : public EditStep {
public:
    NumbersStep(const PlugRef& plug, int madeElement, const std::vector<double>& before,
                const std::vector<double>& after)
        : m_node(plug.node), m_attr(plug.attr), m_element(plug.element), m_outer(plug.outer), m_made(madeElement)
    {
        std::copy(before.begin(), before.begin() + N, m_before);
        std::copy(after.begin(), after.begin() + N, m_after);
    }
    bool undo(std::string& error) override
    {
        PlugRef plug{m_node, m_attr, m_element, m_outer};
        if (!plug.valid()) return gone(error);
        if (m_made) {
            if (!takeOutMade(plug, m_made, error)) return false;
        } else if (!putValue(plug, value(m_before), error)) {
            return false;
        }
        notifyPlug(Change::valueSet, plug);
        return true;
    }
    bool redo(std::string& error) override
    {
        PlugRef plug{m_node, m_attr, m_element, m_outer};
        if (!plug.valid()) return gone(error);
        if (!putValue(plug, value(m_after), error)) return false;
        notifyPlug(Change::valueSet, plug);
        return true;
    }
    size_t bytes() const override { return sizeof *this; }

private:
    static PlugValue value(const double* numbers)
    {
        PlugValue v;
        v.kind = PlugValue::kNumbers;
        v.numbers.assign(numbers, numbers + N);
        return v;
    }
    Node* m_node;
    const Attribute* m_attr;
    int m_element;
    int m_outer;
    int m_made;
    double m_before[N], m_after[N];
};

// Any other value set (more numbers, a matrix, a string).
class ValueStep : public EditStep {
public:
    ValueStep(const PlugRef& plug, int madeElement, PlugValue before, PlugValue after)
        : m_node(plug.node),
          m_attr(plug.attr),
          m_element(plug.element),
          m_outer(plug.outer),
          m_made(madeElement),
          m_before(std::move(before)),
          m_after(std::move(after))
    {}
    bool undo(std::string& error) override
    {
        PlugRef plug{m_node, m_attr, m_element, m_outer};
        if (!plug.valid()) return gone(error);
        if (m_made) {
            if (!takeOutMade(plug, m_made, error)) return false;
        } else if (!putValue(plug, m_before, error)) {
            return false;
        }
        notifyPlug(Change::valueSet, plug);
        return true;
    }
    bool redo(std::string& error) override
    {
        PlugRef plug{m_node, m_attr, m_element, m_outer};
        if (!plug.valid()) return gone(error);
        if (!putValue(plug, m_after, error)) return false;
        notifyPlug(Change::valueSet, plug);
        return true;
    }
    size_t bytes() const override
    {
        return sizeof *this + (m_before.numbers.capacity() + m_after.numbers.capacity()) * sizeof(double);
    }

private:
    Node* m_node;
    const Attribute* m_attr;
    int m_element;
    int m_outer;
    int m_made;
    PlugValue m_before, m_after;
};

class LockStep : public EditStep {
public:
    LockStep(const PlugRef& plug, bool before) : m_plug(plug), m_before(before) {}
    bool undo(std::string& error) override { return set(m_before, error); }
    bool redo(std::string& error) override { return set(!m_before, error); }
    size_t bytes() const override { return sizeof *this; }

private:
    bool set(bool locked, std::string& error)
    {
        if (!m_plug.valid()) return gone(error);
        writes(m_plug.node).setLocked(m_plug, locked);
        notifyPlug(Change::lockChanged, m_plug);
        return true;
    }
    PlugRef m_plug;
    bool m_before;
};

// The mesh a shape holds itself while its inMesh is connected (it then
// shows the evaluated input): given back when that connection is undone.
MeshShapeNode* meshInputOf(const PlugRef& dst)
{
    MeshShapeNode* s = MeshShapeNode::of(dst.node);
    return s && dst.attr && dst.attr->longName == "inMesh" ? s : nullptr;
}

// A connection made or broken, with what its destination stored before.
class ConnectionStep : public EditStep {
public:
    ConnectionStep(const Connection& c, bool made, Scene::SavedPlug before, size_t place,
                   std::shared_ptr<geometry::Mesh> ownMesh)
        : m_connection(c), m_made(made), m_before(std::move(before)), m_place(place), m_ownMesh(std::move(ownMesh))
    {}
    bool undo(std::string& error) override { return m_made ? breakIt(error) : makeIt(error); }
    bool redo(std::string& error) override { return m_made ? makeIt(error) : breakIt(error); }
    size_t bytes() const override
    {
        return sizeof *this + m_before.elementWords.capacity() * sizeof(double) +
               m_before.value.numbers.capacity() * sizeof(double);
    }

private:
    // Undo of a connection made puts back what the destination stored before
    // it; redo of one broken lets the scene's disconnect rule apply again.
    bool breakIt(std::string& error)
    {
        Scene& sc = sceneOf(m_connection.dst.node);
        if (!writes(sc).disconnect(m_connection.src, m_connection.dst, &error)) return false;
        if (m_made) writes(sc).restoreSaved(m_connection.dst, m_before);
        notifyPlug(Change::disconnected, m_connection.dst, m_connection.src);
        MeshShapeNode* shape = m_made ? meshInputOf(m_connection.dst) : nullptr;
        if (shape && m_ownMesh) {
            // Kept by this step for redo too: the shape copies it before a change.
            shape->mesh = m_ownMesh;
            shape->sharedWithInput = true;
            shape->refresh();
            notifyGeometry(m_connection.dst.node, nullptr);
        }
        return true;
    }
    bool makeIt(std::string& error)
    {
        Scene& sc = sceneOf(m_connection.dst.node);
        if (!writes(sc).restoreConnection(m_connection, &error, m_place)) return false;
        if (!m_made) writes(sc).restoreSaved(m_connection.dst, m_before);
        notifyPlug(Change::connected, m_connection.dst, m_connection.src);
        return true;
    }
    Connection m_connection;
    bool m_made;
    Scene::SavedPlug m_before;
    size_t m_place;                             // in the scene's list of connections while it is there
    std::shared_ptr<geometry::Mesh> m_ownMesh;  // a mesh shape's own mesh before its inMesh was connected
};

// What a shape's shading looked like: its group, or the group of each face.
struct Assignment {
    Node* shape = nullptr;
    std::shared_ptr<Node> whole;
    std::vector<std::shared_ptr<Node>> faces;
};

Assignment snapshot(Node* shape)
{
    Assignment a;
    a.shape = shape;
    DagNode* d = DagNode::of(shape);
    a.whole = held(d->shadingGroup);
    for (Node* g : d->faceShadingGroups) a.faces.push_back(held(g));
    return a;
}

void restore(const Assignment& a)
{
    std::vector<Node*> faces;
    for (const auto& g : a.faces) faces.push_back(g.get());
    assignShading(a.shape, a.whole.get(), faces);
}

class MembershipStep : public EditStep {
public:
    MembershipStep(Assignment before, Assignment after) : m_before(std::move(before)), m_after(std::move(after)) {}
    bool undo(std::string& error) override { return set(m_before, error); }
    bool redo(std::string& error) override { return set(m_after, error); }
    size_t bytes() const override
    {
        return sizeof *this + (m_before.faces.capacity() + m_after.faces.capacity()) * sizeof(std::shared_ptr<Node>);
    }

private:
    bool set(const Assignment& a, std::string& error)
    {
        if (!a.shape || a.shape->dead || !DagNode::of(a.shape)) return gone(error);
        restore(a);
        notifyGroup(Change::membership, a.shape, a.whole.get());
        return true;
    }
    Assignment m_before, m_after;
};

class VisibilityStep : public EditStep {
public:
    VisibilityStep(Node* node, bool before) : m_node(node), m_before(before) {}
    bool undo(std::string& error) override { return set(m_before, error); }
    bool redo(std::string& error) override { return set(!m_before, error); }
    size_t bytes() const override { return sizeof *this; }

private:
    bool set(bool visible, std::string& error)
    {
        if (m_node->dead || !writeVisibility(m_node, visible)) {
            error = "the visibility of \"" + m_node->name + "\" cannot be set.";
            return false;
        }
        notifyNode(Change::visibility, m_node);
        return true;
    }
    Node* m_node;
    bool m_before;
};

// The map of an undo: ids after the edit to ids before it.
std::shared_ptr<geometry::MeshIndexMap> inverse(const geometry::MeshIndexMap& map, int edited[3], int before[3])
{
    auto out = std::make_shared<geometry::MeshIndexMap>();
    const geometry::IdMap* forward[3] = {&map.vertices, &map.edges, &map.faces};
    geometry::IdMap* back[3] = {&out->vertices, &out->edges, &out->faces};
    for (int k = 0; k < 3; ++k) {
        if (!forward[k]->identity()) {
            *back[k] = forward[k]->inverse();
        } else if (edited[k] > before[k]) {
            // What the edit appended goes again.
            std::vector<int> appended;
            for (int i = before[k]; i < edited[k]; ++i) appended.push_back(i);
            *back[k] = geometry::IdMap(edited[k], std::move(appended), before[k], {});
        }
    }
    return out;
}

size_t mapBytes(const geometry::MeshIndexMap& map)
{
    return map.vertices.bytes() + map.edges.bytes() + map.faces.bytes();
}

void counts(const geometry::Mesh& m, int out[3])
{
    out[0] = m.numVertices();
    out[1] = m.numEdges();
    out[2] = m.numFaces();
}

class MeshStep : public EditStep {
public:
    MeshStep(Node* shape, std::unique_ptr<geometry::MeshUndo> undo, std::shared_ptr<const geometry::MeshIndexMap> map)
        : m_shape(shape), m_undo(std::move(undo)), m_map(std::move(map))
    {}
    bool undo(std::string& error) override
    {
        MeshShapeNode* s = live(error);
        if (!s) return false;
        int edited[3], before[3];
        geometry::Mesh& mesh = s->writableMesh();  // a copy while others hold it
        counts(mesh, edited);
        m_undo->revert(mesh);
        counts(mesh, before);
        s->refresh();
        if (listening()) notifyGeometry(m_shape, inverse(*m_map, edited, before));
        return true;
    }
    bool redo(std::string& error) override
    {
        MeshShapeNode* s = live(error);
        if (!s) return false;
        m_undo->reapply(s->writableMesh());
        s->refresh();
        notifyGeometry(m_shape, m_map);
        return true;
    }
    size_t bytes() const override { return sizeof *this + m_undo->bytes() + mapBytes(*m_map); }

private:
    MeshShapeNode* live(std::string& error)
    {
        MeshShapeNode* s = m_shape->dead ? nullptr : MeshShapeNode::of(m_shape);
        if (!s) error = "the mesh no longer exists.";
        return s;
    }
    Node* m_shape;
    std::unique_ptr<geometry::MeshUndo> m_undo;
    std::shared_ptr<const geometry::MeshIndexMap> m_map;
};

// A DAG node put under another: undo puts it back under the one before, at
// its place among that one's children (the world keeps no order).
class ParentStep : public EditStep {
public:
    ParentStep(Node* child, Node* before, size_t place, Node* after)
        : m_child(child), m_before(held(before)), m_place(place), m_after(held(after))
    {}
    bool undo(std::string& error) override { return put(m_before.get(), m_place, error); }
    bool redo(std::string& error) override { return put(m_after.get(), SIZE_MAX, error); }
    size_t bytes() const override { return sizeof *this; }

private:
    bool put(Node* parent, size_t place, std::string& error)
    {
        if (m_child->dead || (parent && parent->dead)) return gone(error);
        if (!linkParent(m_child, parent, &error)) return false;
        if (DagNode* p = DagNode::of(parent); p && place < p->children.size()) {
            p->children.pop_back();
            p->children.insert(p->children.begin() + static_cast<long>(place), m_child);
        }
        notifyGroup(Change::parented, m_child, parent);
        return true;
    }
    Node* m_child;
    std::shared_ptr<Node> m_before;
    size_t m_place;
    std::shared_ptr<Node> m_after;
};

// Vertex offsets of a mesh shape: the entries of some vertices, or (no
// vertices) the whole table, before and after.
class TweaksStep : public EditStep {
public:
    TweaksStep(Node* shape, std::vector<int> vertices, std::vector<HVector> before, std::vector<HVector> after,
               size_t sizeBefore, size_t sizeAfter)
        : m_shape(shape),
          m_vertices(std::move(vertices)),
          m_before(std::move(before)),
          m_after(std::move(after)),
          m_sizeBefore(sizeBefore),
          m_sizeAfter(sizeAfter)
    {}
    bool undo(std::string& error) override { return put(m_before, m_sizeBefore, error); }
    bool redo(std::string& error) override { return put(m_after, m_sizeAfter, error); }
    size_t bytes() const override
    {
        return sizeof *this + m_vertices.capacity() * sizeof(int) +
               (m_before.capacity() + m_after.capacity()) * sizeof(HVector);
    }

private:
    bool put(const std::vector<HVector>& values, size_t size, std::string& error)
    {
        MeshShapeNode* s = m_shape->dead ? nullptr : MeshShapeNode::of(m_shape);
        if (!s) return gone(error);
        if (m_vertices.empty()) {
            s->tweaks = values;
        } else {
            s->tweaks.resize(std::max(s->tweaks.size(), size));
            for (size_t k = 0; k < m_vertices.size(); ++k) s->tweaks[static_cast<size_t>(m_vertices[k])] = values[k];
            s->tweaks.resize(size);
        }
        notifyNode(Change::tweaks, m_shape);
        return true;
    }
    Node* m_shape;
    std::vector<int> m_vertices;
    std::vector<HVector> m_before, m_after;
    size_t m_sizeBefore, m_sizeAfter;
};

class CurveStep : public EditStep {
public:
    CurveStep(Node* shape, geometry::NurbsCurve before, geometry::NurbsCurve after)
        : m_shape(shape), m_before(std::move(before)), m_after(std::move(after))
    {}
    bool undo(std::string& error) override { return put(m_before, error); }
    bool redo(std::string& error) override { return put(m_after, error); }
    size_t bytes() const override
    {
        return sizeof *this + (m_before.points.capacity() + m_after.points.capacity()) * sizeof(HPoint) +
               (m_before.knots.capacity() + m_after.knots.capacity()) * sizeof(double);
    }

private:
    bool put(const geometry::NurbsCurve& curve, std::string& error)
    {
        CurveShapeNode* c = m_shape->dead ? nullptr : CurveShapeNode::of(m_shape);
        if (!c) return gone(error);
        c->curve = curve;
        c->refresh();
        notifyGeometry(m_shape, nullptr);
        return true;
    }
    Node* m_shape;
    geometry::NurbsCurve m_before, m_after;
};

// Skin weights: every influence of some vertices (rows, vertex-major), or
// (no vertices) the whole table, before and after.
class WeightsStep : public EditStep {
public:
    WeightsStep(Node* skin, std::vector<int> vertices, std::vector<double> before, std::vector<double> after)
        : m_skin(skin), m_vertices(std::move(vertices)), m_before(std::move(before)), m_after(std::move(after))
    {}
    bool undo(std::string& error) override { return put(m_before, error); }
    bool redo(std::string& error) override { return put(m_after, error); }
    size_t bytes() const override
    {
        return sizeof *this + m_vertices.capacity() * sizeof(int) +
               (m_before.capacity() + m_after.capacity()) * sizeof(double);
    }

private:
    bool put(const std::vector<double>& values, std::string& error)
    {
        SkinClusterNode* skin = m_skin->dead ? nullptr : SkinClusterNode::of(m_skin);
        if (!skin) return gone(error);
        if (m_vertices.empty()) {
            skin->weights = values;
        } else {
            const size_t n = skin->influenceCount();
            for (size_t k = 0; k < m_vertices.size(); ++k) {
                const size_t at = static_cast<size_t>(m_vertices[k]) * n;
                if (skin->weights.size() < at + n) skin->weights.resize(at + n, 0.0);
                std::copy(values.begin() + static_cast<long>(k * n), values.begin() + static_cast<long>((k + 1) * n),
                          skin->weights.begin() + static_cast<long>(at));
            }
        }
        notifyNode(Change::weights, m_skin);
        return true;
    }
    Node* m_skin;
    std::vector<int> m_vertices;
    std::vector<double> m_before, m_after;
};

// Adds the step (and holds the node) when a record is running.
template <class Step, class... Args>
void recordStep(Node* node, Args&&... args)
{
    if (!g_current) return;
    g_current->hold(node);
    g_current->add(std::make_unique<Step>(std::forward<Args>(args)...));
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

EditRecord::~EditRecord()
{
    // Last first, as they were made (a node made and deleted in one command
    // is ended by the step that deleted it).
    while (!m_steps.empty()) m_steps.pop_back();
}

void EditRecord::hold(Node* node)
{
    if (!node) return;
    if (!m_held.empty() && m_held.back().get() == node) return;
    if (m_held.size() < 64 &&
        std::find_if(m_held.begin(), m_held.end(), [node](auto& n) { return n.get() == node; }) != m_held.end())
        return;
    if (auto kept = node->self.lock()) m_held.push_back(std::move(kept));
}

void EditRecord::hold(const std::shared_ptr<Node>& node)
{
    hold(node.get());
}

namespace {
struct Replaying {
    Replaying() { ++g_replaying; }
    ~Replaying() { --g_replaying; }
};
}  // namespace

bool EditRecord::undo(std::string& error)
{
    RecordingScope none(nullptr);
    Replaying replay;
    for (size_t i = m_steps.size(); i-- > 0;)
        if (!m_steps[i]->undo(error)) return false;
    return true;
}

bool EditRecord::redo(std::string& error)
{
    RecordingScope none(nullptr);
    Replaying replay;
    for (auto& s : m_steps)
        if (!s->redo(error)) return false;
    return true;
}

bool EditRecord::holdsNodeOf(const void* plugin) const
{
    for (auto& n : m_held)
        if (n && n->type && n->type->plugin == plugin) return true;
    return false;
}

size_t EditRecord::bytes() const
{
    size_t n = sizeof *this + m_held.capacity() * sizeof(std::shared_ptr<Node>) +
               m_steps.capacity() * sizeof(std::unique_ptr<EditStep>);
    for (auto& s : m_steps) n += s->bytes();
    return n;
}

EditRecord* currentRecord()
{
    return g_current;
}

RecordingScope::RecordingScope(EditRecord* record) : m_previous(g_current)
{
    g_current = record;
}
RecordingScope::~RecordingScope()
{
    g_current = m_previous;
}

// ---------------------------------------------------------------------------
// Notices

void postChange(Change change)
{
    if (listening()) post(std::move(change));
}

bool watchChanges(ChangeWatcher watcher)
{
    auto& list = watchers();
    if (watcher && std::find(list.begin(), list.end(), watcher) == list.end()) list.push_back(watcher);
    return true;
}

bool replaying()
{
    return g_replaying > 0;
}

void setChangesWanted(bool wanted)
{
    g_wanted = wanted;
    if (!wanted) g_changes.clear();
}

bool changesWanted()
{
    return g_wanted;
}

std::vector<Change> takeChanges()
{
    std::vector<Change> out;
    out.swap(g_changes);
    return out;
}

// ---------------------------------------------------------------------------
// Operations

namespace edit {

void record(std::unique_ptr<EditStep> step)
{
    if (g_current) g_current->add(std::move(step));
}

// A node just made: recorded (undo takes it out again) and announced.
static void madeNode(Node* node)
{
    if (g_current) {
        auto step = std::make_unique<PresenceStep>(true);
        step->detached().node = held(node);
        g_current->hold(node);
        g_current->add(std::move(step));
    }
    notifyNode(Change::nodeAdded, node);
}
HStatus createNode(const std::string& typeName, const std::string& requestedName, Node** created, std::string* error)
{
    Node* node = nullptr;
    HStatus st = writes(Scene::active()).createNode(typeName, requestedName, &node, error);
    if (!st) return st;
    if (created) *created = node;
    madeNode(node);
    return st;
}

HStatus deleteNode(Node* node, std::string* error)
{
    auto step = std::make_unique<PresenceStep>(false);
    Scene& sc = sceneOf(node);
    HStatus st = writes(sc).detachNode(node, step->detached(), error);
    if (!st) return st;
    PresenceStep::notifyOut(step->detached());
    if (g_current) {
        g_current->hold(step->detached().node);
        for (auto& b : step->detached().below) g_current->hold(b);
        g_current->add(std::move(step));
    }
    // Not recorded: the step ends the node now.
    return st;
}

HStatus renameNode(Node* node, const std::string& requestedName, std::string* error)
{
    if (!node || node->dead) {
        fail(error, "No such node.");
        return HStatus::statusInvalidParameter;
    }
    std::string before = node->name;
    HStatus st = writes(node).renameNode(node, requestedName, error);
    if (!st || node->name == before) return st;
    recordStep<RenameStep>(node, node, before, node->name);
    notifyNode(Change::nodeRenamed, node, before);
    return st;
}

HStatus setValue(const PlugRef& plug, const PlugValue& value, std::string* error)
{
    if (!plug.valid()) {
        fail(error, "No such plug.");
        return HStatus::statusInvalidParameter;
    }
    Scene& sc = sceneOf(plug.node);
    const int made = madeBy(sc, plug);
    PlugValue before;
    if (g_current) sc.readStored(plug.node->values, *plug.node->type, plug, before);
    HStatus st;
    switch (value.kind) {
        case PlugValue::kNumbers:
            st = writes(sc).setNumbers(plug, value.numbers.data(), value.numbers.size(), error);
            break;
        case PlugValue::kMatrix:
            st = writes(sc).setMatrix(plug, value.matrix, error);
            break;
        case PlugValue::kTyped:
            st = writes(sc).setTyped(plug, value.data, error);
            break;
        default:
            fail(error, "No value given.");
            return HStatus::statusInvalidParameter;
    }
    if (!st) return st;
    if (g_current) {
        PlugValue after;
        sc.readStored(plug.node->values, *plug.node->type, plug, after);
        const size_t n = after.kind == PlugValue::kNumbers && before.numbers.size() == after.numbers.size()
                             ? after.numbers.size()
                             : 0;
        if (n == 1)
            recordStep<NumbersStep<1>>(plug.node, plug, made, before.numbers, after.numbers);
        else if (n == 2)
            recordStep<NumbersStep<2>>(plug.node, plug, made, before.numbers, after.numbers);
        else if (n == 3)
            recordStep<NumbersStep<3>>(plug.node, plug, made, before.numbers, after.numbers);
        else
            recordStep<ValueStep>(plug.node, plug, made, std::move(before), std::move(after));
    }
    notifyPlug(Change::valueSet, plug);
    return st;
}

HStatus setNumbers(const PlugRef& plug, const double* values, size_t count, std::string* error)
{
    PlugValue v;
    v.kind = PlugValue::kNumbers;
    v.numbers.assign(values, values + count);
    return setValue(plug, v, error);
}

HStatus setLocked(const PlugRef& plug, bool locked)
{
    if (!plug.valid()) return HStatus::statusInvalidParameter;
    // Locks are kept per element of the nearest array alone: inside arrays
    // nested in an element, only element 0 of the outer array takes them.
    if (plug.outer > 0 && Scene::outerArray(plug.attr->arrayRoot)) return HStatus::statusInvalidParameter;
    Scene& sc = sceneOf(plug.node);
    // The lock the plug itself carries (not one inherited from a parent).
    auto key = std::make_pair(plug.attr->slot, plug.attr->arrayRoot ? plug.element : -1);
    auto& list = plug.node->locked;
    bool before = std::find(list.begin(), list.end(), key) != list.end();
    if (before == locked) return HStatus::statusSuccess;
    writes(sc).setLocked(plug, locked);
    recordStep<LockStep>(plug.node, plug, before);
    notifyPlug(Change::lockChanged, plug);
    return HStatus::statusSuccess;
}

namespace {
// The plugs are taken by value: a caller often names them through a
// connection in the scene's list, which the change itself moves.
HStatus changeConnection(const PlugRef src, const PlugRef dst, bool make, std::string* error)
{
    if (!src.valid() || !dst.valid()) {
        fail(error, "Both plugs of a connection must exist.");
        return HStatus::statusInvalidParameter;
    }
    Scene& sc = sceneOf(dst.node);
    Scene::SavedPlug before;
    size_t place = SIZE_MAX;
    std::shared_ptr<geometry::Mesh> ownMesh;
    MeshShapeNode* shape = make ? meshInputOf(dst) : nullptr;
    if (g_current) {
        before = sc.saveStored(dst);
        // Kept, not copied: from the connection on, the shape copies its
        // mesh before changing it while others hold it (writableMesh).
        if (shape && shape->mesh) ownMesh = shape->mesh;
        if (!make) place = sc.connectionPlace(src, dst);
    }
    HStatus st = make ? writes(sc).connect(src, dst, error) : writes(sc).disconnect(src, dst, error);
    if (!st) return st;
    if (shape) shape->sharedWithInput = true;
    if (g_current) {
        if (make) place = sc.connectionPlace(src, dst);
        g_current->hold(src.node);
        recordStep<ConnectionStep>(dst.node, Connection{src, dst}, make, std::move(before), place, std::move(ownMesh));
    }
    notifyPlug(make ? Change::connected : Change::disconnected, dst, src);
    return st;
}
}  // namespace

HStatus connect(const PlugRef& src, const PlugRef& dst, std::string* error)
{
    return changeConnection(src, dst, true, error);
}

HStatus disconnect(const PlugRef& src, const PlugRef& dst, std::string* error)
{
    return changeConnection(src, dst, false, error);
}

HStatus setMembership(Node* group, Node* shape, bool whole, const std::vector<int>& faces, std::string* error)
{
    if (!group || group->dead || !isShadingEngine(group) || !shape || shape->dead || !DagNode::of(shape)) {
        fail(error, "A member needs a shading group and a shape.");
        return HStatus::statusInvalidParameter;
    }
    Assignment before;
    if (g_current) before = snapshot(shape);
    bool ok = whole ? forceWhole(group, shape, error) : forceFaces(group, shape, faces, error);
    if (!ok) return HStatus::statusFailure;
    if (g_current) {
        g_current->hold(group);
        for (auto& g : before.faces) g_current->hold(g);
        recordStep<MembershipStep>(shape, std::move(before), snapshot(shape));
    }
    notifyGroup(Change::membership, shape, group);
    return HStatus::statusSuccess;
}

HStatus setVisible(Node* node, bool visible, std::string* error)
{
    if (!node || node->dead || !isDagNode(node)) {
        fail(error, "Only DAG objects have a visibility.");
        return HStatus::statusInvalidParameter;
    }
    bool before = isVisible(node);
    if (before == visible) return HStatus::statusSuccess;
    if (!writeVisibility(node, visible)) {
        fail(error, "The visibility of \"" + node->name + "\" cannot be set.");
        return HStatus::statusFailure;
    }
    recordStep<VisibilityStep>(node, node, before);
    notifyNode(Change::visibility, node);
    return HStatus::statusSuccess;
}

namespace {

// The weights of a skin cluster on the shape follow its vertices through an
// edit's index map: a kept vertex keeps its row under its new number, a
// removed one's row goes, a vertex made on an edge or in a face takes the
// rows of the vertices it was made from, weighed as its position was, and is
// normalised with locked influences kept (while the cluster normalises).
void followWeights(Node* shape, const geometry::MeshIndexMap& map, int vertexCount)
{
    SkinClusterNode* skin = skinClusterOf(shape);
    const size_t n = skin ? skin->influenceCount() : 0;
    if (!skin || skin->shape() != shape || n == 0) return;
    const std::vector<double>& before = skin->weights;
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
    std::vector<char> locked(n, 0), written(n, 0);
    for (size_t i = 0; i < n; ++i) locked[i] = skin->influenceLocked(i);
    for (const geometry::MadeVertex& made : map.madeVertices) {
        if (made.id < 0 || made.id >= vertexCount) continue;
        double* w = row(after, made.id);
        std::fill(w, w + n, 0.0);
        for (const auto& [v, weight] : made.from)
            if (v >= 0 && v < rows)
                for (size_t i = 0; i < n; ++i) w[i] += weight * before[static_cast<size_t>(v) * n + i];
        for (size_t i = 0; i < n; ++i) w[i] = std::max(0.0, w[i]);
        if (skin->normalizing()) normalizeVertex(w, n, written, locked);
    }
    edit::setWeightTable(skin->self(), std::move(after));
}

}  // namespace

HStatus changeMesh(Node* shape, geometry::MeshChange change, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) {
        fail(error, "Only mesh shapes have a mesh to change.");
        return HStatus::statusInvalidParameter;
    }
    if (!change.undo) {
        fail(error, "The mesh change carries no undo data.");
        return HStatus::statusInvalidParameter;
    }
    s->refresh();
    const bool topology = change.topology;
    auto map = std::make_shared<const geometry::MeshIndexMap>(std::move(change.map));
    recordStep<MeshStep>(shape, shape, std::move(change.undo), map);
    // Watchers follow the elements through the map (the selection).
    notifyGeometry(shape, map);
    if (!replaying()) followWeights(shape, *map, s->mesh->numVertices());
    // A new topology keeps positions: every offset from the base positions
    // is 0 again.
    if (topology) clearTweaks(shape);
    return HStatus::statusSuccess;
}

HStatus replaceMesh(Node* shape, geometry::Mesh mesh, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) {
        fail(error, "Only mesh shapes have a mesh to change.");
        return HStatus::statusInvalidParameter;
    }
    geometry::MeshChange change;
    if (!geometry::replaceMesh(s->writableMesh(), std::move(mesh), change, error)) return HStatus::statusFailure;
    return changeMesh(shape, std::move(change), error);
}

HStatus editMesh(Node* shape, const MeshOperation& operation, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) {
        fail(error, "Only mesh shapes have a mesh to change.");
        return HStatus::statusInvalidParameter;
    }
    geometry::MeshChange change;
    if (!operation(s->writableMesh(), change, error)) return HStatus::statusFailure;
    return changeMesh(shape, std::move(change), error);
}

HStatus writeMesh(Node* shape, const std::function<bool(geometry::Mesh&)>& write, bool refresh, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) {
        fail(error, "Only mesh shapes have a mesh to change.");
        return HStatus::statusInvalidParameter;
    }
    if (g_current) {
        // Recorded: the write goes to a copy that replaces the mesh whole.
        geometry::Mesh written = *s->mesh;
        if (!write(written)) {
            fail(error, "The mesh cannot be written so.");
            return HStatus::statusInvalidParameter;
        }
        return replaceMesh(shape, std::move(written), error);
    }
    if (!write(s->writableMesh())) {
        fail(error, "The mesh cannot be written so.");
        return HStatus::statusInvalidParameter;
    }
    if (refresh) s->refresh();
    // Many small writes in a row make one notice (a write that changed the
    // element counts makes its own).
    const bool noted = !refresh && g_wanted && !g_changes.empty() && g_changes.back().kind == Change::geometry &&
                       g_changes.back().node.get() == shape && !g_changes.back().map;
    if (!noted) notifyGeometry(shape, nullptr);
    return HStatus::statusSuccess;
}

HStatus setDerived(Node* node, const char* attribute, const std::vector<double>& values)
{
    if (!node || node->dead) return HStatus::statusInvalidParameter;
    Scene& sc = sceneOf(node);
    PlugRef plug;
    if (!sc.findPlug(node, attribute, &plug)) return HStatus::statusInvalidParameter;
    return writes(sc).setNumbers(plug, values.data(), values.size());
}

HStatus createDagNode(const std::string& typeName, Node* parent, const std::string& requestedName, Node** created,
                      std::string* error, ShapeGeometry geometry)
{
    if (parent && parent->dead) {
        fail(error, "The parent no longer exists.");
        return HStatus::statusInvalidParameter;
    }
    Scene& sc = Scene::active();
    Node* node = nullptr;
    HStatus st = writes(sc).createNode(typeName, requestedName, &node, error);
    if (!st) return st;
    auto takeBack = [&](const std::string& why) {
        Scene::Detached gone;
        if (writes(sc).detachNode(node, gone)) writes(sc).destroyDetached(gone);
        fail(error, why);
        return HStatus(HStatus::statusFailure);
    };
    std::string why;
    if (!linkParent(node, parent, &why)) return takeBack(why);
    if (MeshShapeNode* m = MeshShapeNode::of(node); m && geometry.mesh) {
        m->mesh = std::move(geometry.mesh);
        // A mesh held elsewhere too is copied before the shape changes it.
        m->sharedWithInput = m->mesh.use_count() > 1;
        m->refresh();
    } else if (CurveShapeNode* c = CurveShapeNode::of(node); c && geometry.curve) {
        c->curve = std::move(*geometry.curve);
        c->refresh();
    } else if (SurfaceShapeNode* f = SurfaceShapeNode::of(node); f && geometry.surface) {
        f->setSurface(std::move(*geometry.surface));
    }
    if (created) *created = node;
    madeNode(node);
    return st;
}

HStatus setParent(Node* child, Node* parent, std::string* error)
{
    DagNode* c = child && !child->dead ? DagNode::of(child) : nullptr;
    if (!c || (parent && parent->dead)) {
        fail(error, "Only DAG nodes have a parent.");
        return HStatus::statusInvalidParameter;
    }
    Node* before = c->parent;
    if (before == parent) return HStatus::statusSuccess;
    size_t place = SIZE_MAX;
    if (DagNode* p = DagNode::of(before)) {
        auto it = std::find(p->children.begin(), p->children.end(), child);
        place = static_cast<size_t>(it - p->children.begin());
    }
    if (!linkParent(child, parent, error)) return HStatus::statusInvalidParameter;
    if (g_current) {
        g_current->hold(before);
        g_current->hold(parent);
        recordStep<ParentStep>(child, child, before, place, parent);
    }
    notifyGroup(Change::parented, child, parent);
    return HStatus::statusSuccess;
}

HStatus addAttribute(Node* node, const std::shared_ptr<Attribute>& attribute, std::string* error)
{
    if (g_current) {
        fail(error, "A dynamic attribute cannot be added by an undoable command.");
        return HStatus::statusFailure;
    }
    HStatus st = writes(node).addDynamicAttribute(node, attribute, error);
    if (st) notifyNode(Change::attributeAdded, node, attribute->longName);
    return st;
}

namespace {

MeshShapeNode* tweakable(Node* shape, std::string* error)
{
    MeshShapeNode* s = shape && !shape->dead ? MeshShapeNode::of(shape) : nullptr;
    if (!s) fail(error, "Only mesh shapes have vertex offsets.");
    return s;
}

}  // namespace

HStatus setTweaks(Node* shape, const std::vector<int>& vertices, const std::vector<HVector>& offsets,
                  std::string* error)
{
    MeshShapeNode* s = tweakable(shape, error);
    if (!s) return HStatus::statusInvalidParameter;
    if (vertices.size() != offsets.size()) {
        fail(error, "One offset per vertex is needed.");
        return HStatus::statusInvalidParameter;
    }
    const int count = s->mesh->numVertices();
    for (int v : vertices)
        if (v < 0 || v >= count) {
            fail(error, "\"" + shape->name + "\" has no vertex " + std::to_string(v) + ".");
            return HStatus::statusInvalidParameter;
        }
    const size_t sizeBefore = s->tweaks.size();
    std::vector<HVector> before;
    if (g_current) {
        before.reserve(vertices.size());
        for (int v : vertices)
            before.push_back(static_cast<size_t>(v) < sizeBefore ? s->tweaks[static_cast<size_t>(v)] : HVector());
    }
    for (size_t k = 0; k < vertices.size(); ++k) {
        const size_t v = static_cast<size_t>(vertices[k]);
        if (s->tweaks.size() <= v) s->tweaks.resize(v + 1);
        s->tweaks[v] = offsets[k];
    }
    recordStep<TweaksStep>(shape, shape, vertices, std::move(before), offsets, sizeBefore, s->tweaks.size());
    notifyNode(Change::tweaks, shape);
    return HStatus::statusSuccess;
}

HStatus clearTweaks(Node* shape)
{
    MeshShapeNode* s = tweakable(shape, nullptr);
    if (!s) return HStatus::statusInvalidParameter;
    if (s->tweaks.empty()) return HStatus::statusSuccess;
    std::vector<HVector> before = std::move(s->tweaks);
    s->tweaks.clear();
    const size_t sizeBefore = before.size();
    recordStep<TweaksStep>(shape, shape, std::vector<int>(), std::move(before), std::vector<HVector>(), sizeBefore,
                           size_t(0));
    notifyNode(Change::tweaks, shape);
    return HStatus::statusSuccess;
}

HStatus setCurve(Node* shape, geometry::NurbsCurve curve, std::string* error)
{
    CurveShapeNode* c = shape && !shape->dead ? CurveShapeNode::of(shape) : nullptr;
    if (!c) {
        fail(error, "Only curve shapes have a curve.");
        return HStatus::statusInvalidParameter;
    }
    geometry::NurbsCurve before = g_current ? c->curve : geometry::NurbsCurve();
    c->curve = std::move(curve);
    c->refresh();
    recordStep<CurveStep>(shape, shape, std::move(before), c->curve);
    notifyGeometry(shape, nullptr);
    return HStatus::statusSuccess;
}

namespace {

SkinClusterNode* clusterOf(Node* node, std::string* error)
{
    SkinClusterNode* skin = node && !node->dead ? SkinClusterNode::of(node) : nullptr;
    if (!skin) fail(error, "Only skin clusters have weights.");
    return skin;
}

// Runs a change of some vertices' weights and records their rows before and
// after it.
template <class Write>
HStatus changeRows(SkinClusterNode* skin, const std::vector<int>& vertices, Write&& write)
{
    std::vector<double> before;
    if (g_current && !readWeights(skin, vertices, before, nullptr)) before.clear();
    HStatus st = write();
    if (!st) return st;
    if (g_current) {
        std::vector<double> after;
        readWeights(skin, vertices, after, nullptr);
        if (before.size() == after.size())
            recordStep<WeightsStep>(skin->self(), skin->self(), vertices, std::move(before), std::move(after));
    }
    notifyNode(Change::weights, skin->self());
    return st;
}

bool verticesInside(const SkinClusterNode* skin, const std::vector<int>& vertices)
{
    const int count = skin->vertexCount();
    return std::all_of(vertices.begin(), vertices.end(), [count](int v) { return v >= 0 && v < count; });
}

}  // namespace

HStatus writeWeights(Node* skinCluster, const std::vector<int>& vertices, const std::vector<int>& influences,
                     const double* values, size_t valueCount, bool normalize, std::vector<double>* old,
                     std::string* error)
{
    SkinClusterNode* skin = clusterOf(skinCluster, error);
    if (!skin) return HStatus::statusInvalidParameter;
    return changeRows(skin, vertices, [&] {
        return scene::writeWeights(skin, vertices, influences, values, valueCount, normalize, old, error)
                   ? HStatus::statusSuccess
                   : HStatus::statusInvalidParameter;
    });
}

HStatus smoothWeights(Node* skinCluster, const std::vector<int>& vertices, double maxChange, int iterations,
                      bool keepMaxInfluences)
{
    SkinClusterNode* skin = clusterOf(skinCluster, nullptr);
    if (!skin || !verticesInside(skin, vertices)) return HStatus::statusInvalidParameter;
    return changeRows(skin, vertices, [&] {
        scene::smoothWeights(skin, vertices, maxChange, iterations, keepMaxInfluences);
        return HStatus::statusSuccess;
    });
}

HStatus smoothInfluence(Node* skinCluster, const std::vector<int>& vertices, size_t influence, double opacity)
{
    SkinClusterNode* skin = clusterOf(skinCluster, nullptr);
    if (!skin || !verticesInside(skin, vertices)) return HStatus::statusInvalidParameter;
    return changeRows(skin, vertices, [&] {
        scene::smoothInfluence(skin, vertices, influence, opacity);
        return HStatus::statusSuccess;
    });
}

HStatus setWeightTable(Node* skinCluster, std::vector<double> weights, std::string* error)
{
    SkinClusterNode* skin = clusterOf(skinCluster, error);
    if (!skin) return HStatus::statusInvalidParameter;
    const size_t n = skin->influenceCount();
    if (n == 0 || weights.size() % n != 0) {
        fail(error, "A weight table holds one weight per influence for each vertex.");
        return HStatus::statusInvalidParameter;
    }
    std::vector<double> before = g_current ? skin->weights : std::vector<double>();
    skin->weights = std::move(weights);
    recordStep<WeightsStep>(skinCluster, skinCluster, std::vector<int>(), std::move(before), skin->weights);
    notifyNode(Change::weights, skinCluster);
    return HStatus::statusSuccess;
}

void clearScene()
{
    RecordingScope none(nullptr);
    // The default cameras are made through createDagNode, whose notices
    // tell the caches kept by node that nodes came (which may take the
    // addresses of nodes gone).
    writes(Scene::active()).clear();
}

}  // namespace edit

}  // namespace hevra::scene
