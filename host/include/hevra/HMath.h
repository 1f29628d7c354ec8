// Vectors, points, matrices, colours and bounding boxes.
//
// The single-precision types (HFloatVector, HFloatPoint, HFloatMatrix) do
// their arithmetic in float, the double ones (HVector, HPoint, HMatrix) in
// double. Sums are formed left to right in x, y, z order. Points and vectors
// are row vectors: a point times a matrix is p * M.
#pragma once

#include <hevra/HevraExport.h>
#include <hevra/HStatus.h>

#include <cmath>

// Forward declarations, because HFloatVector and HFloatPoint declare products with HFloatMatrix
// and HMatrix before those classes are defined further down.
class HFloatMatrix;
class HMatrix;
class HVector;

// Three floats with no w. A vector passed through a matrix is a direction, so translation does not
// apply to it.
class HEVRA_API HFloatVector {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    HFloatVector() = default;
    HFloatVector(float xx, float yy, float zz = 0.0f) : x(xx), y(yy), z(zz) {}
    explicit HFloatVector(const float v[3]) : x(v[0]), y(v[1]), z(v[2]) {}
    explicit HFloatVector(const HVector& v);

    // Any index other than 0 or 1 selects z. For example, i = 2 and i = 7 both give z, and nothing
    // reports an error.
    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float operator()(unsigned i) const { return (*this)[i]; }

