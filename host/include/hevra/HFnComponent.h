// Function set of components: sets of faces, edges or vertices of a mesh.
#pragma once

#include <hevra/HFnBase.h>

class HEVRA_API HFnComponent : public HFnBase {
public:
    HFnComponent() = default;
    explicit HFnComponent(const HObject& component, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    // Elements held; for a complete component the count given with
    // setCompleteData, or 0 when none was given.
    int elementCount(HStatus* ReturnStatus = nullptr) const;
    bool isEmpty(HStatus* ReturnStatus = nullptr) const;
    // A complete component stands for every element of the shape it is used
    // with (for example every face of the mesh it is selected with).
    bool isComplete(HStatus* ReturnStatus = nullptr) const;
    HStatus setComplete(bool complete);
    HFn::Type componentType(HStatus* ReturnStatus = nullptr) const;
};
