// The "scallop" texture node: crescent tiles over the uv plane.
#pragma once

#include "scallopPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

class scallopNode : public texnode::Texture2DNode<scallopNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    // Handles for each colour compound and its three channels; initialize fills them in.
    static HObject aBgColor, aBgColorR, aBgColorG, aBgColorB;
    static HObject aScallopColor, aScallopColorR, aScallopColorG, aScallopColorB;
    static HObject aUFrequency, aVFrequency, aRadius, aWidth, aEdgeFalloff;

    static HStatus initialize();

    using Inputs = texnode::ScallopInputs;
    static Inputs readInputs(HDataBlock& data);
    // Only the uv from the context reaches the pattern; in is taken by non-const reference, but
    // scallopPattern reads it through a const reference, so nothing is written back.
    static texnode::Sample pattern(const texnode::Context2D& c, Inputs& in)
    {
        return texnode::scallopPattern(c.u, c.v, in);
    }
};

#pragma GCC visibility pop
