/*
 * Sets up the woodGrain node's registration, its static attribute handles, and the hooks the
 * Texture3DNode base calls. initialize creates the common attributes, then wood and ring colours,
 * the three grain-axis floats and the ring and swirl numbers, adds them, and makes every own input
 * affect both outputs. readInputs gathers the values into WoodGrainInputs; the node's pattern hook
 * then sends the grain axis through the placement and calls woodGrainPattern with the filter
 * sizes.
 */
#include "woodGrainNode.h"

using texnode::Settings;

const texnode::Registration woodGrainNode::kRegistration{"woodGrain", 0x105348, "texture/3d", "Corlen", "1.0", 2};
// kRegistration is defined above id, so it is initialized before id reads its type id.
HTypeId woodGrainNode::id(woodGrainNode::kRegistration.typeId);

HObject woodGrainNode::aWoodColor, woodGrainNode::aWoodColorR, woodGrainNode::aWoodColorG, woodGrainNode::aWoodColorB;
HObject woodGrainNode::aRingColor, woodGrainNode::aRingColorR, woodGrainNode::aRingColorG, woodGrainNode::aRingColorB;
HObject woodGrainNode::aGrainAxisX, woodGrainNode::aGrainAxisY, woodGrainNode::aGrainAxisZ;
HObject woodGrainNode::aNumberOfRings, woodGrainNode::aAmountOfSwirl, woodGrainNode::aSwirlFrequency,
    woodGrainNode::aSwirlSize, woodGrainNode::aContrast;

HStatus woodGrainNode::initialize()
{
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    const Settings colour = Settings::ownColor();
    // These defaults and soft ranges are the ones the host test expects in the attribute rows.
    aWoodColor = b.color("woodColor", "wd", {&aWoodColorR, "woodColorR", "wdr"}, {&aWoodColorG, "woodColorG", "wdg"},
                         {&aWoodColorB, "woodColorB", "wdb"}, {1.0, 0.7, 0.2}, colour);
    aRingColor = b.color("ringColor", "rg", {&aRingColorR, "ringColorR", "rgr"}, {&aRingColorG, "ringColorG", "rgg"},
                         {&aRingColorB, "ringColorB", "rgb"}, {0.4, 0.1, 0.0}, colour);
    auto number = [](double lo, double hi) { return Settings::ownValue().softRange(lo, hi); };
    // The axis is three separate floats, not a compound; all zero gives the plain wood colour,
    // because woodGrainPattern checks the axis length.
    aGrainAxisX = b.floatAttribute("grainAxisX", "ax", 0.0f, number(0, 1));
    aGrainAxisY = b.floatAttribute("grainAxisY", "ay", 0.0f, number(0, 1));
    aGrainAxisZ = b.floatAttribute("grainAxisZ", "az", 1.0f, number(0, 1));
    aNumberOfRings = b.floatAttribute("numberOfRings", "num", 5.0f, number(0, 30));
    // The one int input; below 1 it switches the swirl sum off.
    aAmountOfSwirl = b.intAttribute("amountOfSwirl", "swrl", 4, number(0, 10));
    aSwirlFrequency = b.floatAttribute("swirlFrequency", "freq", 2.0f, number(0, 20));
    // swirlSize is both the first swirl octave's amplitude and, plus 1, the divisor of the swirl
    // sum.
    aSwirlSize = b.floatAttribute("swirlSize", "size", 0.5f, number(0, 10));
    aContrast = b.floatAttribute("contrast", "cont", 0.0f, number(0, 1));
    createOutputs(b);

    addCommonAttributes(b);
    // The order added here is the order the host test expects for the own rows.
    b.add({aWoodColor, aRingColor, aGrainAxisX, aGrainAxisY, aGrainAxisZ, aNumberOfRings, aAmountOfSwirl,
           aSwirlFrequency, aSwirlSize, aContrast});

    declareCommonAffects(b);
    // Each colour channel is listed beside its parent, so editing one channel dirties both
    // outputs.
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects({aWoodColorR, aWoodColorG, aWoodColorB, aWoodColor, aRingColorR, aRingColorG, aRingColorB, aRingColor,
                   aGrainAxisX, aGrainAxisY, aGrainAxisZ, aNumberOfRings, aAmountOfSwirl, aSwirlFrequency, aSwirlSize,
                   aContrast},
                  out);
    return HStatus::statusSuccess;
}

woodGrainNode::Inputs woodGrainNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.woodColor = texnode::readColor(data, aWoodColor);
    in.ringColor = texnode::readColor(data, aRingColor);
    // The axis is read as set; only pattern() puts it through the placement matrix.
    in.grainAxis = {texnode::readFloat(data, aGrainAxisX), texnode::readFloat(data, aGrainAxisY),
                    texnode::readFloat(data, aGrainAxisZ)};
    in.numberOfRings = texnode::readFloat(data, aNumberOfRings);
    in.amountOfSwirl = texnode::readInt(data, aAmountOfSwirl);
    in.swirlFrequency = texnode::readFloat(data, aSwirlFrequency);
    in.swirlSize = texnode::readFloat(data, aSwirlSize);
    in.contrast = texnode::readFloat(data, aContrast);
    return in;
}

TEXNODE_DEFINE_PLUGIN(woodGrainNode, "201600")
