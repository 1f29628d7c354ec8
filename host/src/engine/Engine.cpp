/*
 * Runs host command text through the interpreter, whose Host::call sends each command name either
 * to a built-in function or to a plug-in HPxCommand, and keeps the undo and redo queues those
 * commands feed. A process-wide State holds the registry, the queues, the running depth, the frame
 * stack, the idle queue, the option variables and the change subscribers. A command queues undo
 * only when it runs at depth 0 inside a text run with undo on. Built-ins record their edits
 * through scene::RecordingScope, while plug-in commands undo themselves with undoIt and redoIt.
 * Scene change notices go out once the outermost command or text has finished.
 */
#include "engine/Engine.h"
#include "engine/Contexts.h"

#include "engine/Events.h"
#include "engine/Plugins.h"
#include "scene/Scene.h"
#include "engine/Selection.h"
#include "engine/Tools.h"
#include "base/text.h"

#include <hevra/HArgList.h>
#include <hevra/HArgParser.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>

namespace hevra::engine {

namespace {

// One entry of the undo or redo queue.
class UndoEntry {
public:
    virtual ~UndoEntry() = default;
    // A false return with the error filled in means moveEntry drops the entry.
    virtual bool undo(std::string& error) = 0;
    virtual bool redo(std::string& error) = 0;
    // belongsTo lets dropEntriesOf remove every entry that touches a plug-in. holds matches one
    // registration for deregisterPluginCommand, and is false unless a subclass overrides it.
    virtual bool belongsTo(const PluginRecord* plugin) const = 0;
    virtual bool holds(const CommandRegistration*) const { return false; }
    // The text listed by undoQueue and redoQueue and shown in the Undo: and Redo: messages.
    std::string description;
};

// A built-in's undo record.
class BuiltinEntry : public UndoEntry {
public:
    // The edit record moved out of a built-in's Invocation after the command succeeded. belongsTo
    // asks it whether it holds a node of the plug-in.
    scene::EditRecord record;

    bool undo(std::string& error) override { return record.undo(error); }
    bool redo(std::string& error) override { return record.redo(error); }
    bool belongsTo(const PluginRecord* plugin) const override { return record.holdsNodeOf(plugin); }
};

class PluginEntry : public UndoEntry {
public:
    // Takes ownership of the command object: the destructor deletes it, so the object lives
    // exactly as long as its queue entry.
    PluginEntry(HPxCommand* c, CommandRegistration* r) : command(c), registration(r) {}
    ~PluginEntry() override { delete command; }
    bool undo(std::string& error) override;
    bool redo(std::string& error) override;
    bool belongsTo(const PluginRecord* plugin) const override { return registration->plugin == plugin; }
    bool holds(const CommandRegistration* r) const override { return registration == r; }
    HPxCommand* command;
    CommandRegistration* registration;
};

// The entries queued while an undo group was open, as one: undone last
// first, redone in order.
class GroupEntry : public UndoEntry {
public:
    std::vector<std::shared_ptr<UndoEntry>> entries;

    bool undo(std::string& error) override
    {
        // Example: entries A, B and C are undone C, B, A and redone A, B, C. The first failure
        // stops the loop, and the steps already done stay done.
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
        // The group belongs to a plug-in if any member does, so one such member drops the whole
        // group.
        return std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e->belongsTo(plugin); });
    }
    bool holds(const CommandRegistration* r) const override
    {
        return std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e->holds(r); });
    }
};

class Host : public lang::CommandHost {
public:
    // The interpreter hands every command name it meets to this function.
    lang::CallStatus call(const std::string& name, const std::vector<lang::Arg>& args, lang::Value& result,
                          std::string& error) override;
};

struct Frame {
    lang::Value result;
    const CommandRegistration* command = nullptr;
};

