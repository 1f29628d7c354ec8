/*
 * Registers the splatter node and builds its attributes. initialize creates the common inputs,
 * background and splatter colours with their channel children, an int size count and two floats,
 * then the outputs. It declares every own input an influence on colour and alpha. readInputs
 * copies the colours, count and threshold into SplatterInputs, but keeps minDiameter as a pointer
 * into the data block. That way splatterPattern's guard, which raises values below 1e-6 to 1e-5,
 * writes the corrected value back there.
 */
#include "splatterNode.h"

using texnode::Settings;

const texnode::Registration splatterNode::kRegistration{"splatter", 0x10534A, "texture/2d", "Corlen", "1.0", 2};
HTypeId splatterNode::id(splatterNode::kRegistration.typeId);

HObject splatterNode::aBgColor, splatterNode::aBgColorR, splatterNode::aBgColorG, splatterNode::aBgColorB;
HObject splatterNode::aSplatterColor, splatterNode::aSplatterColorR, splatterNode::aSplatterColorG,
    splatterNode::aSplatterColorB;
HObject splatterNode::aNumberOfSizes, splatterNode::aMinDiameter, splatterNode::aThreshold;

HStatus splatterNode::initialize()
{
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    const Settings colour = Settings::ownColor();
    aBgColor =
        b.color("backgroundColor", "bg", {&aBgColorR, "backgroundColorR", "bgr"},
                {&aBgColorG, "backgroundColorG", "bgg"}, {&aBgColorB, "backgroundColorB", "bgb"}, {0, 0, 0}, colour);
    aSplatterColor = b.color("splatterColor", "sc", {&aSplatterColorR, "splatterColorR", "sr"},
                             {&aSplatterColorG, "splatterColorG", "sg"}, {&aSplatterColorB, "splatterColorB", "sb"},
                             {1, 1, 1}, colour);
    const Settings number = Settings::ownValue();
    // Hard minimum of 1 size with a slider up to 10; splatterPattern still returns the background
    // alone for any count below 1.
    aNumberOfSizes = b.intAttribute("numberOfSizes", "nos", 5, Settings(number).min(1).softMax(10));
    // The soft minimum is the float 0.001, passed on in double.
    aMinDiameter = b.floatAttribute("minDiameter", "mind", 0.01f,
                                    Settings(number).softMin(static_cast<double>(0.001f)).softMax(1));
    // Hard range 0 to 1: the pattern marks a splat where the noise exceeds this value, so a lower
    // threshold gives more splats.
    aThreshold = b.floatAttribute("threshold", "thr", 0.7f, Settings(number).hardRange(0, 1));
    createOutputs(b);

    addCommonAttributes(b);
    b.add({aBgColor, aSplatterColor, aNumberOfSizes, aMinDiameter, aThreshold});

    declareCommonAffects(b);
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects({aBgColorR, aBgColorG, aBgColorB, aBgColor, aSplatterColorR, aSplatterColorG, aSplatterColorB,
                   aSplatterColor, aNumberOfSizes, aMinDiameter, aThreshold},
                  out);
    return HStatus::statusSuccess;
}

splatterNode::Inputs splatterNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.values.backgroundColor = texnode::readColor(data, aBgColor);
    in.values.splatterColor = texnode::readColor(data, aSplatterColor);
    in.values.numberOfSizes = texnode::readInt(data, aNumberOfSizes);
    in.minDiameter = &texnode::inputFloatRef(data, aMinDiameter);
    in.values.threshold = texnode::readFloat(data, aThreshold);
    return in;
}

TEXNODE_DEFINE_PLUGIN(splatterNode, "201650")
