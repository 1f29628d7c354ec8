/*
 * Declares the DermalSurface shader node and computes its colour from the skin model. initialize
 * creates the shared attributes and the node's skin inputs, adds them all, then declares which
 * inputs affect outColor and outTransparency. compute writes (0, 0, 0) to outTransparency; for
 * outColor it reads the inputs, builds the view angle and an azimuth reference, then walks the
 * light data array summing per-channel ambient and direct reflectance. Coefficient blocks are made
 * at most once per compute, on first need, and the Fresnel-weighted reflected colour is added
 * after the walk.
 */
#include "dermalSurface/DermalSurface.h"

#include "common/surfaceShader.h"
#include "skin/skin_model.h"

#include <hevra/HMath.h>
#include <hevra/HevraExport.h>

#include <cmath>

using namespace hevra::shaders;
namespace skin = hevra::skin;

// Registration and deregistration both take it, so they must see the same value.
HTypeId DermalSurface::id(0x81061);

HObject DermalSurface::aEpidermis, DermalSurface::aEpidermisR, DermalSurface::aEpidermisG, DermalSurface::aEpidermisB;
HObject DermalSurface::aDermis, DermalSurface::aDermisR, DermalSurface::aDermisG, DermalSurface::aDermisB;
HObject DermalSurface::aAnisotropy, DermalSurface::aAnisotropyR, DermalSurface::aAnisotropyG,
    DermalSurface::aAnisotropyB;
// aFudge1 and aFudge2 hold the attributes named "SubSurface" and "Surface".
HObject DermalSurface::aRoughness, DermalSurface::aAmbient, DermalSurface::aFudge1, DermalSurface::aFudge2;

DermalSurface::~DermalSurface() {}

void* DermalSurface::creator()
{
    // Handed to registration as the node's creator function.
    return new DermalSurface;
}

namespace {

// Passed to every shared creator that has per-shader variants.
constexpr Shader kShader = Shader::dermalSurface;

// A skin colour triple: children stored with their own defaults, the
// compound stored and used as colour (with the same default, when given).
void skinTriple(const Triple& t, const TripleNames& names, const float (&defaults)[3], bool compoundDefault)
{
    // Each child gets its own default; epidermis passes compoundDefault false, so its compound
    // keeps the host's default while its children default to 1.
    createTriple(
        t, names, [&](Settings& s, int i) { s.storable(true).defaultValue(defaults[i]); },
        [&](Settings& s) {
            s.storable(true);
            if (compoundDefault) s.defaultValue(defaults[0], defaults[1], defaults[2]);
            s.usedAsColor(true);
        });
}

}  // namespace