// textUndo has one flag per nested runWithEngine. depth counts the executions in progress,
// including the undoIt and redoIt of plug-in commands. frames points at frames owned by FrameGuard
// objects on the stack. groupDepth and group track open undo groups, and delivering blocks
// deliverChanges from re-entering itself.
struct State {
    Host host;
    lang::Interpreter interpreter{host};
    std::vector<std::unique_ptr<CommandRegistration>> commands;
    std::map<std::string, CommandRegistration*> byName;
    std::vector<std::shared_ptr<UndoEntry>> undoQueue, redoQueue;
    std::deque<std::pair<std::string, bool>> idle;
    std::vector<bool> textUndo;  // per running text: run with undo on
    int depth = 0;
    std::vector<Frame*> frames;  // commands running, innermost last
    std::function<void(const std::string&)> output;
    OptionVars optionVars;
    std::vector<std::pair<int, ChangeSubscriber>> subscribers;
    int nextSubscriber = 1;
    bool delivering = false;
    int groupDepth = 0;
    std::shared_ptr<GroupEntry> group;
};

State& state()
{
    // Never freed, and built on first use so addBuiltins calls from static initializers can reach
    // it. The gSelect global and the step limit are set before any text runs, and resetSession
    // sets gSelect again.
    static State* s = [] {
        auto* made = new State;  // lives as long as the process
        made->interpreter.setGlobal("gSelect", lang::Value(std::string(kSelectTool)));
        made->interpreter.setStepLimit(kStepLimit);
        return made;
    }();
    return *s;
}

struct DepthGuard {
    CommandRegistration* reg;
    PluginRecord* plugin;
    // Raises the depth and the running counts of the registration and its plug-in for one
    // execution. deregisterPluginCommand and pluginBusy read these counts. The plug-in is captured
    // at construction, so the destructor lowers the same count.
    explicit DepthGuard(CommandRegistration* r) : reg(r), plugin(r ? r->plugin : nullptr)
    {
        ++state().depth;
        if (reg) ++reg->running;
        if (plugin) ++plugin->running;
    }
    ~DepthGuard()
    {
        --state().depth;
        if (reg) --reg->running;
        if (plugin) --plugin->running;
    }
};

struct FrameGuard {
    Frame frame;
    explicit FrameGuard(const CommandRegistration* r)
    {
        frame.command = r;
        // Only a pointer to the guard's own frame is pushed, so guards must go in reverse order of
        // creation. setResult calls reach frame.result through currentResult.
        state().frames.push_back(&frame);
    }
    ~FrameGuard() { state().frames.pop_back(); }
};

bool recording()
{
    State& s = state();
    // True only when no command is running and the innermost text runs with undo on. Callers read
    // it before their DepthGuard raises the depth, so it tells whether this command is the
    // outermost one.
    return s.depth == 0 && !s.textUndo.empty() && s.textUndo.back();
}

std::string describe(const std::string& name, const std::vector<lang::Arg>& args)
{
    std::string out = name;
    for (const lang::Arg& a : args) {
        out += ' ';
        std::string t = a.value.toString();
        // A string that is empty or holds a space, tab, newline, quote, backslash or semicolon is
        // not a word. A non-flag string of that kind goes through text::quote; flags and numbers
        // are written as their text. Example: a string argument my node is quoted, while pCube1
        // stays bare.
        bool word = !t.empty() && t.find_first_of(" \t\n\"\\;") == std::string::npos;
        out += a.value.kind() == lang::Kind::String && !a.isFlag && !word ? text::quote(t) : t;
    }
    return out;
}

void pushUndo(std::shared_ptr<UndoEntry> entry)
{
    State& s = state();
    // Any new entry empties the redo queue, even inside a group. While a group is open, the entry
    // goes into the group instead of the undo queue.
    s.redoQueue.clear();
    if (s.group)
        s.group->entries.push_back(std::move(entry));
    else
        s.undoQueue.push_back(std::move(entry));
}