    HFloatVector operator+(const HFloatVector& o) const { return HFloatVector(x + o.x, y + o.y, z + o.z); }
    HFloatVector operator-(const HFloatVector& o) const { return HFloatVector(x - o.x, y - o.y, z - o.z); }
    HFloatVector operator-() const { return HFloatVector(-x, -y, -z); }
    HFloatVector operator*(float s) const { return HFloatVector(x * s, y * s, z * s); }
    HFloatVector operator/(float s) const { return HFloatVector(x / s, y / s, z / s); }
    // Dot product.
    float operator*(const HFloatVector& o) const { return (x * o.x + y * o.y) + z * o.z; }
    // Cross product.
    HFloatVector operator^(const HFloatVector& o) const
    {
        // Right-handed cross product, worked out component by component. For example, (1,0,0) ^
        // (0,1,0) = (0·0−0·1, 0·0−1·0, 1·1−0·0) = (0,0,1).
        return HFloatVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    HFloatVector& operator+=(const HFloatVector& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    HFloatVector& operator-=(const HFloatVector& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    HFloatVector& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    HFloatVector& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    // The vector as a direction through a matrix (no translation).
    HFloatVector operator*(const HFloatMatrix& m) const;

    bool operator==(const HFloatVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const HFloatVector& o) const { return !(*this == o); }
    bool isEquivalent(const HFloatVector& o, float tolerance = 1.0e-5f) const;

    // Squares are summed left to right before the root. For example, (3,4,0) gives sqrt((9+16)+0)
    // = 5.
    float length() const { return std::sqrt((x * x + y * y) + z * z); }
    // Divides each component by the length. A vector whose squared length is
    // at most 1e-20 is left unchanged.
    HStatus normalize();
    // Normalizes a copy and drops the status, so a near-zero vector comes back unchanged rather
    // than as an error.
    HFloatVector normal() const
    {
        HFloatVector v(*this);
        v.normalize();
        return v;
    }
    float angle(const HFloatVector& o) const;

    static const HFloatVector zero;
    static const HFloatVector one;
    static const HFloatVector xAxis;
    static const HFloatVector yAxis;
    static const HFloatVector zAxis;
};

// A scalar on the left forwards to v * s, so 2 * v and v * 2 give the same result.
inline HFloatVector operator*(float s, const HFloatVector& v)
{
    return v * s;
}

class HEVRA_API HFloatPoint {
public:
    // w defaults to 1, so a point built from x, y, z picks up a matrix's translation row.
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    HFloatPoint() = default;
    HFloatPoint(float xx, float yy, float zz = 0.0f, float ww = 1.0f) : x(xx), y(yy), z(zz), w(ww) {}
    // w is forced to 1 whatever the vector holds.
    explicit HFloatPoint(const HFloatVector& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}

    // Any index past 2 selects w.
    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    // Homogeneous row vector times matrix: (x, y, z, w) * M; w is not divided out.
    // Inline (below HFloatMatrix): texture nodes place every sample with it.
    inline HFloatPoint operator*(const HFloatMatrix& m) const;
    // The difference uses only x, y, z. A w other than 1 is not divided out first.
    HFloatVector operator-(const HFloatPoint& o) const { return HFloatVector(x - o.x, y - o.y, z - o.z); }
    // Adding or subtracting a vector moves x, y, z and carries this point's w through unchanged.
    HFloatPoint operator+(const HFloatVector& v) const { return HFloatPoint(x + v.x, y + v.y, z + v.z, w); }
    HFloatPoint operator-(const HFloatVector& v) const { return HFloatPoint(x - v.x, y - v.y, z - v.z, w); }
    bool operator==(const HFloatPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const HFloatPoint& o) const { return !(*this == o); }
    float distanceTo(const HFloatPoint& o) const;

    static const HFloatPoint origin;
};

class HEVRA_API HFloatMatrix {
public:
    // Stored row by row as matrix[row][col]. Because points are row vectors, row 3 scaled by w is
    // added to the result, so row 3 is where translation lives.
    float matrix[4][4];

    // The identity (inline: texture nodes make one per sample).
    HFloatMatrix()
    {
        // Fills the diagonal with 1 and every other cell with 0.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0f : 0.0f;
    }
    explicit HFloatMatrix(const float m[4][4]);

    // The row and column are masked with & 3, so an index of 4 reads row or column 0 and 5 reads
    // 1; nothing is ever out of bounds.
    float& operator()(unsigned row, unsigned col) { return matrix[row & 3][col & 3]; }
    float operator()(unsigned row, unsigned col) const { return matrix[row & 3][col & 3]; }
    float* operator[](unsigned row) { return matrix[row & 3]; }
    const float* operator[](unsigned row) const { return matrix[row & 3]; }

    HFloatMatrix operator*(const HFloatMatrix& right) const;
    // Multiplies right onto the right-hand side. With row vectors, p * (A * B) applies A first,
    // then B.
    HFloatMatrix& operator*=(const HFloatMatrix& right) { return *this = *this * right; }
    HFloatMatrix operator+(const HFloatMatrix& right) const;
    HFloatMatrix operator-(const HFloatMatrix& right) const;
    bool operator==(const HFloatMatrix& o) const;
    bool operator!=(const HFloatMatrix& o) const { return !(*this == o); }
    bool isEquivalent(const HFloatMatrix& o, float tolerance = 1.0e-5f) const;

    HFloatMatrix& setToIdentity();
    HFloatMatrix transpose() const;
    HFloatMatrix inverse() const;
    float det4x4() const;
    HStatus get(float dest[4][4]) const;
};

inline HFloatPoint HFloatPoint::operator*(const HFloatMatrix& m) const
{
    // Result column j is the dot of (x, y, z, w) with column j, summed left to right. For example,
    // (1,2,3,1) times an identity with a[3][0] = 10 gives (11,2,3,1).
    const float(*a)[4] = m.matrix;
    return HFloatPoint(((x * a[0][0] + y * a[1][0]) + z * a[2][0]) + w * a[3][0],
                       ((x * a[0][1] + y * a[1][1]) + z * a[2][1]) + w * a[3][1],
                       ((x * a[0][2] + y * a[1][2]) + z * a[2][2]) + w * a[3][2],
                       ((x * a[0][3] + y * a[1][3]) + z * a[2][3]) + w * a[3][3]);
}

// The double-precision counterpart of HFloatVector, with the same indexing and operator rules.
class HEVRA_API HVector {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    HVector() = default;
    HVector(double xx, double yy, double zz = 0.0) : x(xx), y(yy), z(zz) {}
    // Implicit, so a float vector can be passed wherever an HVector is expected; widening float to
    // double is exact.
    HVector(const HFloatVector& v) : x(v.x), y(v.y), z(v.z) {}
    explicit HVector(const double v[3]) : x(v[0]), y(v[1]), z(v[2]) {}

    // As in HFloatVector, any index other than 0 or 1 selects z.
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double operator()(unsigned i) const { return (*this)[i]; }

    HVector operator+(const HVector& o) const { return HVector(x + o.x, y + o.y, z + o.z); }
    HVector operator-(const HVector& o) const { return HVector(x - o.x, y - o.y, z - o.z); }
    HVector operator-() const { return HVector(-x, -y, -z); }
    HVector operator*(double s) const { return HVector(x * s, y * s, z * s); }
    HVector operator/(double s) const { return HVector(x / s, y / s, z / s); }
    // Dot product, summed (x + y) + z, as in the float version.
    double operator*(const HVector& o) const { return (x * o.x + y * o.y) + z * o.z; }
    HVector operator^(const HVector& o) const
    {
        // Cross product, with the same component formulas as HFloatVector::operator^.
        return HVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    HVector& operator+=(const HVector& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    HVector& operator-=(const HVector& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    HVector& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    HVector& operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    HVector operator*(const HMatrix& m) const;

    bool operator==(const HVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const HVector& o) const { return !(*this == o); }
    bool isEquivalent(const HVector& o, double tolerance = 1.0e-10) const;

    // Squares are summed left to right before the root, in double.
    double length() const { return std::sqrt((x * x + y * y) + z * z); }
    // As HFloatVector::normalize, in double.
    HStatus normalize();
    // Normalizes a copy and drops the status; a near-zero vector is returned unchanged.
    HVector normal() const
    {
        HVector v(*this);
        v.normalize();
        return v;
    }
    double angle(const HVector& o) const;

    static const HVector zero;
    static const HVector one;
    static const HVector xAxis;
    static const HVector yAxis;
    static const HVector zAxis;
    static const HVector xNegAxis;
    static const HVector yNegAxis;
    static const HVector zNegAxis;
};

inline HVector operator*(double s, const HVector& v)
{
    return v * s;
}
// Defined here because HVector must be complete first. Each component is narrowed to float and may
// lose precision.
inline HFloatVector::HFloatVector(const HVector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z))
{}

class HEVRA_API HPoint {
public:
    // w defaults to 1, as in HFloatPoint.
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

    HPoint() = default;
    HPoint(double xx, double yy, double zz = 0.0, double ww = 1.0) : x(xx), y(yy), z(zz), w(ww) {}
    // Implicit widening that keeps the float point's w.
    HPoint(const HFloatPoint& p) : x(p.x), y(p.y), z(p.z), w(p.w) {}
    // A vector becomes a point with w = 1.
    explicit HPoint(const HVector& v) : x(v.x), y(v.y), z(v.z), w(1.0) {}

    // Any index past 2 selects w.
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    HPoint operator*(const HMatrix& m) const;
    // Uses only x, y, z, so w is ignored.
    HVector operator-(const HPoint& o) const { return HVector(x - o.x, y - o.y, z - o.z); }
    HPoint operator+(const HVector& v) const { return HPoint(x + v.x, y + v.y, z + v.z, w); }
    HPoint operator-(const HVector& v) const { return HPoint(x - v.x, y - v.y, z - v.z, w); }
    // Moves x, y, z in place; w is not touched.
    HPoint& operator+=(const HVector& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    // Exact comparison that includes w. (2,2,2,2) differs from (1,1,1,1) even though cartesianize
    // turns the first into the second.
    bool operator==(const HPoint& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const HPoint& o) const { return !(*this == o); }
    bool isEquivalent(const HPoint& o, double tolerance = 1.0e-10) const;

    // Euclidean distance of the x, y, z parts, in double.
    double distanceTo(const HPoint& o) const;
    // Divides x, y, z by w (when w is not 0) and sets w to 1.
    HPoint& cartesianize();

    static const HPoint origin;
};

class HEVRA_API HMatrix {
public:
    // Same row-major layout as HFloatMatrix, with translation in row 3.
    double matrix[4][4];

    HMatrix();
    explicit HMatrix(const double m[4][4]);
    explicit HMatrix(const HFloatMatrix& m);

    // Indices are masked with & 3, so they wrap instead of faulting.
    double& operator()(unsigned row, unsigned col) { return matrix[row & 3][col & 3]; }
    double operator()(unsigned row, unsigned col) const { return matrix[row & 3][col & 3]; }
    double* operator[](unsigned row) { return matrix[row & 3]; }
    const double* operator[](unsigned row) const { return matrix[row & 3]; }

    HMatrix operator*(const HMatrix& right) const;
    // Same order as HFloatMatrix::operator*=: this * right.
    HMatrix& operator*=(const HMatrix& right) { return *this = *this * right; }
    HMatrix operator+(const HMatrix& right) const;
    HMatrix operator-(const HMatrix& right) const;
    bool operator==(const HMatrix& o) const;
    bool operator!=(const HMatrix& o) const { return !(*this == o); }
    bool isEquivalent(const HMatrix& o, double tolerance = 1.0e-10) const;

    HMatrix& setToIdentity();
    HMatrix transpose() const;
    HMatrix inverse() const;
    double det4x4() const;
    HStatus get(double dest[4][4]) const;
    HFloatMatrix asFloatMatrix() const;

    static const HMatrix identity;
};

class HEVRA_API HColor {
public:
    // Alpha defaults to 1, so three-argument colours are opaque.
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    HColor() = default;
    HColor(float rr, float gg, float bb, float aa = 1.0f) : r(rr), g(gg), b(bb), a(aa) {}
    // x, y, z map to r, g, b, and alpha is set to 1.
    explicit HColor(const HFloatVector& v) : r(v.x), g(v.y), b(v.z), a(1.0f) {}

    // Any index past 2 selects alpha.
    float& operator[](unsigned i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    float operator[](unsigned i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    // Alpha is summed like the other channels, so two opaque colours give a = 2.
    HColor operator+(const HColor& o) const { return HColor(r + o.r, g + o.g, b + o.b, a + o.a); }
    HColor operator-(const HColor& o) const { return HColor(r - o.r, g - o.g, b - o.b, a - o.a); }
    // Scaling affects alpha too. c * 0.5 with a = 1 gives a = 0.5.
    HColor operator*(float s) const { return HColor(r * s, g * s, b * s, a * s); }
    // Component-wise product.
    HColor operator*(const HColor& o) const { return HColor(r * o.r, g * o.g, b * o.b, a * o.a); }
    // Exact comparison of all four channels, with no tolerance.
    bool operator==(const HColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const HColor& o) const { return !(*this == o); }
};

class HEVRA_API HBoundingBox {
public:
    // An empty box.
    HBoundingBox();
    HBoundingBox(const HPoint& corner1, const HPoint& corner2);

    void clear();
    // Reports the stored flag rather than comparing the corners.
    bool isEmpty() const { return m_empty; }
    void expand(const HPoint& point);
    void expand(const HBoundingBox& box);
    bool contains(const HPoint& point) const;
    bool intersects(const HBoundingBox& box, double tolerance = 0.0) const;
    double width() const;
    double height() const;
    double depth() const;
    HPoint center() const;
    // Returns a copy of the stored corner.
    HPoint min() const { return m_min; }
    HPoint max() const { return m_max; }
    void transformUsing(const HMatrix& m);

private:
    // The flag is kept apart from the corners; isEmpty reads only the flag.
    HPoint m_min, m_max;
    bool m_empty = true;
};
