// The "veining" texture node: branching veins through the unit cube.
#pragma once

#include "veiningPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

class veiningNode : public texnode::Texture3DNode<veiningNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    static HObject aBgColor, aBgColorR, aBgColorG, aBgColorB;
    static HObject aVeinColor, aVeinColorR, aVeinColorG, aVeinColorB;
    static HObject aOctaves, aFrequency, aVeinWidth, aVeinDepth, aVeinFalloff;

    // No uv or filter-size rows: filter and filterOffset exist but are never
    // read. placementMatrix has disconnect behaviour 1, and a face of the unit
    // cube counts as inside.
    static texnode::BlockOptions blockOptions()
    {
        texnode::BlockOptions o;
        o.placementMatrixDisconnect = HFnAttribute::disconnectBehavior1;
        o.strictOutside = true;
        return o;
    }

    static HStatus initialize();

    using Inputs = texnode::VeiningInputs;
    static Inputs readInputs(HDataBlock& data);
    static texnode::Sample pattern(const texnode::Context3D& c, Inputs& in) { return texnode::veiningPattern(c.q, in); }
};

#pragma GCC visibility pop
