// What the host can tell a person about its commands and plug-ins: the
// `help` command (help.cpp) and the line `loadPlugin` says.
#pragma once

#include <string>

namespace hevra::engine {
class PluginRecord;
}

namespace hevra::commands {

// What a loaded plug-in registered, in one line: "commands a, b; nodes c;
// file translator KVX" ("nothing" when it registered nothing).
std::string pluginAdditions(const engine::PluginRecord& plugin);

}  // namespace hevra::commands
