/*
 * Registers the denim 2D texture node and builds its attributes. These are the common block with
 * denim's own block options, four colours whose children carry their own keyable, storable
 * defaults, nine numeric inputs with soft ranges, and the outputs. Every host call goes through a
 * callback that prints the line of a failing statement, except calls that untested filters out.
 * initialize returns success either way. readInputs fills denim::Params for one evaluation, and
 * pattern passes it on with u, v and the filter sizes.
 */
#include "denimNode.h"

#include <cstdio>
#include <cstring>

using texnode::HostCall;
using texnode::Settings;
using texnode::Triple;

// id takes its value from kRegistration.typeId. kRegistration is defined first in this file, so it
// is initialized before id reads it.
const texnode::Registration denimNode::kRegistration{"denim", 0x105349, "texture/2d", "Corlen", "Hevra4.0", 1};
HTypeId denimNode::id(denimNode::kRegistration.typeId);

HObject denimNode::aVColor, denimNode::aVColorR, denimNode::aVColorG, denimNode::aVColorB;
HObject denimNode::aUColor, denimNode::aUColorR, denimNode::aUColorG, denimNode::aUColorB;
HObject denimNode::aCreaseColor, denimNode::aCreaseColorR, denimNode::aCreaseColorG, denimNode::aCreaseColorB;
HObject denimNode::aStainColor, denimNode::aStainColorR, denimNode::aStainColorG, denimNode::aStainColorB;
HObject denimNode::aUFrequency, denimNode::aVFrequency, denimNode::aUWidth, denimNode::aVWidth,
    denimNode::aStainIntensity, denimNode::aStainFreq;
HObject denimNode::aHueOffset, denimNode::aSaturationOffset, denimNode::aBrightnessOffset;

texnode::BlockOptions denimNode::blockOptions()
{
    texnode::BlockOptions o;
    o.colorChildDefaults = texnode::BlockOptions::ColorChildDefaults{0.5f, 1.0f, 0.5f};
    o.hideAlphaIsLuminanceAndInvert = true;
    o.uvChildDefault = 0.5f;
    o.uvCoordStorable = false;
    o.filterSizeChildFlags = true;
    return o;
}

namespace {

// The calls initialize does not test: the eight settings of colorGain and
// the creation of filterOffset.
bool untested(const HostCall& call)
{
    // A null attribute name is compared as an empty string, so such calls are never skipped. For
    // colorGain, only create, addAttribute and attributeAffects are checked, and every other
    // colorGain call is ignored.
    if (std::strcmp(call.attribute ? call.attribute : "", "colorGain") == 0)
        return call.kind != HostCall::create && call.kind != HostCall::addAttribute &&
               call.kind != HostCall::attributeAffects;
    // For filterOffset, only the create call is ignored; its other calls are still reported.
    if (std::strcmp(call.attribute ? call.attribute : "", "filterOffset") == 0) return call.kind == HostCall::create;
    return false;
}

}  // namespace

// Each statement below records its own line before it runs (AT), so that a
// failing call is reported with the line that made it.
#define AT(statement) \
    line = __LINE__;  \
    statement

