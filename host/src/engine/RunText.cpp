/*
 * Runs command text through one process-wide interpreter whose command calls go to the engine's
 * command registry. Host::call looks up a registration and hands it to callBuiltin or callPlugin.
 * Each runs the command inside a RunningCommand scope, takes back or queues its undo, and
 * deliverChanges follows every call. runWithEngine runs a whole text inside a RunningText scope
 * and turns the interpreter's value into a CommandResult. runText goes through runCommand and
 * turns that result back into a lang::Value. The State singleton also holds the idle queue and the
 * sink that writeOutput uses.
 */
#include "engine/RunText.h"

#include "base/text.h"
#include "engine/CommandDoor.h"
#include "engine/CommandStack.h"
#include "engine/Commands.h"
#include "engine/Notices.h"
#include "engine/UndoQueue.h"
#include "scene/SkinFollowing.h"

#include <hevra/HArgList.h>
#include <hevra/HArgParser.h>

#include <cstdio>
#include <deque>

namespace hevra::engine {

namespace {

// Connects the interpreter to the registry: call runs a registered command by name, and
// commandNames lists the registry's names.
class Host : public lang::CommandHost {
public:
    lang::CallStatus call(const std::string& name, const std::vector<lang::Arg>& args, lang::Value& result,
                          std::string& error) override;
    std::vector<std::string> commandNames() const override { return engine::commandNames(); }
};

// The module's shared state in one object. interpreter is built from host, so host must stay
// declared above it so that it is constructed first.
struct State {
    Host host;
    lang::Interpreter interpreter{host};
    // Texts waiting to run, each with its display flag. runIdleQueue takes them first in, first
    // out.
    std::deque<std::pair<std::string, bool>> idle;
    // Sink for writeOutput; while it is empty, output goes to standard output.
    std::function<void(const std::string&)> output;
};

State& state()
{
    // Made on the first call, with the step limit set before any text can run. The pointer is
    // never freed, so calls made late in shutdown still find it.
    static State* s = [] {
        auto* made = new State;  // lives as long as the process
        made->interpreter.setStepLimit(kStepLimit);
        return made;
    }();
    return *s;
}

// Rebuilds a command line to label the undo queue's entry. String arguments that are empty or hold
// a space, tab, newline, quote, backslash or semicolon go through text::quote; flags and single
// words stay bare. Example: name "move" with 1 and "a b" gives move 1 followed by the quoted a b.
std::string describe(const std::string& name, const std::vector<lang::Arg>& args)
{
    std::string out = name;
    for (const lang::Arg& a : args) {
        out += ' ';
        std::string t = a.value.toString();
        bool word = !t.empty() && t.find_first_of(" \t\n\"\\;") == std::string::npos;
        out += a.value.kind() == lang::Kind::String && !a.isFlag && !word ? text::quote(t) : t;
    }
    return out;
}

// Flattens interpreter arguments into an HArgList. An array argument spreads its elements as plain
// items (never flags), and None arguments are dropped. Every item also keeps its text form, so
// asString works on numbers too.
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

lang::CallStatus callBuiltin(CommandRegistration* reg, const std::vector<lang::Arg>& args, lang::Value& result,
                             std::string& error)
{
    // Whether the entry is queued is decided before the command runs.
    bool queue = queuesUndo();
    Invocation c(reg->name, args, reg->declared);
    bool ok;
    {
        RunningCommand running(reg);
        {
            // The builtin's scene changes are recorded into the invocation's record while this
            // scope lives. The scope ends before the undo below runs.
            scene::RecordingScope recording(&c.record());
            ok = reg->builtin(c);
            // Skin weights follow the history the command changed, with it.
            if (ok) scene::settleSkinnedHistory(false);
        }
        // A failure that recorded no steps has nothing to take back. The undo's own error text is
        // discarded.
        if (!ok && c.hasSteps()) {
            // Take back what the command changed before it failed.
            std::string ignored;
            c.record().undo(ignored);
            scene::settleSkinnedHistory(true);
        }
    }
    if (!ok) {
        error = c.error.empty() ? reg->name + ": the command failed." : c.error;
        return lang::CallStatus::Error;
    }
    // Only a successful command that recorded steps, run while queuing is on, reaches the undo
    // queue. The record is moved into the entry.
    if (queue && c.hasSteps()) queueBuiltinEntry(describe(reg->name, args), std::move(c.record()));
    result = std::move(c.result);
    return lang::CallStatus::Ok;
}

lang::CallStatus callPlugin(CommandRegistration* reg, const std::vector<lang::Arg>& args, lang::Value& result,
                            std::string& error)
{
    // A null creator, or a creator that returns null, is an error. From here on the command object
    // is owned by this function until it is either queued or deleted, and every return path does
    // one of the two.
    void* made = reg->creator ? reg->creator() : nullptr;
    if (!made) {
        error = reg->name + ": the command's creator made no object.";
        return lang::CallStatus::Error;
    }
    HPxCommand* command = static_cast<HPxCommand*>(made);
    command->setHostRegistration(reg);
    HArgList list = toArgList(args);
    // The parser here only checks the list against the registered syntax and is then discarded.
    // doIt receives the same list.
    if (reg->syntaxFunction && command->hasSyntax()) {
        HStatus parsed;
        HArgParser parser(reg->syntax, list, &parsed);
        if (!parsed) {
            delete command;
            error = reg->name + ": " + parser.errorText();
            return lang::CallStatus::Error;
        }
    }
    bool queue = queuesUndo();
    HStatus st;
    lang::Value commandResult;
    {
        RunningCommand running(reg);
        scene::RecordingScope none(nullptr);  // the command owns its undo
        st = command->doIt(list);
        scene::settleSkinnedHistory(false);
        // The result that setResult and appendToResult stored is taken out while the
        // RunningCommand scope still lives.
        commandResult = std::move(running.result());
    }
    if (!st) {
        delete command;
        error = reg->name + ": the command failed (" + st.errorString().str() + ").";
        return lang::CallStatus::Error;
    }
    // The queued entry takes ownership of an undoable command. Any other command is deleted here.
    if (queue && command->isUndoable())
        queuePluginEntry(describe(reg->name, args), command, reg);
    else
        delete command;
    result = std::move(commandResult);
    return lang::CallStatus::Ok;
}

// Returns Unknown when nothing is registered under the name. Otherwise changes are delivered after
// the call, whether it succeeded or failed.
lang::CallStatus Host::call(const std::string& name, const std::vector<lang::Arg>& args, lang::Value& result,
                            std::string& error)
{
    CommandRegistration* reg = registrationToRun(name);
    if (!reg) return lang::CallStatus::Unknown;
    lang::CallStatus status =
        reg->builtin ? callBuiltin(reg, args, result, error) : callPlugin(reg, args, result, error);
    deliverChanges();
    return status;
}

// Value kinds that are not listed, None included, give a default CommandResult. Int arrays are
// copied element by element into ints.
CommandResult toCommandResult(const lang::Value& v)
{
    CommandResult r;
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

}  // namespace

lang::Interpreter& interpreter()
{
    return state().interpreter;
}

// The source name defaults to "<command>". On failure the error is posted to the message line, and
// the result is reset to hold only the error with its non-UTF-8 bytes escaped.
HStatus runWithEngine(const CommandRequest& request, CommandResult& result)
{
    State& s = state();
    lang::Outcome outcome;
    {
        RunningText running(request.undo);
        outcome = s.interpreter.run(request.text, request.source.empty() ? "<command>" : request.source);
    }
    deliverChanges();
    if (!outcome.ok) {
        postMessage(MessageKind::error, outcome.error);
        result = CommandResult{};
        result.error = text::escapeNonUtf8(outcome.error);
        return HStatus::statusFailure;
    }
    result = toCommandResult(outcome.result);
    return HStatus::statusSuccess;
}

// Int results and int arrays are narrowed back with static_cast<int>. Result kinds that are not
// listed leave out.result as None.
TextOutcome runText(const std::string& text, const std::string& sourceName, bool display, bool undo)
{
    CommandResult r;
    CommandRequest request{text, display, undo, sourceName};
    TextOutcome out;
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
// Idle queue

void queueIdle(const std::string& text, bool display)
{
    state().idle.emplace_back(text, display);
}

size_t idleQueueSize()
{
    return state().idle.size();
}

// Each text runs with source "<idle>" and undo off. Texts queued while the queue runs are appended
// and run in the same call. The 10000 cap stops a text that keeps queuing itself; whatever is left
// stays queued. Each entry is popped before it runs, so a text that clears or refills the queue
// cannot touch the entry in use.
size_t runIdleQueue()
{
    State& s = state();
    size_t ran = 0;
    while (!s.idle.empty() && ran < 10000) {
        auto [text, display] = std::move(s.idle.front());
        s.idle.pop_front();
        runText(text, "<idle>", display, false);
        ++ran;
    }
    return ran;
}

void clearIdleQueue()
{
    state().idle.clear();
}

// ---------------------------------------------------------------------------
// Output

void setOutput(std::function<void(const std::string&)> sink)
{
    state().output = std::move(sink);
}

// noteOutput sees every text, whichever way it goes out. Without a sink the text is written to
// stdout and flushed at once.
void writeOutput(const std::string& text)
{
    State& s = state();
    noteOutput(text);
    if (s.output) {
        s.output(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace hevra::engine
