#include "geometry/FaceTree.h"

#include "geometry/Mesh.h"

#include <cmath>
#include <limits>

namespace hevra::geometry {

namespace {

// Bits of each axis in a face's place on the curve.
constexpr int kAxisBits = 10;

// The bits of v (kAxisBits of them) spread to every third bit.
uint64_t spread(uint64_t v)
{
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x30000ff;
    v = (v | (v << 8)) & 0x300f00f;
    v = (v | (v << 4)) & 0x30c30c3;
    v = (v | (v << 2)) & 0x9249249;
    return v;
}

float roundedDown(double x)
{
    const float f = static_cast<float>(x);
    return static_cast<double>(f) > x ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float roundedUp(double x)
{
    const float f = static_cast<float>(x);
    return static_cast<double>(f) < x ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// The box of a face's vertices, in doubles; false when a coordinate is not
// a number or a point's w is not 1 (a box of x, y and z would not hold what
// such a point becomes under a matrix).
bool faceBox(const Mesh& mesh, int f, double lo[3], double hi[3])
{
    const int* fv = mesh.faceVertices(f);
    const HPoint& first = mesh.point(fv[0]);
    lo[0] = hi[0] = first.x;
    lo[1] = hi[1] = first.y;
    lo[2] = hi[2] = first.z;
    bool numbers = !std::isnan(first.x) && !std::isnan(first.y) && !std::isnan(first.z) && first.w == 1.0;
    for (int k = 1, n = mesh.faceSize(f); k < n; ++k) {
        const HPoint& p = mesh.point(fv[k]);
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
            numbers = numbers && !std::isnan(c[a]);
        }
        numbers = numbers && p.w == 1.0;
    }
    return numbers;
}

}  // namespace

void FaceTree::clear()
{
    m_faces.clear();
    m_levels.clear();
    m_looseEdges.clear();
}

void FaceTree::build(const Mesh& mesh)
{
    clear();
    // The edges no face runs along.
    std::vector<char> used(static_cast<size_t>(mesh.numEdges()), 0);
    for (int e : mesh.allFaceEdges())
        if (e >= 0) used[static_cast<size_t>(e)] = 1;
    for (int e = 0; e < mesh.numEdges(); ++e)
        if (!used[static_cast<size_t>(e)]) m_looseEdges.push_back(e);

    const int nf = mesh.numFaces();
    if (nf == 0) return;

    // The place of each face on the curve: the centre of its box, in the
    // box of every finite point.
    double bound[2][3] = {{0, 0, 0}, {0, 0, 0}};
    bool any = false;
    for (const HPoint& p : mesh.points()) {
        const double c[3] = {p.x, p.y, p.z};
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) continue;
        for (int a = 0; a < 3; ++a) {
            bound[0][a] = any ? std::min(bound[0][a], c[a]) : c[a];
            bound[1][a] = any ? std::max(bound[1][a], c[a]) : c[a];
        }
        any = true;
    }
    double scale[3];
    for (int a = 0; a < 3; ++a) {
        const double extent = bound[1][a] - bound[0][a];
        scale[a] = extent > 0.0 ? ((1 << kAxisBits) - 1) / extent : 0.0;
    }
    std::vector<uint64_t> keys(static_cast<size_t>(nf)), sorted(keys.size());
    for (int f = 0; f < nf; ++f) {
        double lo[3], hi[3];
        faceBox(mesh, f, lo, hi);
        uint64_t code = 0;
        for (int a = 0; a < 3; ++a) {
            const double q = ((lo[a] + hi[a]) * 0.5 - bound[0][a]) * scale[a];
            const uint64_t cell = q >= 0.0 ? static_cast<uint64_t>(std::min(q, double((1 << kAxisBits) - 1))) : 0;
            code |= spread(cell) << a;
        }
        keys[static_cast<size_t>(f)] = code << 32 | static_cast<uint32_t>(f);
    }

    // Radix sort on the curve's bits (faces keep their order within a place).
    constexpr int kDigit = 10, kBuckets = 1 << kDigit;
    for (int shift = 32; shift < 32 + 3 * kAxisBits; shift += kDigit) {
        size_t counts[kBuckets + 1] = {};
        for (uint64_t k : keys) ++counts[((k >> shift) & (kBuckets - 1)) + 1];
        for (int b = 0; b < kBuckets; ++b) counts[b + 1] += counts[b];
        for (uint64_t k : keys) sorted[counts[(k >> shift) & (kBuckets - 1)]++] = k;
        keys.swap(sorted);
    }
    m_faces.resize(static_cast<size_t>(nf));
    for (int i = 0; i < nf; ++i) m_faces[static_cast<size_t>(i)] = static_cast<int>(keys[static_cast<size_t>(i)]);

    // Leaves, then each level above from the one below.
    const float inf = std::numeric_limits<float>::infinity();
    const size_t leaves = (static_cast<size_t>(nf) + kLeafFaces - 1) / kLeafFaces;
    size_t levelCount = 1;
    for (size_t n = leaves; n > 1; n = (n + kFanOut - 1) / kFanOut) ++levelCount;
    m_levels.resize(levelCount);
    std::vector<Box>& bottom = m_levels[0];
    bottom.resize(leaves);
    for (size_t l = 0; l < leaves; ++l) {
        Box& box = bottom[l];
        bool everything = false;
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        const size_t first = l * kLeafFaces, last = std::min(first + kLeafFaces, static_cast<size_t>(nf));
        for (size_t i = first; i < last; ++i) {
            double flo[3], fhi[3];
            everything = !faceBox(mesh, m_faces[i], flo, fhi) || everything;
            for (int a = 0; a < 3; ++a) {
                lo[a] = i == first ? flo[a] : std::min(lo[a], flo[a]);
                hi[a] = i == first ? fhi[a] : std::max(hi[a], fhi[a]);
            }
        }
        for (int a = 0; a < 3; ++a) {
            box.lo[a] = everything ? -inf : roundedDown(lo[a]);
            box.hi[a] = everything ? inf : roundedUp(hi[a]);
        }
    }
    for (size_t level = 1; level < levelCount; ++level) {
        const std::vector<Box>& below = m_levels[level - 1];
        std::vector<Box>& here = m_levels[level];
        here.resize((below.size() + kFanOut - 1) / kFanOut);
        for (size_t i = 0; i < here.size(); ++i) {
            Box box = below[i * kFanOut];
            for (size_t c = i * kFanOut + 1; c < std::min(below.size(), (i + 1) * kFanOut); ++c)
                for (int a = 0; a < 3; ++a) {
                    box.lo[a] = std::min(box.lo[a], below[c].lo[a]);
                    box.hi[a] = std::max(box.hi[a], below[c].hi[a]);
                }
            here[i] = box;
        }
    }
}

size_t FaceTree::bytes() const
{
    size_t n = sizeof *this + (m_faces.capacity() + m_looseEdges.capacity()) * sizeof(int);
    for (const auto& level : m_levels) n += sizeof level + level.capacity() * sizeof(Box);
    return n;
}

}  // namespace hevra::geometry
