// HAngle, HQuaternion and HTransformationMatrix.
#include <hevra/HAngle.h>
#include <hevra/HQuaternion.h>
#include <hevra/HTransformationMatrix.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double dot3(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

// ---------------------------------------------------------------------------
// HAngle

double HAngle::asRadians() const
{
    return as(angleUnitRadians);
}
double HAngle::asDegrees() const
{
    return as(angleUnitDegrees);
}

// Returns the stored value when the units match. Only degree and radian conversions are handled,
// and any other pair yields 0.0.
double HAngle::as(Unit unit) const
{
    if (unit == m_unit) return m_value;
    if (m_unit == angleUnitDegrees && unit == angleUnitRadians) return m_value * (kPi / 180.0);
    if (m_unit == angleUnitRadians && unit == angleUnitDegrees) return m_value * (180.0 / kPi);
    return 0.0;
}

// ---------------------------------------------------------------------------
// HQuaternion

const HQuaternion HQuaternion::identity;

// A zero, NaN or infinite axis length returns early, leaving the members at their default values.
// Dividing the sine by the length normalises the axis, so axes (0, 0, 2) and (0, 0, 1) give the
// same quaternion.
HQuaternion::HQuaternion(double angle, const HVector& axis)
{
    double len = axis.length();
    if (!(len > 0.0) || !std::isfinite(len)) return;
    double s = std::sin(angle * 0.5) / len;
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = std::cos(angle * 0.5);
}

HQuaternion::HQuaternion(const HVector& from, const HVector& to)
{
    HVector a = from.normal(), b = to.normal();
    // The dot product is clamped to [-1, 1] so that rounding cannot push acos out of its domain.
    double d = std::max(-1.0, std::min(1.0, a * b));
    HVector axis = a ^ b;
    // Parallel vectors have a near-zero cross product, so an axis has to be chosen. For opposite
    // vectors any axis across a will do, but crossing with the x axis is avoided when a lies near
    // it. For example, a = (1, 0, 0) is crossed with the y axis, which gives a half turn about z.
    if (axis.length() < 1e-12) {
        if (d > 0.0) return;  // the same direction
        // Opposite directions: half a turn about any axis across them.
        axis = std::fabs(a.x) < 0.9 ? a ^ HVector::xAxis : a ^ HVector::yAxis;
    }
    *this = HQuaternion(std::acos(d), axis);
}

HQuaternion HQuaternion::operator*(const HQuaternion& then) const
{
    // Hamilton product then * this: this rotation applies first.
    const HQuaternion& p = then;
    const HQuaternion& q = *this;
    return HQuaternion(p.w * q.x + q.w * p.x + (p.y * q.z - p.z * q.y), p.w * q.y + q.w * p.y + (p.z * q.x - p.x * q.z),
                       p.w * q.z + q.w * p.z + (p.x * q.y - p.y * q.x),
                       p.w * q.w - (p.x * q.x + p.y * q.y + p.z * q.z));
}

// q and -q describe the same rotation, so a match with every component negated also counts.
bool HQuaternion::isEquivalent(const HQuaternion& o, double tol) const
{
    auto near = [tol](double a, double b) { return std::fabs(a - b) <= tol; };
    bool same = near(x, o.x) && near(y, o.y) && near(z, o.z) && near(w, o.w);
    bool flipped = near(x, -o.x) && near(y, -o.y) && near(z, -o.z) && near(w, -o.w);
    return same || flipped;
}

// A zero or non-finite length resets to a default-constructed quaternion instead of dividing.
HQuaternion& HQuaternion::normalizeIt()
{
    double len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len > 0.0 && std::isfinite(len)) {
        x /= len;
        y /= len;
        z /= len;
        w /= len;
    } else {
        *this = HQuaternion();
    }
    return *this;
}

// Gives the conjugate divided by the squared norm, so a unit quaternion just flips x, y and z. A
// zero or NaN norm fails the test and returns a default quaternion.
HQuaternion HQuaternion::inverse() const
{
    double n = x * x + y * y + z * z + w * w;
    if (!(n > 0.0)) return HQuaternion();
    return HQuaternion(-x / n, -y / n, -z / n, w / n);
}

