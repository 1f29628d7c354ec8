// The host command language: an interpreter of command text.
//
// The interpreter knows nothing of the scene. Every command it runs is
// handed to a CommandHost, which the command engine implements; the
// interpreter itself only keeps variables and script-defined procedures.
//
// Text: statements separated by ';' or line feeds; blanks and comments
// (// to the end of the line, /* ... */) anywhere between words. Commands in
// command form `name -flag value arg;` and call form `name(arg, arg)`;
// backquotes `` `name args` `` give a command's result; typed variables
// (int, float, string and their arrays, global), expressions, if/else,
// while, for, for-in, break, continue, blocks, proc and return.
//
// Rules worth knowing:
//   - A line feed ends a statement unless it stands inside ( ), [ ], { } of
//     an expression, inside backquotes, or after an operator; an `else` may
//     stand on the line after its `if` statement.
//   - `name(...)` right after the name is a call-form call; `name (...)`
//     with a blank is command form with one parenthesised argument (same
//     call). Names are looked up when the call runs: procedures of the
//     running text, then global procedures, then the language's `size`
//     (element count of an array, byte count of a string), then the host.
//   - int is 32 bits and wraps; int / 0 and int % 0 are errors; float
//     arithmetic follows IEEE (1.0 / 0 is 1e999). Mixed int and float give
//     float. `+` with a string joins text (numbers as the host writes them);
//     comparisons with a string compare text. Conversions when assigning:
//     float -> int cuts toward zero (saturating; nan -> 0), string -> number
//     reads the number at the start of the text ("12abc" -> 12, "x" -> 0).
//   - Reading past the end of an array gives 0 / 0.0 / ""; assigning past
//     the end grows it. Arrays are passed to procedures by value.
//   - Assigning to an undeclared `$x` declares it with the value's type.
//     Declaring a variable again in the same scope with the same type
//     assigns it; with another type is an error. `global T $g` links the
//     global into the current scope (a procedure must declare the globals it
//     uses); an initializer assigns it each time the declaration runs.
//     At the top level of a text (outside procedures) reading a `$name`
//     the text has not declared reads the global of that name.
//   - A syntax error anywhere runs nothing. Limits: 1000 nested procedure
//     calls or command texts (setCallDepthLimit), nesting of the text,
//     strings of 16 MiB, arrays of 16 Mi elements, 1 GiB held by all the
//     variables together (setMemoryLimit); deep recursion never overflows
//     the thread's stack.
//
// Usage: one Interpreter per session, on one thread.
#pragma once

#include "lang/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hevra::lang {

// One argument of a command call.
//   - An unquoted word that starts with '-' and a letter or '_' is a flag:
//     isFlag is true and value is the string "-word".
//   - A '-' followed by a digit or '.' starts a negative number: `-0.25` is
//     the float -0.25, `-3` the int -3 (not flags).
//   - Other unquoted words: a number is an int (when whole and within 32
//     bits) or a float; `1e999` and `-1e999` are the infinities, `nan` is
//     not-a-number; `true` and `false` are the ints 1 and 0; anything else
//     (`pCube1.vtx[3]`, `on`, `|group|node`) is a string.
//   - A quoted string is a string, even "-x".
//   - `$var`, `$var[i]`, `(expression)`, `{a, b}` and `` `cmd` `` give their
//     value: a variable holding an array is passed as one array argument.
// In call form `name(a, b)` every argument is an expression and none is a
// flag.
struct Arg {
    Value value;
    bool isFlag = false;
};

enum class CallStatus {
    Ok,       // the command ran; `result` holds its result (or nothing)
    Error,    // the command failed; `error` says why; the text stops
    Unknown,  // no command of that name
};

// What the interpreter needs of the host: running one command by name.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // Runs command `name` with `args`. Called for every command-form and
    // call-form call of a name that is not a script-defined procedure (nor
    // the language's own `size`), when that call runs: a branch not taken
    // never asks about its names. The host may run text on the same
    // interpreter from inside this call (a command that runs command text);
    // that nested run has its own local variables and sees the globals and
    // global procedures.
    virtual CallStatus call(const std::string& name, const std::vector<Arg>& args, Value& result,
                            std::string& error) = 0;
    // The names `call` knows, for the hint after a name it does not know.
    virtual std::vector<std::string> commandNames() const { return {}; }
};

// The outcome of running a text.
struct Outcome {
    bool ok = true;
    // The result of the last command, procedure call or expression statement
    // run (nothing when none ran or it returned nothing).
    Value result;
    // On failure: "source:line:column: message" (line and column from 1,
    // the column counted in bytes), and the message alone.
    std::string error;
    std::string message;
};

class Interpreter {
public:
    explicit Interpreter(CommandHost& host);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Parses the whole text, then runs it. A syntax error runs nothing; a
    // run-time error stops the text where it happened. Procedures defined in
    // the text (`proc`) can be called anywhere in it; `global proc`
    // definitions and `global` variables stay for later runs. Variables
    // declared without `global` belong to this run only.
    Outcome run(std::string_view text, std::string_view sourceName = "<command>");

    // Declares (or replaces) a global variable with the value's type.
    void setGlobal(const std::string& name, const Value& value);

    // Forgets every global variable and global procedure (a new session).
    // Safe to call from inside a run: code already running keeps going.
    void reset();

    // Whether a script-defined procedure of that name exists (global
    // procedures and the local ones of the texts running now).
    bool isProcedure(const std::string& name) const;

    // Limit of statements and loop steps per outermost run (0 = none, the
    // default; the command engine sets one). A variable taking or giving a
    // large value counts a step for each 8 KiB of it. Exceeding it is a
    // run-time error.
    void setStepLimit(std::uint64_t steps) { stepLimit_ = steps; }

    // Deepest allowed nesting of procedure calls (default 1000). Deep text
    // or recursion is also stopped before the thread's stack runs out.
    void setCallDepthLimit(int depth) { callDepthLimit_ = depth; }

    // Most bytes the variables (local and global) may hold at once: the
    // characters of strings and the elements of arrays (default
    // kDefaultMemoryLimit, 0 = none). A value that would pass it is not
    // stored: "Out of memory: ..." is a run-time error.
    static constexpr std::size_t kDefaultMemoryLimit = std::size_t(1) << 30;
    void setMemoryLimit(std::size_t bytes);

    struct State;  // internal

private:
    std::unique_ptr<State> state_;
    std::uint64_t stepLimit_ = 0;
    int callDepthLimit_ = 1000;
};

}  // namespace hevra::lang
