/*
 * Registers the streaks texture node with the host: its registration data and type id, the
 * attribute handles that initialize fills in, the option for how the coordinates behave on
 * disconnection, and the reader that copies the node's own inputs into streaks::Params for the
 * pattern step. initialize creates the common inputs first, then the node's own inputs, then the
 * outputs. It then adds all of them and declares which inputs affect outColor and outAlpha.
 */
#include "streaksNode.h"

using texnode::Settings;

const texnode::Registration streaksNode::kRegistration{"streaks", 0x105345, "texture/2d", "Corlen", "Hevra4.0", 2};
HTypeId streaksNode::id(streaksNode::kRegistration.typeId);

HObject streaksNode::aBgColor, streaksNode::aBgColorR, streaksNode::aBgColorG, streaksNode::aBgColorB;
HObject streaksNode::aStreakColor, streaksNode::aStreakColorR, streaksNode::aStreakColorG, streaksNode::aStreakColorB;
HObject streaksNode::aFrequency, streaksNode::aLength, streaksNode::aOctaves, streaksNode::aMoreStreaks,
    streaksNode::aMoreSpace;

texnode::BlockOptions streaksNode::blockOptions()
{
    texnode::BlockOptions o;
    // Only the uv option changes from the defaults: with behaviour 2, uCoord, vCoord and uvCoord
    // keep the last value that came in when their connection is removed, while inputs such as
    // filter go back to their default.
    o.uvDisconnect = HFnAttribute::disconnectBehavior2;
    return o;
}

HStatus streaksNode::initialize()
{
    texnode::AttributeBuilder b(options());
    createCommonInputs(b);

    const Settings colour = Settings::ownColor();
    // Soft ranges set no hard bound, so out-of-range values can still arrive; the pattern returns
    // the background colour with alpha 0 for a non-positive frequency, length or octave count.
    auto soft = [](double lo, double hi) { return Settings::ownValue().softRange(lo, hi); };

    aBgColor =
        b.color("backgroundColor", "bg", {&aBgColorR, "backgroundColorR", "bgr"},
                {&aBgColorG, "backgroundColorG", "bgg"}, {&aBgColorB, "backgroundColorB", "bgb"}, {1, 1, 1}, colour);
    aStreakColor =
        b.color("streakColor", "skc", {&aStreakColorR, "streakColorR", "skr"}, {&aStreakColorG, "streakColorG", "skg"},
                {&aStreakColorB, "streakColorB", "skb"}, {0, 0, 0}, colour);
    aFrequency = b.floatAttribute("frequency", "fq", 50.0f, soft(0, 300));
    aLength = b.floatAttribute("length", "len", 200.0f, soft(0, 500));
    aOctaves = b.intAttribute("octaves", "oct", 6, soft(1, 6));
    aMoreStreaks = b.floatAttribute("moreStreaks", "st", 0.0f, soft(0, 1));
    aMoreSpace = b.floatAttribute("moreSpace", "sp", 0.0f, soft(0, 1));
    createOutputs(b);

    addCommonAttributes(b);
    b.add({aBgColor, aStreakColor, aFrequency, aLength, aOctaves, aMoreStreaks, aMoreSpace});

    declareCommonAffects(b);
    // The compound colours and each of their channels are listed, so a change to a single channel
    // also dirties both outputs.
    for (const HObject& out : {aOutColor, aOutAlpha})
        b.affects({aBgColorR, aBgColorG, aBgColorB, aBgColor, aStreakColorR, aStreakColorG, aStreakColorB, aStreakColor,
                   aFrequency, aLength, aOctaves, aMoreStreaks, aMoreSpace},
                  out);
    return HStatus::statusSuccess;
}

streaksNode::Inputs streaksNode::readInputs(HDataBlock& data)
{
    Inputs in;
    in.backgroundColor = texnode::readColor(data, aBgColor);
    in.streakColor = texnode::readColor(data, aStreakColor);
    in.frequency = texnode::readFloat(data, aFrequency);
    in.length = texnode::readFloat(data, aLength);
    in.octaves = texnode::readInt(data, aOctaves);
    in.moreStreaks = texnode::readFloat(data, aMoreStreaks);
    in.moreSpace = texnode::readFloat(data, aMoreSpace);
    return in;
}

TEXNODE_DEFINE_PLUGIN(streaksNode, "201600")
