/*
 * Owns every command registration in a process-wide registry. The unique_ptr vector keeps the
 * registrations alive and the map finds them by name. Built-ins are added in bulk by addBuiltins
 * from static initializers. Plug-in commands and plug-in built-ins go through
 * addPluginRegistration and are also listed in their plug-in's record, so the plug-in can
 * deregister them later.
 */
#include "engine/Commands.h"

#include "engine/PluginRecord.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace hevra::engine {

namespace {

struct Registry {
    std::vector<std::unique_ptr<CommandRegistration>> commands;
    std::map<std::string, CommandRegistration*> byName;
};

Registry& registry()
{
    // Built on first use and never freed, so static registrations in other files can reach it
    // whatever order they run in.
    static Registry* r = new Registry;  // lives as long as the process
    return *r;
}

// Shared by both plug-in registration kinds. It refuses an empty name, and a registration with
// neither a creator nor a built-in function. A name that is already taken fails and the message
// names its owner. The syntax function is called once, here.
HStatus addPluginRegistration(PluginRecord* plugin, const std::string& name, HCreatorFunction creator,
                              HCreateSyntaxFunction syntaxFunction, BuiltinFunction builtin,
                              const CommandSyntax* declared, std::string* error)
{
    Registry& s = registry();
    auto fail = [&](HStatus st, const std::string& text) {
        if (error) *error = "Cannot register command \"" + name + "\": " + text;
        return st;
    };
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
    reg->declared = declared;
    reg->plugin = plugin;
    if (syntaxFunction) reg->syntax = syntaxFunction();
    s.byName[name] = reg.get();
    s.commands.push_back(std::move(reg));
    // The plug-in's own list of names is what lets it find its commands when it deregisters them.
    if (plugin) plugin->commands.push_back(name);
    return HStatus::statusSuccess;
}

}  // namespace

// ---------------------------------------------------------------------------
// Invocation

bool Invocation::fail(const std::string& message)
{
    // Example: name "delete" and message "nothing selected" give "delete: nothing selected".
    error = name + ": " + message;
    return false;
}

// ---------------------------------------------------------------------------
// Registry

bool addBuiltins(const char* area, std::initializer_list<BuiltinDefinition> commands)
{
    Registry& s = registry();
    for (const BuiltinDefinition& d : commands) {
        // A duplicate keeps the first registration, whoever made it, and only reports the second
        // one.
        if (s.byName.count(d.name)) {
            std::fprintf(stderr, "hevra: built-in command \"%s\" of area %s is registered twice\n", d.name, area);
            continue;
        }
        auto reg = std::make_unique<CommandRegistration>();
        reg->name = d.name;
        reg->area = area;
        reg->builtin = d.function;
        reg->declared = &d.syntax;
        s.byName[reg->name] = reg.get();
        s.commands.push_back(std::move(reg));
    }
    return true;
}

const CommandRegistration* findCommand(const std::string& name)
{
    return registrationToRun(name);
}

CommandRegistration* registrationToRun(const std::string& name)
{
    auto it = registry().byName.find(name);
    return it == registry().byName.end() ? nullptr : it->second;
}

std::vector<std::string> commandNames()
{
    std::vector<std::string> out;
    // The map is ordered by name, so the names come back sorted.
    for (auto& [name, reg] : registry().byName) out.push_back(name);
    return out;
}

HStatus registerPluginCommand(PluginRecord* plugin, const std::string& name, HCreatorFunction creator,
                              HCreateSyntaxFunction syntaxFunction, std::string* error)
{
    return addPluginRegistration(plugin, name, creator, syntaxFunction, nullptr, nullptr, error);
}

HStatus registerPluginBuiltin(PluginRecord* plugin, const std::string& name, BuiltinFunction function,
                              const CommandSyntax& syntax, std::string* error)
{
    return addPluginRegistration(plugin, name, nullptr, nullptr, function, &syntax, error);
}

bool describePluginCommand(const std::string& name, std::function<CommandSyntax()> describe)
{
    CommandRegistration* reg = registrationToRun(name);
    // Built-ins and unknown names return false and change nothing.
    if (!reg || !reg->plugin) return false;
    reg->describe = std::move(describe);
    return true;
}

HStatus deregisterPluginCommand(PluginRecord* plugin, const std::string& name, std::string* error)
{
    Registry& s = registry();
    auto it = s.byName.find(name);
    // Refused when the name is not registered, when another owner registered it, or when no
    // plug-in is given.
    if (it == s.byName.end() || it->second->plugin != plugin || !plugin) {
        if (error)
            *error = "Cannot deregister command \"" + name +
                     "\": " + (plugin ? "plug-in \"" + plugin->name + "\" did not register it." : "no plug-in.");
        return HStatus::statusInvalidParameter;
    }
    CommandRegistration* reg = it->second;
    // running counts executions under way (RunningCommand raises it), so a command cannot be
    // removed from under itself.
    if (reg->running) {
        if (error) *error = "Cannot deregister command \"" + name + "\" while it runs.";
        return HStatus::statusFailure;
    }
    s.byName.erase(it);
    auto& mine = plugin->commands;
    mine.erase(std::remove(mine.begin(), mine.end(), name), mine.end());
    // Erasing from the vector destroys the registration. This comes last, after the map and the
    // plug-in's list no longer refer to it.
    s.commands.erase(std::find_if(s.commands.begin(), s.commands.end(), [&](auto& r) { return r.get() == reg; }));
    return HStatus::statusSuccess;
}

}  // namespace hevra::engine
