// The scene: nodes with their stored values, connections between plugs, the
// dependency graph's dirty state and pull evaluation.
//
// Everything here runs on the main thread. Parallel evaluation of node types
// that declare themselves safe for it goes through FastEvaluator, which
// never touches the stored scene.
//
// The class Scene is written in three files: Scene.cpp (nodes, names, plugs,
// stored values, connections, locks), SceneEvaluation.cpp (pull evaluation,
// computes, deep chains and cycles, dirty propagation) and SceneUndo.cpp
// (detaching and putting back for the edit path's undo).
#pragma once

#include "scene/NodeType.h"
#include "scene/ValueStore.h"

#include <hevra/HMath.h>
#include <hevra/HPxNode.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace hevra::scene {

class Scene;
class DataBlock;
struct Connection;

class Node : public ObjectRecord {
public:
    Node() : ObjectRecord(RecordKind::node) {}
    ~Node() override;
    HFn::Type apiType() const override { return dead ? HFn::typeNone : type->apiType; }
    bool isDead() const override { return dead; }

    HObject handle() const { return HObject(self.lock()); }
    HObject attributeHandle(const Attribute* a) const { return HObject(type->attributeHandle(a->slot)); }

    NodeType* type = nullptr;  // its registered type, or its own (ownType) once attributes were added to it
    std::shared_ptr<NodeType> ownType;
    HPxNode* impl = nullptr;
    Scene* scene = nullptr;
    std::vector<uint8_t> dirty;      // per slot
    std::vector<uint16_t> inCount;   // incoming connections per slot
    std::vector<uint16_t> outCount;  // outgoing connections per slot
    int totalIn = 0;
    bool mpSafe = false, existWithoutIn = false, existWithoutOut = false;
    bool dead = false, evaluating = false;
    std::weak_ptr<Node> self;
    size_t sceneIndex = 0;     // position in the scene's node list
    bool defaultNode = false;  // one of the nodes every scene has: not deleted or renamed
    // While detached (Scene::detachNode): the Detached record that took it
    // out; only that record's destroyDetached ends the node.
    const void* detachedBy = nullptr;

    // Per slot: 1 when nothing connected touches the slot (no pull needed).
    const std::vector<uint8_t>& pullTemplate();
    bool pullTemplateValid = false;

    // Its unique name (scene/Scene.h says the naming rule).
    const std::string& name() const { return m_name; }
    // Set values, defaults and computed outputs.
    const ValueStore& values() const { return m_values; }
    // Locked plugs as (slot, element) pairs; element -1 outside arrays.
    const std::vector<std::pair<int, int>>& locked() const { return m_locked; }

private:
    // Written by the edit path and the scene's own files alone
    // (scene/NodeWrites.h).
    friend class NodeWrites;
    std::string m_name;
    ValueStore m_values;
    std::vector<std::pair<int, int>> m_locked;
    std::vector<uint8_t> m_pullTemplate;
    // The connections into and out of the node, in the scene's order: each
    // by its place in that order and its record in the scene's list. Kept by
    // the scene, so that what touches a node costs what the node has.
    friend class Scene;
    using ConnectionLinks = std::vector<std::pair<uint64_t, const Connection*>>;
    ConnectionLinks m_in, m_out;
};

// One plug: an attribute of a node, with the logical index of the array
// element it is (or lies under), -1 when no array is involved. A plug under
// an array that lies inside an element of another array also names that
// outer element (`outer`); -1 reads as element 0, elsewhere it stays -1.
struct PlugRef {
    Node* node = nullptr;
    const Attribute* attr = nullptr;
    int element = -1;
    int outer = -1;
    int outerIndex() const { return outer < 0 ? 0 : outer; }
    bool operator==(const PlugRef& o) const
    {
        return node == o.node && attr == o.attr && element == o.element && outerIndex() == o.outerIndex();
    }
    bool operator!=(const PlugRef& o) const { return !(*this == o); }
    bool valid() const { return node && !node->dead && attr; }
};

struct Connection {
    PlugRef src, dst;
};

// A value read from a plug: its numeric leaves in order, a matrix or typed data.
struct PlugValue {
    enum Kind { kNone, kNumbers, kMatrix, kTyped } kind = kNone;
    std::vector<double> numbers;
    HMatrix matrix;
    TypedValue data;
};

