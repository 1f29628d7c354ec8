/*
 * Registers the corrosion 3D texture node with the host and builds its attributes in a fixed
 * order: the common inputs, two colours with per-channel children, five numeric inputs with soft
 * ranges, and then the outputs. initialize adds every attribute. It then declares that each own
 * input, both colour compounds and each child channel, affects outColor and outAlpha. readInputs
 * copies one evaluation's values from the data block into the Inputs struct, and pattern passes
 * that struct to corrosionPattern.
 */
#include "corrosionNode.h"

using texnode::Settings;

// id below takes its value from kRegistration.typeId. Both are defined in this file with
// kRegistration first, so it is initialized before id reads it.
const texnode::Registration corrosionNode::kRegistration{"corrosion", 0x105341, "texture/3d", "Corlen", "Hevra4.0", 2};
HTypeId corrosionNode::id(corrosionNode::kRegistration.typeId);

HObject corrosionNode::aMetalColor, corrosionNode::aMetalColorR, corrosionNode::aMetalColorG,
    corrosionNode::aMetalColorB;
HObject corrosionNode::aRustColor, corrosionNode::aRustColorR, corrosionNode::aRustColorG, corrosionNode::aRustColorB;
HObject corrosionNode::aOctaves, corrosionNode::aTurbulence, corrosionNode::aContrast, corrosionNode::aMoreRust,
    corrosionNode::aMoreMetal;

HStatus corrosionNode::initialize()
{
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    // One ownColor setting serves both colour compounds. Their defaults {1, 1, 1} and {0.3, 0, 0}
    // equal the defaults of CorrosionInputs.
    const Settings colour = Settings::ownColor();
    aMetalColor =
        b.color("metalColor", "mc", {&aMetalColorR, "metalColorR", "mcr"}, {&aMetalColorG, "metalColorG", "mcg"},
                {&aMetalColorB, "metalColorB", "mcb"}, {1, 1, 1}, colour);
    aRustColor = b.color("rustColor", "rc", {&aRustColorR, "rustColorR", "rcr"}, {&aRustColorG, "rustColorG", "rcg"},
                         {&aRustColorB, "rustColorB", "rcb"}, {0.3, 0, 0}, colour);
    // Each numeric input gets disconnectBehavior1 and only a soft range. corrosionPattern itself
    // turns octaves below 1 or turbulence not above 0 into plain metal with alpha 0.
    auto number = [](double lo, double hi) {
        return Settings::input().disconnect(HFnAttribute::disconnectBehavior1).softRange(lo, hi);
    };
    aOctaves = b.intAttribute("octaves", "oct", 5, number(0, 10));
    aTurbulence = b.floatAttribute("turbulence", "turb", 0.7f, number(0, 5));
    aContrast = b.floatAttribute("contrast", "con", 0.0f, number(0, 1));
    aMoreRust = b.floatAttribute("moreRust", "mr", 0.0f, number(0, 1));
    aMoreMetal = b.floatAttribute("moreMetal", "mm", 0.0f, number(0, 1));
    createOutputs(b);

    addCommonAttributes(b);
    b.add({aMetalColor, aRustColor, aOctaves, aTurbulence, aContrast, aMoreRust, aMoreMetal});

    declareCommonAffects(b);
    // The compounds and their children are all listed, so editing a whole colour or a single
    // channel dirties both outputs.
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects({aMetalColorR, aMetalColorG, aMetalColorB, aMetalColor, aRustColorR, aRustColorG, aRustColorB,
                   aRustColor, aOctaves, aTurbulence, aContrast, aMoreRust, aMoreMetal},
                  out);
    return HStatus::statusSuccess;
}

corrosionNode::Inputs corrosionNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.metalColor = texnode::readColor(data, aMetalColor);
    in.rustColor = texnode::readColor(data, aRustColor);
    in.octaves = texnode::readInt(data, aOctaves);
    in.turbulence = texnode::readFloat(data, aTurbulence);
    in.contrast = texnode::readFloat(data, aContrast);
    in.moreRust = texnode::readFloat(data, aMoreRust);
    in.moreMetal = texnode::readFloat(data, aMoreMetal);
    return in;
}

TEXNODE_DEFINE_PLUGIN(corrosionNode, "201600")
