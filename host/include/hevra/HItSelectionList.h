// Iterator over a selection list's items, in order, optionally only over
// items of one kind (an object kind such as typeMesh, or a component kind
// such as typeMeshVertexComponent).
#pragma once

#include <hevra/HDagPath.h>
#include <hevra/HObject.h>
#include <hevra/HSelectionList.h>
#include <hevra/HStatus.h>

class HEVRA_API HItSelectionList {
public:
    explicit HItSelectionList(const HSelectionList& list, HFn::Type filter = HFn::typeNone,
                              HStatus* ReturnStatus = nullptr);

    bool isDone(HStatus* ReturnStatus = nullptr) const;
    HStatus next();
    HStatus reset();
    HStatus setFilter(HFn::Type filter);

    // The item's node.
    HStatus getDependNode(HObject& node) const;
    // The item's DAG path and component (null for a whole object); fails
    // for an item that is not a DAG node.
    HStatus getDagPath(HDagPath& path, HObject& component) const;
    HStatus getDagPath(HDagPath& path) const;
    bool hasComponents(HStatus* ReturnStatus = nullptr) const;
    HStatus getStrings(HStringArray& strings) const;

private:
    bool matches(size_t index) const;
    void skip();

    HSelectionList m_list;
    HFn::Type m_filter = HFn::typeNone;
    size_t m_index = 0;
};
