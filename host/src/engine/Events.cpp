/*
 * Keeps a process-wide list of callbacks for the named events, each tagged with an id from a
 * counter that starts at 1, so 0 can stand for failure. addEventCallback accepts only the names
 * eventNames lists. sendEvent first collects the matching ids, then looks each one up again just
 * before calling it, so callbacks may add or remove entries while an event is being sent.
 * removeCallbacksOf finds a plug-in's callbacks by the library that their function's address lies
 * in. The SDK methods at the end forward to these functions.
 */
#include "engine/Events.h"

#include "engine/PluginRecord.h"

#include <hevra/HEventMessage.h>

#include <dlfcn.h>

#include <algorithm>

namespace hevra::engine {

namespace {

struct Callback {
    HCallbackId id;
    std::string event;
    HMessage::HBasicFunction function;
    void* clientData;
};

struct State {
    std::vector<Callback> callbacks;
    HCallbackId next = 1;
};

State& state()
{
    // Never deleted, so no exit-time destructor runs on the list and calls made late in the
    // process still find it.
    static State* s = new State;  // lives as long as the process
    return *s;
}

// Base address of the library that holds `address` (null when none does).
const void* libraryOf(const void* address)
{
    Dl_info info;
    // dladdr returns 0 for an address that no loaded object contains; dli_fbase is that object's
    // load base, the same for every address inside it.
    if (!address || !::dladdr(address, &info)) return nullptr;
    return info.dli_fbase;
}

}  // namespace

const std::vector<std::string>& eventNames()
{
    static const std::vector<std::string> names = {"SelectionChanged", "SceneOpened"};
    return names;
}

HCallbackId addEventCallback(const std::string& event, HMessage::HBasicFunction function, void* clientData,
                             HStatus* status)
{
    const auto& names = eventNames();
    bool known = std::find(names.begin(), names.end(), event) != names.end();
    if (!known || !function) {
        if (status) *status = HStatus::statusInvalidParameter;
        return 0;
    }
    State& s = state();
    HCallbackId id = s.next++;
    s.callbacks.push_back(Callback{id, event, function, clientData});
    if (status) *status = HStatus::statusSuccess;
    return id;
}

HStatus removeCallback(HCallbackId id)
{
    auto& list = state().callbacks;
    auto it = std::find_if(list.begin(), list.end(), [&](const Callback& c) { return c.id == id; });
    // 0 is what addEventCallback returns on failure and never names a callback.
    if (id == 0 || it == list.end()) return HStatus::statusInvalidParameter;
    list.erase(it);
    return HStatus::statusSuccess;
}

void sendEvent(const std::string& event)
{
    std::vector<HCallbackId> ids;
    for (const Callback& c : state().callbacks)
        if (c.event == event) ids.push_back(c.id);
    for (HCallbackId id : ids) {
        auto& list = state().callbacks;
        // Looked up again each time, because an earlier callback may have erased or added entries,
        // which moves elements and can reallocate the vector.
        auto it = std::find_if(list.begin(), list.end(), [&](const Callback& c) { return c.id == id; });
        if (it == list.end()) continue;  // removed by an earlier callback
        // Copied out before the call, since the callback may remove itself and so invalidate `it`.
        HMessage::HBasicFunction f = it->function;
        void* data = it->clientData;
        f(data);
    }
}

size_t callbackCount(const std::string& event)
{
    size_t n = 0;
    for (const Callback& c : state().callbacks) n += c.event == event;
    return n;
}

size_t removeCallbacksOf(const PluginRecord* plugin)
{
    if (!plugin || !plugin->handle) return 0;
    // initializePlugin serves only as an address inside the plug-in's library; if the library has
    // no such symbol, nothing is removed.
    const void* base = libraryOf(::dlsym(plugin->handle, "initializePlugin"));
    if (!base) return 0;
    auto& list = state().callbacks;
    size_t before = list.size();
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const Callback& c) { return libraryOf(reinterpret_cast<const void*>(c.function)) == base; }),
        list.end());
    return before - list.size();
}

}  // namespace hevra::engine

// ---------------------------------------------------------------------------
// SDK

HStatus HMessage::removeCallback(HCallbackId id)
{
    return hevra::engine::removeCallback(id);
}

HCallbackId HEventMessage::addEventCallback(const HString& eventName, HMessage::HBasicFunction func, void* clientData,
                                            HStatus* ReturnStatus)
{
    return hevra::engine::addEventCallback(eventName.str(), func, clientData, ReturnStatus);
}

HStatus HEventMessage::getEventNames(HStringArray& names)
{
    names.clear();
    for (const std::string& n : hevra::engine::eventNames()) names.append(HString(n));
    return HStatus::statusSuccess;
}
