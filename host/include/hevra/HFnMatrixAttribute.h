// 4x4 matrix attributes, in double or single precision; the default is the
// identity.
#pragma once

#include <hevra/HFnAttribute.h>
#include <hevra/HMath.h>

class HEVRA_API HFnMatrixAttribute : public HFnAttribute {
public:
    // Storage precision chosen at create; the setDefault and getDefault overloads take HMatrix or
    // HFloatMatrix.
    enum MatrixType {
        matrixDouble = 0,
        matrixFloat = 1,
    };

    HFnMatrixAttribute() = default;
    explicit HFnMatrixAttribute(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;
    HStatus setObject(const HObject& object) override;

    // matrixType defaults to matrixDouble, so an attribute made without it stores double-precision
    // matrices.
    HObject create(const HString& fullName, const HString& briefName, MatrixType matrixType = matrixDouble,
                   HStatus* ReturnStatus = nullptr);
    // Replaces the identity default that a new matrix attribute starts with.
    HStatus setDefault(const HMatrix& value);
    HStatus setDefault(const HFloatMatrix& value);
    HStatus getDefault(HMatrix& value) const;
    HStatus getDefault(HFloatMatrix& value) const;
};
