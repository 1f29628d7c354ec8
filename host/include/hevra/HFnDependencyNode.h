// Function set of dependency nodes: name, type, attributes and plugs.
#pragma once

#include <hevra/HFnBase.h>
#include <hevra/HPlug.h>
#include <hevra/HPxNode.h>
#include <hevra/HString.h>
#include <hevra/HTypeId.h>

class HEVRA_API HFnDependencyNode : public HFnBase {
public:
    HFnDependencyNode() = default;
    explicit HFnDependencyNode(const HObject& node, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HString name(HStatus* ReturnStatus = nullptr) const;
    // Renames the node by the naming rule (other characters become "_", a
    // clash gets the smallest free numeric suffix); returns the name given.
    HString setName(const HString& name, HStatus* ReturnStatus = nullptr);
    HTypeId typeId(HStatus* ReturnStatus = nullptr) const;
    HString typeName(HStatus* ReturnStatus = nullptr) const;
    // The plug-in object of a plug-in node.
    HPxNode* userNode(HStatus* ReturnStatus = nullptr) const;

    unsigned int attributeCount(HStatus* ReturnStatus = nullptr) const;
    HObject attribute(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    // By long or short name.
    HObject attribute(const HString& name, HStatus* ReturnStatus = nullptr) const;
    bool hasAttribute(const HString& name, HStatus* ReturnStatus = nullptr) const;
    HPlug findPlug(const HString& name, HStatus* ReturnStatus = nullptr) const;
    // The same; every plug of this host is networked or not alike.
    HPlug findPlug(const HString& name, bool wantNetworkedPlug, HStatus* ReturnStatus = nullptr) const;
    HPlug findPlug(const HObject& attribute, HStatus* ReturnStatus = nullptr) const;

    // Adds an attribute (a compound brings its children) to this node alone.
    // Fails on an attribute that belongs to a node type or a compound, or
    // whose name (or a child's) the node already uses. Command text sees it
    // like the type's own (getAttr, setAttr, listAttr, undo of their changes).
    HStatus addAttribute(const HObject& attribute);
};
