/*
 * Implements HGlobal's SDK calls on top of the engine. Each executeCommand overload runs the text
 * through runCommand and converts the one CommandResult into the caller's type, with asText or
 * asNumber for single values or element by element for arrays. The status from running is kept,
 * and a failed conversion only turns success into failure. The other calls forward to the idle
 * queue, the message log, scene editing and text quoting, or read the environment.
 */
#include "engine/Engine.h"
#include "engine/CommandDoor.h"
#include "scene/Edit.h"
#include "scene/Hooks.h"
#include "scene/SdkAccess.h"
#include "base/text.h"

#include <hevra/HGlobal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace hevra::engine;

namespace {

HStatus run(const HString& command, bool display, bool undo, CommandResult& result)
{
    // A named test hook can force failure here, before any command runs, so the result is left as
    // the caller built it.
    if (hevra::hooks::shouldFail("HGlobal::executeCommand")) return HStatus::statusFailure;
    return runCommand(CommandRequest{command.str(), display, undo, std::string()}, result);
}

std::string asText(const CommandResult& r)
{
    switch (r.kind) {
        case CommandResult::intValue:
            return hevra::text::formatInt(r.intResult);
        case CommandResult::doubleValue:
            return hevra::text::formatDouble(r.doubleResult);
        case CommandResult::stringValue:
            return r.stringResult;
        case CommandResult::stringArray:
            // Arrays give only their first element as text, and an empty array gives an empty
            // string; kinds not listed here, none included, also give an empty string.
            return r.strings.empty() ? std::string() : r.strings.front();
        case CommandResult::intArray:
            return r.ints.empty() ? std::string() : hevra::text::formatInt(r.ints.front());
        case CommandResult::doubleArray:
            return r.doubles.empty() ? std::string() : hevra::text::formatDouble(r.doubles.front());
        default:
            return std::string();
    }
}

bool asNumber(const CommandResult& r, double& v)
{
    switch (r.kind) {
        case CommandResult::intValue:
            v = static_cast<double>(r.intResult);
            return true;
        case CommandResult::doubleValue:
            v = r.doubleResult;
            return true;
        case CommandResult::stringValue: {
            bool integer;
            long long i;
            // Only the double is used: the integer flag and the integer value that parseNumber
            // also fills are dropped, and text that does not parse fails.
            return hevra::text::parseNumber(r.stringResult, v, integer, i);
        }
        case CommandResult::intArray:
            if (r.ints.empty()) return false;
            v = static_cast<double>(r.ints.front());
            return true;
        case CommandResult::doubleArray:
            if (r.doubles.empty()) return false;
            v = r.doubles.front();
            return true;
        // A command with no result counts as the number 0, so the numeric overloads succeed with 0
        // for it.
        case CommandResult::none:
            v = 0.0;
            return true;
        // String arrays, and any kind not listed, are not read as numbers.
        default:
            return false;
    }
}

}  // namespace

HStatus HGlobal::executeCommand(const HString& command, bool display, bool undo)
{
    CommandResult r;
    return run(command, display, undo, r);
}

HStatus HGlobal::executeCommand(const HString& command, int& result, bool display, bool undo)
{
    CommandResult r;
    HStatus st = run(command, display, undo, r);
    double v = 0.0;
    // Conversion is tried only when running succeeded; a run failure keeps its own status and
    // leaves v at 0.
    if (st && !asNumber(r, v)) st = HStatus::statusFailure;
    // Clamped to the int range, with NaN and infinities giving 0: 3e9 gives 2147483647, -1e10
    // gives -2147483648, and 2.7 truncates to 2.
    result = std::isfinite(v) ? static_cast<int>(std::fmax(-2147483648.0, std::fmin(2147483647.0, v))) : 0;
    return st;
}

HStatus HGlobal::executeCommand(const HString& command, double& result, bool display, bool undo)
{
    CommandResult r;
    HStatus st = run(command, display, undo, r);
    double v = 0.0;
    if (st && !asNumber(r, v)) st = HStatus::statusFailure;
    result = v;
    return st;
}

HStatus HGlobal::executeCommand(const HString& command, HString& result, bool display, bool undo)
{
    CommandResult r;
    HStatus st = run(command, display, undo, r);
    // The text is written even when running failed.
    result = HString(asText(r));
    return st;
}

