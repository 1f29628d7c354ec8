// The SpectralSheen surface shader: surfaces with a fine periodic relief
// (the grooves of a compact disc, a ruled grating). For every light it sums
// the coloured diffraction orders of the relief and an ambient term, adds a
// Fresnel-weighted reflected colour, scales by one minus the transparency
// and writes outColor; outGlowColor carries the diffraction part alone,
// scaled by glow.
#pragma once

#include <hevra/HDataBlock.h>
#include <hevra/HObject.h>
#include <hevra/HPlug.h>
#include <hevra/HPxNode.h>
#include <hevra/HStatus.h>
#include <hevra/HTypeId.h>

class SpectralSheen : public HPxNode {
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

  // The standard surface shader attributes.
  static HObject aOutColor, aOutColorR, aOutColorG, aOutColorB;
  static HObject aOutTransparency, aOutTransparencyR, aOutTransparencyG, aOutTransparencyB;
  static HObject aPointCamera, aPointCameraX, aPointCameraY, aPointCameraZ;
  static HObject aNormalCamera, aNormalCameraX, aNormalCameraY, aNormalCameraZ;
  static HObject aTangentUCamera, aTangentUCameraX, aTangentUCameraY, aTangentUCameraZ;
  static HObject aTangentVCamera, aTangentVCameraX, aTangentVCameraY, aTangentVCameraZ;
  static HObject aInTransparency, aInTransparencyR, aInTransparencyG, aInTransparencyB;
  static HObject aReflectivity;
  static HObject aSpecColor, aSpecColorR, aSpecColorG, aSpecColorB;
  static HObject aLightData;
  static HObject aLightDirection, aLightDirectionX, aLightDirectionY, aLightDirectionZ;
  static HObject aLightIntensity, aLightIntensityR, aLightIntensityG, aLightIntensityB;
  static HObject aLightAmbient, aLightDiffuse, aLightSpecular, aLightShadowFraction, aPreShadowIntensity;
  static HObject aBlindLightData;
};
