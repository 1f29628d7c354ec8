// A list of selected objects and components.
//
// An item is a dependency node, or a DAG node (given by its path) with an
// optional component of it. Items keep their order.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HDagPath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <vector>

class HEVRA_API HSelectionList {
public:
    HSelectionList() = default;

    // With `mergeWithExisting`, an item for a node already in the list is not
    // added again; components of the same kind on the same node are merged.
    HStatus add(const HObject& node, bool mergeWithExisting = false);
    HStatus add(const HDagPath& path, const HObject& component = HObject::kNullObj, bool mergeWithExisting = false);
    // By name: "node", "node.f[0:2]", "node.e[3]", "node.vtx[5]", "node.f[*]".
    // A transform's components are those of its shape. Fails when nothing
    // of that name exists.
    HStatus add(const HString& name, bool searchChildNamespacesToo = false);
    HStatus merge(const HSelectionList& other, bool mergeWithExisting = false);

    unsigned int length(HStatus* ReturnStatus = nullptr) const;
    bool isEmpty(HStatus* ReturnStatus = nullptr) const;
    HStatus clear();
    HStatus remove(unsigned int index);

    HStatus getDependNode(unsigned int index, HObject& node) const;
    // Fails for an item that is not a DAG node.
    HStatus getDagPath(unsigned int index, HDagPath& path, HObject& component) const;
    HStatus getDagPath(unsigned int index, HDagPath& path) const;
    // Names of the items as command text reads them back: "node" for a whole
    // object, "shape.f[0:2]" (one name per run of elements) for components.
    HStatus getSelectionStrings(HStringArray& strings) const;
    HStatus getSelectionStrings(unsigned int index, HStringArray& strings) const;

    // Host side: not for plug-ins.
    struct Item {
        HObject node;
        HObject component;  // null for a whole object
    };
    const std::vector<Item>& items() const { return m_items; }
    std::vector<Item>& items() { return m_items; }

private:
    std::vector<Item> m_items;
};