// Works on a normalised copy, so the stored quaternion need not be unit length. Rows are the
// rotated axes, with points as row vectors on the left, which matches the translation held in row
// 3 by HTransformationMatrix::asMatrix.
HMatrix HQuaternion::asMatrix() const
{
    HQuaternion q = normal();
    HMatrix m;
    m[0][0] = 1 - 2 * (q.y * q.y + q.z * q.z);
    m[0][1] = 2 * (q.x * q.y + q.z * q.w);
    m[0][2] = 2 * (q.x * q.z - q.y * q.w);
    m[1][0] = 2 * (q.x * q.y - q.z * q.w);
    m[1][1] = 1 - 2 * (q.x * q.x + q.z * q.z);
    m[1][2] = 2 * (q.y * q.z + q.x * q.w);
    m[2][0] = 2 * (q.x * q.z + q.y * q.w);
    m[2][1] = 2 * (q.y * q.z - q.x * q.w);
    m[2][2] = 1 - 2 * (q.x * q.x + q.y * q.y);
    return m;
}

bool HQuaternion::getAxisAngle(HVector& axis, double& angle) const
{
    HQuaternion q = normal();
    // Flipping to w >= 0 keeps the angle from atan2 within [0, pi].
    if (q.w < 0) q = HQuaternion(-q.x, -q.y, -q.z, -q.w);
    double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // Near-zero rotations report the z axis with angle 0 and return false, since no axis can be
    // read from them.
    if (s < 1e-15) {
        axis = HVector(0, 0, 1);
        angle = 0.0;
        return false;
    }
    axis = HVector(q.x / s, q.y / s, q.z / s);
    angle = 2.0 * std::atan2(s, q.w);
    return true;
}

HQuaternion HQuaternion::fromMatrix(const HMatrix& m)
{
    // Rows of the upper part are the rotated axes; take out their lengths.
    double r[3][3];
    for (int i = 0; i < 3; ++i) {
        double len = std::sqrt(m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2]);
        for (int j = 0; j < 3; ++j) r[i][j] = len > 0.0 ? m[i][j] / len : (i == j ? 1.0 : 0.0);
    }
    // c = the column form (transpose) of the row form r.
    auto c = [&](int i, int j) { return r[j][i]; };
    HQuaternion q;
    // The branch picks the largest of the trace and the three diagonal entries, so s stays well
    // away from zero. A half turn about x has diagonal (1, -1, -1) and trace -1, so it takes the
    // c(0, 0) branch with s = 4 and gives q.x = 1.
    double trace = c(0, 0) + c(1, 1) + c(2, 2);
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        q.w = 0.25 * s;
        q.x = (c(2, 1) - c(1, 2)) / s;
        q.y = (c(0, 2) - c(2, 0)) / s;
        q.z = (c(1, 0) - c(0, 1)) / s;
    } else if (c(0, 0) > c(1, 1) && c(0, 0) > c(2, 2)) {
        double s = std::sqrt(1.0 + c(0, 0) - c(1, 1) - c(2, 2)) * 2;
        q.w = (c(2, 1) - c(1, 2)) / s;
        q.x = 0.25 * s;
        q.y = (c(0, 1) + c(1, 0)) / s;
        q.z = (c(0, 2) + c(2, 0)) / s;
    } else if (c(1, 1) > c(2, 2)) {
        double s = std::sqrt(1.0 + c(1, 1) - c(0, 0) - c(2, 2)) * 2;
        q.w = (c(0, 2) - c(2, 0)) / s;
        q.x = (c(0, 1) + c(1, 0)) / s;
        q.y = 0.25 * s;
        q.z = (c(1, 2) + c(2, 1)) / s;
    } else {
        double s = std::sqrt(1.0 + c(2, 2) - c(0, 0) - c(1, 1)) * 2;
        q.w = (c(1, 0) - c(0, 1)) / s;
        q.x = (c(0, 2) + c(2, 0)) / s;
        q.y = (c(1, 2) + c(2, 1)) / s;
        q.z = 0.25 * s;
    }
    return q.normalizeIt();
}

