// Built-in commands of files and plug-ins: loadPlugin, unloadPlugin, file.
#include "Builtins.h"
#include "Plugins.h"

namespace hevra::commands {

namespace {

// loadPlugin NAME|PATH: the plug-in's name.
bool loadPlugin(Invocation& c)
{
    Flags f;
    if (!readFlags(c, {}, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one plug-in (loadPlugin NAME).");
    std::string name, error;
    if (!engine::plugins().load(f.objects[0].toString(), &name, &error)) return c.fail(error);
    c.result = lang::Value(std::vector<std::string>{name});
    return true;
}

bool unloadPlugin(Invocation& c)
{
    Flags f;
    if (!readFlags(c, {}, f)) return false;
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

// file -new [-f]: a new, empty scene. Not undoable: both queues are emptied.
bool file(Invocation& c)
{
    Flags f;
    if (!readFlags(c, {{"new", "newFile", 0}, {"f", "force", 0}}, f)) return false;
    if (!f.has("newFile")) return c.fail("This host's file command knows -new (with -f).");
    if (!f.objects.empty()) return c.fail("-new takes no file name.");
    engine::newScene();
    c.result = lang::Value(std::string("untitled"));
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("files", {
    {"loadPlugin", loadPlugin},
    {"unloadPlugin", unloadPlugin},
    {"file", file},
});

}  // namespace

}  // namespace hevra::commands