HStatus DermalSurface::initialize()
{
    // Creation.
    createOutColor({aOutColor, aOutColorR, aOutColorG, aOutColorB});
    // Creation order fixes nothing about addition: the loop below adds the handles in its own
    // order, so every handle must be filled before it.
    createOutTransparency({aOutTransparency, aOutTransparencyR, aOutTransparencyG, aOutTransparencyB});
    createPointCamera({aPointCamera, aPointCameraX, aPointCameraY, aPointCameraZ});
    createTransparency(kShader, {aInTransparency, aInTransparencyR, aInTransparencyG, aInTransparencyB});
    skinTriple({aEpidermis, aEpidermisR, aEpidermisG, aEpidermisB},
               {"epidermis", "epi", {"epidermisR", "epidermisG", "epidermisB"}, {"epr", "epg", "epb"}},
               {1.0f, 1.0f, 1.0f}, false);
    skinTriple({aDermis, aDermisR, aDermisG, aDermisB},
               {"dermis", "der", {"dermisR", "dermisG", "dermisB"}, {"dmr", "dmg", "dmb"}}, {0.993f, 0.979f, 0.943f},
               true);
    skinTriple({aAnisotropy, aAnisotropyR, aAnisotropyG, aAnisotropyB},
               {"anisotropy", "ani", {"anisotropyR", "anisotropyG", "anisotropyB"}, {"anr", "ang", "anb"}},
               {0.955f, 0.949f, 0.914f}, true);
    // The roughness maximum is the single-precision 0.9.
    aRoughness = createStoredFloat("roughness", "rgh", 0.0, static_cast<double>(0.9f), 0.5f);
    aAmbient = createAmbient(kShader);
    // Read as subSurface and passed to the model as the diffuse weight w; range 0 to 1000, default
    // 10.
    aFudge1 = createStoredFloat("SubSurface", "fudge1", 0.0, 1000.0, 10.0f);
    // Read as surface and multiplied by 40 in compute, so the default 1 gives a specular weight of
    // 40.
    aFudge2 = createStoredFloat("Surface", "fudge2", 0.0, 1.0, 1.0f);
    aReflectivity = createReflectivity();
    createReflectedColor({aSpecColor, aSpecColorR, aSpecColorG, aSpecColorB});
    // Last creation; it fills the frame and light handles the addition loop needs.
    createFrameAndLights(kShader);

    // Addition: every attribute, compounds before their children.
    for (const HObject* a : {&aPointCamera,
                             &aPointCameraX,
                             &aPointCameraY,
                             &aPointCameraZ,
                             &aLightData,
                             &aLightDirection,
                             &aLightDirectionX,
                             &aLightDirectionY,
                             &aLightDirectionZ,
                             &aLightIntensity,
                             &aLightIntensityR,
                             &aLightIntensityG,
                             &aLightIntensityB,
                             &aTangentUCamera,
                             &aTangentUCameraX,
                             &aTangentUCameraY,
                             &aTangentUCameraZ,
                             &aTangentVCamera,
                             &aTangentVCameraX,
                             &aTangentVCameraY,
                             &aTangentVCameraZ,
                             &aLightAmbient,
                             &aLightDiffuse,
                             &aLightSpecular,
                             &aLightShadowFraction,
                             &aPreShadowIntensity,
                             &aBlindLightData,
                             &aEpidermis,
                             &aEpidermisR,
                             &aEpidermisG,
                             &aEpidermisB,
                             &aDermis,
                             &aDermisR,
                             &aDermisG,
                             &aDermisB,
                             &aAnisotropy,
                             &aAnisotropyR,
                             &aAnisotropyG,
                             &aAnisotropyB,
                             &aRoughness,
                             &aAmbient,
                             &aFudge1,
                             &aFudge2,
                             &aReflectivity,
                             &aSpecColor,
                             &aSpecColorR,
                             &aSpecColorG,
                             &aSpecColorB,
                             &aNormalCamera,
                             &aNormalCameraX,
                             &aNormalCameraY,
                             &aNormalCameraZ,
                             &aOutColor,
                             &aOutColorR,
                             &aOutColorG,
                             &aOutColorB,
                             &aOutTransparency,
                             &aOutTransparencyR,
                             &aOutTransparencyG,
                             &aOutTransparencyB,
                             &aInTransparency,
                             &aInTransparencyR,
                             &aInTransparencyG,
                             &aInTransparencyB})
        addAttribute(*a);

    // Dependencies (the shadow fraction affects nothing).
    forFrameAndLightInputs(kShader, [](const HObject& in) { attributeAffects(in, aOutColor); });
    // The node's own inputs affect only outColor.
    for (const HObject* in :
         {&aEpidermisR, &aEpidermisG,  &aEpidermisB,   &aEpidermis,   &aDermisR,    &aDermisG,    &aDermisB,
          &aDermis,     &aAnisotropyR, &aAnisotropyG,  &aAnisotropyB, &aAnisotropy, &aRoughness,  &aAmbient,
          &aFudge1,     &aFudge2,      &aReflectivity, &aSpecColorR,  &aSpecColorG, &aSpecColorB, &aSpecColor})
        attributeAffects(*in, aOutColor);
    // Declared to affect outTransparency, though compute writes (0, 0, 0) there whatever they
    // hold.
    for (const HObject* in : {&aInTransparencyR, &aInTransparencyG, &aInTransparencyB, &aInTransparency})
        attributeAffects(*in, aOutTransparency);
    return HStatus::statusSuccess;
}

