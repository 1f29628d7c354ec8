// The plug-in loader: opens plug-in libraries, checks their API version,
// runs their entry points and keeps what each one registered, so that
// unloading removes all of it.
#pragma once

#include "engine/PluginRecord.h"

#include <hevra/HPxNode.h>
#include <hevra/HStatus.h>

#include <memory>
#include <string>
#include <vector>

namespace hevra::engine {

class PluginLoader {
public:
    PluginLoader();

    // The host's API version; plug-ins built for a newer one are refused.
    static constexpr long long kHostApiVersion = 20180000;

    // Loads by path (anything with a "/") or by name on the plug-in path
    // ("rindPattern" finds rindPattern.so). The plug-in's name is its file
    // name without ".so".
    HStatus load(const std::string& nameOrPath, std::string* loadedName = nullptr, std::string* error = nullptr);
    // Refused while nodes of the plug-in's types exist, and when its
    // uninitializePlugin fails (it stays loaded then).
    HStatus unload(const std::string& name, std::string* error = nullptr);
    // Unloads every plug-in, last loaded first; stops at the first refusal.
    HStatus unloadAll(std::string* error = nullptr);

    bool isLoaded(const std::string& name) const { return find(name) != nullptr; }
    std::vector<std::string> loaded() const;
    PluginRecord* find(const std::string& name) const;

    void setSearchPath(std::vector<std::string> directories) { m_path = std::move(directories); }
    const std::vector<std::string>& searchPath() const { return m_path; }
    // The file a name or path stands for.
    HStatus resolve(const std::string& nameOrPath, std::string& path, std::string& name, std::string* error) const;

private:
    std::vector<std::shared_ptr<PluginRecord>> m_plugins;
    std::vector<std::string> m_path;
};

PluginLoader& plugins();

// What a plug-in registers with other parts of the host (file translators)
// is taken back through a remover those parts add once: when
// a plug-in unloads (or its initializePlugin fails), each remover is called
// with it after its uninitializePlugin ran, removes whatever the plug-in
// left registered there and logs each removal like the loader logs the
// node types and commands it removes.
using PluginRemover = void (*)(PluginRecord* plugin);
bool addPluginRemover(PluginRemover remover);
// Called with a plug-in about to unload, before its uninitializePlugin runs
// (its tool stops being current); returns true (for static registration).
bool addPluginLeaver(PluginRemover leaver);

// Registers a node type: checks name and id, runs the initializer once with
// the type current (so that HPxNode::addAttribute and attributeAffects work
// on it), lays the type out. `plugin` null registers a type of the host's
// own. On failure nothing stays registered and `error` says why.
HStatus registerNodeType(PluginRecord* plugin, const std::string& typeName, unsigned int typeId,
                         HCreatorFunction creator, HInitializeFunction initializer, int kind,
                         const std::string& classification, std::string* error);
// Deregisters a command of the plug-in (Commands.h), its entries in the undo
// and redo queues dropped first. Refused, with nothing dropped, when the
// plug-in did not register it or while it runs.
HStatus deregisterCommandOf(PluginRecord* plugin, const std::string& name, std::string* error);

// Removes a type of the host's own (refused while nodes of it exist).
HStatus deregisterBuiltinType(const std::string& typeName, std::string* error = nullptr);

// Whether `path` is a shared object the system loader of this machine can
// take whole, checked before the loader sees it: the ELF magic, the class
// (32 or 64 bit), byte order and version of this build, the type (a shared
// object), the machine, and that the program headers, the bytes of every
// segment they declare, the section headers and the bytes of every section
// lie within the file. "" when it is; otherwise why not, for an error.
std::string checkSharedObject(const std::string& path);

// Turns "201600" or "20180000" into 20160000 / 20180000; -1 when it is not a version.
long long parseApiVersion(const std::string& text);

}  // namespace hevra::engine
