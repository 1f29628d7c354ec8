// hevra [options] [script ...]: the stand-in host on the command line.
//
// Runs host command language scripts and -c texts in the order given, each
// with undo on, and the idle queue after each. Errors and messages go to
// standard error ("// Error: script.hev:3:5: ..."), `print` and results of
// -c texts and typed lines to standard output. The first error ends the run
// with exit status 1; a bad option gives 2. Without scripts or -c texts the
// program reads command text from standard input: with a prompt, line by
// line, when that is a terminal (`quit`, `exit` or the end of input ends
// it); as one script otherwise. A script longer than 256 MB is refused
// (exit status 1) before anything of it runs. With --viewport the window's
// command line takes the typing, and a terminal is told so once.
#include "engine/Engine.h"
#include "engine/CommandDoor.h"
#include "engine/Plugins.h"
#include "base/text.h"
#include "ui/QtHost.h"
#include "ui/MainWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace hevra;

namespace {

void usage(FILE* out)
{
    std::fprintf(out,
                 "usage: hevra [options] [script ...]\n"
                 "Runs host command language scripts (\"-\" reads standard input) and -c texts in\n"
                 "the order given, with undo on; the first error ends the run (exit status 1).\n"
                 "A script (standard input read as one too) holds at most 256 MB.\n"
                 "Without scripts it reads command text from standard input, with a prompt on a\n"
                 "terminal; there each entry is a text of its own (declare variables and procedures\n"
                 "global to keep them for later entries).\n"
                 "  -c TEXT                 run command text and print its result\n"
                 "  -l, --load NAME         load a plug-in (a name on the plug-in path, or a file)\n"
                 "  -p, --plugin-path DIR   look for plug-ins in DIR first (may be repeated;\n"
                 "                          the build tree's plug-in folder is always searched)\n"
                 "  --viewport              after the scripts, open the main window with the\n"
                 "                          active view (needs a display; `quit` or closing the\n"
                 "                          window ends it). Commands are typed into its command\n"
                 "                          line; what they print shows in the pane under the view.\n"
                 "                          Mouse input goes to the current tool; F over the view\n"
                 "                          frames the selection (everything when none); the\n"
                 "                          camera moves with Alt and the left, middle or right\n"
                 "                          button (orbit, pan, dolly), or with the right button\n"
                 "                          alone, with Shift or with Ctrl (orbit, pan, dolly) where\n"
                 "                          the window manager takes Alt+drag. Ctrl+Z undoes,\n"
                 "                          Ctrl+Y and Ctrl+Shift+Z redo\n"
                 "  -h, --help              show this help\n"
                 "`help` (at the prompt, in a script or in the window's command line) lists the\n"
                 "commands; `help NAME` says what one command, plug-in or node type is.\n");
}

std::string resultText(const lang::Value& v)
{
    return v.toString();
}

void printResult(const lang::Value& v)
{
    if (v.isNone()) return;
    engine::writeOutput("// Result: " + resultText(v) + "\n");
}

bool runOne(const std::string& text, const std::string& source, bool showResult)
{
    ui::processEvents();
    engine::TextOutcome out = engine::runText(text, source, false, true);
    engine::runIdleQueue();
    ui::processEvents();
    if (!out.status) return false;
    if (showResult) printResult(out.result);
    return true;
}

// The longest script the program reads (a file, or standard input read as
// one script): what goes on past it is taken for a stream that never ends
// (/dev/zero, a pipe never closed) and refused before anything of it runs.
constexpr size_t kMaxScriptBytes = size_t(256) << 20;
constexpr const char* kMaxScriptSize = "256 MB";

enum class Read { ok, cannot, tooLong };

// Read in blocks and put together once whole, so that a stream refused
// for its length costs no more than reading it.
Read readAtMost(int fd, std::string& text)
{
    constexpr size_t kBlock = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t total = 0, inLast = kBlock;
    for (;;) {
        if (inLast == kBlock) {
            blocks.emplace_back(new char[kBlock]);  // not cleared: read into
            inLast = 0;
        }
        const ssize_t got = ::read(fd, blocks.back().get() + inLast, kBlock - inLast);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return Read::cannot;
        }
        total += static_cast<size_t>(got);
        inLast += static_cast<size_t>(got);
        if (total > kMaxScriptBytes) return Read::tooLong;
    }
    text.reserve(total);
    for (size_t i = 0; i < blocks.size(); ++i) text.append(blocks[i].get(), i + 1 == blocks.size() ? inLast : kBlock);
    return Read::ok;
}

Read readRaw(const std::string& path, std::string& text)
{
    if (path == "-") return readAtMost(STDIN_FILENO, text);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return Read::cannot;
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) return Read::tooLong;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Read::cannot;
    const Read read = readAtMost(fd, text);
    ::close(fd);
    return read;
}

