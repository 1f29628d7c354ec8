// Built-in commands of the undo queue: undo, redo.
#include "commands/Builtins.h"

namespace hevra::commands {

namespace {

bool undoOrRedo(Invocation& c, bool undoing)
{
    if (!c.args.empty()) return c.fail("takes no arguments.");
    std::string error;
    if (!(undoing ? engine::undo(&error) : engine::redo(&error))) return c.fail(error);
    return true;
}

bool undo(Invocation& c)
{
    return undoOrRedo(c, true);
}
bool redo(Invocation& c)
{
    return undoOrRedo(c, false);
}

[[maybe_unused]] const bool registered = engine::addBuiltins("undo", {
                                                                         {"undo", undo},
                                                                         {"redo", redo},
                                                                     });

}  // namespace

}  // namespace hevra::commands
