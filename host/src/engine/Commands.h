// The command registry: the host's built-in commands and those of plug-ins,
// by name.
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
// connect, editMesh, ...; engine::setActiveSelection for the selection).
// Each operation records its own inverse into the command's undo record, so
// a built-in writes no undo code. The engine queues the record when the
// command ran with undo on at the outermost level, and takes back what was
// recorded at once when the command fails, so a failed command leaves the
// scene as it was, even after several changes. A change the path has no
// operation for gets one there.
#pragma once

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
    Invocation(const std::string& name, const std::vector<lang::Arg>& args) : name(name), args(args) {}

    const std::string& name;
    const std::vector<lang::Arg>& args;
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
// Refused while the command runs. The command's entries in the undo and redo
// queues must be gone first: plug-in commands are deregistered through the
// loader (Plugins.h: deregisterCommandOf), which drops them.
HStatus deregisterPluginCommand(PluginRecord* plugin, const std::string& name, std::string* error);
// A command of a plug-in that the host runs as a built-in (a context
// command): deregistered like the plug-in's other commands.
HStatus registerPluginBuiltin(PluginRecord* plugin, const std::string& name, BuiltinFunction function,
                              std::string* error);

// The registration to run for a name (nullptr for names not registered).
CommandRegistration* registrationToRun(const std::string& name);

}  // namespace hevra::engine
