// The "streaks" texture node: band-limited noise streaks running along u.
#pragma once

#include "streaksPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

class streaksNode : public texnode::Texture2DNode<streaksNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    static HObject aBgColor, aBgColorR, aBgColorG, aBgColorB;
    static HObject aStreakColor, aStreakColorR, aStreakColorG, aStreakColorB;
    static HObject aFrequency, aLength, aOctaves, aMoreStreaks, aMoreSpace;

    // uCoord, vCoord and uvCoord keep the last value that came in when their
    // connection is removed.
    static texnode::BlockOptions blockOptions();
    static HStatus initialize();

    using Inputs = streaks::Params;
    static Inputs readInputs(HDataBlock& data);
    static texnode::Sample pattern(const texnode::Context2D& c, Inputs& in)
    {
        return streaks::pattern(c.u, c.v, c.sizeX, c.sizeY, in);
    }
};

#pragma GCC visibility pop
