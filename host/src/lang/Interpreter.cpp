/*
 * Runs a text of the host command language. `run` parses the text and files its procedures: global
 * ones in the interpreter's shared table, the rest in a Module owned by that text. It then hands
 * the statements to an `Exec`, which walks the tree recursively with a `Frame` of nested scopes.
 * Variables are shared `Variable` objects whose bytes are counted against one `Memory` budget in
 * `State`. A step count and a call-depth limit stop runaway texts. Every failure is thrown as a
 * `RunError` and turned by `run` into an `Outcome` whose message names the source, line and
 * column. A run started from inside another run shares the globals, the step count and the call
 * depth of the outermost run.
 */
#include "lang/Interpreter.h"

#include "lang/Ast.h"
#include "lang/Parser.h"
#include "base/text.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>

namespace hevra::lang {

using namespace ast;

// The procedures of one text that are not global.
struct ast::Module {
    // Maps a name to one of the text's non-global procedures. Those procedures point back at the
    // module only weakly, while global procedures of the same text hold it strongly, so the local
    // procedures they call stay reachable after `run` returns.
    std::unordered_map<std::string, std::shared_ptr<ProcDef>> procs;
};

namespace {

// Caps the length of a string built by `+`: 1 << 24 = 16777216 bytes. The check runs before the
// joined string is allocated.
constexpr size_t kMaxStringBytes = size_t(1) << 24;  // 16 MiB
// `arrayIndex` refuses any index at or above this, so storing through an index can grow an array
// to at most 2^24 elements.
constexpr size_t kMaxArrayElements = size_t(1) << 24;

// The one exception for run-time failures, caught only in `run`. `fail` leaves `source` null;
// `callProc` fills it while unwinding, only if it is still empty, so the innermost procedure's
// source names the error. Otherwise `run` uses the name of the text.
struct RunError {
    Pos pos;
    std::string message;
    std::shared_ptr<const std::string> source;  // filled by the frame that knows it
};

// Never returns. The functions below end their error paths here, which is why several switches
// have no return after their default case.
[[noreturn]] void fail(const Pos& pos, std::string message)
{
    throw RunError{pos, std::move(message), nullptr};
}

// What the variables of an interpreter hold, against its limit.
struct Memory {
    // Sum of `bytes` over every live `Variable` that points at this Memory; each variable adds to
    // it in `charge` and takes its share back in its destructor.
    size_t held = 0;
    size_t limit = 0;  // 0: none
};

// Bytes a value holds beyond itself: a string's characters, an array's
// elements (and the characters of its strings).
size_t heldBytes(const Value& v)
{
    // Only the payload is counted, so ints, floats and nothing cost 0. Example: the string array
    // {"ab", "c"} counts 2 * sizeof(std::string) + 3 bytes.
    switch (v.kind()) {
        case Kind::String:
            return v.stringValue().size();
        case Kind::IntArray:
            return v.intArray().size() * sizeof(int);
        case Kind::FloatArray:
            return v.floatArray().size() * sizeof(double);
        case Kind::StringArray: {
            size_t n = v.stringArray().size() * sizeof(std::string);
            for (const std::string& e : v.stringArray()) n += e.size();
            return n;
        }
        default:
            return 0;
    }
}

// A variable, counted in its interpreter's Memory for as long as it lives.
// Values go in through store() and storeElement(), which refuse a value
// that would take the variables past the limit.
struct Variable {
    // Fixed when the variable is made; every later store is converted to it first, and `declare`
    // refuses to redeclare the name with another kind.
    Kind type;
    Value value;
    // Null means the variable is not counted: `charge` then accepts any size.
    Memory* memory = nullptr;
    // What this variable has currently added to `memory->held`; the destructor subtracts exactly
    // this.
    size_t bytes = 0;

    Variable(Kind t, Memory* m) : type(t), memory(m) {}
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;
    ~Variable()
    {
        if (memory) memory->held -= bytes;
    }

