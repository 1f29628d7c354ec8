// Helpers for the host's built-in commands (see engine/Commands.h for how a
// built-in is written and registered).
//
// Reading arguments, through the syntax the command declared
// (engine/CommandSyntax.h):
//
//     const engine::CommandSyntax kRename{..., {{"n", "name", "string", "..."}, ...}};
//
//     Flags f;
//     if (!readFlags(c, f)) return false;
//     if (f.has("name")) name = f.text("name");
//     for (const lang::Value& object : f.objects) ...
//
// Every flag is known by its short and long name; a flag given that the
// command does not declare, one without its values, or one given where the
// syntax says it does not go (a flag that is not read in a query, after -q)
// fails the command with a clear error that says where the flags are told.
// With a query or edit form, -q (-query) and -e (-edit) set f.query and
// f.edit; in a query a flag takes its values only when its syntax says so.
// Flags may be given more than once (f.uses; the last use counts unless the
// flag is declared multi-use). Values that are not flags or flag values are
// the objects, in order, arrays spread out.
#pragma once

#include "engine/Engine.h"
#include "scene/Edit.h"
#include "scene/Scene.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hevra::commands {

using engine::CommandSyntax;
using engine::FlagSyntax;
using engine::Invocation;

struct Flags {
    // Per long name, each use's values.
    std::map<std::string, std::vector<std::vector<lang::Value>>> uses;
    // Flags in the order they were given (long names).
    std::vector<std::string> order;
    std::vector<lang::Value> objects;
    bool query = false;  // -q (-query) was given to a command with a query form
    bool edit = false;   // -e (-edit) was given to a command with an edit form

    bool has(const std::string& longName) const { return uses.count(longName) != 0; }
    // Value i of the last use of the flag.
    const lang::Value& value(const std::string& longName, size_t i = 0) const;
    std::string text(const std::string& longName, size_t i = 0) const { return value(longName, i).toString(); }
};

bool readFlags(Invocation& c, Flags& out);

// The flag a text stands for in the command's declared syntax ("-w" or
// "-width"), or null; for commands that read their arguments themselves.
const engine::FlagSyntax* declaredFlag(const Invocation& c, const std::string& text);
// The refusals of a flag, with where the flags are told: "Invalid flag: -x.
// "help NAME" lists the flags." and "Flag -width needs 1 value. ...".
bool failUnknownFlag(Invocation& c, const std::string& text);
bool failMissingValues(Invocation& c, const std::string& text, const std::string& longName, size_t count);

// Conversions that fail the command with "<what> must be ..." errors.
bool toInt(Invocation& c, const lang::Value& v, const std::string& what, int& out);
bool toNumber(Invocation& c, const lang::Value& v, const std::string& what, double& out);
bool toBool(Invocation& c, const lang::Value& v, const std::string& what, bool& out);

// The most faces a mesh-making command makes: a bigger one fails the command
// ("The mesh would have N faces; at most 4000000 are made.").
constexpr long long kMaxMeshFaces = 4000000;
bool checkFaces(Invocation& c, long long faces);

// Scene lookups that fail the command with the scene's error.
scene::Scene& activeScene();
bool findNode(Invocation& c, const std::string& name, scene::Node*& node);
bool findPlug(Invocation& c, const std::string& name, scene::PlugRef& plug);

}  // namespace hevra::commands
