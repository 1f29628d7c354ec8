// Rotations as unit quaternions (x, y, z, w).
//
// Like matrices, quaternions multiply in the order the rotations apply:
// (a * b).asMatrix() equals a.asMatrix() * b.asMatrix(), that is, a first,
// then b (points are row vectors).
#pragma once

#include <hevra/HMath.h>

class HEVRA_API HQuaternion {
public:
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

    HQuaternion() = default;
    HQuaternion(double xx, double yy, double zz, double ww) : x(xx), y(yy), z(zz), w(ww) {}
    // The rotation by `angle` radians about `axis` (right-handed). A zero
    // axis gives the identity.
    HQuaternion(double angle, const HVector& axis);
    // The rotation that turns direction `from` into direction `to`.
    HQuaternion(const HVector& from, const HVector& to);

    HQuaternion operator*(const HQuaternion& then) const;
    HQuaternion& operator*=(const HQuaternion& then) { return *this = *this * then; }
    bool operator==(const HQuaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const HQuaternion& o) const { return !(*this == o); }
    bool isEquivalent(const HQuaternion& o, double tolerance = 1.0e-10) const;

    HQuaternion& normalizeIt();
    HQuaternion normal() const
    {
        HQuaternion q(*this);
        return q.normalizeIt();
    }
    HQuaternion conjugate() const { return HQuaternion(-x, -y, -z, w); }
    HQuaternion inverse() const;
    // The rotation matrix (no translation).
    HMatrix asMatrix() const;
    // Axis and angle (radians) of the rotation; false for the identity.
    bool getAxisAngle(HVector& axis, double& angle) const;
    // The rotation of a matrix's upper 3 x 3 part (scale is removed first).
    static HQuaternion fromMatrix(const HMatrix& m);
    // Rotations about x, then y, then z (radians), and back.
    static HQuaternion fromEulerXYZ(double rx, double ry, double rz);
    void asEulerXYZ(double& rx, double& ry, double& rz) const;

    static const HQuaternion identity;
};
