// Tool contexts: the tools a user works with in the viewport, one of them
// current, and the component selection types.
//
// Contexts are registered by name with what their setup and cleanup do and
// settings of their own; setting a context current cleans the old one up
// and sets the new one up. The host registers "selectTool" (the
// default) and "kroAttrSkinContext" (weight painting); plug-ins' context
// commands add theirs. Tool state is not undoable.
#pragma once

#include "lang/Value.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hevra::engine {

struct ToolContext {
    std::string name;
    std::string kind;  // the kind of tool ("select", "skinPaint", ...)
    std::function<void()> setUp, cleanUp;
    std::map<std::string, lang::Value> settings;
    // What the main window shows while the tool is current (the host's
    // tools; a plug-in's tool sets its own, engine/Tools.h).
    std::string title, help;
};

// Fails (false) when the name is taken.
bool addContext(ToolContext context);
bool removeContext(const std::string& name);
ToolContext* findContext(const std::string& name);
std::vector<std::string> contextNames();

const std::string& currentContext();
// Fails with a message for an unknown context.
bool setCurrentContext(const std::string& name, std::string* error);

// Which components a click selects in component mode ("selectType -ocm").
struct SelectTypes {
    bool allComponents = false;
    bool vertex = false;
};
SelectTypes& selectTypes();

// Back to the state of a new session: the default context current, the
// host's contexts' settings and the select types reset.
void resetTools();

}  // namespace hevra::engine
