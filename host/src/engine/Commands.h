// The command registry: the host's built-in commands and those of plug-ins,
// by name.
//
// Adding a built-in command: write one function `bool name(Invocation& c)`
// in the area's file under host/src/commands/ (scene, attributes,
// selection, files, ui, ...), declare its syntax beside it (what it does,
// how it is written, its flags: engine/CommandSyntax.h) and register both
// there with a static
//
//     static const bool registered = hevra::engine::addBuiltins("scene", {
//         {"createNode", createNode, kCreateNode},
//         {"delete", deleteNodes, kDelete},
//     });
//
// The function reads its flags through the declared syntax (c.syntax;
// commands/Builtins.h: readFlags), the same table `help NAME` prints,
// checks them and reports a refusal with `return c.fail("text")`, sets
// c.result, and changes the scene only
// through the edit path (scene/Edit.h: scene::edit::createNode, setValue,
// connect, editMesh, ...; engine::setActiveSelection for the selection).
// Each operation records its own inverse into the command's undo record, so
// a built-in writes no undo code. The engine queues the record when the
// command ran with undo on at the outermost level, and takes back what was
// recorded at once when the command fails, so a failed command leaves the
// scene as it was, even after several changes. A change the path has no
// operation for gets one there.
#pragma once

#include "engine/CommandSyntax.h"
#include "lang/Interpreter.h"
#include "scene/Edit.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HPxCommand.h>
#include <hevra/HStatus.h>
#include <hevra/HSyntax.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace hevra::engine {

class PluginRecord;

class Invocation {
public:
    Invocation(const std::string& name, const std::vector<lang::Arg>& args, const CommandSyntax* syntax = nullptr)
        : name(name), args(args), syntax(syntax)
    {}

    const std::string& name;
    const std::vector<lang::Arg>& args;
    // The syntax the command declared (null for a plug-in command run
    // through the SDK, which reads its HArgList).
    const CommandSyntax* syntax;
    lang::Value result;
    std::string error;

    // Sets the error ("<name>: <message>") and returns false.
    bool fail(const std::string& message);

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
    const CommandSyntax& syntax;  // lives as long as the process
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
    // Built-ins (and context commands): the syntax they declared.
    const CommandSyntax* declared = nullptr;
    // A plug-in command whose syntax the host derives (the internal
    // framework's commands, whose flags are their node's attributes).
    std::function<CommandSyntax()> describe;
    PluginRecord* plugin = nullptr;
    int running = 0;  // executions (doIt, undoIt, redoIt) under way
};

const CommandRegistration* findCommand(const std::string& name);
std::vector<std::string> commandNames();

HStatus registerPluginCommand(PluginRecord* plugin, const std::string& name, HCreatorFunction creator,
                              HCreateSyntaxFunction syntaxFunction, std::string* error);
// Refused while the command runs. The command's entries in the undo and redo
// queues must be gone first: plug-in commands are deregistered through the
// loader (Plugins.h: deregisterCommandOf), which drops them.
HStatus deregisterPluginCommand(PluginRecord* plugin, const std::string& name, std::string* error);
// A command of a plug-in that the host runs as a built-in (a context
// command): deregistered like the plug-in's other commands.
HStatus registerPluginBuiltin(PluginRecord* plugin, const std::string& name, BuiltinFunction function,
                              const CommandSyntax& syntax, std::string* error);
// Gives a registered plug-in command the syntax `help` shows, derived by the
// host when asked; false when no plug-in command has that name.
bool describePluginCommand(const std::string& name, std::function<CommandSyntax()> describe);

// The registration to run for a name (nullptr for names not registered).
CommandRegistration* registrationToRun(const std::string& name);

}  // namespace hevra::engine
