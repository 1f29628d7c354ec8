#include "engine/Selection.h"

#include "scene/Components.h"
#include "engine/Events.h"
#include "scene/Edit.h"
#include "scene/Scene.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace hevra::engine {

namespace {
std::vector<SelectionItem>& hilite()
{
    static auto* list = new std::vector<SelectionItem>;  // lives as long as the process
    return *list;
}

std::vector<SelectionItem>& items()
{
    static auto* list = new std::vector<SelectionItem>;  // lives as long as the process
    return *list;
}

scene::Node* nodeOf(const HObject& o)
{
    scene::ObjectRecord* r = o.record();
    return r && r->recordKind == scene::RecordKind::node ? static_cast<scene::Node*>(r) : nullptr;
}

// Per list (the selection, the hilite list), the nodes it holds components
// of, so that a change of one mesh's elements looks at the lists only when
// they hold some of that mesh's.
using ComponentNodes = std::unordered_set<const void*>;
ComponentNodes& componentNodes(const std::vector<SelectionItem>& list)
{
    static auto* ofItems = new ComponentNodes;   // lives as long as the process
    static auto* ofHilite = new ComponentNodes;  // lives as long as the process
    return &list == &items() ? *ofItems : *ofHilite;
}

void setList(std::vector<SelectionItem>& list, std::vector<SelectionItem> value)
{
    list = std::move(value);
    ComponentNodes& nodes = componentNodes(list);
    nodes.clear();
    for (const SelectionItem& i : list)
        if (!i.component.isNull()) nodes.insert(i.node.record());
}
}  // namespace

std::vector<SelectionItem> activeSelection()
{
    std::vector<SelectionItem> out;
    for (const SelectionItem& i : items()) {
        scene::Node* n = nodeOf(i.node);
        if (n && !n->dead) out.push_back(i);
    }
    return out;
}

namespace {
void replaceSelection(const std::vector<SelectionItem>& list)
{
    setList(items(), mergeItems(list));
    scene::postChange(scene::Change{scene::Change::selection, nullptr, nullptr, {}, {}, {}, nullptr});
    sendEvent("SelectionChanged");
}

// The selection's own step on the edit path: the lists before and after.
class SelectionStep : public scene::EditStep {
public:
    SelectionStep(std::vector<SelectionItem> before, std::vector<SelectionItem> after)
        : m_before(std::move(before)), m_after(std::move(after))
    {}
    bool undo(std::string&) override
    {
        replaceSelection(m_before);
        return true;
    }
    bool redo(std::string&) override
    {
        replaceSelection(m_after);
        return true;
    }
    size_t bytes() const override
    {
        return sizeof *this + (m_before.capacity() + m_after.capacity()) * sizeof(SelectionItem);
    }

private:
    std::vector<SelectionItem> m_before, m_after;
};
}  // namespace

void setActiveSelection(const std::vector<SelectionItem>& list)
{
    // Items of nodes out of the scene stay in what undo puts back: undoing the
    // deletion that took them out shows them selected again.
    if (scene::currentRecord()) scene::edit::record(std::make_unique<SelectionStep>(items(), list));
    replaceSelection(list);
}

namespace {

struct ItemKey {
    const void* node;
    int kind;  // -1: the whole object
    bool operator==(const ItemKey& o) const { return node == o.node && kind == o.kind; }
};

struct ItemKeyHash {
    size_t operator()(const ItemKey& k) const { return std::hash<const void*>()(k.node) * 31u + size_t(k.kind + 1); }
};

ItemKey keyOf(const SelectionItem& item)
{
    scene::ComponentRecord* c = scene::componentOf(item.component);
    return ItemKey{item.node.record(), c ? static_cast<int>(c->kind()) : -1};
}

// Marks of the elements of one node and kind: a flag per element when the
// shape's count is known, a hash set beyond it.
struct ElementMarks {
    std::vector<char> flags;
    std::unordered_set<int> beyond;
    bool insert(int e)
    {
        if (e >= 0 && static_cast<size_t>(e) < flags.size()) {
            if (flags[static_cast<size_t>(e)]) return false;
            flags[static_cast<size_t>(e)] = 1;
            return true;
        }
        return beyond.insert(e).second;
    }
    bool has(int e) const
    {
        if (e >= 0 && static_cast<size_t>(e) < flags.size()) return flags[static_cast<size_t>(e)] != 0;
        return beyond.count(e) != 0;
    }
};

ElementMarks marksFor(const SelectionItem& item)
{
    ElementMarks m;
    scene::ComponentRecord* c = scene::componentOf(item.component);
    if (c) m.flags.assign(static_cast<size_t>(std::max(0, scene::elementCount(nodeOf(item.node), c->kind()))), 0);
    return m;
}

}  // namespace

