// The command engine: the registry of commands (the host's own built-ins and
// those of plug-ins), running command text through the language, the undo
// and redo queues, the idle queue, the current results of running commands,
// the output of `print`, option variables.
//
// Adding a built-in command: write one function `bool name(Invocation& c)`
// in the area's file under host/src/commands/ (scene, attributes,
// selection, files, ui, ...) and register it there with a static
//
//     static const bool registered = hevra::engine::addBuiltins("scene", {
//         {"createNode", createNode},
//         {"delete", deleteNodes},
//     });
//
// The function reads c.args (lang::Arg: value and whether it is a flag;
// commands/Builtins.h has a flag reader), checks them and reports a refusal
// with `return c.fail("text")`, sets c.result, and changes the scene only
// through the edit path (scene/Edit.h: scene::edit::createNode, setValue,
// connect, ...; engine::setActiveSelection for the selection). Each
// operation records its own inverse into the command's undo record, so a
// built-in writes no undo code. The engine queues the record when the
// command ran with undo on at the outermost level, and takes back what was
// recorded at once when the command fails, so a failed command leaves the
// scene as it was, even after several changes. A change the path has no
// operation for is recorded with c.addStep(undo, redo) (c.touch(node) for
// each node a step holds) or scene::edit::record with an EditStep.
//
// Change notices. Every operation of the path posts a scene::Change; after
// each command run at the outermost level (and after undo and redo) the
// engine hands the changes to the subscribers (subscribeChanges), in the
// order they were made, each change once.
//
// Undo rules. A text run with undo on (HGlobal::executeCommand(..., true),
// the hevra program's scripts and prompt) queues each undoable command it
// runs: a built-in that recorded steps, a plug-in command whose isUndoable()
// is true after a successful doIt. A new entry clears the redo queue. Text
// run while any command runs (a built-in, or a plug-in command's doIt,
// undoIt or redoIt) belongs to that command: nothing it runs is queued, and
// undoing the command calls only its own undoIt / undo steps. `undo` and
// `redo` are refused from inside a command. Deregistering a plug-in command
// drops its entries; unloading a plug-in drops the entries of its commands
// and those that hold nodes of its types; `file -new` empties both queues.
#pragma once

#include "engine/CommandDoor.h"
#include "lang/Interpreter.h"
#include "scene/Edit.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HPxCommand.h>
#include <hevra/HStatus.h>
#include <hevra/HSyntax.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace hevra::engine {

class PluginRecord;

// ---------------------------------------------------------------------------
// Built-in commands

class Invocation {
public:
    using StepFunction = std::function<bool(std::string& error)>;

    Invocation(const std::string& name, const std::vector<lang::Arg>& args) : name(name), args(args) {}

    const std::string& name;
    const std::vector<lang::Arg>& args;
    lang::Value result;
    std::string error;

    // Sets the error ("<name>: <message>") and returns false.
    bool fail(const std::string& message);

    // Records a change the edit path has no operation for, already made:
    // `undo` takes it back, `redo` makes it again. Each returns false with an
    // error when it cannot.
    void addStep(StepFunction undo, StepFunction redo);
    // A node a step holds (so that unloading its plug-in drops the entry).
    void touch(const std::shared_ptr<scene::Node>& node);
    bool hasSteps() const { return !m_record.empty(); }

    // The command's undo record: the edit path writes into it while the
    // command runs.
    scene::EditRecord& record() { return m_record; }

private:
    scene::EditRecord m_record;
};

using BuiltinFunction = bool (*)(Invocation&);

struct BuiltinDefinition {
    const char* name;
    BuiltinFunction function;
};

// Registers built-ins of one area; returns true (for static registration).
// A name registered twice keeps the first and reports the second on
// standard error.
bool addBuiltins(const char* area, std::initializer_list<BuiltinDefinition> commands);

struct CommandRegistration {
    std::string name;
    std::string area;  // built-ins: their area; plug-in commands: ""
    BuiltinFunction builtin = nullptr;
    HCreatorFunction creator = nullptr;
    HCreateSyntaxFunction syntaxFunction = nullptr;
    HSyntax syntax;
    PluginRecord* plugin = nullptr;
    int running = 0;  // executions (doIt, undoIt, redoIt) under way
};

const CommandRegistration* findCommand(const std::string& name);
std::vector<std::string> commandNames();

HStatus registerPluginCommand(PluginRecord* plugin, const std::string& name, HCreatorFunction creator,
                              HCreateSyntaxFunction syntaxFunction, std::string* error);
