// What the host records for tests and for the user: the command journal, the
// message log, the registration log. Also the command-runner hook through
// which host command text is run.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HStatus.h>

#include <functional>
#include <string>
#include <vector>

namespace hevra::engine {

// ---------------------------------------------------------------------------
// Running host command text

struct CommandRequest {
    std::string text;
    bool display = false;
    bool undo = false;
    std::string source;  // names the text in errors ("" for "<command>")
};

// The result of a command text; the caller's HGlobal overload says which
// kind it wants and converts what the runner gave.
struct CommandResult {
    enum Kind { none, intValue, doubleValue, stringValue, stringArray, intArray, doubleArray } kind = none;
    long long intResult = 0;
    double doubleResult = 0.0;
    std::string stringResult;
    std::vector<std::string> strings;
    std::vector<long long> ints;
    std::vector<double> doubles;
    std::string error;  // on failure: where and why
};

// Runs one command text. Without one set (or after setCommandRunner(nullptr))
// the command engine runs the text; tests may put their own in its place.
using CommandRunner = std::function<HStatus(const CommandRequest&, CommandResult&)>;

void setCommandRunner(CommandRunner runner);
const CommandRunner& commandRunner();
// Journal, then the runner. Every HGlobal::executeCommand comes here.
HStatus runCommand(const CommandRequest& request, CommandResult& result);
// The command engine's runner (Engine.cpp).
HStatus runWithEngine(const CommandRequest& request, CommandResult& result);

// ---------------------------------------------------------------------------
// Journal

struct JournalEntry {
    std::string text;
    bool display = false;
    bool undo = false;
    int depth = 0;  // 0 for text run from outside any command, 1 inside one, ...
    HStatus status;
};

// The last kKeptJournalEntries texts (at least) are kept; older ones go.
constexpr size_t kKeptJournalEntries = 100000;
const std::vector<JournalEntry>& journal();
void clearJournal();

// ---------------------------------------------------------------------------
// Messages

enum class MessageKind { info, warning, error };

struct Message {
    MessageKind kind;
    std::string text;
};

// Appends to the log and writes "// Info: ", "// Warning: " or "// Error: "
// and the text to standard error (unless echo is off); an information line
// "Result: ..." is written as a result line, "// Result: ...".
void postMessage(MessageKind kind, const std::string& text);
// The last kKeptMessages messages (at least) are kept; older ones go.
constexpr size_t kKeptMessages = 100000;
const std::vector<Message>& messages();
void clearMessages();
void setMessageEcho(bool echo);
// Called with each message as it is posted (the main window's message
// line); nullptr stops it.
void setMessageListener(std::function<void(const Message&)> listener);
// Called with each text printed (engine::writeOutput), wherever it goes.
void setOutputListener(std::function<void(const std::string&)> listener);
// Called with each text run with display on, as it starts, and how deep it
// is (0 for a text run from outside any command): the main window shows
// such texts in its output.
void setDisplayListener(std::function<void(const std::string& text, int depth)> listener);
void noteOutput(const std::string& text);

// ---------------------------------------------------------------------------
// Registration log

struct RegistrationEntry {
    std::string call;     // "registerNode", "deregisterNode", ...
    std::string plugin;   // plug-in name
    std::string name;     // the registered name
    unsigned int id = 0;  // type id, where there is one
    HStatus status;
};

void logRegistration(const RegistrationEntry& entry);
const std::vector<RegistrationEntry>& registrations();
void clearRegistrations();

}  // namespace hevra::engine
