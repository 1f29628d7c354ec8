// The "rings" texture node: soft-edged rings scattered over layered cell grids.
#pragma once

#include "ringsPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

// All members are static: initialize sets the attribute handles once and readInputs reads them
// back for every sample.
class ringsNode : public texnode::Texture2DNode<ringsNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    static HObject aBgColor, aBgColorR, aBgColorG, aBgColorB;
    static HObject aRingColor, aRingColorR, aRingColorG, aRingColorB;
    static HObject aNumberOfSizes, aPercentage, aMaxRadius, aRingSizeRate, aSeedValue, aMaxWidth, aUniformWidth;
    static HObject aUFrequency, aVFrequency, aUOffset, aVOffset, aEdgeFalloff, aUniformFalloff;

    static HStatus initialize();

    using Inputs = rings::Params;
    static Inputs readInputs(HDataBlock& data);
    // Uses only u and v from the context and hands the inputs, unchanged, to rings::pattern.
    static texnode::Sample pattern(const texnode::Context2D& c, Inputs& in) { return rings::pattern(c.u, c.v, in); }
};

#pragma GCC visibility pop
