// What the two surface shader plug-ins (SpectralSheen, DermalSurface) share
// on the host side: the standard render inputs and outputs that both declare
// under the same names (each created with exactly the host calls its shader
// makes), the walk over the renderer's per-light data, and the registration
// with the text that refreshes the render-node creation window.
//
// Each shader plug-in links its own copy (hidden visibility). Its node class
// derives from SurfaceShaderNode, which holds the standard attributes'
// handles as static members; the node's own handles are static members of
// its own class. The creators below fill those handles.
//
// Conventions of the creators:
//   - a float is HFnNumericAttribute::create(name, short, numericFloat, 0);
//   - a float triple is its three float children (created and set up one by
//     one), then the compound made from them, then the compound's settings;
//   - a setting that is not made keeps the host's default; ranges are hard
//     limits (setMin/setMax).
#pragma once

#include <hevra/HDataBlock.h>
#include <hevra/HDataHandle.h>
#include <hevra/HFnAttribute.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HObject.h>
#include <hevra/HPxNode.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>
#include <hevra/HTypeId.h>

#pragma GCC visibility push(hidden)

namespace hevra::shaders {

// The two shaders declare a few of the shared attributes differently.
enum class Shader { spectralSheen, dermalSurface };

// Setting calls on one attribute, made at once in the order written.
// Statuses are not looked at: the shaders' initializers check no host call.
class Settings {
public:
    explicit Settings(const HObject& attribute) : m_fn(attribute) {}

    Settings& storable(bool on)
    {
        m_fn.setStorable(on);
        return *this;
    }
    Settings& hidden(bool on)
    {
        m_fn.setHidden(on);
        return *this;
    }
    Settings& readable(bool on)
    {
        m_fn.setReadable(on);
        return *this;
    }
    Settings& writable(bool on)
    {
        m_fn.setWritable(on);
        return *this;
    }
    Settings& usedAsColor(bool on)
    {
        m_fn.setUsedAsColor(on);
        return *this;
    }
    Settings& defaultValue(float v)
    {
        m_fn.setDefault(v);
        return *this;
    }
    Settings& defaultValue(bool v)
    {
        m_fn.setDefault(v);
        return *this;
    }
    Settings& defaultValue(float x, float y, float z)
    {
        m_fn.setDefault(x, y, z);
        return *this;
    }
    Settings& range(double lo, double hi)
    {
        m_fn.setMin(lo);
        m_fn.setMax(hi);
        return *this;
    }

private:
    HFnNumericAttribute m_fn;
};

// A float (numericFloat, created with value 0) or a boolean (created false).
HObject createFloat(const char* name, const char* shortName);
HObject createBool(const char* name, const char* shortName);
// A float made storable, with the hard range lo..hi and the default `def`.
HObject createStoredFloat(const char* name, const char* shortName, double lo, double hi, float def);

// A float triple: the handles of the compound and of its three children.
struct Triple {
    HObject& parent;
    HObject& x;
    HObject& y;
    HObject& z;
};

// Names of a triple: the compound's and the children's long and short names.
struct TripleNames {
    const char* name;
    const char* shortName;
    const char* childNames[3];
    const char* childShortNames[3];
};

// Creates the three children (each set up by `child` with its index right
// after its creation), then the compound, set up by `compound`.
template <typename ChildSetup, typename CompoundSetup>
HObject createTriple(const Triple& t, const TripleNames& n, ChildSetup&& child, CompoundSetup&& compound)
{
    HObject* kids[3] = {&t.x, &t.y, &t.z};
    for (int i = 0; i < 3; ++i) {
        *kids[i] = createFloat(n.childNames[i], n.childShortNames[i]);
        Settings s(*kids[i]);
        child(s, i);
    }
    HFnNumericAttribute fn;
    t.parent = fn.create(n.name, n.shortName, t.x, t.y, t.z);
    Settings s(t.parent);
    compound(s);
    return t.parent;
}

// ---------------------------------------------------------------------------
// The shared attributes. Each creates one attribute (a triple with its
// children) with the settings of the given shader.

void createOutColor(const Triple& t);
void createOutTransparency(const Triple& t);
void createPointCamera(const Triple& t);
void createNormalCamera(Shader shader, const Triple& t);
void createTangentUCamera(const Triple& t);
void createTangentVCamera(const Triple& t);
void createTransparency(Shader shader, const Triple& t);
void createReflectedColor(const Triple& t);
HObject createReflectivity();
// "ambient" (default 0) for SpectralSheen, "Ambient" (default 0.5) for
// DermalSurface; short name "amb", range 0 to 1.
HObject createAmbient(Shader shader);

// The children of the light data array, created before it.
void createLightDirection(const Triple& t);
void createLightIntensity(const Triple& t);
HObject createLightAmbient();
HObject createLightDiffuse();
HObject createLightSpecular();
HObject createLightShadowFraction();
HObject createPreShadowIntensity();
HObject createBlindLightData();

// The handles of the light data array's eight children.
struct LightChildren {
    const HObject& direction;
    const HObject& intensity;
    const HObject& ambient;
    const HObject& diffuse;
    const HObject& specular;
    const HObject& shadowFraction;
    const HObject& preShadowIntensity;
    const HObject& blindData;
};

// "lightDataArray": an array, not storable, hidden; every element defaults
// to direction and intensity (0, 0, 0), ambient and diffuse on, specular
// off, no shadow, the shader's pre-shadow intensity (SpectralSheen 0,
// DermalSurface 1) and no blind data.
HObject createLightDataArray(Shader shader, const LightChildren& children);

// ---------------------------------------------------------------------------
// The node base

// The standard surface shader attributes of a shader node, and the parts of
// its initializer that both shaders write alike.
class SurfaceShaderNode : public HPxNode {
public:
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

protected:
    // Creates, in this order, normalCamera, lightDirection, lightIntensity,
    // tangentUCamera, tangentVCamera, the light element's flags, shadow
    // fraction, pre-shadow intensity and blind data, and the light data array
    // from them: the last creations of both shaders' initializers.
    static void createFrameAndLights(Shader shader);

