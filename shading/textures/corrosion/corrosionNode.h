// The "corrosion" texture node: rust patches on metal through the unit cube.
#pragma once

#include "corrosionPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

class corrosionNode : public texnode::Texture3DNode<corrosionNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    static HObject aMetalColor, aMetalColorR, aMetalColorG, aMetalColorB;
    static HObject aRustColor, aRustColorR, aRustColorG, aRustColorB;
    static HObject aOctaves, aTurbulence, aContrast, aMoreRust, aMoreMetal;

    // The filter-size rows (read and updated), the eye-to-world matrix named
    // "eyeToWorldMatrix", and the edge ratio of the fade in double.
    static texnode::BlockOptions blockOptions()
    {
        texnode::BlockOptions o;
        o.filterSizeRows = true;
        o.eyeToWorldName = "eyeToWorldMatrix";
        o.doubleEdgeRatio = true;
        return o;
    }

    static HStatus initialize();

    using Inputs = texnode::CorrosionInputs;
    static Inputs readInputs(HDataBlock& data);
    static texnode::Sample pattern(const texnode::Context3D& c, Inputs& in)
    {
        return texnode::corrosionPattern(c.q, c.sizeX, c.sizeY, in);
    }
};

#pragma GCC visibility pop
