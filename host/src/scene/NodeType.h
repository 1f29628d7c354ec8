// Node types: their attributes, the value layout, the dependencies between
// attributes, and the registry of all types.
#pragma once

#include "scene/Attribute.h"
#include "scene/ValueStore.h"

#include <hevra/HPxNode.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hevra::scene {

struct ArrayLayout {
    const Attribute* attribute = nullptr;
    int elementWords = 0;
    std::vector<double> elementDefault;
};

class NodeType {
public:
    NodeType(std::string typeName, unsigned int typeId);
    ~NodeType();

    // While the type's initializer runs.
    HStatus addAttribute(const std::shared_ptr<Attribute>& attribute);
    HStatus addAffects(Attribute* whenChanges, Attribute* isAffected);
    // Lays the values out and works out the dependencies; after this the
    // type takes no more attributes.
    void finalize();

    bool contains(const Attribute* a) const { return a && a->owner == this; }
    Attribute* findAttribute(std::string_view name) const;
    const std::shared_ptr<Attribute>& attributeHandle(int slot) const { return m_keep[slot]; }
    int slotCount() const { return static_cast<int>(attributes.size()); }

    std::string name;
    unsigned int id;
    HCreatorFunction creator = nullptr;
    HInitializeFunction initializer = nullptr;
    int kind = 0;
    std::string classification;
    // The function-set kind of its nodes; the host's own types set theirs.
    HFn::Type apiType = HFn::typePluginDependNode;
    void* plugin = nullptr;  // the plug-in that registered the type (engine record)
    int liveNodes = 0;

    std::vector<Attribute*> attributes;  // slot order (after finalize)
    std::vector<ArrayLayout> arrays;
    int typedCount = 0;
    ValueStore defaults;
    std::vector<std::vector<int>> affects;  // per slot, the slots it affects directly
    std::vector<std::vector<int>> closure;  // per slot, every slot that setting it dirties
    std::vector<uint8_t> computed;          // per slot: the value comes from compute
    bool finalized = false;

private:
    void layoutAttribute(Attribute* a, size_t& cursor, const Attribute* arrayRoot);
    void layoutValue(Attribute* a, size_t& cursor, const Attribute* arrayRoot);
    void writeDefaults(const Attribute* a, unsigned char* base);
    void assignSlots(Attribute* a);

    std::vector<std::shared_ptr<Attribute>> m_added;  // in add order
    std::vector<std::shared_ptr<Attribute>> m_keep;   // slot order
    std::vector<std::pair<Attribute*, Attribute*>> m_affects;
};

class NodeTypeRegistry {
public:
    NodeType* find(std::string_view name) const;
    NodeType* find(unsigned int id) const;
    // Fails on a duplicate name or id.
    HStatus add(std::unique_ptr<NodeType> type, std::string* error);
    void remove(NodeType* type);
    std::vector<NodeType*> all() const;

    // The type whose initializer is running on this thread (null outside).
    static NodeType*& current();

private:
    std::vector<std::unique_ptr<NodeType>> m_types;
};

NodeTypeRegistry& registry();

}  // namespace hevra::scene
