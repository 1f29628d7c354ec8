/*
 * Defines a surface shader node that colours a finely grooved surface by diffraction. initialize
 * creates the attributes, adds them, and declares which inputs dirty the colour, glow and
 * transparency outputs. compute dispatches on the requested plug: transparency is copied straight
 * through, while colour and glow share one pass. That pass builds a twisted tangent frame,
 * refracts the view and light angles into a layer, and sums gratingSpectrum over diffuse lights
 * plus an ambient term over ambient lights. Colour adds a Fresnel-weighted reflected term, glow
 * keeps only the diffraction sum scaled by glow, and the plug-in entry points register and
 * deregister the node with the host.
 */
#include "spectralSheen/SpectralSheen.h"

#include "common/surfaceShader.h"
#include "optics/grating_optics.h"

#include <hevra/HFnEnumAttribute.h>
#include <hevra/HMath.h>
#include <hevra/HevraExport.h>

#include <cmath>

using namespace hevra::shaders;
using hevra::sheen::fresnelAtAngle;
using hevra::sheen::gratingSpectrum;
using hevra::sheen::kTwoPi;

// Type identifier passed to both registration and deregistration below, so the two calls must
// agree on it.
HTypeId SpectralSheen::id(0x81204);

// Static handles shared by every instance. initialize assigns them once, before any compute reads
// them.
HObject SpectralSheen::aColor, SpectralSheen::aColorR, SpectralSheen::aColorG, SpectralSheen::aColorB;
HObject SpectralSheen::aAmbient;
HObject SpectralSheen::aOutGlowColor, SpectralSheen::aOutGlowColorR, SpectralSheen::aOutGlowColorG,
    SpectralSheen::aOutGlowColorB;
HObject SpectralSheen::aMethod, SpectralSheen::aLayerIndex, SpectralSheen::aBumpHeight, SpectralSheen::aBumpWidth,
    SpectralSheen::aBumpLength, SpectralSheen::aBumpSeparation;
HObject SpectralSheen::aTwist, SpectralSheen::aBrightness, SpectralSheen::aHighlight, SpectralSheen::aGlow;

SpectralSheen::~SpectralSheen() {}

// Factory handed to registerSurfaceShader; it returns a fresh node as void* for the host.
void* SpectralSheen::creator()
{
    return new SpectralSheen;
}

namespace {

// Selects this shader's variant in the shared create helpers and in forFrameAndLightInputs.
constexpr Shader kShader = Shader::spectralSheen;

}  // namespace

