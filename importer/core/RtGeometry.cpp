// Geometry the payloads compute for themselves: matrices, camera set-up, roll,
// view matrix and fit, bounding box, face and smooth vertex normals, and the
// animation curve evaluation.
#include "RtData.h"

#include <cmath>
#include <cstring>
#include <vector>

// --- matrices -------------------------------------------------------------------

RtMatrixData::RtMatrixData()
{
    // Every RtMatrixData, RtCameraData included, starts as the identity until something sets or
    // builds its matrix.
    setIdentity();
}

RtMatrixData::RtMatrixData(const RtMatrix m)
{
    set(m);
}

void RtMatrixData::setIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) matrix[r][c] = r == c ? 1.0f : 0.0f;
}

void RtMatrixData::set(const RtMatrix m)
{
    // memmove rather than memcpy, so passing this object's own matrix as m is allowed.
    std::memmove(matrix, m, sizeof(RtMatrix));
}

bool RtMatrixData::isIdentity() const
{
    // The comparison is exact, with no tolerance; a NaN entry fails the test, so the matrix then
    // counts as not the identity.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(matrix[r][c] == (r == c ? 1.0f : 0.0f))) return false;
    return true;
}

void RtMatrixData::applyToPoint(float p[3]) const
{
    // A scratch result keeps p[0] and p[1] unchanged until all three outputs are computed from
    // them.
    float out[3];
    // Points are row vectors times the matrix: the upper 3x3 is applied, row 3 is added as the
    // translation, and w is taken as 1 with no divide. For example, with row 3 = (5 0 0), the
    // point (1 2 3) becomes (6 2 3).
    for (int c = 0; c < 3; ++c) out[c] = p[0] * matrix[0][c] + p[1] * matrix[1][c] + p[2] * matrix[2][c] + matrix[3][c];
    p[0] = out[0];
    p[1] = out[1];
    p[2] = out[2];
}

void RtMatrixData::invert(const RtMatrix m)
{
    float a[4][4];
    // m is copied before setIdentity overwrites matrix, so m may be this object's own matrix.
    std::memcpy(a, m, sizeof a);
    setIdentity();
    float(*r)[4] = matrix;
    // Gauss-Jordan elimination with partial pivoting, choosing the row with the largest squared
    // entry in column k. Every row operation on a is repeated on r, which starts as the identity
    // and ends as the inverse. k stops at 2 because column 3 has no rows below the diagonal.
    for (int k = 0; k < 3; ++k) {
        int pivot = k;
        float best = a[k][k] * a[k][k];
        for (int row = k + 1; row < 4; ++row) {
            float sq = a[row][k] * a[row][k];
            if (sq > best) {
                best = sq;
                pivot = row;
            }
        }
        if (pivot != k) {
            for (int c = 0; c < 4; ++c) {
                std::swap(a[k][c], a[pivot][c]);
                std::swap(r[k][c], r[pivot][c]);
            }
        }
        // A column whose pivot is 1e-15 or smaller in size is left as it is rather than divided
        // by.
        if (std::fabs(a[k][k]) > 1e-15f) {
            for (int i = k + 1; i < 4; ++i) {
                float f = a[i][k] / a[k][k];
                for (int c = 0; c < 4; ++c) {
                    a[i][c] -= f * a[k][c];
                    r[i][c] -= f * r[k][c];
                }
                // The eliminated entry is stored as exactly 0 so that rounding leaves no remainder
                // in it.
                a[i][k] = 0.0f;
            }
        }
    }
    // Each row is scaled so its diagonal becomes 1; a row with a near-zero diagonal is left
    // unscaled.
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a[i][i]) > 1e-15f) {
            float d = a[i][i];
            for (int c = 0; c < 4; ++c) {
                a[i][c] /= d;
                r[i][c] /= d;
            }
            a[i][i] = 1.0f;
        }
    }
    // Back substitution clears the entries above the diagonal, left to right. Entries brought in
    // from rows not yet reduced fall in later columns, so later passes clear them.
    for (int row = 0; row < 3; ++row) {
        for (int c = row + 1; c < 4; ++c) {
            float f = a[row][c];
            for (int k = 0; k < 4; ++k) {
                a[row][k] -= f * a[c][k];
                r[row][k] -= f * r[c][k];
            }
            a[row][c] = 0.0f;
        }
    }
}

// --- camera -----------------------------------------------------------------------

void RtCameraData::setFrom(const float p[3])
{
    std::memcpy(from, p, sizeof from);
}

void RtCameraData::setTo(const float p[3])
{
    std::memcpy(to, p, sizeof to);
}

