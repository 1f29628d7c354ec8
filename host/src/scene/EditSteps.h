// The inside of the edit path, for its own files alone (the test
// hevra.layers fails when another file includes this). The path has three
// levels, each a file, each using only the ones under it:
//
//   scene/Edit.cpp         the operations (scene/Edit.h): check, change the
//                          scene through SceneWrites, record a step, post
//                          a notice
//   scene/EditSteps.cpp    the undo steps below: each puts one kind of
//                          change back or makes it again, with its notice
//   scene/EditRecords.cpp  records, recording scopes, replay, notices and
//                          watchers (also scene/Edit.h)
//
// The declarations here are those the levels above the records share.
#pragma once

#include "scene/Edit.h"
#include "scene/NodeWrites.h"
#include "scene/SceneWrites.h"

#include <hevra/HMath.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hevra::scene {

class MeshShapeNode;

namespace editpath {

// ---------------------------------------------------------------------------
// Notices (scene/EditRecords.cpp), built only while someone listens: the
// engine collects them or a watcher hears them.

bool listening();
// The node kept alive (null for none): notices and steps hold what they name.
std::shared_ptr<Node> held(Node* node);
void notifyNode(Change::Kind kind, Node* node, const std::string& name = std::string());
void notifyPlug(Change::Kind kind, const PlugRef& plug, const PlugRef& source = PlugRef{});
void notifyGroup(Change::Kind kind, Node* node, Node* other);
void notifyGeometry(Node* shape, std::shared_ptr<const geometry::MeshIndexMap> map);
// Whether the last notice kept for the engine is a geometry notice of the
// shape that keeps element ids (a run of small writes makes one notice).
bool lastNoticeKeepsIdsOf(const Node* shape);

// ---------------------------------------------------------------------------
// What the steps and the operations share (scene/EditSteps.cpp)

Scene& sceneOf(const Node* node);
inline SceneWrites writes(Scene& scene)
{
    return SceneWrites(scene);
}
inline SceneWrites writes(const Node* node)
{
    return SceneWrites(sceneOf(node));
}
void fail(std::string* error, const std::string& text);

// Puts a stored value back through the scene's setters: a plug locked or
// connected since refuses it (the undo fails and says why).
bool putValue(const PlugRef& plug, const PlugValue& value, std::string& error);
// Writes a DAG node's own visibility.
bool writeVisibility(Node* node, bool visible);

// What setting a value made: kMadeElement, the array element the plug lies
// in; kMadeOuter, also the element of the array around that array.
enum : int { kMadeElement = 1, kMadeOuter = 2 };
int madeBy(const Scene& scene, const PlugRef& plug);

// What a shape's shading looked like: its group, or the group of each face.
struct Assignment {
    Node* shape = nullptr;
    std::shared_ptr<Node> whole;
    std::vector<std::shared_ptr<Node>> faces;
};
Assignment snapshot(Node* shape);

// ---------------------------------------------------------------------------
// Steps (scene/EditSteps.cpp). Each undo and redo posts the notice of what
// it changed.

// A node made (undo takes it out) or deleted (undo puts it back). While the
// node is out, the step owns it; a step dropped with the node still out
// ends the node for good.
class PresenceStep : public EditStep {
public:
    explicit PresenceStep(bool created) : m_created(created) {}
    ~PresenceStep() override;
    Scene::Detached& detached() { return m_detached; }

    bool undo(std::string& error) override { return m_created ? takeOut(error) : putBack(error); }
    bool redo(std::string& error) override { return m_created ? putBack(error) : takeOut(error); }
    size_t bytes() const override;