HStatus deregisterPluginCommand(PluginRecord* plugin, const std::string& name, std::string* error);
// A command of a plug-in that the host runs as a built-in (a context
// command): deregistered like the plug-in's other commands.
HStatus registerPluginBuiltin(PluginRecord* plugin, const std::string& name, BuiltinFunction function,
                              std::string* error);

// ---------------------------------------------------------------------------
// Running text

struct TextOutcome {
    HStatus status;
    lang::Value result;
    std::string error;  // "source:line:column: message" on failure
};

// Runs command text as HGlobal::executeCommand does, journal included; the
// error also goes to the message line. `sourceName` names the text in
// errors (a script's path).
TextOutcome runText(const std::string& text, const std::string& sourceName = "<command>", bool display = false,
                    bool undo = false);

lang::Interpreter& interpreter();

// Statements and loop steps one text may run (with the texts it runs in
// turn): text that runs longer (an endless loop, a recursion that branches)
// stops with "Step limit exceeded (1000000000 steps)." on the message line
// (after one to a few minutes) instead of never ending.
constexpr std::uint64_t kStepLimit = 1000000000;

// Commands running now (built-ins and plug-in operations), 0 at the outermost level.
int commandDepth();

// Runs `action` as the event loop would, outside every command running now:
// text it runs with undo on is queued like a user's. The commands that drive
// windows for scripts deliver their clicks and keys through it.
void runAsFromEventLoop(const std::function<void()>& action);

// ---------------------------------------------------------------------------
// Undo and redo

HStatus undo(std::string* error = nullptr);
HStatus redo(std::string* error = nullptr);
// Descriptions of the entries, oldest first ("setAttr n.a 2", "myCmd -f").
std::vector<std::string> undoQueue();
std::vector<std::string> redoQueue();
void clearUndoQueues();
// Undo groups: the entries queued while a group is open (at the outermost
// level, or by text run as from the event loop) become one entry with the
// group's description (an entry alone stays as it is; none queues nothing).
// Groups nest; the outermost one counts. A tool's event is one group.
void beginUndoGroup(const std::string& description);
void endUndoGroup();
// Drops every entry of the plug-in's commands and every entry that holds
// nodes of its types.
void dropEntriesOf(const PluginRecord* plugin);
// Whether a command of the plug-in is running now.
bool pluginBusy(const PluginRecord* plugin);

// ---------------------------------------------------------------------------
// Change notices

using ChangeSubscriber = std::function<void(const std::vector<scene::Change>&)>;
// Subscribers get the changes of each command (and of each undo and redo)
// after it, in the order made; the id removes the subscription.
int subscribeChanges(ChangeSubscriber subscriber);
void unsubscribeChanges(int id);
// Hands the changes posted so far to the subscribers now (at the outermost
// level only; inside a command they wait for its end).
void deliverChanges();

// ---------------------------------------------------------------------------
// Idle queue

void queueIdle(const std::string& text, bool display);
size_t idleQueueSize();
// Runs queued texts, including those they queue, until none is left (at most
// 10000 in one call). Returns how many ran.
size_t runIdleQueue();

// ---------------------------------------------------------------------------
// Output of `print` (standard output unless replaced; tests capture it).

void setOutput(std::function<void(const std::string&)> sink);
void writeOutput(const std::string& text);

// ---------------------------------------------------------------------------
// Option variables (kept for the session).

struct OptionVars {
    std::vector<std::pair<std::string, lang::Value>> values;
    lang::Value* find(const std::string& name);
    void set(const std::string& name, lang::Value value);
    bool remove(const std::string& name);
};
OptionVars& optionVars();

// ---------------------------------------------------------------------------
// Sessions

// A new scene: the scene, the selection and both queues are emptied, then
// "SceneOpened" is sent ("SelectionChanged" first when something was
// selected).
void newScene();
// For tests: a new scene, and also the idle queue, the option variables and
// the language's globals are emptied.
void resetSession();
// Ends the session before the program exits: both queues and the selection
// are emptied and the scene cleared, with no events sent, then every plug-in
// is unloaded. Fails (with `error` set) when a plug-in could not be unloaded.
HStatus shutdown(std::string* error = nullptr);

// ---------------------------------------------------------------------------
// Results of the command running now (HPxCommand::setResult and friends).

lang::Value* currentResult();
const CommandRegistration* currentCommand();

}  // namespace hevra::engine
