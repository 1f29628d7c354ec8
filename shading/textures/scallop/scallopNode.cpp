/*
 * Registers the scallop node and builds its attributes. initialize creates the common inputs, then
 * two colours with their channel children and five float settings, then the outputs. It adds them
 * all and declares that every own input, compound and channel alike, affects both colour and
 * alpha. readInputs copies each own input out of the data block into a ScallopInputs value, which
 * the header's pattern passes to scallopPattern.
 */
#include "scallopNode.h"

using texnode::Settings;

const texnode::Registration scallopNode::kRegistration{"scallop", 0x105344, "texture/2d", "Corlen", "Hevra4.0", 2};
// The id is built from kRegistration, so kRegistration must be defined above it: within one file,
// statics are initialized in the order they are defined.
HTypeId scallopNode::id(scallopNode::kRegistration.typeId);

HObject scallopNode::aBgColor, scallopNode::aBgColorR, scallopNode::aBgColorG, scallopNode::aBgColorB;
HObject scallopNode::aScallopColor, scallopNode::aScallopColorR, scallopNode::aScallopColorG,
    scallopNode::aScallopColorB;
HObject scallopNode::aUFrequency, scallopNode::aVFrequency, scallopNode::aRadius, scallopNode::aWidth,
    scallopNode::aEdgeFalloff;

HStatus scallopNode::initialize()
{
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    const Settings colour = Settings::ownColor();
    aBgColor =
        b.color("backgroundColor", "bg", {&aBgColorR, "backgroundColorR", "bgr"},
                {&aBgColorG, "backgroundColorG", "bgg"}, {&aBgColorB, "backgroundColorB", "bgb"}, {1, 1, 1}, colour);
    aScallopColor = b.color("scallopColor", "sc", {&aScallopColorR, "scallopColorR", "sr"},
                            {&aScallopColorG, "scallopColorG", "sg"}, {&aScallopColorB, "scallopColorB", "sb"},
                            {0, 0, 0.5}, colour);
    // Each float input gets only a soft range, with no hard limit; scallopPattern returns the
    // plain background when radius, width or either frequency is not above zero.
    auto number = [](double lo, double hi) { return Settings::ownValue().softRange(lo, hi); };
    aUFrequency = b.floatAttribute("uFrequency", "ufq", 6.0f, number(0, 30));
    aVFrequency = b.floatAttribute("vFrequency", "vfq", 6.0f, number(0, 30));
    aRadius = b.floatAttribute("radius", "rad", 0.5f, number(0, 1));
    aWidth = b.floatAttribute("width", "wid", 0.2f, number(0, 1));
    aEdgeFalloff = b.floatAttribute("edgeFalloff", "ef", 0.3f, number(0, 1));
    createOutputs(b);

    addCommonAttributes(b);
    b.add({aBgColor, aScallopColor, aUFrequency, aVFrequency, aRadius, aWidth, aEdgeFalloff});

    declareCommonAffects(b);
    // Both the compound colours and their channels are listed, so a change to either form of a
    // colour marks the outputs dirty.
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects({aBgColorR, aBgColorG, aBgColorB, aBgColor, aScallopColorR, aScallopColorG, aScallopColorB,
                   aScallopColor, aUFrequency, aVFrequency, aRadius, aWidth, aEdgeFalloff},
                  out);
    return HStatus::statusSuccess;
}

scallopNode::Inputs scallopNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.backgroundColor = texnode::readColor(data, aBgColor);
    in.scallopColor = texnode::readColor(data, aScallopColor);
    in.uFrequency = texnode::readFloat(data, aUFrequency);
    in.vFrequency = texnode::readFloat(data, aVFrequency);
    in.radius = texnode::readFloat(data, aRadius);
    in.width = texnode::readFloat(data, aWidth);
    in.edgeFalloff = texnode::readFloat(data, aEdgeFalloff);
    return in;
}

TEXNODE_DEFINE_PLUGIN(scallopNode, "201650")
