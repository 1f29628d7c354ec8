#include "commands/Builtins.h"

#include <hevra/HFnData.h>

namespace hevra::commands {

const lang::Value& Flags::value(const std::string& longName, size_t i) const
{
    static const lang::Value none;
    auto it = uses.find(longName);
    if (it == uses.end() || it->second.empty() || i >= it->second.back().size()) return none;
    return it->second.back()[i];
}

bool readFlags(Invocation& c, std::initializer_list<FlagSpec> specs, Flags& out)
{
    const auto& args = c.args;
    for (size_t i = 0; i < args.size(); ++i) {
        const lang::Arg& a = args[i];
        if (!a.isFlag) {
            if (a.value.isArray()) {
                for (size_t k = 0; k < a.value.arraySize(); ++k) out.objects.push_back(a.value.element(k));
            } else if (!a.value.isNone()) {
                out.objects.push_back(a.value);
            }
            continue;
        }
        std::string name = a.value.stringValue().substr(1);
        const FlagSpec* known = nullptr;
        for (const FlagSpec& s : specs)
            if (name == s.shortName || name == s.longName) known = &s;
        if (!known) return c.fail("Invalid flag: -" + name);
        std::vector<lang::Value> values;
        for (int k = 0; k < known->values; ++k) {
            if (i + 1 >= args.size() || args[i + 1].isFlag)
                return c.fail("Flag -" + std::string(known->longName) + " needs " + std::to_string(known->values) +
                              (known->values == 1 ? " value." : " values."));
            values.push_back(args[++i].value);
        }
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