// Creates every attribute first, then adds them, then declares dependencies. The dependency loops
// name only attributes that the addition loop has already added.
HStatus SpectralSheen::initialize()
{
    // Creation.
    createTriple(
        {aColor, aColorR, aColorG, aColorB}, {"color", "c", {"colorR", "colorG", "colorB"}, {"cr", "cg", "cb"}},
        [](Settings& s, int i) {
            // Per-child defaults indexed by i = 0, 1, 2 for the R, G and B children.
            const float defaults[3] = {0.0f, 0.58824f, 0.644f};
            s.storable(true).defaultValue(defaults[i]);
        },
        [](Settings& s) { s.storable(true).defaultValue(1.0f, 1.0f, 1.0f).usedAsColor(true); });
    aAmbient = createAmbient(kShader);
    createOutColor({aOutColor, aOutColorR, aOutColorG, aOutColorB});
    // The glow triple is a computed output. It is not stored with the scene and is hidden from the
    // attribute editor.
    createTriple(
        {aOutGlowColor, aOutGlowColorR, aOutGlowColorG, aOutGlowColorB},
        {"outGlowColor", "ogc", {"outGlowColorR", "outGlowColorG", "outGlowColorB"}, {"ogr", "ogg", "ogb"}},
        [](Settings&, int) {}, [](Settings& s) { s.storable(false).hidden(true); });
    createOutTransparency({aOutTransparency, aOutTransparencyR, aOutTransparencyG, aOutTransparencyB});
    createPointCamera({aPointCamera, aPointCameraX, aPointCameraY, aPointCameraZ});
    createTransparency(kShader, {aInTransparency, aInTransparencyR, aInTransparencyG, aInTransparencyB});
    createReflectedColor({aSpecColor, aSpecColorR, aSpecColorG, aSpecColorB});
    {
        // The field values 0 and 1 reach gratingSpectrum unchanged, as the short that compute
        // reads.
        HFnEnumAttribute fn;
        aMethod = fn.create("method", "met", 0);
        fn.addField("Compact Disk", 0);
        fn.addField("Grating", 1);
        fn.setStorable(true);
    }
    // Layer refractive index in [1, 2]. refracted() below also copes with connected values outside
    // this range.
    aLayerIndex = createStoredFloat("index", "ind", 1.0, 2.0, 1.5f);
    aBumpHeight = createStoredFloat("height", "hgt", 0.0, 1.0, 0.15f);
    aBumpWidth = createStoredFloat("width", "wid", 0.0, 10.0, 0.5f);
    aBumpLength = createStoredFloat("length", "len", 0.0, 10.0, 1.0f);
    aReflectivity = createReflectivity();
    aBumpSeparation = createStoredFloat("separation", "sep", 0.0, 10.0, 2.5f);
    // Twist in [0, 1] turns the relief axes by 2 pi times its value in compute, so 0.25 turns them
    // a quarter turn.
    aTwist = createStoredFloat("twist", "twi", 0.0, 1.0, 0.0f);
    // compute multiplies brightness by 1000 before applying it to the diffraction sum.
    aBrightness = createStoredFloat("brightness", "bri", 0.0, 10.0, 1.0f);
    aHighlight = createStoredFloat("highlight", "hil", 0.0, 1.0, 0.01f);
    // The default glow of 0 makes a glow request write black and report failure.
    aGlow = createStoredFloat("glow", "glo", 0.0, 10.0, 0.0f);
    // Supplies the normal, tangent and light attributes that the addition list below refers to.
    createFrameAndLights(kShader);

    // Addition: every attribute, compounds before their children.
    for (const HObject* a : {&aColor,
                             &aColorR,
                             &aColorG,
                             &aColorB,
                             &aAmbient,
                             &aPointCamera,
                             &aPointCameraX,
                             &aPointCameraY,
                             &aPointCameraZ,
                             &aNormalCamera,
                             &aNormalCameraX,
                             &aNormalCameraY,
                             &aNormalCameraZ,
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
                             &aMethod,
                             &aLayerIndex,
                             &aBumpHeight,
                             &aBumpWidth,
                             &aBumpLength,
                             &aBumpSeparation,
                             &aTwist,
                             &aBrightness,
                             &aHighlight,
                             &aGlow,
                             &aOutColor,
                             &aOutColorR,
                             &aOutColorG,
                             &aOutColorB,
                             &aOutGlowColor,
                             &aOutGlowColorR,
                             &aOutGlowColorG,
                             &aOutGlowColorB,
                             &aOutTransparency,
                             &aOutTransparencyR,
                             &aOutTransparencyG,
                             &aOutTransparencyB,
                             &aInTransparency,
                             &aInTransparencyR,
                             &aInTransparencyG,
                             &aInTransparencyB,
                             &aReflectivity,
                             &aSpecColor,
                             &aSpecColorR,
                             &aSpecColorG,
                             &aSpecColorB})
        addAttribute(*a);

    // Dependencies. Both colour outputs are scaled by one minus the
    // transparency, so the transparency (and its children) affects them too;
    // those four come last in each run.
    for (const HObject* out : {&aOutColor, &aOutGlowColor}) {
        // Every frame and light input this shader variant uses dirties both colour outputs.
        forFrameAndLightInputs(kShader, [out](const HObject& in) { attributeAffects(in, *out); });
        for (const HObject* in : {&aMethod,
                                  &aLayerIndex,
                                  &aBumpHeight,
                                  &aBumpWidth,
                                  &aBumpLength,
                                  &aReflectivity,
                                  &aBumpSeparation,
                                  &aTwist,
                                  &aBrightness,
                                  &aHighlight,
                                  &aGlow,
                                  &aColor,
                                  &aColorR,
                                  &aColorG,
                                  &aColorB,
                                  &aAmbient,
                                  &aSpecColorR,
                                  &aSpecColorG,
                                  &aSpecColorB,
                                  &aSpecColor,
                                  &aInTransparencyR,
                                  &aInTransparencyG,
                                  &aInTransparencyB,
                                  &aInTransparency})
            attributeAffects(*in, *out);
    }
    // Transparency is the only input of outTransparency, which matches the pass-through in
    // compute.
    for (const HObject* in : {&aInTransparencyR, &aInTransparencyG, &aInTransparencyB, &aInTransparency})
        attributeAffects(*in, aOutTransparency);
    return HStatus::statusSuccess;
}

