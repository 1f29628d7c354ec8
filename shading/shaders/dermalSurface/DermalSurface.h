// The DermalSurface surface shader, for skin. For every light it adds an
// ambient term and a direct term per colour channel, both from the
// layered-skin reflectance model (tabulated subsurface coefficients plus a
// specular lobe), then a reflected colour weighted by a Fresnel factor, and
// writes the sum to outColor. Its outTransparency is always black.
#pragma once

#include <hevra/HDataBlock.h>
#include <hevra/HObject.h>
#include <hevra/HPlug.h>
#include <hevra/HPxNode.h>
#include <hevra/HStatus.h>
#include <hevra/HTypeId.h>

class DermalSurface : public HPxNode {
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