    // The notices of a node (and those below it) taken out and put back.
    static void notifyOut(const Scene::Detached& detached);
    static void notifyIn(const Scene::Detached& detached);

private:
    bool takeOut(std::string& error);
    bool putBack(std::string& error);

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
    bool to(const std::string& name, std::string& error);
    Node* m_node;
    std::string m_before, m_after;
};

// A stored value set; undo takes out again what setting it made (an array
// element), or puts the value before back.
class ValueStepBase : public EditStep {
protected:
    ValueStepBase(const PlugRef& plug, int made)
        : m_node(plug.node), m_attr(plug.attr), m_element(plug.element), m_outer(plug.outer), m_made(made)
    {}
    bool put(const PlugValue& value, bool undoing, std::string& error);

private:
    Node* m_node;
    const Attribute* m_attr;
    int m_element;
    int m_outer;
    int m_made;
};

// A value of N numbers (the common case of one to three): kept in the step itself.
template <size_t N>
class NumbersStep : public ValueStepBase {
public:
    NumbersStep(const PlugRef& plug, int made, const std::vector<double>& before, const std::vector<double>& after);
    bool undo(std::string& error) override { return put(value(m_before), true, error); }
    bool redo(std::string& error) override { return put(value(m_after), false, error); }
    size_t bytes() const override { return sizeof *this; }

private:
    static PlugValue value(const double* numbers);
    double m_before[N], m_after[N];
};
extern template class NumbersStep<1>;
extern template class NumbersStep<2>;
extern template class NumbersStep<3>;

// Any other value set (more numbers, a matrix, a string).
class ValueStep : public ValueStepBase {
public:
    ValueStep(const PlugRef& plug, int made, PlugValue before, PlugValue after)
        : ValueStepBase(plug, made), m_before(std::move(before)), m_after(std::move(after))
    {}
    bool undo(std::string& error) override { return put(m_before, true, error); }
    bool redo(std::string& error) override { return put(m_after, false, error); }
    size_t bytes() const override;

private:
    PlugValue m_before, m_after;
};

class LockStep : public EditStep {
public:
    LockStep(const PlugRef& plug, bool before) : m_plug(plug), m_before(before) {}
    bool undo(std::string& error) override { return set(m_before, error); }
    bool redo(std::string& error) override { return set(!m_before, error); }
    size_t bytes() const override { return sizeof *this; }

private:
    bool set(bool locked, std::string& error);
    PlugRef m_plug;
    bool m_before;
};

// A connection made or broken, with what its destination stored before.
class ConnectionStep : public EditStep {
public:
    ConnectionStep(const Connection& c, bool made, Scene::SavedPlug before, size_t place)
        : m_connection(c), m_made(made), m_before(std::move(before)), m_place(place)
    {}
    bool undo(std::string& error) override { return m_made ? breakIt(error) : makeIt(error); }
    bool redo(std::string& error) override { return m_made ? makeIt(error) : breakIt(error); }
    size_t bytes() const override;

private:
    bool breakIt(std::string& error);
    bool makeIt(std::string& error);
    Connection m_connection;
    bool m_made;
    Scene::SavedPlug m_before;
    size_t m_place;  // in the scene's list of connections while it is there
};

class MembershipStep : public EditStep {
public:
    MembershipStep(Assignment before, Assignment after) : m_before(std::move(before)), m_after(std::move(after)) {}
    bool undo(std::string& error) override { return set(m_before, error); }
    bool redo(std::string& error) override { return set(m_after, error); }
    size_t bytes() const override;

private:
    bool set(const Assignment& a, std::string& error);
    Assignment m_before, m_after;
};

class VisibilityStep : public EditStep {
public:
    VisibilityStep(Node* node, bool before) : m_node(node), m_before(before) {}
    bool undo(std::string& error) override { return set(m_before, error); }
    bool redo(std::string& error) override { return set(!m_before, error); }
    size_t bytes() const override { return sizeof *this; }

private:
    bool set(bool visible, std::string& error);
    Node* m_node;
    bool m_before;
};

// A pure mesh operation run on a shape's mesh: its undo data and index map.
class MeshStep : public EditStep {
public:
    MeshStep(Node* shape, std::unique_ptr<geometry::MeshUndo> undo, std::shared_ptr<const geometry::MeshIndexMap> map)
        : m_shape(shape), m_undo(std::move(undo)), m_map(std::move(map))
    {}
    bool undo(std::string& error) override;
    bool redo(std::string& error) override;
    size_t bytes() const override;

private:
    MeshShapeNode* live(std::string& error);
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
    bool put(Node* parent, size_t place, std::string& error);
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
    size_t bytes() const override;

private:
    bool put(const std::vector<HVector>& values, size_t size, std::string& error);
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
    size_t bytes() const override;

private:
    bool put(const geometry::NurbsCurve& curve, std::string& error);
    Node* m_shape;
    geometry::NurbsCurve m_before, m_after;
};

// Skin weights: every influence of some vertices (rows, vertex-major), or
// (no vertices) the whole table, before and after.
class WeightsStep : public EditStep {
public:
    // No vertices: the values are the table from its element `from` on.
    WeightsStep(Node* skin, std::vector<int> vertices, std::vector<double> before, std::vector<double> after,
                size_t from = 0)
        : m_skin(skin), m_vertices(std::move(vertices)), m_from(from), m_before(std::move(before)),
          m_after(std::move(after))
    {}
    bool undo(std::string& error) override { return put(m_before, error); }
    bool redo(std::string& error) override { return put(m_after, error); }
    size_t bytes() const override;

private:
    bool put(const std::vector<double>& values, std::string& error);
    Node* m_skin;
    std::vector<int> m_vertices;
    size_t m_from;
    std::vector<double> m_before, m_after;
};

// Adds the step to the current record, holding the node, when a record is
// running (nothing is built otherwise).
template <class Step, class... Args>
void recordStep(Node* node, Args&&... args)
{
    EditRecord* record = currentRecord();
    if (!record) return;
    record->hold(node);
    record->add(std::make_unique<Step>(std::forward<Args>(args)...));
}

}  // namespace editpath

}  // namespace hevra::scene