// Turns up about the from-to axis by rollDegrees. up is handled as a point: its offset from `from`
// is rotated and then added back.
void RtCameraData::applyRoll(float rollDegrees)
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // When from equals to, d stays 0 and rot reduces to cos(a) times the identity.
    if (len != 0.0f) {
        d[0] /= len;
        d[1] /= len;
        d[2] /= len;
    }
    // Degrees to radians, with the sign negated.
    float a = static_cast<float>(-static_cast<double>(rollDegrees) * 0.017453292519943295);
    float c = static_cast<float>(std::cos(static_cast<double>(a)));
    float s = static_cast<float>(std::sin(static_cast<double>(a)));
    float t = static_cast<float>(1.0 - static_cast<double>(c));
    float x = d[0], y = d[1], z = d[2];
    // The axis-angle rotation matrix about the unit axis d, laid out for row vectors. Example:
    // axis (0 0 1) with roll 90 gives a = -pi/2, c = 0, s = -1, t = 1, and this turns the up
    // offset (0 1 0) into (1 0 0).
    float rot[3][3] = {
        {t * x * x + c, t * x * y + s * z, t * x * z - s * y},
        {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
        {t * x * z + s * y, t * y * z - s * x, t * z * z + c},
    };
    float v[3] = {up[0] - from[0], up[1] - from[1], up[2] - from[2]};
    for (int col = 0; col < 3; ++col)
        up[col] = from[col] + (v[0] * rot[0][col] + v[1] * rot[1][col] + v[2] * rot[2][col]);
}

namespace {
void cross(const float a[3], const float b[3], float out[3])
{
    // The result goes through r, so out may be the same array as a or b.
    float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

void normalizeIfNonZero(float v[3])
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len != 0.0f) {  // a NaN length counts as not 0
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}
}  // namespace

// n points from to back toward from. X = n x up and Y = X x n form the camera's side and up axes,
// and R takes X, Y and -n as its columns. Example: with the defaults from (0 0 -1), to (0 0 0) and
// up (0 1 0), R is the identity and row 3 is (0 0 1), so the origin maps to depth 1.
void RtCameraData::buildViewMatrix()
{
    float n[3] = {from[0] - to[0], from[1] - to[1], from[2] - to[2]};
    float X[3], Y[3];
    cross(n, up, X);
    // If up is parallel to n, X is zero; normalizeIfNonZero leaves it zero, and Y is zero as well.
    cross(X, n, Y);
    normalizeIfNonZero(X);
    normalizeIfNonZero(Y);
    normalizeIfNonZero(n);
    float R[4][4] = {{X[0], Y[0], -n[0], 0}, {X[1], Y[1], -n[1], 0}, {X[2], Y[2], -n[2], 0}, {0, 0, 0, 1}};
    // T . R with T the translation by -from: rows 0-2 are R's, row 3 is -from . R + (0 0 0 1).
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) matrix[r][c] = R[r][c];
    for (int c = 0; c < 4; ++c) matrix[3][c] = -from[0] * R[0][c] + -from[1] * R[1][c] + -from[2] * R[2][c] + R[3][c];
}

void RtCameraData::fitBox(const RtBoundingBox& box)
{
    // The copy lets computeCenter write a center without changing the caller's const box. valid is
    // not checked, and up is left unchanged.
    RtBoundingBox b(box);
    b.computeCenter();
    // Example: a box from (-1 -1 -1) to (1 1 1) has center 0 and corner (1 1 -1), giving from (1.5
    // 1.5 -1.5) looking at the origin.
    float corner[3] = {b.max[0], b.max[1], b.min[2]};
    for (int i = 0; i < 3; ++i) {
        float offset = static_cast<float>(static_cast<double>(corner[i] - b.center[i]) * 1.5);
        from[i] = b.center[i] + offset;
        to[i] = b.center[i];
    }
}

// --- bounding box --------------------------------------------------------------------

void RtBoundingBox::extend(float x, float y, float z)
{
    float p[3] = {x, y, z};
    // valid tells an empty box apart from one that holds only the origin; the first point sets
    // both min and max.
    if (!valid) {
        for (int i = 0; i < 3; ++i) min[i] = max[i] = p[i];
        valid = 1;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // Comparisons with NaN are false, so a NaN coordinate never widens the box.
        if (p[i] < min[i]) min[i] = p[i];
        if (p[i] > max[i]) max[i] = p[i];
    }
}

void RtBoundingBox::computeCenter()
{
    for (int i = 0; i < 3; ++i) {
        float diff = max[i] - min[i];
        center[i] = static_cast<float>(static_cast<double>(diff) * 0.5 + static_cast<double>(min[i]));
    }
}

// --- normals -------------------------------------------------------------------------

void RtPolygon::faceNormal(const float* points, int count, float normal[3])
{
    // A null array or a count of 0 or less leaves normal as it was; only counts 1 and 2 write 0 0
    // 0.
    if (!points || count <= 0) return;
    if (count < 3) {
        normal[0] = normal[1] = normal[2] = 0.0f;
        return;
    }
    // Points are packed x y z, and only the first three are used. Counter-clockwise points give a
    // normal by the right-hand rule; three collinear points give 0 0 0.
    float e1[3] = {points[3] - points[0], points[4] - points[1], points[5] - points[2]};
    float e2[3] = {points[6] - points[0], points[7] - points[1], points[8] - points[2]};
    cross(e1, e2, normal);
    normalizeIfNonZero(normal);
}

