// The DermalSurface surface shader, for skin. For every light it adds an
// ambient term and a direct term per colour channel, both from the
// layered-skin reflectance model (tabulated subsurface coefficients plus a
// specular lobe), then a reflected colour weighted by a Fresnel factor, and
// writes the sum to outColor. Its outTransparency is always black.
#pragma once

#include "common/surfaceShader.h"

#include <hevra/HDataBlock.h>
#include <hevra/HObject.h>
#include <hevra/HPlug.h>
#include <hevra/HStatus.h>
#include <hevra/HTypeId.h>

// The standard surface shader attributes are SurfaceShaderNode's.
class DermalSurface : public hevra::shaders::SurfaceShaderNode {
public:
    ~DermalSurface() override;
    HStatus compute(const HPlug& plug, HDataBlock& data) override;

    static void* creator();
    static HStatus initialize();

    static HTypeId id;

    // Own attributes.
    static HObject aEpidermis, aEpidermisR, aEpidermisG, aEpidermisB;
    static HObject aDermis, aDermisR, aDermisG, aDermisB;
    static HObject aAnisotropy, aAnisotropyR, aAnisotropyG, aAnisotropyB;
    static HObject aRoughness, aAmbient, aFudge1, aFudge2;
};