namespace {

// Clamps x to [lo, hi]. A NaN x fails both comparisons and is returned unchanged.
inline float limited(float x, float lo, float hi)
{
    if (x < lo) return lo;
    if (x > hi) return hi;
    return x;
}

// The angle a ray at `theta` takes inside the layer of refractive index
// `index`. A connected index is not held to its range: below 1 the sine
// ratio can pass 1 (the ray goes along the surface, 90 degrees), and an
// index that is not a number bends nothing. Inside the range the ratio is
// at most 1 and the angle is asinf's own.
inline float refracted(float theta, float index)
{
    // Snell's law with the outside index taken as 1. Example: theta = pi/2 and index 1.5 give s =
    // 0.667, and asinf gives about 0.730 rad (41.8 degrees).
    const float s = sinf(theta) / index;
    if (s >= 1.0f) return asinf(1.0f);
    if (s <= -1.0f) return asinf(-1.0f);
    return s == s ? asinf(s) : 0.0f;
}

// Azimuth of a tangent-plane direction t about the relief's axes X and Y,
// in [0, 2 pi).
inline float azimuth(const HFloatVector& t, const HFloatVector& X, const HFloatVector& Y)
{
    // t * X is the dot product, and clamping keeps acosf defined when rounding lands just past
    // plus or minus 1. Example: t = -Y gives acos(0) = pi/2, and the negative Y component turns
    // this into 2 pi - pi/2 = 3 pi/2.
    float phi = acosf(limited(t * X, -1.0f, 1.0f));
    if (t * Y < 0.0f) phi = kTwoPi - phi;
    return phi;
}

}  // namespace

