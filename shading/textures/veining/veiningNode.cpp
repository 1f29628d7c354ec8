/*
 * Sets up the veining node's registration and static attribute handles, and the two hooks the
 * Texture3DNode base calls. initialize creates the common and own attributes, adds them, and
 * declares that every own input affects both outputs. readInputs copies the current attribute
 * values into VeiningInputs, which the node's pattern hook hands to veiningPattern. The add and
 * affects calls take handles, including the colour child handles, that the earlier creation calls
 * fill in through the pointers they are given.
 */
#include "veiningNode.h"

using texnode::Settings;

const texnode::Registration veiningNode::kRegistration{"veining", 0x105347, "texture/3d", "Corlen", "Hevra4.0", 2};
// kRegistration is defined above id in this file, so it is initialized first and id reads a ready
// type id.
HTypeId veiningNode::id(veiningNode::kRegistration.typeId);

HObject veiningNode::aBgColor, veiningNode::aBgColorR, veiningNode::aBgColorG, veiningNode::aBgColorB;
HObject veiningNode::aVeinColor, veiningNode::aVeinColorR, veiningNode::aVeinColorG, veiningNode::aVeinColorB;
HObject veiningNode::aOctaves, veiningNode::aFrequency, veiningNode::aVeinWidth, veiningNode::aVeinDepth,
    veiningNode::aVeinFalloff;

HStatus veiningNode::initialize()
{
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    const Settings colour = Settings::ownColor();
    // The colour defaults and the number defaults below are the same values VeiningInputs starts
    // with: white background, vein colour (1, 0.2, 0), 4 octaves, frequency 5, width 0.2, depth
    // 20, falloff 0.1.
    aBgColor =
        b.color("backgroundColor", "bg", {&aBgColorR, "backgroundColorR", "bgr"},
                {&aBgColorG, "backgroundColorG", "bgg"}, {&aBgColorB, "backgroundColorB", "bgb"}, {1, 1, 1}, colour);
    aVeinColor = b.color("veinColor", "vc", {&aVeinColorR, "veinColorR", "vr"}, {&aVeinColorG, "veinColorG", "vg"},
                         {&aVeinColorB, "veinColorB", "vb"}, {1, 0.2, 0}, colour);
    // Each number setting carries only a soft range; values outside it still reach veiningPattern,
    // whose guard turns octaves below 1 and frequency or width at or below 0 into the plain
    // background.
    auto number = [](double lo, double hi) { return Settings::ownValue().softRange(lo, hi); };
    aOctaves = b.intAttribute("octaves", "oct", 4, number(0, 10));
    aFrequency = b.floatAttribute("frequency", "fq", 5.0f, number(0, 20));
    aVeinWidth = b.floatAttribute("veinWidth", "ww", 0.2f, number(0, 1));
    aVeinDepth = b.floatAttribute("veinDepth", "wd", 20.0f, number(0, 100));
    // With the default width, e = 0.8, so falloff 0.5 gives k = 0.4; falloff 1.25 or more makes k
    // reach e, and every octave is then weighted with 0.
    aVeinFalloff = b.floatAttribute("veinFalloff", "vf", 0.1f, number(0, 0.5));
    createOutputs(b);

    addCommonAttributes(b);
    // veinColor is added before backgroundColor, although created after it.
    b.add({aVeinColor, aBgColor, aOctaves, aFrequency, aVeinWidth, aVeinDepth, aVeinFalloff});

    declareCommonAffects(b);
    // Both outputs list each colour channel next to its parent, so a change to a single channel
    // also dirties them.
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects({aVeinColorR, aVeinColorG, aVeinColorB, aVeinColor, aBgColorR, aBgColorG, aBgColorB, aBgColor,
                   aOctaves, aFrequency, aVeinWidth, aVeinDepth, aVeinFalloff},
                  out);
    return HStatus::statusSuccess;
}

veiningNode::Inputs veiningNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.veinColor = texnode::readColor(data, aVeinColor);
    in.backgroundColor = texnode::readColor(data, aBgColor);
    in.octaves = texnode::readInt(data, aOctaves);
    in.frequency = texnode::readFloat(data, aFrequency);
    in.veinWidth = texnode::readFloat(data, aVeinWidth);
    in.veinDepth = texnode::readFloat(data, aVeinDepth);
    in.veinFalloff = texnode::readFloat(data, aVeinFalloff);
    return in;
}

TEXNODE_DEFINE_PLUGIN(veiningNode, "201600")
