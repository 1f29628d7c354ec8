// What the host keeps of a loaded plug-in: its library, what it registered
// and how many operations of its commands run now. The loader (Plugins.h)
// makes and drops the records; the other parts of the engine read them.
#pragma once

#include "scene/ObjectRecord.h"

#include <hevra/HObject.h>

#include <string>
#include <vector>

namespace hevra::scene {
class NodeType;
}

namespace hevra::engine {

class PluginRecord : public scene::ObjectRecord {
public:
    PluginRecord() : ObjectRecord(scene::RecordKind::plugin) {}
    HFn::Type apiType() const override { return unloaded ? HFn::typeNone : HFn::typePlugin; }
    bool isDead() const override { return unloaded; }

    std::string name, path, apiVersion, vendor, version;
    void* handle = nullptr;
    bool initializing = false, unloaded = false;
    std::vector<scene::NodeType*> nodeTypes;  // registered and not yet deregistered
    std::vector<std::string> commands;        // registered and not yet deregistered
    int running = 0;                          // operations of its commands under way
};

inline PluginRecord* pluginOf(const HObject& object)
{
    scene::ObjectRecord* r = object.record();
    return r && r->recordKind == scene::RecordKind::plugin ? static_cast<PluginRecord*>(r) : nullptr;
}

// Whether a command of the plug-in is running now.
inline bool pluginBusy(const PluginRecord* plugin)
{
    return plugin && plugin->running > 0;
}

}  // namespace hevra::engine
