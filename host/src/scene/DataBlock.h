// The data block behind HDataBlock: values laid out by the node type, with
// per-slot clean flags, written-output flags and (in pull mode) flags of the
// inputs already pulled through connections.
//
// A block given inline offsets (FastEvaluator's) lets the SDK's inline paths
// read, write and mark clean without calling into the host. An inline
// setClean marks only the attribute's own slot, so a slot counts as clean
// when it or an attribute above it is marked: ask isClean, never the flags.
#pragma once

#include "scene/NodeType.h"
#include "scene/ValueStore.h"

#include <hevra/HArrayDataHandle.h>
#include <hevra/HDataHandle.h>

namespace hevra::scene {

class Node;
class Scene;

class DataBlock : public hevra::sdk::BlockView {
public:
    // `pulled` null: no pulling (every input value is already in `values`).
    DataBlock(const NodeType* type, Node* node, Scene* scene, ValueStore* values, uint8_t* clean, uint8_t* pulled,
              uint8_t* touched)
        : type(type), node(node), scene(scene), values(values), pulled(pulled), touched(touched)
    {
        bytes = values ? values->bytes() : nullptr;
        this->clean = clean;
    }

    HDataHandle input(const HObject& attribute, HStatus* status, const char* call);
    HDataHandle output(const HObject& attribute, HStatus* status, const char* call);
    HArrayDataHandle array(const HObject& attribute, HStatus* status, const char* call);
    HDataHandle handleFor(const Attribute* a);
    HStatus markClean(const Attribute* a);
    // Whether the attribute or one above it is marked clean.
    bool isClean(const Attribute* a) const;
    const Attribute* check(const HObject& attribute, HStatus* status, const char* call) const;

    const NodeType* type;
    Node* node;
    Scene* scene;
    ValueStore* values;
    uint8_t* pulled;
    uint8_t* touched;
};

}  // namespace hevra::scene
