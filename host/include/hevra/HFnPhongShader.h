// Function sets of the lambert and phong shading nodes.
#pragma once

#include <hevra/HFnDependencyNode.h>
#include <hevra/HMath.h>

class HEVRA_API HFnLambertShader : public HFnDependencyNode {
public:
    HFnLambertShader() = default;
    explicit HFnLambertShader(const HObject& node, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    // A new lambert node ("lambert1", ...); the function set is attached to
    // it. `addToShadingNetwork` is accepted for compatibility; every shading
    // node of this host is listed with the scene's materials.
    HObject create(bool addToShadingNetwork = true, HStatus* ReturnStatus = nullptr);

    HColor color(HStatus* ReturnStatus = nullptr) const;
    HStatus setColor(const HColor& color);
    HColor transparency(HStatus* ReturnStatus = nullptr) const;
    HStatus setTransparency(const HColor& transparency);
    HColor ambientColor(HStatus* ReturnStatus = nullptr) const;
    HStatus setAmbientColor(const HColor& color);
    HColor incandescence(HStatus* ReturnStatus = nullptr) const;
    HStatus setIncandescence(const HColor& color);

protected:
    HColor colorOf(const char* attribute, HStatus* ReturnStatus) const;
    HStatus setColorOf(const char* attribute, const HColor& color);
};

class HEVRA_API HFnPhongShader : public HFnLambertShader {
public:
    HFnPhongShader() = default;
    explicit HFnPhongShader(const HObject& node, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    // A new phong node ("phong1", ...); the function set is attached to it.
    HObject create(bool addToShadingNetwork = true, HStatus* ReturnStatus = nullptr);

    HColor specularColor(HStatus* ReturnStatus = nullptr) const;
    HStatus setSpecularColor(const HColor& color);
    float cosPower(HStatus* ReturnStatus = nullptr) const;
    HStatus setCosPower(float power);
};
