// Built-in commands of the selection: select.
#include "commands/Builtins.h"
#include "engine/Selection.h"

#include <algorithm>

namespace hevra::commands {

namespace {

using engine::SelectionItem;

// select [-r | -add | -d | -cl] [NAME ...]; -r is the default. Undoable.
// Components of one shape and kind load as one item (first-selection order,
// each element once); -d takes components out element by element.
const CommandSyntax kSelect{
    "selects the named objects and components (undoable)",
    "[flags] NAME...\n-cl",
    {
        {"r", "replace", "", "the named become the selection (the default)"},
        {"add", "add", "", "adds the named to the selection"},
        {"d", "deselect", "", "takes the named out of the selection"},
        {"cl", "clear", "", "empties the selection"},
    }};

bool select(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    int modes = f.has("replace") + f.has("add") + f.has("deselect") + f.has("clear");
    if (modes > 1) return c.fail("Use only one of -r, -add, -d and -cl.");
    if (f.has("clear") && !f.objects.empty()) return c.fail("-cl takes no names.");
    if (!f.has("clear") && f.objects.empty()) return c.fail("Name what to select (or use -cl to clear the selection).");

    std::vector<SelectionItem> named;
    for (const lang::Value& v : f.objects) {
        std::string error;
        if (!engine::resolveSelectionName(v.toString(), named, &error)) return c.fail(error);
    }
    std::vector<SelectionItem> before = engine::activeSelection();
    std::vector<SelectionItem> after;
    if (f.has("add")) {
        after = before;
        after.insert(after.end(), named.begin(), named.end());
    } else if (f.has("deselect")) {
        after = engine::subtractItems(before, named);
    } else if (!f.has("clear")) {
        after = std::move(named);
    }
    after = engine::mergeItems(after);
    engine::setActiveSelection(after);
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("selection", {
                                                                              {"select", select, kSelect},
                                                                          });

}  // namespace

}  // namespace hevra::commands