// Converts interpreter arguments to the SDK's HArgList. Each element of an array becomes an item
// of its own, never a flag, and a none value adds nothing. Ints and floats also carry their
// number, and every item carries its text.
HArgList toArgList(const std::vector<lang::Arg>& args)
{
    HArgList list;
    auto add = [&](const lang::Value& v, bool flag) {
        HArgList::Item item;
        switch (v.kind()) {
            case lang::Kind::Int:
                item.kind = HArgList::itemInt;
                item.number = v.intValue();
                break;
            case lang::Kind::Float:
                item.kind = HArgList::itemDouble;
                item.number = v.floatValue();
                break;
            default:
                item.kind = flag ? HArgList::itemFlag : HArgList::itemString;
                break;
        }
        item.text = HString(v.toString());
        list.addItem(item);
    };
    for (const lang::Arg& a : args) {
        if (a.value.isArray()) {
            for (size_t i = 0; i < a.value.arraySize(); ++i) add(a.value.element(i), false);
        } else if (!a.value.isNone()) {
            add(a.value, a.isFlag);
        }
    }
    return list;
}

bool runPluginOperation(PluginEntry& e, bool undoing, std::string& error)
{
    // A queued command's undoIt or redoIt runs as a running command. Depth, running counts and
    // frame are raised, so moveEntry's and deregistration's checks see it. Recording is off, so
    // its edits go into no built-in record.
    DepthGuard depth(e.registration);
    FrameGuard frame(e.registration);
    scene::RecordingScope none(nullptr);  // the command owns its undo
    HStatus st = undoing ? e.command->undoIt() : e.command->redoIt();
    if (!st)
        error = e.registration->name + ": " + (undoing ? "undo" : "redo") + " failed (" + st.errorString().str() + ").";
    return static_cast<bool>(st);
}

bool PluginEntry::undo(std::string& error)
{
    return runPluginOperation(*this, true, error);
}
bool PluginEntry::redo(std::string& error)
{
    return runPluginOperation(*this, false, error);
}

lang::CallStatus callBuiltin(CommandRegistration* reg, const std::vector<lang::Arg>& args, lang::Value& result,
                             std::string& error)
{
    // Read before DepthGuard raises the depth; see recording.
    bool queue = recording();
    Invocation c(reg->name, args);
    bool ok;
    {
        DepthGuard depth(reg);
        FrameGuard frame(reg);
        {
            // Edit-path operations inside the function write their inverses into c's record. The
            // scope closes before the rollback, so the rollback is not recorded too.
            scene::RecordingScope recording(&c.record());
            ok = reg->builtin(c);
        }
        if (!ok && c.hasSteps()) {
            // Take back what the command changed before it failed.
            std::string ignored;
            // The rollback runs while the guards are still up, so it still counts as this command
            // running.
            c.record().undo(ignored);
        }
    }
    if (!ok) {
        // A built-in that returned false without calling fail still gets a message that names it.
        error = c.error.empty() ? reg->name + ": the command failed." : c.error;
        return lang::CallStatus::Error;
    }
    // A command that changed nothing queues no entry, even with undo on.
    if (queue && c.hasSteps()) {
        auto entry = std::make_shared<BuiltinEntry>();
        entry->description = describe(reg->name, args);
        entry->record = std::move(c.record());
        pushUndo(std::move(entry));
    }
    result = std::move(c.result);
    return lang::CallStatus::Ok;
}

lang::CallStatus callPlugin(CommandRegistration* reg, const std::vector<lang::Arg>& args, lang::Value& result,
                            std::string& error)
{
    // The object the creator made is owned here until it is queued or deleted, and every failing
    // path below deletes it.
    void* made = reg->creator ? reg->creator() : nullptr;
    if (!made) {
        error = reg->name + ": the command's creator made no object.";
        return lang::CallStatus::Error;
    }
    HPxCommand* command = static_cast<HPxCommand*>(made);
    command->setHostRegistration(reg);
    HArgList list = toArgList(args);
    // Arguments are parsed against the syntax stored at registration only when a syntax function
    // was given and the command reports one. A parse failure deletes the command before doIt runs.
    if (reg->syntaxFunction && command->hasSyntax()) {
        HStatus parsed;
        HArgParser parser(reg->syntax, list, &parsed);
        if (!parsed) {
            delete command;
            error = reg->name + ": " + parser.errorText();
            return lang::CallStatus::Error;
        }
    }
    bool queue = recording();
    HStatus st;
    lang::Value commandResult;
    {
        DepthGuard depth(reg);
        FrameGuard frame(reg);
        scene::RecordingScope none(nullptr);  // the command owns its undo
        st = command->doIt(list);
        // Taken from the frame before FrameGuard pops it; this is where setResult during doIt left
        // the value.
        commandResult = std::move(frame.frame.result);
    }
    if (!st) {
        delete command;
        error = reg->name + ": the command failed (" + st.errorString().str() + ").";
        return lang::CallStatus::Error;
    }
    // Only an undoable command run at the outermost level of an undo-on text is kept, and the
    // entry then owns it.
    if (queue && command->isUndoable()) {
        auto entry = std::make_shared<PluginEntry>(command, reg);
        entry->description = describe(reg->name, args);
        pushUndo(std::move(entry));
    } else {
        delete command;
    }
    result = std::move(commandResult);
    return lang::CallStatus::Ok;
}

