// The declared syntax of a command: what it does, how it is written, its
// query and edit forms, and one entry per flag (short and long name, the
// types of its arguments, where it may be used, what it does in a few
// words).
//
// A built-in command declares one table beside its function and registers
// it with the function (engine/Commands.h); the command reads its flags
// through that table (commands/Builtins.h: readFlags) and `help NAME`
// prints it, so the two cannot tell different stories:
//
//     const CommandSyntax kCreateNode{
//         "makes a node of a type and gives its name",
//         "[flags] TYPE",
//         {
//             {"n", "name", "string", "the node's name"},
//             {"p", "parent", "name", "the DAG node to put it under"},
//         }};
//
// Argument types are words, one per argument: int, float, bool, string
// (any text), name (of a node, attribute or component), path (of a file).
// A command with a query form (-q, -query) or an edit form (-e, -edit) says
// so, and marks its flags with where they go (FlagUse).
#pragma once

#include <string>
#include <vector>

namespace hevra::engine {

// Where a flag may be used: bits of FlagSyntax::use.
enum FlagUse : unsigned {
    kCreate = 1u,     // in the plain form
    kEdit = 2u,       // with -e
    kQuery = 4u,      // with -q, alone: it names what is read
    kQueryArgs = 8u,  // with -q, followed by its arguments
    kMulti = 16u,     // may be given more than once, every use counting
};

struct FlagSyntax {
    std::string shortName, longName;  // without the '-'
    std::string args;                 // argument types, one word each ("" for none)
    std::string words;                // what the flag does
    unsigned use = kCreate;

    // How many arguments follow the flag (in a query: only with kQueryArgs).
    size_t argCount() const;
    bool queried() const { return (use & (kQuery | kQueryArgs)) != 0; }
    // The flag may be used outside a query.
    bool outsideQuery() const { return (use & (kCreate | kEdit)) != 0; }
};

struct CommandSyntax {
    std::string words;  // what the command does
    // How the command is written, after its name; one line per form
    // ("[flags] JOINT... MESH\n-q -FLAG CLUSTER"). Empty: "[flags]", or
    // nothing for a command without flags.
    std::string usage;
    std::vector<FlagSyntax> flags;
    bool query = false;  // has the form -q (-query)
    bool edit = false;   // has the form -e (-edit)

    // The flag a name stands for (short or long, without the '-'), or null.
    const FlagSyntax* find(const std::string& name) const;
};

// The types an argument of a flag may be declared with.
bool isArgumentType(const std::string& word);

}  // namespace hevra::engine