HStatus denimNode::initialize()
{
    int line = 0;
    // The callback captures line by reference. It therefore prints the line recorded by the AT
    // around the statement that is running.
    texnode::AttributeBuilder b(options(), [&line](const HostCall& call, const HStatus& status) {
        // Only a message is printed; the error neither stops initialize nor changes its result.
        if (status.error() && !untested(call)) std::fprintf(stderr, "ERROR in denim at line %d\n", line);
    });
    AT(createCommonInputs(b));

    // Each child of the four colours is keyable and storable with a default of
    // its own, before the compound is created.
    const Settings colour = Settings::ownColor();
    // children builds per-channel settings carrying the same default as the compound, for example
    // (0.2, 0.3, 0.4) for vColor. Each ChildSettings is a local whose address is passed to
    // b.color, so it must outlive that call.
    auto children = [](double r, double g, double b) {
        return texnode::ChildSettings{Settings().storable(true).keyable(true), Triple{r, g, b}};
    };
    // Unlike corrosion's inputs, these use ownValue settings and set no disconnect behaviour.
    auto number = [](double lo, double hi) { return Settings::ownValue().softRange(lo, hi); };

    const texnode::ChildSettings vChildren = children(0.2, 0.3, 0.4);
    AT(aVColor = b.color("vColor", "vc", {&aVColorR, "vColorR", "vr"}, {&aVColorG, "vColorG", "vg"},
                         {&aVColorB, "vColorB", "vb"}, {0.2, 0.3, 0.4}, colour, &vChildren));
    const texnode::ChildSettings uChildren = children(0.5, 0.6, 0.9);
    AT(aUColor = b.color("uColor", "uc", {&aUColorR, "uColorR", "ur"}, {&aUColorG, "uColorG", "ug"},
                         {&aUColorB, "uColorB", "ub"}, {0.5, 0.6, 0.9}, colour, &uChildren));
    const texnode::ChildSettings creaseChildren = children(0, 0, 0);
    AT(aCreaseColor = b.color("creaseColor", "xcc", {&aCreaseColorR, "creaseColorR", "xcr"},
                              {&aCreaseColorG, "creaseColorG", "xcg"}, {&aCreaseColorB, "creaseColorB", "xcb"},
                              {0, 0, 0}, colour, &creaseChildren));
    const texnode::ChildSettings stainChildren = children(1, 1, 1);
    AT(aStainColor =
           b.color("stainColor", "sc", {&aStainColorR, "stainColorR", "sr"}, {&aStainColorG, "stainColorG", "sg"},
                   {&aStainColorB, "stainColorB", "sb"}, {1, 1, 1}, colour, &stainChildren));
    // The attributes are created in the order u then v, but b.add below lists vFrequency before
    // uFrequency.
    AT(aUFrequency = b.floatAttribute("uFrequency", "ufq", 43.0f, number(0, 100)));
    AT(aUWidth = b.floatAttribute("uWidth", "uw", 0.4f, number(0, 3)));
    AT(aVFrequency = b.floatAttribute("vFrequency", "vfq", 11.0f, number(0, 100)));
    AT(aVWidth = b.floatAttribute("vWidth", "vw", 0.8f, number(0, 3)));
    AT(aStainIntensity = b.floatAttribute("stainIntensity", "si", 3.0f, number(0, 5)));
    AT(aStainFreq = b.floatAttribute("stainFrequency", "sfq", 1.0f, number(0, 20)));
    AT(aHueOffset = b.floatAttribute("hueOffset", "hof", 10.0f, number(0, 360)));
    AT(aSaturationOffset = b.floatAttribute("saturationOffset", "sof", 0.2f, number(0, 1)));
    AT(aBrightnessOffset = b.floatAttribute("brightnessOffset", "bof", 0.2f, number(0, 1)));
    AT(createOutputs(b));

    AT(addCommonAttributes(b));
    AT(b.add({aVColor, aUColor, aCreaseColor, aStainColor, aVFrequency, aUFrequency, aVWidth, aUWidth, aStainIntensity,
              aStainFreq, aHueOffset, aSaturationOffset, aBrightnessOffset}));

    AT(declareCommonAffects(b));
    // All 25 own inputs are listed: 4 compounds, their 12 children and 9 numbers. A change to a
    // whole colour or to one channel therefore dirties both outputs.
    for (const HObject& out : {aOutColor, aOutAlpha}) {
        AT(b.affects({aVColorR,        aVColorG,     aVColorB,     aVColor,           aUColorR,
                      aUColorG,        aUColorB,     aUColor,      aCreaseColorR,     aCreaseColorG,
                      aCreaseColorB,   aCreaseColor, aStainColorR, aStainColorG,      aStainColorB,
                      aStainColor,     aVFrequency,  aUFrequency,  aVWidth,           aUWidth,
                      aStainIntensity, aStainFreq,   aHueOffset,   aSaturationOffset, aBrightnessOffset},
                     out));
    }
    // Success is returned even after the callback has printed errors.
    return HStatus::statusSuccess;
}

#undef AT

denimNode::Inputs denimNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.vColor = texnode::readColor(data, aVColor);
    in.uColor = texnode::readColor(data, aUColor);
    in.creaseColor = texnode::readColor(data, aCreaseColor);
    in.stainColor = texnode::readColor(data, aStainColor);
    in.uFrequency = texnode::readFloat(data, aUFrequency);
    in.vFrequency = texnode::readFloat(data, aVFrequency);
    in.uWidth = texnode::readFloat(data, aUWidth);
    in.vWidth = texnode::readFloat(data, aVWidth);
    in.stainIntensity = texnode::readFloat(data, aStainIntensity);
    // The stain frequency comes from aStainFreq, whose attribute is named "stainFrequency".
    in.stainFrequency = texnode::readFloat(data, aStainFreq);
    in.hueOffset = texnode::readFloat(data, aHueOffset);
    in.saturationOffset = texnode::readFloat(data, aSaturationOffset);
    in.brightnessOffset = texnode::readFloat(data, aBrightnessOffset);
    return in;
}

TEXNODE_DEFINE_PLUGIN(denimNode, "201600")
