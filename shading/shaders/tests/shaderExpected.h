// Expectations shared by the two shader plug-ins' host tests: attribute rows
// as the host holds them (the flags are the host's values: an explicit
// setting, or its default where the node makes no call), the standard
// surface shader rows, what a shader plug-in registers and its refresh text.
#pragma once

#include "hostExpect.h"
#include "sameBits.h"
#include "shaderHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Colours in test messages.
inline std::ostream& operator<<(std::ostream& os, const HFloatVector& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace shaderhost {

using Rows = std::vector<AttributeData>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

inline AttributeData row(const std::string& name, const std::string& shortName, const std::string& kind,
                         std::vector<double> def, const std::string& flags, const std::string& parent = std::string())
{
    AttributeData d;
    d.name = name;
    d.shortName = shortName;
    d.kind = kind;
    d.def = std::move(def);
    d.flags = flags;
    d.parent = parent;
    return d;
}

inline AttributeData ranged(AttributeData d, double lo, double hi)
{
    d.min = lo;
    d.max = hi;
    return d;
}

// A float triple and its children: names[0] the compound, then the children.
inline void triple(Rows& rows, const char* const names[4][2], const std::vector<double>& def, const std::string& flags,
                   const std::string& childFlags)
{
    rows.push_back(row(names[0][0], names[0][1], "float3", def, flags));
    for (int i = 0; i < 3; ++i)
        rows.push_back(row(names[i + 1][0], names[i + 1][1], "float", {def[i]}, childFlags, names[0][0]));
}

// The light data array and its eight children, in slot order.
inline void lightRows(Rows& rows, double preShadow)
{
    rows.push_back(row("lightDataArray", "ltd", "lightData", {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, preShadow, 0}, "RWHA"));
    const std::string p = "lightDataArray";
    rows.push_back(row("lightDirection", "ld", "float3", {0, 0, 0}, "WH", p));
    for (const char* c : {"X", "Y", "Z"})
        rows.push_back(row(std::string("lightDirection") + c, std::string("ld") + char(c[0] - 'A' + 'a'), "float", {0},
                           "WH", "lightDirection"));
    rows.push_back(row("lightIntensity", "li", "float3", {0, 0, 0}, "WH", p));
    for (const char* c : {"R", "G", "B"})
        rows.push_back(row(std::string("lightIntensity") + c, std::string("li") + char(c[0] - 'A' + 'a'), "float", {0},
                           "WH", "lightIntensity"));
    rows.push_back(row("lightAmbient", "la", "bool", {1}, "WH", p));
    rows.push_back(row("lightDiffuse", "ldf", "bool", {1}, "WH", p));
    rows.push_back(row("lightSpecular", "ls", "bool", {0}, "WH", p));
    rows.push_back(row("lightShadowFraction", "lsf", "float", {0}, "WH", p));
    rows.push_back(row("preShadowIntensity", "psi", "float", {preShadow}, "WH", p));
    rows.push_back(row("blindLightData", "bld", "addr", {0}, "WH", p));
}

inline void pointCameraRows(Rows& rows)
{
    const char* const n[4][2] = {
        {"pointCamera", "pc"}, {"pointCameraX", "px"}, {"pointCameraY", "py"}, {"pointCameraZ", "pz"}};
    triple(rows, n, {1, 1, 1}, "RWH", "RW");
}

inline void normalCameraRows(Rows& rows, const std::string& flags)
{
    const char* const n[4][2] = {
        {"normalCamera", "n"}, {"normalCameraX", "nx"}, {"normalCameraY", "ny"}, {"normalCameraZ", "nz"}};
    triple(rows, n, {1, 1, 1}, flags, "RW");
}

inline void tangentRows(Rows& rows)
{
    const char* const u[4][2] = {
        {"tangentUCamera", "tu"}, {"tangentUCameraX", "tux"}, {"tangentUCameraY", "tuy"}, {"tangentUCameraZ", "tuz"}};
    const char* const v[4][2] = {
        {"tangentVCamera", "tv"}, {"tangentVCameraX", "tvx"}, {"tangentVCameraY", "tvy"}, {"tangentVCameraZ", "tvz"}};
    triple(rows, u, {1, 0, 0}, "WH", "WH");
    triple(rows, v, {1, 0, 0}, "WH", "WH");
}

inline void outColorRows(Rows& rows)
{
    const char* const n[4][2] = {{"outColor", "oc"}, {"outColorR", "ocr"}, {"outColorG", "ocg"}, {"outColorB", "ocb"}};
    triple(rows, n, {0, 0, 0}, "RWH", "SRW");
}

inline void outTransparencyRows(Rows& rows)
{
    const char* const n[4][2] = {{"outTransparency", "ot"},
                                 {"outTransparencyR", "otr"},
                                 {"outTransparencyG", "otg"},
                                 {"outTransparencyB", "otb"}};
    triple(rows, n, {0, 0, 0}, "R", "SRW");
}

inline void transparencyRows(Rows& rows, const std::string& flags)
{
    const char* const n[4][2] = {
        {"transparency", "it"}, {"transparencyR", "itr"}, {"transparencyG", "itg"}, {"transparencyB", "itb"}};
    triple(rows, n, {0, 0, 0}, flags, "SRW");
}

inline void reflectionRows(Rows& rows)
{
    rows.push_back(ranged(row("reflectivity", "ref", "float", {1}, "SRW"), 0, 2));
    const char* const n[4][2] = {
        {"reflectedColor", "rc"}, {"reflectedColorR", "rr"}, {"reflectedColorG", "rg"}, {"reflectedColorB", "rb"}};
    triple(rows, n, {0, 0, 0}, "SRWC", "SRW");
}

// Defaults compare as floats (they are single-precision values); ranges
// exactly, as the doubles the host was given.
inline bool sameRow(const AttributeData& g, const AttributeData& w)
{
    bool same = g.name == w.name && g.shortName == w.shortName && g.kind == w.kind && g.parent == w.parent &&
                g.min == w.min && g.max == w.max && g.flags == w.flags && g.fields == w.fields &&
                g.def.size() == w.def.size();
    for (size_t k = 0; same && k < g.def.size(); ++k)
        same = static_cast<float>(g.def[k]) == static_cast<float>(w.def[k]);
    return same;
}

inline void expectAttributes(const Rows& got, const Rows& want)
{
    shadingtest::expectRows(got, want, sameRow, describe);
}

// The standard inputs that affect the shaded colour, in the order both
// shaders declare them; the shadow fraction only where it affects the colour.
inline std::vector<std::string> frameAndLightInputs(bool shadowFraction)
{
    std::vector<std::string> inputs = {"lightIntensity", "lightIntensityR", "lightIntensityG", "lightIntensityB",
                                       "tangentUCamera", "tangentUCameraX", "tangentUCameraY", "tangentUCameraZ",
                                       "tangentVCamera", "tangentVCameraX", "tangentVCameraY", "tangentVCameraZ",
                                       "pointCamera",    "pointCameraX",    "pointCameraY",    "pointCameraZ",
                                       "normalCamera",   "normalCameraX",   "normalCameraY",   "normalCameraZ",
                                       "lightDataArray", "lightDirectionX", "lightDirectionY", "lightDirectionZ",
                                       "lightAmbient",   "lightSpecular",   "lightDiffuse",    "lightDirection"};
    if (shadowFraction) inputs.push_back("lightShadowFraction");
    inputs.push_back("preShadowIntensity");
    inputs.push_back("blindLightData");
    return inputs;
}

// A float triple's long names as HFnNumericAttribute::create makes them:
// the children, then the compound.
inline std::vector<std::string> madeTriple(const std::string& name, const char* axes = "RGB")
{
    return {name + axes[0], name + axes[1], name + axes[2], name};
}

// A compound and its children, as the host lists them.
inline std::vector<std::string> withChildren(const std::string& name, const char* axes = "RGB")
{
    return {name, name + axes[0], name + axes[1], name + axes[2]};
}

// Lists of names one after the other.
inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const std::vector<std::string>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The numeric attributes both shaders make last, in their order: the normal,
// the light element's direction and intensity, the tangents, the light flags.
inline std::vector<std::string> frameAndLightCreationOrder()
{
    return joined({madeTriple("normalCamera", "XYZ"),
                   madeTriple("lightDirection", "XYZ"),
                   madeTriple("lightIntensity"),
                   madeTriple("tangentUCamera", "XYZ"),
                   madeTriple("tangentVCamera", "XYZ"),
                   {"lightAmbient", "lightDiffuse", "lightSpecular", "lightShadowFraction", "preShadowIntensity"}});
}

// What a shader plug-in registers.
struct Plugin {
    std::string plugin, typeName;
    unsigned int typeId;
    std::string apiVersion;
    int loadBlanks, unloadBlanks;
    double preShadow;  // of the light element default
};

inline std::string refreshText(int blanks)
{
    return "if( `window -exists createRenderNodeWindow` )" + std::string(static_cast<size_t>(blanks), ' ') +
           "{refreshCreateRenderNodeWindow(\"shader/surface\");}\n";
}

using shadingtest::sameBits;
inline bool sameBits(const HFloatVector& a, const HFloatVector& b)
{
    return shadingtest::sameColor(a, b);
}
inline bool finite(const HFloatVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Resets the host's logs and injected failures around each test.
class ShaderHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        hevra::engine::setMessageEcho(false);
        hevra::engine::clearJournal();
        hevra::engine::clearMessages();
    }
    void TearDown() override
    {
        hevra::hooks::disarmAll();
        hevra::hooks::clearInjected();
        hevra::engine::setMessageEcho(true);
    }
};

}  // namespace shaderhost
