#include "engine/Notices.h"

#include "engine/CommandStack.h"

#include <algorithm>

namespace hevra::engine {

namespace {

struct Subscribers {
    std::vector<std::pair<int, ChangeSubscriber>> list;
    int next = 1;
    bool delivering = false;
};

Subscribers& subscribers()
{
    static Subscribers* s = new Subscribers;  // lives as long as the process
    return *s;
}

}  // namespace

int subscribeChanges(ChangeSubscriber subscriber)
{
    Subscribers& s = subscribers();
    int id = s.next++;
    s.list.emplace_back(id, std::move(subscriber));
    scene::setChangesWanted(true);
    return id;
}

void unsubscribeChanges(int id)
{
    Subscribers& s = subscribers();
    s.list.erase(std::remove_if(s.list.begin(), s.list.end(), [id](auto& p) { return p.first == id; }), s.list.end());
    if (s.list.empty()) scene::setChangesWanted(false);
}

void deliverChanges()
{
    Subscribers& s = subscribers();
    if (commandDepth() != 0 || s.delivering) return;
    s.delivering = true;
    // Changes a subscriber makes are handed out in the next round.
    for (int round = 0; round < 100; ++round) {
        std::vector<scene::Change> changes = scene::takeChanges();
        if (changes.empty()) break;
        auto called = s.list;  // one may leave while called
        for (auto& [id, fn] : called)
            if (fn) fn(changes);
    }
    s.delivering = false;
}

}  // namespace hevra::engine