    // Takes `now` bytes in place of the variable's own; false when that
    // passes the limit (nothing changes then).
    bool charge(size_t now)
    {
        // Only growth is checked; shrinking, or staying the same, is always accepted, even while
        // the total is over the limit. Example: limit 100, held 90, bytes 10, so others is 80. For
        // now = 30, 80 > 100 - 30, so it is refused; for now = 20 it is accepted and held becomes
        // 100. Testing `now > limit` first keeps `limit - now` from wrapping below zero.
        if (!memory) return true;
        const size_t others = memory->held - bytes;
        if (now > bytes && memory->limit && (now > memory->limit || others > memory->limit - now)) return false;
        memory->held = others + now;
        bytes = now;
        return true;
    }
};
using VarPtr = std::shared_ptr<Variable>;

// The limit is shown in whole MiB (`>> 20`), so a limit under 1 MiB reads as 0.
[[noreturn]] void outOfMemory(const Pos& pos, const Memory& memory)
{
    fail(pos, "Out of memory: the variables would hold more than " + text::formatInt(memory.limit >> 20) +
                  " MiB (a value too large, or too many copies of one).");
}

// Charges before moving the value in. On refusal `outOfMemory` throws, and the variable keeps its
// old value and its old count.
void storeIn(Variable& v, Value value, const Pos& pos)
{
    if (!v.charge(heldBytes(value))) outOfMemory(pos, *v.memory);
    v.value = std::move(value);
}

// The variable is counted from birth. If the first value is refused, the throw drops the only
// pointer, and the destructor subtracts the 0 bytes that were never added.
VarPtr makeVariable(Memory& memory, Kind type, Value value, const Pos& pos)
{
    auto v = std::make_shared<Variable>(type, &memory);
    storeIn(*v, std::move(value), pos);
    return v;
}
using Scope = std::unordered_map<std::string, VarPtr>;

// `scopes` holds the innermost scope last. `module` is used to find the calling text's local
// procedures. `proc` is null at the top level of a text: `need` then falls back to globals, and
// `execReturn` ignores the value. `returnValue` is set by `execReturn` and read by `callProc`.
struct Frame {
    std::vector<Scope> scopes;
    std::shared_ptr<Module> module;
    const ProcDef* proc = nullptr;
    Value returnValue;
};

// How a statement ended. Break and Continue travel out through `execList` to the nearest loop.
// Return travels up to `callProc`, or to `run` at the top level, where it simply stops the text.
enum class Flow { Normal, Break, Continue, Return };

std::string varText(const std::string& name)
{
    return "\"$" + name + "\"";
}

// --- lenient conversions of the language ------------------------------------

// The number at the start of a text ("12abc" -> 12, "abc" -> 0).
double leadingNumber(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // The test is case-sensitive and allows trailing text, so "nanx" and "-nan" also give NaN.
    if (s.compare(i, 3, "nan") == 0) return std::nan("");
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // A sign or a point with no digit gives 0 rather than reaching `strtod`.
    if (digits == 0) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t e = i + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        if (e < s.size() && s[e] >= '0' && s[e] <= '9') {
            while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
            i = e;
        }
    }
    // The piece has already been checked as a decimal number, so `strtod` reads all of it. A
    // magnitude beyond double range comes back as HUGE_VAL.
    std::string piece = s.substr(start, i - start);
    return std::strtod(piece.c_str(), nullptr);
}

// NaN becomes 0, values beyond the int range saturate, and the rest are truncated toward zero.
// Examples: 3e10 gives INT_MAX, and -2.7 gives -2.
int clampToInt(double d)
{
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

std::string cannotConvert(const Value& v, Kind to)
{
    return std::string("Cannot convert ") + kindName(v.kind()) + " to " + kindName(to) + ".";
}

// Nothing reads as 0 and strings give their leading number ("12abc" gives 12, "abc" gives 0).
// Arrays cannot become ints.
int toIntLenient(const Value& v, const Pos& pos)
{
    switch (v.kind()) {
        case Kind::None:
            return 0;
        case Kind::Int:
            return v.intValue();
        case Kind::Float:
            return clampToInt(v.floatValue());
        case Kind::String:
            return clampToInt(leadingNumber(v.stringValue()));
        default:
            fail(pos, cannotConvert(v, Kind::Int));
    }
}

double toFloatLenient(const Value& v, const Pos& pos)
{
    switch (v.kind()) {
        case Kind::None:
            return 0.0;
        case Kind::Int:
            return v.intValue();
        case Kind::Float:
            return v.floatValue();
        case Kind::String:
            return leadingNumber(v.stringValue());
        default:
            fail(pos, cannotConvert(v, Kind::Float));
    }
}

// A value already of the target kind comes back unchanged. A scalar becomes a string through
// `toString`. Nothing becomes an empty array, and a scalar cannot become an array. Arrays convert
// element by element with the lenient rules, so {"3x", "y"} becomes the int array {3, 0}. A target
// of None returns the value as it is.
Value convert(Value v, Kind to, const Pos& pos)
{
    if (v.kind() == to) return v;
    switch (to) {
        case Kind::Int:
            return Value(toIntLenient(v, pos));
        case Kind::Float:
            return Value(toFloatLenient(v, pos));
        case Kind::String:
            if (v.isArray()) fail(pos, cannotConvert(v, to));
            return Value(v.toString());
        case Kind::IntArray:
        case Kind::FloatArray:
        case Kind::StringArray: {
            if (v.isNone()) return Value::defaultOf(to);
            if (!v.isArray()) fail(pos, cannotConvert(v, to));
            Kind element = Value::elementKind(to);
            size_t n = v.arraySize();
            if (to == Kind::IntArray) {
                std::vector<int> out(n);
                for (size_t i = 0; i < n; ++i) out[i] = toIntLenient(v.element(i), pos);
                return Value(std::move(out));
            }
            if (to == Kind::FloatArray) {
                std::vector<double> out(n);
                for (size_t i = 0; i < n; ++i) out[i] = toFloatLenient(v.element(i), pos);
                return Value(std::move(out));
            }
            (void)element;
            return Value(v.toStringArray());
        }
        case Kind::None:
            break;
    }
    return v;
}

// A string is true when it is non-empty, so "0" is true. An array cannot be a condition.
bool truth(const Value& v, const Pos& pos)
{
    switch (v.kind()) {
        case Kind::None:
            return false;
        case Kind::Int:
            return v.intValue() != 0;
        case Kind::Float:
            return v.floatValue() != 0.0;
        case Kind::String:
            return !v.stringValue().empty();
        default:
            fail(pos, std::string("Cannot use ") + kindName(v.kind()) + " as a condition.");
    }
}

// Keeps the low 32 bits of the long long result. Example: INT_MAX + 1 computed as 2147483648 comes
// back as INT_MIN.
int wrap(long long x)
{
    return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(x)));
}

// Arrays are refused. `+` with a string on either side joins text ("a" + 1 gives "a1"); any other
// operator with a string fails. Two ints, or nothing (which counts as 0), use wrapped long long
// arithmetic. A float on either side makes it double arithmetic, where dividing by zero gives inf
// or NaN rather than an error.
Value arithmetic(Op op, const Value& a, const Value& b, const Pos& pos)
{
    for (const Value* v : {&a, &b})
        if (v->isArray()) fail(pos, std::string("Cannot use \"") + opText(op) + "\" with " + kindName(v->kind()) + ".");
    bool aString = a.kind() == Kind::String, bString = b.kind() == Kind::String;
    if (op == Op::Add && (aString || bString)) {
        // Only the side that is not a string is turned into text; a string operand is referred to
        // in place, not copied.
        std::string s = aString ? std::string() : a.toString();
        std::string t = bString ? std::string() : b.toString();
        const std::string& left = aString ? a.stringValue() : s;
        const std::string& right = bString ? b.stringValue() : t;
        if (left.size() + right.size() > kMaxStringBytes) fail(pos, "String too long.");
        std::string joined;
        joined.reserve(left.size() + right.size());
        joined += left;
        joined += right;
        return Value(std::move(joined));
    }
    if (aString || bString) fail(pos, std::string("Cannot use \"") + opText(op) + "\" with a string.");
    bool aFloat = a.kind() == Kind::Float, bFloat = b.kind() == Kind::Float;
    if (!aFloat && !bFloat) {
        // Working in long long means int * int cannot overflow before `wrap`. INT_MIN / -1 gives
        // 2147483648, which wraps back to INT_MIN.
        long long x = a.isNone() ? 0 : a.intValue();
        long long y = b.isNone() ? 0 : b.intValue();
        switch (op) {
            case Op::Add:
                return Value(wrap(x + y));
            case Op::Sub:
                return Value(wrap(x - y));
            case Op::Mul:
                return Value(wrap(x * y));
            case Op::Div:
                if (y == 0) fail(pos, "Division by zero.");
                return Value(wrap(x / y));
            case Op::Mod:
                if (y == 0) fail(pos, "Division by zero.");
                // C++ remainder: the sign follows the dividend, so -7 % 3 gives -1. `fmod` below
                // does the same for floats.
                return Value(wrap(x % y));
            default:
                break;
        }
    } else {
        double x = a.isNone() ? 0.0 : aFloat ? a.floatValue() : a.intValue();
        double y = b.isNone() ? 0.0 : bFloat ? b.floatValue() : b.intValue();
        switch (op) {
            case Op::Add:
                return Value(x + y);
            case Op::Sub:
                return Value(x - y);
            case Op::Mul:
                return Value(x * y);
            case Op::Div:
                return Value(x / y);
            case Op::Mod:
                return Value(std::fmod(x, y));
            default:
                break;
        }
    }
    fail(pos, "Unknown operator.");
}

