// Enumerated attributes: a short value with named fields.
#pragma once

#include <hevra/HFnAttribute.h>

class HEVRA_API HFnEnumAttribute : public HFnAttribute {
public:
    HFnEnumAttribute() = default;
    explicit HFnEnumAttribute(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HObject create(const HString& fullName, const HString& briefName, short defaultValue = 0,
                   HStatus* ReturnStatus = nullptr);
    // Adds a field; a name or value that is already a field fails.
    HStatus addField(const HString& fieldName, short value);
    HString fieldName(short value, HStatus* ReturnStatus = nullptr) const;
    short fieldIndex(const HString& fieldName, HStatus* ReturnStatus = nullptr) const;
    HStatus setDefault(short value);
    HStatus getDefault(short& value) const;
    HStatus getMin(short& value) const;
    HStatus getMax(short& value) const;
};
