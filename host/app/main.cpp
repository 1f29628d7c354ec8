// hevra [options] [script ...]: runs host command text in batch.
//
// Until the command language is part of the host, scripts are run by a
// small stand-in that knows only "loadPlugin NAME;" and "unloadPlugin NAME;"
// (one statement per ";" or line, "//" comments); any other statement is an
// error. Command text that plug-ins run goes to HGlobal::executeCommand,
// which records it in the journal and succeeds.
#include "Log.h"
#include "NodeType.h"
#include "Plugins.h"
#include "Scene.h"

#include <hevra/HGlobal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace hevra;

namespace {

void usage(FILE* out)
{
    std::fprintf(out,
                 "usage: hevra [options] [script ...]\n"
                 "  -c TEXT                 run command text\n"
                 "  -l, --load NAME         load a plug-in (a name on the plug-in path, or a file)\n"
                 "  -p, --plugin-path DIR   look for plug-ins in DIR first (may be repeated)\n"
                 "  -h, --help              show this help\n"
                 "Scripts and -c texts run in the order given; the first error ends the run.\n");
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

HStatus runStatement(const std::string& statement)
{
    std::istringstream words(statement);
    std::string command, argument, extra;
    words >> command >> argument >> extra;
    if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
        argument = argument.substr(1, argument.size() - 2);
    std::string error;
    if ((command == "loadPlugin" || command == "unloadPlugin") && !argument.empty() && extra.empty()) {
        HStatus st = command == "loadPlugin" ? engine::plugins().load(argument, nullptr, &error)
                                             : engine::plugins().unload(argument, &error);
        if (!st) HGlobal::displayError(error.c_str());
        else HGlobal::displayInfo((command == "loadPlugin" ? "Loaded plug-in " : "Unloaded plug-in ") + HString(argument));
        return st;
    }
    HGlobal::displayError(("This host cannot run \"" + statement + "\" yet (only loadPlugin and unloadPlugin).").c_str());
    return HStatus::statusFailure;
}

// The stand-in runner: statements separated by ";" or line feeds.
HStatus runText(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t comment = line.find("//");
        if (comment != std::string::npos) line.resize(comment);
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find(';', start);
            std::string piece = trim(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (!piece.empty()) {
                HStatus st = runStatement(piece);
                if (!st) return st;
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return HStatus::statusSuccess;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> path;
    std::vector<std::pair<char, std::string>> steps;  // 'c' text, 'f' script file, 'l' plug-in
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* option) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hevra: %s needs a value\n", option);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            usage(stdout);
            return 0;
        } else if (a == "-c") {
            steps.emplace_back('c', value("-c"));
        } else if (a == "-l" || a == "--load") {
            steps.emplace_back('l', value(a.c_str()));
        } else if (a == "-p" || a == "--plugin-path") {
            path.push_back(value(a.c_str()));
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "hevra: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        } else {
            steps.emplace_back('f', a);
        }
    }
    if (!path.empty()) {
        for (const std::string& dir : engine::plugins().searchPath()) path.push_back(dir);
        engine::plugins().setSearchPath(path);
    }

    int status = 0;
    for (auto& [kind, text] : steps) {
        HStatus st;
        if (kind == 'l') {
            st = runStatement("loadPlugin " + text);
        } else if (kind == 'c') {
            st = runText(text);
        } else {
            std::ifstream in(text, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "hevra: cannot read %s\n", text.c_str());
                status = 1;
                break;
            }
            std::stringstream all;
            all << in.rdbuf();
            st = runText(all.str());
        }
        if (!st) {
            status = 1;
            break;
        }
    }

    for (const std::string& name : engine::plugins().loaded()) {
        std::string types;
        for (scene::NodeType* t : engine::plugins().find(name)->nodeTypes) types += (types.empty() ? "" : ", ") + t->name;
        std::printf("plug-in %s: node types %s\n", name.c_str(), types.empty() ? "(none)" : types.c_str());
    }
    scene::Scene::active().clear();
    std::string error;
    if (!engine::plugins().unloadAll(&error)) {
        std::fprintf(stderr, "hevra: %s\n", error.c_str());
        status = 1;
    }
    return status;
}
