// Built-in commands of files and plug-ins: loadPlugin, unloadPlugin, file.
#include "commands/Builtins.h"
#include "commands/Help.h"
#include "engine/Plugins.h"
#include "engine/Translators.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hevra::commands {

namespace {

// loadPlugin NAME|PATH: the plug-in's name; says in one line what it added.
const CommandSyntax kLoadPlugin{
    "loads a plug-in by name (found on the plug-in path) or by path, and says what it added", "NAME|PATH", {}};

bool loadPlugin(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one plug-in (loadPlugin NAME).");
    std::string name, error;
    if (!engine::plugins().load(f.objects[0].toString(), &name, &error)) return c.fail(error);
    engine::postMessage(engine::MessageKind::info,
                        "Loaded plug-in " + name + ": " + pluginAdditions(*engine::plugins().find(name)) + ".");
    c.result = lang::Value(std::vector<std::string>{name});
    return true;
}

const CommandSyntax kUnloadPlugin{"unloads a plug-in (refused while nodes of its types exist)", "NAME|PATH", {}};

bool unloadPlugin(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one plug-in (unloadPlugin NAME).");
    std::string name = f.objects[0].toString(), error;
    if (!engine::plugins().isLoaded(name)) {
        // Also by the path or file name it was loaded from.
        std::string path, resolved;
        if (engine::plugins().resolve(name, path, resolved, nullptr) && engine::plugins().isLoaded(resolved))
            name = resolved;
    }
    if (!engine::plugins().unload(name, &error)) return c.fail(error);
    c.result = lang::Value(std::vector<std::string>{name});
    return true;
}

// A file to read must exist and open before a translator is asked, so the
// error says which of the two it is, not that the translator failed.
bool readableFile(Invocation& c, const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return c.fail("The file \"" + path + "\" does not exist.");
        return c.fail("Cannot open \"" + path + "\": " + std::strerror(errno) + ".");
    }
    if (S_ISDIR(st.st_mode)) return c.fail("\"" + path + "\" is a folder, not a file.");
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return c.fail("Cannot open \"" + path + "\": " + std::strerror(errno) + ".");
    std::fclose(fp);
    return true;
}

// file -new [-f]: a new, empty scene. Not undoable: both queues are emptied.
// file -import PATH | -open PATH [-type NAME] [-options TEXT]: reads a file
// through a plug-in's file translator (engine/Translators.h); not undoable.
const CommandSyntax kFile{
    "starts a new scene, or imports or opens a file through a plug-in's file translator (not undoable)",
    "-new [-f]\n-import PATH [-type NAME] [-options TEXT]\n-open PATH [-type NAME] [-options TEXT]",
    {
        {"new", "newFile", "", "a new, empty scene; empties the undo and redo queues"},
        {"f", "force", "", "with -new: accepted (nothing is asked)"},
        {"i", "import", "path", "reads the file into the scene"},
        {"o", "open", "path", "reads the file into a new scene"},
        {"typ", "type", "string", "the file translator (default: the one for the file's extension or contents)"},
        {"op", "options", "string", "options for the translator"},
    }};

bool file(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.has("import") + f.has("open") + f.has("newFile") > 1) return c.fail("Use one of -new, -import and -open.");
    if (f.has("import") || f.has("open")) {
        if (!f.objects.empty()) return c.fail("Give the file name after -import or -open.");
        std::string path = f.text(f.has("import") ? "import" : "open"), error;
        std::string type = f.has("type") ? f.text("type") : std::string();
        std::string options = f.has("options") ? f.text("options") : std::string();
        if (!path.empty() && !readableFile(c, path)) return false;
        HStatus st = f.has("import") ? engine::importFile(path, type, options, &error)
                                     : engine::openFile(path, type, options, &error);
        if (!st) return c.fail(error);
        c.result = lang::Value(path);
        return true;
    }
    if (!f.has("newFile")) return c.fail("This host's file command knows -new (with -f), -import and -open.");
    if (!f.objects.empty()) return c.fail("-new takes no file name.");
    engine::newScene();
    c.result = lang::Value(std::string("untitled"));
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("files", {
                                                                          {"loadPlugin", loadPlugin, kLoadPlugin},
                                                                          {"unloadPlugin", unloadPlugin, kUnloadPlugin},
                                                                          {"file", file, kFile},
                                                                      });

}  // namespace

}  // namespace hevra::commands
