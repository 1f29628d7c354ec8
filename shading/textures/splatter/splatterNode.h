// The "splatter" texture node: hard-edged splats over the uv plane.
#pragma once

#include "splatterPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

class splatterNode : public texnode::Texture2DNode<splatterNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    static HObject aBgColor, aBgColorR, aBgColorG, aBgColorB;
    static HObject aSplatterColor, aSplatterColorR, aSplatterColorG, aSplatterColorB;
    static HObject aNumberOfSizes, aMinDiameter, aThreshold;

    static HStatus initialize();

    struct Inputs {
        texnode::SplatterInputs values;
        float* minDiameter;  // the value inside the data block: the guard corrects it there
    };
    static Inputs readInputs(HDataBlock& data);
    static texnode::Sample pattern(const texnode::Context2D& c, Inputs& in)
    {
        return texnode::splatterPattern(c.u, c.v, *in.minDiameter, in.values);
    }
};

#pragma GCC visibility pop
