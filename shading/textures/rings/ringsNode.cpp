/*
 * Registers the "rings" texture node, declares its attributes and reads them back for each
 * evaluation. initialize builds the common inputs, the background and ring colours with three
 * children each, thirteen further own inputs and the outputs, adds them, and marks every own input
 * and child as affecting both outColor and outAlpha. readInputs copies the data block into a
 * rings::Params, which the header's pattern step passes on with the sample's u and v. The static
 * handles readInputs reads are the ones initialize fills, so initialize must run first.
 */
#include "ringsNode.h"

using texnode::Settings;

const texnode::Registration ringsNode::kRegistration{"rings", 0x105343, "texture/2d", "Corlen", "Hevra4.0", 2};
// id reads the registration's type id during static initialization, so kRegistration has to stay
// defined above it in this file.
HTypeId ringsNode::id(ringsNode::kRegistration.typeId);

HObject ringsNode::aBgColor, ringsNode::aBgColorR, ringsNode::aBgColorG, ringsNode::aBgColorB;
HObject ringsNode::aRingColor, ringsNode::aRingColorR, ringsNode::aRingColorG, ringsNode::aRingColorB;
HObject ringsNode::aNumberOfSizes, ringsNode::aPercentage, ringsNode::aMaxRadius, ringsNode::aRingSizeRate,
    ringsNode::aSeedValue, ringsNode::aMaxWidth, ringsNode::aUniformWidth;
HObject ringsNode::aUFrequency, ringsNode::aVFrequency, ringsNode::aUOffset, ringsNode::aVOffset,
    ringsNode::aEdgeFalloff, ringsNode::aUniformFalloff;

HStatus ringsNode::initialize()
{
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    const Settings colour = Settings::ownColor();
    const Settings plain = Settings::ownValue();
    // soft copies the plain settings and adds a soft range; numberOfSizes, for one, may still be
    // set beyond its soft 30.
    auto soft = [&](double lo, double hi) { return Settings(plain).softRange(lo, hi); };

    // The colour defaults, black background and white ring, match the defaults of rings::Params.
    aBgColor =
        b.color("backgroundColor", "bg", {&aBgColorR, "backgroundColorR", "bgr"},
                {&aBgColorG, "backgroundColorG", "bgg"}, {&aBgColorB, "backgroundColorB", "bgb"}, {0, 0, 0}, colour);
    aRingColor = b.color("ringColor", "rc", {&aRingColorR, "ringColorR", "rcr"}, {&aRingColorG, "ringColorG", "rcg"},
                         {&aRingColorB, "ringColorB", "rcb"}, {1, 1, 1}, colour);
    aNumberOfSizes = b.intAttribute("numberOfSizes", "nos", 10, soft(0, 30));
    // Percentage alone has a hard range of 0 to 1; the pattern also clamps it to that range.
    aPercentage = b.floatAttribute("percentage", "pct", 0.45f, Settings(plain).hardRange(0, 1));
    aMaxRadius = b.floatAttribute("maxRadius", "maxr", 0.1f, soft(0, 1));
    aRingSizeRate = b.floatAttribute("ringSizeRate", "rsr", 0.0f, soft(0, 1));
    aSeedValue = b.floatAttribute("seedValue", "s", 0.0f, soft(0, 1));
    aMaxWidth = b.floatAttribute("maxWidth", "wid", 0.02f, soft(0, 0.5));
    aUniformWidth = b.boolAttribute("uniformWidth", "uw", true, plain);
    aUFrequency = b.floatAttribute("uFrequency", "ufq", 1.0f, soft(1, 100));
    aVFrequency = b.floatAttribute("vFrequency", "vfq", 1.0f, soft(1, 100));
    aUOffset = b.floatAttribute("uOffset", "uoff", 0.1f, soft(0, 1));
    aVOffset = b.floatAttribute("vOffset", "voff", 0.1f, soft(0, 1));
    aEdgeFalloff = b.floatAttribute("edgeFalloff", "ef", 0.5f, soft(0, 1));
    aUniformFalloff = b.boolAttribute("uniformFalloff", "uf", true, plain);
    createOutputs(b);

    addCommonAttributes(b);
    // Only the colour parents are listed here, not their R, G and B children.
    b.add({aBgColor, aRingColor, aNumberOfSizes, aPercentage, aMaxRadius, aRingSizeRate, aSeedValue, aMaxWidth,
           aUniformWidth, aUFrequency, aVFrequency, aUOffset, aVOffset, aEdgeFalloff, aUniformFalloff});

    declareCommonAffects(b);
    // Children and parents are both listed, so a change to one colour channel also marks both
    // outputs dirty.
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects(
            {aBgColorR,     aBgColorG,      aBgColorB,   aBgColor,   aRingColorR,   aRingColorG,  aRingColorB,
             aRingColor,    aNumberOfSizes, aPercentage, aMaxRadius, aRingSizeRate, aSeedValue,   aMaxWidth,
             aUniformWidth, aUFrequency,    aVFrequency, aUOffset,   aVOffset,      aEdgeFalloff, aUniformFalloff},
            out);
    return HStatus::statusSuccess;
}

// Read in the order of the table, except that maxWidth follows maxRadius.
ringsNode::Inputs ringsNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.backgroundColor = texnode::readColor(data, aBgColor);
    in.ringColor = texnode::readColor(data, aRingColor);
    in.numberOfSizes = texnode::readInt(data, aNumberOfSizes);
    in.percentage = texnode::readFloat(data, aPercentage);
    in.maxRadius = texnode::readFloat(data, aMaxRadius);
    in.maxWidth = texnode::readFloat(data, aMaxWidth);
    in.ringSizeRate = texnode::readFloat(data, aRingSizeRate);
    in.seedValue = texnode::readFloat(data, aSeedValue);
    in.uniformWidth = texnode::readBool(data, aUniformWidth);
    in.uFrequency = texnode::readFloat(data, aUFrequency);
    in.vFrequency = texnode::readFloat(data, aVFrequency);
    in.uOffset = texnode::readFloat(data, aUOffset);
    in.vOffset = texnode::readFloat(data, aVOffset);
    in.edgeFalloff = texnode::readFloat(data, aEdgeFalloff);
    in.uniformFalloff = texnode::readBool(data, aUniformFalloff);
    return in;
}

TEXNODE_DEFINE_PLUGIN(ringsNode, "201600")
