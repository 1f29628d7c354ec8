// Function set of transforms.
#pragma once

#include <hevra/HFnDagNode.h>
#include <hevra/HQuaternion.h>
#include <hevra/HSpace.h>
#include <hevra/HTransformationMatrix.h>

class HEVRA_API HFnTransform : public HFnDagNode {
public:
    HFnTransform() = default;
    explicit HFnTransform(const HObject& node, HStatus* ReturnStatus = nullptr);
    explicit HFnTransform(const HDagPath& path, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    // A new transform under `parent` (a transform, or the world when null);
    // the function set is attached to it.
    HObject create(const HObject& parent = HObject::kNullObj, HStatus* ReturnStatus = nullptr);

    HTransformationMatrix transformation(HStatus* ReturnStatus = nullptr) const;
    HStatus set(const HTransformationMatrix& transformation);

    // spaceWorld reads and writes the position in the scene; every other
    // space the translation in the parent's space.
    HVector getTranslation(HSpace::Space space, HStatus* ReturnStatus = nullptr) const;
    HStatus setTranslation(const HVector& vector, HSpace::Space space);
    HStatus getRotation(HQuaternion& rotation, HSpace::Space space = HSpace::spaceTransform) const;
    HStatus setRotation(const HQuaternion& rotation, HSpace::Space space = HSpace::spaceTransform);
    HStatus getScale(double scale[3]) const;
    HStatus setScale(const double scale[3]);
};
