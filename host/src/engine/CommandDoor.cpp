#include "engine/CommandDoor.h"
#include "scene/Scene.h"
#include "base/text.h"

#include <cstdio>

namespace hevra::engine {

namespace {
struct State {
    CommandRunner runner;
    std::vector<JournalEntry> journal;
    std::vector<Message> messages;
    std::vector<RegistrationEntry> registrations;
    bool echo = true;
    std::function<void(const Message&)> listener;
    std::function<void(const std::string&)> outputListener;
    std::function<void(const std::string&, int)> displayListener;
    int depth = 0;
};
State& state()
{
    static State* s = new State;  // lives as long as the process
    return *s;
}
// Drops the oldest entries of a log past twice `keep`, keeping the last
// `keep`: a long session (a script that loops for hours) does not grow the
// logs without end.
template <typename T>
void trim(std::vector<T>& log, size_t keep)
{
    if (log.size() > 2 * keep) log.erase(log.begin(), log.end() - static_cast<long>(keep));
}
// The scene's warnings (a dependency cycle met while evaluating, skin weights bound by
// distance where a history does not say where vertices came from) go to the message log.
void sceneWarning(const std::string& text)
{
    postMessage(MessageKind::warning, text);
}
[[maybe_unused]] const bool sceneWarningsLogged = (scene::Scene::setWarningSink(sceneWarning), true);
}  // namespace

void setCommandRunner(CommandRunner runner)
{
    state().runner = std::move(runner);
}
const CommandRunner& commandRunner()
{
    return state().runner;
}

HStatus runCommand(const CommandRequest& request, CommandResult& result)
{
    State& s = state();
    size_t index = s.journal.size();
    s.journal.push_back(JournalEntry{request.text, request.display, request.undo, s.depth, HStatus()});
    result = CommandResult{};
    HStatus status;
    if (request.display && s.displayListener) s.displayListener(request.text, s.depth);
    ++s.depth;
    status = s.runner ? s.runner(request, result) : runWithEngine(request, result);
    --s.depth;
    if (index < s.journal.size()) s.journal[index].status = status;
    if (s.depth == 0) trim(s.journal, kKeptJournalEntries);  // no entry is being filled in
    return status;
}

const std::vector<JournalEntry>& journal()
{
    return state().journal;
}
void clearJournal()
{
    state().journal.clear();
}

void postMessage(MessageKind kind, const std::string& raw)
{
    State& s = state();
    const std::string text = text::escapeNonUtf8(raw);
    trim(s.messages, kKeptMessages);
    s.messages.push_back(Message{kind, text});
    if (s.listener) s.listener(s.messages.back());
    if (!s.echo) return;
    // An information line that reports a result reads as every result line does.
    const bool result = kind == MessageKind::info && text.compare(0, 8, "Result: ") == 0;
    const char* prefix = result                         ? "// "
                         : kind == MessageKind::info    ? "// Info: "
                         : kind == MessageKind::warning ? "// Warning: "
                                                        : "// Error: ";
    std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    std::fflush(stderr);
}

const std::vector<Message>& messages()
{
    return state().messages;
}
void clearMessages()
{
    state().messages.clear();
}
void setMessageEcho(bool echo)
{
    state().echo = echo;
}
void setMessageListener(std::function<void(const Message&)> listener)
{
    state().listener = std::move(listener);
}
void setOutputListener(std::function<void(const std::string&)> listener)
{
    state().outputListener = std::move(listener);
}
void setDisplayListener(std::function<void(const std::string&, int)> listener)
{
    state().displayListener = std::move(listener);
}
void noteOutput(const std::string& text)
{
    if (state().outputListener) state().outputListener(text);
}

void logRegistration(const RegistrationEntry& entry)
{
    state().registrations.push_back(entry);
}
const std::vector<RegistrationEntry>& registrations()
{
    return state().registrations;
}
void clearRegistrations()
{
    state().registrations.clear();
}

}  // namespace hevra::engine
