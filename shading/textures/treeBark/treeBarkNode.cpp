/*
 * Registers the treeBark node's attributes with the host and reads them back on each evaluation.
 * initialize creates the common inputs, four colour compounds with their children, the scalar and
 * flag inputs and the outputs, adds them, and declares that every own input, compounds and
 * children alike, affects outColor and outAlpha. readInputs copies the data block into a
 * treeBark::Params, which the header hands with the context's coordinates and filter sizes to
 * treeBark::pattern. The static handles are written only by initialize and read by readInputs, so
 * initialize must run before any evaluation.
 */
#include "treeBarkNode.h"

using texnode::Settings;
using texnode::Triple;

// These fields must match the Plugin row in the host test, which compares them after loading.
const texnode::Registration treeBarkNode::kRegistration{"treeBark", 0x105346, "texture/2d", "Corlen", "1.0", 2};
// Taken from kRegistration, which is defined above it in this file and so is already initialised
// when this runs.
HTypeId treeBarkNode::id(treeBarkNode::kRegistration.typeId);

HObject treeBarkNode::aBarkColor, treeBarkNode::aBarkColorR, treeBarkNode::aBarkColorG, treeBarkNode::aBarkColorB;
HObject treeBarkNode::aFrequency, treeBarkNode::aUWidth, treeBarkNode::aVWidth;
HObject treeBarkNode::aHueOffset, treeBarkNode::aSaturationOffset, treeBarkNode::aBrightnessOffset;
HObject treeBarkNode::aMottleColor, treeBarkNode::aMottleColorR, treeBarkNode::aMottleColorG,
    treeBarkNode::aMottleColorB;
HObject treeBarkNode::aBarkMottle, treeBarkNode::aMottleFreq;
HObject treeBarkNode::aFurrowColor, treeBarkNode::aFurrowColorR, treeBarkNode::aFurrowColorG,
    treeBarkNode::aFurrowColorB;
HObject treeBarkNode::aFurrowWidth, treeBarkNode::aEdgeVariation, treeBarkNode::aEdgeFrequency;
HObject treeBarkNode::aCrackColor, treeBarkNode::aCrackColorR, treeBarkNode::aCrackColorG, treeBarkNode::aCrackColorB;

