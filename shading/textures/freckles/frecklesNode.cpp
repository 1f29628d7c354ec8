/*
 * Registers the freckles texture type and declares its attributes for the host. initialize creates
 * the common inputs, this node's own colours and numbers, and the outputs. It then adds them all
 * and declares which inputs affect outColor and outAlpha. readInputs copies each attribute's value
 * from the data block into freckles::Params for the pattern step. It relies on the static
 * attribute handles that initialize stores, so initialize has to run before any evaluation reads
 * them.
 */
#include "frecklesNode.h"

using texnode::Settings;

// id is initialised from kRegistration.typeId; both are defined in this file with kRegistration
// first, so it is constructed before id reads it.
const texnode::Registration frecklesNode::kRegistration{"freckles", 0x105342, "texture/2d", "Corlen", "Hevra4.0", 2};
HTypeId frecklesNode::id(frecklesNode::kRegistration.typeId);

// Filled in by initialize and read by readInputs and the affects declarations.
HObject frecklesNode::aBgColor, frecklesNode::aBgColorR, frecklesNode::aBgColorG, frecklesNode::aBgColorB;
HObject frecklesNode::aFrecklesColor, frecklesNode::aFrecklesColorR, frecklesNode::aFrecklesColorG,
    frecklesNode::aFrecklesColorB;
HObject frecklesNode::aUFrequency, frecklesNode::aVFrequency, frecklesNode::aUOffset, frecklesNode::aVOffset,
    frecklesNode::aMaxRadius, frecklesNode::aFrecklesSizeRate, frecklesNode::aSeedValue;
HObject frecklesNode::aNumberOfSizes, frecklesNode::aPercentage, frecklesNode::aEdgeFalloff,
    frecklesNode::aUniformFalloff;

HStatus frecklesNode::initialize()
{
    // The builder takes the common options; every attribute below is created, added and declared
    // through it.
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    // soft copies plain before setting a range, so plain stays free of ranges for percentage and
    // uniformFalloff.
    const Settings plain = Settings::ownValue();
    auto soft = [&](double lo, double hi) { return Settings(plain).softRange(lo, hi); };

    // The background colour leaves readable and writable to the host.
    aBgColor = b.color(
        "backgroundColor", "bg", {&aBgColorR, "backgroundColorR", "bgr"}, {&aBgColorG, "backgroundColorG", "bgg"},
        {&aBgColorB, "backgroundColorB", "bgb"}, {1, 1, 1},
        Settings().storable(true).keyable(true).usedAsColor(true).disconnect(HFnAttribute::disconnectBehavior1));
    aFrecklesColor = b.color("frecklesColor", "fc", {&aFrecklesColorR, "frecklesColorR", "fr"},
                             {&aFrecklesColorG, "frecklesColorG", "fg"}, {&aFrecklesColorB, "frecklesColorB", "fb"},
                             {0, 0, 0}, Settings::ownColor());
    aUFrequency = b.floatAttribute("uFrequency", "uf", 1.0f, soft(0, 20));
    aVFrequency = b.floatAttribute("vFrequency", "vf", 1.0f, soft(0, 20));
    aUOffset = b.floatAttribute("uOffset", "uo", 0.05f, soft(0, 0.5));
    aVOffset = b.floatAttribute("vOffset", "vo", 0.05f, soft(0, 0.5));
    aMaxRadius = b.floatAttribute("maxRadius", "mra", 0.1f, soft(0, 0.5));
    // Rate 0 keeps every layer's spots at maxRadius in the pattern step.
    aFrecklesSizeRate = b.floatAttribute("frecklesSizeRate", "fsr", 0.0f, soft(0, 1));
    aSeedValue = b.floatAttribute("seedValue", "sv", 0.0f, soft(0, 0.5));
    // An int with a soft range of 0 to 30; the pattern step still caps the layers it draws at
    // kMaxSizes.
    aNumberOfSizes = b.intAttribute("numberOfSizes", "nos", 8, soft(0, 30));
    // A hard range, unlike the others; the pattern step clamps to the same 0..1 as well.
    aPercentage = b.floatAttribute("percentage", "pct", 0.5f, Settings(plain).hardRange(0, 1));
    aEdgeFalloff = b.floatAttribute("edgeFalloff", "ef", 0.1f, soft(0, 1));
    aUniformFalloff = b.boolAttribute("uniformFalloff", "ufa", true, plain);
    createOutputs(b);

    // Adding comes only after every handle, outputs included, has been created; the common block
    // goes first.
    addCommonAttributes(b);
    b.add({aBgColor, aFrecklesColor, aUFrequency, aVFrequency, aUOffset, aVOffset, aMaxRadius, aFrecklesSizeRate,
           aSeedValue, aNumberOfSizes, aPercentage, aEdgeFalloff, aUniformFalloff});

    // The common declarations come first; each own input, compound and children alike, is then
    // declared against both outputs.
    declareCommonAffects(b);
    // The colours affect outAlpha as well: with alpha-is-luminance the alpha is
    // the luminance of the mixed colour.
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects({aBgColorR, aBgColorG, aBgColorB, aBgColor, aFrecklesColorR, aFrecklesColorG, aFrecklesColorB,
                   aFrecklesColor, aUFrequency, aVFrequency, aUOffset, aVOffset, aMaxRadius, aFrecklesSizeRate,
                   aSeedValue, aNumberOfSizes, aPercentage, aEdgeFalloff, aUniformFalloff},
                  out);
    return HStatus::statusSuccess;
}

// Reads every own attribute by the handles initialize stored, one field of Params for each.
frecklesNode::Inputs frecklesNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.backgroundColor = texnode::readColor(data, aBgColor);
    in.frecklesColor = texnode::readColor(data, aFrecklesColor);
    in.uFrequency = texnode::readFloat(data, aUFrequency);
    in.vFrequency = texnode::readFloat(data, aVFrequency);
    in.uOffset = texnode::readFloat(data, aUOffset);
    in.vOffset = texnode::readFloat(data, aVOffset);
    in.maxRadius = texnode::readFloat(data, aMaxRadius);
    in.frecklesSizeRate = texnode::readFloat(data, aFrecklesSizeRate);
    in.seedValue = texnode::readFloat(data, aSeedValue);
    // Read as an int; the pattern step ends early when it is 0 or negative.
    in.numberOfSizes = texnode::readInt(data, aNumberOfSizes);
    in.percentage = texnode::readFloat(data, aPercentage);
    in.edgeFalloff = texnode::readFloat(data, aEdgeFalloff);
    in.uniformFalloff = texnode::readBool(data, aUniformFalloff);
    return in;
}

// Defines the plug-in entry points for this node with its version string.
TEXNODE_DEFINE_PLUGIN(frecklesNode, "201600")
