// Built-in commands of the DAG: hide, showHidden, listRelatives;
// and the SDK calls that work on the active selection or run command text
// (HGlobal's selection lists, HDGModifier).
#include "commands/Builtins.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/SdkAccess.h"
#include "engine/Selection.h"

#include <hevra/HDGModifier.h>
#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <algorithm>

namespace hevra::commands {

namespace {

using scene::Node;

// The DAG nodes named, or the selected ones when none is named.
bool dagTargets(Invocation& c, const Flags& f, std::vector<Node*>& out, bool allowEmpty)
{
    // Names come first, then every name is looked up with findNode, so selected nodes pass the
    // same lookup and DAG check as named ones. Selection items whose node is no longer live are
    // dropped here, and any single bad name fails the whole call.
    std::vector<std::string> names;
    for (const lang::Value& v : f.objects) names.push_back(v.toString());
    if (names.empty())
        for (const engine::SelectionItem& item : engine::activeSelection()) {
            Node* n = scene::liveNode(item.node);
            if (n) names.push_back(n->name());
        }
    for (const std::string& name : names) {
        Node* n = nullptr;
        if (!findNode(c, name, n)) return false;
        if (!scene::isDagNode(n)) return c.fail("\"" + name + "\" is not a DAG object.");
        // The linear search keeps only the first occurrence of each node, so naming the same
        // object twice, or naming it while it is also selected, edits or lists it once, in
        // first-seen order.
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    // hide and showHidden pass false, so nothing named and nothing selected is an error for them;
    // listRelatives passes true and just returns an empty list.
    if (out.empty() && !allowEmpty) return c.fail("Name the objects, or select them.");
    return true;
}

bool setVisibility(Invocation& c, bool visible)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    std::vector<Node*> nodes;
    if (!dagTargets(c, f, nodes, false)) return false;
    // Nodes are edited one at a time, and the first failure returns at once. The nodes before it
    // in the list keep their new visibility.
    for (Node* n : nodes) {
        std::string error;
        if (!scene::edit::setVisible(n, visible, &error)) return c.fail(error);
    }
    return true;
}

// hide [NAME ...]: turns the visibility of the objects (or the selection) off.
const CommandSyntax kHide{"hides the named (or selected) objects", "[NAME]...", {}};

bool hide(Invocation& c)
{
    return setVisibility(c, false);
}

// showHidden [NAME ...]: turns it on again.
const CommandSyntax kShowHidden{"shows the named (or selected) hidden objects again", "[NAME]...", {}};

bool showHidden(Invocation& c)
{
    return setVisibility(c, true);
}

// listRelatives [-c | -p | -s | -ad] [-f] [-type TYPE ...] [NAME ...]:
// children (the default), the parent, the shapes below, or every node below
// the named objects (or the selection), as names or full paths (-f).
const CommandSyntax kListRelatives{
    "gives the children (or the parent, or all below) of the named (or selected) DAG objects",
    "[flags] [NAME]...",
    {
        {"c", "children", "", "the children (the default)"},
        {"p", "parent", "", "the parent"},
        {"s", "shapes", "", "only shapes"},
        {"ad", "allDescendents", "", "every node below"},
        {"f", "fullPath", "", "full paths (|a|b) instead of names"},
        {"typ", "type", "string", "only nodes of this type (one of the types given)", engine::kCreate | engine::kMulti},
    }};

bool listRelatives(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    // Each has() counts as 0 or 1, so for example "-c -p" sums to 2 and is refused. -shapes and
    // -fullPath are not counted, so they combine with any mode.
    int modes = f.has("children") + f.has("parent") + f.has("allDescendents");
    if (modes > 1) return c.fail("Use only one of -c, -p and -ad.");
    std::vector<std::string> types;
    if (f.has("type"))
        for (auto& use : f.uses.at("type")) types.push_back(use[0].toString());
    std::vector<Node*> nodes;
    if (!dagTargets(c, f, nodes, true)) return false;
    std::vector<Node*> found;
    for (Node* n : nodes) {
        std::vector<Node*> relatives;
        // -parent and -allDescendents are tested first; anything else, including an explicit -c,
        // falls through to the children.
        if (f.has("parent")) {
            if (Node* p = scene::dagParent(n)) relatives.push_back(p);
        } else if (f.has("allDescendents")) {
            relatives = scene::nodesBelow(n);
        } else {
            relatives = scene::dagChildren(n);
        }
        for (Node* r : relatives) {
            if (f.has("shapes") && !scene::isShape(r)) continue;
            if (!types.empty() && std::find(types.begin(), types.end(), r->type->name) == types.end()) continue;
            // Results are merged across all targets, so two named siblings report their shared
            // parent once.
            if (std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
        }
    }
    std::vector<std::string> out;
    for (Node* n : found) out.push_back(f.has("fullPath") ? scene::fullPathName(n) : n->name());
    c.result = lang::Value(std::move(out));
    return true;
}

[[maybe_unused]] const bool registered =
    engine::addBuiltins("dag", {
                                   {"hide", hide, kHide},
                                   {"showHidden", showHidden, kShowHidden},
                                   {"listRelatives", listRelatives, kListRelatives},
                               });

}  // namespace

}  // namespace hevra::commands

// ---------------------------------------------------------------------------
// HGlobal: the active selection and the hilite list

namespace {

using hevra::engine::SelectionItem;

void toList(const std::vector<SelectionItem>& items, HSelectionList& dest)
{
    // dest is cleared first, so it ends up holding exactly the given items and nothing left over
    // from an earlier call.
    dest.clear();
    for (const SelectionItem& item : items) dest.items().push_back(HSelectionList::Item{item.node, item.component});
}

// `before` changed by the list as `mode` says (components element by element).
bool adjusted(const std::vector<SelectionItem>& before, const HSelectionList& src, HGlobal::ListAdjustment mode,
              std::vector<SelectionItem>& after)
{
    // Items whose node is no longer live are dropped before any mode applies, so they can neither
    // be added nor toggled.
    std::vector<SelectionItem> given;
    for (const HSelectionList::Item& i : src.items())
        if (hevra::scene::liveNode(i.node)) given.push_back(SelectionItem{i.node, i.component});
    switch (mode) {
        case HGlobal::listAdjustReplace:
            after = given;
            return true;
        // Add and AddToHead concatenate without removing repeats. For example, with before [a, b]
        // and given [b, c], Add gives [a, b, b, c] and AddToHead gives [b, c, a, b].
        case HGlobal::listAdjustAdd:
            after = before;
            after.insert(after.end(), given.begin(), given.end());
            return true;
        case HGlobal::listAdjustAddToHead:
            after = given;
            after.insert(after.end(), before.begin(), before.end());
            return true;
        case HGlobal::listAdjustRemove:
            after = hevra::engine::subtractItems(before, given);
            return true;
        // Toggle keeps what is left of before after subtracting given, then appends what is left
        // of given after subtracting before.
        case HGlobal::listAdjustToggle:
            after = hevra::engine::subtractItems(before, given);
            for (auto& i : hevra::engine::subtractItems(given, before)) after.push_back(i);
            return true;
    }
    // This is reached only for a mode outside the listed cases. The callers then return
    // statusInvalidParameter without touching the stored list.
    return false;
}

}  // namespace

// The bool argument is ignored; the whole active selection is always copied.
HStatus HGlobal::getActiveSelectionList(HSelectionList& dest, bool)
{
    toList(hevra::engine::activeSelection(), dest);
    return HStatus::statusSuccess;
}

HStatus HGlobal::setActiveSelectionList(const HSelectionList& src, ListAdjustment mode)
{
    std::vector<SelectionItem> after;
    if (!adjusted(hevra::engine::activeSelection(), src, mode, after)) return HStatus::statusInvalidParameter;
    hevra::scene::Unrecorded sdk;  // an SDK call: the plug-in command owns its undo
    hevra::engine::setActiveSelection(after);
    return HStatus::statusSuccess;
}

HStatus HGlobal::getHiliteList(HSelectionList& dest)
{
    toList(hevra::engine::hiliteList(), dest);
    return HStatus::statusSuccess;
}

HStatus HGlobal::setHiliteList(const HSelectionList& src, ListAdjustment mode)
{
    std::vector<SelectionItem> after;
    if (!adjusted(hevra::engine::hiliteList(), src, mode, after)) return HStatus::statusInvalidParameter;
    hevra::engine::setHiliteList(after);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HDGModifier

HDGModifier::~HDGModifier() = default;

// An empty command is rejected when it is queued, not later in doIt, and nothing is added to the
// queue.
HStatus HDGModifier::commandToExecute(const HString& command)
{
    if (command.isEmpty()) return HStatus::statusInvalidParameter;
    m_operations.push_back(Operation{Operation::command, command, HObject()});
    return HStatus::statusSuccess;
}

HStatus HDGModifier::renameNode(const HObject& node, const HString& newName)
{
    // Liveness is checked here and again in doIt, because the node can be deleted between queuing
    // and running.
    if (!hevra::scene::liveNode(node) || newName.isEmpty()) return HStatus::statusInvalidParameter;
    m_operations.push_back(Operation{Operation::rename, newName, node});
    return HStatus::statusSuccess;
}

HStatus HDGModifier::doIt()
{
    // Operations run in the order they were queued. Marking each one done only after it succeeds
    // means a second doIt skips the finished operations and retries from the one that failed.
    for (Operation& op : m_operations) {
        if (op.done) continue;
        HStatus st;
        if (op.kind == Operation::command) {
            st = HGlobal::executeCommand(op.text, false, false);
        } else {
            hevra::scene::Node* n = hevra::scene::liveNode(op.node);
            hevra::scene::Unrecorded sdk;  // an SDK call: the plug-in command owns its undo
            // A rename whose node has died since it was queued yields statusFailure, which stops
            // the loop just as a failed command does.
            st = n ? hevra::scene::edit::renameNode(n, op.text.str()) : HStatus(HStatus::statusFailure);
        }
        if (!st) return st;
        op.done = true;
    }
    return HStatus::statusSuccess;
}
