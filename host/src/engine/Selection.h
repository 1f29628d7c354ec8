// The active selection: nodes (and, as the scene grows, components of
// them), in selection order.
#pragma once

#include <hevra/HObject.h>
#include <hevra/HStatus.h>

#include <string>
#include <vector>

namespace hevra::scene {
class Node;
}

namespace hevra::engine {

struct SelectionItem {
    HObject node;       // the selected node
    HObject component;  // null: the whole node
    bool operator==(const SelectionItem& o) const { return node == o.node && component == o.component; }
};

// The items whose node still exists.
std::vector<SelectionItem> activeSelection();
// Replaces the selection (merged, see mergeItems) and sends
// "SelectionChanged" at once. The edit path's selection operation: inside a
// built-in it records its inverse, and it posts a selection change notice.
void setActiveSelection(const std::vector<SelectionItem>& items);

// One item per node for whole objects and one per node and component kind:
// the elements of all items of a node and kind go into the first one's
// place, in first-selection order, each once (a new component object; the
// given ones are left alone). Linear in the items and their elements.
std::vector<SelectionItem> mergeItems(const std::vector<SelectionItem>& items);
// `from` without the items of `remove`: whole objects by node, components
// element by element (an item left without elements goes).
std::vector<SelectionItem> subtractItems(const std::vector<SelectionItem>& from,
                                         const std::vector<SelectionItem>& remove);

// The hilite list: objects shown highlighted, apart from the active
// selection; setting it sends no event.
std::vector<SelectionItem> hiliteList();
void setHiliteList(const std::vector<SelectionItem>& items);
// Empties it without an event (a new scene).
bool clearSelectionQuietly();

// Items a name stands for: a node name, with * and ? matching any run of
// characters / any one character. Fails with "No object matches name: x"
// when nothing matches.
HStatus resolveSelectionName(const std::string& name, std::vector<SelectionItem>& items, std::string* error);
// The name of an item as `ls -sl` gives it.
std::string selectionItemName(const SelectionItem& item);

// Whether `name` matches a pattern with * and ?.
bool matchesPattern(const std::string& pattern, const std::string& name);

}  // namespace hevra::engine