// If either side is a string, both sides are compared as text, so 10 < "9" is true ("10" sorts
// before "9"). A NaN operand gives c = 2: every ordered test and `==` are then false and `!=` is
// true. The result is always the int 1 or 0.
Value comparison(Op op, const Value& a, const Value& b, const Pos& pos)
{
    for (const Value* v : {&a, &b})
        if (v->isArray())
            fail(pos, std::string("Cannot compare ") + kindName(v->kind()) + " with \"" + opText(op) + "\".");
    int c;  // -1, 0, 1, or 2 for unordered (NaN)
    if (a.kind() == Kind::String || b.kind() == Kind::String) {
        int r = a.toString().compare(b.toString());
        c = r < 0 ? -1 : r > 0 ? 1 : 0;
    } else if (a.kind() != Kind::Float && b.kind() != Kind::Float) {
        long long x = a.isNone() ? 0 : a.intValue();
        long long y = b.isNone() ? 0 : b.intValue();
        c = x < y ? -1 : x > y ? 1 : 0;
    } else {
        double x = a.isNone() ? 0.0 : a.kind() == Kind::Float ? a.floatValue() : a.intValue();
        double y = b.isNone() ? 0.0 : b.kind() == Kind::Float ? b.floatValue() : b.intValue();
        c = x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
    }
    bool r = false;
    switch (op) {
        case Op::Lt:
            r = c == -1;
            break;
        case Op::Le:
            r = c == -1 || c == 0;
            break;
        case Op::Gt:
            r = c == 1;
            break;
        case Op::Ge:
            r = c == 1 || c == 0;
            break;
        case Op::Eq:
            r = c == 0;
            break;
        case Op::Ne:
            r = c != 0;
            break;
        default:
            break;
    }
    return Value(r ? 1 : 0);
}

// Maps a compound operator to its arithmetic operator. `assign` calls it only when the operator is
// not plain `=`.
Op compoundBase(Op op)
{
    switch (op) {
        case Op::AddSet:
            return Op::Add;
        case Op::SubSet:
            return Op::Sub;
        case Op::MulSet:
            return Op::Mul;
        case Op::DivSet:
            return Op::Div;
        default:
            return Op::None;
    }
}

// Arrays are refused, and a string must pass `Value::toNumber`. The range is checked on the
// double, before any clamping, so -0.5 passes (trunc gives -0) and becomes index 0, 2.9 becomes 2,
// and 1e20 fails as too large instead of turning into INT_MAX.
size_t arrayIndex(const Value& v, const Pos& pos)
{
    if (v.isArray()) fail(pos, std::string("An array index must be a number, not ") + kindName(v.kind()) + ".");
    if (v.kind() == Kind::String) {
        double d;
        if (!v.toNumber(d)) fail(pos, "An array index must be a number, not " + text::quote(v.stringValue()) + ".");
    }
    // Checked before it becomes an int, and named as it was given: a float
    // or text beyond the int range must not show up as the clamped value.
    double d = 0.0;
    std::string given;
    switch (v.kind()) {
        case Kind::Int:
            d = v.intValue();
            given = text::formatInt(v.intValue());
            break;
        case Kind::Float:
            d = v.floatValue();
            given = text::formatDouble(d);
            break;
        case Kind::String:
            d = leadingNumber(v.stringValue());
            given = text::quote(v.stringValue());
            break;
        default:
            // The remaining kind, nothing, becomes index 0.
            d = toIntLenient(v, pos);
            given = text::formatDouble(d);
            break;
    }
    if (std::isnan(d)) fail(pos, "Array index " + given + " is not a number.");
    if (d < 0.0 && std::trunc(d) < 0.0) fail(pos, "Array index " + given + " is negative.");
    if (d >= static_cast<double>(kMaxArrayElements)) fail(pos, "Array index " + given + " is too large.");
    return static_cast<size_t>(toIntLenient(v, pos));
}

// Storing past the end grows the vector, filling the gap with default elements. Callers pass an
// element already converted to the array's element kind. A non-array is left untouched.
void setElement(Value& array, size_t i, const Value& element)
{
    auto put = [i](auto& vec, auto x) {
        if (i >= vec.size()) vec.resize(i + 1);
        vec[i] = std::move(x);
    };
    switch (array.kind()) {
        case Kind::IntArray:
            put(array.intArray(), element.intValue());
            break;
        case Kind::FloatArray:
            put(array.floatArray(), element.floatValue());
            break;
        case Kind::StringArray:
            put(array.stringArray(), element.stringValue());
            break;
        default:
            break;
    }
}

// Element i of an array variable, counted: the elements it grows by and the
// text of a string.
void storeElementIn(Variable& v, size_t i, const Value& element, const Pos& pos)
{
    const size_t size = v.value.arraySize();
    size_t now = v.bytes;
    const Kind kind = v.value.kind();
    const size_t each = kind == Kind::IntArray     ? sizeof(int)
                        : kind == Kind::FloatArray ? sizeof(double)
                                                   : sizeof(std::string);
    if (i >= size) now += (i + 1 - size) * each;
    if (kind == Kind::StringArray) {
        now += element.stringValue().size();
        if (i < size) now -= v.value.stringArray()[i].size();
    }
    if (!v.charge(now)) outOfMemory(pos, *v.memory);
    setElement(v.value, i, element);
}

}  // namespace

