// help [NAME]: the commands there are, and what one command, plug-in or
// node type is.
//
//   help         the commands, grouped: the host's own by area, then each
//                loaded plug-in's (with the nodes it registered), then the
//                plug-ins on the plug-in path that are not loaded
//   help NAME    a command: who registered it, what it does, how it is
//                written, its flags (short and long name, the types of
//                their arguments, where each goes, what it does) and its
//                query and edit forms, from the syntax it declared (a
//                built-in's table, a plug-in's HSyntax, or what the host
//                derives: the internal framework's flags are its node's
//                attributes); a plug-in: what it registered (or that it is
//                not loaded); a node type: the plug-in that registered it
//
// The text is printed as `print` prints; the command returns nothing. An
// unknown NAME fails the command with the names near it.
#include "commands/Help.h"

#include "base/text.h"
#include "commands/Builtins.h"
#include "engine/Plugins.h"
#include "engine/Tools.h"
#include "engine/Translators.h"
#include "scene/NodeType.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace hevra::commands {

namespace {

std::string joined(const std::vector<std::string>& names, const char* separator = ", ")
{
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : separator) + n;
    return out;
}

// "node treeBark", "nodes a, b".
std::string counted(const char* one, const char* many, const std::vector<std::string>& names)
{
    return std::string(names.size() == 1 ? one : many) + " " + joined(names);
}

// A text in lines of at most 100 columns, broken at spaces; the lines after
// the first indented by four spaces.
std::string wrapped(const std::string& text)
{
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start + 1);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);  // with the space before it
        if (line.size() + word.size() > 100 && line.find_first_not_of(' ') != std::string::npos) {
            out += line + "\n";
            line = "   ";
        }
        line += word;
        start = end;
    }
    return out + line + "\n";
}

engine::PluginRecord* pluginOfType(const scene::NodeType& type)
{
    return static_cast<engine::PluginRecord*>(type.plugin);
}