void RtPolygon::setFaceNormals()
{
    // Normals that are already present are kept. Otherwise the one face normal is copied to every
    // vertex, giving flat shading.
    if (normals || !positionToken || count <= 0 || !positions) return;
    float n[3];
    faceNormal(positions, count, n);
    normals = new float[3 * static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i) std::memcpy(normals + 3 * i, n, sizeof n);
    normalToken = RI_N;
}

namespace {
// Running average of the face normals of the polygons (or loops) through each point.
void smoothNormals(int loops, const int32_t* counts, const int32_t* indices, const float* positions, int32_t pointCount,
                   float* normals)
{
    // seen marks points that already hold a normal. Each later face is averaged in at half weight.
    // Example: faces with normals (1 0 0) and then (0 1 0) give (0.707 0.707 0).
    std::vector<char> seen(static_cast<size_t>(pointCount), 0);
    std::vector<float> pts;
    int64_t at = 0;
    for (int l = 0; l < loops; ++l) {
        // A negative vertex count is treated as 0.
        int n = counts[l] > 0 ? counts[l] : 0;
        pts.resize(3 * static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            std::memcpy(&pts[3 * k], positions + 3 * static_cast<int64_t>(indices[at + k]), 3 * sizeof(float));
        float nf[3] = {0, 0, 0};
        RtPolygon::faceNormal(pts.data(), n, nf);
        for (int k = 0; k < n; ++k) {
            int32_t v = indices[at + k];
            float* N = normals + 3 * static_cast<int64_t>(v);
            if (seen[v]) {
                for (int i = 0; i < 3; ++i) N[i] = (N[i] + nf[i]) * 0.5f;
                normalizeIfNonZero(N);
            } else {
                std::memcpy(N, nf, sizeof nf);
                seen[v] = 1;
            }
        }
        // Index lists lie end to end, one polygon (or loop) after another.
        at += n;
    }
}
}  // namespace

void RtPointsPolygons::computeNormals()
{
    if (normals || !positionToken || polygonCount == 0 || !vertexCounts || !vertexIndices || !positions) return;
    int32_t m = largestIndex();
    if (m < 0 || m >= vertexListCount) return;  // an index without a point: nothing to average
    for (int64_t i = 0, total = indexTotal(); i < total; ++i)
        if (vertexIndices[i] < 0) return;
    // The array is zero-initialised and sized by the largest index, so points that no polygon uses
    // keep 0 0 0.
    normals = new float[3 * (static_cast<size_t>(m) + 1)]();
    smoothNormals(polygonCount, vertexCounts, vertexIndices, positions, m + 1, normals);
    normalToken = RI_N;
}

void RtPointsGeneralPolygons::computeNormals()
{
    if (normals || !positionToken || polygonCount == 0 || !loopCounts || !vertexCounts || !vertexIndices || !positions)
        return;
    // vertexCounts holds one count per loop. Holes are averaged as loops of their own.
    int64_t loops = 0;
    for (int p = 0; p < polygonCount; ++p) loops += loopCounts[p] > 0 ? loopCounts[p] : 0;
    int64_t total = 0;
    for (int64_t l = 0; l < loops; ++l) total += vertexCounts[l] > 0 ? vertexCounts[l] : 0;
    int32_t m = -1;
    for (int64_t i = 0; i < total; ++i) {
        if (vertexIndices[i] < 0) return;
        if (vertexIndices[i] > m) m = vertexIndices[i];
    }
    if (m < 0 || m >= vertexListCount) return;
    normals = new float[3 * (static_cast<size_t>(m) + 1)]();
    smoothNormals(static_cast<int>(loops), vertexCounts, vertexIndices, positions, m + 1, normals);
    normalToken = RI_N;
}

// --- animation curves ----------------------------------------------------------------

float RtKeyList::evaluate(const RtKeyList* curve, float t)
{
    if (!curve || curve->count <= 0 || !curve->times || !curve->values) return 0.0f;
    int i = 0;
    while (i < curve->count && !(curve->times[i] >= t)) ++i;
    if (i == curve->count) return curve->values[curve->count - 1];
    if (i == 0) return curve->values[0];
    float t0 = curve->times[i - 1], t1 = curve->times[i];
    float v0 = curve->values[i - 1], v1 = curve->values[i];
    // times[i - 1] < t <= times[i], so t1 - t0 is positive. Example: times (0 10), values (2 4), t
    // = 5 gives 2 + 0.5 * 2 = 3.
    return v0 + (t - t0) / (t1 - t0) * (v1 - v0);
}