// ---------------------------------------------------------------------------

struct Interpreter::State {
    // Shared by every `Exec` of this interpreter, including nested runs.
    explicit State(CommandHost& h) : host(h) {}
    // Members are destroyed in reverse order, so `memory` outlives `globals`, whose variables
    // subtract from it in their destructors.
    Memory memory;  // first: the variables below give theirs back to it as they go
    CommandHost& host;
    std::unordered_map<std::string, VarPtr> globals;
    std::unordered_map<std::string, std::shared_ptr<ProcDef>> globalProcs;
    // A stack of the modules of the texts currently running, pushed and popped by `run`;
    // `isProcedure` reads it.
    std::vector<std::shared_ptr<Module>> activeModules;
    // Counts nested `run` calls; only the outermost call resets `steps` and `callDepth`.
    int runDepth = 0;
    int callDepth = 0;
    std::uint64_t steps = 0;
};

namespace {

// One per `run`. It walks the tree recursively, charging steps and work as it goes. `lastResult`
// holds the value of the last expression statement executed at any depth, procedures included, and
// `run` returns it.
class Exec {
public:
    Exec(Interpreter::State& state, std::uint64_t stepLimit, int callDepthLimit)
        : st_(state), stepLimit_(stepLimit), callDepthLimit_(callDepthLimit)
    {}

    Value lastResult;

    Flow execList(const std::vector<StmtPtr>& list, Frame& f)
    {
        for (const StmtPtr& s : list) {
            Flow flow = exec(*s, f);
            if (flow != Flow::Normal) return flow;
        }
        return Flow::Normal;
    }

private:
    Interpreter::State& st_;
    std::uint64_t stepLimit_;
    int callDepthLimit_;

    // Scoped so that the depth comes back down when a RunError unwinds through the call.
    struct CallDepth {
        int& depth;
        explicit CallDepth(int& d) : depth(d) { ++depth; }
        ~CallDepth() { --depth; }
    };

    // A step limit of 0 means no limit. Each statement costs one step, and each loop iteration one
    // more.
    void step(const Pos& pos, std::uint64_t count = 1)
    {
        st_.steps += count;
        if (stepLimit_ && st_.steps > stepLimit_)
            fail(pos, "Step limit exceeded (" + text::formatInt(static_cast<long long>(stepLimit_)) + " steps).");
    }

    // Copying a large value is work too: a step for each 8 KiB of a value a
    // variable takes or gives, so that a loop over copies of a large array
    // meets the step limit in time, not after years.
    void work(size_t bytes, const Pos& pos)
    {
        // Example: taking a 100000-byte value costs 100000 / 8192 = 12 steps; anything under 8192
        // bytes costs none.
        if (bytes >= kBytesPerStep) step(pos, bytes / kBytesPerStep);
    }
    static constexpr size_t kBytesPerStep = 8192;

    // The work is the variable's whole new size, so storing the same large array again costs
    // again.
    void store(Variable& v, Value value, const Pos& pos)
    {
        storeIn(v, std::move(value), pos);
        work(v.bytes, pos);
    }
    VarPtr newVariable(Memory& memory, Kind type, Value value, const Pos& pos)
    {
        VarPtr v = makeVariable(memory, type, std::move(value), pos);
        work(v->bytes, pos);
        return v;
    }
    // Only growth costs work; overwriting an element with something no larger costs none.
    void storeElement(Variable& v, size_t i, const Value& element, const Pos& pos)
    {
        const size_t before = v.bytes;
        storeElementIn(v, i, element, pos);
        work(v.bytes > before ? v.bytes - before : 0, pos);
    }

    // Called before every recursion in `exec`, `eval` and `callProc`, so that when `stackLow`
    // reports, deep nesting becomes a RunError.
    static void checkStack(const Pos& pos)
    {
        if (stackLow()) fail(pos, "Text nested too deep.");
    }

    // --- variables

    static VarPtr find(Frame& f, const std::string& name)
    {
        for (auto it = f.scopes.rbegin(); it != f.scopes.rend(); ++it) {
            auto v = it->find(name);
            if (v != it->end()) return v->second;
        }
        return nullptr;
    }

    // A variable read: at the top level of a text (outside procedures) a
    // name the text has not declared reads the global of that name.
    VarPtr need(Frame& f, const std::string& name, const Pos& pos)
    {
        VarPtr v = find(f, name);
        if (!v && !f.proc) {
            auto g = st_.globals.find(name);
            if (g != st_.globals.end()) v = g->second;
        }
        if (!v) fail(pos, varText(name) + " is an undeclared variable.");
        return v;
    }

    // Each declarator's value is its converted initialiser, or, when an array size n is given, n
    // default elements made by setting element n - 1 (`int $a[3]` gives {0, 0, 0}, and a size of 0
    // gives an empty array). A global is one shared variable per name: a later declaration of
    // another kind fails, and one without an initialiser or size keeps its current value. A local
    // redeclared in the same scope keeps its variable but is always overwritten, so a second `int
    // $x;` resets it to 0.
    [[gnu::noinline]] Flow declare(const Stmt& s, Frame& f)
    {
        for (const Declarator& d : s.decls) {
            Kind kind = d.isArray ? Value::arrayKind(s.declType) : s.declType;
            Value value;
            if (d.init) {
                value = convert(eval(*d.init, f), kind, d.init->pos);
            } else if (d.size) {
                // The size goes through `arrayIndex`, so a negative or too-large size fails just
                // as an index would.
                size_t n = arrayIndex(eval(*d.size, f), d.size->pos);
                value = Value::defaultOf(kind);
                if (n > 0) setElement(value, n - 1, Value::defaultOf(s.declType));
            } else {
                value = Value::defaultOf(kind);
            }
            Scope& scope = f.scopes.back();
            auto here = scope.find(d.name);
            if (s.isGlobal) {
                VarPtr& g = st_.globals[d.name];
                if (!g) {
                    g = newVariable(st_.memory, kind, value, d.pos);
                } else if (g->type != kind) {
                    fail(d.pos, "Global variable " + varText(d.name) + " is " + kindName(g->type) + ", not " +
                                    kindName(kind) + ".");
                } else if (d.init || d.size) {
                    store(*g, value, d.pos);
                }
                // The current scope gets an alias to the global's own Variable, so later reads and
                // writes in this scope reach the global.
                if (here != scope.end() && here->second != g && here->second->type != kind)
                    fail(d.pos, varText(d.name) + " is already declared as " + kindName(here->second->type) + " here.");
                scope[d.name] = g;
            } else if (here != scope.end()) {
                if (here->second->type != kind)
                    fail(d.pos, varText(d.name) + " is already declared as " + kindName(here->second->type) +
                                    " here; it cannot become " + kindName(kind) + ".");
                store(*here->second, std::move(value), d.pos);
            } else {
                scope.emplace(d.name, newVariable(st_.memory, kind, std::move(value), d.pos));
            }
        }
        return Flow::Normal;
    }