class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // The host's one scene.
    static Scene& active();

    // Nodes. Names follow the naming rule: characters outside [A-Za-z0-9_]
    // become "_", a leading digit gets "_" in front, a clash gets the smallest
    // free numeric suffix. An empty name gives the type name with a suffix.
    // Finding, creating, renaming and deleting a node take constant time on
    // average, whatever the size of the scene; deleting a DAG node deletes
    // the nodes below it too.
    Node* findNode(const std::string& name) const;
    std::vector<Node*> nodes() const;
    int countNodesOfType(const NodeType* type) const;
    std::string uniqueName(const std::string& requested, const std::string& fallback, const Node* ignore) const;
    static std::string legalName(const std::string& requested);

    // Plugs: "node.attr", "node.attr.child", "node.array[3].child"; long or short names.
    HStatus findPlug(const std::string& path, PlugRef* plug, std::string* error = nullptr) const;
    HStatus findPlug(Node* node, const std::string& attributePath, PlugRef* plug, std::string* error = nullptr) const;
    std::string plugName(const PlugRef& plug, bool includeNode = true, bool longNames = true) const;

    // Values. Reading evaluates.
    HStatus evaluate(const PlugRef& plug, PlugValue& value, std::string* error = nullptr);
    HStatus getNumbers(const PlugRef& plug, std::vector<double>& values, std::string* error = nullptr);

    // Connections. Each query costs what the node concerned has, whatever
    // the size of the scene; connections() copies the whole list, in the
    // order the connections were made (one put back by undo in its old
    // place).
    const Connection* incoming(const PlugRef& dst) const;
    std::vector<PlugRef> outgoing(const PlugRef& src) const;
    std::vector<Connection> connections() const;
    size_t connectionCount() const { return m_connections.size(); }
    // The connections into / out of a node, in the scene's order.
    std::vector<Connection> connectionsInto(const Node* node) const;
    std::vector<Connection> connectionsFrom(const Node* node) const;

    // Dirty state of a plug.
    bool isDirty(const PlugRef& plug) const;

    // What a dirty propagation reached on its way (the node it started from
    // included): a value of a DAG node, or of a transform (which moves the
    // world matrices below it). The edit path puts what its change
    // reached into the change's notice (scene::Change::reach in
    // scene/Edit.h), where the caches of what is worked out from the DAG
    // hear of it.
    enum Reach : unsigned { reachedDag = 1u, reachedTransform = 2u };

    // Locks. A locked plug, or one under a locked compound or array element,
    // refuses new values and incoming connections.
    bool isLocked(const PlugRef& plug) const;
    // A locked plug below `plug` (a child of a compound, under the same
    // array element), invalid when there is none. Setting or connecting
    // the parent would overwrite it, so both are refused.
    PlugRef lockedBelow(const PlugRef& plug) const;

    // What a plug stores, kept to put back exactly: the whole array element
    // for a plug inside an array (missing: the element did not exist), else
    // the plug's stored value.
    struct SavedPlug {
        bool hadElement = true;
        bool hadOuterElement = true;  // the element of the outer array it lies in (nested arrays)
        std::vector<double> elementWords;
        PlugValue value;
    };
    SavedPlug saveStored(const PlugRef& plug) const;

    // Undo support (the mutators below are the edit path's). A detached node is out of the scene (its handles read as
    // null, its connections are removed, its type may be unloaded) but whole:
    // reattachNode puts it back, under its old name when that is free, with
    // the connections it had whose other end still exists. The connections
    // come back as they were (records, not re-made through the checks a new
    // connection passes: a plug locked since still gets its connection back),
    // and so do the stored values that removing them changed on the other
    // nodes. The nodes below a DAG node go out and come back with it.
    struct Detached {
        std::shared_ptr<Node> node;
        std::vector<std::shared_ptr<Node>> below;
        std::vector<Connection> connections;
        std::vector<SavedPlug> destinations;  // per connection, before it was removed
        std::vector<size_t> places;           // per connection, its place in the order (connectionPlace)
        size_t squeezes = 0;                  // of the node list, when taken out
    };

    // Used by data blocks: writes the value that comes in through the
    // connections touching `attr` into the block.
    HStatus pullIntoBlock(DataBlock& block, const Attribute* attr, std::string* error = nullptr);
    HStatus pullArrayIntoBlock(DataBlock& block, const Attribute* arrayAttr, std::string* error = nullptr);

    // Storage of a plug's value inside a value store (the element of an
    // array is created when `create`, else the element default is used).
    // `outer`: the element of the array around the plug's array (inner
    // arrays of outer element 0, and of plugs outside nested arrays, live
    // in the store's own arrays).
    unsigned char* storageFor(ValueStore& store, const NodeType& type, const Attribute* a, int element, bool create,
                              int outer = -1) const;
    // The elements of the array `root` inside outer element `outer`: null
    // when they were never made and `create` is false.
    static ArrayValue* arrayValue(ValueStore& store, const Attribute* root, int outer, bool create);
    static const ArrayValue* arrayValue(const ValueStore& store, const Attribute* root, int outer);
    // The array around `root`'s elements, or null when `root` lies in no array element.
    static const Attribute* outerArray(const Attribute* root);
    void writeValue(ValueStore& store, const NodeType& type, const PlugRef& plug, const PlugValue& value,
                    bool clampToHardRange) const;
    void readStored(const ValueStore& store, const NodeType& type, const PlugRef& plug, PlugValue& value) const;

    // Array elements: whether the element the plug lies in exists (true for
    // a plug outside arrays).
    bool hasElement(const PlugRef& plug) const;

    // Evaluation of deep chains and cycles. A compute pulls its inputs from
    // inside, so a chain of nodes nests computes. Once kPrepareNesting
    // computes are running inside one another, the dirty plugs upstream of
    // the next one are evaluated farthest first (found without recursion),
    // so a chain of any length evaluates in bounded stack. Computes that
    // still nest past kMaxComputeNesting (inputs read without a declared
    // dependency) are refused with an error naming the chain's ends.
    static constexpr int kPrepareNesting = 32;
    static constexpr int kMaxComputeNesting = 200;
    // A dependency cycle reads as zero where it closes; the first plug found
    // on a cycle is named in one warning per evaluation. Scene::evaluate and
    // the pulls of a data block open an evaluation; a caller that pulls many
    // plugs as one (FastEvaluator::prepare) opens one around them.
    class EvaluationScope {
    public:
        explicit EvaluationScope(Scene& scene);
        ~EvaluationScope();
        EvaluationScope(const EvaluationScope&) = delete;
        EvaluationScope& operator=(const EvaluationScope&) = delete;

    private:
        Scene& m_scene;
    };
    // Where the scene's warnings go; standard error until the engine sets
    // its message log (null puts standard error back).
    using WarningSink = void (*)(const std::string& text);
    static void setWarningSink(WarningSink sink);
    // A warning of the scene's own (what follows a change says so there).
    static void warn(const std::string& text);

    // The place of a connection in the scene's order, or SIZE_MAX: a
    // connection put back at its place (restoreConnection) goes back where
    // it was among the connections there are.
    size_t connectionPlace(const PlugRef& src, const PlugRef& dst) const;

    // A DAG node went under another parent (or out of the DAG and back): the
    // world-space outputs of it and of every shape below it go dirty, and
    // what reads them.
    void dagPlaceChanged(Node* node);