// Plug-in files on the plug-in path whose plug-ins are not loaded, by name.
std::vector<std::string> pluginsNotLoaded()
{
    std::vector<std::string> names;
    for (const std::string& entry : engine::plugins().searchPath()) {
        const std::string dir = entry.empty() ? "." : entry;  // as loadPlugin reads the path
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        while (dirent* e = ::readdir(d)) {
            std::string file = e->d_name;
            if (file.size() <= 3 || file.compare(file.size() - 3, 3, ".so") != 0) continue;
            struct stat st;
            if (::stat((dir + "/" + file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            std::string name = file.substr(0, file.size() - 3);
            if (!engine::plugins().isLoaded(name)) names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::string overview()
{
    std::map<std::string, std::vector<std::string>> builtins;  // by area
    for (const std::string& name : engine::commandNames()) {
        const engine::CommandRegistration* reg = engine::findCommand(name);
        if (reg && !reg->plugin) builtins[reg->area].push_back(name);
    }
    std::string out = "Commands (help NAME says more of a command, plug-in or node type):\n";
    for (const auto& [area, names] : builtins) out += wrapped("built-in, " + area + ": " + joined(names));
    for (const std::string& name : engine::plugins().loaded())
        out += wrapped("plug-in " + name + ": " + pluginAdditions(*engine::plugins().find(name)));
    std::vector<std::string> others = pluginsNotLoaded();
    if (!others.empty()) out += wrapped("Plug-ins not loaded (loadPlugin NAME): " + joined(others));
    return out;
}

const char* argumentType(HSyntax::ArgType type)
{
    switch (type) {
        case HSyntax::argBoolean:
            return "bool";
        case HSyntax::argLong:
            return "int";
        case HSyntax::argUnsigned:
            return "unsigned";
        case HSyntax::argDouble:
            return "float";
        case HSyntax::argDistance:
            return "distance";
        case HSyntax::argAngle:
            return "angle";
        case HSyntax::argTime:
            return "time";
        case HSyntax::argString:
            return "string";
        case HSyntax::argSelectionItem:
            return "object";
        default:
            return "?";
    }
}

// The syntax a plug-in declared through the SDK: its flags and their
// argument types.
CommandSyntax fromSdk(const HSyntax& syntax)
{
    CommandSyntax out;
    out.query = syntax.canQuery();
    out.edit = syntax.canEdit();
    for (const HSyntax::Flag& f : syntax.flags()) {
        std::vector<std::string> types;
        for (HSyntax::ArgType t : f.args) types.push_back(argumentType(t));
        // A flag named -help is taken to print the command's own help.
        out.flags.push_back(
            {f.shortName, f.longName, joined(types, " "), f.longName == "help" ? "the command's own help text" : ""});
    }
    return out;
}

std::string padded(const std::string& text, size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// A flag's argument types as a person reads them: three or more of a kind
// in a row counted ("float float float float" is "4 floats"; "int float
// float float" is "int, 3 floats").
std::string typesText(const std::string& args)
{
    std::istringstream in(args);
    std::vector<std::pair<std::string, int>> runs;
    for (std::string t; in >> t;) {
        if (!runs.empty() && runs.back().first == t)
            ++runs.back().second;
        else
            runs.emplace_back(t, 1);
    }
    bool counted = false;
    for (const auto& run : runs) counted = counted || run.second > 2;
    std::vector<std::string> parts;
    for (const auto& [type, n] : runs) {
        if (n > 2) {
            parts.push_back(std::to_string(n) + " " + type + "s");
        } else {
            for (int k = 0; k < n; ++k) parts.push_back(type);
        }
    }
    return joined(parts, counted ? ", " : " ");
}

// Where a flag goes, as letters: C plain form, E with -e, Q with -q, M
// repeatable.
std::string usesOf(const FlagSyntax& f)
{
    std::string out;
    if (f.use & engine::kCreate) out += "C";
    if (f.use & engine::kEdit) out += out.empty() ? "E" : " E";
    if (f.queried()) out += out.empty() ? "Q" : " Q";
    if (f.use & engine::kMulti) out += out.empty() ? "M" : " M";
    return out;
}

// One line a flag: short name, long name, argument types (none for a flag
// without arguments), where it goes (when a flag goes elsewhere than the
// plain form, or repeats) and what it does, in columns; what it does is
// broken at 100 columns and goes on under itself.
std::string flagTable(const std::vector<FlagSyntax>& flags)
{
    size_t shortWidth = 0, longWidth = 0, typeWidth = 0, useWidth = 0;
    bool uses = false;
    for (const FlagSyntax& f : flags) {
        shortWidth = std::max(shortWidth, f.shortName.size() + 1);
        longWidth = std::max(longWidth, f.longName.size() + 1);
        typeWidth = std::max(typeWidth, typesText(f.args).size());
        useWidth = std::max(useWidth, usesOf(f).size());
        uses = uses || f.use != engine::kCreate;
    }
    std::string out, letters;
    for (const FlagSyntax& f : flags) {
        std::string line = "  " + padded("-" + f.shortName, shortWidth) + "  " + padded("-" + f.longName, longWidth);
        if (typeWidth > 0) line += "  " + padded(typesText(f.args), typeWidth);
        if (uses) line += "  " + padded(usesOf(f), useWidth);
        const size_t wordsAt = line.size() + 2;
        std::string words = f.words;
        while (!words.empty()) {
            const size_t room = wordsAt < 100 ? 100 - wordsAt : 0;
            size_t cut = words.size();
            if (cut > room) {
                cut = words.rfind(' ', room);
                if (cut == std::string::npos || cut == 0) cut = words.find(' ');
                if (cut == std::string::npos) cut = words.size();
            }
            line = padded(line, wordsAt) + words.substr(0, cut);
            words = cut < words.size() ? words.substr(cut + 1) : std::string();
            if (!words.empty()) {
                out += line + "\n";
                line.clear();
            }
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
        for (char l : usesOf(f))
            if (l != ' ' && letters.find(l) == std::string::npos) letters += l;
    }
    if (uses) {
        std::vector<std::string> legend;
        for (const auto& [letter, meaning] : {std::pair<char, const char*>{'C', "in the plain form"},
                                              {'E', "with -e (-edit)"},
                                              {'Q', "with -q (-query)"},
                                              {'M', "may be repeated"}})
            if (letters.find(letter) != std::string::npos) legend.push_back(std::string(1, letter) + ": " + meaning);
        out += wrapped("  (" + joined(legend, "; ") + ")");
    }
    return out;
}

// What a command does, how it is written and its flags.
std::string describe(const std::string& name, const std::string& who, const CommandSyntax& syntax)
{
    std::string out = wrapped(name + " (" + who + ")" + (syntax.words.empty() ? "" : ": " + syntax.words));
    std::string usage = syntax.usage.empty() && !syntax.flags.empty() ? "[flags]" : syntax.usage;
    for (size_t start = 0; start <= usage.size() && !usage.empty();) {
        size_t end = usage.find('\n', start);
        if (end == std::string::npos) end = usage.size();
        out += wrapped("  " + name + " " + usage.substr(start, end - start));
        start = end + 1;
    }
    if (syntax.usage.empty() && syntax.flags.empty()) out += "  " + name + "\n";
    std::vector<std::string> forms;
    if (syntax.query) forms.push_back("-q (-query)");
    if (syntax.edit) forms.push_back("-e (-edit)");
    if (syntax.flags.empty()) return out + "no flags\n";
    out += "flags";
    out += forms.empty() ? ":\n" : "; with " + joined(forms, " or ") + ":\n";
    return out + flagTable(syntax.flags);
}

std::string aboutCommand(const engine::CommandRegistration& reg)
{
    const std::string who = reg.plugin ? "command of plug-in " + reg.plugin->name : "built-in command, " + reg.area;
    if (reg.declared) return describe(reg.name, who, *reg.declared);
    if (reg.describe) return describe(reg.name, who, reg.describe());
    if (reg.syntaxFunction) return describe(reg.name, who, fromSdk(reg.syntax));
    return reg.name + " (" + who + "): it declares no syntax; its flags are read by the command itself\n";
}

std::string aboutPlugin(const engine::PluginRecord& p)
{
    std::string out = "plug-in " + p.name + " (" + p.path;
    if (!p.vendor.empty()) out += "; " + p.vendor;
    if (!p.version.empty()) out += ", " + p.version;
    return out + "): " + pluginAdditions(p) + "\n";
}

std::string aboutNodeType(const scene::NodeType& type)
{
    engine::PluginRecord* p = pluginOfType(type);
    std::string out = "node type " + type.name + " (" + (p ? "plug-in " + p->name : std::string("built-in"));
    if (!type.classification.empty()) out += "; " + type.classification;
    return out + ")\n";
}

const CommandSyntax kHelp{
    "lists the commands by area and plug-in; with a name, says what that command (its flags), plug-in or "
    "node type is",
    "[NAME]",
    {}};

bool help(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() > 1) return c.fail("Name at most one command, plug-in or node type (help [NAME]).");
    if (f.objects.empty()) {
        engine::writeOutput(overview());
        return true;
    }
    const std::string name = f.objects[0].toString();
    std::string out;
    if (const engine::CommandRegistration* reg = engine::findCommand(name)) out += aboutCommand(*reg);
    if (const engine::PluginRecord* p = engine::plugins().find(name)) out += aboutPlugin(*p);
    if (const scene::NodeType* t = scene::registry().find(name)) out += aboutNodeType(*t);
    std::vector<std::string> notLoaded = pluginsNotLoaded();
    if (std::find(notLoaded.begin(), notLoaded.end(), name) != notLoaded.end())
        out += "plug-in " + name + ": not loaded (loadPlugin " + name + " loads it and says what it adds)\n";
    if (out.empty()) {
        std::vector<std::string> known = engine::commandNames();
        for (const std::string& p : engine::plugins().loaded()) known.push_back(p);
        for (const scene::NodeType* t : scene::registry().all()) known.push_back(t->name);
        known.insert(known.end(), notLoaded.begin(), notLoaded.end());
        std::string hint = text::didYouMean(text::nearNames(name, known));
        if (hint.empty() && !notLoaded.empty()) hint = " A plug-in not loaded may add it (help lists them).";
        return c.fail("No command, plug-in or node type is named \"" + name + "\"." + hint);
    }
    engine::writeOutput(out);
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("help", {{"help", help, kHelp}});

}  // namespace

std::string pluginAdditions(const engine::PluginRecord& p)
{
    std::vector<std::string> commands, tools, nodes;
    for (const std::string& name : p.commands) (engine::isContextCommand(name) ? tools : commands).push_back(name);
    for (const scene::NodeType* t : p.nodeTypes) nodes.push_back(t->name);
    const std::vector<std::string> translators = engine::translatorsOf(&p);
    std::vector<std::string> parts;
    if (!commands.empty()) parts.push_back(counted("command", "commands", commands));
    if (!tools.empty()) parts.push_back(counted("tool context command", "tool context commands", tools));
    if (!nodes.empty()) parts.push_back(counted("node", "nodes", nodes));
    if (!translators.empty()) parts.push_back(counted("file translator", "file translators", translators));
    return parts.empty() ? "nothing" : joined(parts, "; ");
}

}  // namespace hevra::commands
