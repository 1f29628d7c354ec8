// The "denim" texture node: a twill weave of two thread colours with crease
// grooves, colour jitter and stains.
#pragma once

#include "denimPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

class denimNode : public texnode::Texture2DNode<denimNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    static HObject aVColor, aVColorR, aVColorG, aVColorB;
    static HObject aUColor, aUColorR, aUColorG, aUColorB;
    static HObject aCreaseColor, aCreaseColorR, aCreaseColorG, aCreaseColorB;
    static HObject aStainColor, aStainColorR, aStainColorG, aStainColorB;
    static HObject aUFrequency, aVFrequency, aUWidth, aVWidth, aStainIntensity, aStainFreq;
    static HObject aHueOffset, aSaturationOffset, aBrightnessOffset;

    // denim's own settings of the common block.
    static texnode::BlockOptions blockOptions();
    // Creates the attributes. Every tested host call that fails is reported on
    // the standard error stream as "ERROR in denim at line N" (N: the line of
    // the statement that made it) and initialize goes on; it returns success.
    static HStatus initialize();

    using Inputs = denim::Params;
    static Inputs readInputs(HDataBlock& data);
    static texnode::Sample pattern(const texnode::Context2D& c, Inputs& in)
    {
        return denim::pattern(c.u, c.v, c.sizeX, c.sizeY, in);
    }
};

#pragma GCC visibility pop
