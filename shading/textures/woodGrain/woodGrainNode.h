// The "woodGrain" texture node: wood rings around a grain axis.
#pragma once

#include "woodGrainPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

class woodGrainNode : public texnode::Texture3DNode<woodGrainNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    static HObject aWoodColor, aWoodColorR, aWoodColorG, aWoodColorB;
    static HObject aRingColor, aRingColorR, aRingColorG, aRingColorB;
    static HObject aGrainAxisX, aGrainAxisY, aGrainAxisZ;
    static HObject aNumberOfRings, aAmountOfSwirl, aSwirlFrequency, aSwirlSize, aContrast;

    // The uv rows (never read) and the filter-size rows (read and updated).
    static texnode::BlockOptions blockOptions()
    {
        texnode::BlockOptions o;
        o.uvRows = true;
        o.filterSizeRows = true;
        return o;
    }

    static HStatus initialize();

    using Inputs = texnode::WoodGrainInputs;
    static Inputs readInputs(HDataBlock& data);
    // The grain axis goes through the placement matrix as a direction.
    static texnode::Sample pattern(const texnode::Context3D& c, Inputs& in)
    {
        const HFloatVector k = HFloatVector(in.grainAxis.x, in.grainAxis.y, in.grainAxis.z) * c.placement;
        return texnode::woodGrainPattern(c.q, {k.x, k.y, k.z}, c.sizeX, c.sizeY, in);
    }
};

#pragma GCC visibility pop
