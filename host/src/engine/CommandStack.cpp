/*
 * Keeps a process-wide stack of the commands running now, each frame with its own result and
 * registration, beside a stack of undo flags with one flag per running text. RunningCommand and
 * RunningText push on construction and pop on destruction, so their objects must be nested and
 * destroyed in reverse order. The query functions read only the innermost entries.
 */
#include "engine/CommandStack.h"

#include "engine/Commands.h"
#include "engine/PluginRecord.h"

#include <deque>
#include <vector>

namespace hevra::engine {

namespace {

struct Frame {
    lang::Value result;
    const CommandRegistration* command = nullptr;
};

struct Stack {
    std::deque<Frame> frames;    // commands running, innermost last (a frame stays put)
    std::vector<bool> textUndo;  // per running text: run with undo on
};

Stack& stack()
{
    // Never freed, so it is still there for objects that run during static destruction.
    static Stack* s = new Stack;  // lives as long as the process
    return *s;
}

}  // namespace

int commandDepth()
{
    return static_cast<int>(stack().frames.size());
}

void runAsFromEventLoop(const std::function<void()>& action)
{
    struct Saved {
        Stack saved;
        // The whole stack is moved out and an empty one put in its place for the action. The
        // destructor moves it back on exit, even when the action throws.
        Saved() : saved(std::move(stack())) { stack() = Stack{}; }
        ~Saved() { stack() = std::move(saved); }
    } saved;
    action();
}

lang::Value* currentResult()
{
    Stack& s = stack();
    return s.frames.empty() ? nullptr : &s.frames.back().result;
}

const CommandRegistration* currentCommand()
{
    Stack& s = stack();
    return s.frames.empty() ? nullptr : s.frames.back().command;
}

RunningCommand::RunningCommand(CommandRegistration* registration) : m_registration(registration)
{
    // push_back on a deque leaves earlier frames where they are, so a result pointer taken from
    // currentResult for an outer command stays valid while inner commands run.
    stack().frames.push_back(Frame{lang::Value(), registration});
    if (m_registration) {
        ++m_registration->running;
        if (m_registration->plugin) ++m_registration->plugin->running;
    }
}

RunningCommand::~RunningCommand()
{
    stack().frames.pop_back();
    if (m_registration) {
        --m_registration->running;
        if (m_registration->plugin) --m_registration->plugin->running;
    }
}

lang::Value& RunningCommand::result()
{
    // The innermost frame. It is this command's own only while no other RunningCommand is alive
    // inside it.
    return stack().frames.back().result;
}

RunningText::RunningText(bool undo)
{
    stack().textUndo.push_back(undo);
}

RunningText::~RunningText()
{
    stack().textUndo.pop_back();
}

bool queuesUndo()
{
    Stack& s = stack();
    // Example: a text run with undo on and no command running gives true; once a command's frame
    // is pushed, its nested commands see false.
    return s.frames.empty() && !s.textUndo.empty() && s.textUndo.back();
}

}  // namespace hevra::engine