namespace {

// A double result kept in single precision.
inline float rounded(double x)
{
    // Each call marks where a double result is narrowed, so later steps see the float value.
    return static_cast<float>(x);
}

}  // namespace

HStatus DermalSurface::compute(const HPlug& plug, HDataBlock& data)
{
    const bool colourPlug = plug == aOutColor || plug == aOutColorR || plug == aOutColorG || plug == aOutColorB;
    if (!colourPlug) {
        if (plug == aOutTransparency || plug == aOutTransparencyR || plug == aOutTransparencyG ||
            plug == aOutTransparencyB) {
            // The whole compound is written and only the requested plug is set clean.
            data.outputValue(aOutTransparency).asFloatVector() = HFloatVector(0.0f, 0.0f, 0.0f);
            data.setClean(plug);
            return HStatus::statusSuccess;
        }
        // Not a plug this node computes: nothing read or written, and no
        // failure either.
        return HStatus::statusSuccess;
    }

    HFloatVector N = data.inputValue(aNormalCamera).asFloatVector();
    const HFloatVector P = data.inputValue(aPointCamera).asFloatVector();
    const HFloatVector epidermis = data.inputValue(aEpidermis).asFloatVector();
    const HFloatVector dermis = data.inputValue(aDermis).asFloatVector();
    const HFloatVector anisotropy = data.inputValue(aAnisotropy).asFloatVector();
    const float roughness = data.inputValue(aRoughness).asFloat();
    const float ambient = data.inputValue(aAmbient).asFloat();
    const float subSurface = data.inputValue(aFudge1).asFloat();
    const float surface = data.inputValue(aFudge2).asFloat();
    const float reflectivity = data.inputValue(aReflectivity).asFloat();
    const HFloatVector reflected = data.inputValue(aSpecColor).asFloatVector();
    HArrayDataHandle lights = data.inputArrayValue(aLightData);

    // N is normalised here, while each light direction below is not.
    N.normalize();
    // pointCamera is the camera-space point, so its negation points back towards the eye.
    HFloatVector V = -P;
    V.normalize();

    // View angle: from behind counts as grazing.
    float d = V * N;
    // A view from behind (d at or below 0) becomes 1e-8, an angle of almost pi/2; d = -0.3 gives
    // about 1.5707963.
    if (d < 1e-8) d = 1e-8f;
    // In single precision only d of 1 or more passes this test, since the largest float below 1 is
    // about 0.99999994.
    if (d > 0.99999999) d = 1.0f;
    const float thetaV = rounded(std::acos(static_cast<double>(d)));
    // Taken from the rounded angle, so cV can differ from d in the last bits.
    const float cV = rounded(std::cos(static_cast<double>(thetaV)));
    HFloatVector T = V - N * cV;  // the azimuth reference in the tangent plane
    T.normalize();

    // Per-channel model inputs.
    const double s[3] = {epidermis.x, epidermis.y, epidermis.z};
    const double a[3] = {dermis.x, dermis.y, dermis.z};
    // The scaling by 0.9 is in float before widening: anisotropy 1 gives 0.8999999761581421.
    const double p[3] = {anisotropy.x * 0.9f, anisotropy.y * 0.9f, anisotropy.z * 0.9f};
    const double q = roughness;
    const double w = subSurface;
    // Stays float; widened only when a specular light passes it on.
    const float ws = surface * 40.0f;

    // The coefficient blocks and the ambient reflectance depend on no light:
    // made once, when the first light needs them.
    skin::CoeffBlock blocks[3];
    // The blocks depend on dermis, anisotropy and roughness only, so every light shares them; with
    // no light needing them, get_Coeff is never called.
    bool haveBlocks = false;
    float ambientTerm[3] = {0.0f, 0.0f, 0.0f};
    bool haveAmbient = false;
    auto needBlocks = [&] {
        if (haveBlocks) return;
        for (int c = 0; c < 3; ++c) skin::get_Coeff(blocks[c], a[c], p[c], q);
        haveBlocks = true;
    };

    float S[3] = {0.0f, 0.0f, 0.0f};
    walkLights(lights, [&](HDataHandle& element) {
        const HFloatVector I = element.child(aLightIntensity).asFloatVector();
        const float Ic[3] = {I.x, I.y, I.z};
        if (element.child(aLightAmbient).asBool()) {
            if (!haveAmbient) {
                needBlocks();
                // Depends on epidermis, w and thetaV only, so it is made once at the first ambient
                // light and reused.
                for (int c = 0; c < 3; ++c) ambientTerm[c] = rounded(skin::amb_BRDF_coeffs(blocks[c], s[c], w, thetaV));
                haveAmbient = true;
            }
            // Added for every light with the ambient flag, even when its diffuse and specular are
            // off.
            for (int c = 0; c < 3; ++c) S[c] += ambientTerm[c] * ambient * Ic[c];
        }
        const bool dif = element.child(aLightDiffuse).asBool();
        const bool specular = element.child(aLightSpecular).asBool();
        // Such a light contributes at most the ambient term above.
        if (!dif && !specular) return;
        const HFloatVector L = element.child(aLightDirection).asFloatVector();  // not normalised
        const float cosL = N * L;
        // Also skips a cosine that is not a number; the length of L scales cosL, so an
        // unnormalised direction scales its contribution.
        if (!(cosL > 0.0f)) return;
        // Float rounding can lift the cosine of a light along the normal above
        // 1: its angle is then 0.
        const float thetaL = rounded(skin::clampedAcos(cosL));
        const float cL = rounded(std::cos(static_cast<double>(thetaL)));
        HFloatVector Pl = L - N * cL;  // the light's direction in the tangent plane
        Pl.normalize();
        float pt = Pl * T;
        if (pt < -1.0f) pt = -1.0f;
        if (pt > 1.0f) pt = 1.0f;
        // The azimuth between the light and the view in the tangent plane, in 0..pi after the
        // clamp.
        const float phi = rounded(std::acos(static_cast<double>(pt)));
        const double wd = dif ? w : 0.0;
        // A zero weight turns off the diffuse or specular part, so one model call serves every
        // flag combination.
        const double wsLight = specular ? static_cast<double>(ws) : 0.0;
        needBlocks();
        for (int c = 0; c < 3; ++c) {
            const float D =
                rounded(skin::compute_BRDF_coeffs(blocks[c], s[c], q, wd, wsLight, thetaL, 0.0, thetaV, phi));
            // A negative D adds nothing; with intensity (1, 1, 1), D = 0.2 and cosL = 0.5 a
            // channel gains 0.1.
            S[c] += (D <= 0.0f ? 0.0f : D) * cosL * Ic[c];  // not a number passes
        }
    });

    // Uses the view cosine only, so it is made once, after the walk, with 1.4 as the second
    // argument.
    const float F = rounded(skin::fresnelAtCosine(cV, 1.4));
    const float rc[3] = {reflected.x, reflected.y, reflected.z};
    float out[3];
    // With reflected colour (1, 1, 1), reflectivity 1 and F = 0.05, each channel gains 0.05 on top
    // of the light sum.
    for (int c = 0; c < 3; ++c) out[c] = S[c] + (rc[c] * reflectivity) * F;

    HDataHandle outColor = data.outputValue(aOutColor);
    outColor.asFloatVector() = HFloatVector(out[0], out[1], out[2]);
    // The output handle and then the requested plug are set clean.
    outColor.setClean();
    data.setClean(plug);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Plug-in entry

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "20180000";

// A failed registration is printed and returned, and the render-node window
// is not refreshed then; likewise for deregistration. One blank before "{"
// in the refresh text at load and at unload.
HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin)
{
    // One blank before "{" in the refresh text at load.
    return registerSurfaceShader(plugin, "DermalSurface", DermalSurface::id, DermalSurface::creator,
                                 DermalSurface::initialize, 1);
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin)
{
    // Unload refreshes with one blank as well.
    return deregisterSurfaceShader(plugin, DermalSurface::id);
}