// A script's text (a file's, or standard input's for "-"); a UTF-8 byte
// order mark at its start is dropped. Says why on standard error when it
// cannot be had.
bool readScript(const std::string& path, std::string& text)
{
    const Read read = readRaw(path, text);
    const std::string name = path == "-" ? std::string("standard input") : path;
    if (read == Read::cannot) {
        std::fprintf(stderr, "hevra: cannot read %s\n", name.c_str());
        return false;
    }
    if (read == Read::tooLong) {
        std::fprintf(stderr, "hevra: %s is not run: it goes on past %s, more than a script may hold.\n", name.c_str(),
                     kMaxScriptSize);
        return false;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return true;
}

// Open braces, parentheses and brackets outside strings and comments: a
// typed statement goes on while some are open.
int openCount(const std::string& text)
{
    int open = 0;
    bool inString = false, inBackquote = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '`')
            inBackquote = !inBackquote;
        else if (c == '{' || c == '(' || c == '[')
            ++open;
        else if (c == '}' || c == ')' || c == ']')
            --open;
    }
    return open + (inString || inBackquote ? 1 : 0);
}

// Said once when the prompt starts: how to end it, and that an entry's
// declarations do not outlive it.
const char* const kGreeting =
    "hevra: `quit`, `exit` or Ctrl+D ends the prompt; `help` lists the commands.\n"
    "Each entry is a text of its own: variables and procedures it declares are gone after it\n"
    "(declare it global to keep it).\n";

void interactive()
{
    std::fputs(kGreeting, stdout);
    // An entry whose printing left its line open ends it: the next prompt
    // starts a line of its own.
    static bool lineOpen = false;
    engine::setOutput([](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        if (!text.empty()) lineOpen = text.back() != '\n';
    });
    std::string pending, line;
    int number = 0;
    for (;;) {
        std::fputs(pending.empty() ? "hevra> " : "...> ", stdout);
        std::fflush(stdout);
        // Windows opened at the prompt get their events while it waits.
        pollfd in{STDIN_FILENO, POLLIN, 0};
        while (std::cin.rdbuf()->in_avail() <= 0 && ::poll(&in, 1, 20) == 0) ui::processEvents();
        if (!std::getline(std::cin, line)) break;
        pending += line + "\n";
        if (openCount(pending) > 0) continue;
        ++number;
        runOne(pending, "<prompt " + std::to_string(number) + ">", true);
        if (lineOpen) std::fputs("\n", stdout);
        lineOpen = false;
        pending.clear();
        if (ui::quitRequested()) return;
    }
    std::fputs("\n", stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // Small blocks given back are joined with their neighbours as they are
    // given back. The C library's default keeps them aside and joins them
    // all at the next larger request: after building a scene of many small
    // objects, the first command asking for a larger block paid for every
    // block the build had given back (20 ms for a `ls` after importing
    // 16,000 objects).
    mallopt(M_MXFAST, 0);
    std::vector<std::string> path;
    std::vector<std::pair<char, std::string>> steps;  // 'c' text, 'f' script file, 'l' plug-in
    bool viewport = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* option) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hevra: %s needs a value\n", option);
                usage(stderr);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            usage(stdout);
            return 0;
        } else if (a == "--viewport") {
            viewport = true;
        } else if (a == "-c") {
            steps.emplace_back('c', value("-c"));
        } else if (a == "-l" || a == "--load") {
            steps.emplace_back('l', value(a.c_str()));
        } else if (a == "-p" || a == "--plugin-path") {
            path.push_back(value(a.c_str()));
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "hevra: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        } else {
            steps.emplace_back('f', a);
        }
    }
    if (viewport && !ui::displayAvailable()) {
        std::fprintf(stderr,
                     "hevra: --viewport needs a display, and %s.\n"
                     "Run it on a desktop or under a virtual X server (xvfb-run hevra --viewport ...); with\n"
                     "QT_QPA_PLATFORM=offscreen it runs without showing anything.\n",
                     ui::displayProblem().c_str());
        return 1;
    }
    // The application exists before any plug-in is loaded.
    ui::ensureApplication();
    // What the scripts say shows in the window's output pane too.
    if (viewport) ui::keepOutputForViewport();
    if (!path.empty()) {
        for (const std::string& dir : engine::plugins().searchPath()) path.push_back(dir);
        engine::plugins().setSearchPath(path);
    }

    int status = 0;
    bool scripts = false;
    for (auto& [kind, arg] : steps) {
        bool ok;
        if (kind == 'l') {
            ok = runOne("loadPlugin " + text::quote(arg) + ";", "-l", false);
        } else if (kind == 'c') {
            scripts = true;
            ok = runOne(arg, "-c", true);
        } else {
            scripts = true;
            std::string script;
            if (!readScript(arg, script)) {
                status = 1;
                break;
            }
            ok = runOne(script, arg == "-" ? "<stdin>" : arg, false);
        }
        if (!ok) {
            status = 1;
            break;
        }
        if (ui::quitRequested()) break;
    }
    if (ui::quitRequested()) {
        // Nothing more runs.
    } else if (viewport && status == 0) {
        // Said once to a person at a terminal, which reads nothing while
        // the window is open.
        if (::isatty(STDIN_FILENO))
            std::fputs(
                "hevra: the window is open; type commands into its command line (this terminal does not\n"
                "read them).\n",
                stdout);
        ui::showViewport();
        ui::runViewport();
    } else if (!scripts && status == 0) {
        if (::isatty(STDIN_FILENO)) {
            interactive();
        } else {
            std::string script;
            if (!readScript("-", script) || !runOne(script, "<stdin>", false)) status = 1;
        }
    }

    std::string error;
    if (!engine::shutdown(&error)) {
        std::fprintf(stderr, "hevra: %s\n", error.c_str());
        status = 1;
    }
    // The plug-ins are gone: now the main window and the application.
    ui::shutdown();
    return status;
}
