// The scene: nodes and their names, plugs, attributes of one node, stored
// values, connections, locks. Its evaluation is in SceneEvaluation.cpp, its
// undo support in SceneUndo.cpp; ScenePrivate.h holds what the three share.

#include "scene/Scene.h"
#include "scene/ScenePrivate.h"
#include "scene/BuiltinNodes.h"
#include "scene/Dag.h"
#include "scene/DataRecord.h"
#include "scene/NodeWrites.h"
#include "scene/SdkAccess.h"
#include "scene/Skin.h"
#include "base/text.h"

#include <hevra/HFnData.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace hevra::scene {

using namespace hevra::sdk;
using scenePrivate::fail;
using scenePrivate::typedKey;

namespace {

// Whether a plug holds numbers alone (a leaf, or compounds of leaves with no
// array below the top), given its `leaves` count.
bool holdsNumbersOnly(const Attribute* a, size_t leaves)
{
    // Matrices, typed data and messages never count as numbers, and neither does a plug with no
    // leaves at all, such as a compound whose children give no numeric leaf.
    if (a->kind == AttrKind::matrix || a->kind == AttrKind::typed || a->kind == AttrKind::message || leaves == 0)
        return false;
    // A plug with no children is itself the single numeric leaf, so it passes without the walk.
    if (a->children.empty()) return true;
    // Depth-first over the whole subtree. The top attribute may itself be an array (x == a is
    // exempt), but any array below it makes the plug's value more than a fixed row of numbers.
    std::vector<const Attribute*> stack{a};
    while (!stack.empty()) {  // compounds of numbers only
        const Attribute* x = stack.back();
        stack.pop_back();
        if (x != a && x->array) return false;
        if (x->kind == AttrKind::matrix || x->kind == AttrKind::typed || x->kind == AttrKind::message) return false;
        for (auto& c : x->children) stack.push_back(c.get());
    }
    return true;
}

// Sets `kind` (and `leaves` or `dataType`) and says whether the plug's value can travel over a
// connection. `connect` compares the results for both ends. `kind` is written even when false is
// returned, so callers look at it only after a true result.
bool hasSimpleValue(const Attribute* a, PlugValue::Kind& kind, size_t& leaves, int& dataType)
{
    // Matrix plugs match any other matrix plug; float or double storage is sorted out when the
    // value is read or written.
    if (a->kind == AttrKind::matrix) {
        kind = PlugValue::kMatrix;
        return true;
    }
    // Typed plugs are simple whatever their data, but `dataType` is reported so that `connect` can
    // refuse, for example, a string plug to a string-array plug.
    if (a->kind == AttrKind::typed) {
        kind = PlugValue::kTyped;
        dataType = a->dataType;
        return true;
    }
    // Message plugs carry no value. `connect` handles message-to-message on its own, so reaching
    // here means a message plug is paired with a valued one.
    if (a->kind == AttrKind::message) return false;
    std::vector<const Attribute*> l;
    a->leaves(l);
    kind = PlugValue::kNumbers;
    leaves = l.size();
    return holdsNumbersOnly(a, l.size());
}

// Whether a leaf can hold `v` (after the clamp to its hard range); `why`
// says what is wrong otherwise.
//
// Whole-number leaves (bool, char, short, int, enum) take finite numbers
// that their type holds (a bool any finite number, true when not 0); an
// enum with fields takes only its fields' values.
// Float and double leaves take any number their type holds. Infinity and
// not-a-number stay allowed there: node inputs are made to take them (a
// value that is not a number passes through a shader unchanged, an index
// that is not a number must not read outside its table), and connections
// carry them anyway. With a hard range an infinity is limited like any
// other number beyond it, while not-a-number, which no range holds, is
// refused.
bool leafCanHold(const Attribute* l, double v, std::string& why)
{
    using namespace hevra::sdk;
    // A leaf stores whole numbers when it is an enum or a bool, char, short or int leaf; every
    // other value kind is checked as floating point below.
    const bool whole = l->kind == AttrKind::enumeration || l->valueKind == vkBool || l->valueKind == vkChar ||
                       l->valueKind == vkShort || l->valueKind == vkInt;
    if (whole) {
        // Infinity and not-a-number have no whole-number form, so they are refused before any
        // range test.
        if (!std::isfinite(v)) {
            why = "holds finite whole numbers only";
            return false;
        }
        // An enum with fields takes the truncated value only when it equals a field's value. With
        // fields {0 "off", 2 "on"}, 2.7 passes as 2 and 1 is refused.
        if (l->kind == AttrKind::enumeration && !l->fields.empty()) {
            for (const auto& field : l->fields)
                if (static_cast<double>(field.second) == std::trunc(v)) return true;
            // The message lists each field as "value name", for example "takes the values of its
            // fields (0 off, 2 on)".
            why = "takes the values of its fields (";
            for (size_t i = 0; i < l->fields.size(); ++i)
                why += (i ? ", " : "") + std::to_string(l->fields[i].second) + " " + l->fields[i].first;
            why += ")";
            return false;
        }
        // A bool keeps only zero or non-zero, so any finite number fits.
        if (l->valueKind == vkBool) return true;  // any other number than 0 is true
        // Int leaves default to the 32-bit range. Enums without fields share the short range on
        // the next lines.
        double lo = -2147483648.0, hi = 2147483647.0;
        if (l->valueKind == vkChar) lo = -128.0, hi = 127.0;
        if (l->valueKind == vkShort || l->kind == AttrKind::enumeration) lo = -32768.0, hi = 32767.0;
        // The test uses the truncated value, so 127.9 fits a char (it is stored as 127), while
        // 128.0 is refused with "holds whole numbers from -128 to 127".
        if (std::trunc(v) < lo || std::trunc(v) > hi) {
            why = "holds whole numbers from " + std::to_string(static_cast<long long>(lo)) + " to " +
                  std::to_string(static_cast<long long>(hi));
            return false;
        }
        return true;
    }
    // This runs after the caller's clamp. An infinity has already become the range's bound, but
    // NaN fails every comparison and would pass the clamp unchanged, so it is refused here.
    if (std::isnan(v) && (l->hasMin || l->hasMax)) {
        why = "has a range that not-a-number does not lie in";
        return false;
    }
    // A finite double beyond float's largest value (for example 1e39) cannot be stored in a float
    // leaf. Infinities skip this test because `isfinite` is false for them.
    if (l->valueKind == vkFloat && std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
        why = "holds single-precision numbers";
        return false;
    }
    return true;
}

}  // namespace

Node::~Node() = default;

// Deleting every node also removes every connection, since `deleteAll` clears them first.
Scene::~Scene()
{
    deleteAll();
}

Scene& Scene::active()
{
    // Set before the default nodes are made: making them (the cameras)
    // goes through calls that ask for the active scene.
    static Scene* scene = nullptr;
    if (!scene) {
        scene = new Scene;  // lives as long as the process
        populateDefaultNodes(*scene);
    }
    return *scene;
}

// ---------------------------------------------------------------------------
// Nodes

std::string Scene::legalName(const std::string& requested)
{
    // Every byte that is not an ASCII letter, digit or underscore becomes '_', so a multi-byte
    // character becomes several underscores. A name starting with a digit gets '_' in front: "3
    // cubes" becomes "_3_cubes".
    std::string out;
    for (unsigned char c : requested) out += (std::isalnum(c) && c < 128) || c == '_' ? static_cast<char>(c) : '_';
    if (!out.empty() && out[0] >= '0' && out[0] <= '9') out.insert(out.begin(), '_');
    return out;
}

