#include "engine/Selection.h"

#include "scene/Components.h"
#include "engine/Events.h"
#include "scene/Edit.h"
#include "scene/Scene.h"

namespace hevra::engine {

namespace {
std::vector<SelectionItem>& items()
{
    static auto* list = new std::vector<SelectionItem>;  // lives as long as the process
    return *list;
}

scene::Node* nodeOf(const HObject& o)
{
    scene::ObjectRecord* r = o.record();
    return r && r->recordKind == scene::RecordKind::node ? static_cast<scene::Node*>(r) : nullptr;
}
}  // namespace

std::vector<SelectionItem> activeSelection()
{
    std::vector<SelectionItem> out;
    for (const SelectionItem& i : items()) {
        scene::Node* n = nodeOf(i.node);
        if (n && !n->dead) out.push_back(i);
    }
    return out;
}

namespace {
void replaceSelection(const std::vector<SelectionItem>& list)
{
    items() = list;
    scene::postChange(scene::Change{scene::Change::selection, nullptr, nullptr, {}, {}, {}, nullptr});
    sendEvent("SelectionChanged");
}
}  // namespace

void setActiveSelection(const std::vector<SelectionItem>& list)
{
    if (scene::currentRecord()) {
        std::vector<SelectionItem> before = activeSelection();
        scene::edit::record(
            [before](std::string&) {
                replaceSelection(before);
                return true;
            },
            [list](std::string&) {
                replaceSelection(list);
                return true;
            });
    }
    replaceSelection(list);
}

bool clearSelectionQuietly()
{
    bool had = !items().empty();
    items().clear();
    return had;
}

bool matchesPattern(const std::string& pattern, const std::string& name)
{
    // Iterative glob with backtracking to the last '*'.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

HStatus resolveSelectionName(const std::string& name, std::vector<SelectionItem>& out, std::string* error)
{
    scene::Scene& sc = scene::Scene::active();
    // Components: "mesh.f[0:2]", "mesh.e[3]", "mesh.vtx[5]", "mesh.f[*]".
    HObject componentNode, component;
    bool isComponent = false;
    if (!scene::resolveComponentName(name, componentNode, component, isComponent, error))
        return HStatus::statusNotFound;
    if (isComponent) {
        out.push_back(SelectionItem{componentNode, component});
        return HStatus::statusSuccess;
    }
    bool pattern = name.find_first_of("*?") != std::string::npos;
    size_t before = out.size();
    if (pattern) {
        for (scene::Node* n : sc.nodes())
            if (matchesPattern(name, n->name)) out.push_back(SelectionItem{n->handle(), HObject()});
    } else if (scene::Node* n = sc.findNode(name)) {
        out.push_back(SelectionItem{n->handle(), HObject()});
    }
    if (out.size() == before) {
        if (error) *error = "No object matches name: " + name;
        return HStatus::statusNotFound;
    }
    return HStatus::statusSuccess;
}

std::string selectionItemName(const SelectionItem& item)
{
    scene::Node* n = nodeOf(item.node);
    return n ? n->name : std::string();
}

}  // namespace hevra::engine
