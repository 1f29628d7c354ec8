// Base class of plug-in node types.
//
// A node type is registered with HFnPlugin::registerNode, which calls the
// type's static initializer once; inside it, the static addAttribute and
// attributeAffects work on the type being registered (and fail anywhere
// else). The host creates nodes through the type's creator, then calls
// postConstructor, and calls compute whenever an output is needed.
#pragma once

#include <hevra/HDataBlock.h>
#include <hevra/HObject.h>
#include <hevra/HPlug.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>
#include <hevra/HTypeId.h>

// Host side: the host's record of the node, reached through NodeAccess.
namespace hevra::scene {
class Node;
struct NodeAccess;
}  // namespace hevra::scene

class HEVRA_API HPxNode {
public:
    enum Type {
        nodeKindDependency = 0,
        nodeKindLocator = 1,
        nodeKindDeformer = 2,
        nodeKindShape = 3,
        nodeKindTransform = 4,
        nodeKindLast
    };

    HPxNode();
    virtual ~HPxNode();

    // Called once after the node is created and known to the host.
    virtual void postConstructor();
    // Computes the plug's value into the data block. The base returns
    // statusUnknownParameter: "not a plug this node computes".
    virtual HStatus compute(const HPlug& plug, HDataBlock& dataBlock);

    HObject thisHObject() const;
    HString name() const;
    HTypeId typeId() const;
    HString typeName() const;

    // Declares that compute may run on many threads at once, each with its
    // own data block.
    HStatus setMPSafe(bool flag);
    bool isMPSafe() const;
    HStatus setExistWithoutInConnections(bool flag);
    bool existWithoutInConnections(HStatus* ReturnStatus = nullptr) const;
    HStatus setExistWithoutOutConnections(bool flag);
    bool existWithoutOutConnections(HStatus* ReturnStatus = nullptr) const;

    static HStatus addAttribute(const HObject& attribute);
    static HStatus attributeAffects(const HObject& whenChanges, const HObject& isAffected);

private:
    friend struct hevra::scene::NodeAccess;
    HPxNode(const HPxNode&) = delete;
    HPxNode& operator=(const HPxNode&) = delete;
    hevra::scene::Node* m_node = nullptr;
};

typedef void* (*HCreatorFunction)();
typedef HStatus (*HInitializeFunction)();
