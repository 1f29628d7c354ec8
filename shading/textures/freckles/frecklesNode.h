// The "freckles" texture node: soft-rimmed spots in layered cell grids.
#pragma once

#include "frecklesPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

// The base is given this class as its template argument, which lets it reach the static members
// declared here.
class frecklesNode : public texnode::Texture2DNode<frecklesNode> {
public:
    static const texnode::Registration kRegistration;
    // Not const: set in the source file from kRegistration's type id.
    static HTypeId id;

    // Attribute handles, stored by initialize.
    static HObject aBgColor, aBgColorR, aBgColorG, aBgColorB;
    static HObject aFrecklesColor, aFrecklesColorR, aFrecklesColorG, aFrecklesColorB;
    static HObject aUFrequency, aVFrequency, aUOffset, aVOffset, aMaxRadius, aFrecklesSizeRate, aSeedValue;
    static HObject aNumberOfSizes, aPercentage, aEdgeFalloff, aUniformFalloff;

    static HStatus initialize();

    using Inputs = freckles::Params;
    static Inputs readInputs(HDataBlock& data);
    // Passes only the context's u and v, with no trace, to the pattern step.
    static texnode::Sample pattern(const texnode::Context2D& c, Inputs& in) { return freckles::pattern(c.u, c.v, in); }
};

#pragma GCC visibility pop
