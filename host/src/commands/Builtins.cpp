/*
 * Turns a command's raw arguments into flags and objects, using the syntax the command declared,
 * and gives built-ins shared conversions and scene lookups. readFlags sorts each argument into
 * Flags: declared flags with their values per use, -q and -e as booleans, and everything else as
 * objects. Flags::value then reads the last use of a flag. Each helper that can refuse reports a
 * message through c.fail and returns what c.fail returns, so callers can write return helper(...).
 */
#include "commands/Builtins.h"

#include <hevra/HFnData.h>

namespace hevra::commands {

const lang::Value& Flags::value(const std::string& longName, size_t i) const
{
    static const lang::Value none;
    auto it = uses.find(longName);
    // A flag that was not given, or an index past the last use's values (as for a flag that took
    // none in a query), yields a shared empty Value instead of failing.
    if (it == uses.end() || it->second.empty() || i >= it->second.back().size()) return none;
    return it->second.back()[i];
}

namespace {

// Where a person finds the flags of the command.
std::string flagsAreTold(const Invocation& c)
{
    return " \"help " + c.name + "\" lists the flags.";
}

void addObject(const lang::Value& v, Flags& out)
{
    if (v.isArray()) {
        // Array objects are spread into their elements, and none values are dropped.
        for (size_t k = 0; k < v.arraySize(); ++k) out.objects.push_back(v.element(k));
    } else if (!v.isNone()) {
        out.objects.push_back(v);
    }
}

bool isQueryFlag(const std::string& text)
{
    return text == "-q" || text == "-query";
}

}  // namespace

bool failUnknownFlag(Invocation& c, const std::string& text)
{
    return c.fail("Invalid flag: " + text + "." + flagsAreTold(c));
}

bool failMissingValues(Invocation& c, const std::string& text, const std::string& longName, size_t count)
{
    // With count 1 and text "-h", the full message is: Flag -height needs 1 value. "help meshCube"
    // lists the flags (-h is -height). The note goes in before the final period.
    std::string out = "Flag -" + longName + " needs " + std::to_string(count) + (count == 1 ? " value." : " values.");
    out += flagsAreTold(c);
    // "meshCube -h" asks for -height, not for help.
    if (text != "-" + longName) out.insert(out.size() - 1, " (" + text + " is -" + longName + ")");
    return c.fail(out);
}

const FlagSyntax* declaredFlag(const Invocation& c, const std::string& text)
{
    if (!c.syntax || text.size() < 2 || text[0] != '-') return nullptr;
    return c.syntax->find(text.substr(1));
}

bool readFlags(Invocation& c, Flags& out)
{
    static const CommandSyntax none;
    // A command without a declared syntax is read against an empty, default CommandSyntax.
    const CommandSyntax& syntax = c.syntax ? *c.syntax : none;
    const auto& args = c.args;
    // In a query a flag names what is read: known before any flag is read.
    bool query = false;
    // Because of this pre-scan, flags given before -q obey query rules too: in "cmd -w -q", -w is
    // checked as a queried flag.
    if (syntax.query)
        for (const lang::Arg& a : args) query = query || (a.isFlag && isQueryFlag(a.value.stringValue()));
    for (size_t i = 0; i < args.size(); ++i) {
        const lang::Arg& a = args[i];
        if (!a.isFlag) {
            addObject(a.value, out);
            continue;
        }
        const std::string text = a.value.stringValue();
        if (syntax.query && isQueryFlag(text)) {
            out.query = true;
            continue;
        }
        if (syntax.edit && (text == "-e" || text == "-edit")) {
            out.edit = true;
            continue;
        }
        const FlagSyntax* known = syntax.find(text.substr(1));
        if (!known) return failUnknownFlag(c, text);
        if (query && !known->queried())
            return c.fail("Flag -" + known->longName + " cannot be queried." + flagsAreTold(c));
        if (!query && !known->outsideQuery())
            return c.fail("Flag -" + known->longName + " goes with -q." + flagsAreTold(c));
        // In a query a flag takes values only when declared with kQueryArgs; everywhere else it
        // takes argCount() values.
        const size_t count = query && !(known->use & engine::kQueryArgs) ? 0 : known->argCount();
        std::vector<lang::Value> values;
        for (size_t k = 0; k < count; ++k) {
            // A flag value may not be another flag: if -w needs one value, "-w -h 2" fails for -w.
            if (i + 1 >= args.size() || args[i + 1].isFlag) return failMissingValues(c, text, known->longName, count);
            values.push_back(args[++i].value);
        }
        // Each use is kept, so a repeated flag shows up several times in both uses and order.
        out.uses[known->longName].push_back(std::move(values));
        out.order.push_back(known->longName);
    }
    return true;
}

bool toInt(Invocation& c, const lang::Value& v, const std::string& what, int& out)
{
    if (v.toInt(out)) return true;
    return c.fail(what + " must be a whole number, not \"" + v.toString() + "\".");
}

bool toNumber(Invocation& c, const lang::Value& v, const std::string& what, double& out)
{
    if (v.toNumber(out)) return true;
    return c.fail(what + " must be a number, not \"" + v.toString() + "\".");
}

bool toBool(Invocation& c, const lang::Value& v, const std::string& what, bool& out)
{
    if (v.toBool(out)) return true;
    return c.fail(what + " must be true or false, not \"" + v.toString() + "\".");
}

bool checkFaces(Invocation& c, long long faces)
{
    // Exactly kMaxMeshFaces faces is still allowed.
    if (faces > kMaxMeshFaces)
        return c.fail("The mesh would have " + std::to_string(faces) + " faces; at most " +
                      std::to_string(kMaxMeshFaces) + " are made.");
    return true;
}

scene::Scene& activeScene()
{
    return scene::Scene::active();
}

bool findNode(Invocation& c, const std::string& name, scene::Node*& node)
{
    node = activeScene().findNode(name);
    if (!node) return c.fail("No object matches name: " + name);
    return true;
}

bool findPlug(Invocation& c, const std::string& name, scene::PlugRef& plug)
{
    std::string error;
    if (!activeScene().findPlug(name, &plug, &error)) return c.fail(error);
    return true;
}

}  // namespace hevra::commands
