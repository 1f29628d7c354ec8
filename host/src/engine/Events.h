// Named host events ("SelectionChanged", "SceneOpened") and their callbacks,
// sent synchronously on the main thread.
#pragma once

#include <hevra/HMessage.h>
#include <hevra/HStatus.h>

#include <string>
#include <vector>

namespace hevra::engine {

class PluginRecord;

const std::vector<std::string>& eventNames();
HCallbackId addEventCallback(const std::string& event, HMessage::HBasicFunction function, void* clientData,
                             HStatus* status);
HStatus removeCallback(HCallbackId id);
// Calls every callback of the event, in the order they were added. A
// callback removed meanwhile is skipped; one added meanwhile waits for the
// next event.
void sendEvent(const std::string& event);
// Number of callbacks registered for the event.
size_t callbackCount(const std::string& event);
// Removes the callbacks whose function lies in the plug-in's library.
size_t removeCallbacksOf(const PluginRecord* plugin);

}  // namespace hevra::engine
