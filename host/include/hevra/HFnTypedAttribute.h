// Attributes that hold a data object: strings, string arrays, meshes, ...
#pragma once

#include <hevra/HFnAttribute.h>
#include <hevra/HFnData.h>

class HEVRA_API HFnTypedAttribute : public HFnAttribute {
public:
    HFnTypedAttribute() = default;
    explicit HFnTypedAttribute(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    // defaultData null gives an empty value of the kind.
    HObject create(const HString& fullName, const HString& briefName, HFnData::Type dataType,
                   const HObject& defaultData = HObject::kNullObj, HStatus* ReturnStatus = nullptr);
    HFnData::Type attrType(HStatus* ReturnStatus = nullptr) const;
    HStatus setDefault(const HObject& defaultData);
    HStatus getDefault(HObject& defaultData) const;
};
