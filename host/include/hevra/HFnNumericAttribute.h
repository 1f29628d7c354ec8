// Numeric attributes: single values, and compounds of two or three numeric
// children (pairs and triples such as colours and points).
//
// A compound's value is its children's values; its defaults are the
// children's defaults. The compound forms of setDefault write the children's
// defaults, so whichever call comes last wins.
//
// Hard limits (setMin/setMax) apply to values that are set; values that come
// in through a connection are not limited. Soft limits are hints for editors.
#pragma once

#include <hevra/HFnAttribute.h>
#include <hevra/HFnNumericData.h>

class HEVRA_API HFnNumericAttribute : public HFnAttribute, public HNumericTypes {
public:
    HFnNumericAttribute() = default;
    explicit HFnNumericAttribute(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HObject create(const HString& fullName, const HString& briefName, NumericType unitType, double defaultValue = 0.0,
                   HStatus* ReturnStatus = nullptr);
    // A compound of existing numeric children; child3 null makes a pair.
    HObject create(const HString& fullName, const HString& briefName, const HObject& child1, const HObject& child2,
                   const HObject& child3 = HObject::kNullObj, HStatus* ReturnStatus = nullptr);
    // A colour: three float children named fullName + "R", "G", "B".
    HObject createColor(const HString& fullName, const HString& briefName, HStatus* ReturnStatus = nullptr);
    // A point: three float children named fullName + "X", "Y", "Z".
    HObject createPoint(const HString& fullName, const HString& briefName, HStatus* ReturnStatus = nullptr);
    // An address (void*) attribute; its default is null.
    HObject createAddr(const HString& fullName, const HString& briefName, HStatus* ReturnStatus = nullptr);

    NumericType unitType(HStatus* ReturnStatus = nullptr) const;
    HObject child(unsigned int index, HStatus* ReturnStatus = nullptr) const;

    HStatus setDefault(bool value);
    HStatus setDefault(int value);
    HStatus setDefault(float value);
    HStatus setDefault(double value);
    HStatus setDefault(int a, int b);
    HStatus setDefault(float a, float b);
    HStatus setDefault(double a, double b);
    HStatus setDefault(int a, int b, int c);
    HStatus setDefault(float a, float b, float c);
    HStatus setDefault(double a, double b, double c);

    HStatus getDefault(bool& value) const;
    HStatus getDefault(int& value) const;
    HStatus getDefault(float& value) const;
    HStatus getDefault(double& value) const;
    HStatus getDefault(float& a, float& b, float& c) const;
    HStatus getDefault(double& a, double& b, double& c) const;

    HStatus setMin(double value);
    HStatus setMax(double value);
    HStatus setSoftMin(double value);
    HStatus setSoftMax(double value);
    bool hasMin(HStatus* ReturnStatus = nullptr) const;
    bool hasMax(HStatus* ReturnStatus = nullptr) const;
    bool hasSoftMin(HStatus* ReturnStatus = nullptr) const;
    bool hasSoftMax(HStatus* ReturnStatus = nullptr) const;
    HStatus getMin(double& value) const;
    HStatus getMax(double& value) const;
    HStatus getSoftMin(double& value) const;
    HStatus getSoftMax(double& value) const;

private:
    HStatus setDefaults(const double* values, unsigned int count, const char* call);
};
