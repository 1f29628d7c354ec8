// Coordinate spaces for transformations and geometry queries.
#pragma once

#include <hevra/HevraExport.h>

class HEVRA_API HSpace {
public:
    enum Space {
        spaceInvalid = 0,
        // The space of the transform's parent, after the transform's own
        // translation (translations), or about the transform's axes in the
        // parent's frame (rotations).
        spaceTransform = 1,
        // The object's own space: before its rotation, scale and shear.
        spaceObject = 2,
        // The parent's space, before the transform.
        spacePreTransform = 3,
        // The scene's space.
        spaceWorld = 4,
    };
};
