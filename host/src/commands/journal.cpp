// Built-in command of the command journal: commandJournal.
#include "commands/Builtins.h"
#include "engine/CommandDoor.h"

namespace hevra::commands {

namespace {

// commandJournal [-prefix TEXT] [-clear]: the texts run so far (also those
// run by commands, such as the text a plug-in command hands to the host),
// oldest first, those starting with TEXT when given; -clear empties the
// journal first and gives nothing. Changes nothing in the scene.
const CommandSyntax kCommandJournal{"gives the command texts run so far, oldest first (those commands ran too)",
                                    "[flags]",
                                    {
                                        {"p", "prefix", "string", "only the texts that start with this"},
                                        {"cl", "clear", "", "empties the journal (and gives nothing)"},
                                    }};

bool commandJournal(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.objects.empty()) return c.fail("Unexpected argument \"" + f.objects[0].toString() + "\".");
    std::vector<std::string> texts;
    if (f.has("clear")) {
        engine::clearJournal();
    } else {
        const std::string prefix = f.has("prefix") ? f.text("prefix") : std::string();
        for (const engine::JournalEntry& e : engine::journal())
            if (e.text.compare(0, prefix.size(), prefix) == 0) texts.push_back(e.text);
    }
    c.result = lang::Value(texts);
    return true;
}

[[maybe_unused]] const bool registered =
    engine::addBuiltins("journal", {
                                       {"commandJournal", commandJournal, kCommandJournal},
                                   });

}  // namespace

}  // namespace hevra::commands