lang::CallStatus Host::call(const std::string& name, const std::vector<lang::Arg>& args, lang::Value& result,
                            std::string& error)
{
    State& s = state();
    auto it = s.byName.find(name);
    // Unknown leaves the unregistered name to the interpreter.
    if (it == s.byName.end()) return lang::CallStatus::Unknown;
    CommandRegistration* reg = it->second;
    lang::CallStatus status =
        reg->builtin ? callBuiltin(reg, args, result, error) : callPlugin(reg, args, result, error);
    // Change notices go out after each outermost command, not after nested ones.
    if (s.depth == 0) deliverChanges();
    return status;
}

CommandResult toCommandResult(const lang::Value& v)
{
    CommandResult r;
    // Kinds not listed here leave the kind as none, with every field at its default.
    switch (v.kind()) {
        case lang::Kind::Int:
            r.kind = CommandResult::intValue;
            r.intResult = v.intValue();
            break;
        case lang::Kind::Float:
            r.kind = CommandResult::doubleValue;
            r.doubleResult = v.floatValue();
            break;
        case lang::Kind::String:
            r.kind = CommandResult::stringValue;
            r.stringResult = v.stringValue();
            break;
        case lang::Kind::IntArray:
            r.kind = CommandResult::intArray;
            r.ints.assign(v.intArray().begin(), v.intArray().end());
            break;
        case lang::Kind::FloatArray:
            r.kind = CommandResult::doubleArray;
            r.doubles = v.floatArray();
            break;
        case lang::Kind::StringArray:
            r.kind = CommandResult::stringArray;
            r.strings = v.stringArray();
            break;
        default:
            break;
    }
    return r;
}

HStatus moveEntry(bool undoing, std::string* error)
{
    // Shared by undo and redo. It pops the last entry of one queue, runs it, and on success pushes
    // it onto the other queue. An empty queue only posts a warning and returns success.
    State& s = state();
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return HStatus(HStatus::statusFailure);
    };
    const char* what = undoing ? "undo" : "redo";
    // The API at the outermost level, the `undo` and `redo` commands as the
    // only command running.
    bool allowed =
        s.depth == 0 ||
        (s.depth == 1 && s.frames.size() == 1 && s.frames.back()->command && s.frames.back()->command->builtin &&
         (s.frames.back()->command->name == "undo" || s.frames.back()->command->name == "redo"));
    // Example: the built-in undo calling here has depth 1 and a single frame naming undo, so it
    // passes. An undo reached from inside a plug-in's doIt is refused.
    if (!allowed) return fail(std::string("Cannot ") + what + " while a command is running.");
    auto& from = undoing ? s.undoQueue : s.redoQueue;
    auto& to = undoing ? s.redoQueue : s.undoQueue;
    if (from.empty()) {
        postMessage(MessageKind::warning, std::string("There are no more commands to ") + what + ".");
        return HStatus::statusSuccess;
    }
    // Popped before it runs, so an entry that fails is pushed nowhere.
    std::shared_ptr<UndoEntry> entry = from.back();
    from.pop_back();
    std::string why;
    bool ok = undoing ? entry->undo(why) : entry->redo(why);
    if (!ok) {
        // The entry's state is unknown now: it is dropped.
        return fail(std::string(undoing ? "Undo" : "Redo") + " of \"" + entry->description + "\" failed: " + why);
    }
    postMessage(MessageKind::info, std::string(undoing ? "Undo: " : "Redo: ") + entry->description);
    to.push_back(std::move(entry));
    return HStatus::statusSuccess;
}

}  // namespace

