/*
 * Keeps the session's option variables as a list of name and value pairs in insertion order,
 * searched linearly, in one object that lives as long as the process. Also runs the three
 * session-wide resets. newScene empties the undo queues and the selection, delivers pending
 * changes, clears the scene and drops the notices that clearing raised, and only then sends its
 * events. resetSession and shutdown both build on the same clearing steps.
 */
#include "engine/Session.h"

#include "engine/Events.h"
#include "engine/Notices.h"
#include "engine/Plugins.h"
#include "engine/RunText.h"
#include "engine/Selection.h"
#include "engine/Tools.h"
#include "engine/UndoQueue.h"
#include "scene/Scene.h"

#include <algorithm>

namespace hevra::engine {

// ---------------------------------------------------------------------------
// Option variables

lang::Value* OptionVars::find(const std::string& name)
{
    // Linear scan that returns the first pair whose name matches, or null; set and remove keep
    // names unique, so only one pair can match.
    for (auto& [n, v] : values)
        if (n == name) return &v;
    return nullptr;
}

void OptionVars::set(const std::string& name, lang::Value value)
{
    // An existing name keeps its place in the list and gets the new value; a new name is appended
    // at the end.
    if (lang::Value* v = find(name))
        *v = std::move(value);
    else
        values.emplace_back(name, std::move(value));
}

bool OptionVars::remove(const std::string& name)
{
    auto it = std::find_if(values.begin(), values.end(), [&](auto& p) { return p.first == name; });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

OptionVars& optionVars()
{
    static OptionVars* vars = new OptionVars;  // lives as long as the process
    return *vars;
}

// ---------------------------------------------------------------------------
// Sessions

void newScene()
{
    clearUndoQueues();
    // Read before the quiet clear, because clearSelectionQuietly sends no event; this flag decides
    // whether SelectionChanged goes out below.
    bool hadSelection = !activeSelection().empty();
    clearSelectionQuietly();
    // Changes still pending go out before the scene is cleared; whatever the clearing itself posts
    // is then taken and dropped without being delivered.
    deliverChanges();
    scene::edit::clearScene();
    scene::takeChanges();  // about the scene that went
    if (hadSelection) sendEvent("SelectionChanged");
    sendEvent("SceneOpened");
}

void resetSession()
{
    newScene();
    clearIdleQueue();
    optionVars().values.clear();
    // Each step here runs after newScene, so the scene is already empty when the globals and tool
    // state are reset.
    interpreter().reset();
    resetToolState();
}

HStatus shutdown(std::string* error)
{
    clearUndoQueues();
    clearSelectionQuietly();
    scene::edit::clearScene();
    return plugins().unloadAll(error);
}

}  // namespace hevra::engine
