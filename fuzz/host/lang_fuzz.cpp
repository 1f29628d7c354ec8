// Runs arbitrary bytes as command text through the language alone (parser
// and interpreter) against a small host that answers every name, runs text
// nested for `evalText` and refuses `fail`. Every run must end with a result
// or an error: deep nesting, huge numbers and values, unterminated text and
// endless recursion are errors, never crashes or unbounded hangs.
#include "lang/Interpreter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace hevra::lang;

class FuzzHost : public CommandHost {
public:
    Interpreter* interp = nullptr;

    CallStatus call(const std::string& name, const std::vector<Arg>& args, Value& result, std::string& error) override
    {
        if (name == "fail") {
            error = "fail: it failed.";
            return CallStatus::Error;
        }
        if (name == "nothere") return CallStatus::Unknown;
        if (name == "evalText" && args.size() == 1 && interp) {
            // A command that runs text, as the host's own do.
            Outcome out = interp->run(args[0].value.toString(), "nested");
            if (!out.ok) {
                error = out.message;
                return CallStatus::Error;
            }
            result = out.result;
            return CallStatus::Ok;
        }
        // Anything else echoes its single argument, or all of them as text.
        if (args.size() == 1) {
            result = args[0].value;
        } else if (!args.empty()) {
            std::vector<std::string> all;
            for (const Arg& a : args) all.push_back(a.value.toString());
            result = Value(all);
        }
        return CallStatus::Ok;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHost host;
    Interpreter interp(host);
    host.interp = &interp;
    interp.setStepLimit(20000);
    interp.setMemoryLimit(std::size_t(256) << 20);
    std::string text(reinterpret_cast<const char*>(data), size);
    Outcome out = interp.run(text, "fuzz");
    // An error is always located and says something.
    if (!out.ok && (out.message.empty() || out.error.empty())) __builtin_trap();
    return 0;
}