// The name without its trailing digits (a lone digit run keeps "_"), and
// the number those digits make (-1 when there are none or too many).
std::string Scene::stemOf(const std::string& name, long long* suffix) const
{
    // The scan stops at index 1, so the first character is never counted as a suffix digit. For
    // "pCube12" the stem is "pCube" and the suffix 12.
    size_t end = name.size();
    while (end > 1 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    std::string stem = name.substr(0, end);
    // Only an all-digit name can leave a digit at the end of the stem. For "42" the stem "4"
    // becomes "_", and the suffix comes from the remaining "2".
    if (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem = "_";
    if (suffix) {
        std::string digits = name.substr(end);
        *suffix = !digits.empty() && digits.size() <= 15 ? std::stoll(digits) : -1;
    }
    return stem;
}

// The legalised request wins when it is free. Otherwise a numbered name is built from its stem, or
// from the fallback's stem when the request legalises to nothing, or from "node" when both are
// empty.
std::string Scene::uniqueName(const std::string& requested, const std::string& fallback, const Node* ignore) const
{
    // A name held by `ignore` counts as free, so a renamed node can keep its own name or a name
    // built from it.
    auto taken = [&](const std::string& n) {
        Node* found = findNode(n);
        return found && found != ignore;
    };
    std::string name = legalName(requested);
    if (!name.empty() && !taken(name)) return name;
    std::string stem = name.empty() ? legalName(fallback) : name;
    if (stem.empty()) stem = "node";
    // The stem's trailing digits are dropped, so a request for "pCube3" that is taken is numbered
    // from "pCube" and not "pCube3".
    stem = stemOf(stem, nullptr);
    // The smallest free suffix: one given back below the mark, else the
    // first free one from the mark on (every suffix between the ones given
    // back and the mark is taken, so neither search crosses more than the
    // names taken since).
    Suffixes& suffixes = m_suffixes[stem];
    // The first listed given-back suffix is tried first. Entries found taken are dropped; a free
    // one is returned but stays listed until a later call finds it taken.
    while (!suffixes.givenBack.empty()) {
        std::string candidate = stem + std::to_string(*suffixes.givenBack.begin());
        if (!taken(candidate)) return candidate;  // listed until it is found taken
        suffixes.givenBack.erase(suffixes.givenBack.begin());
    }
    // Example: "pCube1" and "pCube2" exist and the mark is 1. The loop tries "pCube1" and
    // "pCube2", both taken, then returns "pCube3" and moves the mark to 3.
    for (long long i = suffixes.mark;; ++i) {
        std::string candidate = stem + std::to_string(i);
        if (!taken(candidate)) {
            // The mark is left alone when the free candidate is the ignored node's current name,
            // because that suffix is not newly handed out.
            if (!ignore || findNode(candidate) != ignore) suffixes.mark = i;
            return candidate;
        }
    }
}

// Drops the name from the lookup and gives its suffix back for reuse. Suffixes below 1, and names
// with no suffix or one that is too long, are not recorded.
void Scene::forgetName(const std::string& name)
{
    auto it = m_byName.find(name);
    if (it != m_byName.end()) m_byName.erase(it);
    long long suffix = -1;
    std::string stem = stemOf(name, &suffix);
    if (suffix < 1) return;
    auto known = m_suffixes.find(stem);
    // Only suffixes below the stem's mark are listed; the forward scan from the mark finds the
    // others anyway. Deleting "pCube2" with the mark at 3 lists 2, so the next numbered "pCube"
    // request gets "pCube2".
    if (known != m_suffixes.end() && suffix < known->second.mark) known->second.givenBack.insert(suffix);
}

// Order matters below: the node is fully set up, listed and named before its plug-in object's
// `postConstructor` runs. On any failure `*created` stays null and nothing is added.
HStatus Scene::createNode(const std::string& typeName, const std::string& requestedName, Node** created,
                          std::string* error)
{
    if (created) *created = nullptr;
    NodeType* type = registry().find(typeName);
    if (!type) {
        fail(error, "Unknown node type \"" + typeName + "\".");
        return HStatus::statusInvalidParameter;
    }
    // Only a finalised type has its slot layout and defaults, which the value and dirty arrays
    // below are sized from.
    if (!type->finalized || !type->creator) {
        fail(error, "Node type \"" + typeName + "\" cannot be created.");
        return HStatus::statusFailure;
    }
    void* raw = type->creator();
    if (!raw) {
        fail(error, "The creator of node type \"" + typeName + "\" made no node.");
        return HStatus::statusFailure;
    }
    auto node = std::make_shared<Node>();
    node->self = node;
    node->type = type;
    node->impl = static_cast<HPxNode*>(raw);
    node->scene = this;
    // The type name is the fallback, so an empty or unusable request gives names such as the
    // type's stem with a number.
    NodeWrites::name(*node) = uniqueName(requestedName, typeName, nullptr);
    // The node's values start as the type's defaults, laid out the same way, so attribute offsets
    // and array indices apply to them directly.
    NodeWrites::values(*node).assign(type->defaults);
    node->dirty.assign(type->slotCount(), 0);
    // Computed slots start dirty, so the first read of such a slot goes to compute instead of
    // returning the stored default.
    for (int s = 0; s < type->slotCount(); ++s) node->dirty[s] = type->computed[s];
    node->inCount.assign(type->slotCount(), 0);
    node->outCount.assign(type->slotCount(), 0);
    // The plug-in object is linked to its node before `postConstructor`, so calls made from there
    // can reach the node.
    NodeAccess::setNode(*node->impl, node.get());
    ++type->liveNodes;
    // `sceneIndex` records the node's position in `m_nodes`; `deleteNode` checks it to reject
    // pointers that are not this scene's live entries.
    node->sceneIndex = m_nodes.size();
    m_nodes.push_back(node);
    m_byName[node->name()] = node.get();
    node->impl->postConstructor();
    if (created) *created = node.get();
    return HStatus::statusSuccess;
}

// A node is removed only when it is live, belongs to this scene and sits at its recorded index.
// This rejects dead or foreign nodes and pointers that no longer match the list.
HStatus Scene::deleteNode(Node* node, std::string* error)
{
    if (!node || node->dead || node->scene != this || node->sceneIndex >= m_nodes.size() ||
        m_nodes[node->sceneIndex].get() != node) {
        fail(error, "No such node.");
        return HStatus::statusInvalidParameter;
    }
    // Default nodes can go only while `deleteAll` runs with `m_clearing` set.
    if (node->defaultNode && !m_clearing) {
        fail(error, "\"" + node->name() + "\" is a default node; it cannot be deleted.");
        return HStatus::statusFailure;
    }
    // Outside clearing, `bindingHolds` can keep the node; it then returns true and fills in the
    // error.
    if (!m_clearing && bindingHolds(node, error)) return HStatus::statusFailure;
    // The nodes below a DAG node go with it, deepest first.
    std::vector<Node*> below = nodesBelow(node);
    // Walks the list backwards, and each deletion may take other nodes with it, so nodes already
    // dead are skipped.
    for (size_t i = below.size(); i-- > 0;)
        if (!below[i]->dead) deleteNode(below[i], nullptr);
    // Deleting the nodes below may already have deleted this node, and then there is nothing left
    // to do.
    if (node->dead) return HStatus::statusSuccess;
    // Its connections go, the last made first.
    while (!node->m_in.empty() || !node->m_out.empty()) {
        // Places come from the rising counter in `connect`, and each link list is sorted by place.
        // Taking the larger of the last incoming and last outgoing place therefore removes the
        // newest connection first. An empty side gives 0.
        const uint64_t in = node->m_in.empty() ? 0 : node->m_in.back().first;
        const uint64_t out = node->m_out.empty() ? 0 : node->m_out.back().first;
        removeConnection(std::max(in, out), nullptr);
    }
    // `keep` holds the node alive until the function returns, while its list entry is cleared and
    // the node is marked dead and stripped of its plug-in object.
    std::shared_ptr<Node> keep = m_nodes[node->sceneIndex];
    m_nodes[node->sceneIndex] = nullptr;
    ++m_deleted;
    forgetName(node->name());
    node->dead = true;
    // The plug-in object is detached from the node before it is deleted, and `impl` is cleared
    // first so the dead node never points at freed memory.
    HPxNode* impl = node->impl;
    node->impl = nullptr;
    if (impl) {
        NodeAccess::setNode(*impl, nullptr);
        delete impl;
    }
    // Live counts are kept on the registered type, also for nodes that have their own type with
    // added attributes.
    if (node->type) --node->type->root()->liveNodes;
    // Squeeze the list once it is mostly holes (never below the last live node).
    if (m_deleted > 64 && m_deleted * 2 > m_nodes.size()) {
        size_t out = 0;
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            if (!m_nodes[i]) continue;
            m_nodes[i]->sceneIndex = out;
            m_nodes[out++] = std::move(m_nodes[i]);
        }
        m_nodes.resize(out);
        m_deleted = 0;
        ++m_squeezes;
    }
    return HStatus::statusSuccess;
}

// Default nodes keep their names. Any other node gets a unique name built from the request, with
// its type name as fallback.
HStatus Scene::renameNode(Node* node, const std::string& requestedName, std::string* error)
{
    if (!node || node->dead) {
        fail(error, "No such node.");
        return HStatus::statusInvalidParameter;
    }
    if (node->defaultNode) {
        fail(error, "\"" + node->name() + "\" is a default node; it cannot be renamed.");
        return HStatus::statusFailure;
    }
    // `ignore` is the node itself, so asking for its current name returns that name and changes
    // nothing.
    std::string name = uniqueName(requestedName, node->type->name, node);
    if (name == node->name()) return HStatus::statusSuccess;
    // The old name leaves the lookup, and its suffix may be given back, before the new name is
    // entered.
    forgetName(node->name());
    NodeWrites::name(*node) = name;
    m_byName[name] = node;
    return HStatus::statusSuccess;
}

// Node names are unique, so a plain name is a single lookup. A DAG path is resolved by its last
// part and then checked against the node's parents, from the right end leftwards.
Node* Scene::findNode(const std::string& name) const
{
    auto it = m_byName.find(name);
    if (it != m_byName.end()) return it->second;
    // A DAG path: "|top|child|node" from the top, "child|node" partly.
    size_t bar = name.rfind('|');
    if (bar == std::string::npos || bar + 1 == name.size()) return nullptr;
    it = m_byName.find(name.substr(bar + 1));
    if (it == m_byName.end()) return nullptr;
    Node* node = it->second;
    const Node* at = node;
    size_t end = bar;
    for (;;) {
        // `end` reaches 0 only when the path starts with '|'. Such a path must end at a top node,
        // one with no DAG parent.
        if (end == 0) return dagParent(at) ? nullptr : node;  // "|..." reaches the top
        // Example "|group1|pCube1": "pCube1" is found, "group1" must be its parent's name, and the
        // leading '|' then requires "group1" to have no parent. "group1|pCube1" stops after the
        // parent check without that requirement.
        size_t start = name.rfind('|', end - 1);
        std::string part =
            name.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
        at = dagParent(at);
        // An empty part, as in "a||b", or a parent whose name does not match, makes the whole path
        // fail.
        if (!at || part.empty() || at->name() != part) return nullptr;
        if (start == std::string::npos) return node;
        end = start;
    }
}

std::vector<Node*> Scene::nodes() const
{
    std::vector<Node*> out;
    // The list can hold `m_deleted` empty entries, so this is the live count.
    out.reserve(m_nodes.size() - m_deleted);
    for (auto& n : m_nodes)
        if (n) out.push_back(n.get());
    return out;
}

int Scene::countNodesOfType(const NodeType* type) const
{
    int count = 0;
    // Nodes with their own type (after added attributes) count under the registered type their
    // `root()` gives.
    for (auto& n : m_nodes)
        if (n && n->type->root() == type) ++count;
    return count;
}

// Nothing is disconnected one by one here. Disconnect behaviours, evaluation and dirtying are
// skipped; only the per-node links and counts are undone before the map is emptied.
void Scene::deleteAll()
{
    // Nothing survives, so the connections go first, all at once.
    for (const auto& [place, c] : m_connections) {
        c.src.node->m_out.clear();
        c.dst.node->m_in.clear();
        if (c.src.node && !c.src.node->dead) --c.src.node->outCount[c.src.attr->slot];
        if (c.dst.node && !c.dst.node->dead) {
            --c.dst.node->inCount[c.dst.attr->slot];
            --c.dst.node->totalIn;
            c.dst.node->pullTemplateValid = false;
        }
    }
    m_connections.clear();
    m_clearing = true;
    // Last created first; deleting a node may delete others or squeeze the list.
    for (;;) {
        // Empty entries at the end are popped, and each one lowers `m_deleted`. The back is read
        // afresh on each pass because `deleteNode` may delete other nodes or squeeze the list.
        while (!m_nodes.empty() && !m_nodes.back()) {
            m_nodes.pop_back();
            --m_deleted;
        }
        if (m_nodes.empty()) break;
        deleteNode(m_nodes.back().get(), nullptr);
    }
    // The name lookup and the suffix marks are reset, so numbering starts again in a cleared
    // scene.
    m_deleted = 0;
    m_byName.clear();
    m_suffixes.clear();
    m_clearing = false;
}

void Scene::clear()
{
    deleteAll();
    // After the full wipe, the default nodes are made again, so the scene is never left without
    // them.
    populateDefaultNodes(*this);
}

// ---------------------------------------------------------------------------
// Plugs

HStatus Scene::findPlug(const std::string& path, PlugRef* plug, std::string* error) const
{
    // The node part ends at the first '.', since legal node names never hold one, so a DAG path
    // such as "|g|n.tx" also works as the node part.
    size_t dot = path.find('.');
    if (dot == std::string::npos || dot == 0) {
        fail(error, "\"" + path + "\" is not a plug name (node.attribute).");
        return HStatus::statusInvalidParameter;
    }
    Node* node = findNode(path.substr(0, dot));
    if (!node) {
        fail(error, "No node named \"" + path.substr(0, dot) + "\".");
        return HStatus::statusNotFound;
    }
    return findPlug(node, path.substr(dot + 1), plug, error);
}

namespace {

// An array inside an array element: the element becomes the plug's outer
// element. Arrays nest two deep; deeper ones only in element 0.
bool enterInner(PlugRef& plug, const std::string& attributePath, std::string* error)
{
    // A third array level is allowed only along element 0. The outer index stays the first one, so
    // deeper arrays of other elements are refused.
    if (plug.outer >= 0) {
        if (plug.element > 0) {
            fail(error, "\"" + attributePath + "\": arrays nest two deep at most.");
            return false;
        }
        return true;
    }
    // The element reached so far becomes the outer index. For "input[2].weights[4]", outer becomes
    // 2 and element 4.
    plug.outer = plug.element;
    return true;
}

}  // namespace

// Parses dot-separated parts, each optionally with "[n]", walking down from the node type's
// top-level attributes and tracking the element and outer indices for at most two array levels.
HStatus Scene::findPlug(Node* node, const std::string& attributePath, PlugRef* plug, std::string* error) const
{
    PlugRef result{node, nullptr, -1};
    size_t pos = 0;
    const Attribute* current = nullptr;
    // The test `pos <= size` lets an empty path, or one ending in '.', yield an empty last part,
    // which then fails the attribute lookup.
    while (pos <= attributePath.size()) {
        size_t end = attributePath.find('.', pos);
        std::string part = attributePath.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        int index = -1;
        size_t bracket = part.find('[');
        if (bracket != std::string::npos) {
            size_t close = part.find(']', bracket);
            std::string digits = part.substr(bracket + 1, close == std::string::npos ? 0 : close - bracket - 1);
            // The index must close at the part's end and hold one to nine digits, so `stoi` cannot
            // overflow. "w[12]" gives 12; "w[]", "w[-1]" and "w[12]x" are refused.
            if (close != part.size() - 1 || digits.empty() ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                digits.size() > 9) {
                fail(error, "Bad element index in \"" + attributePath + "\".");
                return HStatus::statusInvalidParameter;
            }
            index = std::stoi(digits);
            part = part.substr(0, bracket);
        }
        const Attribute* found = nullptr;
        if (!current) {
            // The first part is looked up on the node's type, which also covers the registered
            // type it extends.
            found = node->type->findAttribute(part);
        } else {
            // A child, or a deeper descendant by its own (unique) name.
            std::vector<const Attribute*> stack;
            for (auto& c : current->children) stack.push_back(c.get());
            while (!stack.empty() && !found) {
                const Attribute* x = stack.front();
                stack.erase(stack.begin());
                if (x->named(part)) found = x;
                for (auto& c : x->children) stack.push_back(c.get());
            }
        }
        if (!found) {
            fail(error, "No attribute \"" + part + "\" on node \"" + node->name() + "\".");
            return HStatus::statusAttributeNotFound;
        }
        if (index >= 0) {
            if (!found->array) {
                fail(error, "\"" + part + "\" is not an array attribute.");
                return HStatus::statusInvalidParameter;
            }
            // An index under an element that is already set means an array inside an array
            // element, so the earlier element moves to `outer`.
            if (result.element >= 0 && !enterInner(result, attributePath, error))
                return HStatus::statusInvalidParameter;
            result.element = index;
        } else if (found->array && result.element >= 0) {
            if (!enterInner(result, attributePath, error)) return HStatus::statusInvalidParameter;
            result.element = -1;  // the inner array itself
        }
        current = found;
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    result.attr = current;
    if (plug) *plug = result;
    return HStatus::statusSuccess;
}

// Prints the nearest array above the plug's array root with the outer index, then the root with
// its element, then the plug's own attribute when it lies below the root. "input[2].weights[4]"
// prints back as it was written.
std::string Scene::plugName(const PlugRef& plug, bool includeNode, bool longNames) const
{
    if (!plug.attr) return std::string();
    // Short names are used when asked for and present; otherwise the long name.
    auto nm = [&](const Attribute* a) { return longNames || a->shortName.empty() ? a->longName : a->shortName; };
    std::string out;
    const Attribute* root = plug.attr->arrayRoot;
    if (root) {
        for (const Attribute* p = root->parent; p; p = p->parent)
            if (p->array) {
                out = nm(p) + "[" + std::to_string(plug.outerIndex()) + "].";
                break;
            }
        out += nm(root);
        if (plug.element >= 0) out += "[" + std::to_string(plug.element) + "]";
        if (plug.attr != root) out += "." + nm(plug.attr);
    } else {
        out = nm(plug.attr);
    }
    // With the node included, the result is "node.plug".
    return includeNode && plug.node ? plug.node->name() + "." + out : out;
}

// ---------------------------------------------------------------------------
// Attributes of one node

namespace {

// The node's values laid out for its new type: the leading part (the old
// type's) kept, what the new type adds at its defaults.
void relayout(Node* node, NodeType* type)
{
    // Valid because the new type keeps the old layout as its leading part. Old words and typed
    // values stay where they are, and only the tail is filled from the new defaults.
    ValueStore& v = NodeWrites::values(*node);
    const ValueStore& d = type->defaults;
    size_t words = v.words.size();
    v.words.resize(d.words.size());
    for (size_t i = words; i < d.words.size(); ++i) v.words[i] = d.words[i];
    size_t typed = v.typed.size();
    v.typed.resize(d.typed.size());
    for (size_t i = typed; i < d.typed.size(); ++i) v.typed[i] = d.typed[i];
    v.arrays.resize(d.arrays.size());
    size_t n = static_cast<size_t>(type->slotCount());
    size_t slots = node->dirty.size();
    node->dirty.resize(n);
    // New computed slots start dirty, as in `createNode`. New slots start with no connections.
    for (size_t s = slots; s < n; ++s) node->dirty[s] = type->computed[s];
    node->inCount.resize(n, 0);
    node->outCount.resize(n, 0);
    node->pullTemplateValid = false;
}

// Collects every long and short name of the attribute and of its descendants, for the clash check
// below.
void names(const Attribute* a, std::vector<std::string>& out)
{
    out.push_back(a->longName);
    if (!a->shortName.empty()) out.push_back(a->shortName);
    for (auto& c : a->children) names(c.get(), out);
}

}  // namespace

// Gives the node a new type of its own: its current type plus every attribute added so far plus
// this one. Existing slots keep their numbers, so connections and locks stay valid.
HStatus Scene::addDynamicAttribute(Node* node, const std::shared_ptr<Attribute>& a, std::string* error)
{
    if (!node || node->dead || !a) {
        fail(error, "No node or attribute to add.");
        return HStatus::statusInvalidParameter;
    }
    // Only a free top-level attribute can be added; one already in a type or a compound is
    // refused.
    if (a->owner || a->parent) {
        fail(error, "The attribute \"" + a->longName + "\" belongs to a type or a compound already.");
        return HStatus::statusInvalidParameter;
    }
    std::vector<std::string> wanted;
    names(a.get(), wanted);
    // Any name of the new attribute or its children that the node's type already answers to is
    // refused.
    for (const std::string& n : wanted)
        if (node->type->findAttribute(n)) {
            fail(error, "The node \"" + node->name() + "\" has an attribute named \"" + n + "\" already.");
            return HStatus::statusInvalidParameter;
        }
    std::vector<std::shared_ptr<Attribute>> all = node->type->dynamic;
    all.push_back(a);
    std::shared_ptr<NodeType> own = NodeType::withDynamic(*node->type, all);
    node->type = own.get();
    node->ownType = own;  // the one before goes; its attributes now belong to this one
    relayout(node, node->type);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Stored values

const Attribute* Scene::outerArray(const Attribute* root)
{
    // The nearest array above an array root, or null for a top-level array or a null root.
    for (const Attribute* p = root ? root->parent : nullptr; p; p = p->parent)
        if (p->array) return p;
    return nullptr;
}

ArrayValue* Scene::arrayValue(ValueStore& store, const Attribute* root, int outer, bool create)
{
    // A top-level array, or an inner array in element 0 of its outer array, lives in
    // `store.arrays`.
    if (outer <= 0) return &store.arrays[root->arrayIndex];
    // Inner arrays of other outer elements live in `innerArrays`, keyed by (array index, outer
    // element). Outer 3 uses key {index, 3}, made on first use only when `create` is set.
    auto key = std::make_pair(root->arrayIndex, outer);
    auto it = store.innerArrays.find(key);
    if (it != store.innerArrays.end()) return &it->second;
    return create ? &store.innerArrays[key] : nullptr;
}

const ArrayValue* Scene::arrayValue(const ValueStore& store, const Attribute* root, int outer)
{
    // With `create` false the store is never written, so removing const here changes nothing.
    return arrayValue(const_cast<ValueStore&>(store), root, outer, false);
}

namespace {

TypedValue typedDefault(const Attribute* a)
{
    // The attribute's default data, with its string and string list copied when that data has a
    // data record.
    TypedValue t;
    t.data = a->defaultData;
    if (const DataRecord* d = dataOf(a->defaultData)) {
        t.str = d->str;
        t.strings = d->strings;
    }
    return t;
}

}  // namespace

// Returns the base pointer that a leaf's `offset` is added to: the node's flat bytes for plugs
// outside arrays, or the element's words. A missing element reads as the type's element default
// unless `create` is set and an element is named.
unsigned char* Scene::storageFor(ValueStore& store, const NodeType& type, const Attribute* a, int element, bool create,
                                 int outer) const
{
    const Attribute* root = a->arrayRoot;
    if (!root) return store.bytes();
    const ArrayLayout& layout = type.arrays[root->arrayIndex];
    const Attribute* around = outerArray(root);
    // `o` is -1 when the array has no outer array, and otherwise the outer index with an unset
    // outer treated as element 0.
    const int o = around ? (outer < 0 ? 0 : outer) : -1;
    ArrayValue* arr = arrayValue(store, root, o, create && element >= 0);
    int pos = arr ? arr->find(element) : -1;
    if (pos < 0) {
        if (!create || element < 0)
            return reinterpret_cast<unsigned char*>(const_cast<double*>(layout.elementDefault.data()));
        // Elements stay sorted by index, with their words in the same order. With indices {1,5},
        // element 3 and 4 words per element, it goes to position 1 and its default words fill
        // words 4 to 7.
        auto it = std::lower_bound(arr->indices.begin(), arr->indices.end(), element);
        pos = static_cast<int>(it - arr->indices.begin());
        arr->indices.insert(it, element);
        arr->words.insert(arr->words.begin() + pos * layout.elementWords, layout.elementDefault.begin(),
                          layout.elementDefault.end());
        // An inner array's element lies in an element of the outer array.
        if (around) storageFor(store, type, around, o, true);
    }
    // The pointer lies inside the array's word vector, so a later insert or erase in that array
    // can move it.
    return reinterpret_cast<unsigned char*>(arr->words.data() + pos * layout.elementWords);
}

bool Scene::hasElement(const PlugRef& plug) const
{
    if (!plug.valid()) return false;
    const Attribute* root = plug.attr->arrayRoot;
    // A plug outside any array always exists. An array plug exists only with an element index that
    // is stored, which connecting also ensures.
    if (!root) return true;
    const ArrayValue* arr = arrayValue(plug.node->values(), root, plug.outer);
    return plug.element >= 0 && arr && arr->find(plug.element) >= 0;
}

HStatus Scene::removeElement(const PlugRef& plug, std::string* error)
{
    const Attribute* root = plug.valid() ? plug.attr->arrayRoot : nullptr;
    if (!root || plug.element < 0) {
        fail(error, "No array element to remove.");
        return HStatus::statusInvalidParameter;
    }
    Node* n = plug.node;
    ArrayValue* found = arrayValue(NodeWrites::values(*n), root, plug.outer, false);
    int pos = found ? found->find(plug.element) : -1;
    // Removing an element that is not stored succeeds and changes nothing.
    if (pos < 0) return HStatus::statusSuccess;
    ArrayValue& arr = *found;
    const PlugRef elementPlug{n, root, plug.element, plug.outer};
    const std::string name = plugName(elementPlug);
    // A plug lies in the element when it is one of its plugs or lies in an
    // array inside it.
    auto inElement = [&](const PlugRef& p) {
        if (p.node != n || !p.attr->arrayRoot) return false;
        // Same array: same element and same outer index. An array nested in this one: its outer
        // index must be the removed element.
        if (p.attr->arrayRoot == root) return p.element == plug.element && p.outerIndex() == plug.outerIndex();
        return outerArray(p.attr->arrayRoot) == root && p.outerIndex() == plug.element;
    };
    // Any connection on the node, in either direction, that touches the element or an array inside
    // it keeps the element.
    for (const Node::ConnectionLinks* links : {&n->m_out, &n->m_in})
        for (const auto& link : *links)
            for (const PlugRef* p : {&link.second->src, &link.second->dst})
                if (inElement(*p)) {
                    fail(error, "\"" + name + "\" is connected; the element cannot be removed.");
                    return HStatus::statusFailure;
                }
    for (const auto& [slot, element] : n->locked())
        if (element == plug.element && n->type->attributes[slot]->arrayRoot == root) {
            fail(error, "\"" + name + "\" is locked; the element cannot be removed.");
            return HStatus::statusFailure;
        }
    // The element's index and its words go together, keeping both in step.
    int words = n->type->arrays[root->arrayIndex].elementWords;
    arr.indices.erase(arr.indices.begin() + pos);
    arr.words.erase(arr.words.begin() + pos * words, arr.words.begin() + (pos + 1) * words);
    // An emptied inner array of a nonzero outer element drops its record entirely.
    if (arr.indices.empty() && plug.outer > 0) NodeWrites::values(*n).innerArrays.erase({root->arrayIndex, plug.outer});
    // The strings it held, and the arrays inside it with theirs.
    ValueStore& v = NodeWrites::values(*n);
    // Keys read as (slot, outer index, element), as the PlugRef built from them shows.
    for (auto it = v.typedElements.begin(); it != v.typedElements.end();) {
        const Attribute* a = n->type->attributes[std::get<0>(it->first)];
        if (inElement(PlugRef{n, a, std::get<2>(it->first), std::get<1>(it->first)}))
            it = v.typedElements.erase(it);
        else
            ++it;
    }
    for (const ArrayLayout& layout : n->type->arrays) {
        if (outerArray(layout.attribute) != root) continue;
        // The inner arrays of element 0 live in `store.arrays` and are reset there; those of other
        // elements are erased from `innerArrays`.
        if (plug.element == 0)
            v.arrays[layout.attribute->arrayIndex] = ArrayValue();
        else
            v.innerArrays.erase({layout.attribute->arrayIndex, plug.element});
    }
    // Dirtying starts at the array root's slot, so everything the array affects is marked.
    dirtyFrom(n, root->slot, false);
    return HStatus::statusSuccess;
}

// Reading never creates elements: a missing element yields the typed default, or the array's
// element default for numbers and matrices.
void Scene::readStored(const ValueStore& store, const NodeType& type, const PlugRef& plug, PlugValue& value) const
{
    const Attribute* a = plug.attr;
    value = PlugValue{};
    if (a->kind == AttrKind::typed) {
        value.kind = PlugValue::kTyped;
        // A typed attribute outside arrays has its own slot in `typed`; one inside an array keeps
        // per-element entries, with the default when the element has none.
        if (a->typedIndex >= 0) {
            value.data = store.typed[a->typedIndex];
        } else if (a->arrayRoot) {
            auto it = store.typedElements.find(typedKey(plug));
            value.data = it != store.typedElements.end() ? it->second : typedDefault(a);
        }
        return;
    }
    // Not made when missing (create false): nothing of the store is written.
    const unsigned char* base = storageFor(const_cast<ValueStore&>(store), type, a, plug.element, false, plug.outer);
    if (a->kind == AttrKind::matrix) {
        value.kind = PlugValue::kMatrix;
        if (a->floatMatrix)
            value.matrix = HMatrix(*reinterpret_cast<const HFloatMatrix*>(base + a->offset));
        else
            std::memcpy(&value.matrix, base + a->offset, sizeof(HMatrix));
        return;
    }
    std::vector<const Attribute*> leaves;
    a->leaves(leaves);
    value.kind = PlugValue::kNumbers;
    // One number per leaf, in the order `leaves` gives, which is also the order `writeValue` and
    // `setNumbers` use.
    for (const Attribute* l : leaves) value.numbers.push_back(readNumber(base + l->offset, l->valueKind));
}

// Writes only when the value kind matches the attribute's kind; a mismatch is silently skipped.
// Number and matrix writes, and typed element writes, create the element when missing.
void Scene::writeValue(ValueStore& store, const NodeType& type, const PlugRef& plug, const PlugValue& value,
                       bool clamp) const
{
    const Attribute* a = plug.attr;
    if (value.kind == PlugValue::kTyped) {
        if (a->kind != AttrKind::typed) return;
        if (a->typedIndex >= 0) {
            store.typed[a->typedIndex] = value.data;
        } else if (a->arrayRoot && plug.element >= 0) {
            storageFor(store, type, a, plug.element, true, plug.outer);
            store.typedElements[typedKey(plug)] = value.data;
        }
        return;
    }
    unsigned char* base = storageFor(store, type, a, plug.element, true, plug.outer);
    if (value.kind == PlugValue::kMatrix) {
        if (a->kind != AttrKind::matrix) return;
        if (a->floatMatrix) {
            HFloatMatrix m = value.matrix.asFloatMatrix();
            std::memcpy(base + a->offset, &m, sizeof m);
        } else {
            std::memcpy(base + a->offset, &value.matrix, sizeof(HMatrix));
        }
        return;
    }
    if (value.kind != PlugValue::kNumbers) return;
    std::vector<const Attribute*> leaves;
    a->leaves(leaves);
    // The shorter of leaves and numbers decides how much is written: extra numbers are dropped and
    // leaves without a number keep their old value.
    for (size_t i = 0; i < leaves.size() && i < value.numbers.size(); ++i) {
        double v = value.numbers[i];
        const Attribute* l = leaves[i];
        if (clamp) {
            if (l->hasMin && v < l->minValue) v = l->minValue;
            if (l->hasMax && v > l->maxValue) v = l->maxValue;
        }
        writeNumber(base + l->offset, l->valueKind, v);
    }
}

// All checks run before any write, so a refused call leaves every value as it was. The order is:
// plug, element index, numeric kind, locks on the plug or above it, locks below, count, then
// incoming connections on the plug, below it and above it.
HStatus Scene::setNumbers(const PlugRef& plug, const double* values, size_t count, std::string* error)
{
    if (!plug.valid()) {
        fail(error, "No such plug.");
        return HStatus::statusInvalidParameter;
    }
    const Attribute* a = plug.attr;
    if (a->arrayRoot && plug.element < 0) {
        fail(error, "\"" + plugName(plug) + "\" needs an element index.");
        return HStatus::statusInvalidParameter;
    }
    std::vector<const Attribute*> leaves;
    a->leaves(leaves);
    const size_t n = leaves.size();
    if (!holdsNumbersOnly(a, n)) {
        fail(error, "\"" + plugName(plug) + "\" does not hold numbers.");
        return HStatus::statusInvalidParameter;
    }
    if (isLocked(plug)) {
        fail(error, "\"" + plugName(plug) + "\" is locked; its value cannot be set.");
        return HStatus::statusFailure;
    }
    const PlugRef lockedChild = lockedBelow(plug);
    if (lockedChild.valid()) {
        fail(error, "\"" + plugName(lockedChild) + "\" is locked; \"" + plugName(plug) + "\" cannot be set.");
        return HStatus::statusFailure;
    }
    if (count != n) {
        fail(error, "\"" + plugName(plug) + "\" takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s") +
                        ", not " + std::to_string(count) + ".");
        return HStatus::statusInvalidParameter;
    }
    if (incomingAt(plug.node, a, plug.element, plug.outer) ||
        descendantConnected(plug.node, a, plug.element, plug.outer)) {
        fail(error, "\"" + plugName(plug) + "\" has an incoming connection; its value cannot be set.");
        return HStatus::statusFailure;
    }
    for (const Attribute* p = a->parent; p; p = p->parent)
        if (incomingAt(plug.node, p, plug.element, plug.outer)) {
            fail(error, "\"" + plugName(plug) + "\" has an incoming connection; its value cannot be set.");
            return HStatus::statusFailure;
        }
    // Each value is clamped to its hard range and then tested. With range 0 to 10, 12 is accepted
    // and stored as 10; a char leaf with no range refuses 300.
    for (size_t i = 0; i < count; ++i) {
        const Attribute* l = leaves[i];
        double x = values[i];
        if (l->hasMin && x < l->minValue) x = l->minValue;
        if (l->hasMax && x > l->maxValue) x = l->maxValue;
        std::string why;
        if (!leafCanHold(l, x, why)) {
            const std::string leafName = plugName(PlugRef{plug.node, l, plug.element, plug.outer});
            // The message shows the value as given, before clamping.
            fail(error, "Cannot set \"" + leafName + "\" to " + text::formatDouble(values[i]) + ": it " + why + ".");
            return HStatus::statusInvalidParameter;
        }
    }
    // Only now is the element created, after every check has passed.
    unsigned char* base = storageFor(NodeWrites::values(*plug.node), *plug.node->type, a, plug.element, true, plug.outer);
    for (size_t i = 0; i < count; ++i) {
        const Attribute* l = leaves[i];
        double x = values[i];
        if (l->hasMin && x < l->minValue) x = l->minValue;
        if (l->hasMax && x > l->maxValue) x = l->maxValue;
        writeNumber(base + l->offset, l->valueKind, x);
    }
    dirtyFrom(plug.node, a->slot, false);
    return HStatus::statusSuccess;
}

// Refuses typed plugs of any other data type, string arrays included. Everything else, an invalid
// plug as well, is left to `setTyped`.
HStatus Scene::setString(const PlugRef& plug, const std::string& value, std::string* error)
{
    if (plug.valid() && plug.attr->kind == AttrKind::typed && plug.attr->dataType != HFnData::dataString) {
        fail(error, "\"" + plugName(plug) + "\" does not hold a string.");
        return HStatus::statusInvalidParameter;
    }
    TypedValue v;
    v.str = HString(value);
    return setTyped(plug, v, error);
}

// Only string and string-array plugs are accepted, either one per node or per array element.
HStatus Scene::setTyped(const PlugRef& plug, const TypedValue& value, std::string* error)
{
    if (!plug.valid() || plug.attr->kind != AttrKind::typed || (plug.attr->typedIndex < 0 && !plug.attr->arrayRoot) ||
        (plug.attr->dataType != HFnData::dataString && plug.attr->dataType != HFnData::dataStringArray)) {
        fail(error, "\"" + plugName(plug) + "\" does not hold a string or string array.");
        return HStatus::statusInvalidParameter;
    }
    if (plug.attr->arrayRoot && plug.element < 0) {
        fail(error, "\"" + plugName(plug) + "\" needs an element index.");
        return HStatus::statusInvalidParameter;
    }
    if (isLocked(plug)) {
        fail(error, "\"" + plugName(plug) + "\" is locked; its value cannot be set.");
        return HStatus::statusFailure;
    }
    if (incomingAt(plug.node, plug.attr, plug.element, plug.outer)) {
        fail(error, "\"" + plugName(plug) + "\" has an incoming connection; its value cannot be set.");
        return HStatus::statusFailure;
    }
    ValueStore& store = NodeWrites::values(*plug.node);
    // The element is created so that `hasElement` reports it once its string is set.
    if (plug.attr->arrayRoot) storageFor(store, *plug.node->type, plug.attr, plug.element, true, plug.outer);
    // A missing element entry starts from the attribute's default; then only the fields that match
    // its data type are overwritten.
    TypedValue& t = plug.attr->typedIndex >= 0
                        ? store.typed[plug.attr->typedIndex]
                        : store.typedElements.emplace(typedKey(plug), typedDefault(plug.attr)).first->second;
    // A string plug takes only the string; a string array takes the list and the data object.
    if (plug.attr->dataType == HFnData::dataString) {
        t.str = value.str;
    } else {
        t.strings = value.strings;
        t.data = value.data;
    }
    dirtyFrom(plug.node, plug.attr->slot, false);
    return HStatus::statusSuccess;
}

HStatus Scene::setMatrix(const PlugRef& plug, const HMatrix& value, std::string* error)
{
    if (!plug.valid() || plug.attr->kind != AttrKind::matrix) {
        fail(error, "\"" + plugName(plug) + "\" does not hold a matrix.");
        return HStatus::statusInvalidParameter;
    }
    if (incomingAt(plug.node, plug.attr, plug.element, plug.outer)) {
        fail(error, "\"" + plugName(plug) + "\" has an incoming connection; its value cannot be set.");
        return HStatus::statusFailure;
    }
    if (isLocked(plug)) {
        fail(error, "\"" + plugName(plug) + "\" is locked; its value cannot be set.");
        return HStatus::statusFailure;
    }
    PlugValue v;
    v.kind = PlugValue::kMatrix;
    v.matrix = value;
    // Written unclamped. `writeValue` handles float-matrix storage.
    writeValue(NodeWrites::values(*plug.node), *plug.node->type, plug, v, false);
    dirtyFrom(plug.node, plug.attr->slot, false);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Connections

HStatus Scene::connect(const PlugRef& src, const PlugRef& dst, std::string* error)
{
    if (!src.valid() || !dst.valid()) {
        fail(error, "Both plugs of a connection must exist.");
        return HStatus::statusInvalidParameter;
    }
    const std::string names = "\"" + plugName(src) + "\" to \"" + plugName(dst) + "\"";
    // Within one node, a plug cannot feed itself, its ancestors or its descendants.
    if (src.node == dst.node &&
        (src.attr == dst.attr || src.attr->isAncestorOf(dst.attr) || dst.attr->isAncestorOf(src.attr))) {
        fail(error, "Cannot connect " + names + ": a plug cannot feed itself.");
        return HStatus::statusInvalidParameter;
    }
    // A child of a compound or array that cannot be read (written) cannot
    // be read (written) either.
    auto all = [](const Attribute* a, bool Attribute::*flag) {
        for (; a; a = a->parent)
            if (!(a->*flag)) return false;
        return true;
    };
    if (!all(src.attr, &Attribute::readable) || !src.attr->connectable) {
        fail(error, "Cannot connect " + names + ": the source is not readable.");
        return HStatus::statusInvalidParameter;
    }
    if (!all(dst.attr, &Attribute::writable) || !dst.attr->connectable) {
        fail(error, "Cannot connect " + names + ": the destination is not writable.");
        return HStatus::statusInvalidParameter;
    }
    // Array plugs need an element and others must have none. Whole arrays never connect.
    for (const PlugRef* p : {&src, &dst}) {
        bool needsElement = p->attr->arrayRoot != nullptr;
        if (needsElement != (p->element >= 0)) {
            fail(error, "Cannot connect " + names + ": " +
                            (needsElement ? "name an element of the array." : "only array plugs take an index."));
            return HStatus::statusInvalidParameter;
        }
    }
    // Only inner arrays of element 0 take connections, because those live in `store.arrays`.
    for (const PlugRef* p : {&src, &dst})
        if (p->outer > 0 && outerArray(p->attr->arrayRoot)) {
            fail(error, "Cannot connect " + names + ": only arrays inside element 0 of an array take connections.");
            return HStatus::statusInvalidParameter;
        }
    PlugValue::Kind sk, dk;
    size_t sn = 0, dn = 0;
    int sd = 0, dd = 0;
    // Message plugs carry no value: they only link two nodes.
    bool messages = src.attr->kind == AttrKind::message && dst.attr->kind == AttrKind::message;
    // Kinds must match. Numbers also need equal leaf counts (a float3 to a double3 passes, a float
    // to a float3 does not), and typed plugs the same data type. A message paired with a
    // non-message fails because `hasSimpleValue` refuses messages.
    if (!messages && (!hasSimpleValue(src.attr, sk, sn, sd) || !hasSimpleValue(dst.attr, dk, dn, dd) || sk != dk ||
                      (sk == PlugValue::kNumbers && sn != dn) || (sk == PlugValue::kTyped && sd != dd))) {
        fail(error, "Cannot connect " + names + ": the values are of different kinds.");
        return HStatus::statusInvalidParameter;
    }
    if (isLocked(dst)) {
        fail(error, "Cannot connect " + names + ": the destination is locked.");
        return HStatus::statusFailure;
    }
    const PlugRef lockedChild = lockedBelow(dst);
    if (lockedChild.valid()) {
        fail(error, "Cannot connect " + names + ": \"" + plugName(lockedChild) + "\" is locked.");
        return HStatus::statusFailure;
    }
    // A destination takes one input, counting inputs on its descendants and ancestors.
    if (incomingAt(dst.node, dst.attr, dst.element, dst.outer) ||
        descendantConnected(dst.node, dst.attr, dst.element, dst.outer)) {
        fail(error, "Cannot connect " + names + ": the destination already has an incoming connection.");
        return HStatus::statusFailure;
    }
    for (const Attribute* p = dst.attr->parent; p; p = p->parent)
        if (incomingAt(dst.node, p, dst.element, dst.outer)) {
            fail(error, "Cannot connect " + names + ": the destination's parent already has an incoming connection.");
            return HStatus::statusFailure;
        }
    // Each connection gets the next place from the rising counter. Node link lists sort by place,
    // so the newest is always last.
    linkConnection(++m_lastPlace, Connection{src, dst});
    ++src.node->outCount[src.attr->slot];
    ++dst.node->inCount[dst.attr->slot];
    ++dst.node->totalIn;
    dst.node->pullTemplateValid = false;
    // The destination element is created so that it exists while connected.
    if (dst.attr->arrayRoot)
        storageFor(NodeWrites::values(*dst.node), *dst.node->type, dst.attr, dst.element, true, dst.outer);
    dirtyFrom(dst.node, dst.attr->slot, true);
    return HStatus::statusSuccess;
}

// Typed values return to the type's default: the per-node copy is restored, or the element's entry
// is erased so reads fall back to the default.
void Scene::resetToDefault(const PlugRef& plug)
{
    const NodeType& type = *plug.node->type;
    const Attribute* a = plug.attr;
    if (a->kind == AttrKind::typed) {
        if (a->typedIndex >= 0)
            NodeWrites::values(*plug.node).typed[a->typedIndex] = type.defaults.typed[a->typedIndex];
        else if (a->arrayRoot)
            NodeWrites::values(*plug.node).typedElements.erase(typedKey(plug));
        return;
    }
    // Attributes with no bytes of their own are left alone. Others get `byteSize` bytes copied
    // from the same offset in the node or element defaults, and the element is created when
    // missing.
    if (a->offset < 0 || a->byteSize <= 0) return;
    const unsigned char* from;
    if (a->arrayRoot)
        from = reinterpret_cast<const unsigned char*>(type.arrays[a->arrayRoot->arrayIndex].elementDefault.data());
    else
        from = type.defaults.bytes();
    unsigned char* to = storageFor(NodeWrites::values(*plug.node), type, a, plug.element, true, plug.outer);
    std::memcpy(to + a->offset, from + a->offset, a->byteSize);
}

std::vector<Connection> Scene::connections() const
{
    std::vector<Connection> out;
    out.reserve(m_connections.size());
    for (const auto& [place, c] : m_connections) out.push_back(c);
    return out;
}

namespace {

std::vector<Connection> copies(const std::vector<std::pair<uint64_t, const Connection*>>& links)
{
    std::vector<Connection> out;
    out.reserve(links.size());
    for (const auto& link : links) out.push_back(*link.second);
    return out;
}

// The links of a node in the scene's order: where one at `place` goes.
auto linkAt(std::vector<std::pair<uint64_t, const Connection*>>& links, uint64_t place)
{
    return std::lower_bound(links.begin(), links.end(), place,
                            [](const std::pair<uint64_t, const Connection*>& l, uint64_t p) { return l.first < p; });
}

}  // namespace

std::vector<Connection> Scene::connectionsInto(const Node* node) const
{
    return node ? copies(node->m_in) : std::vector<Connection>{};
}

std::vector<Connection> Scene::connectionsFrom(const Node* node) const
{
    return node ? copies(node->m_out) : std::vector<Connection>{};
}

uint64_t Scene::placeIn(const Node::ConnectionLinks& links, const PlugRef& src, const PlugRef& dst)
{
    // Linear search; 0 means no connection between the two plugs.
    for (const auto& [place, c] : links)
        if (c->src == src && c->dst == dst) return place;
    return 0;
}

const Connection& Scene::linkConnection(uint64_t place, const Connection& connection)
{
    // The links point at the stored connection, so each one is erased before the connection
    // itself.
    const Connection& c = m_connections.emplace(place, connection).first->second;
    c.src.node->m_out.insert(linkAt(c.src.node->m_out, place), {place, &c});
    c.dst.node->m_in.insert(linkAt(c.dst.node->m_in, place), {place, &c});
    return c;
}

// The destination's disconnect behaviour chooses what it keeps: 2 keeps the source's last value, 0
// on an array element removes the element, and anything else resets the plug to its default.
HStatus Scene::removeConnection(uint64_t place, std::string* error)
{
    auto at = m_connections.find(place);
    if (at == m_connections.end()) {
        fail(error, "No such connection.");
        return HStatus::statusFailure;
    }
    Connection c = at->second;
    int behaviour = c.dst.attr->disconnectBehavior;
    PlugValue last;
    bool keepLast = false;
    // The last value is read before unlinking, while the source still feeds the destination, and
    // only for a live destination.
    if (behaviour == 2 && c.src.valid() && !c.dst.node->dead) {
        std::string ignored;
        EvaluationScope scope(*this);
        keepLast = evaluateImpl(c.src, last, &ignored, true, 1) == HStatus::statusSuccess;
    }
    // The evaluation may not change the list; find the connection again.
    auto it = m_connections.find(place);
    if (it == m_connections.end() || it->second.src != c.src || it->second.dst != c.dst) {
        fail(error, "No such connection.");
        return HStatus::statusFailure;
    }
    for (Node::ConnectionLinks* links : {&c.src.node->m_out, &c.dst.node->m_in}) {
        auto link = linkAt(*links, place);
        if (link != links->end() && link->first == place) links->erase(link);
    }
    m_connections.erase(it);
    // Counts drop even for a dead destination; only the value handling and dirtying below are
    // skipped.
    --c.src.node->outCount[c.src.attr->slot];
    --c.dst.node->inCount[c.dst.attr->slot];
    --c.dst.node->totalIn;
    c.dst.node->pullTemplateValid = false;
    if (c.dst.node->dead) return HStatus::statusSuccess;
    if (behaviour == 2) {
        if (keepLast) writeValue(NodeWrites::values(*c.dst.node), *c.dst.node->type, c.dst, last, false);
    } else if (behaviour == 0 && c.dst.attr->array && c.dst.element >= 0) {
        // Behaviour 0 removes the element's index and its words together, as `removeElement` does.
        ArrayValue& arr = NodeWrites::values(*c.dst.node).arrays[c.dst.attr->arrayIndex];
        int pos = arr.find(c.dst.element);
        if (pos >= 0) {
            int words = c.dst.node->type->arrays[c.dst.attr->arrayIndex].elementWords;
            arr.indices.erase(arr.indices.begin() + pos);
            arr.words.erase(arr.words.begin() + pos * words, arr.words.begin() + (pos + 1) * words);
        }
    } else {
        resetToDefault(c.dst);
    }
    dirtyFrom(c.dst.node, c.dst.attr->slot, true);
    return HStatus::statusSuccess;
}

HStatus Scene::disconnect(const PlugRef& src, const PlugRef& dst, std::string* error)
{
    // Only the destination's incoming links are searched, for the exact pair of plugs.
    if (const uint64_t place = dst.node ? placeIn(dst.node->m_in, src, dst) : 0) return removeConnection(place, error);
    fail(error, "\"" + plugName(src) + "\" is not connected to \"" + plugName(dst) + "\".");
    return HStatus::statusInvalidParameter;
}

// ---------------------------------------------------------------------------
// Locks

bool Scene::isLocked(const PlugRef& plug) const
{
    // Walks up from the plug through its parents while the type contains them. A whole-attribute
    // lock (element -1) anywhere on the way locks the plug; element locks count only at the levels
    // described below.
    if (!plug.valid() || plug.node->locked().empty()) return false;
    const auto& locked = plug.node->locked();
    auto has = [&](int slot, int element) {
        return std::find(locked.begin(), locked.end(), std::make_pair(slot, element)) != locked.end();
    };
    const Attribute* around = plug.attr->arrayRoot ? outerArray(plug.attr->arrayRoot) : nullptr;
    for (const Attribute* q = plug.attr; q; q = q->parent) {
        if (!plug.node->type->contains(q)) break;
        if (has(q->slot, -1)) return true;
        if (!q->arrayRoot) continue;
        // Above the plug's own array, the outer element is the one that counts;
        // element locks inside arrays nested in an element stay with element 0.
        int e = -1;
        // For "input[2].weights[4]", a lock on (weights, 4) does not apply because the outer index
        // is not 0, but a lock on (input, 2) does, at the parent level.
        if (q->arrayRoot == plug.attr->arrayRoot)
            e = around && plug.outerIndex() != 0 ? -1 : plug.element;
        else if (q->arrayRoot == around)
            e = plug.outerIndex();
        if (e >= 0 && has(q->slot, e)) return true;
    }
    return false;
}

// Returns the first lock, in list order, on a descendant of the plug, so that a compound whose
// child is locked is refused as a whole. An empty PlugRef means none.
PlugRef Scene::lockedBelow(const PlugRef& plug) const
{
    if (!plug.valid() || plug.node->locked().empty()) return PlugRef{};
    for (const auto& [slot, element] : plug.node->locked()) {
        const Attribute* x = plug.node->type->attributes[slot];
        if (!plug.attr->isAncestorOf(x)) continue;
        // Under an array element: a lock of that element's plug counts.
        if (x->arrayRoot && plug.attr->arrayRoot && element >= 0 && element != plug.element) continue;
        return PlugRef{plug.node, x, x->arrayRoot ? (element >= 0 ? element : plug.element) : -1};
    }
    return PlugRef{};
}

void Scene::setLocked(const PlugRef& plug, bool lock)
{
    if (!plug.valid()) return;
    // Non-array plugs lock with element -1. An array plug without an element also gives -1 and
    // locks the whole array. Locking twice adds nothing, and unlocking a plug that is not locked
    // changes nothing.
    auto key = std::make_pair(plug.attr->slot, plug.attr->arrayRoot ? plug.element : -1);
    auto& locked = NodeWrites::locked(*plug.node);
    auto it = std::find(locked.begin(), locked.end(), key);
    if (lock && it == locked.end()) locked.push_back(key);
    if (!lock && it != locked.end()) locked.erase(it);
}

}  // namespace hevra::scene
