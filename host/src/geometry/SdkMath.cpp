// The SDK's vector, point and matrix types (HMath.h): plain arithmetic that
// meshes, cameras and the scene share, below the scene in the layers.
#include <hevra/HMath.h>

#include <algorithm>
#include <cmath>
#include <utility>

// The point constants carry w = 1.
const HFloatVector HFloatVector::zero(0.0f, 0.0f, 0.0f);
const HFloatVector HFloatVector::one(1.0f, 1.0f, 1.0f);
const HFloatVector HFloatVector::xAxis(1.0f, 0.0f, 0.0f);
const HFloatVector HFloatVector::yAxis(0.0f, 1.0f, 0.0f);
const HFloatVector HFloatVector::zAxis(0.0f, 0.0f, 1.0f);
const HFloatPoint HFloatPoint::origin(0.0f, 0.0f, 0.0f, 1.0f);
const HVector HVector::zero(0.0, 0.0, 0.0);
const HVector HVector::one(1.0, 1.0, 1.0);
const HVector HVector::xAxis(1.0, 0.0, 0.0);
const HVector HVector::yAxis(0.0, 1.0, 0.0);
const HVector HVector::zAxis(0.0, 0.0, 1.0);
const HVector HVector::xNegAxis(-1.0, 0.0, 0.0);
const HVector HVector::yNegAxis(0.0, -1.0, 0.0);
const HVector HVector::zNegAxis(0.0, 0.0, -1.0);
const HPoint HPoint::origin(0.0, 0.0, 0.0, 1.0);
const HMatrix HMatrix::identity;

HStatus HFloatVector::normalize()
{
    float sq = (x * x + y * y) + z * z;
    // A length² at or below 1e-20 (length <= 1e-10) leaves the vector unchanged and still reports
    // success. The float sum is compared in double.
    if (static_cast<double>(sq) <= 1e-20) return HStatus::statusSuccess;
    float len = std::sqrt(sq);
    x = x / len;
    y = y / len;
    z = z / len;
    return HStatus::statusSuccess;
}

bool HFloatVector::isEquivalent(const HFloatVector& o, float tol) const
{
    // The tolerance applies per component and inclusively: a box around o, not a sphere.
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
}

float HFloatVector::angle(const HFloatVector& o) const
{
    float d = length() * o.length();
    // A zero-length vector on either side gives angle 0.
    if (d == 0.0f) return 0.0f;
    float c = (*this * o) / d;
    // Rounding can push the cosine just past ±1, where acos would return NaN; clamping maps
    // 1.0000001 to an angle of 0.
    return std::acos(c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c));
}

HFloatVector HFloatVector::operator*(const HFloatMatrix& m) const
{
    const float(*a)[4] = m.matrix;
    // Row-vector convention: only the upper 3×3 is used, so the translation row has no effect on
    // directions.
    return HFloatVector((x * a[0][0] + y * a[1][0]) + z * a[2][0], (x * a[0][1] + y * a[1][1]) + z * a[2][1],
                        (x * a[0][2] + y * a[1][2]) + z * a[2][2]);
}

