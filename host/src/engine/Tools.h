// Tool contexts made by plug-ins' context commands, the events the current
// tool gets, and the selection mode and masks picks from the screen use.
//
// A context command NAME (HFnPlugin::registerContextCommand) is a command
// the host runs itself: `NAME [name]` makes a context with the command's
// makeObj and adds it to the tool contexts (engine/Contexts.h) under the
// name given or NAME plus the smallest free number from 1, then calls the
// command's doEditFlags once (the settings a new tool gets); `NAME -e ctx`
// calls doEditFlags, `NAME -q ctx` doQueryFlags. A plug-in's contexts go
// when it unloads (the default tool first becomes current when one of them
// is). Tool state is not undoable.
//
// Events go to the current tool as from the event loop: what the tool runs
// with undo on while one event is delivered is one undo entry (a plug-in
// tool's named "CONTEXT EVENT", "strokeCleaverContext1 release"). The host's
// own select tool (`selectTool`, in `$gSelect`) selects by click and marquee, Shift adds.
#pragma once

#include <hevra/HEvent.h>
#include <hevra/HPxContext.h>
#include <hevra/HPxNode.h>
#include <hevra/HSelectionMask.h>
#include <hevra/HStatus.h>

#include <string>
#include <vector>

namespace hevra::engine {

class PluginRecord;

// The host's select tool, "selectTool": the name `$gSelect` holds.
extern const char* const kSelectTool;

HStatus registerContextCommand(PluginRecord* plugin, const std::string& name, HCreatorFunction creator,
                               std::string* error);
HStatus deregisterContextCommand(PluginRecord* plugin, const std::string& name, std::string* error);
// Whether `name` is a context command of a plug-in.
bool isContextCommand(const std::string& name);

// The plug-in context of that name (nullptr for the host's tools and unknown names).
HPxContext* pluginContext(const std::string& contextName);

enum class ToolEvent { press, drag, hold, release, deleteKey, completeKey, abortKey };

// Delivers an event to the current tool as from the event loop, as one undo
// group. Fails (with `error`) when no tool is current. Mouse events in an
// order a mouse does not send them (a drag, hold or release without a press
// to that tool, a second press) are not delivered: `ignored` says so.
bool deliverToolEvent(ToolEvent kind, const HEvent::State& event, std::string* error, bool* ignored = nullptr);
std::string toolEventName(ToolEvent kind);

// What a tool shows while it is current: its title (a plug-in's tool: the
// one it set, or its context name while it set none) and its help text, as
// they are now (a tool may set its help at set-up and change it later).
struct ToolTexts {
    std::string title, help;
};
ToolTexts toolTexts(const std::string& contextName);

// What the host's own tools of a kind ("select") do with events; returns
// true (for static registration).
using HostToolHandler = void (*)(ToolEvent kind, const HEvent::State& event);
bool setHostToolHandler(const std::string& kind, HostToolHandler handler);

// Selection mode (HGlobal::HSelectionMode) and masks.
struct SelectionSettings {
    int mode = 0;
    HSelectionMask objectMask{HSelectionMask::selectMaskMeshes};
    HSelectionMask componentMask{HSelectionMask::selectMeshVerts};
};
SelectionSettings& selectionSettings();

// Display settings kept by `polyOptions`.
struct DisplaySettings {
    bool fullBack = false;         // -global -fullBack / -backCulling
    bool displayVertices = false;  // -dv
};
DisplaySettings& displaySettings();

// Back to a new session's state (tests): no contexts of plug-ins, the
// default tool current (and named by `$gSelect`), the view 640 x 480 through
// eyeCam with an empty overlay.
void resetToolState();

}  // namespace hevra::engine