    // --- statements
    //
    // exec and eval only dispatch; each case lives in a function of its own
    // so that the frames on the recursive path stay small.

public:
    // Each statement costs a step and a stack check before dispatch. Break and Continue only
    // report the flow; the loops act on it.
    Flow exec(const Stmt& s, Frame& f)
    {
        step(s.pos);
        checkStack(s.pos);
        switch (s.kind) {
            case StmtKind::Empty:
                return Flow::Normal;
            case StmtKind::Expr:
                return execExpr(s, f);
            case StmtKind::Decl:
                return declare(s, f);
            case StmtKind::Block:
                return execBlock(s, f);
            case StmtKind::If:
                return execIf(s, f);
            case StmtKind::While:
                return execWhile(s, f);
            case StmtKind::For:
                return execFor(s, f);
            case StmtKind::ForIn:
                return execForIn(s, f);
            case StmtKind::Break:
                return Flow::Break;
            case StmtKind::Continue:
                return Flow::Continue;
            case StmtKind::Return:
                return execReturn(s, f);
        }
        return Flow::Normal;
    }

    // Expressions cost no steps of their own; their cost is counted through statements, loop
    // iterations and `work`.
    Value eval(const Expr& e, Frame& f)
    {
        checkStack(e.pos);
        switch (e.kind) {
            case ExprKind::Literal:
                return e.literal;
            case ExprKind::Var:
                return evalVar(e, f);
            case ExprKind::Assign:
                return assign(e, f);
            case ExprKind::IncDec:
                return incDec(e, f);
            case ExprKind::Unary:
                return evalUnary(e, f);
            case ExprKind::Binary:
                return evalBinary(e, f);
            case ExprKind::And:
            case ExprKind::Or:
                return Value(evalLogic(e, f) ? 1 : 0);
            case ExprKind::ArrayLit:
                return arrayLiteral(e, f);
            case ExprKind::Call:
            case ExprKind::Command:
                return evalCall(e, f);
        }
        return Value();
    }

private:
    [[gnu::noinline]] Flow execExpr(const Stmt& s, Frame& f)
    {
        lastResult = eval(*s.expr, f);
        return Flow::Normal;
    }

    [[gnu::noinline]] bool condition(const Expr& e, Frame& f) { return truth(eval(e, f), e.pos); }

    // The block gets its own scope. It is popped on both a normal and a thrown exit, so the
    // frame's scopes stay balanced and the block's variables give their bytes back.
    [[gnu::noinline]] Flow execBlock(const Stmt& s, Frame& f)
    {
        f.scopes.emplace_back();
        Flow flow;
        try {
            flow = execList(s.body, f);
        } catch (...) {
            f.scopes.pop_back();
            throw;
        }
        f.scopes.pop_back();
        return flow;
    }

    // No scope is opened here; a branch has its own scope only when it is a block.
    Flow execIf(const Stmt& s, Frame& f)
    {
        if (condition(*s.expr, f)) return exec(*s.then, f);
        if (s.otherwise) return exec(*s.otherwise, f);
        return Flow::Normal;
    }

    // Continue just goes on to the next test, and Break ends the loop with Normal so it goes no
    // further; Return passes up. The extra step per iteration makes even an empty body count.
    [[gnu::noinline]] Flow execWhile(const Stmt& s, Frame& f)
    {
        while (condition(*s.expr, f)) {
            Flow flow = exec(*s.then, f);
            if (flow == Flow::Break) break;
            if (flow == Flow::Return) return flow;
            step(s.pos);
        }
        return Flow::Normal;
    }

    // The inits run once, in the enclosing scope. A missing condition loops until break or return.
    // The step expressions run after every iteration that is not broken off, including after
    // continue.
    [[gnu::noinline]] Flow execFor(const Stmt& s, Frame& f)
    {
        for (const ExprPtr& e : s.inits) eval(*e, f);
        for (;;) {
            if (s.expr && !condition(*s.expr, f)) break;
            Flow flow = exec(*s.then, f);
            if (flow == Flow::Break) break;
            if (flow == Flow::Return) return flow;
            for (const ExprPtr& e : s.steps) eval(*e, f);
            step(s.pos);
        }
        return Flow::Normal;
    }

    // The array is evaluated once, so changing it in the body does not change the iterations. If
    // the loop variable is not visible, it is created in the current scope with the first
    // element's kind; otherwise each element is converted to the variable's type. An empty array
    // runs nothing and creates no variable.
    [[gnu::noinline]] Flow execForIn(const Stmt& s, Frame& f)
    {
        Value items = eval(*s.expr, f);
        if (!items.isArray())
            fail(s.expr->pos, std::string("\"for ... in\" needs an array, not ") + kindName(items.kind()) + ".");
        for (size_t i = 0, n = items.arraySize(); i < n; ++i) {
            Value item = items.element(i);
            VarPtr v = find(f, s.varName);
            if (!v)
                f.scopes.back().emplace(s.varName, newVariable(st_.memory, item.kind(), item, s.varPos));
            else
                store(*v, convert(std::move(item), v->type, s.varPos), s.varPos);
            Flow flow = exec(*s.then, f);
            if (flow == Flow::Break) break;
            if (flow == Flow::Return) return flow;
            step(s.pos);
        }
        return Flow::Normal;
    }

    // At the top level the value expression is not evaluated; the Return flow just ends the text.
    // In a procedure the value is converted to the return type.
    [[gnu::noinline]] Flow execReturn(const Stmt& s, Frame& f)
    {
        f.returnValue = Value();
        if (s.expr && f.proc) f.returnValue = convert(eval(*s.expr, f), f.proc->returnType, s.expr->pos);
        return Flow::Return;
    }