HStatus HGlobal::executeCommand(const HString& command, HStringArray& result, bool display, bool undo)
{
    CommandResult r;
    HStatus st = run(command, display, undo, r);
    result.clear();
    // Each element becomes one string, with numbers formatted by the text helpers; any other kind
    // becomes a single string, and no result gives an empty array.
    if (r.kind == CommandResult::stringArray) {
        for (auto& s : r.strings) result.append(HString(s));
    } else if (r.kind == CommandResult::intArray) {
        for (long long i : r.ints) result.append(HString(hevra::text::formatInt(i)));
    } else if (r.kind == CommandResult::doubleArray) {
        for (double d : r.doubles) result.append(HString(hevra::text::formatDouble(d)));
    } else if (r.kind != CommandResult::none) {
        result.append(HString(asText(r)));
    }
    return st;
}

HStatus HGlobal::executeCommand(const HString& command, HIntArray& result, bool display, bool undo)
{
    CommandResult r;
    HStatus st = run(command, display, undo, r);
    result.clear();
    if (r.kind == CommandResult::intArray) {
        for (long long i : r.ints) result.append(static_cast<int>(i));
    } else if (r.kind == CommandResult::doubleArray) {
        // Doubles are truncated toward zero, so 2.9 becomes 2.
        for (double d : r.doubles) result.append(static_cast<int>(d));
    } else if (r.kind != CommandResult::none) {
        // A scalar or a numeric string becomes one element; a string array fails the conversion,
        // which marks failure only if running had succeeded.
        double v;
        if (asNumber(r, v))
            result.append(static_cast<int>(v));
        else if (st)
            st = HStatus::statusFailure;
    }
    return st;
}

HStatus HGlobal::executeCommand(const HString& command, HDoubleArray& result, bool display, bool undo)
{
    CommandResult r;
    HStatus st = run(command, display, undo, r);
    result.clear();
    if (r.kind == CommandResult::doubleArray) {
        for (double d : r.doubles) result.append(d);
    } else if (r.kind == CommandResult::intArray) {
        for (long long i : r.ints) result.append(static_cast<double>(i));
    } else if (r.kind != CommandResult::none) {
        double v;
        if (asNumber(r, v))
            result.append(v);
        else if (st)
            st = HStatus::statusFailure;
    }
    return st;
}

HString HGlobal::executeCommandStringResult(const HString& command, bool display, bool undo, HStatus* st)
{
    HString result;
    // The status is optional and goes through the pointer; the text is returned either way.
    HStatus s = executeCommand(command, result, display, undo);
    if (st) *st = s;
    return result;
}

HStatus HGlobal::executeCommandOnIdle(const HString& command, bool display)
{
    if (hevra::hooks::shouldFail("HGlobal::executeCommandOnIdle")) return HStatus::statusFailure;
    // Success only means the text was queued; how the command fares later is not reported here.
    queueIdle(command.str(), display);
    return HStatus::statusSuccess;
}

void HGlobal::displayInfo(const HString& text)
{
    postMessage(MessageKind::info, text.str());
}
void HGlobal::displayWarning(const HString& text)
{
    postMessage(MessageKind::warning, text.str());
}
void HGlobal::displayError(const HString& text)
{
    postMessage(MessageKind::error, text.str());
}

HStatus HGlobal::deleteNode(const HObject& node)
{
    // A handle that liveNode cannot turn into a node is rejected before any edit.
    hevra::scene::Node* n = hevra::scene::liveNode(node);
    if (!n) return HStatus::statusInvalidParameter;
    return hevra::scene::edit::deleteNode(n);
}

HString HGlobal::quoteText(const HString& freeText)
{
    return HString(hevra::text::quote(freeText.str()));
}

HString HGlobal::apiVersion()
{
    return "20180000";
}

HString HGlobal::tempDirectory()
{
    const char* env = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to P_tmpdir from <cstdio>.
    std::string dir = env && *env ? env : P_tmpdir;
    // A trailing slash is ensured, so a TMPDIR of /tmp gives /tmp/ and callers can append a file
    // name directly.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return HString(dir);
}
