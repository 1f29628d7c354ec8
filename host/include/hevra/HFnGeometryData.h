// Function set of geometry data objects (mesh data): the object groups the
// geometry carries, numbered face lists.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HFnData.h>

class HEVRA_API HFnGeometryData : public HFnData {
public:
    HFnGeometryData() = default;
    explicit HFnGeometryData(const HObject& data, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    bool hasObjectGroup(unsigned int id, HStatus* ReturnStatus = nullptr) const;
    unsigned int objectGroupCount(HStatus* ReturnStatus = nullptr) const;
    // The id of the index-th group.
    unsigned int objectGroup(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    // A face component of the group's faces; fails for an unknown id.
    HObject objectGroupComponent(unsigned int id, HStatus* ReturnStatus = nullptr) const;
    // Adds an empty group (an existing group is kept).
    HStatus addObjectGroup(unsigned int id);
    HStatus removeObjectGroup(unsigned int id);
    // Adds the faces of a face component to the group (made when missing).
    HStatus addObjectGroupComponent(unsigned int id, const HObject& component);
    HStatus setObjectGroupComponent(unsigned int id, const HObject& component);
};