    // --- expressions

    [[gnu::noinline]] Value evalVar(const Expr& e, Frame& f)
    {
        if (!e.a) {
            VarPtr v = need(f, e.name, e.pos);
            work(v->bytes, e.pos);
            return v->value;
        }
        size_t i = arrayIndex(eval(*e.a, f), e.a->pos);
        VarPtr v = need(f, e.name, e.pos);
        if (!v->value.isArray()) fail(e.pos, varText(e.name) + " is not an array.");
        if (i >= v->value.arraySize()) return Value::defaultOf(Value::elementKind(v->type));
        return v->value.element(i);
    }

    // `!` goes through `truth`. Negation gives 0 for nothing, and for INT_MIN it wraps back to
    // INT_MIN.
    [[gnu::noinline]] Value evalUnary(const Expr& e, Frame& f)
    {
        Value v = eval(*e.a, f);
        if (e.op == Op::Not) return Value(truth(v, e.a->pos) ? 0 : 1);
        switch (v.kind()) {
            case Kind::None:
                return Value(0);
            case Kind::Int:
                return Value(wrap(-static_cast<long long>(v.intValue())));
            case Kind::Float:
                return Value(-v.floatValue());
            default:
                fail(e.pos, std::string("Cannot negate ") + kindName(v.kind()) + ".");
        }
    }

    // Everything that is not arithmetic goes to `comparison`, which gives 0 for any operator it
    // does not know.
    static Value applyBinary(const Expr& e, const Value& a, const Value& b)
    {
        switch (e.op) {
            case Op::Add:
            case Op::Sub:
            case Op::Mul:
            case Op::Div:
            case Op::Mod:
                return arithmetic(e.op, a, b, e.pos);
            default:
                return comparison(e.op, a, b, e.pos);
        }
    }

    // The nodes of a chain of one kind from `e` down its left operands,
    // outermost first; the chain's first operand is the last one's `a`.
    static std::vector<const Expr*> chainOf(const Expr& e)
    {
        std::vector<const Expr*> chain{&e};
        while (chain.back()->a->kind == e.kind) chain.push_back(chain.back()->a.get());
        return chain;
    }

    // Both operands are always evaluated, with no short cut. A chain runs from the innermost node
    // outwards. Example: 1 - 2 + 3 starts with acc = 1, then i = 1 (the `-` node) gives -1, then i
    // = 0 gives 2.
    [[gnu::noinline]] Value evalBinary(const Expr& e, Frame& f)
    {
        if (e.a->kind != ExprKind::Binary) {
            Value a = eval(*e.a, f);
            Value b = eval(*e.b, f);
            return applyBinary(e, a, b);
        }
        // a + b + c ...: left to right in a loop.
        std::vector<const Expr*> chain = chainOf(e);
        Value acc = eval(*chain.back()->a, f);
        for (size_t i = chain.size(); i-- > 0;) {
            Value b = eval(*chain[i]->b, f);
            acc = applyBinary(*chain[i], acc, b);
        }
        return acc;
    }

    // `decides` is true for || and false for &&; evaluation stops at the first operand whose truth
    // equals it. The result is the truth of the last operand evaluated. Example: 0 || 0 || 5
    // starts false, stays false at i = 1, and is true at i = 0.
    [[gnu::noinline]] bool evalLogic(const Expr& e, Frame& f)
    {
        // a && b && c ... (or ||): operands in order until one decides.
        const bool decides = e.kind == ExprKind::Or;
        if (e.a->kind != e.kind) {
            bool first = condition(*e.a, f);
            if (first == decides) return first;
            return condition(*e.b, f);
        }
        std::vector<const Expr*> chain = chainOf(e);
        bool r = condition(*chain.back()->a, f);
        for (size_t i = chain.size(); i-- > 0 && r != decides;) r = condition(*chain[i]->b, f);
        return r;
    }

    // All arguments are evaluated left to right before the name is looked up. In the command form
    // each argument keeps its `isFlag` mark for the host.
    [[gnu::noinline]] Value evalCall(const Expr& e, Frame& f)
    {
        std::vector<Arg> args;
        if (e.kind == ExprKind::Call) {
            args.reserve(e.list.size());
            for (const ExprPtr& x : e.list) args.push_back(Arg{eval(*x, f), false});
        } else {
            args.reserve(e.args.size());
            for (const CmdArg& x : e.args) args.push_back(Arg{eval(*x.expr, f), x.isFlag});
        }
        Value result = call(e.name, args, e.pos, f);
        work(heldBytes(result), e.pos);  // a command that hands back much did as much
        return result;
    }

private:
    // The index and the right side are evaluated before the lookup, and the lookup uses `find`,
    // not `need`. A plain `=` to a name not visible in the frame declares it in the innermost
    // scope with the right side's kind (`$n = 2.5` makes a float), even at the top level where a
    // global of that name exists. Compound and indexed assignments need an existing variable.
    // Example: for int $i = 5, `$i += 2.7` computes 7.7 and stores 7.
    [[gnu::noinline]] Value assign(const Expr& e, Frame& f)
    {
        Value index;
        if (e.a) index = eval(*e.a, f);
        Value rhs = eval(*e.b, f);
        VarPtr v = find(f, e.name);
        if (!v) {
            if (e.a || e.op != Op::Set) fail(e.pos, varText(e.name) + " is an undeclared variable.");
            if (rhs.isNone()) fail(e.pos, "Cannot declare " + varText(e.name) + " from a value of nothing.");
            f.scopes.back().emplace(e.name, newVariable(st_.memory, rhs.kind(), rhs, e.pos));
            return rhs;
        }
        if (!e.a) {
            Value next = e.op == Op::Set ? std::move(rhs) : arithmetic(compoundBase(e.op), v->value, rhs, e.pos);
            store(*v, convert(std::move(next), v->type, e.pos), e.pos);
            return v->value;
        }
        if (!v->value.isArray()) fail(e.pos, varText(e.name) + " is not an array.");
        size_t i = arrayIndex(index, e.a->pos);
        Kind elementKind = Value::elementKind(v->type);
        Value next = rhs;
        if (e.op != Op::Set) {
            // An element past the end counts as the element kind's default, and the store then
            // grows the array to reach it.
            Value current = i < v->value.arraySize() ? v->value.element(i) : Value::defaultOf(elementKind);
            next = arithmetic(compoundBase(e.op), current, rhs, e.pos);
        }
        Value converted = convert(next, elementKind, e.pos);
        storeElement(*v, i, converted, e.pos);
        return converted;
    }

