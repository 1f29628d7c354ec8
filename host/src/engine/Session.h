// The session: option variables, and a new scene, a new session and the end
// of the session, which reach every part of the engine.
#pragma once

#include "lang/Value.h"

#include <hevra/HStatus.h>

#include <string>
#include <utility>
#include <vector>

namespace hevra::engine {

// ---------------------------------------------------------------------------
// Option variables (kept for the session).

struct OptionVars {
    std::vector<std::pair<std::string, lang::Value>> values;
    lang::Value* find(const std::string& name);
    void set(const std::string& name, lang::Value value);
    bool remove(const std::string& name);
};
OptionVars& optionVars();

// ---------------------------------------------------------------------------
// Sessions

// A new scene: the scene, the selection and both queues are emptied, then
// "SceneOpened" is sent ("SelectionChanged" first when something was
// selected).
void newScene();
// For tests: a new scene, and also the idle queue, the option variables and
// the language's globals are emptied.
void resetSession();
// Ends the session before the program exits: both queues and the selection
// are emptied and the scene cleared, with no events sent, then every plug-in
// is unloaded. Fails (with `error` set) when a plug-in could not be unloaded.
HStatus shutdown(std::string* error = nullptr);

}  // namespace hevra::engine
