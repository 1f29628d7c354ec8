// Built-in commands of the scene: createNode, delete, rename, ls.
#include "commands/Builtins.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "engine/Selection.h"

#include <algorithm>
#include <unordered_set>

namespace hevra::commands {

namespace {

using scene::Node;

// createNode TYPE [-n NAME] [-p PARENT]: the new node's name. With -p the
// new DAG node goes under PARENT.
const CommandSyntax kCreateNode{
    "makes a node of a type; gives its name",
    "[flags] TYPE",
    {
        {"n", "name", "string", "the node's name (default: after its type)"},
        {"p", "parent", "name", "the DAG node to put the new one under"},
    }};

bool createNode(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one node type (createNode TYPE [-n NAME] [-p PARENT]).");
    std::string type = f.objects[0].toString();
    std::string name = f.has("name") ? f.text("name") : std::string();
    Node* parent = nullptr;
    if (f.has("parent") && !findNode(c, f.text("parent"), parent)) return false;
    Node* node = nullptr;
    std::string error;
    // The parent goes with the node: undoing the creation takes the node out
    // from under it, redoing puts it back there.
    if (!(parent ? scene::edit::createDagNode(type, parent, name, &node, &error)
                 : scene::edit::createNode(type, name, &node, &error)))
        return c.fail(error);
    c.result = lang::Value(node->name());
    return true;
}

// delete [NAME ...]: the named nodes, or the selected ones.
const CommandSyntax kDelete{
    "deletes the named (or selected) nodes, with the DAG nodes below them", "[NAME]...", {}};

bool deleteNodes(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    std::vector<Node*> nodes;
    // Components (faces, edges, vertices) are not deleted by this host: a
    // named or selected component is refused rather than taken for its node.
    auto take = [&](const engine::SelectionItem& item, const std::string& name) {
        if (!item.component.isNull()) return c.fail("Cannot delete components (\"" + name + "\"); name whole nodes.");
        Node* n = activeScene().findNode(engine::selectionItemName(item));
        if (n && std::find(nodes.begin(), nodes.end(), n) == nodes.end()) nodes.push_back(n);
        return true;
    };
    if (f.objects.empty()) {
        for (const engine::SelectionItem& item : engine::activeSelection())
            if (!take(item, engine::selectionItemName(item))) return false;
        if (nodes.empty()) return c.fail("Nothing named and nothing selected to delete.");
    }
    for (const lang::Value& v : f.objects) {
        std::vector<engine::SelectionItem> items;
        std::string error;
        if (!engine::resolveSelectionName(v.toString(), items, &error)) return c.fail(error);
        for (auto& item : items)
            if (!take(item, v.toString())) return false;
    }
    // A node below another one named (a transform's shape) goes with that one.
    std::unordered_set<Node*> named(nodes.begin(), nodes.end());
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [&](Node* n) {
                                   for (Node* p = scene::dagParent(n); p; p = scene::dagParent(p))
                                       if (named.count(p)) return true;
                                   return false;
                               }),
                nodes.end());
    for (Node* n : nodes) {
        std::string error;
        if (!scene::edit::deleteNode(n, &error)) return c.fail(error);
    }
    return true;
}

// rename [OLD] NEW: the name the node got (the naming rule may change it).
const CommandSyntax kRename{
    "renames a node (the first selected one when OLD is left out); gives the name it got", "[OLD] NEW", {}};

bool renameNode(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    Node* node = nullptr;
    std::string wanted;
    if (f.objects.size() == 2) {
        if (!findNode(c, f.objects[0].toString(), node)) return false;
        wanted = f.objects[1].toString();
    } else if (f.objects.size() == 1) {
        auto selection = engine::activeSelection();
        if (selection.empty() || !selection.front().component.isNull())
            return c.fail("Name the node to rename, or select it.");
        if (!findNode(c, engine::selectionItemName(selection.front()), node)) return false;
        wanted = f.objects[0].toString();
    } else {
        return c.fail("Give the node and its new name (rename OLD NEW).");
    }
    if (wanted.empty()) return c.fail("A node's name cannot be empty.");
    std::string error;
    if (!scene::edit::renameNode(node, wanted, &error)) return c.fail(error);
    c.result = lang::Value(node->name());
    return true;
}

// ls [-sl] [-type TYPE ...] [PATTERN ...]: names of nodes, in creation
// (or selection) order.
const CommandSyntax kLs{
    "gives the names of the nodes (in creation order) whose names match a pattern (* and ? wildcards), or of "
    "all",
    "[flags] [PATTERN]...",
    {
        {"sl", "selection", "", "the selected objects and components instead, in selection order"},
        {"typ", "type", "string", "only nodes of this type (one of the types given)", engine::kCreate | engine::kMulti},
    }};

bool listNodes(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    std::vector<std::string> types;
    if (f.has("type"))
        for (auto& use : f.uses.at("type")) types.push_back(use[0].toString());
    std::vector<Node*> candidates;
    std::vector<HObject> components;  // per candidate, the selected component (null: the node)
    if (f.has("selection")) {
        for (const engine::SelectionItem& item : engine::activeSelection())
            if (Node* n = activeScene().findNode(engine::selectionItemName(item))) {
                candidates.push_back(n);
                components.push_back(item.component);
            }
    } else {
        candidates = activeScene().nodes();
    }
    std::vector<std::string> out;
    // A node selected twice (or with components and whole) is listed once.
    std::unordered_set<const Node*> listed;
    for (size_t i = 0; i < candidates.size(); ++i) {
        Node* n = candidates[i];
        if (!types.empty() && std::find(types.begin(), types.end(), n->type->name) == types.end()) continue;
        if (!f.objects.empty()) {
            bool match = false;
            for (const lang::Value& p : f.objects) match = match || engine::matchesPattern(p.toString(), n->name());
            if (!match) continue;
        }
        if (i < components.size() && !components[i].isNull()) {
            // A component reads back as "shape.f[0:2]" (one name per run).
            for (const std::string& s : scene::selectionItemNames(n->handle(), components[i])) out.push_back(s);
            continue;
        }
        if (listed.insert(n).second) out.push_back(n->name());
    }
    c.result = lang::Value(std::move(out));
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("scene", {
                                                                          {"createNode", createNode, kCreateNode},
                                                                          {"delete", deleteNodes, kDelete},
                                                                          {"rename", renameNode, kRename},
                                                                          {"ls", listNodes, kLs},
                                                                      });

}  // namespace

}  // namespace hevra::commands