    // Unlike `assign`, this uses `need`, so at the top level it can step a global that the text
    // never declared. Only ints (wrapped) and floats can be stepped. A postfix form returns the
    // old value and a prefix form the new one. An element past the end starts from its default,
    // and the array grows.
    [[gnu::noinline]] Value incDec(const Expr& e, Frame& f)
    {
        Value index;
        if (e.a) index = eval(*e.a, f);
        VarPtr v = need(f, e.name, e.pos);
        const char* opName = e.delta > 0 ? "++" : "--";
        auto bump = [&](const Value& old) {
            if (old.kind() == Kind::Int) return Value(wrap(static_cast<long long>(old.intValue()) + e.delta));
            if (old.kind() == Kind::Float) return Value(old.floatValue() + e.delta);
            fail(e.pos, std::string("Cannot use \"") + opName + "\" on " + kindName(old.kind()) + ".");
        };
        if (!e.a) {
            Value old = v->value;
            store(*v, bump(old), e.pos);
            return e.prefix ? v->value : old;
        }
        if (!v->value.isArray()) fail(e.pos, varText(e.name) + " is not an array.");
        size_t i = arrayIndex(index, e.a->pos);
        Value old = i < v->value.arraySize() ? v->value.element(i) : Value::defaultOf(Value::elementKind(v->type));
        Value next = bump(old);
        storeElement(*v, i, next, e.pos);
        return e.prefix ? next : old;
    }

    // The array kind comes from the items: any string gives a string array ({1, "a"} becomes {"1",
    // "a"}), otherwise any float gives a float array, otherwise ints. An empty {} is a string
    // array. Nested arrays and elements of nothing fail. The result is counted only once a
    // variable takes it.
    [[gnu::noinline]] Value arrayLiteral(const Expr& e, Frame& f)
    {
        std::vector<Value> items;
        items.reserve(e.list.size());
        bool anyString = false, anyFloat = false;
        for (const ExprPtr& x : e.list) {
            Value v = eval(*x, f);
            if (v.isArray()) fail(x->pos, "An array cannot hold an array.");
            if (v.isNone()) fail(x->pos, "An array element has no value.");
            anyString |= v.kind() == Kind::String;
            anyFloat |= v.kind() == Kind::Float;
            items.push_back(std::move(v));
        }
        if (anyString || items.empty()) {
            std::vector<std::string> out;
            for (const Value& v : items) out.push_back(v.toString());
            return Value(std::move(out));
        }
        if (anyFloat) {
            std::vector<double> out;
            for (const Value& v : items) out.push_back(v.kind() == Kind::Float ? v.floatValue() : v.intValue());
            return Value(std::move(out));
        }
        std::vector<int> out;
        for (const Value& v : items) out.push_back(v.intValue());
        return Value(std::move(out));
    }

    // --- calls

    [[gnu::noinline]] Value call(const std::string& name, const std::vector<Arg>& args, const Pos& pos, Frame& f)
    {
        std::shared_ptr<ProcDef> proc;
        if (f.module) {
            auto it = f.module->procs.find(name);
            if (it != f.module->procs.end()) proc = it->second;
        }
        if (!proc) {
            auto it = st_.globalProcs.find(name);
            if (it != st_.globalProcs.end()) proc = it->second;
        }
        if (proc) return callProc(proc, args, pos);
        if (name == "size") return size(args, pos);
        return callHost(name, args, pos, f);
    }

    // " Did you mean ...?" with the names near an unknown one: the host's
    // commands, the procedures the call could reach, `size`.
    std::string nearNameHint(const std::string& name, const Frame& f) const
    {
        std::vector<std::string> known = st_.host.commandNames();
        known.push_back("size");
        for (const auto& [procName, proc] : st_.globalProcs) known.push_back(procName);
        if (f.module)
            for (const auto& [procName, proc] : f.module->procs) known.push_back(procName);
        return text::didYouMean(text::nearNames(name, known));
    }

    // Unknown names fail with a hint of near names. A host error uses the host's message, or a
    // generic one when it gave none.
    [[gnu::noinline]] Value callHost(const std::string& name, const std::vector<Arg>& args, const Pos& pos,
                                     const Frame& f)
    {
        Value result;
        std::string error;
        CallStatus status = st_.host.call(name, args, result, error);
        switch (status) {
            case CallStatus::Ok:
                return result;
            case CallStatus::Unknown:
                fail(pos, "Cannot find procedure \"" + name + "\"." + nearNameHint(name, f));
            case CallStatus::Error:
                break;
        }
        fail(pos, error.empty() ? "Command \"" + name + "\" failed." : error);
    }

    // A string's size is its length in bytes.
    static Value size(const std::vector<Arg>& args, const Pos& pos)
    {
        if (args.size() != 1) fail(pos, "\"size\" takes one argument.");
        const Value& v = args[0].value;
        if (v.isArray()) return Value(static_cast<int>(v.arraySize()));
        if (v.kind() == Kind::String) return Value(static_cast<int>(v.stringValue().size()));
        fail(pos, std::string("\"size\" needs an array or a string, not ") + kindName(v.kind()) + ".");
    }

