// String data objects (the value of a typed attribute of kind dataString).
#pragma once

#include <hevra/HFnData.h>
#include <hevra/HString.h>

class HEVRA_API HFnStringData : public HFnData {
public:
    HFnStringData() = default;
    explicit HFnStringData(const HObject& data, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HObject create(const HString& value, HStatus* ReturnStatus = nullptr);
    HString string(HStatus* ReturnStatus = nullptr) const;
    HStatus set(const HString& value);
};
