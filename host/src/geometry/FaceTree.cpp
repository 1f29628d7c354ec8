#include "geometry/FaceTree.h"

#include "geometry/Mesh.h"
#include "geometry/MeshChange.h"
#include "geometry/edits/kernel/Renumbering.h"

#include <atomic>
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

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr FaceTree::Box kEmpty = {{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};

void grow(FaceTree::Box& box, const FaceTree::Box& by)
{
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = std::min(box.lo[a], by.lo[a]);
        box.hi[a] = std::max(box.hi[a], by.hi[a]);
    }
}

bool sameBox(const FaceTree::Box& a, const FaceTree::Box& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.lo[k] != b.lo[k] || a.hi[k] != b.hi[k]) return false;
    return true;
}

// Whether a box may hold point p: it holds its x, y and z, or holds
// everything (the box of a face with a point that is not a number, or
// whose w is not 1).
bool mayHoldPoint(const FaceTree::Box& box, const HPoint& p)
{
    const double c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a)
        if (!(box.lo[a] <= c[a] && c[a] <= box.hi[a]) && !(box.lo[a] == -kInf && box.hi[a] == kInf)) return false;
    return true;
}

// Whether `outside` faces placed after the curve's order make a tree of
// `faces` faces poor (so many new faces at once are not worth placing).
bool tooManyOutside(size_t outside, int faces)
{
    return outside > static_cast<size_t>(faces) / 8 + 512;
}

bool runsAlong(const Mesh& mesh, int f, int e)
{
    const int* edges = mesh.faceEdges(f);
    return std::find(edges, edges + mesh.faceSize(f), e) != edges + mesh.faceSize(f);
}

bool hasVertex(const Mesh& mesh, int f, int v)
{
    const int* verts = mesh.faceVertices(f);
    return std::find(verts, verts + mesh.faceSize(f), v) != verts + mesh.faceSize(f);
}

}  // namespace

void FaceTree::newSerial()
{
    static std::atomic<uint64_t> serials{0};
    m_serial = ++serials;
}

void FaceTree::clear()
{
    m_faces.clear();
    m_count.clear();
    m_slotOf.clear();
    m_builtLeaves = 0;
    m_levels.clear();
    m_looseEdges.clear();
    newSerial();
}

FaceTree::Box FaceTree::leafBox(const Mesh& mesh, size_t leaf) const
{
    const size_t first = leaf * kLeafFaces, last = first + m_count[leaf];
    if (first == last) return kEmpty;
    bool everything = false;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = first; i < last; ++i) {
        double flo[3], fhi[3];
        everything = !faceBox(mesh, m_faces[i], flo, fhi) || everything;
        for (int a = 0; a < 3; ++a) {
            lo[a] = i == first ? flo[a] : std::min(lo[a], flo[a]);
            hi[a] = i == first ? fhi[a] : std::max(hi[a], fhi[a]);
        }
    }
    Box box;
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = everything ? -kInf : roundedDown(lo[a]);
        box.hi[a] = everything ? kInf : roundedUp(hi[a]);
    }
    return box;
}

std::vector<int> FaceTree::looseEdgesOf(const Mesh& mesh)
{
    std::vector<char> used(static_cast<size_t>(mesh.numEdges()), 0);
    for (int e : mesh.allFaceEdges())
        if (e >= 0) used[static_cast<size_t>(e)] = 1;
    std::vector<int> loose;
    for (int e = 0; e < mesh.numEdges(); ++e)
        if (!used[static_cast<size_t>(e)]) loose.push_back(e);
    return loose;
}

void FaceTree::build(const Mesh& mesh)
{
    clear();
    m_looseEdges = looseEdgesOf(mesh);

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
    const size_t leaves = (static_cast<size_t>(nf) + kLeafFaces - 1) / kLeafFaces;
    m_faces.assign(leaves * kLeafFaces, -1);
    m_slotOf.resize(static_cast<size_t>(nf));
    for (int i = 0; i < nf; ++i) {
        const int f = static_cast<int>(keys[static_cast<size_t>(i)]);
        m_faces[static_cast<size_t>(i)] = f;
        m_slotOf[static_cast<size_t>(f)] = i;
    }
    m_count.assign(leaves, static_cast<unsigned char>(kLeafFaces));
    m_count.back() = static_cast<unsigned char>(nf - static_cast<int>(leaves - 1) * kLeafFaces);
    m_builtLeaves = leaves;

    // Leaves, then each level above from the one below.
    m_levels.resize(1);
    m_levels[0].resize(leaves);
    for (size_t l = 0; l < leaves; ++l) m_levels[0][l] = leafBox(mesh, l);
    sizeLevels();
}