HQuaternion HQuaternion::fromEulerXYZ(double rx, double ry, double rz)
{
    // With this operator*, the x rotation applies first, then y, then z, which matches M = Rx * Ry
    // * Rz below.
    return HQuaternion(rx, HVector::xAxis) * HQuaternion(ry, HVector::yAxis) * HQuaternion(rz, HVector::zAxis);
}

void HQuaternion::asEulerXYZ(double& rx, double& ry, double& rz) const
{
    // M = Rx * Ry * Rz: M02 = -sin(ry), M12 = sin(rx) cos(ry), M22 = cos(rx) cos(ry),
    // M01 = cos(ry) sin(rz), M00 = cos(ry) cos(rz).
    HMatrix m = asMatrix();
    double sy = std::max(-1.0, std::min(1.0, -m[0][2]));
    ry = std::asin(sy);
    // Away from ry = ±90 degrees, the other two angles come from rows 1 and 0. At those poles the
    // x and z rotations turn about the same axis, so rz is set to 0 and rx carries the combined
    // angle.
    if (std::fabs(sy) < 1.0 - 1e-12) {
        rx = std::atan2(m[1][2], m[2][2]);
        rz = std::atan2(m[0][1], m[0][0]);
    } else {
        rz = 0.0;
        rx = std::atan2(-m[2][1], m[1][1]);
    }
}

// ---------------------------------------------------------------------------
// HTransformationMatrix

const HTransformationMatrix HTransformationMatrix::identity;

// Splits the upper 3x3 into scale, shear and rotation by orthogonalising its rows in order
// (Gram-Schmidt); row 3 becomes the translation.
HTransformationMatrix::HTransformationMatrix(const HMatrix& m)
{
    m_translation = HVector(m[3][0], m[3][1], m[3][2]);
    double row[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) row[i][j] = m[i][j];
    double r0[3], r1[3], r2[3];
    auto unit = [](const double in[3], double out[3], double& len) {
        len = std::sqrt(dot3(in, in));
        for (int j = 0; j < 3; ++j) out[j] = len > 0.0 ? in[j] / len : 0.0;
    };
    double sx, sy, sz;
    unit(row[0], r0, sx);
    // a01 is the part of row 1 that lies along row 0; it is removed before normalising and kept as
    // shear. Rows (2, 0, 0) and (1, 3, 0) give sx = 2, a01 = 1, sy = 3 and shear[0] = 1/3, and
    // asMatrix turns these back into the same rows.
    double a01 = dot3(row[1], r0);
    double u1[3] = {row[1][0] - a01 * r0[0], row[1][1] - a01 * r0[1], row[1][2] - a01 * r0[2]};
    unit(u1, r1, sy);
    double a02 = dot3(row[2], r0), a12 = dot3(row[2], r1);
    double u2[3];
    for (int j = 0; j < 3; ++j) u2[j] = row[2][j] - a02 * r0[j] - a12 * r1[j];
    unit(u2, r2, sz);
    // A mirrored frame keeps a proper rotation and a negative z scale.
    double c[3] = {r0[1] * r1[2] - r0[2] * r1[1], r0[2] * r1[0] - r0[0] * r1[2], r0[0] * r1[1] - r0[1] * r1[0]};
    // If the third axis points against r0 x r1, the frame is left-handed. Flipping that axis and
    // negating sz leaves a proper rotation.
    if (sz > 0.0 && dot3(c, r2) < 0.0) {
        sz = -sz;
        for (double& v : r2) v = -v;
    }
    m_scale[0] = sx;
    m_scale[1] = sy;
    m_scale[2] = sz;
    // Shear factors are stored divided by the scale of the row they sit in, which is how asMatrix
    // multiplies them back. A zero scale leaves that shear at 0.
    m_shear[0] = sy != 0.0 ? a01 / sy : 0.0;
    m_shear[1] = sz != 0.0 ? a02 / sz : 0.0;
    m_shear[2] = sz != 0.0 ? a12 / sz : 0.0;
    // A degenerate matrix with a zero scale leaves m_rotation unchanged.
    if (sx > 0.0 && sy > 0.0 && sz != 0.0) {
        HMatrix rot;
        for (int j = 0; j < 3; ++j) {
            rot[0][j] = r0[j];
            rot[1][j] = r1[j];
            rot[2][j] = r2[j];
        }
        m_rotation = HQuaternion::fromMatrix(rot);
    }
}

