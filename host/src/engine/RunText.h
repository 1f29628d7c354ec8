// Running command text through the language: the interpreter whose commands
// are the registry's, the idle queue, and the output of `print`.
#pragma once

#include "lang/Interpreter.h"

#include <hevra/HStatus.h>

#include <cstdint>
#include <functional>
#include <string>

namespace hevra::engine {

struct TextOutcome {
    HStatus status;
    lang::Value result;
    std::string error;  // "source:line:column: message" on failure
};

// Runs command text as HGlobal::executeCommand does, journal included; the
// error also goes to the message line. `sourceName` names the text in
// errors (a script's path).
TextOutcome runText(const std::string& text, const std::string& sourceName = "<command>", bool display = false,
                    bool undo = false);

lang::Interpreter& interpreter();

// Statements and loop steps one text may run (with the texts it runs in
// turn): text that runs longer (an endless loop, a recursion that branches)
// stops with "Step limit exceeded (1000000000 steps)." on the message line
// (after one to a few minutes) instead of never ending.
constexpr std::uint64_t kStepLimit = 1000000000;

// ---------------------------------------------------------------------------
// Idle queue

void queueIdle(const std::string& text, bool display);
size_t idleQueueSize();
// Runs queued texts, including those they queue, until none is left (at most
// 10000 in one call). Returns how many ran.
size_t runIdleQueue();
void clearIdleQueue();

// ---------------------------------------------------------------------------
// Output of `print` (standard output unless replaced; tests capture it).

void setOutput(std::function<void(const std::string&)> sink);
void writeOutput(const std::string& text);

}  // namespace hevra::engine