    // Calls visit(input) for the standard inputs that affect the shaded
    // colour, in the order both shaders declare them: the light intensity, the
    // tangents, the point and the normal (each compound then its children),
    // the light data array, the light direction's children, the light flags,
    // the light direction, the shadow fraction (SpectralSheen only: it affects
    // nothing in DermalSurface), the pre-shadow intensity and the blind data.
    template <typename Visit>
    static void forFrameAndLightInputs(Shader shader, Visit&& visit)
    {
        for (const HObject* in :
             {&aLightIntensity,  &aLightIntensityR, &aLightIntensityG, &aLightIntensityB, &aTangentUCamera,
              &aTangentUCameraX, &aTangentUCameraY, &aTangentUCameraZ, &aTangentVCamera,  &aTangentVCameraX,
              &aTangentVCameraY, &aTangentVCameraZ, &aPointCamera,     &aPointCameraX,    &aPointCameraY,
              &aPointCameraZ,    &aNormalCamera,    &aNormalCameraX,   &aNormalCameraY,   &aNormalCameraZ,
              &aLightData,       &aLightDirectionX, &aLightDirectionY, &aLightDirectionZ, &aLightAmbient,
              &aLightSpecular,   &aLightDiffuse,    &aLightDirection})
            visit(*in);
        if (shader == Shader::spectralSheen) visit(aLightShadowFraction);
        visit(aPreShadowIntensity);
        visit(aBlindLightData);
    }
};

// ---------------------------------------------------------------------------
// The light walk

// Visits the elements of the light data array in array order: at most
// elementCount() of them, and none after next() fails. `visit` gets each
// element's handle.
template <typename Visit>
void walkLights(HArrayDataHandle& lights, Visit&& visit)
{
    const unsigned int count = lights.elementCount();
    if (count < 1) return;
    for (unsigned int i = 1;; ++i) {
        HDataHandle element = lights.inputValue();
        visit(element);
        if (!lights.next()) return;
        if (i + 1 > count) return;
    }
}

// ---------------------------------------------------------------------------
// Plug-in entry

// if( `window -exists createRenderNodeWindow` )<blanks>{refreshCreateRenderNodeWindow("<classification>");}
// and a line feed.
HString refreshText(const HString& classification, int blanks);

// Registers the shader's node type (vendor "Corlen|Stelvane", version "1.0",
// classification "shader/surface") and then runs the refresh text with
// `blanks` blanks (display and undo off). A failed registration is printed
// ("registerNode: ...") and its status returned; no refresh text then.
HStatus registerSurfaceShader(const HObject& plugin, const char* typeName, const HTypeId& id, HCreatorFunction creator,
                              HInitializeFunction initialize, int blanks);
// Deregisters it and then runs the refresh text with one blank; a failed
// deregistration is printed ("deregisterNode: ...") and returned.
HStatus deregisterSurfaceShader(const HObject& plugin, const HTypeId& id);

}  // namespace hevra::shaders

#pragma GCC visibility pop
