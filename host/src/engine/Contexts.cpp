/*
 * Holds the tool contexts in a process-wide list, together with the component select types. The
 * list is built on first use with the host's select and weight-painting contexts, and selectTool
 * is current. Switching the current context runs the old context's cleanUp before the new one's
 * setUp. Names are unique and found by linear search, and the list keeps registration order.
 */
#include "engine/Contexts.h"

#include <algorithm>

namespace hevra::engine {

namespace {

struct Tools {
    std::vector<ToolContext> contexts;
    std::string current;
    SelectTypes types;
};

void addHostContexts(Tools& t)
{
    t.contexts.push_back(ToolContext{
        "selectTool", "select", nullptr, nullptr, {}, "Select Tool",
        "Click an object to select it or drag a box over objects; Shift adds to the selection."});
    ToolContext paint{"kroAttrSkinContext",
                      "skinPaint",
                      nullptr,
                      nullptr,
                      {},
                      "Paint Skin Weights Tool",
                      "Smooths the chosen influence's weights on the selected vertices when the weight editor "
                      "asks; it does not paint in the view."};
    // Default settings of the paint context. resetTools brings them back by calling this function
    // again.
    paint.settings["operation"] = lang::Value("Replace");
    paint.settings["opacity"] = lang::Value(1.0);
    paint.settings["skinPaintMode"] = lang::Value(1);
    paint.settings["influence"] = lang::Value("");
    t.contexts.push_back(paint);
    // Made current without calling any setUp; neither host context has one.
    t.current = "selectTool";
}

Tools& tools()
{
    // Built lazily and never freed, so the host contexts are there on the first call from
    // anywhere.
    static Tools* t = [] {
        auto* made = new Tools;  // lives as long as the process
        addHostContexts(*made);
        return made;
    }();
    return *t;
}

}  // namespace

bool addContext(ToolContext context)
{
    // A taken name is refused and the existing context stays unchanged.
    if (findContext(context.name)) return false;
    tools().contexts.push_back(std::move(context));
    return true;
}

bool removeContext(const std::string& name)
{
    Tools& t = tools();
    auto it = std::find_if(t.contexts.begin(), t.contexts.end(), [&](const ToolContext& c) { return c.name == name; });
    if (it == t.contexts.end()) return false;
    // Removing the current context runs its cleanUp, then makes selectTool current without calling
    // its setUp.
    if (t.current == name) {
        if (it->cleanUp) it->cleanUp();
        t.current = "selectTool";
    }
    t.contexts.erase(it);
    return true;
}

ToolContext* findContext(const std::string& name)
{
    for (ToolContext& c : tools().contexts)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<std::string> contextNames()
{
    std::vector<std::string> out;
    for (const ToolContext& c : tools().contexts) out.push_back(c.name);
    return out;
}

const std::string& currentContext()
{
    return tools().current;
}

bool setCurrentContext(const std::string& name, std::string* error)
{
    ToolContext* next = findContext(name);
    if (!next) {
        if (error) *error = "No tool context named \"" + name + "\".";
        return false;
    }
    Tools& t = tools();
    // Choosing the context that is already current runs neither cleanUp nor setUp.
    if (t.current == name) return true;
    // The old context is cleaned up before the switch, and the new one is set up after it. If the
    // name is unknown, current stays unchanged (see above).
    if (ToolContext* old = findContext(t.current))
        if (old->cleanUp) old->cleanUp();
    t.current = name;
    if (next->setUp) next->setUp();
    return true;
}

SelectTypes& selectTypes()
{
    return tools().types;
}

void resetTools()
{
    Tools& t = tools();
    std::vector<ToolContext> others;
    for (ToolContext& c : t.contexts)
        if (c.name != "selectTool" && c.name != "kroAttrSkinContext") others.push_back(std::move(c));
    if (ToolContext* old = findContext(t.current))
        if (old->cleanUp) old->cleanUp();
    t.contexts.clear();
    addHostContexts(t);
    for (ToolContext& c : others) t.contexts.push_back(std::move(c));
    t.types = SelectTypes{};
}

}  // namespace hevra::engine