HStatus treeBarkNode::initialize()
{
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    // The four colours are stored with the scene (explicitly storable); their
    // defaults go through the double form of the three-value setDefault.
    const Settings colour = Settings::ownColor();
    // Each own float gets the soft range lo..hi that the test's softFloat rows expect.
    auto number = [](double lo, double hi) { return Settings::ownValue().softRange(lo, hi); };
    const Settings flag = Settings::ownValue();

    // The three child handles are filled through the pointers; their names and short names must
    // match the test's colour rows.
    aBarkColor = b.color("barkColor", "bk", {&aBarkColorR, "barkColorR", "bkr"}, {&aBarkColorG, "barkColorG", "bkg"},
                         {&aBarkColorB, "barkColorB", "bkb"}, Triple{0.6, 0.3, 0.1, true}, colour);
    // These defaults must equal the Params defaults and the literals in the clean-plates test,
    // which renders with node defaults.
    aFrequency = b.floatAttribute("frequency", "fq", 1.0f, number(0, 100));
    aUWidth = b.floatAttribute("uWidth", "uw", 8.0f, number(0, 100));
    aVWidth = b.floatAttribute("vWidth", "vw", 2.0f, number(0, 100));
    aHueOffset = b.floatAttribute("hueOffset", "hof", 0.0f, number(0, 360));
    aSaturationOffset = b.floatAttribute("saturationOffset", "sof", 0.0f, number(0, 1));
    aBrightnessOffset = b.floatAttribute("brightnessOffset", "bof", 0.0f, number(0, 1));
    aMottleColor =
        b.color("mottleColor", "mt", {&aMottleColorR, "mottleColorR", "mtr"}, {&aMottleColorG, "mottleColorG", "mtg"},
                {&aMottleColorB, "mottleColorB", "mtb"}, Triple{0.2, 0.03, 0.0, true}, colour);
    // The "mottling" attribute is held in aBarkMottle and read into Params::mottling.
    aBarkMottle = b.boolAttribute("mottling", "bm", true, flag);
    aMottleFreq = b.floatAttribute("mottleFrequency", "mfq", 5.0f, number(0, 40));
    aFurrowColor =
        b.color("furrowColor", "fc", {&aFurrowColorR, "furrowColorR", "fr"}, {&aFurrowColorG, "furrowColorG", "fg"},
                {&aFurrowColorB, "furrowColorB", "fb"}, Triple{0.12, 0.03, 0.0, true}, colour);
    aFurrowWidth = b.floatAttribute("furrowWidth", "fw", 0.2f, number(0, 1));
    aEdgeVariation = b.boolAttribute("edgeVariation", "ev", true, flag);
    aEdgeFrequency = b.floatAttribute("edgeFrequency", "efq", 5.0f, number(0, 100));
    aCrackColor =
        b.color("crackColor", "xcc", {&aCrackColorR, "crackColorR", "xcr"}, {&aCrackColorG, "crackColorG", "xcg"},
                {&aCrackColorB, "crackColorB", "xcb"}, Triple{0.0, 0.0, 0.0, true}, colour);
    createOutputs(b);

    addCommonAttributes(b);
    // The order of this list is the order the expected attribute rows follow.
    b.add({aBarkColor, aMottleColor, aFurrowColor, aCrackColor, aFrequency, aUWidth, aVWidth, aBarkMottle, aMottleFreq,
           aFurrowWidth, aEdgeVariation, aEdgeFrequency, aHueOffset, aSaturationOffset, aBrightnessOffset});

    // Common affects are declared first; the loop then wires every own input to both outputs.
    declareCommonAffects(b);
    // Each child is listed beside its compound so that setting a single channel also dirties the
    // outputs.
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects({aBarkColorR,   aBarkColorG,       aBarkColorB,      aBarkColor,    aMottleColorR,  aMottleColorG,
                   aMottleColorB, aMottleColor,      aFurrowColorR,    aFurrowColorG, aFurrowColorB,  aFurrowColor,
                   aCrackColorR,  aCrackColorG,      aCrackColorB,     aCrackColor,   aFrequency,     aUWidth,
                   aVWidth,       aBarkMottle,       aMottleFreq,      aFurrowWidth,  aEdgeVariation, aEdgeFrequency,
                   aHueOffset,    aSaturationOffset, aBrightnessOffset},
                  out);
    return HStatus::statusSuccess;
}

// Colours are read through their compound handles and each scalar with the reader for its type;
// any field not read keeps its Params default.
treeBarkNode::Inputs treeBarkNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.barkColor = texnode::readColor(data, aBarkColor);
    in.mottleColor = texnode::readColor(data, aMottleColor);
    in.furrowColor = texnode::readColor(data, aFurrowColor);
    in.crackColor = texnode::readColor(data, aCrackColor);
    in.frequency = texnode::readFloat(data, aFrequency);
    in.uWidth = texnode::readFloat(data, aUWidth);
    in.vWidth = texnode::readFloat(data, aVWidth);
    in.mottling = texnode::readBool(data, aBarkMottle);
    in.mottleFrequency = texnode::readFloat(data, aMottleFreq);
    in.furrowWidth = texnode::readFloat(data, aFurrowWidth);
    in.edgeVariation = texnode::readBool(data, aEdgeVariation);
    in.edgeFrequency = texnode::readFloat(data, aEdgeFrequency);
    in.hueOffset = texnode::readFloat(data, aHueOffset);
    in.saturationOffset = texnode::readFloat(data, aSaturationOffset);
    in.brightnessOffset = texnode::readFloat(data, aBrightnessOffset);
    return in;
}

// The string passed here is the one the host test expects in its Plugin row.
TEXNODE_DEFINE_PLUGIN(treeBarkNode, "201600")
