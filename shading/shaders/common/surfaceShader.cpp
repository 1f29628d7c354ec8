/*
 * Implements the shared creators: each float comes from createFloat, each float triple from
 * createTriple, and Settings applies chained calls to one attribute in the order written. The
 * Shader argument picks between the two shaders' variants of normalCamera, transparency, ambient
 * and the light data array's pre-shadow default. createFrameAndLights fills SurfaceShaderNode's
 * static handles in a fixed order and builds the light data array last, from handles its earlier
 * calls have just filled. Registration and deregistration run the refresh text from refreshText
 * only after the host call succeeds.
 */
#include "common/surfaceShader.h"

#include <hevra/HFnLightDataAttribute.h>
#include <hevra/HFnPlugin.h>
#include <hevra/HGlobal.h>

namespace hevra::shaders {

namespace {

// Makes no calls, so each child keeps the host's defaults; used where only the compound is
// configured.
void noChildSettings(Settings&, int) {}

// Renderer inputs the user never edits: not stored, hidden, not readable.
void lightChild(Settings& s)
{
    s.storable(false).hidden(true).readable(false);
}

}  // namespace

// Every float here, triple children included, starts from this call, so a change of numeric type
// or initial value reaches all of them.
HObject createFloat(const char* name, const char* shortName)
{
    HFnNumericAttribute fn;
    return fn.create(name, shortName, HNumericTypes::numericFloat, 0);
}

HObject createBool(const char* name, const char* shortName)
{
    HFnNumericAttribute fn;
    return fn.create(name, shortName, HNumericTypes::numericBoolean, 0);
}

// The order is creation, storable, the hard minimum and maximum, then the default;
// createReflectivity, for example, gives the range 0 to 2 with default 1.
HObject createStoredFloat(const char* name, const char* shortName, double lo, double hi, float def)
{
    const HObject a = createFloat(name, shortName);
    Settings(a).storable(true).range(lo, hi).defaultValue(def);
    return a;
}

// The children get no settings; only the compound is made unstored and hidden.
void createOutColor(const Triple& t)
{
    createTriple(t, {"outColor", "oc", {"outColorR", "outColorG", "outColorB"}, {"ocr", "ocg", "ocb"}}, noChildSettings,
                 [](Settings& s) { s.storable(false).hidden(true); });
}

// Not writable but readable and visible: connections can read the output, nothing can set it.
void createOutTransparency(const Triple& t)
{
    createTriple(
        t,
        {"outTransparency", "ot", {"outTransparencyR", "outTransparencyG", "outTransparencyB"}, {"otr", "otg", "otb"}},
        noChildSettings, [](Settings& s) { s.storable(false).hidden(false).readable(true).writable(false); });
}

void createPointCamera(const Triple& t)
{
    // Children default to 1 and are not stored; the compound repeats the default as (1, 1, 1) and
    // is hidden.
    createTriple(
        t, {"pointCamera", "pc", {"pointCameraX", "pointCameraY", "pointCameraZ"}, {"px", "py", "pz"}},
        [](Settings& s, int) { s.storable(false).defaultValue(1.0f); },
        [](Settings& s) { s.storable(false).defaultValue(1.0f, 1.0f, 1.0f).hidden(true); });
}

void createNormalCamera(Shader shader, const Triple& t)
{
    createTriple(
        t, {"normalCamera", "n", {"normalCameraX", "normalCameraY", "normalCameraZ"}, {"nx", "ny", "nz"}},
        [](Settings& s, int) { s.storable(false).defaultValue(1.0f); },
        [shader](Settings& s) {
            s.storable(false);
            // Only SpectralSheen gives the compound a default and makes it visible; for
            // DermalSurface the compound just becomes unstored and keeps the host's default and
            // visibility, while the children default to 1 in both.
            if (shader == Shader::spectralSheen) s.defaultValue(1.0f, 1.0f, 1.0f).hidden(false);
        });
}

namespace {

void createTangent(const Triple& t, const TripleNames& names)
{
    // Indexed by the child index, so x defaults to 1 and y and z to 0, matching the compound's (1,
    // 0, 0); the lambda captures it by reference, which holds because createTriple calls it before
    // this function returns.
    const float defaults[3] = {1.0f, 0.0f, 0.0f};
    createTriple(
        t, names,
        [&](Settings& s, int i) {
            // lightChild runs first, so the default is always the last setting made.
            lightChild(s);
            s.defaultValue(defaults[i]);
        },
        [](Settings& s) {
            lightChild(s);
            s.defaultValue(1.0f, 0.0f, 0.0f);
        });
}

}  // namespace

void createTangentUCamera(const Triple& t)
{
    createTangent(
        t, {"tangentUCamera", "tu", {"tangentUCameraX", "tangentUCameraY", "tangentUCameraZ"}, {"tux", "tuy", "tuz"}});
}

void createTangentVCamera(const Triple& t)
{
    createTangent(
        t, {"tangentVCamera", "tv", {"tangentVCameraX", "tangentVCameraY", "tangentVCameraZ"}, {"tvx", "tvy", "tvz"}});
}

void createTransparency(Shader shader, const Triple& t)
{
    const TripleNames names{
        "transparency", "it", {"transparencyR", "transparencyG", "transparencyB"}, {"itr", "itg", "itb"}};
    // SpectralSheen's transparency is a stored colour input defaulting to black; for DermalSurface
    // it gets the same settings as outTransparency: unstored, visible, readable, not writable.
    if (shader == Shader::spectralSheen) {
        createTriple(
            t, names, [](Settings& s, int) { s.storable(true).defaultValue(0.0f); },
            [](Settings& s) { s.storable(true).defaultValue(0.0f, 0.0f, 0.0f).usedAsColor(true); });
    } else {
        createTriple(t, names, noChildSettings,
                     [](Settings& s) { s.storable(false).hidden(false).readable(true).writable(false); });
    }
}

void createReflectedColor(const Triple& t)
{
    createTriple(
        t, {"reflectedColor", "rc", {"reflectedColorR", "reflectedColorG", "reflectedColorB"}, {"rr", "rg", "rb"}},
        [](Settings& s, int) { s.storable(true).defaultValue(0.0f); },
        [](Settings& s) { s.storable(true).defaultValue(0.0f, 0.0f, 0.0f).usedAsColor(true); });
}

HObject createReflectivity()
{
    return createStoredFloat("reflectivity", "ref", 0.0, 2.0, 1.0f);
}

HObject createAmbient(Shader shader)
{
    const bool sheen = shader == Shader::spectralSheen;
    // The names differ only in case; both share the short name "amb" and the range 0 to 1.
    return createStoredFloat(sheen ? "ambient" : "Ambient", "amb", 0.0, 1.0, sheen ? 0.0f : 0.5f);
}

namespace {

void createLightTriple(const Triple& t, const TripleNames& names)
{
    createTriple(
        t, names,
        [](Settings& s, int) {
            lightChild(s);
            s.defaultValue(1.0f);
        },
        [](Settings& s) {
            lightChild(s);
            s.defaultValue(1.0f, 1.0f, 1.0f);
        });
}

// A boolean light input: hidden, unstored and unreadable through lightChild, then its default.
HObject createLightFlag(const char* name, const char* shortName, bool def)
{
    const HObject a = createBool(name, shortName);
    Settings s(a);
    lightChild(s);
    s.defaultValue(def);
    return a;
}

// A float light input with those settings and default 0.
HObject createLightFloat(const char* name, const char* shortName)
{
    const HObject a = createFloat(name, shortName);
    Settings s(a);
    lightChild(s);
    s.defaultValue(0.0f);
    return a;
}

}  // namespace

void createLightDirection(const Triple& t)
{
    createLightTriple(
        t, {"lightDirection", "ld", {"lightDirectionX", "lightDirectionY", "lightDirectionZ"}, {"ldx", "ldy", "ldz"}});
}

void createLightIntensity(const Triple& t)
{
    createLightTriple(
        t, {"lightIntensity", "li", {"lightIntensityR", "lightIntensityG", "lightIntensityB"}, {"lir", "lig", "lib"}});
}

HObject createLightAmbient()
{
    return createLightFlag("lightAmbient", "la", true);
}
HObject createLightDiffuse()
{
    return createLightFlag("lightDiffuse", "ldf", true);
}
HObject createLightSpecular()
{
    return createLightFlag("lightSpecular", "ls", false);
}
HObject createLightShadowFraction()
{
    return createLightFloat("lightShadowFraction", "lsf");
}
HObject createPreShadowIntensity()
{
    return createLightFloat("preShadowIntensity", "psi");
}

// An address attribute: gets lightChild's settings and no default.
HObject createBlindLightData()
{
    HFnNumericAttribute fn;
    const HObject a = fn.createAddr("blindLightData", "bld");
    Settings s(a);
    lightChild(s);
    return a;
}

// The eight children must already exist, since they are passed to the host's create in this order:
// direction, intensity, ambient, diffuse, specular, shadow fraction, pre-shadow intensity, blind
// data.
HObject createLightDataArray(Shader shader, const LightChildren& c)
{
    HFnLightDataAttribute fn;
    const HObject a = fn.create("lightDataArray", "ltd", c.direction, c.intensity, c.ambient, c.diffuse, c.specular,
                                c.shadowFraction, c.preShadowIntensity, c.blindData);
    fn.setArray(true);
    fn.setStorable(false);
    fn.setHidden(true);
    const float preShadow = shader == Shader::spectralSheen ? 0.0f : 1.0f;
    // The arguments follow that child order: direction (0, 0, 0), intensity (0, 0, 0), ambient
    // true, diffuse true, specular false, shadow fraction 0, the pre-shadow value (DermalSurface
    // 1), no blind data.
    fn.setDefault(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, true, false, 0.0f, preShadow, nullptr);
    return a;
}

HString refreshText(const HString& classification, int blanks)
{
    HString text("if( `window -exists createRenderNodeWindow` )");
    // With blanks 1 and "shader/surface" the result ends in `createRenderNodeWindow` )
    // {refreshCreateRenderNodeWindow("shader/surface");} and a line feed; blanks of 0 or below put
    // nothing between.
    for (int i = 0; i < blanks; ++i) text += ' ';
    text += "{refreshCreateRenderNodeWindow(\"";
    text += classification;
    text += "\");}\n";
    return text;
}

HStatus registerSurfaceShader(const HObject& plugin, const char* typeName, const HTypeId& id, HCreatorFunction creator,
                              HInitializeFunction initialize, int blanks)
{
    const HString classification("shader/surface");
    HFnPlugin fn(plugin, "Corlen|Stelvane", "1.0", "Any");
    // Registered as a dependency node; the classification is passed by address and lives until
    // this function returns.
    const HStatus status =
        fn.registerNode(typeName, id, creator, initialize, HPxNode::nodeKindDependency, &classification);
    if (!status) {
        status.perror("registerNode");
        return status;
    }
    // Reached only after a successful registration; both false arguments turn display and undo
    // off, and its status is not looked at.
    HGlobal::executeCommand(refreshText(classification, blanks), false, false);
    return HStatus::statusSuccess;
}

HStatus deregisterSurfaceShader(const HObject& plugin, const HTypeId& id)
{
    // Deregistration needs only the type id; the strings given to the function set differ from
    // those of registration.
    HFnPlugin fn(plugin, "Unknown", "Unknown", "Any");
    const HStatus status = fn.deregisterNode(id);
    if (!status) {
        status.perror("deregisterNode");
        return status;
    }
    // Always one blank at unload, whatever count the load used.
    HGlobal::executeCommand(refreshText("shader/surface", 1), false, false);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------

HObject SurfaceShaderNode::aOutColor, SurfaceShaderNode::aOutColorR, SurfaceShaderNode::aOutColorG,
    SurfaceShaderNode::aOutColorB;
HObject SurfaceShaderNode::aOutTransparency, SurfaceShaderNode::aOutTransparencyR, SurfaceShaderNode::aOutTransparencyG,
    SurfaceShaderNode::aOutTransparencyB;
HObject SurfaceShaderNode::aPointCamera, SurfaceShaderNode::aPointCameraX, SurfaceShaderNode::aPointCameraY,
    SurfaceShaderNode::aPointCameraZ;
HObject SurfaceShaderNode::aNormalCamera, SurfaceShaderNode::aNormalCameraX, SurfaceShaderNode::aNormalCameraY,
    SurfaceShaderNode::aNormalCameraZ;
HObject SurfaceShaderNode::aTangentUCamera, SurfaceShaderNode::aTangentUCameraX, SurfaceShaderNode::aTangentUCameraY,
    SurfaceShaderNode::aTangentUCameraZ;
HObject SurfaceShaderNode::aTangentVCamera, SurfaceShaderNode::aTangentVCameraX, SurfaceShaderNode::aTangentVCameraY,
    SurfaceShaderNode::aTangentVCameraZ;
HObject SurfaceShaderNode::aInTransparency, SurfaceShaderNode::aInTransparencyR, SurfaceShaderNode::aInTransparencyG,
    SurfaceShaderNode::aInTransparencyB;
HObject SurfaceShaderNode::aReflectivity;
HObject SurfaceShaderNode::aSpecColor, SurfaceShaderNode::aSpecColorR, SurfaceShaderNode::aSpecColorG,
    SurfaceShaderNode::aSpecColorB;
// Stays an empty handle until createFrameAndLights runs, so forFrameAndLightInputs must come after
// it.
HObject SurfaceShaderNode::aLightData;
HObject SurfaceShaderNode::aLightDirection, SurfaceShaderNode::aLightDirectionX, SurfaceShaderNode::aLightDirectionY,
    SurfaceShaderNode::aLightDirectionZ;
HObject SurfaceShaderNode::aLightIntensity, SurfaceShaderNode::aLightIntensityR, SurfaceShaderNode::aLightIntensityG,
    SurfaceShaderNode::aLightIntensityB;
HObject SurfaceShaderNode::aLightAmbient, SurfaceShaderNode::aLightDiffuse, SurfaceShaderNode::aLightSpecular,
    SurfaceShaderNode::aLightShadowFraction, SurfaceShaderNode::aPreShadowIntensity;
HObject SurfaceShaderNode::aBlindLightData;

void SurfaceShaderNode::createFrameAndLights(Shader shader)
{
    // Each Triple holds references to the static handles, so the creators write straight into
    // them.
    createNormalCamera(shader, {aNormalCamera, aNormalCameraX, aNormalCameraY, aNormalCameraZ});
    createLightDirection({aLightDirection, aLightDirectionX, aLightDirectionY, aLightDirectionZ});
    createLightIntensity({aLightIntensity, aLightIntensityR, aLightIntensityG, aLightIntensityB});
    createTangentUCamera({aTangentUCamera, aTangentUCameraX, aTangentUCameraY, aTangentUCameraZ});
    createTangentVCamera({aTangentVCamera, aTangentVCameraX, aTangentVCameraY, aTangentVCameraZ});
    aLightAmbient = createLightAmbient();
    aLightDiffuse = createLightDiffuse();
    aLightSpecular = createLightSpecular();
    aLightShadowFraction = createLightShadowFraction();
    aPreShadowIntensity = createPreShadowIntensity();
    aBlindLightData = createBlindLightData();
    // Built last because it takes the handles of its eight children; the tangents, created above,
    // are not among them.
    aLightData =
        createLightDataArray(shader, {aLightDirection, aLightIntensity, aLightAmbient, aLightDiffuse, aLightSpecular,
                                      aLightShadowFraction, aPreShadowIntensity, aBlindLightData});
}

}  // namespace hevra::shaders
