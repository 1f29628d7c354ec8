// The undo and redo queues.
//
// A text run with undo on (HGlobal::executeCommand(..., true), the hevra
// program's scripts and prompt) queues each undoable command it runs: a
// built-in that recorded steps, a plug-in command whose isUndoable() is true
// after a successful doIt. A new entry clears the redo queue. Text run while
// any command runs (a built-in, or a plug-in command's doIt, undoIt or
// redoIt) belongs to that command: nothing it runs is queued, and undoing the
// command calls only its own undoIt / undo steps. `undo` and `redo` are
// refused from inside a command. Deregistering a plug-in command drops its
// entries; unloading a plug-in drops the entries of its commands and those
// that hold nodes of its types; `file -new` empties both queues.
#pragma once

#include "scene/Edit.h"

#include <hevra/HStatus.h>

#include <string>
#include <vector>

class HPxCommand;

namespace hevra::engine {

class PluginRecord;
struct CommandRegistration;

HStatus undo(std::string* error = nullptr);
HStatus redo(std::string* error = nullptr);
// Descriptions of the entries, oldest first ("setAttr n.a 2", "myCmd -f").
std::vector<std::string> undoQueue();
std::vector<std::string> redoQueue();
void clearUndoQueues();
// Undo groups: the entries queued while a group is open (at the outermost
// level, or by text run as from the event loop) become one entry with the
// group's description (an entry alone stays as it is unless `named`; none
// queues nothing). Groups nest; the outermost one counts. A tool's event is
// one group.
void beginUndoGroup(const std::string& description, bool named = false);
void endUndoGroup();
// Drops every entry of the plug-in's commands and every entry that holds
// nodes of its types.
void dropEntriesOf(const PluginRecord* plugin);

// ---------------------------------------------------------------------------
// For the engine's parts that run and register commands.

// Queues a built-in's undo record.
void queueBuiltinEntry(const std::string& description, scene::EditRecord record);
// Queues a plug-in command after its doIt; the entry owns the command now.
void queuePluginEntry(const std::string& description, HPxCommand* command, CommandRegistration* registration);
// Drops the entries of a command that is being deregistered.
void dropEntriesOfCommand(const CommandRegistration* registration);

}  // namespace hevra::engine