// ---------------------------------------------------------------------------
// Invocation

bool Invocation::fail(const std::string& message)
{
    error = name + ": " + message;
    return false;
}

void Invocation::addStep(StepFunction undo, StepFunction redo)
{
    // Opens a recording scope on this command's own record whatever scope is current, so the pair
    // joins this command's undo.
    scene::RecordingScope into(&m_record);
    scene::edit::record(std::move(undo), std::move(redo));
}

void Invocation::touch(const std::shared_ptr<scene::Node>& node)
{
    // The record keeps the node alive for as long as the record lives.
    m_record.hold(node);
}

// ---------------------------------------------------------------------------
// Registry

bool addBuiltins(const char* area, std::initializer_list<BuiltinDefinition> commands)
{
    State& s = state();
    // Runs from static initializers. A duplicate name keeps the first registration and is reported
    // on standard error. The return value is always true, so it can initialize a static.
    for (const BuiltinDefinition& d : commands) {
        if (s.byName.count(d.name)) {
            std::fprintf(stderr, "hevra: built-in command \"%s\" of area %s is registered twice\n", d.name, area);
            continue;
        }
        auto reg = std::make_unique<CommandRegistration>();
        reg->name = d.name;
        reg->area = area;
        reg->builtin = d.function;
        s.byName[reg->name] = reg.get();
        s.commands.push_back(std::move(reg));
    }
    return true;
}

const CommandRegistration* findCommand(const std::string& name)
{
    auto it = state().byName.find(name);
    return it == state().byName.end() ? nullptr : it->second;
}

std::vector<std::string> commandNames()
{
    std::vector<std::string> out;
    for (auto& [name, reg] : state().byName) out.push_back(name);
    return out;
}

namespace {

HStatus addPluginRegistration(PluginRecord* plugin, const std::string& name, HCreatorFunction creator,
                              HCreateSyntaxFunction syntaxFunction, BuiltinFunction builtin, std::string* error)
{
    State& s = state();
    auto fail = [&](HStatus st, const std::string& text) {
        if (error) *error = "Cannot register command \"" + name + "\": " + text;
        return st;
    };
    // A registration needs a name and either a creator or a built-in function. A taken name fails
    // with a message naming its owner, host or plug-in.
    if (name.empty() || (!creator && !builtin))
        return fail(HStatus::statusInvalidParameter, "it needs a name and a creator.");
    auto it = s.byName.find(name);
    if (it != s.byName.end()) {
        const CommandRegistration* other = it->second;
        return fail(HStatus::statusFailure, other->plugin
                                                ? "plug-in \"" + other->plugin->name + "\" has a command of that name."
                                                : "the host has a command of that name.");
    }
    auto reg = std::make_unique<CommandRegistration>();
    reg->name = name;
    reg->creator = creator;
    reg->builtin = builtin;
    reg->syntaxFunction = syntaxFunction;
    reg->plugin = plugin;
    // The syntax function runs once, here. callPlugin parses every call against this stored
    // result.
    if (syntaxFunction) reg->syntax = syntaxFunction();
    s.byName[name] = reg.get();
    s.commands.push_back(std::move(reg));
    // The plug-in's list is what lets the loader find and deregister all its commands.
    if (plugin) plugin->commands.push_back(name);
    return HStatus::statusSuccess;
}

}  // namespace

HStatus registerPluginCommand(PluginRecord* plugin, const std::string& name, HCreatorFunction creator,
                              HCreateSyntaxFunction syntaxFunction, std::string* error)
{
    return addPluginRegistration(plugin, name, creator, syntaxFunction, nullptr, error);
}

HStatus registerPluginBuiltin(PluginRecord* plugin, const std::string& name, BuiltinFunction function,
                              std::string* error)
{
    return addPluginRegistration(plugin, name, nullptr, nullptr, function, error);
}

