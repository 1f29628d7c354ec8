// Change notices. Every operation of the edit path posts a scene::Change;
// after each command run at the outermost level (and after undo and redo)
// the engine hands the changes to the subscribers, in the order they were
// made, each change once.
#pragma once

#include "scene/Edit.h"

#include <functional>
#include <vector>

namespace hevra::engine {

using ChangeSubscriber = std::function<void(const std::vector<scene::Change>&)>;
// Subscribers get the changes of each command (and of each undo and redo)
// after it, in the order made; the id removes the subscription.
int subscribeChanges(ChangeSubscriber subscriber);
void unsubscribeChanges(int id);
// Hands the changes posted so far to the subscribers now (at the outermost
// level only; inside a command they wait for its end).
void deliverChanges();

}  // namespace hevra::engine
