// Plug-ins of the shading areas driven through the host, for their tests and
// benchmarks: loading a plug-in for a scope, creating nodes, stored values by
// attribute path, the registration data as the host holds it, the order of
// attributeAffects declarations (learned by failing them one at a time) and
// the journal of commands the plug-ins ran. No test framework here: the
// GoogleTest expectations built on it are in hostExpect.h.
#pragma once

#include "scene/Hooks.h"
#include "engine/CommandDoor.h"
#include "scene/NodeType.h"
#include "engine/Plugins.h"
#include "scene/Scene.h"

#include <hevra/HMath.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shadingtest {

using hevra::scene::Node;
using hevra::scene::NodeType;

// Loads a plug-in from the build tree for the life of the object; deletes
// the nodes of its types and unloads it at the end.
class PluginScope {
public:
    explicit PluginScope(std::string name);
    ~PluginScope();
    PluginScope(const PluginScope&) = delete;
    PluginScope& operator=(const PluginScope&) = delete;

    bool loaded() const { return m_loaded; }
    const std::string& error() const { return m_error; }
    hevra::engine::PluginRecord* record() const;
    // Unloads now (deleting its nodes first); returns what the loader said.
    HStatus unload(std::string* error = nullptr);

private:
    std::string m_name;
    bool m_loaded = false;
    std::string m_error;
};

NodeType* nodeType(const std::string& typeName);
Node* createNode(const std::string& typeName, const std::string& name = std::string());
void deleteNodesOfType(const std::string& typeName);

// Stored values by attribute path ("roughness", "lightDataArray[2].lightIntensity"),
// through the scene (setting limits numbers to hard ranges).
HStatus setValues(Node* node, const std::string& path, const std::vector<double>& values, std::string* error = nullptr);
HStatus setMatrix(Node* node, const std::string& path, const HMatrix& m, std::string* error = nullptr);
// A plug's value, evaluating it when it is an output.
std::vector<double> values(Node* node, const std::string& path);
bool isDirty(Node* node, const std::string& path);
HStatus connect(Node* src, const std::string& srcPath, Node* dst, const std::string& dstPath,
                std::string* error = nullptr);

// ---------------------------------------------------------------------------
// Registration data

// One attribute as the host holds it.
struct HostAttribute {
    std::string name, shortName, parent;
    // "bool", "int", "short", "float", "double", "addr", "enum", "fmatrix",
    // "matrix", "lightData", a compound as its first leaf's kind and its child
    // count ("float3"), "numeric" or "other" for anything else.
    std::string kind;
    std::vector<double> def;  // the numeric leaves' defaults (none for a matrix)
    std::optional<double> softMin, softMax, min, max;
    bool storable = false, keyable = false, readable = false, writable = false, hidden = false, usedAsColor = false,
         array = false;
    int disconnect = 0;
    std::vector<std::pair<std::string, short>> fields;  // enums
};

// The type's attributes in slot order (added attributes in add order, each
// compound followed by its children).
std::vector<HostAttribute> hostAttributes(const std::string& typeName);

// The attributeAffects declarations (input, output long names) in the
// order the plug-in's initialize made them. Learned by loading the plug-in
// once per declaration with that declaration's call failing; the plug-in
// must not be loaded when this is called.
std::vector<std::pair<std::string, std::string>> declaredAffects(const std::string& plugin, const std::string& typeName,
                                                                 std::string* error = nullptr);

// The journal entries added since `from`.
std::vector<hevra::engine::JournalEntry> journalSince(size_t from);

}  // namespace shadingtest