std::vector<SelectionItem> mergeItems(const std::vector<SelectionItem>& list)
{
    std::unordered_map<ItemKey, size_t, ItemKeyHash> count;
    count.reserve(list.size());
    for (const SelectionItem& i : list) ++count[keyOf(i)];
    std::vector<SelectionItem> out;
    std::unordered_map<ItemKey, size_t, ItemKeyHash> at;  // key -> position in out
    std::unordered_map<size_t, ElementMarks> marks;       // position -> elements in it
    for (const SelectionItem& i : list) {
        ItemKey k = keyOf(i);
        auto found = at.find(k);
        if (k.kind < 0 || count[k] == 1) {
            if (found == at.end()) {
                at.emplace(k, out.size());
                out.push_back(i);
            }
            continue;
        }
        scene::Node* shape = nodeOf(i.node);
        std::vector<int> elements = scene::componentOf(i.component)->resolved(shape);
        if (found == at.end()) {
            auto merged = std::make_shared<scene::ComponentRecord>(scene::componentOf(i.component)->type);
            found = at.emplace(k, out.size()).first;
            marks.emplace(out.size(), marksFor(i));
            out.push_back(SelectionItem{i.node, HObject(merged)});
        }
        auto* merged = static_cast<scene::ComponentRecord*>(out[found->second].component.record());
        ElementMarks& m = marks[found->second];
        for (int e : elements)
            if (m.insert(e)) merged->elements.push_back(e);
    }
    return out;
}

std::vector<SelectionItem> subtractItems(const std::vector<SelectionItem>& from,
                                         const std::vector<SelectionItem>& remove)
{
    std::unordered_map<ItemKey, ElementMarks, ItemKeyHash> gone;
    std::unordered_set<ItemKey, ItemKeyHash> whole;
    for (const SelectionItem& i : remove) {
        ItemKey k = keyOf(i);
        if (k.kind < 0) {
            whole.insert(k);
            continue;
        }
        auto it = gone.find(k);
        if (it == gone.end()) it = gone.emplace(k, marksFor(i)).first;
        for (int e : scene::componentOf(i.component)->resolved(nodeOf(i.node))) it->second.insert(e);
    }
    std::vector<SelectionItem> out;
    for (const SelectionItem& i : from) {
        ItemKey k = keyOf(i);
        if (k.kind < 0) {
            if (!whole.count(k)) out.push_back(i);
            continue;
        }
        auto it = gone.find(k);
        if (it == gone.end()) {
            out.push_back(i);
            continue;
        }
        scene::ComponentRecord* c = scene::componentOf(i.component);
        auto left = std::make_shared<scene::ComponentRecord>(c->type);
        for (int e : c->resolved(nodeOf(i.node)))
            if (!it->second.has(e)) left->elements.push_back(e);
        if (!left->elements.empty()) out.push_back(SelectionItem{i.node, HObject(left)});
    }
    return out;
}

std::vector<SelectionItem> hiliteList()
{
    std::vector<SelectionItem> out;
    for (const SelectionItem& i : hilite()) {
        scene::Node* n = nodeOf(i.node);
        if (n && !n->dead) out.push_back(i);
    }
    return out;
}

void setHiliteList(const std::vector<SelectionItem>& list)
{
    setList(hilite(), mergeItems(list));
}

