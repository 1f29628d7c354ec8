/*
 * Keeps in one ToolState, which lives as long as the process, several things: the plug-ins'
 * context commands, the contexts those commands made, the host tool handlers, the selection and
 * display settings, and the tool that took the current mouse press. Running a context command
 * creates a fresh command object through the plug-in's creator. That object either makes a new
 * HPxContext, which is added as a ToolContext, or runs its edit or query step on a context the
 * command made earlier. deliverToolEvent sends view events to the current tool inside an undo
 * group. Plug-in unload hooks and resetToolState remove the contexts and then delete them.
 */
#include "engine/Tools.h"

#include "engine/CommandDoor.h"
#include "engine/Commands.h"
#include "engine/CommandStack.h"
#include "engine/Notices.h"
#include "engine/UndoQueue.h"
#include "engine/RunText.h"
#include "engine/Contexts.h"
#include "engine/ViewPicking.h"
#include "engine/Plugins.h"
#include "scene/Hooks.h"
#include "scene/SdkAccess.h"
#include "view/ViewImage.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HPxContextCommand.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>

namespace hevra::engine {

// This tool becomes current when a plug-in's current tool is left and on reset; it is also
// published to the language as the global gSelect.
const char* const kSelectTool = "selectTool";

namespace {

struct ContextCommand {
    PluginRecord* plugin = nullptr;
    HCreatorFunction creator = nullptr;
};

// The context pointer is owned through this entry: it is deleted only when its plug-in's contexts
// are removed or on resetToolState, and each time it is first removed from the context registry.
struct MadeContext {
    HPxContext* context = nullptr;
    PluginRecord* plugin = nullptr;
    std::string command;
};

struct ToolState {
    std::map<std::string, ContextCommand> commands;
    std::map<std::string, MadeContext> made;
    SelectionSettings selection;
    DisplaySettings display;
    // Keyed by a ToolContext's kind; used only for contexts that no plug-in made.
    std::map<std::string, HostToolHandler> handlers;
    // The tool that took the press of the mouse gesture under way (empty
    // while no button is down).
    std::string pressedTool;
};

ToolState& tools()
{
    static ToolState* t = new ToolState;  // lives as long as the process
    return *t;
}

bool validName(const std::string& name)
{
    // The first character must be a letter or an underscore, and the rest letters, digits or
    // underscores: "_tool2" passes, while "2tool" and "" fail. The unsigned char cast keeps
    // isalpha defined for bytes above 127.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

// Runs one operation of a context command object made by the creator.
std::unique_ptr<HPxContextCommand> makeCommand(const ContextCommand& cc)
{
    // A null creator, or a creator that returns null, gives an empty pointer, which every caller
    // reports as a failure; otherwise the object is deleted as soon as that one operation ends.
    void* made = cc.creator ? cc.creator() : nullptr;
    return std::unique_ptr<HPxContextCommand>(static_cast<HPxContextCommand*>(made));
}

// What every context command takes.
const CommandSyntax kContextCommand{
    "makes a tool context (named NAME, or after the command: NAME1, NAME2, ...); with a flag, works on one "
    "it made",
    "[NAME]\n-e NAME\n-q NAME\n-ex NAME",
    {
        {"e", "edit", "", "runs the tool's edit step on the context"},
        {"q", "query", "", "runs the tool's query step on the context"},
        {"ex", "exists", "", "1 when a tool context of that name exists, else 0"},
    }};

// NAME [ctx] | NAME -e ctx | NAME -q ctx | NAME -ex ctx
bool runContextCommand(Invocation& c)
{
    auto found = tools().commands.find(c.name);
    if (found == tools().commands.end()) return c.fail("The context command is not registered.");
    ContextCommand cc = found->second;
    std::string mode, target;
    for (const lang::Arg& a : c.args) {
        std::string t = a.value.toString();
        if (a.isFlag) {
            // At most one flag per call, so for example "-e a -q a" fails here before anything
            // runs.
            if (!mode.empty()) return c.fail("Use only one of -e, -q and -ex.");
            const FlagSyntax* flag = kContextCommand.find(t.substr(1));
            if (!flag) return c.fail("Unknown flag \"" + t + "\".");
            // The mode keeps the flag's long name, so the tests below compare only with "edit",
            // "query" and "exists".
            mode = flag->longName;
        } else {
            if (!target.empty()) return c.fail("Give at most one context name.");
            if (t.empty()) return c.fail("The context name is empty.");
            target = t;
        }
    }
    if (mode == "exists") {
        // -ex answers for any registered tool context, including host contexts and contexts made
        // by other commands.
        c.result = lang::Value(findContext(target) ? 1 : 0);
        return true;
    }
    if (!mode.empty()) {
        if (target.empty()) return c.fail("Name the context to " + std::string(mode == "edit" ? "edit." : "query."));
        auto m = tools().made.find(target);
        // Both checks are needed: the context must still be in the registry and must also have
        // been made through a context command.
        if (!findContext(target) || m == tools().made.end()) return c.fail("No tool context named \"" + target + "\".");
        // A context made by a different context command cannot be edited or queried through this
        // one.
        if (m->second.command != c.name) return c.fail("\"" + target + "\" was not made by " + c.name + ".");
        std::unique_ptr<HPxContextCommand> command = makeCommand(cc);
        if (!command) return c.fail("The context command's creator made no object.");
        command->setContextName(HString(target));
        HStatus st = mode == "edit" ? command->doEditFlags() : command->doQueryFlags();
        if (!st) return c.fail("The context command failed (" + st.errorString().str() + ").");
        c.result = lang::Value(target);
        return true;
    }
    if (!target.empty()) {
        if (!validName(target)) return c.fail("\"" + target + "\" is not a valid context name.");
        if (findContext(target)) return c.fail("A tool context named \"" + target + "\" exists.");
    } else {
        // Picks the first unused number after the command's name: for command "myCtx", with
        // "myCtx1" taken, the new context is "myCtx2".
        for (int n = 1;; ++n) {
            target = c.name + std::to_string(n);
            if (!findContext(target)) break;
        }
    }
    std::unique_ptr<HPxContextCommand> command = makeCommand(cc);
    if (!command) return c.fail("The context command's creator made no object.");
    // From here on the context is owned through the made map, which is filled just below.
    HPxContext* context = command->makeObj();
    if (!context) return c.fail("The context command made no context.");
    HString className;
    context->getClassName(className);
    ToolContext tc;
    tc.name = target;
    tc.kind = className.str();
    // The lambdas capture the raw context pointer; they stay usable because every path that
    // deletes the context first removes its ToolContext.
    tc.setUp = [context] {
        HEvent event;
        context->toolOnSetup(event);
    };
    tc.cleanUp = [context] { context->toolOffCleanup(); };
    addContext(std::move(tc));
    tools().made[target] = MadeContext{context, cc.plugin, c.name};
    // The settings a new tool gets.
    command->setContextName(HString(target));
    // The same command object runs its edit step on the new name, so a new tool starts with the
    // command's settings; this step does not change the result.
    command->doEditFlags();
    c.result = lang::Value(target);
    return true;
}

void removeContextsOf(PluginRecord* plugin)
{
    auto& made = tools().made;
    // erase returns the next iterator, so entries can be removed while the map is walked.
    for (auto it = made.begin(); it != made.end();) {
        if (it->second.plugin != plugin) {
            ++it;
            continue;
        }
        // The default tool becomes current first when this one is.
        removeContext(it->first);
        // Each deleted context is logged under the plug-in's name.
        logRegistration(RegistrationEntry{"deleteContext", plugin->name, it->first, 0, HStatus()});
        delete it->second.context;
        it = made.erase(it);
    }
    auto& commands = tools().commands;
    // After its contexts are gone, the plug-in's context commands are dropped too, so they can no
    // longer be run.
    for (auto it = commands.begin(); it != commands.end();)
        it = it->second.plugin == plugin ? commands.erase(it) : std::next(it);
}

// This and the two definitions below run their registration during static initialisation; the
// bools themselves are never read.
[[maybe_unused]] const bool removerAdded = addPluginRemover(removeContextsOf);

// When a context of a plug-in about to unload is current, the host's select
// tool becomes current.
void leaveToolsOf(PluginRecord* plugin)
{
    // Acts only when the current context is one that this plug-in made; host contexts and other
    // plug-ins' contexts stay current.
    auto it = tools().made.find(currentContext());
    if (it != tools().made.end() && it->second.plugin == plugin) setCurrentContext(kSelectTool, nullptr);
}

[[maybe_unused]] const bool leaverAdded = addPluginLeaver(leaveToolsOf);

void nameSelectTool()
{
    interpreter().setGlobal("gSelect", lang::Value(std::string(kSelectTool)));
}

[[maybe_unused]] const bool selectToolNamed = (nameSelectTool(), true);

}  // namespace

HStatus registerContextCommand(PluginRecord* plugin, const std::string& name, HCreatorFunction creator,
                               std::string* error)
{
    // The creator is checked before the built-in is registered, so a command never exists without
    // a creator to run.
    if (!creator) {
        if (error) *error = "Cannot register context command \"" + name + "\": it needs a creator.";
        return HStatus::statusInvalidParameter;
    }
    HStatus st = registerPluginBuiltin(plugin, name, runContextCommand, kContextCommand, error);
    // The command is added to the map only after the built-in registration has succeeded.
    if (st) tools().commands[name] = ContextCommand{plugin, creator};
    return st;
}

bool isContextCommand(const std::string& name)
{
    return tools().commands.count(name) != 0;
}

HStatus deregisterContextCommand(PluginRecord* plugin, const std::string& name, std::string* error)
{
    auto it = tools().commands.find(name);
    // Only the plug-in that registered the command may deregister it; a null plug-in gets its own
    // message.
    if (it == tools().commands.end() || it->second.plugin != plugin) {
        if (error)
            *error = "Cannot deregister context command \"" + name +
                     "\": " + (plugin ? "plug-in \"" + plugin->name + "\" did not register it." : "no plug-in.");
        return HStatus::statusInvalidParameter;
    }
    HStatus st = deregisterCommandOf(plugin, name, error);
    // The map entry goes only when the built-in was removed, so the map and the command table stay
    // in step.
    if (st) tools().commands.erase(it);
    return st;
}

HPxContext* pluginContext(const std::string& contextName)
{
    auto it = tools().made.find(contextName);
    // Gives null both for host contexts and for contexts no longer in the registry, so callers can
    // tell a live plug-in context from everything else.
    return it == tools().made.end() || !findContext(contextName) ? nullptr : it->second.context;
}

std::string toolEventName(ToolEvent kind)
{
    switch (kind) {
        case ToolEvent::press:
            return "press";
        case ToolEvent::drag:
            return "drag";
        case ToolEvent::hold:
            return "hold";
        case ToolEvent::release:
            return "release";
        case ToolEvent::deleteKey:
            return "delete";
        case ToolEvent::completeKey:
            return "complete";
        case ToolEvent::abortKey:
            return "abort";
    }
    // Reached only when the value matches none of the enumerators.
    return "";
}

ToolTexts toolTexts(const std::string& contextName)
{
    ToolTexts t;
    // Strings from a plug-in context take priority over a host ToolContext's own; an empty title
    // falls back to the context's name.
    if (HPxContext* context = pluginContext(contextName)) {
        t.title = context->titleString().str();
        t.help = context->helpString().str();
    } else if (ToolContext* tool = findContext(contextName)) {
        t.title = tool->title;
        t.help = tool->help;
    }
    if (t.title.empty()) t.title = contextName;
    return t;
}

bool deliverToolEvent(ToolEvent kind, const HEvent::State& state, std::string* error, bool* ignored)
{
    const std::string name = currentContext();
    ToolContext* tool = findContext(name);
    if (!tool) {
        if (error) *error = "No tool is current.";
        return false;
    }
    // A mouse sends a press, drags and holds, then a release, all to the
    // tool that took the press: other orders are not delivered.
    std::string& pressed = tools().pressedTool;
    bool outOfOrder = false;
    // Trace: a press on A sets pressed to A; a drag on B is then ignored; a second press on A
    // before any release is ignored, and pressed stays A; a release on A clears it. Key events are
    // never ignored and leave pressed unchanged.
    if (kind == ToolEvent::press) {
        outOfOrder = pressed == name;
        pressed = name;
    } else if (kind == ToolEvent::drag || kind == ToolEvent::hold || kind == ToolEvent::release) {
        outOfOrder = pressed != name;
        if (kind == ToolEvent::release && !outOfOrder) pressed.clear();
    }
    if (ignored) *ignored = outOfOrder;
    // An ignored event still returns true: being out of order is not an error, and callers learn
    // of it through ignored.
    if (outOfOrder) return true;
    HPxContext* context = pluginContext(name);
    runAsFromEventLoop([&] {
        // A plug-in tool's step is named after the tool and the event,
        // whatever and however many commands it ran.
        beginUndoGroup(name + " " + toolEventName(kind), context != nullptr);
        HEvent event(state);
        if (context) {
            switch (kind) {
                case ToolEvent::press:
                    context->doPress(event);
                    break;
                case ToolEvent::drag:
                    context->doDrag(event);
                    break;
                case ToolEvent::hold:
                    context->doHold(event);
                    break;
                case ToolEvent::release:
                    context->doRelease(event);
                    break;
                case ToolEvent::deleteKey:
                    context->deleteAction();
                    break;
                case ToolEvent::completeKey:
                    context->completeAction();
                    break;
                case ToolEvent::abortKey:
                    context->abortAction();
                    break;
            }
        } else {
            // For a host context the handler is looked up by kind; with no handler the event does
            // nothing, but its empty undo group is still opened and closed.
            auto handler = tools().handlers.find(tool->kind);
            if (handler != tools().handlers.end()) handler->second(kind, state);
        }
        endUndoGroup();
        // Changes are delivered only after the undo group has closed.
        deliverChanges();
    });
    return true;
}

bool setHostToolHandler(const std::string& kind, HostToolHandler handler)
{
    // Replaces any handler already set for that kind.
    tools().handlers[kind] = handler;
    return true;
}

SelectionSettings& selectionSettings()
{
    return tools().selection;
}

DisplaySettings& displaySettings()
{
    return tools().display;
}

void resetToolState()
{
    // Contexts made in the session go (their plug-ins stay loaded).
    setCurrentContext(kSelectTool, nullptr);
    nameSelectTool();
    auto& made = tools().made;
    for (auto& [name, m] : made) {
        removeContext(name);
        delete m.context;
    }
    made.clear();
    // The view as a new session has it.
    activeViewSettings() = ViewSettings{};
    clearPickCache();
    view::clearOverlay();
    tools().selection = SelectionSettings{};
    tools().display = DisplaySettings{};
    // Forgets any press still under way, so drags or a release from before the reset are ignored.
    tools().pressedTool.clear();
    resetTools();
}

}  // namespace hevra::engine

// ---------------------------------------------------------------------------
// HFnPlugin: context commands

using hevra::engine::PluginRecord;

HStatus HFnPlugin::registerContextCommand(const HString& commandName, HCreatorFunction creatorFunction)
{
    PluginRecord* p = hevra::engine::pluginOf(m_object);
    // A plug-in that has already been unloaded counts as no plug-in, and the registration fails.
    if (p && p->unloaded) p = nullptr;
    hevra::engine::RegistrationEntry entry{"registerContextCommand", p ? p->name : std::string(), commandName.str(), 0,
                                           HStatus()};
    std::string why;
    HStatus st;
    // A test hook can force a failure without a reason; the attempt is still logged, but no
    // message is posted.
    if (hevra::hooks::shouldFail("HFnPlugin::registerContextCommand"))
        st = HStatus::statusFailure;
    else if (!p)
        st = HStatus::statusFailure, why = "registerContextCommand needs the plug-in object of a loaded plug-in.";
    else
        st = hevra::engine::registerContextCommand(p, commandName.str(), creatorFunction, &why);
    entry.status = st;
    // Every attempt is logged with its final status, whether it succeeded or failed.
    hevra::engine::logRegistration(entry);
    if (!st && !why.empty()) hevra::engine::postMessage(hevra::engine::MessageKind::error, why);
    return st;
}

HStatus HFnPlugin::deregisterContextCommand(const HString& commandName)
{
    PluginRecord* p = hevra::engine::pluginOf(m_object);
    // This follows the same steps as registerContextCommand: an unloaded plug-in counts as none,
    // there is a test hook, every attempt is logged, and a message is posted only when there is a
    // reason.
    if (p && p->unloaded) p = nullptr;
    hevra::engine::RegistrationEntry entry{"deregisterContextCommand", p ? p->name : std::string(), commandName.str(),
                                           0, HStatus()};
    std::string why;
    HStatus st;
    if (hevra::hooks::shouldFail("HFnPlugin::deregisterContextCommand"))
        st = HStatus::statusFailure;
    else if (!p)
        st = HStatus::statusFailure, why = "deregisterContextCommand needs the plug-in object of a loaded plug-in.";
    else
        st = hevra::engine::deregisterContextCommand(p, commandName.str(), &why);
    entry.status = st;
    hevra::engine::logRegistration(entry);
    if (!st && !why.empty()) hevra::engine::postMessage(hevra::engine::MessageKind::error, why);
    return st;
}
