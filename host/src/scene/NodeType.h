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

    // Attributes of the type (for a node's own type also those of the
    // registered type it extends).
    bool contains(const Attribute* a) const { return a && (a->owner == this || (base && a->owner == base)); }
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

    // Attributes added to one node alone (HFnDependencyNode::addAttribute)
    // give that node a type of its own: the registered type's layout
    // unchanged (same slots, offsets, arrays) with the added attributes after
    // it. `base` is the registered type; node counts stay with it.
    NodeType* base = nullptr;
    std::vector<std::shared_ptr<Attribute>> dynamic;  // added, in order
    NodeType* root() { return base ? base : this; }
    const NodeType* root() const { return base ? base : this; }
    // The registered type `registered` with `dynamic` (top-level attributes
    // owned by no type) laid out after its own.
    static std::unique_ptr<NodeType> withDynamic(NodeType& registered,
                                                 const std::vector<std::shared_ptr<Attribute>>& dynamic);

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