namespace {

// The items of a list after a mesh's elements moved: components of the
// shape keep their elements under their new numbers, removed elements leave
// them, and a component left without elements goes. False when nothing
// changed.
bool followMap(const std::vector<SelectionItem>& list, const scene::Node* shape, const geometry::MeshIndexMap& map,
               std::vector<SelectionItem>& out)
{
    bool changed = false;
    out.clear();
    for (const SelectionItem& item : list) {
        scene::ComponentRecord* c = scene::componentOf(item.component);
        if (!c || c->complete || nodeOf(item.node) != shape) {
            out.push_back(item);
            continue;
        }
        const geometry::IdMap& ids = c->kind() == scene::ComponentKind::vertex ? map.vertices
                                     : c->kind() == scene::ComponentKind::edge ? map.edges
                                                                               : map.faces;
        if (ids.identity()) {
            out.push_back(item);
            continue;
        }
        changed = true;
        std::vector<int> kept;
        kept.reserve(c->elements.size());
        for (int e : c->elements) {
            const int now = e >= 0 && e < ids.size() ? ids[e] : -1;
            if (now >= 0) kept.push_back(now);
        }
        if (kept.empty()) continue;
        HObject moved = scene::makeComponent(c->type);
        scene::componentOf(moved)->elements = std::move(kept);
        out.push_back(SelectionItem{item.node, moved});
    }
    return changed;
}

// The active selection and the hilite list follow the elements of a mesh
// through the index map of each geometry notice. The selection's change is
// an operation of the path (recorded inside a built-in, so that undo gives
// back the selection that was); while a record is undone or redone its own
// selection steps put the selection back, so it is left alone then.
void followGeometry(const scene::Change& change)
{
    if (change.kind != scene::Change::geometry || !change.map || change.map->identity()) return;
    const void* shape = change.node.get();
    std::vector<SelectionItem> moved;
    if (componentNodes(hilite()).count(shape) && followMap(hilite(), change.node.get(), *change.map, moved))
        setList(hilite(), std::move(moved));
    if (!scene::replaying() && componentNodes(items()).count(shape) &&
        followMap(activeSelection(), change.node.get(), *change.map, moved))
        setActiveSelection(moved);
}

[[maybe_unused]] const bool followsGeometry = scene::watchChanges({"the selection and hilite list following a mesh's elements", followGeometry});

}  // namespace

bool clearSelectionQuietly()
{
    bool had = !items().empty();
    setList(items(), {});
    setList(hilite(), {});
    return had;
}

bool matchesPattern(const std::string& pattern, const std::string& name)
{
    // Iterative glob with backtracking to the last '*'.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

HStatus resolveSelectionName(const std::string& name, std::vector<SelectionItem>& out, std::string* error)
{
    scene::Scene& sc = scene::Scene::active();
    // Components: "mesh.f[0:2]", "mesh.e[3]", "mesh.vtx[5]", "mesh.f[*]".
    HObject componentNode, component;
    bool isComponent = false;
    if (!scene::resolveComponentName(name, componentNode, component, isComponent, error))
        return HStatus::statusNotFound;
    if (isComponent) {
        out.push_back(SelectionItem{componentNode, component});
        return HStatus::statusSuccess;
    }
    bool pattern = name.find_first_of("*?") != std::string::npos;
    size_t before = out.size();
    if (pattern) {
        for (scene::Node* n : sc.nodes())
            if (matchesPattern(name, n->name())) out.push_back(SelectionItem{n->handle(), HObject()});
    } else if (scene::Node* n = sc.findNode(name)) {
        out.push_back(SelectionItem{n->handle(), HObject()});
    }
    if (out.size() == before) {
        if (error) *error = "No object matches name: " + name;
        return HStatus::statusNotFound;
    }
    return HStatus::statusSuccess;
}

std::string selectionItemName(const SelectionItem& item)
{
    scene::Node* n = nodeOf(item.node);
    return n ? n->name() : std::string();
}

}  // namespace hevra::engine
