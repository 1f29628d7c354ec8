// The SpectralSheen surface shader: surfaces with a fine periodic relief
// (the grooves of a compact disc, a ruled grating). For every light it sums
// the coloured diffraction orders of the relief and an ambient term, adds a
// Fresnel-weighted reflected colour, scales by one minus the transparency
// and writes outColor; outGlowColor carries the diffraction part alone,
// scaled by glow.
#pragma once

#include "common/surfaceShader.h"

#include <hevra/HDataBlock.h>
#include <hevra/HObject.h>
#include <hevra/HPlug.h>
#include <hevra/HStatus.h>
#include <hevra/HTypeId.h>

// The standard surface shader attributes are SurfaceShaderNode's.
class SpectralSheen : public hevra::shaders::SurfaceShaderNode {
public:
    ~SpectralSheen() override;
    HStatus compute(const HPlug& plug, HDataBlock& data) override;

    static void* creator();
    static HStatus initialize();

    static HTypeId id;

    // Own attributes.
    static HObject aColor, aColorR, aColorG, aColorB;
    static HObject aAmbient;
    static HObject aOutGlowColor, aOutGlowColorR, aOutGlowColorG, aOutGlowColorB;
    static HObject aMethod, aLayerIndex, aBumpHeight, aBumpWidth, aBumpLength, aBumpSeparation;
    static HObject aTwist, aBrightness, aHighlight, aGlow;
};
