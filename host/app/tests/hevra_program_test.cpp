// The hevra program run as a process: scripts, -c texts, standard input,
// results and messages, exit statuses, errors with where they happened.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Proc {
    int status = -1;
    std::string out, err;
};

std::string dir()
{
    return ::testing::TempDir() + "hevra_program_" + std::to_string(::getpid()) + "/";
}

std::string write(const std::string& name, const std::string& text)
{
    std::string path = dir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string program()
{
    return shellQuote(std::string(HEVRA_TEST_BINARY_DIR) + "/bin/hevra");
}

// Runs a shell command, its output and errors to files, and reads them.
Proc runCommand(const std::string& cmd)
{
    Proc r;
    int raw =
        std::system((cmd + " > " + shellQuote(dir() + "out.txt") + " 2> " + shellQuote(dir() + "err.txt")).c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir() + "out.txt");
    r.err = slurp(dir() + "err.txt");
    return r;
}

// Runs hevra with the arguments; standard input from `input` (empty:
// /dev/null); `env` goes before the program ("env -u DISPLAY ...").
Proc hevra(const std::vector<std::string>& args, const std::string& input = "", const std::string& env = "")
{
    std::string cmd = env + program();
    for (const std::string& a : args) cmd += " " + shellQuote(a);
    cmd += input.empty() ? " < /dev/null" : " < " + shellQuote(write("stdin.txt", input));
    return runCommand(cmd);
}

// Runs hevra with the arguments on a terminal of its own (no echo, no
// line-end translation), `env` ("NAME=VALUE") added, types `input` and reads
// what it writes until it ends (or, with `until`, until it wrote that: then
// it is ended).
Proc hevraOnATerminal(const std::vector<std::string>& args, const std::string& input,
                      const std::vector<std::string>& env = {}, const std::string& until = "")
{
    struct termios mode {};
    mode.c_iflag = ICRNL;
    mode.c_lflag = ICANON | ISIG;
    mode.c_cflag = CS8 | CREAD;
    mode.c_cc[VEOF] = 4;  // Ctrl+D
    mode.c_cc[VMIN] = 1;
    cfsetispeed(&mode, B38400);
    cfsetospeed(&mode, B38400);
    int terminal = -1;
    pid_t child = ::forkpty(&terminal, nullptr, &mode, nullptr);
    if (child == 0) {
        const std::string program = std::string(HEVRA_TEST_BINARY_DIR) + "/bin/hevra";
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    Proc r;
    if (child < 0) return r;
    if (!input.empty()) (void)!::write(terminal, input.data(), input.size());
    char buffer[4096];
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) break;  // nothing for 20 s: it hangs
        ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // the program ended and closed the terminal
        r.out.append(buffer, static_cast<size_t>(n));
        if (!until.empty() && r.out.find(until) != std::string::npos) break;
    }
    ::close(terminal);
    int raw = 0;
    ::kill(child, SIGKILL);  // a no-op when it ended
    ::waitpid(child, &raw, 0);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

Proc hevraAtThePrompt(const std::string& input)
{
    return hevraOnATerminal({}, input);
}

// The host's test plug-ins are not in the folder hevra searches by default.
const std::vector<std::string> kTestPlugins{"-p", HEVRA_TESTPLUGINS_DIR};

std::vector<std::string> withTestPlugins(std::vector<std::string> args)
{
    args.insert(args.begin(), kTestPlugins.begin(), kTestPlugins.end());
    return args;
}

// Standard error without the lines loadPlugin says of each plug-in loaded.
std::string withoutLoadLines(const std::string& err)
{
    std::string out;
    for (size_t start = 0; start < err.size();) {
        size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(start, 26, "// Info: Loaded plug-in te") != 0) out += err.substr(start, end - start);
        start = end;
    }
    return out;
}

class HevraProgram : public ::testing::Test {
protected:
    void SetUp() override { std::system(("mkdir -p " + shellQuote(dir())).c_str()); }
    void TearDown() override { std::system(("rm -rf " + shellQuote(dir())).c_str()); }
};

