// Built-in commands of the undo queue: undo, redo.
#include "commands/Builtins.h"

namespace hevra::commands {

namespace {

// Shared by undo and redo: any argument fails the command, and the engine's error text is passed
// through as its failure.
bool undoOrRedo(Invocation& c, bool undoing)
{
    if (!c.args.empty()) return c.fail("takes no arguments.");
    std::string error;
    if (!(undoing ? engine::undo(&error) : engine::redo(&error))) return c.fail(error);
    return true;
}

const CommandSyntax kUndo{"takes back the last undoable command", "", {}};
const CommandSyntax kRedo{"does again the last command taken back", "", {}};

// Takes back one step through the undo queue.
bool undo(Invocation& c)
{
    return undoOrRedo(c, true);
}
// Does again one step that undo took back.
bool redo(Invocation& c)
{
    return undoOrRedo(c, false);
}

// Registers both commands under the group "undo" when static objects are initialised.
[[maybe_unused]] const bool registered = engine::addBuiltins("undo", {
                                                                         {"undo", undo, kUndo},
                                                                         {"redo", redo, kRedo},
                                                                     });

}  // namespace

}  // namespace hevra::commands
