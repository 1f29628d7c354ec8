// What `help NAME` must show of any command: every flag it declared on a
// line of its own by its short and long name, or "no flags". Run over the
// whole command registry of a test program (the engine's tests, the Qt
// host's), so a command added without its syntax is caught where it is
// registered.
#pragma once

#include "engine/Commands.h"
#include "engine/Plugins.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hevra::testing {

// The flags a command declared (a built-in's table, what the host derives
// for a plug-in command, a plug-in's HSyntax); false when it declared none.
inline bool declaredFlags(const engine::CommandRegistration& reg,
                          std::vector<std::pair<std::string, std::string>>& out)
{
    if (reg.declared || reg.describe) {
        const engine::CommandSyntax syntax = reg.declared ? *reg.declared : reg.describe();
        for (const engine::FlagSyntax& f : syntax.flags) out.emplace_back(f.shortName, f.longName);
        return true;
    }
    if (!reg.syntaxFunction) return false;
    for (const HSyntax::Flag& f : reg.syntax.flags()) out.emplace_back(f.shortName, f.longName);
    return true;
}

// Checks `help NAME` (what `help` gives for a name) of every registered
// command; gives how many commands declared their syntax. Every command
// declares it, but those of the host's own test plug-ins may not.
inline size_t expectEveryCommandListsItsFlags(const std::function<std::string(const std::string&)>& help)
{
    size_t commands = 0;
    for (const std::string& name : engine::commandNames()) {
        const engine::CommandRegistration* reg = engine::findCommand(name);
        EXPECT_NE(reg, nullptr) << name;
        if (!reg) continue;
        std::vector<std::pair<std::string, std::string>> flags;
        if (!declaredFlags(*reg, flags)) {
            EXPECT_NE(reg->plugin, nullptr) << name;
            if (reg->plugin) {
                EXPECT_EQ(reg->plugin->path.rfind(HEVRA_TESTPLUGINS_DIR, 0), 0u) << name;
            }
            continue;
        }
        ++commands;
        const std::string says = help(name);
        if (flags.empty()) {
            EXPECT_NE(says.find("\nno flags\n"), std::string::npos) << says;
        }
        for (const auto& [shortName, longName] : flags) {
            const size_t at = says.find("\n  -" + shortName + " ");
            EXPECT_NE(at, std::string::npos) << name << ": -" << shortName << " in\n" << says;
            if (at == std::string::npos) continue;
            const std::string line = says.substr(at + 1, says.find('\n', at + 1) - at - 1);
            EXPECT_NE(line.find(" -" + longName), std::string::npos) << name << ": " << line;
        }
    }
    return commands;
}

}  // namespace hevra::testing
