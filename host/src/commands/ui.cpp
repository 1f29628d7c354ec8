// Built-in commands of the user interface, as a host without windows has
// them: print, optionVar, refresh, and the window and control commands,
// whose existence queries answer 0.
#include "commands/Builtins.h"

namespace hevra::commands {

namespace {

// print VALUE: arrays one element a line.
const CommandSyntax kPrint{"writes a value to the output, an array one element a line", "VALUE", {}};

bool print(Invocation& c)
{
    if (c.args.size() != 1 || c.args[0].isFlag) return c.fail("Give one value to print.");
    const lang::Value& v = c.args[0].value;
    if (v.isArray()) {
        std::string out;
        for (size_t i = 0; i < v.arraySize(); ++i) out += v.element(i).toString() + "\n";
        engine::writeOutput(out);
    } else {
        engine::writeOutput(v.toString());
    }
    return true;
}

// optionVar -iv NAME INT | -fv NAME FLOAT | -sv NAME TEXT | -q NAME |
// -exists NAME | -remove NAME, any number of them, in order. The result is
// that of the last query (0 for a variable that does not exist).
const CommandSyntax kOptionVar{
    "sets, reads and removes option variables, in the order given; gives the last answer",
    "[flags]",
    {
        {"iv", "intValue", "string int", "sets a variable to a whole number", engine::kCreate | engine::kMulti},
        {"fv", "floatValue", "string float", "sets a variable to a number", engine::kCreate | engine::kMulti},
        {"sv", "stringValue", "string string", "sets a variable to a text", engine::kCreate | engine::kMulti},
        {"q", "query", "string", "a variable's value (0 when there is none)", engine::kCreate | engine::kMulti},
        {"ex", "exists", "string", "1 when the variable exists, else 0", engine::kCreate | engine::kMulti},
        {"rm", "remove", "string", "removes a variable", engine::kCreate | engine::kMulti},
    }};

bool optionVar(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.order.empty()) return c.fail("Use -iv, -fv, -sv, -q, -exists or -remove.");
    if (!f.objects.empty()) return c.fail("Unexpected \"" + f.objects[0].toString() + "\".");
    // Checked first, so that a bad value changes nothing.
    std::map<std::string, size_t> seen;
    std::vector<std::pair<std::string, const std::vector<lang::Value>*>> steps;
    for (const std::string& flag : f.order) steps.emplace_back(flag, &f.uses.at(flag)[seen[flag]++]);
    std::vector<lang::Value> converted;
    for (auto& [flag, values] : steps) {
        const lang::Value& v = values->size() > 1 ? (*values)[1] : (*values)[0];
        if (flag == "intValue") {
            int i;
            if (!toInt(c, v, "The -iv value", i)) return false;
            converted.emplace_back(i);
        } else if (flag == "floatValue") {
            double d;
            if (!toNumber(c, v, "The -fv value", d)) return false;
            converted.emplace_back(d);
        } else if (flag == "stringValue") {
            converted.emplace_back(v.toString());
        } else {
            converted.emplace_back();
        }
    }
    engine::OptionVars& vars = engine::optionVars();
    for (size_t k = 0; k < steps.size(); ++k) {
        const std::string& flag = steps[k].first;
        std::string name = (*steps[k].second)[0].toString();
        if (flag == "intValue" || flag == "floatValue" || flag == "stringValue") {
            vars.set(name, converted[k]);
        } else if (flag == "query") {
            lang::Value* v = vars.find(name);
            c.result = v ? *v : lang::Value(0);
        } else if (flag == "exists") {
            c.result = lang::Value(vars.find(name) ? 1 : 0);
        } else if (flag == "remove") {
            vars.remove(name);
        }
    }
    return true;
}

const CommandSyntax kRefresh{"redraws the views: accepted, does nothing here", "", {}};

bool refresh(Invocation&)
{
    return true;
}

// window and controls: "-exists NAME" (and "-q -exists NAME") answer 0; any
// other use is refused, as no window can be made here.
const CommandSyntax kWindowQuery{
    "a window or control: this host has none, so only the existence query is answered (0)",
    "-ex NAME\n-q -ex NAME",
    {
        {"ex", "exists", "", "0: no window or control exists here", engine::kCreate | engine::kQuery},
    },
    true};

bool windowQuery(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f) || !f.has("exists")) {
        if (!c.error.empty()) return false;
        return c.fail("This host has no windows (only the -exists query is answered).");
    }
    if (f.objects.size() != 1) return c.fail("Name one object for -exists.");
    c.result = lang::Value(0);
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("ui", {
                                                                       {"print", print, kPrint},
                                                                       {"optionVar", optionVar, kOptionVar},
                                                                       {"refresh", refresh, kRefresh},
                                                                       {"window", windowQuery, kWindowQuery},
                                                                       {"checkBox", windowQuery, kWindowQuery},
                                                                       {"floatSlider", windowQuery, kWindowQuery},
                                                                       {"floatSliderGrp", windowQuery, kWindowQuery},
                                                                       {"intSliderGrp", windowQuery, kWindowQuery},
                                                                       {"radioButtonGrp", windowQuery, kWindowQuery},
                                                                   });

}  // namespace

}  // namespace hevra::commands