private:
    // The mutators: reached only through SceneWrites (scene/SceneWrites.h),
    // which the edit path alone uses. Names follow the naming rule; setting
    // limits numbers to the hard range and fails on a plug that has an
    // incoming connection.
    friend class SceneWrites;
    // What the dirty propagations reached since the last call (Reach bits).
    static unsigned takeReached();
    HStatus createNode(const std::string& typeName, const std::string& requestedName, Node** created,
                       std::string* error = nullptr);
    HStatus deleteNode(Node* node, std::string* error = nullptr);
    HStatus renameNode(Node* node, const std::string& requestedName, std::string* error = nullptr);
    // Deletes every node and creates the nodes every scene has (the default
    // shading group). The active selection is not touched: the engine's
    // newScene empties it first.
    void clear();
    // Values. Setting limits numbers to the hard range and fails on a plug
    // that has an incoming connection. Reading evaluates.
    HStatus setNumbers(const PlugRef& plug, const double* values, size_t count, std::string* error = nullptr);
    HStatus setString(const PlugRef& plug, const std::string& value, std::string* error = nullptr);
    // A string or a string array (typed attributes outside arrays).
    HStatus setTyped(const PlugRef& plug, const TypedValue& value, std::string* error = nullptr);
    HStatus setMatrix(const PlugRef& plug, const HMatrix& value, std::string* error = nullptr);
    HStatus connect(const PlugRef& src, const PlugRef& dst, std::string* error = nullptr);
    HStatus disconnect(const PlugRef& src, const PlugRef& dst, std::string* error = nullptr);
    // Attributes of one node alone (see NodeType::withDynamic). Fails on an
    // attribute that belongs to a type or lies under a compound, or whose
    // name (or a child's) the node uses already.
    HStatus addDynamicAttribute(Node* node, const std::shared_ptr<Attribute>& attribute, std::string* error = nullptr);
    void setLocked(const PlugRef& plug, bool locked);
    // Puts it back without checks (an element that did not exist is taken
    // out again) and marks what depends on it dirty.
    void restoreSaved(const PlugRef& plug, const SavedPlug& saved);
    HStatus detachNode(Node* node, Detached& out, std::string* error = nullptr);
    HStatus reattachNode(const Detached& detached, std::string* error = nullptr);
    // Ends a detached node for good: its plug-in object is deleted. Nodes
    // put back since, or taken out again through another record, stay.
    void destroyDetached(Detached& detached);
    // removeElement takes an array element out again (undo of a command that
    // made it); refused while a connection or a lock touches the element.
    HStatus removeElement(const PlugRef& plug, std::string* error = nullptr);
    // Undo support for the edit path: puts a stored value back as it was
    // read (no checks, no clamping; an array element is made when missing)
    // and marks what depends on it dirty; puts a connection back as a record
    // (only refused when an end is gone or the destination has another
    // incoming connection now).
    void restoreStored(const PlugRef& plug, const PlugValue& value);
    // `place`: where in the order of connections it goes back (its
    // connectionPlace; the end for SIZE_MAX or a place taken since), so
    // that the list reads as before.
    HStatus restoreConnection(const Connection& connection, std::string* error = nullptr, size_t place = SIZE_MAX);

    HStatus evaluateImpl(const PlugRef& plug, PlugValue& value, std::string* error, bool allowCompute, int depth);
    HStatus compute(Node* node, const PlugRef& plug, std::string* error, int depth);
    void prepareUpstream(const PlugRef& plug);
    void noteCycle(const PlugRef& plug);
    std::string computeChain(const PlugRef& plug) const;
    void dirtyFrom(Node* node, int slot, bool includeSelf);
    // Puts the world-space outputs of the shapes below a transform on the
    // work list of a dirty propagation.
    static void worldOutputsBelow(Node* node, std::vector<std::tuple<Node*, int, bool>>& work);
    const Connection* incomingAt(Node* node, const Attribute* attr, int element, int outer = -1) const;
    bool descendantConnected(Node* node, const Attribute* attr, int element, int outer = -1) const;
    void resetToDefault(const PlugRef& plug);
    // The connection at `place` (connectionPlace) goes, with what its
    // destination stored through it (the attribute's disconnect behaviour).
    HStatus removeConnection(uint64_t place, std::string* error);
    // Puts a connection into the list and the lists of its two nodes.
    const Connection& linkConnection(uint64_t place, const Connection& connection);
    // The place of the connection of `links` from `src` to `dst`, or 0.
    static uint64_t placeIn(const Node::ConnectionLinks& links, const PlugRef& src, const PlugRef& dst);

    void deleteAll();
    void forgetName(const std::string& name);
    std::string stemOf(const std::string& name, long long* suffix) const;

    bool m_clearing = false;                     // deleteAll runs: default nodes go too
    std::vector<std::shared_ptr<Node>> m_nodes;  // creation order; null where a node was deleted
    size_t m_deleted = 0;                        // null entries in m_nodes
    size_t m_squeezes = 0;                       // times m_nodes lost its holes
    std::unordered_map<std::string, Node*> m_byName;
    // Per name stem: a mark below which every suffix is taken but those
    // given back since (a name deleted or renamed), which are listed until
    // they are found taken again.
    struct Suffixes {
        long long mark = 1;
        std::set<long long> givenBack;
    };
    mutable std::unordered_map<std::string, Suffixes> m_suffixes;
    // The connections by their places in the scene's order; a new one
    // takes the place after the last one ever made.
    std::map<uint64_t, Connection> m_connections;
    uint64_t m_lastPlace = 0;
    std::vector<PlugRef> m_computing;  // computes running, outermost first
    bool m_preparing = false;          // prepareUpstream runs
    int m_evaluations = 0;             // evaluation scopes open
    bool m_cycleWarned = false;        // this evaluation named a cycle
    std::string m_nestingError;        // this evaluation went too deep: why
};

}  // namespace hevra::scene
