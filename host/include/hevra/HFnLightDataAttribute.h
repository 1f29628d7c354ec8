// The renderer's per-light data: a compound of eight children (direction,
// intensity, ambient, diffuse, specular, shadow fraction, pre-shadow
// intensity, blind data), usually made an array with one element per light.
#pragma once

#include <hevra/HFnCompoundAttribute.h>

class HEVRA_API HFnLightDataAttribute : public HFnCompoundAttribute {
public:
    HFnLightDataAttribute() = default;
    explicit HFnLightDataAttribute(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    HObject create(const HString& fullName, const HString& briefName, const HObject& direction,
                   const HObject& intensity, const HObject& ambient, const HObject& diffuse, const HObject& specular,
                   const HObject& shadowFraction, const HObject& preShadowIntensity, const HObject& blindData,
                   HStatus* ReturnStatus = nullptr);
    // The default of every element: writes the defaults of the eight children.
    HStatus setDefault(float directionX, float directionY, float directionZ, float intensityR, float intensityG,
                       float intensityB, bool ambient, bool diffuse, bool specular, float shadowFraction,
                       float preShadowIntensity, void* blindData);
};
