// String array data objects (the value of a typed attribute of kind dataStringArray).
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HFnData.h>

class HEVRA_API HFnStringArrayData : public HFnData {
public:
    HFnStringArrayData() = default;
    explicit HFnStringArrayData(const HObject& data, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HObject create(const HStringArray& value, HStatus* ReturnStatus = nullptr);
    HStringArray array(HStatus* ReturnStatus = nullptr) const;
    HStatus set(const HStringArray& value);
};
