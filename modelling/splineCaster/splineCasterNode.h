// The node splineCasterNode: gives out its input mesh with the uvs of the
// chosen faces set to the parameters of the closest points on a spline
// surface.
#pragma once

#include <hevra/HObject.h>
#include <hevra/HPxNode.h>
#include <hevra/HTypeId.h>

class splineCasterNode : public HPxNode {
public:
    splineCasterNode() = default;
    ~splineCasterNode() override;

    HStatus compute(const HPlug& plug, HDataBlock& data) override;

    static void* creator();
    static HStatus initialize();

    static const HTypeId id;
    static HObject inMesh;
    static HObject inSurface;
    static HObject outMesh;
    static HObject normalize;
    static HObject groupId;
};