HStatus deregisterPluginCommand(PluginRecord* plugin, const std::string& name, std::string* error)
{
    State& s = state();
    auto it = s.byName.find(name);
    // Refused when the command is not registered, belongs to another owner, or no plug-in is
    // given. A command with executions under way is refused next.
    if (it == s.byName.end() || it->second->plugin != plugin || !plugin) {
        if (error)
            *error = "Cannot deregister command \"" + name +
                     "\": " + (plugin ? "plug-in \"" + plugin->name + "\" did not register it." : "no plug-in.");
        return HStatus::statusInvalidParameter;
    }
    CommandRegistration* reg = it->second;
    if (reg->running) {
        if (error) *error = "Cannot deregister command \"" + name + "\" while it runs.";
        return HStatus::statusFailure;
    }
    // Entries pointing at the registration must go before it is destroyed. holds also matches a
    // group that contains one such entry, so the whole group goes.
    auto drop = [&](std::vector<std::shared_ptr<UndoEntry>>& queue) {
        queue.erase(std::remove_if(queue.begin(), queue.end(), [&](auto& e) { return e->holds(reg); }), queue.end());
    };
    drop(s.undoQueue);
    drop(s.redoQueue);
    s.byName.erase(it);
    auto& mine = plugin->commands;
    mine.erase(std::remove(mine.begin(), mine.end(), name), mine.end());
    // Erasing from the vector destroys the registration, after the map and the plug-in's list no
    // longer refer to it.
    s.commands.erase(std::find_if(s.commands.begin(), s.commands.end(), [&](auto& r) { return r.get() == reg; }));
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Running text

lang::Interpreter& interpreter()
{
    return state().interpreter;
}
int commandDepth()
{
    return state().depth;
}

void runAsFromEventLoop(const std::function<void()>& action)
{
    State& s = state();
    struct Saved {
        State& s;
        int depth;
        std::vector<Frame*> frames;
        std::vector<bool> textUndo;
        // Copies the depth, frames and text undo flags and clears them; the destructor puts them
        // back, also when the action throws. While cleared, recording() sees depth 0, so text the
        // action runs with undo on queues entries as a user's would.
        explicit Saved(State& st) : s(st), depth(st.depth), frames(st.frames), textUndo(st.textUndo)
        {
            s.depth = 0;
            s.frames.clear();
            s.textUndo.clear();
        }
        ~Saved()
        {
            s.depth = depth;
            s.frames = frames;
            s.textUndo = textUndo;
        }
    } saved(s);
    action();
}

HStatus runWithEngine(const CommandRequest& request, CommandResult& result)
{
    State& s = state();
    // The pushed flag marks this text as the innermost one for recording(). A request with no
    // source name is called "<command>".
    s.textUndo.push_back(request.undo);
    lang::Outcome outcome = s.interpreter.run(request.text, request.source.empty() ? "<command>" : request.source);
    s.textUndo.pop_back();
    // Changes are delivered only when this text was run outside every command.
    if (s.depth == 0) deliverChanges();
    if (!outcome.ok) {
        postMessage(MessageKind::error, outcome.error);
        // On failure the result has kind none and carries only the error, which is passed through
        // text::escapeNonUtf8.
        result = CommandResult{};
        result.error = text::escapeNonUtf8(outcome.error);
        return HStatus::statusFailure;
    }
    result = toCommandResult(outcome.result);
    return HStatus::statusSuccess;
}

TextOutcome runText(const std::string& text, const std::string& sourceName, bool display, bool undo)
{
    CommandResult r;
    CommandRequest request{text, display, undo, sourceName};
    TextOutcome out;
    // Goes through runCommand, so the text is journalled and a runner set by a test is used. The
    // CommandResult is turned back into a lang::Value, with ints and int array elements narrowed
    // to int.
    out.status = runCommand(request, r);
    out.error = r.error;
    switch (r.kind) {
        case CommandResult::intValue:
            out.result = lang::Value(static_cast<int>(r.intResult));
            break;
        case CommandResult::doubleValue:
            out.result = lang::Value(r.doubleResult);
            break;
        case CommandResult::stringValue:
            out.result = lang::Value(r.stringResult);
            break;
        case CommandResult::stringArray:
            out.result = lang::Value(r.strings);
            break;
        case CommandResult::intArray: {
            std::vector<int> v;
            for (long long i : r.ints) v.push_back(static_cast<int>(i));
            out.result = lang::Value(std::move(v));
            break;
        }
        case CommandResult::doubleArray:
            out.result = lang::Value(r.doubles);
            break;
        default:
            break;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Undo and redo

HStatus undo(std::string* error)
{
    HStatus st = moveEntry(true, error);
    // Undo and redo run outside any command here, so their scene changes are handed out at once.
    if (state().depth == 0) deliverChanges();
    return st;
}

HStatus redo(std::string* error)
{
    HStatus st = moveEntry(false, error);
    if (state().depth == 0) deliverChanges();
    return st;
}

std::vector<std::string> undoQueue()
{
    std::vector<std::string> out;
    for (auto& e : state().undoQueue) out.push_back(e->description);
    return out;
}

std::vector<std::string> redoQueue()
{
    std::vector<std::string> out;
    for (auto& e : state().redoQueue) out.push_back(e->description);
    return out;
}

void clearUndoQueues()
{
    State& s = state();
    // Moved out first: dropping an entry may run code that looks at the queues.
    auto undoEntries = std::move(s.undoQueue);
    // The local vectors are destroyed at the end of the function, after both queues are already
    // empty.
    auto redoEntries = std::move(s.redoQueue);
    s.undoQueue.clear();
    s.redoQueue.clear();
}

void beginUndoGroup(const std::string& description)
{
    State& s = state();
    // Groups nest. Only the outermost begin creates the group and sets its description; inner
    // calls only count.
    if (s.groupDepth++ == 0) {
        s.group = std::make_shared<GroupEntry>();
        s.group->description = description;
    }
}

void endUndoGroup()
{
    State& s = state();
    // An end without a begin does nothing, and inner ends only count down. Example: begin, begin,
    // two commands, end, end gives one group entry that holds both commands.
    if (s.groupDepth == 0 || --s.groupDepth > 0) return;
    std::shared_ptr<GroupEntry> group = std::move(s.group);
    s.group.reset();
    // A group of one entry is queued as that entry itself, and an empty group is discarded.
    if (group->entries.size() == 1)
        s.undoQueue.push_back(std::move(group->entries[0]));
    else if (!group->entries.empty())
        s.undoQueue.push_back(std::move(group));
}

void dropEntriesOf(const PluginRecord* plugin)
{
    State& s = state();
    for (auto* queue : {&s.undoQueue, &s.redoQueue}) {
        std::vector<std::shared_ptr<UndoEntry>> dropped;
        // stable_partition moves the plug-in's entries to the end and keeps the order of the rest.
        // Those entries are then moved into dropped and erased from the queue. dropped is
        // destroyed at the end of each pass, so their destructors run when the queue no longer
        // holds them.
        auto keep = std::stable_partition(queue->begin(), queue->end(), [&](auto& e) { return !e->belongsTo(plugin); });
        dropped.assign(std::make_move_iterator(keep), std::make_move_iterator(queue->end()));
        queue->erase(keep, queue->end());
    }
}

bool pluginBusy(const PluginRecord* plugin)
{
    // A null plug-in is never busy.
    return plugin && plugin->running > 0;
}

// ---------------------------------------------------------------------------
// Change notices

int subscribeChanges(ChangeSubscriber subscriber)
{
    State& s = state();
    // Ids start at 1 and are never reused. The scene is asked to collect changes while at least
    // one subscriber is registered.
    int id = s.nextSubscriber++;
    s.subscribers.emplace_back(id, std::move(subscriber));
    scene::setChangesWanted(true);
    return id;
}

void unsubscribeChanges(int id)
{
    State& s = state();
    s.subscribers.erase(
        std::remove_if(s.subscribers.begin(), s.subscribers.end(), [id](auto& p) { return p.first == id; }),
        s.subscribers.end());
    if (s.subscribers.empty()) scene::setChangesWanted(false);
}

void deliverChanges()
{
    State& s = state();
    // Nothing is handed out while a command runs, or while a delivery is already under way.
    if (s.depth != 0 || s.delivering) return;
    s.delivering = true;
    // Changes a subscriber makes are handed out in the next round.
    for (int round = 0; round < 100; ++round) {
        // At most 100 rounds, so subscribers that keep changing the scene cannot loop forever.
        std::vector<scene::Change> changes = scene::takeChanges();
        if (changes.empty()) break;
        auto subscribers = s.subscribers;  // one may leave while called
        for (auto& [id, fn] : subscribers)
            if (fn) fn(changes);
    }
    s.delivering = false;
}

// ---------------------------------------------------------------------------
// Idle queue

void queueIdle(const std::string& text, bool display)
{
    state().idle.emplace_back(text, display);
}
size_t idleQueueSize()
{
    return state().idle.size();
}

size_t runIdleQueue()
{
    State& s = state();
    size_t ran = 0;
    // At most 10000 texts per call. Texts queued by the texts being run are run in the same call
    // while that budget lasts. Each text runs with undo off, under the name "<idle>".
    while (!s.idle.empty() && ran < 10000) {
        auto [text, display] = std::move(s.idle.front());
        s.idle.pop_front();
        runText(text, "<idle>", display, false);
        ++ran;
    }
    return ran;
}

// ---------------------------------------------------------------------------
// Output

void setOutput(std::function<void(const std::string&)> sink)
{
    state().output = std::move(sink);
}

void writeOutput(const std::string& text)
{
    State& s = state();
    // noteOutput comes first, so the output listener sees every text whether it goes to the sink
    // or to standard output.
    noteOutput(text);
    if (s.output) {
        s.output(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// Option variables

lang::Value* OptionVars::find(const std::string& name)
{
    // Linear search. set replaces a value in place, so the list keeps the order in which names
    // were first set.
    for (auto& [n, v] : values)
        if (n == name) return &v;
    return nullptr;
}

void OptionVars::set(const std::string& name, lang::Value value)
{
    if (lang::Value* v = find(name))
        *v = std::move(value);
    else
        values.emplace_back(name, std::move(value));
}

bool OptionVars::remove(const std::string& name)
{
    auto it = std::find_if(values.begin(), values.end(), [&](auto& p) { return p.first == name; });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

OptionVars& optionVars()
{
    return state().optionVars;
}

// ---------------------------------------------------------------------------
// Sessions

void newScene()
{
    // The queues are emptied first because their entries may hold nodes of the scene about to go.
    // Pending changes are delivered before the clear, and the clear's own changes are taken and
    // discarded, so subscribers hear nothing about the scene that went.
    clearUndoQueues();
    bool hadSelection = !activeSelection().empty();
    clearSelectionQuietly();
    deliverChanges();
    scene::Scene::active().clear();
    scene::takeChanges();  // about the scene that went
    // SelectionChanged is sent only if something was selected before the clear.
    if (hadSelection) sendEvent("SelectionChanged");
    sendEvent("SceneOpened");
}

void resetSession()
{
    newScene();
    State& s = state();
    s.idle.clear();
    s.optionVars.values.clear();
    // reset clears the interpreter's globals, so gSelect is set again as at startup.
    s.interpreter.reset();
    s.interpreter.setGlobal("gSelect", lang::Value(std::string(kSelectTool)));
    resetToolState();
}

HStatus shutdown(std::string* error)
{
    // The queues, the selection and the scene are cleared before plug-ins are unloaded, since
    // entries and nodes may belong to them. The unload's status is returned.
    clearUndoQueues();
    clearSelectionQuietly();
    scene::Scene::active().clear();
    return plugins().unloadAll(error);
}

// ---------------------------------------------------------------------------
// Current command

lang::Value* currentResult()
{
    State& s = state();
    // Frames are innermost last, so back() is the command running now.
    return s.frames.empty() ? nullptr : &s.frames.back()->result;
}

const CommandRegistration* currentCommand()
{
    State& s = state();
    return s.frames.empty() ? nullptr : s.frames.back()->command;
}

}  // namespace hevra::engine
