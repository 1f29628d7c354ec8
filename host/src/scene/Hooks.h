// Failure injection: makes chosen host calls fail so that plug-ins' error
// paths can be driven from tests.
//
// Every SDK call that returns a status (or has a status out-parameter) asks
// shouldFail("<Class>::<call>") first. While nothing is armed that is one
// relaxed atomic load. arm("HFnNumericAttribute::setDefault", 3) makes the
// third call of that kind from now on fail; count > 1 makes that many calls
// in a row fail from there.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace hevra::hooks {

struct InjectedFailure {
    std::string call;
    int callNumber;  // 1-based count of that call since it was armed
};

void arm(const std::string& call, int nth, int count = 1);
void disarm(const std::string& call);
void disarmAll();
// Calls of `call` seen since it was armed (0 when it is not armed).
int callsSeen(const std::string& call);
// The failures injected since the last clearInjected(), in order.
std::vector<InjectedFailure> injected();
void clearInjected();

namespace detail {
extern std::atomic<bool> g_armed;
bool shouldFailSlow(const char* call);
}  // namespace detail

inline bool shouldFail(const char* call)
{
    if (!detail::g_armed.load(std::memory_order_relaxed)) return false;
    return detail::shouldFailSlow(call);
}

}  // namespace hevra::hooks