// Handles three plug families: transparency, colour and glow. Any other plug returns failure
// without reading or writing data.
HStatus SpectralSheen::compute(const HPlug& plug, HDataBlock& data)
{
    if (plug == aOutTransparency || plug == aOutTransparencyR || plug == aOutTransparencyG ||
        plug == aOutTransparencyB) {
        // A request for any transparency child writes the whole compound, copied unchanged from
        // the input.
        const HFloatVector t = data.inputValue(aInTransparency).asFloatVector();
        HDataHandle out = data.outputValue(aOutTransparency);
        out.asFloatVector() = t;
        out.setClean();
        return HStatus::statusSuccess;
    }
    const bool colourPlug = plug == aOutColor || plug == aOutColorR || plug == aOutColorG || plug == aOutColorB;
    const bool glowPlug =
        plug == aOutGlowColor || plug == aOutGlowColorR || plug == aOutGlowColorG || plug == aOutGlowColorB;
    if (!colourPlug && !glowPlug) return HStatus::statusFailure;

    // Glow is read before the other inputs, so a zero-glow request ends before the frame and
    // lights are evaluated.
    const float glow = data.inputValue(aGlow).asFloat();
    if (glow == 0.0f && glowPlug) {
        // No glow: black, and the evaluation reports failure (callers rely on it).
        HDataHandle out = data.outputValue(aOutGlowColor);
        out.asFloatVector() = HFloatVector(0.0f, 0.0f, 0.0f);
        out.setClean();
        // This also cleans the requested plug itself, which may be a child such as outGlowColorR.
        data.setClean(plug);
        return HStatus::statusFailure;
    }

    HFloatVector N = data.inputValue(aNormalCamera).asFloatVector();
    const HFloatVector P = data.inputValue(aPointCamera).asFloatVector();
    HFloatVector Tu = data.inputValue(aTangentUCamera).asFloatVector();
    HFloatVector Tv = data.inputValue(aTangentVCamera).asFloatVector();
    const HFloatVector colour = data.inputValue(aColor).asFloatVector();
    const float cr = colour.x, cg = colour.y, cb = colour.z;
    const float ambient = data.inputValue(aAmbient).asFloat();
    const short method = data.inputValue(aMethod).asShort();
    const float index = data.inputValue(aLayerIndex).asFloat();
    const float height = data.inputValue(aBumpHeight).asFloat();
    const float width = data.inputValue(aBumpWidth).asFloat();
    const float length = data.inputValue(aBumpLength).asFloat();
    const float reflectivity = data.inputValue(aReflectivity).asFloat();
    const float separation = data.inputValue(aBumpSeparation).asFloat();
    const float twist = data.inputValue(aTwist).asFloat();
    const float brightness = data.inputValue(aBrightness).asFloat();
    const float highlight = data.inputValue(aHighlight).asFloat();
    const HFloatVector transparency = data.inputValue(aInTransparency).asFloatVector();
    const HFloatVector reflected = data.inputValue(aSpecColor).asFloatVector();
    // Light array handle, consumed element by element by walkLights below.
    HArrayDataHandle lights = data.inputArrayValue(aLightData);

    // Surface frame.
    HFloatVector V = -P;
    // V = -P points from the surface point toward the camera origin. All four vectors are
    // normalised before the frame is rebuilt.
    V.normalize();
    Tu.normalize();
    Tv.normalize();
    N.normalize();
    // A u tangent that is exactly zero is rebuilt from Tv and N. Otherwise Tv is rebuilt from N
    // and Tu, and then Tu from Tv and N. In both branches the cross products leave Tu, Tv and N
    // mutually orthogonal.
    if (Tu.x == 0.0f && Tu.y == 0.0f && Tu.z == 0.0f) {
        Tu = Tv ^ N;
        Tv = N ^ Tu;
    } else {
        Tv = N ^ Tu;
        Tu = Tv ^ N;
    }
    // X and Y are Tu and Tv rotated by 2 pi times twist within the tangent plane. Example: twist
    // 0.25 gives ct = 0 and st = 1, so X = Tv and Y = -Tu.
    const float turn = kTwoPi * twist;
    const float ct = cosf(turn), st = sinf(turn);
    const HFloatVector X(ct * Tu.x + st * Tv.x, ct * Tu.y + st * Tv.y, ct * Tu.z + st * Tv.z);
    const HFloatVector Y(-st * Tu.x + ct * Tv.x, -st * Tu.y + ct * Tv.y, -st * Tu.z + ct * Tv.z);

    // View angles, and the view refracted into the layer.
    const float thetaV = acosf(limited(V * N, 0.0f, 1.0f));
    // Vt is the view direction projected onto the tangent plane. For a view from behind, V·N is
    // clamped to 0 and thetaV becomes pi/2, so Vt is V itself up to rounding.
    HFloatVector Vt = V - N * cosf(thetaV);
    Vt.normalize();
    const float phiV = azimuth(Vt, X, Y);
    // The refracted view angle is used both by gratingSpectrum and by the Fresnel term of the
    // colour output.
    const float thetaVr = refracted(thetaV, index);

    // Ambient sums (Ra, Ga, Ba) are kept apart from diffraction sums (Rd, Gd, Bd) because the glow
    // output uses only the diffraction part.
    float Ra = 0.0f, Ga = 0.0f, Ba = 0.0f;
    float Rd = 0.0f, Gd = 0.0f, Bd = 0.0f;
    walkLights(lights, [&](HDataHandle& element) {
        const HFloatVector I = element.child(aLightIntensity).asFloatVector();
        // The ambient term depends only on the light's ambient flag. It is added even when the
        // light has no diffuse component.
        if (element.child(aLightAmbient).asBool()) {
            Ra += ambient * I.x * cr;
            Ga += ambient * I.y * cg;
            Ba += ambient * I.z * cb;
        }
        // Lights without diffuse contribute nothing further here; the specular flag is never read.
        if (!element.child(aLightDiffuse).asBool()) return;
        HFloatVector L = element.child(aLightDirection).asFloatVector();
        L.normalize();
        float cL = L * N;
        // Rounding can push the dot product of two unit vectors above 1, and clamping keeps acosf
        // finite.
        if (cL > 1.0f) cL = 1.0f;
        // The negated test rejects lights at or below the horizon, and also a NaN direction, whose
        // comparison is false.
        if (!(cL > 0.0f)) return;
        const float thetaL = acosf(cL);
        HFloatVector Lt = L - N * cL;
        Lt.normalize();
        const float phiL = azimuth(Lt, X, Y);
        const float thetaLr = refracted(thetaL, index);
        float r, g, b;
        // Receives the refracted polar angles and the azimuths measured from X, together with the
        // relief parameters and the surface colour. It writes one diffraction value per channel
        // into r, g and b.
        gratingSpectrum(method, thetaLr, phiL, thetaVr, phiV, height, width, length, separation, highlight, cr, cg, cb,
                        r, g, b);
        // Each channel is weighted by the light's intensity in that channel.
        Rd += r * I.x;
        Gd += g * I.y;
        Bd += b * I.z;
    });

    // Brightness 1 scales the diffraction sums by 1000. The ambient sums are left unscaled.
    const float k = brightness * 1000.0f;
    Rd *= k;
    Gd *= k;
    Bd *= k;

    float R, G, B;
    if (colourPlug) {
        auto reflection = [&](float diffraction, float channel, float reflectedChannel) {
            // f is 1 - diffraction when the channel sum is at most 1, and 0 above that. Example:
            // Rd 0.3 gives f = 0.7, while Rd 1.2 gives f = 0, so strong diffraction hides the
            // reflected colour.
            const float f = diffraction > 1.0f ? 0.0f : 1.0f - diffraction;
            // The second argument scales with the colour channel, so a black channel passes 0 to
            // fresnelAtAngle.
            return fresnelAtAngle(thetaVr, channel * 150.0f) * (f * reflectivity * reflectedChannel);
        };
        R = (Rd + Ra) + reflection(Rd, cr, reflected.x);
        G = (Gd + Ga) + reflection(Gd, cg, reflected.y);
        B = (Bd + Ba) + reflection(Bd, cb, reflected.z);
    } else {
        // Glow takes the diffraction sum alone, without the ambient or reflected terms.
        R = Rd;
        G = Gd;
        B = Bd;
    }
    // Both outputs are scaled per channel by one minus the transparency. This is why the
    // transparency inputs affect outColor and outGlowColor.
    R *= 1.0f - transparency.x;
    G *= 1.0f - transparency.y;
    B *= 1.0f - transparency.z;

    if (colourPlug) {
        HDataHandle out = data.outputValue(aOutColor);
        out.asFloatVector() = HFloatVector(R, G, B);
        out.setClean();
    } else {
        HDataHandle out = data.outputValue(aOutGlowColor);
        // Glow scales the glow output after the transparency has been applied.
        out.asFloatVector() = HFloatVector(glow * R, glow * G, glow * B);
        out.setClean();
    }
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Plug-in entry

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "201600";

// A failed registration is printed and returned, and the render-node window
// is not refreshed then; likewise for deregistration. Two blanks before "{"
// in the refresh text at load, one at unload.
HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin)
{
    // Binds the node name, type id, factory and initializer in one call and returns that call's
    // status.
    return registerSurfaceShader(plugin, "SpectralSheen", SpectralSheen::id, SpectralSheen::creator,
                                 SpectralSheen::initialize, 2);
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin)
{
    // Deregisters by the same id used at load.
    return deregisterSurfaceShader(plugin, SpectralSheen::id);
}