TEST_F(HevraProgram, RunsAScriptWithUndoAndTheIdleQueueAfterIt)
{
    std::string script = write("ok.hev",
                               "loadPlugin testNodes; loadPlugin testCommands;\n"
                               "createNode testMix -n demo;\n"
                               "setAttr demo.inputA 2;\n"
                               "testIdle \"print \\\"idle ran\\\\n\\\"\";\n"
                               "print (\"value \" + `getAttr demo.inputA` + \"\\n\");\n"
                               "undo;\n"
                               "print (\"after undo \" + `getAttr demo.inputA` + \"\\n\");\n");
    std::string second = write("second.hev", "print (size(`ls -type testMix`) + \" node\\n\");\n");
    Proc r = hevra(withTestPlugins({script, second}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "value 2\nafter undo 1\nidle ran\n1 node\n");
    EXPECT_NE(r.err.find("// Info: Undo: setAttr demo.inputA 2\n"), std::string::npos) << r.err;
}

TEST_F(HevraProgram, StopsAtTheFirstErrorAndSaysWhereItHappened)
{
    std::string script = write("bad.hev", "print \"before\\n\";\n\n  setAttr nothere.inputA 1;\nprint \"after\\n\";\n");
    std::string next = write("next.hev", "print \"next\\n\";\n");
    Proc r = hevra({script, next});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_NE(r.err.find("// Error: " + script + ":3:3: setAttr: No node named \"nothere\".\n"), std::string::npos)
        << r.err;

    // A mistyped command is told the names near it.
    Proc typo = hevra({"-c", "selct -cl"});
    EXPECT_EQ(typo.status, 1);
    EXPECT_NE(typo.err.find("// Error: -c:1:1: Cannot find procedure \"selct\". Did you mean \"select\"?\n"),
              std::string::npos)
        << typo.err;

    Proc syntax = hevra({"-c", "print (1 +;"});
    EXPECT_EQ(syntax.status, 1);
    EXPECT_NE(syntax.err.find("// Error: -c:1:"), std::string::npos) << syntax.err;
    EXPECT_EQ(syntax.out, "");
}

TEST_F(HevraProgram, CommandTextsPrintTheirResultsInOrderWithScripts)
{
    std::string script = write("mid.hev", "setAttr m.count 9;\n");
    Proc r = hevra(withTestPlugins({"-l", "testNodes", "-c", "createNode testMix -n m", script, "-c", "getAttr m.count",
                                    "-c", "optionVar -iv ZR_x 1"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "// Result: m\n// Result: 9\n");
}

TEST_F(HevraProgram, ReadsStandardInputWhenNoScriptIsGiven)
{
    Proc r = hevra({}, "print \"piped\\n\";\nint $i = 2;\nprint ($i * 21);\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "piped\n42");
    Proc dash = hevra({"-"}, "print \"dash\";");
    EXPECT_EQ(dash.out, "dash");
    // Windows line ends and a byte order mark, as editors save scripts.
    Proc saved = hevra({write("saved.hev", "\xEF\xBB\xBFprint \"a\";\r\nprint \"b\";\r\n")});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "ab");
}

// Runs a shell command line with hevra in it (`{hevra}` stands for the
// program), stopped after a minute at most.
Proc shell(std::string line)
{
    line.replace(line.find("{hevra}"), 7, program());
    return runCommand("timeout 60 sh -c " + shellQuote(line));
}

// A script or standard input that goes on past 256 MB (a stream that never
// ends, a file that big) is refused, naming it, before anything of it runs.
TEST_F(HevraProgram, RefusesAScriptThatGoesOnPast256MB)
{
    const std::string big = dir() + "big.hev";
    ASSERT_EQ(std::system(("truncate -s 268435457 " + shellQuote(big)).c_str()), 0);
    const std::string fits = write("fits.hev", "print \"ran\";\n");
    const struct {
        std::string line, named;
    } cases[] = {
        // The scripts before it run, none after it.
        {"{hevra} " + shellQuote(fits) + " /dev/zero " + shellQuote(fits), "/dev/zero"},
        {"{hevra} < /dev/zero", "standard input"},
        {"yes 'print 1;' | {hevra} -", "standard input"},
        {"{hevra} " + shellQuote(fits) + " " + shellQuote(big) + " " + shellQuote(fits), big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Proc r = shell(c.line);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "hevra: " + c.named + " is not run: it goes on past 256 MB, more than a script may hold.\n");
        EXPECT_EQ(r.out, c.line.find(fits) != std::string::npos ? "ran" : "");
    }
}

TEST_F(HevraProgram, ThePromptSaysHowToEndItAndThatDeclarationsEndWithTheirEntry)
{
    const std::string greeting =
        "hevra: `quit`, `exit` or Ctrl+D ends the prompt; `help` lists the commands.\n"
        "Each entry is a text of its own: variables and procedures it declares are gone after it\n"
        "(declare it global to keep it).\n";
    struct Case {
        const char* ending;
    } cases[] = {{"quit\n"}, {"exit\n"}, {"\x04"}};
    for (const Case& c : cases) {
        Proc p = hevraAtThePrompt("print (\"a\" + \"b\\n\");\n" + std::string(c.ending) +
                                  "print (\"after\" + \"wards\\n\");\n");
        EXPECT_EQ(p.status, 0) << c.ending;
        EXPECT_EQ(p.out.rfind(greeting + "hevra> ab\n", 0), 0u) << p.out;
        EXPECT_EQ(p.out.find(greeting, 1), std::string::npos) << "said once: " << p.out;
        EXPECT_EQ(p.out.find("afterwards"), std::string::npos) << c.ending << ": " << p.out;
    }
    // What an entry declares is gone in the next; a global stays.
    Proc p = hevraAtThePrompt("int $local = 1; global int $kept = 2;\nprint ($kept + 40);\nprint $local;\n\x04");
    // A value printed without a line end gets one before the next prompt.
    EXPECT_NE(p.out.find("hevra> 42\nhevra> "), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("\"$local\" is an undeclared variable."), std::string::npos) << p.out;
}

// Started from a terminal, the window says once that its command line is
// where commands are typed: the terminal does not read them.
TEST_F(HevraProgram, TheViewportFromATerminalSaysWhereToType)
{
    const std::string said = "hevra: the window is open; type commands into its command line";
    Proc p = hevraOnATerminal({"--viewport", "-c", "meshCube"}, "", {"QT_QPA_PLATFORM=offscreen"}, said);
    EXPECT_NE(p.out.find("// Result: cube1 cube1Shape\n" + said), std::string::npos) << p.out;
}

TEST_F(HevraProgram, OptionsAndTheirErrors)
{
    Proc help = hevra({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: hevra [options] [script ...]\n", 0), 0u) << help.out;
    for (const char* option : {"-c", "-p", "--plugin-path", "-l"}) EXPECT_NE(help.out.find(option), std::string::npos);
    // Where to type, the F key, and `help` for the commands.
    for (const char* said : {"command\n                          line", "F over the view", "`help` (at the prompt"})
        EXPECT_NE(help.out.find(said), std::string::npos) << said << " in\n" << help.out;

    Proc unknown = hevra({"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option --frobnicate"), std::string::npos);
    Proc missing = hevra({"-c"});
    EXPECT_EQ(missing.status, 2);

    for (std::string bad : {dir() + "nothere.hev", dir()}) {
        Proc noFile = hevra({bad});
        EXPECT_EQ(noFile.status, 1) << bad;
        EXPECT_NE(noFile.err.find("cannot read " + bad), std::string::npos) << noFile.err;
    }

    // A plug-in folder given first; the build tree's is still searched.
    Proc path = hevra({"-p", dir(), "-c", "loadPlugin shellArcs"});
    EXPECT_EQ(path.status, 0) << path.err;
    EXPECT_EQ(path.err, "// Info: Loaded plug-in shellArcs: node scallop.\n");
    // The host's test plug-ins are not in it: a test names their folder.
    Proc testPlugin = hevra({"-c", "loadPlugin testNodes"});
    EXPECT_EQ(testPlugin.status, 1);
    EXPECT_NE(testPlugin.err.find("Cannot find plug-in \"testNodes\""), std::string::npos) << testPlugin.err;
    Proc byPath = hevra({"-c", "loadPlugin \"" + std::string(HEVRA_TESTPLUGINS_DIR) + "/testNodes.so\""});
    EXPECT_EQ(byPath.status, 0) << byPath.err;
    EXPECT_EQ(byPath.err, "// Info: Loaded plug-in testNodes: node testMix.\n");
    Proc notFound = hevra({"-p", dir(), "-c", "loadPlugin noSuchPlugin"});
    EXPECT_EQ(notFound.status, 1);
    EXPECT_NE(notFound.err.find("Cannot find plug-in \"noSuchPlugin\" on the plug-in path (" + dir()),
              std::string::npos)
        << notFound.err;
}

TEST_F(HevraProgram, DrivesAndGrabsAWindow)
{
    // Without a display the program runs on the offscreen platform.
    std::string png = dir() + "window.png";
    std::string script =
        "loadPlugin testCommands; loadPlugin testWindow; testWindow;\n"
        "driveWindow \"Test Window\" -name valueEdit -setText 0.5;\n"
        "driveWindow \"Test Window\" -text Apply -click;\n"
        "for ($entry in `testWindow -log`) print ($entry + \" \");\n"
        "print (`testCounter` + \"\\n\");\n"
        "undo; print (`testCounter` + \"\\n\");\n"
        "grabWindow \"Test Window\" -file \"" +
        png + "\";\n";
    Proc p = hevra(withTestPlugins({write("window.hev", script)}));
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, "edit:0.5 click:Apply 1\n0\n");
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(HevraProgram, WithoutADisplayTheViewportIsRefusedAndQtKeepsQuiet)
{
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR ";
    Proc refused = hevra({"--viewport", "-c", "print \"ran\\n\""}, "", noDisplay);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("--viewport needs a display"), std::string::npos) << refused.err;

    // Batch runs, windows shown on the offscreen platform included, print
    // what the scripts print and nothing of Qt's.
    std::string script = "loadPlugin testCommands; loadPlugin testWindow; testWindow; print \"ran\\n\";";
    for (const std::string& env : {noDisplay, noDisplay + "QT_QPA_PLATFORM=offscreen "}) {
        Proc quiet = hevra(withTestPlugins({"-c", script}), "", env);
        EXPECT_EQ(quiet.status, 0) << env;
        EXPECT_EQ(quiet.out, "ran\n") << env;
        EXPECT_EQ(withoutLoadLines(quiet.err), "") << env;
    }
    // A display that does not open (a stale DISPLAY) refuses the viewport
    // with the reason and leaves batch runs on the offscreen platform; Qt's
    // X platform would end the process.
    const std::string deadDisplay = noDisplay + "DISPLAY=:4095 ";
    Proc deadView = hevra({"--viewport", "-c", "print \"ran\\n\""}, "", deadDisplay);
    EXPECT_EQ(deadView.status, 1);
    EXPECT_NE(deadView.err.find("the X display \":4095\" does not open"), std::string::npos) << deadView.err;
    Proc deadBatch = hevra(withTestPlugins({"-c", script}), "", deadDisplay);
    EXPECT_EQ(deadBatch.status, 0) << deadBatch.err;
    EXPECT_EQ(deadBatch.out, "ran\n");
    EXPECT_EQ(withoutLoadLines(deadBatch.err),
              "hevra: the X display \":4095\" does not open: windows are drawn offscreen.\n");

    // quit ends the program after the text that runs it.
    Proc quit = hevra({"-c", "print \"one\\n\"; quit; print \"two\\n\"", "-c", "print \"three\\n\""}, "", noDisplay);
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(quit.out, "one\ntwo\n");
}

}  // namespace
