// Joints and object sets, the nodes skinning binds with (scene/Skin.h).
#include "scene/Skin.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnNumericAttribute.h>

#include <cmath>

namespace hevra::scene {

// ---------------------------------------------------------------------------
// Joints

TransformAttributes JointNode::attributes;
HObject JointNode::aLockInfluenceWeights;

JointNode::JointNode()
{
    // The counter is shared by all joints and never reset, so each joint made gets the next index.
    static int next = 0;
    colorIndex = next++;
}

void* JointNode::creator()
{
    return new JointNode;
}

JointNode* JointNode::of(const Node* node)
{
    return node && !node->dead ? dynamic_cast<JointNode*>(node->impl) : nullptr;
}

HStatus JointNode::initialize()
{
    HStatus st = addTransformAttributes(attributes);
    // The transform attributes go first; a failure there returns before lockInfluenceWeights is
    // added.
    if (!st) return st;
    HFnNumericAttribute n;
    // The boolean defaults to 0, so a new joint's influence is unlocked.
    aLockInfluenceWeights = n.create("lockInfluenceWeights", "liw", HNumericTypes::numericBoolean, 0.0);
    return addAttributes({aLockInfluenceWeights});
}

HStatus JointNode::compute(const HPlug& plug, HDataBlock& block)
{
    return computeTransformMatrix(attributes, plug, block);
}

HColor dormantColorOf(const Node* node)
{
    const JointNode* j = JointNode::of(node);
    if (!j) return HColor(0.5f, 0.5f, 0.5f);
    // Hues a golden-ratio step apart: neighbours in creation order differ
    // most, and no two joints share a colour.
    double hue = std::fmod(0.13 + 0.6180339887498949 * j->colorIndex, 1.0) * 6.0;
    // Value drops by 0.1 every 11 joints over four levels: indices 0 to 10 get 0.95, 11 to 21 get
    // 0.85, and 44 returns to 0.95.
    double value = 0.95 - 0.1 * ((j->colorIndex / 11) % 4), saturation = 0.75;
    int sector = static_cast<int>(hue);
    double f = hue - sector, p = value * (1 - saturation), q = value * (1 - saturation * f),
           t = value * (1 - saturation * (1 - f));
    // Each row is one HSV sector's RGB built from value, p, q and t; sector picks the row.
    double rgb[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
    const double* c = rgb[sector % 6];
    return HColor(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
}

// ---------------------------------------------------------------------------
// Object sets

HObject ObjectSetNode::aMemberColor, ObjectSetNode::aUsedBy;

void* ObjectSetNode::creator()
{
    return new ObjectSetNode;
}

HStatus ObjectSetNode::initialize()
{
    HFnNumericAttribute n;
    // memberColor is a short defaulting to 0; usedBy is a message attribute.
    aMemberColor = n.create("memberColor", "mc", HNumericTypes::numericShort, 0.0);
    aUsedBy = messageAttribute("usedBy", "ub", true);
    return addAttributes({aMemberColor, aUsedBy});
}

}  // namespace hevra::scene
