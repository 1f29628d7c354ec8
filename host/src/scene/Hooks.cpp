/*
 * Keeps, under one mutex, an arm setting and call counter for each call name plus the list of
 * failures injected so far. arm, disarm and disarmAll keep g_armed equal to whether any call is
 * armed, so shouldFail returns false without locking while nothing is armed. shouldFailSlow counts
 * each call of an armed name and fails those whose count lies in the range from nth up to but not
 * including nth plus count.
 */
#include "scene/Hooks.h"

#include <limits>
#include <map>
#include <mutex>

namespace hevra::hooks {

namespace {
struct Armed {
    int nth = 0;
    int count = 1;
    int seen = 0;
};
struct State {
    std::mutex mutex;
    std::map<std::string, Armed> armed;
    std::vector<InjectedFailure> injected;
};
State& state()
{
    // The State is allocated on the heap and never freed, so it is never destroyed.
    static State* s = new State;  // never destroyed: usable from any static destructor
    return *s;
}
}  // namespace

namespace detail {
std::atomic<bool> g_armed{false};

bool shouldFailSlow(const char* call)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.armed.find(call);
    if (it == s.armed.end()) return false;
    Armed& a = it->second;
    // The counter stops at INT_MAX instead of overflowing.
    if (a.seen < std::numeric_limits<int>::max()) ++a.seen;
    // seen - nth cannot overflow (both positive); nth + count could.
    if (a.seen >= a.nth && a.seen - a.nth < a.count) {
        s.injected.push_back({call, a.seen});
        return true;
    }
    return false;
}
}  // namespace detail

void arm(const std::string& call, int nth, int count)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // nth and count below 1 are raised to 1, and arming a name again resets its counter to 0.
    s.armed[call] = Armed{nth < 1 ? 1 : nth, count < 1 ? 1 : count, 0};
    detail::g_armed.store(true, std::memory_order_relaxed);
}

void disarm(const std::string& call)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.armed.erase(call);
    detail::g_armed.store(!s.armed.empty(), std::memory_order_relaxed);
}

void disarmAll()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.armed.clear();
    detail::g_armed.store(false, std::memory_order_relaxed);
}

int callsSeen(const std::string& call)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.armed.find(call);
    return it == s.armed.end() ? 0 : it->second.seen;
}

std::vector<InjectedFailure> injected()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.injected;
}

void clearInjected()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.injected.clear();
}

}  // namespace hevra::hooks