float HFloatPoint::distanceTo(const HFloatPoint& o) const
{
    float dx = x - o.x, dy = y - o.y, dz = z - o.z;
    // Distance ignores w.
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

namespace {
template <typename T, typename M>
void setIdentity(M& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? T(1) : T(0);
}

template <typename T>
void multiply(const T a[4][4], const T b[4][4], T out[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = ((a[r][0] * b[0][c] + a[r][1] * b[1][c]) + a[r][2] * b[2][c]) + a[r][3] * b[3][c];
}

// Gauss-Jordan with partial pivoting; a singular matrix gives the identity.
template <typename T>
void invert(const T in[4][4], T out[4][4])
{
    // The augmented [in | I] is worked in double even for float matrices.
    double m[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) m[r][c] = c < 4 ? static_cast<double>(in[r][c]) : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        // Only an exactly zero pivot counts as singular; nearly singular matrices are still
        // inverted.
        if (m[pivot][col] == 0.0) {
            setIdentity<T>(out);
            return;
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(m[pivot][c], m[col][c]);
        double p = m[col][col];
        for (int c = 0; c < 8; ++c) m[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = m[r][col];
            for (int c = 0; c < 8; ++c) m[r][c] -= f * m[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = static_cast<T>(m[r][c + 4]);
}

template <typename T>
T det3(const T m[4][4], int r0, int r1, int r2, int c0, int c1, int c2)
{
    // Cofactor expansion along row r0 of the 3×3 minor formed by the given rows and columns.
    return m[r0][c0] * (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) -
           m[r0][c1] * (m[r1][c0] * m[r2][c2] - m[r1][c2] * m[r2][c0]) +
           m[r0][c2] * (m[r1][c0] * m[r2][c1] - m[r1][c1] * m[r2][c0]);
}

template <typename T>
T det4(const T m[4][4])
{
    // Expansion along row 0 with alternating signs; each minor drops row 0 and the entry's column.
    return m[0][0] * det3(m, 1, 2, 3, 1, 2, 3) - m[0][1] * det3(m, 1, 2, 3, 0, 2, 3) +
           m[0][2] * det3(m, 1, 2, 3, 0, 1, 3) - m[0][3] * det3(m, 1, 2, 3, 0, 1, 2);
}
}  // namespace

HFloatMatrix::HFloatMatrix(const float m[4][4])
{
    std::copy(&m[0][0], &m[0][0] + 16, &matrix[0][0]);
}

HFloatMatrix HFloatMatrix::operator*(const HFloatMatrix& right) const
{
    HFloatMatrix r;
    multiply(matrix, right.matrix, r.matrix);
    return r;
}

HFloatMatrix HFloatMatrix::operator+(const HFloatMatrix& o) const
{
    HFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] + o.matrix[i][j];
    return r;
}

HFloatMatrix HFloatMatrix::operator-(const HFloatMatrix& o) const
{
    HFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] - o.matrix[i][j];
    return r;
}

bool HFloatMatrix::operator==(const HFloatMatrix& o) const
{
    // Exact element comparison: 0 equals −0, and a NaN entry never compares equal.
    return std::equal(&matrix[0][0], &matrix[0][0] + 16, &o.matrix[0][0]);
}

bool HFloatMatrix::isEquivalent(const HFloatMatrix& o, float tol) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(matrix[i][j] - o.matrix[i][j]) > tol) return false;
    return true;
}

HFloatMatrix& HFloatMatrix::setToIdentity()
{
    setIdentity<float>(matrix);
    return *this;
}

HFloatMatrix HFloatMatrix::transpose() const
{
    HFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
    return r;
}

HFloatMatrix HFloatMatrix::inverse() const
{
    HFloatMatrix r;
    invert(matrix, r.matrix);
    return r;
}

float HFloatMatrix::det4x4() const
{
    return det4(matrix);
}

HStatus HFloatMatrix::get(float dest[4][4]) const
{
    std::copy(&matrix[0][0], &matrix[0][0] + 16, &dest[0][0]);
    return HStatus::statusSuccess;
}

HStatus HVector::normalize()
{
    double sq = (x * x + y * y) + z * z;
    if (sq <= 1e-20) return HStatus::statusSuccess;
    double len = std::sqrt(sq);
    x /= len;
    y /= len;
    z /= len;
    return HStatus::statusSuccess;
}

bool HVector::isEquivalent(const HVector& o, double tol) const
{
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
}

double HVector::angle(const HVector& o) const
{
    double d = length() * o.length();
    if (d == 0.0) return 0.0;
    double c = (*this * o) / d;
    return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c));
}

HVector HVector::operator*(const HMatrix& m) const
{
    const double(*a)[4] = m.matrix;
    return HVector((x * a[0][0] + y * a[1][0]) + z * a[2][0], (x * a[0][1] + y * a[1][1]) + z * a[2][1],
                   (x * a[0][2] + y * a[1][2]) + z * a[2][2]);
}

HPoint HPoint::operator*(const HMatrix& m) const
{
    const double(*a)[4] = m.matrix;
    // Unlike the vector product, w multiplies row 3, so translation applies. The result may have w
    // != 1 until cartesianize.
    return HPoint(((x * a[0][0] + y * a[1][0]) + z * a[2][0]) + w * a[3][0],
                  ((x * a[0][1] + y * a[1][1]) + z * a[2][1]) + w * a[3][1],
                  ((x * a[0][2] + y * a[1][2]) + z * a[2][2]) + w * a[3][2],
                  ((x * a[0][3] + y * a[1][3]) + z * a[2][3]) + w * a[3][3]);
}

bool HPoint::isEquivalent(const HPoint& o, double tol) const
{
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol &&
           std::fabs(w - o.w) <= tol;
}

double HPoint::distanceTo(const HPoint& o) const
{
    double dx = x - o.x, dy = y - o.y, dz = z - o.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

HPoint& HPoint::cartesianize()
{
    // Example: (2,4,6,2) becomes (1,2,3,1). With w = 0, x, y and z are kept as they are and only w
    // is set to 1.
    if (w != 0.0 && w != 1.0) {
        x /= w;
        y /= w;
        z /= w;
    }
    w = 1.0;
    return *this;
}

HMatrix::HMatrix()
{
    // The default is the identity, which is also what HMatrix::identity holds.
    setIdentity<double>(matrix);
}
HMatrix::HMatrix(const double m[4][4])
{
    std::copy(&m[0][0], &m[0][0] + 16, &matrix[0][0]);
}
HMatrix::HMatrix(const HFloatMatrix& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = m.matrix[i][j];
}

HMatrix HMatrix::operator*(const HMatrix& right) const
{
    HMatrix r;
    multiply(matrix, right.matrix, r.matrix);
    return r;
}

HMatrix HMatrix::operator+(const HMatrix& o) const
{
    HMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] + o.matrix[i][j];
    return r;
}

