/*
 * Keeps the engine's undo and redo queues of entries that wrap either a built-in command's edit
 * record or a plug-in command's HPxCommand object, with groups of entries acting as one. Queueing
 * an entry clears the redo queue and adds the entry to the open group, if there is one, or else to
 * the undo queue. Nested beginUndoGroup/endUndoGroup calls are counted, and only the outermost
 * pair opens and closes the group. undo and redo move the last entry from one queue to the other,
 * and only when no command is running or the built-in `undo`/`redo` command is the only one
 * running. Entries are also dropped when their plug-in unloads or their command is deregistered.
 */
#include "engine/UndoQueue.h"

#include "engine/CommandDoor.h"
#include "engine/CommandStack.h"
#include "engine/Commands.h"
#include "engine/Notices.h"
#include "engine/PluginRecord.h"
#include "scene/SkinFollowing.h"

#include <hevra/HPxCommand.h>

#include <algorithm>
#include <memory>

namespace hevra::engine {

namespace {

// One entry of the undo or redo queue.
class UndoEntry {
public:
    // belongsTo picks the entries dropped when a plug-in unloads, and holds picks those dropped
    // when a command is deregistered; holds is false unless an entry overrides it, so only plug-in
    // entries and groups that contain one can match.
    virtual ~UndoEntry() = default;
    virtual bool undo(std::string& error) = 0;
    virtual bool redo(std::string& error) = 0;
    virtual bool belongsTo(const PluginRecord* plugin) const = 0;
    virtual bool holds(const CommandRegistration*) const { return false; }
    std::string description;
};

// A built-in's undo record.
class BuiltinEntry : public UndoEntry {
public:
    scene::EditRecord record;

    bool undo(std::string& error) override { return record.undo(error); }
    bool redo(std::string& error) override { return record.redo(error); }
    // A built-in entry counts as the plug-in's when its record holds one of that plug-in's nodes.
    bool belongsTo(const PluginRecord* plugin) const override { return record.holdsNodeOf(plugin); }
};

class PluginEntry : public UndoEntry {
public:
    // The entry owns the command object: its destructor deletes it, so dropping the entry from
    // every queue and group deletes the plug-in's command.
    PluginEntry(HPxCommand* c, CommandRegistration* r) : command(c), registration(r) {}
    ~PluginEntry() override { delete command; }
    bool undo(std::string& error) override { return run(true, error); }
    bool redo(std::string& error) override { return run(false, error); }
    bool belongsTo(const PluginRecord* plugin) const override { return registration->plugin == plugin; }
    bool holds(const CommandRegistration* r) const override { return registration == r; }
    HPxCommand* command;
    CommandRegistration* registration;

private:
    bool run(bool undoing, std::string& error)
    {
        RunningCommand running(registration);
        scene::RecordingScope none(nullptr);  // the command owns its undo
        HStatus st = undoing ? command->undoIt() : command->redoIt();
        // Example: a failing undo of a command registered as "myCmd" gives "myCmd: undo failed
        // (<the status's error string>).".
        if (!st)
            error =
                registration->name + ": " + (undoing ? "undo" : "redo") + " failed (" + st.errorString().str() + ").";
        return static_cast<bool>(st);
    }
};

// The entries queued while an undo group was open, as one: undone last
// first, redone in order.
class GroupEntry : public UndoEntry {
public:
    std::vector<std::shared_ptr<UndoEntry>> entries;
    bool named = false;  // keeps its description with one entry too

    bool undo(std::string& error) override
    {
        // `k-- > 0` walks from the last entry down to 0 and does nothing on an empty group; with 3
        // entries it undoes 2, 1, 0. The first failure stops the walk, so the entries below it
        // stay as they were.
        for (size_t k = entries.size(); k-- > 0;)
            if (!entries[k]->undo(error)) return false;
        return true;
    }
    bool redo(std::string& error) override
    {
        for (auto& e : entries)
            if (!e->redo(error)) return false;
        return true;
    }
    bool belongsTo(const PluginRecord* plugin) const override
    {
        return std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e->belongsTo(plugin); });
    }
    bool holds(const CommandRegistration* r) const override
    {
        return std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e->holds(r); });
    }
};

// group is non-null exactly while groupDepth is above 0; it collects the entries pushed until the
// outermost endUndoGroup.
struct Queues {
    std::vector<std::shared_ptr<UndoEntry>> undo, redo;
    int groupDepth = 0;
    std::shared_ptr<GroupEntry> group;
};

Queues& queues()
{
    static Queues* q = new Queues;  // lives as long as the process
    return *q;
}

void push(std::shared_ptr<UndoEntry> entry)
{
    Queues& s = queues();
    // Any new entry clears the redo queue, even one that goes into a still-open group.
    s.redo.clear();
    if (s.group)
        s.group->entries.push_back(std::move(entry));
    else
        s.undo.push_back(std::move(entry));
}

