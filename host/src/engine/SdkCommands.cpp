// The SDK's command classes: HArgList, HSyntax, HArgParser, HPxCommand.
#include "engine/Engine.h"
#include "scene/Hooks.h"
#include "base/text.h"

#include <hevra/HArgList.h>
#include <hevra/HArgParser.h>
#include <hevra/HPxCommand.h>
#include <hevra/HSyntax.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <type_traits>

using namespace hevra;

namespace {

// Counts as a flag only when a letter or underscore follows the dash. "-x" and "-_a" are flags;
// "-5", "-.5" and "-" are not, so negative numbers given as text stay values.
bool isFlagText(const std::string& t)
{
    return t.size() >= 2 && t[0] == '-' && (std::isalpha(static_cast<unsigned char>(t[1])) || t[1] == '_');
}

// Removes at most one leading dash: "--x" becomes "-x".
std::string stripDash(const std::string& name)
{
    return !name.empty() && name[0] == '-' ? name.substr(1) : name;
}

void setStatus(HStatus* st, bool ok)
{
    if (st) *st = ok ? HStatus::statusSuccess : HStatus::statusFailure;
}

// Int and double items give their stored number. String items are read with text::parseNumber.
// Flag items never read as numbers.
bool numberOf(const HArgList::Item& item, double& value)
{
    switch (item.kind) {
        case HArgList::itemInt:
        case HArgList::itemDouble:
            value = item.number;
            return true;
        case HArgList::itemString: {
            bool integer;
            long long i;
            return text::parseNumber(item.text.str(), value, integer, i);
        }
        default:
            return false;
    }
}

// Rejects NaN, infinities, fractions and values outside the 32-bit int range. Example: 3.0 gives
// 3, while 3.5 and "2147483648" fail.
bool intOf(const HArgList::Item& item, int& value)
{
    double d;
    if (!numberOf(item, d) || !std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        return false;
    value = static_cast<int>(d);
    return true;
}

// Any number reads as a bool, zero being false. Only the six listed words are accepted as text;
// other strings and flags fail. "1" given as a string is read as a number first.
bool boolOf(const HArgList::Item& item, bool& value)
{
    double d;
    if (numberOf(item, d)) {
        value = d != 0.0;
        return true;
    }
    if (item.kind != HArgList::itemString) return false;
    const std::string& t = item.text.str();
    if (t == "true" || t == "on" || t == "yes") return value = true, true;
    if (t == "false" || t == "off" || t == "no") return value = false, true;
    return false;
}

// Checks one flag argument against its declared type. Distance, angle and time accept any number.
// Unsigned needs an int of at least 0. String and selection item accept anything but a flag item.
// Types that are not listed never fit.
bool readsAs(const HArgList::Item& item, HSyntax::ArgType type)
{
    double d;
    int i;
    bool b;
    switch (type) {
        case HSyntax::argBoolean:
            return boolOf(item, b);
        case HSyntax::argLong:
            return intOf(item, i);
        case HSyntax::argUnsigned:
            return intOf(item, i) && i >= 0;
        case HSyntax::argDouble:
        case HSyntax::argDistance:
        case HSyntax::argAngle:
        case HSyntax::argTime:
            return numberOf(item, d);
        case HSyntax::argString:
        case HSyntax::argSelectionItem:
            return item.kind != HArgList::itemFlag;
        default:
            return false;
    }
}

// The registration the host attached with setHostRegistration; callPlugin does so before parsing
// and doIt.
const engine::CommandRegistration* registrationOf(const HPxCommand* c)
{
    return static_cast<const engine::CommandRegistration*>(c->hostRegistration());
}

}  // namespace

// ---------------------------------------------------------------------------
// HArgList

unsigned int HArgList::length(HStatus* st) const
{
    setStatus(st, true);
    return static_cast<unsigned int>(m_items.size());
}

// An index past the end gives an empty HString and a failure status.
HString HArgList::asString(unsigned int index, HStatus* st) const
{
    const Item* it = item(index);
    setStatus(st, it != nullptr);
    return it ? it->text : HString();
}

int HArgList::asInt(unsigned int index, HStatus* st) const
{
    const Item* it = item(index);
    int v = 0;
    // Goes through intOf, so a fractional or out-of-range number fails and returns 0.
    bool ok = it && intOf(*it, v);
    setStatus(st, ok);
    return ok ? v : 0;
}

double HArgList::asDouble(unsigned int index, HStatus* st) const
{
    const Item* it = item(index);
    double v = 0.0;
    bool ok = it && numberOf(*it, v);
    setStatus(st, ok);
    return ok ? v : 0.0;
}

bool HArgList::asBool(unsigned int index, HStatus* st) const
{
    const Item* it = item(index);
    bool v = false;
    bool ok = it && boolOf(*it, v);
    setStatus(st, ok);
    // Returns false both on failure and for a false value; only st tells the two apart.
    return ok && v;
}

// Text that looks like a flag becomes a flag item, so "-x" added as a string is parsed as a flag.
HArgList& HArgList::addArg(const HString& t)
{
    Item i;
    i.kind = isFlagText(t.str()) ? itemFlag : itemString;
    i.text = t;
    m_items.push_back(i);
    return *this;
}

// Keeps the number and its formatted text, so asString also works on the item.
HArgList& HArgList::addArg(int value)
{
    Item i;
    i.kind = itemInt;
    i.number = value;
    i.text = HString(text::formatInt(value));
    m_items.push_back(i);
    return *this;
}

HArgList& HArgList::addArg(double value)
{
    Item i;
    i.kind = itemDouble;
    i.number = value;
    i.text = HString(text::formatDouble(value));
    m_items.push_back(i);
    return *this;
}

// ---------------------------------------------------------------------------
// HSyntax

HStatus HSyntax::addFlag(const char* shortName, const char* longName, ArgType a1, ArgType a2, ArgType a3, ArgType a4,
                         ArgType a5, ArgType a6)
{
    // Names are stored without their leading dash, and both are required. Neither may match a name
    // already added, short or long, nor q, query, e or edit, which belong to the query and edit
    // forms. Argument types must come first, followed only by argNone: (argLong, argNone,
    // argDouble) is refused. A flag takes at most six arguments.
    if (hooks::shouldFail("HSyntax::addFlag")) return HStatus::statusFailure;
    Flag f;
    f.shortName = stripDash(shortName ? shortName : "");
    f.longName = stripDash(longName ? longName : "");
    if (f.shortName.empty() || f.longName.empty()) return HStatus::statusInvalidParameter;
    if (findFlag(f.shortName) >= 0 || findFlag(f.longName) >= 0) return HStatus::statusInvalidParameter;
    for (const char* reserved : {"q", "query", "e", "edit"})
        if (f.shortName == reserved || f.longName == reserved) return HStatus::statusInvalidParameter;
    bool ended = false;
    for (ArgType t : {a1, a2, a3, a4, a5, a6}) {
        if (t == argNone) {
            ended = true;
            continue;
        }
        if (ended || t <= argNone || t >= argLastArgType) return HStatus::statusInvalidParameter;
        f.args.push_back(t);
    }
    m_flags.push_back(std::move(f));
    return HStatus::statusSuccess;
}

HStatus HSyntax::enableQuery(bool supportsQuery)
{
    m_query = supportsQuery;
    return HStatus::statusSuccess;
}

HStatus HSyntax::enableEdit(bool supportsEdit)
{
    m_edit = supportsEdit;
    return HStatus::statusSuccess;
}

// Matches either name, with or without a dash, and returns the flag's index in m_flags, or -1.
int HSyntax::findFlag(const std::string& name) const
{
    std::string n = stripDash(name);
    for (size_t i = 0; i < m_flags.size(); ++i)
        if (m_flags[i].shortName == n || m_flags[i].longName == n) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------
// HArgParser

HArgParser::HArgParser(const HSyntax& syntax, const HArgList& args, HStatus* st) : m_syntax(syntax), m_args(args)
{
    // Walks the list left to right and stops at the first error. Items that are not flags become
    // objects, and their indices are kept. A flag consumes its declared arguments. Example: a flag
    // w/width with one argLong and the list -w 3 obj gives one use of flag 0 with argument index
    // 1, and objects [2].
    unsigned int n = args.length();
    for (unsigned int i = 0; i < n && m_error.empty(); ++i) {
        const HArgList::Item* item = args.item(i);
        if (item->kind != HArgList::itemFlag) {
            m_objects.push_back(i);
            continue;
        }
        std::string name = stripDash(item->text.str());
        // Query and edit flags are handled before the syntax lookup and are accepted only when the
        // syntax enables that form.
        if (name == "q" || name == "query" || name == "e" || name == "edit") {
            bool query = name[0] == 'q';
            if (query ? !syntax.canQuery() : !syntax.canEdit()) {
                m_error = "Invalid flag: " + item->text.str() + " (the command has no " + (query ? "query" : "edit") +
                          " form).";
                break;
            }
            (query ? m_query : m_edit) = true;
            continue;
        }
        int f = syntax.findFlag(name);
        if (f < 0) {
            m_error = "Invalid flag: " + item->text.str();
            break;
        }
        const HSyntax::Flag& flag = syntax.flags()[f];
        Used used{f, {}};
        for (size_t k = 0; k < flag.args.size(); ++k) {
            const HArgList::Item* arg = args.item(i + 1 + static_cast<unsigned int>(k));
            // In query form a flag's arguments may be left out.
            if (!arg && m_query) break;
            if (!arg || !readsAs(*arg, flag.args[k])) {
                m_error = "Flag -" + flag.longName + " needs " + text::formatInt(flag.args.size()) + " argument" +
                          (flag.args.size() == 1 ? "" : "s") +
                          (arg ? "; \"" + arg->text.str() + "\" does not fit." : ".");
                break;
            }
            used.argIndexes.push_back(i + 1 + static_cast<unsigned int>(k));
        }
        if (!m_error.empty()) break;
        // Skips the items this flag consumed, so they are not also taken as objects or flags.
        i += static_cast<unsigned int>(used.argIndexes.size());
        m_used.push_back(std::move(used));
    }
    setStatus(st, m_error.empty());
}

// Counts distinct flags: "-w 1 -w 2" counts as one, though m_used holds two entries.
unsigned int HArgParser::numberOfFlagsUsed() const
{
    std::vector<int> seen;
    for (const Used& u : m_used)
        if (std::find(seen.begin(), seen.end(), u.flag) == seen.end()) seen.push_back(u.flag);
    return static_cast<unsigned int>(seen.size());
}

// Returns the first use, so for a repeated flag getFlagArgument reads its first occurrence.
const HArgParser::Used* HArgParser::findUsed(const char* flag) const
{
    int f = m_syntax.findFlag(flag ? flag : "");
    if (f < 0) return nullptr;
    for (const Used& u : m_used)
        if (u.flag == f) return &u;
    return nullptr;
}

// st reports whether the name exists in the syntax, not whether the flag was given.
bool HArgParser::isFlagSet(const char* flag, HStatus* st) const
{
    setStatus(st, m_syntax.findFlag(flag ? flag : "") >= 0);
    return findUsed(flag) != nullptr;
}

// Fails when the flag was not given or the index is past the arguments it consumed; in query form
// it may have consumed fewer than declared.
HStatus HArgParser::getFlagArgument(const char* flag, unsigned int index, HString& result) const
{
    const Used* u = findUsed(flag);
    if (!u || index >= u->argIndexes.size()) return HStatus::statusFailure;
    HStatus st;
    result = m_args.asString(u->argIndexes[index], &st);
    return st;
}

HStatus HArgParser::getFlagArgument(const char* flag, unsigned int index, int& result) const
{
    const Used* u = findUsed(flag);
    if (!u || index >= u->argIndexes.size()) return HStatus::statusFailure;
    HStatus st;
    int v = m_args.asInt(u->argIndexes[index], &st);
    // result is left unchanged on failure.
    if (st) result = v;
    return st;
}

HStatus HArgParser::getFlagArgument(const char* flag, unsigned int index, double& result) const
{
    const Used* u = findUsed(flag);
    if (!u || index >= u->argIndexes.size()) return HStatus::statusFailure;
    HStatus st;
    double v = m_args.asDouble(u->argIndexes[index], &st);
    if (st) result = v;
    return st;
}

HStatus HArgParser::getFlagArgument(const char* flag, unsigned int index, bool& result) const
{
    const Used* u = findUsed(flag);
    if (!u || index >= u->argIndexes.size()) return HStatus::statusFailure;
    HStatus st;
    bool v = m_args.asBool(u->argIndexes[index], &st);
    if (st) result = v;
    return st;
}

// Every item that is neither a flag nor consumed by one, in list order and as text. Always
// succeeds.
HStatus HArgParser::getObjects(HStringArray& result) const
{
    result.clear();
    for (unsigned int i : m_objects) result.append(m_args.asString(i));
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HPxCommand

HPxCommand::HPxCommand() = default;
HPxCommand::~HPxCommand() = default;

// The base command does nothing and succeeds. Since isUndoable is false by default, callPlugin
// deletes such a command right after doIt.
HStatus HPxCommand::doIt(const HArgList&)
{
    return HStatus::statusSuccess;
}
HStatus HPxCommand::undoIt()
{
    return HStatus::statusSuccess;
}
HStatus HPxCommand::redoIt()
{
    return HStatus::statusSuccess;
}
bool HPxCommand::isUndoable() const
{
    return false;
}
// True by default, so callPlugin checks the list against the registered syntax unless a command
// overrides this.
bool HPxCommand::hasSyntax() const
{
    return true;
}

// A copy of the registration's syntax, or an empty one when no registration is attached.
HSyntax HPxCommand::syntax() const
{
    const engine::CommandRegistration* r = registrationOf(this);
    return r ? r->syntax : HSyntax();
}

HString HPxCommand::commandName() const
{
    const engine::CommandRegistration* r = registrationOf(this);
    return r ? HString(r->name) : HString();
}

namespace {
// The value the running command reports. When it is null, every setResult and append below does
// nothing.
lang::Value* result()
{
    return engine::currentResult();
}

// Makes the result an array of T's kind, then appends. A None result starts an empty array. A
// scalar of the same kind becomes the first element. A scalar of another kind, or an array of
// another kind, is discarded. Example: int 4 with 7 appended gives [4, 7]; string "a" with 7
// appended gives [7].
template <typename T, typename Array>
void appendTo(const T& value)
{
    lang::Value* r = result();
    if (!r) return;
    if (r->kind() != lang::Value::arrayKind(lang::Value(value).kind())) {
        Array a;
        if (!r->isNone() && !r->isArray()) {
            // A scalar result becomes the first element when it is of the same kind.
            if (r->kind() == lang::Value(value).kind()) {
                if constexpr (std::is_same_v<T, std::string>)
                    a.push_back(r->stringValue());
                else if constexpr (std::is_same_v<T, int>)
                    a.push_back(r->intValue());
                else
                    a.push_back(r->floatValue());
            }
        }
        *r = lang::Value(std::move(a));
    }
    if constexpr (std::is_same_v<T, std::string>)
        r->stringArray().push_back(value);
    else if constexpr (std::is_same_v<T, int>)
        r->intArray().push_back(value);
    else
        r->floatArray().push_back(value);
}

// When asked, and while a command is current, prefixes its name: "myCmd: text".
void post(engine::MessageKind kind, const HString& text, bool showCommandName)
{
    std::string t = text.str();
    const engine::CommandRegistration* c = engine::currentCommand();
    if (showCommandName && c) t = c->name + ": " + t;
    engine::postMessage(kind, t);
}
}  // namespace

void HPxCommand::clearResult()
{
    if (lang::Value* r = result()) *r = lang::Value();
}
void HPxCommand::setResult(bool v)
{
    // A bool result is stored as the int 1 or 0.
    if (lang::Value* r = result()) *r = lang::Value(v ? 1 : 0);
}
void HPxCommand::setResult(int v)
{
    if (lang::Value* r = result()) *r = lang::Value(v);
}
void HPxCommand::setResult(double v)
{
    if (lang::Value* r = result()) *r = lang::Value(v);
}
void HPxCommand::setResult(const HString& v)
{
    if (lang::Value* r = result()) *r = lang::Value(v.str());
}
void HPxCommand::setResult(const HStringArray& v)
{
    std::vector<std::string> a;
    for (unsigned int i = 0; i < v.length(); ++i) a.push_back(v[i].str());
    if (lang::Value* r = result()) *r = lang::Value(std::move(a));
}
void HPxCommand::setResult(const HIntArray& v)
{
    std::vector<int> a;
    for (unsigned int i = 0; i < v.length(); ++i) a.push_back(v[i]);
    if (lang::Value* r = result()) *r = lang::Value(std::move(a));
}
void HPxCommand::setResult(const HDoubleArray& v)
{
    std::vector<double> a;
    for (unsigned int i = 0; i < v.length(); ++i) a.push_back(v[i]);
    if (lang::Value* r = result()) *r = lang::Value(std::move(a));
}
void HPxCommand::appendToResult(int v)
{
    appendTo<int, std::vector<int>>(v);
}
void HPxCommand::appendToResult(double v)
{
    appendTo<double, std::vector<double>>(v);
}
void HPxCommand::appendToResult(const HString& v)
{
    appendTo<std::string, std::vector<std::string>>(v.str());
}

void HPxCommand::displayInfo(const HString& text, bool n)
{
    post(engine::MessageKind::info, text, n);
}
void HPxCommand::displayWarning(const HString& text, bool n)
{
    post(engine::MessageKind::warning, text, n);
}
void HPxCommand::displayError(const HString& text, bool n)
{
    post(engine::MessageKind::error, text, n);
}
