// Compound attributes with any children.
#pragma once

#include <hevra/HFnAttribute.h>

class HEVRA_API HFnCompoundAttribute : public HFnAttribute {
public:
    HFnCompoundAttribute() = default;
    explicit HFnCompoundAttribute(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HObject create(const HString& fullName, const HString& briefName, HStatus* ReturnStatus = nullptr);
    // Children can be added until the compound is added to a node type. A
    // child belongs to one compound only.
    HStatus addChild(const HObject& child);
    HStatus removeChild(const HObject& child);
    unsigned int numChildren(HStatus* ReturnStatus = nullptr) const;
    HObject child(unsigned int index, HStatus* ReturnStatus = nullptr) const;
};