    // The depth limit and the argument count are checked first. Each argument is converted to its
    // parameter's type, and a failure there is prefixed with "Argument N of". The procedure runs
    // in a fresh frame that cannot see the caller's locals. Its module is held strongly for global
    // procedures; for local ones it is locked from a weak pointer and may be null. The Return flow
    // itself is ignored: with no return type the result is nothing, and with no return executed it
    // is the type's default.
    [[gnu::noinline]] Value callProc(const std::shared_ptr<ProcDef>& proc, const std::vector<Arg>& args, const Pos& pos)
    {
        if (st_.callDepth >= callDepthLimit_)
            fail(pos, "Procedure calls nested too deep (more than " + text::formatInt(callDepthLimit_) + ").");
        checkStack(pos);
        if (args.size() != proc->params.size())
            fail(pos, "Procedure \"" + proc->name + "\" takes " + text::formatInt(proc->params.size()) +
                          (proc->params.size() == 1 ? " argument, " : " arguments, ") + text::formatInt(args.size()) +
                          " given.");
        Frame frame;
        frame.module = proc->module ? proc->module : proc->weakModule.lock();
        frame.proc = proc.get();
        frame.scopes.emplace_back();
        for (size_t i = 0; i < args.size(); ++i) {
            const Param& param = proc->params[i];
            Value v;
            try {
                v = convert(args[i].value, param.type, pos);
            } catch (RunError& err) {
                err.message = "Argument " + text::formatInt(i + 1) + " of \"" + proc->name + "\": " + err.message;
                throw;
            }
            frame.scopes.back().emplace(param.name, newVariable(st_.memory, param.type, std::move(v), pos));
        }
        // The depth goes up only once the arguments are bound, and comes back down however the
        // body ends.
        CallDepth depth(st_.callDepth);
        try {
            execList(proc->body, frame);
        } catch (RunError& err) {
            if (!err.source) err.source = proc->source;
            throw;
        }
        if (proc->returnType == Kind::None) return Value();
        if (frame.returnValue.isNone()) return Value::defaultOf(proc->returnType);
        return frame.returnValue;
    }
};

// Gives "name:line:column: message".
std::string located(const std::string& source, const Pos& pos, const std::string& message)
{
    return source + ":" + text::formatInt(pos.line) + ":" + text::formatInt(pos.column) + ": " + message;
}

}  // namespace

// ---------------------------------------------------------------------------

Interpreter::Interpreter(CommandHost& host) : state_(std::make_unique<State>(host))
{
    // Every new interpreter starts with the default limit; `setMemoryLimit` can change it later.
    state_->memory.limit = kDefaultMemoryLimit;
}

// Affects only later growth: what is already held stays, even above the new limit. A value of 0
// removes the limit.
void Interpreter::setMemoryLimit(std::size_t bytes)
{
    state_->memory.limit = bytes;
}

Interpreter::~Interpreter() = default;

// The kind is taken from the value, so a later `global` declaration of another kind fails. A
// variable this replaces gives back its bytes once no scope still holds it.
void Interpreter::setGlobal(const std::string& name, const Value& value)
{
    // Counted, never refused: the host sets it.
    auto v = std::make_shared<Variable>(value.kind(), &state_->memory);
    v->value = value;
    v->bytes = heldBytes(value);
    state_->memory.held += v->bytes;
    state_->globals[name] = std::move(v);
}

// Variables still held by a running frame's scopes stay alive, and stay counted, until those
// scopes drop them.
void Interpreter::reset()
{
    state_->globals.clear();
    state_->globalProcs.clear();
}

// Also looks at the local procedures of every text currently running, not only the innermost one.
bool Interpreter::isProcedure(const std::string& name) const
{
    if (state_->globalProcs.count(name)) return true;
    for (const auto& module : state_->activeModules)
        if (module->procs.count(name)) return true;
    return false;
}

Outcome Interpreter::run(std::string_view text, std::string_view sourceName)
{
    State& st = *state_;
    Outcome out;
    std::string source(sourceName);

    struct RunDepth {
        State& st;
        explicit RunDepth(State& s) : st(s) { ++st.runDepth; }
        ~RunDepth() { --st.runDepth; }
    };

    // Only the outermost run arms the guard and resets the counters; a run nested inside a command
    // shares them, so a nested text cannot escape the step limit.
    if (st.runDepth == 0) {
        armStackGuard();
        st.steps = 0;
        st.callDepth = 0;
    }
    RunDepth runDepth(st);
    try {
        // The call-depth limit also bounds nested runs, since each one adds a level through
        // `Nested` below.
        if (st.callDepth >= callDepthLimit_)
            throw RunError{Pos{}, "Commands nested too deep (more than " + text::formatInt(callDepthLimit_) + ").",
                           nullptr};
        if (stackLow()) throw RunError{Pos{}, "Text nested too deep.", nullptr};
        Program prog = parse(text, source);
        auto module = std::make_shared<Module>();
        // A global procedure replaces any earlier one of the same name and keeps this text's
        // module alive. A local one points back only weakly, so the module and its procedures do
        // not keep each other alive.
        for (const auto& proc : prog.procs) {
            if (proc->isGlobal) {
                proc->module = module;
                st.globalProcs[proc->name] = proc;
            } else {
                proc->weakModule = module;
                module->procs[proc->name] = proc;
            }
        }
        // Scoped so that the module is popped even when the text fails.
        struct ActiveModule {
            State& st;
            ActiveModule(State& s, std::shared_ptr<Module> m) : st(s) { st.activeModules.push_back(std::move(m)); }
            ~ActiveModule() { st.activeModules.pop_back(); }
        } active(st, module);

        // A nested run counts as one call level; `n` records whether a level was added, so the
        // destructor takes back exactly that.
        struct Nested {
            int& depth;
            explicit Nested(int& d, bool nested) : depth(d)
            {
                depth += nested ? 1 : 0;
                n = nested;
            }
            ~Nested() { depth -= n ? 1 : 0; }
            bool n;
        } nested(st.callDepth, st.runDepth > 1);

        // The top-level frame has no `proc`, so undeclared reads fall back to globals.
        Frame frame;
        frame.module = module;
        frame.scopes.emplace_back();
        Exec exec(st, stepLimit_, callDepthLimit_);
        // The returned Flow is ignored: a top-level return, or a stray break, just ends the text.
        exec.execList(prog.stmts, frame);
        out.result = std::move(exec.lastResult);
    } catch (const ParseError& e) {
        out.ok = false;
        out.message = e.message;
        out.error = located(source, e.pos, e.message);
    } catch (const RunError& e) {
        out.ok = false;
        out.message = e.message;
        // A failure inside a procedure is located in that procedure's source, which can be another
        // text than the one being run.
        out.error = located(e.source ? *e.source : source, e.pos, e.message);
    } catch (const std::bad_alloc&) {
        out.ok = false;
        out.message = "Out of memory.";
        out.error = source + ": " + out.message;
    } catch (const std::exception& e) {
        out.ok = false;
        out.message = std::string("Internal error: ") + e.what();
        out.error = source + ": " + out.message;
    }
    return out;
}

}  // namespace hevra::lang
