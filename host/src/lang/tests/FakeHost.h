// A command host for the language tests: records every call and answers a
// few commands the way the real host would.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lang/Interpreter.h"

namespace hevra::lang::testing {

struct Recorded {
    std::string name;
    std::vector<Arg> args;
};

class FakeHost : public CommandHost {
public:
    using Handler = std::function<CallStatus(const std::vector<Arg>&, Value&, std::string&)>;

    std::vector<Recorded> calls;
    std::map<std::string, Handler> handlers;
    // Names this host has no command for.
    std::set<std::string> unknown = {"nothere", "refreshCreateRenderNodeWindow", "undefinedCmd"};

    FakeHost()
    {
        // echo: its single argument, or all arguments as a string array.
        handlers["echo"] = [](const std::vector<Arg>& args, Value& result, std::string&) {
            if (args.size() == 1) {
                result = args[0].value;
            } else {
                std::vector<std::string> all;
                for (const Arg& a : args) all.push_back(a.value.toString());
                result = Value(all);
            }
            return CallStatus::Ok;
        };
        handlers["fail"] = [](const std::vector<Arg>&, Value&, std::string& error) {
            error = "fail: it failed.";
            return CallStatus::Error;
        };
        // A host without the windows answers every existence query with 0.
        handlers["window"] = [](const std::vector<Arg>&, Value& result, std::string&) {
            result = Value(0);
            return CallStatus::Ok;
        };
    }

    CallStatus call(const std::string& name, const std::vector<Arg>& args, Value& result, std::string& error) override
    {
        if (unknown.count(name)) return CallStatus::Unknown;
        calls.push_back(Recorded{name, args});
        auto it = handlers.find(name);
        if (it != handlers.end()) return it->second(args, result, error);
        return CallStatus::Ok;
    }

    // The names of the calls made, in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Recorded& c : calls) out.push_back(c.name);
        return out;
    }

    // The arguments of each call as text, flags marked with a leading '!'
    // ("!-r pCube1").
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const Recorded& c : calls) {
            std::string line = c.name;
            for (const Arg& a : c.args) {
                line += ' ';
                if (a.isFlag) line += '!';
                line += a.value.toString();
            }
            out.push_back(line);
        }
        return out;
    }

    // The calls named `name`, as lines.
    std::vector<std::string> linesOf(const std::string& name) const
    {
        std::vector<std::string> out;
        std::vector<std::string> all = lines();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == name) out.push_back(all[i]);
        return out;
    }
};

}  // namespace hevra::lang::testing