// The API at the outermost level, the `undo` and `redo` commands as the only
// command running.
bool mayMoveEntries()
{
    if (commandDepth() == 0) return true;
    const CommandRegistration* running = currentCommand();
    // A depth of 1 with a built-in `undo` or `redo` running is allowed, because those commands
    // call this code themselves.
    return commandDepth() == 1 && running && running->builtin && (running->name == "undo" || running->name == "redo");
}

HStatus moveEntry(bool undoing, std::string* error)
{
    Queues& s = queues();
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return HStatus(HStatus::statusFailure);
    };
    const char* what = undoing ? "undo" : "redo";
    if (!mayMoveEntries()) return fail(std::string("Cannot ") + what + " while a command is running.");
    auto& from = undoing ? s.undo : s.redo;
    auto& to = undoing ? s.redo : s.undo;
    if (from.empty()) {
        postMessage(MessageKind::warning, std::string("There are no more commands to ") + what + ".");
        return HStatus::statusSuccess;
    }
    // The entry is popped before it runs, so when it fails it is in neither queue.
    std::shared_ptr<UndoEntry> entry = from.back();
    from.pop_back();
    std::string why;
    bool ok = undoing ? entry->undo(why) : entry->redo(why);
    // The entry put the skin weights back with what they followed.
    scene::settleSkinnedHistory(true);
    if (!ok) {
        // The entry's state is unknown now: it is dropped.
        return fail(std::string(undoing ? "Undo" : "Redo") + " of \"" + entry->description + "\" failed: " + why);
    }
    postMessage(MessageKind::info, std::string(undoing ? "Undo: " : "Redo: ") + entry->description);
    to.push_back(std::move(entry));
    return HStatus::statusSuccess;
}

std::vector<std::string> descriptions(const std::vector<std::shared_ptr<UndoEntry>>& queue)
{
    std::vector<std::string> out;
    for (auto& e : queue) out.push_back(e->description);
    return out;
}

}  // namespace

HStatus undo(std::string* error)
{
    HStatus st = moveEntry(true, error);
    // Changes are delivered even when the move failed or was refused.
    deliverChanges();
    return st;
}

HStatus redo(std::string* error)
{
    HStatus st = moveEntry(false, error);
    deliverChanges();
    return st;
}

std::vector<std::string> undoQueue()
{
    return descriptions(queues().undo);
}

std::vector<std::string> redoQueue()
{
    return descriptions(queues().redo);
}

void clearUndoQueues()
{
    Queues& s = queues();
    // Moved out first: dropping an entry may run code that looks at the queues.
    auto undoEntries = std::move(s.undo);
    auto redoEntries = std::move(s.redo);
    s.undo.clear();
    s.redo.clear();
}

void beginUndoGroup(const std::string& description, bool named)
{
    Queues& s = queues();
    // The postfix increment means only the outermost begin (depth 0 to 1) makes a group; the
    // description and named flag of nested begins are ignored.
    if (s.groupDepth++ == 0) {
        s.group = std::make_shared<GroupEntry>();
        s.group->description = description;
        s.group->named = named;
    }
}

void endUndoGroup()
{
    Queues& s = queues();
    // An end without a begin is ignored, and inner ends only count down.
    if (s.groupDepth == 0 || --s.groupDepth > 0) return;
    std::shared_ptr<GroupEntry> group = std::move(s.group);
    s.group.reset();
    // A group left with one entry and no name is unwrapped, so the queue shows that entry's own
    // description; an empty group is discarded.
    if (group->entries.size() == 1 && !group->named)
        s.undo.push_back(std::move(group->entries[0]));
    else if (!group->entries.empty())
        s.undo.push_back(std::move(group));
}

void dropEntriesOf(const PluginRecord* plugin)
{
    Queues& s = queues();
    for (auto* queue : {&s.undo, &s.redo}) {
        std::vector<std::shared_ptr<UndoEntry>> dropped;
        // stable_partition keeps the order of the entries kept. The dropped entries are moved into
        // a local that is destroyed at the end of each iteration, after the queue no longer holds
        // them.
        auto keep = std::stable_partition(queue->begin(), queue->end(), [&](auto& e) { return !e->belongsTo(plugin); });
        dropped.assign(std::make_move_iterator(keep), std::make_move_iterator(queue->end()));
        queue->erase(keep, queue->end());
    }
}

void queueBuiltinEntry(const std::string& description, scene::EditRecord record)
{
    auto entry = std::make_shared<BuiltinEntry>();
    entry->description = description;
    entry->record = std::move(record);
    push(std::move(entry));
}

void queuePluginEntry(const std::string& description, HPxCommand* command, CommandRegistration* registration)
{
    auto entry = std::make_shared<PluginEntry>(command, registration);
    entry->description = description;
    push(std::move(entry));
}

void dropEntriesOfCommand(const CommandRegistration* registration)
{
    Queues& s = queues();
    for (auto* queue : {&s.undo, &s.redo})
        queue->erase(std::remove_if(queue->begin(), queue->end(), [&](auto& e) { return e->holds(registration); }),
                     queue->end());
}

}  // namespace hevra::engine
