// The commands running now, innermost last (built-ins, and the doIt, undoIt
// and redoIt of plug-in commands), each with the result it sets, and for
// each text running whether it runs with undo on.
#pragma once

#include "lang/Value.h"

#include <functional>

namespace hevra::engine {

struct CommandRegistration;

// Commands running now (built-ins and plug-in operations), 0 at the outermost level.
int commandDepth();

// Runs `action` as the event loop would, outside every command running now:
// text it runs with undo on is queued like a user's. The commands that drive
// windows for scripts deliver their clicks and keys through it.
void runAsFromEventLoop(const std::function<void()>& action);

// The result of the command running now (HPxCommand::setResult and friends)
// and its registration; nullptr outside every command.
lang::Value* currentResult();
const CommandRegistration* currentCommand();

// ---------------------------------------------------------------------------
// For the engine's parts that run commands and texts.

// One command running while it lives: counted in the depth and in the
// running counts of its registration and its plug-in, with a result of its
// own.
class RunningCommand {
public:
    explicit RunningCommand(CommandRegistration* registration);
    ~RunningCommand();
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
    lang::Value& result();

private:
    CommandRegistration* m_registration;
};

// One text running while it lives, with undo on or off.
class RunningText {
public:
    explicit RunningText(bool undo);
    ~RunningText();
    RunningText(const RunningText&) = delete;
    RunningText& operator=(const RunningText&) = delete;
};

// Whether a command that finishes now goes on the undo queue: it ran at the
// outermost level of a text run with undo on.
bool queuesUndo();

}  // namespace hevra::engine
