// The "treeBark" texture node: sheared bark plates with mottling, per-plate
// colour jitter, furrows and cracks.
#pragma once

#include "treeBarkPattern.h"

#include <textureNode.h>

#pragma GCC visibility push(hidden)

// The node type; its static hooks (initialize, readInputs, pattern) are its side of the
// Texture2DNode<treeBarkNode> base.
class treeBarkNode : public texnode::Texture2DNode<treeBarkNode> {
public:
    static const texnode::Registration kRegistration;
    static HTypeId id;

    // One handle per attribute, children included; all are written by initialize.
    static HObject aBarkColor, aBarkColorR, aBarkColorG, aBarkColorB;
    static HObject aFrequency, aUWidth, aVWidth;
    static HObject aHueOffset, aSaturationOffset, aBrightnessOffset;
    static HObject aMottleColor, aMottleColorR, aMottleColorG, aMottleColorB;
    static HObject aBarkMottle, aMottleFreq;
    static HObject aFurrowColor, aFurrowColorR, aFurrowColorG, aFurrowColorB;
    static HObject aFurrowWidth, aEdgeVariation, aEdgeFrequency;
    static HObject aCrackColor, aCrackColorR, aCrackColorG, aCrackColorB;

    static HStatus initialize();

    using Inputs = treeBark::Params;
    static Inputs readInputs(HDataBlock& data);
    // Passes the context's filter sizes, from which the pattern derives the width shared by its
    // noise and furrow filters.
    static texnode::Sample pattern(const texnode::Context2D& c, Inputs& in)
    {
        return treeBark::pattern(c.u, c.v, c.sizeX, c.sizeY, in);
    }
};

#pragma GCC visibility pop