// Rebuilds scale * shear * rotation, with the translation in row 3. The shear sits below the
// diagonal, so each row gains multiples of the rows above it.
HMatrix HTransformationMatrix::asMatrix() const
{
    HMatrix s;
    s[0][0] = m_scale[0];
    s[1][1] = m_scale[1];
    s[2][2] = m_scale[2];
    HMatrix sh;
    sh[1][0] = m_shear[0];
    sh[2][0] = m_shear[1];
    sh[2][1] = m_shear[2];
    HMatrix m = s * sh * m_rotation.asMatrix();
    m[3][0] = m_translation.x;
    m[3][1] = m_translation.y;
    m[3][2] = m_translation.z;
    return m;
}

// Every valid space returns the same stored translation; only spaceInvalid changes the status.
HVector HTransformationMatrix::getTranslation(HSpace::Space space, HStatus* st) const
{
    if (st) *st = space == HSpace::spaceInvalid ? HStatus::statusInvalidParameter : HStatus::statusSuccess;
    return m_translation;
}

HStatus HTransformationMatrix::setTranslation(const HVector& v, HSpace::Space space)
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    m_translation = v;
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::addTranslation(const HVector& v, HSpace::Space space)
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    // Object space maps v through the upper 3x3 of the current matrix, so scale, shear and
    // rotation all apply. With scale 2 on x and no rotation, adding (1, 0, 0) moves 2 units.
    if (space == HSpace::spaceObject) {
        HMatrix m = asMatrix();
        m_translation +=
            HVector(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                    v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
    } else {
        m_translation += v;
    }
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::setRotationQuaternion(double x, double y, double z, double w, HSpace::Space space)
{
    return setRotation(HQuaternion(x, y, z, w), space);
}

HStatus HTransformationMatrix::setRotation(const HQuaternion& q, HSpace::Space space)
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    // The rotation is stored normalised here, whatever length q has.
    m_rotation = q.normal();
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::rotateBy(const HQuaternion& q, HSpace::Space space)
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    // In object space q applies before the current rotation, and in world space after it. The
    // product is renormalised to stop drift over repeated calls.
    m_rotation = space == HSpace::spaceObject ? q.normal() * m_rotation : m_rotation * q.normal();
    m_rotation.normalizeIt();
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::getEulerXYZ(double rotation[3]) const
{
    m_rotation.asEulerXYZ(rotation[0], rotation[1], rotation[2]);
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::setEulerXYZ(const double rotation[3])
{
    // Replaces only the rotation; scale, shear and translation stay as they are.
    m_rotation = HQuaternion::fromEulerXYZ(rotation[0], rotation[1], rotation[2]);
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::getScale(double scale[3], HSpace::Space space) const
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    std::copy(m_scale, m_scale + 3, scale);
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::setScale(const double scale[3], HSpace::Space space)
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    std::copy(scale, scale + 3, m_scale);
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::addScale(const double scale[3], HSpace::Space space)
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    // Scales multiply componentwise rather than add: (2, 1, 1) followed by (3, 1, 1) gives (6, 1,
    // 1).
    for (int i = 0; i < 3; ++i) m_scale[i] *= scale[i];
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::getShear(double shear[3], HSpace::Space space) const
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    std::copy(m_shear, m_shear + 3, shear);
    return HStatus::statusSuccess;
}

HStatus HTransformationMatrix::setShear(const double shear[3], HSpace::Space space)
{
    if (space == HSpace::spaceInvalid) return HStatus::statusInvalidParameter;
    std::copy(shear, shear + 3, m_shear);
    return HStatus::statusSuccess;
}

// Compares the composed matrices, so two decompositions that build the same matrix count as equal.
bool HTransformationMatrix::isEquivalent(const HTransformationMatrix& other, double tolerance) const
{
    return asMatrix().isEquivalent(other.asMatrix(), tolerance);
}