HMatrix HMatrix::operator-(const HMatrix& o) const
{
    HMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] - o.matrix[i][j];
    return r;
}

bool HMatrix::operator==(const HMatrix& o) const
{
    return std::equal(&matrix[0][0], &matrix[0][0] + 16, &o.matrix[0][0]);
}

bool HMatrix::isEquivalent(const HMatrix& o, double tol) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(matrix[i][j] - o.matrix[i][j]) > tol) return false;
    return true;
}

HMatrix& HMatrix::setToIdentity()
{
    setIdentity<double>(matrix);
    return *this;
}

HMatrix HMatrix::transpose() const
{
    HMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
    return r;
}

HMatrix HMatrix::inverse() const
{
    HMatrix r;
    invert(matrix, r.matrix);
    return r;
}

double HMatrix::det4x4() const
{
    return det4(matrix);
}

HStatus HMatrix::get(double dest[4][4]) const
{
    std::copy(&matrix[0][0], &matrix[0][0] + 16, &dest[0][0]);
    return HStatus::statusSuccess;
}

HFloatMatrix HMatrix::asFloatMatrix() const
{
    HFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = static_cast<float>(matrix[i][j]);
    return r;
}

HBoundingBox::HBoundingBox() = default;

HBoundingBox::HBoundingBox(const HPoint& a, const HPoint& b)
{
    // The two corners may come in any order, since expand sorts each axis into min and max.
    expand(a);
    expand(b);
}

void HBoundingBox::clear()
{
    m_empty = true;
    m_min = m_max = HPoint();
}

void HBoundingBox::expand(const HPoint& p)
{
    if (m_empty) {
        // The first point sets both corners. Only x, y and z are copied, so an input w is not
        // kept.
        m_min = m_max = HPoint(p.x, p.y, p.z);
        m_empty = false;
        return;
    }
    m_min = HPoint(std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z));
    m_max = HPoint(std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z));
}

void HBoundingBox::expand(const HBoundingBox& b)
{
    // An empty box adds nothing, rather than pulling the other box toward its default corners.
    if (b.m_empty) return;
    expand(b.m_min);
    expand(b.m_max);
}

bool HBoundingBox::contains(const HPoint& p) const
{
    // Closed on every side, so points on the boundary are inside; an empty box contains nothing.
    return !m_empty && p.x >= m_min.x && p.x <= m_max.x && p.y >= m_min.y && p.y <= m_max.y && p.z >= m_min.z &&
           p.z <= m_max.z;
}

bool HBoundingBox::intersects(const HBoundingBox& b, double t) const
{
    if (m_empty || b.m_empty) return false;
    // t widens the test on each axis, so boxes separated by at most t count as touching. [0,1] and
    // [1.5,2] with t = 0.5 pass on that axis, since 1.5 − 0.5 <= 1.
    return m_min.x - t <= b.m_max.x && b.m_min.x - t <= m_max.x && m_min.y - t <= b.m_max.y &&
           b.m_min.y - t <= m_max.y && m_min.z - t <= b.m_max.z && b.m_min.z - t <= m_max.z;
}

double HBoundingBox::width() const
{
    return m_empty ? 0.0 : m_max.x - m_min.x;
}
double HBoundingBox::height() const
{
    return m_empty ? 0.0 : m_max.y - m_min.y;
}
double HBoundingBox::depth() const
{
    return m_empty ? 0.0 : m_max.z - m_min.z;
}

HPoint HBoundingBox::center() const
{
    return HPoint((m_min.x + m_max.x) * 0.5, (m_min.y + m_max.y) * 0.5, (m_min.z + m_max.z) * 0.5);
}

void HBoundingBox::transformUsing(const HMatrix& m)
{
    // An empty box stays empty under any matrix.
    if (m_empty) return;
    HPoint lo = m_min, hi = m_max;
    clear();
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the low or high value on x, y and z, visiting all 8 corners.
        // The new box bounds the transformed corners, so after a rotation it can be larger than
        // the content it stood for.
        HPoint c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        // Cartesianising keeps the corners correct under matrices whose last column is not
        // (0,0,0,1).
        expand((c * m).cartesianize());
    }
}