void FaceTree::sizeLevels()
{
    if (m_levels.empty() || m_levels[0].empty()) {
        m_levels.clear();
        return;
    }
    size_t level = 1;
    for (size_t n = m_levels[0].size(); n > 1; ++level) {
        n = (n + kFanOut - 1) / kFanOut;
        if (level == m_levels.size()) m_levels.emplace_back();
        const std::vector<Box>& below = m_levels[level - 1];
        std::vector<Box>& here = m_levels[level];
        const size_t had = here.size();
        here.resize(n);
        for (size_t i = had; i < n; ++i) {
            Box box = kEmpty;
            for (size_t c = i * kFanOut; c < std::min(below.size(), (i + 1) * kFanOut); ++c) grow(box, below[c]);
            here[i] = box;
        }
    }
    m_levels.resize(level);
}

template <class Visit>
void FaceTree::facesAt(const HPoint& p, Visit&& visit) const
{
    walk([&](const Box& box) { return mayHoldPoint(box, p); },
         [&](const int* faces, int count) {
             for (int i = 0; i < count; ++i)
                 if (!visit(faces[i])) return false;
             return true;
         });
}

bool FaceTree::update(const Mesh& mesh, const Change& change)
{
    const IdMap& faceMap = change.faces;
    const IdMap& edgeMap = change.edges;
    if (m_levels.empty() || faceMap.oldCount() != faces() || faceMap.newCount() != mesh.numFaces() ||
        edgeMap.newCount() != mesh.numEdges() || tooManyOutside(faceMap.added().size(), faceMap.newCount()))
        return false;
    std::vector<size_t> dirty;  // leaves whose boxes are to be worked out again
    auto leafOf = [](int slot) { return static_cast<size_t>(slot) / kLeafFaces; };

    // Faces that go leave their leaves (the last face of the leaf takes the place).
    for (int f : faceMap.removed()) {
        const int slot = m_slotOf[static_cast<size_t>(f)];
        const size_t leaf = leafOf(slot);
        const int last = static_cast<int>(leaf * kLeafFaces) + --m_count[leaf];
        const int moved = m_faces[static_cast<size_t>(last)];
        m_faces[static_cast<size_t>(slot)] = moved;
        m_slotOf[static_cast<size_t>(moved)] = slot;
        m_faces[static_cast<size_t>(last)] = -1;
        dirty.push_back(leaf);
    }
    // The ids follow the map.
    Renumbering(faceMap).apply(m_faces.data(), m_faces.size());
    moveKept(m_slotOf, faceMap, -1);
    // Empty leaves at the end go; new faces fill new leaves.
    size_t leaves = m_count.size();
    while (leaves > 0 && m_count[leaves - 1] == 0) --leaves;
    m_builtLeaves = std::min(m_builtLeaves, leaves);  // leaves filled from here on are outside the curve's order
    const size_t added = faceMap.added().size();
    const size_t fresh = (added + kLeafFaces - 1) / kLeafFaces;
    m_count.resize(leaves + fresh, 0);
    m_faces.resize((leaves + fresh) * kLeafFaces, -1);
    m_levels[0].resize(leaves + fresh, kEmpty);
    for (size_t i = 0; i < added; ++i) {
        const int f = faceMap.added()[i];
        const size_t leaf = leaves + i / kLeafFaces;
        const int slot = static_cast<int>(leaf * kLeafFaces) + m_count[leaf]++;
        m_faces[static_cast<size_t>(slot)] = f;
        m_slotOf[static_cast<size_t>(f)] = slot;
    }
    for (size_t leaf = leaves; leaf < leaves + fresh; ++leaf) dirty.push_back(leaf);
    if (leaves > 0) dirty.push_back(leaves - 1);  // the nodes above it may have lost children
    sizeLevels();
    if (m_levels.empty()) {
        clear();
        return false;
    }

    // Faces the edit wrote, and the faces around the points it moved:
    // found in the adjacency when it is built, else in the leaves that
    // held the point before (the boxes still hold what was).
    for (int f : change.reshaped)
        if (f >= 0 && f < faces()) dirty.push_back(leafOf(m_slotOf[static_cast<size_t>(f)]));
    const MeshAdjacency* adjacency = mesh.adjacencyIfBuilt();
    if (change.moved.size() > static_cast<size_t>(mesh.numVertices()) / 16 + 64) {
        for (size_t leaf = 0; leaf < m_count.size(); ++leaf) dirty.push_back(leaf);
    } else {
        for (const auto& [v, before] : change.moved) {
            auto mark = [&](int f) { dirty.push_back(leafOf(m_slotOf[static_cast<size_t>(f)])); };
            if (adjacency) {
                for (int f : adjacency->facesOfVertex(v)) mark(f);
            } else {
                facesAt(before, [&](int f) {
                    if (hasVertex(mesh, f, v)) mark(f);
                    return true;
                });
            }
        }
    }

    // The boxes of those leaves, then of their parents, level by level.
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (size_t leaf : dirty) m_levels[0][leaf] = leafBox(mesh, leaf);
    for (size_t level = 1; level < m_levels.size() && !dirty.empty(); ++level) {
        const std::vector<Box>& below = m_levels[level - 1];
        std::vector<Box>& here = m_levels[level];
        size_t out = 0;
        for (size_t i = 0; i < dirty.size(); ++i) {
            const size_t node = dirty[i] / kFanOut;
            if (out > 0 && dirty[out - 1] == node) continue;
            Box box = kEmpty;
            for (size_t c = node * kFanOut; c < std::min(below.size(), (node + 1) * kFanOut); ++c) grow(box, below[c]);
            if (sameBox(box, here[node])) continue;  // nothing above changes for it
            here[node] = box;
            dirty[out++] = node;
        }
        dirty.resize(out);
    }

    // Loose edges: those that go leave the list, the others follow the map;
    // an edge a loop began or stopped running along, or a new one, is loose
    // when no face runs along it now.
    std::vector<int> check(change.edgesOfLoops);
    check.insert(check.end(), edgeMap.added().begin(), edgeMap.added().end());
    std::sort(check.begin(), check.end());
    check.erase(std::unique(check.begin(), check.end()), check.end());
    std::vector<int> loose;
    const Renumbering renumber(edgeMap);
    for (int e : m_looseEdges)
        if (!std::binary_search(edgeMap.removed().begin(), edgeMap.removed().end(), e)) {
            const int now = renumber(e);
            if (!std::binary_search(check.begin(), check.end(), now)) loose.push_back(now);
        }
    for (int e : check) {
        if (e < 0 || e >= mesh.numEdges()) continue;
        bool used = false;
        if (adjacency) {
            used = adjacency->facesOfEdge(e).size() > 0;
        } else {
            facesAt(mesh.point(mesh.edge(e).v0), [&](int f) {
                used = runsAlong(mesh, f, e);
                return !used;
            });
        }
        if (!used) loose.push_back(e);
    }
    std::sort(loose.begin(), loose.end());
    m_looseEdges.swap(loose);
    newSerial();

    // Poor: many faces outside the curve's order, or many empty places.
    const size_t places = m_faces.size(), live = static_cast<size_t>(faces());
    const size_t outside = m_count.size() > m_builtLeaves ? (m_count.size() - m_builtLeaves) * kLeafFaces : 0;
    return !tooManyOutside(outside, faces()) && places - live <= places / 2 + 512;
}

size_t FaceTree::bytes() const
{
    size_t n = sizeof *this + (m_faces.capacity() + m_looseEdges.capacity() + m_slotOf.capacity()) * sizeof(int) +
               m_count.capacity();
    for (const auto& level : m_levels) n += sizeof level + level.capacity() * sizeof(Box);
    return n;
}

}  // namespace hevra::geometry
