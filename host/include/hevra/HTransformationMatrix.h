// A transformation kept as its parts: scale, shear, rotation and translation.
//
// The matrix is S * Sh * R * T (points are row vectors): an object is scaled,
// sheared, rotated and then moved. Shear has three parts (xy, xz, yz): a point
// (x, y, z) becomes (x + xy*y + xz*z, y + yz*z, z).
//
// Spaces of the editing calls:
//   translations: spaceObject moves along the object's own axes (through its
//     scale, shear and rotation); every other space moves in the parent's
//     space.
//   rotations: spaceObject turns the object about its own axes (the new
//     rotation applies before the present one); every other space turns it
//     about the parent's axes (the new rotation applies after it).
//   scales: multiply the present scale per axis, in every space.
#pragma once

#include <hevra/HMath.h>
#include <hevra/HQuaternion.h>
#include <hevra/HSpace.h>
#include <hevra/HStatus.h>

class HEVRA_API HTransformationMatrix {
public:
    HTransformationMatrix() = default;
    // The parts of a matrix without perspective (shear is recovered too).
    explicit HTransformationMatrix(const HMatrix& m);

    HMatrix asMatrix() const;

    HVector getTranslation(HSpace::Space space = HSpace::spaceTransform, HStatus* ReturnStatus = nullptr) const;
    HStatus setTranslation(const HVector& vector, HSpace::Space space = HSpace::spaceTransform);
    HStatus addTranslation(const HVector& vector, HSpace::Space space = HSpace::spaceTransform);

    HQuaternion rotation() const { return m_rotation; }
    HStatus setRotationQuaternion(double x, double y, double z, double w, HSpace::Space space = HSpace::spaceTransform);
    HStatus setRotation(const HQuaternion& q, HSpace::Space space = HSpace::spaceTransform);
    HStatus rotateBy(const HQuaternion& q, HSpace::Space space = HSpace::spaceTransform);
    // Rotations about x, y and z in radians (applied in that order).
    HStatus getEulerXYZ(double rotation[3]) const;
    HStatus setEulerXYZ(const double rotation[3]);

    HStatus getScale(double scale[3], HSpace::Space space = HSpace::spaceTransform) const;
    HStatus setScale(const double scale[3], HSpace::Space space = HSpace::spaceTransform);
    HStatus addScale(const double scale[3], HSpace::Space space = HSpace::spaceTransform);

    HStatus getShear(double shear[3], HSpace::Space space = HSpace::spaceTransform) const;
    HStatus setShear(const double shear[3], HSpace::Space space = HSpace::spaceTransform);

    bool isEquivalent(const HTransformationMatrix& other, double tolerance = 1.0e-10) const;

    static const HTransformationMatrix identity;

private:
    HVector m_translation;
    HQuaternion m_rotation;
    double m_scale[3] = {1.0, 1.0, 1.0};
    double m_shear[3] = {0.0, 0.0, 0.0};
};
