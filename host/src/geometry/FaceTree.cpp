#include "geometry/FaceTree.h"

#include "geometry/Mesh.h"
#include "geometry/MeshChange.h"
#include "geometry/Parallel.h"
#include "geometry/edits/kernel/Renumbering.h"

#include <bigblocks/BigBlocks.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hevra::geometry {

namespace {

// Bits of each axis in a face's place on the curve.
constexpr int kAxisBits = 10;

// A build shares its passes with other threads in pieces of these sizes
// (smaller meshes are done by the caller alone).
constexpr size_t kFacesPerPiece = 8192;
constexpr size_t kPointsPerPiece = 16384;
constexpr size_t kEdgesPerPiece = 32768;

// Working memory of a build: the process's big blocks (kept from earlier
// work of about the size when there is some, faulted in on several threads
// when fresh), its contents left as they were.
using bigblocks::Scratch;

// The bits of v (kAxisBits of them) spread to every third bit.
constexpr uint32_t spread(uint32_t v)
{
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x30000ff;
    v = (v | (v << 8)) & 0x300f00f;
    v = (v | (v << 4)) & 0x30c30c3;
    v = (v | (v << 2)) & 0x9249249;
    return v;
}

// spread(v) for every v, looked up three times per face.
struct SpreadTable {
    uint32_t of[1 << kAxisBits] = {};
    constexpr SpreadTable()
    {
        for (uint32_t v = 0; v < (1u << kAxisBits); ++v) of[v] = spread(v);
    }
};
constexpr SpreadTable kSpread;

// The largest float not above x (x not NaN), without branches that
// depend on the value: the float nearest to x, or the one below it when
// that is above x.
inline float roundedDown(double x)
{
    const float f = static_cast<float>(x);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // The float next to f towards -infinity: the magnitude down or up by one
    // step (bits - 1 or + 1 by the sign), or the negative float nearest to 0
    // below a zero. Masks, not branches: which way a coordinate rounds is
    // anyone's guess.
    const uint32_t step = ((bits >> 31) << 1) - 1;
    const uint32_t isZero = 0u - static_cast<uint32_t>((bits << 1) == 0);
    const uint32_t below = ((bits + step) & ~isZero) | (0x80000001u & isZero);
    const uint32_t above = 0u - static_cast<uint32_t>(static_cast<double>(f) > x);
    bits = (below & above) | (bits & ~above);
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// The smallest float not below x (x not NaN).
inline float roundedUp(double x)
{
    return -roundedDown(-x);
}

#if defined(__SSE2__)
// roundedDown of each float lane's double x, from f (x in the nearest float)
// and whether the double of f is above x (a mask per lane).
inline __m128 roundedDown(__m128 f, __m128 above)
{
    const __m128i bits = _mm_castps_si128(f);
    const __m128i step = _mm_sub_epi32(_mm_slli_epi32(_mm_srli_epi32(bits, 31), 1), _mm_set1_epi32(1));
    const __m128i zero = _mm_cmpeq_epi32(_mm_slli_epi32(bits, 1), _mm_setzero_si128());
    const __m128i below = _mm_or_si128(_mm_andnot_si128(zero, _mm_add_epi32(bits, step)),
                                       _mm_and_si128(zero, _mm_set1_epi32(static_cast<int>(0x80000001u))));
    const __m128i m = _mm_castps_si128(above);
    return _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(m, below), _mm_andnot_si128(m, bits)));
}
#endif

// The box lo, hi in doubles rounded outwards into `box` (no coordinate NaN):
// roundedDown of lo, roundedUp of hi, six at once where the machine can.
inline void roundOutwards(const double lo[3], const double hi[3], FaceTree::Box& box)
{
#if defined(__SSE2__)
    const __m128d a = _mm_set_pd(lo[1], lo[0]), b = _mm_set_pd(-hi[0], lo[2]), c = _mm_set_pd(-hi[2], -hi[1]);
    const __m128 fa = _mm_cvtpd_ps(a), fb = _mm_cvtpd_ps(b), fc = _mm_cvtpd_ps(c);
    const __m128d ga = _mm_cmpgt_pd(_mm_cvtps_pd(fa), a), gb = _mm_cmpgt_pd(_mm_cvtps_pd(fb), b),
                  gc = _mm_cmpgt_pd(_mm_cvtps_pd(fc), c);
    // Lanes lo0 lo1 lo2 -hi0, then -hi1 -hi2.
    const __m128 first = roundedDown(_mm_movelh_ps(fa, fb),
                                     _mm_shuffle_ps(_mm_castpd_ps(ga), _mm_castpd_ps(gb), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128 second =
        roundedDown(fc, _mm_shuffle_ps(_mm_castpd_ps(gc), _mm_castpd_ps(gc), _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128 sign = _mm_set1_ps(-0.0f);
    float out[8];
    _mm_storeu_ps(out, _mm_xor_ps(first, _mm_castsi128_ps(_mm_set_epi32(static_cast<int>(0x80000000u), 0, 0, 0))));
    _mm_storeu_ps(out + 4, _mm_xor_ps(second, sign));
    static_assert(sizeof(FaceTree::Box) == 6 * sizeof(float), "a box is six floats");
    std::memcpy(&box, out, sizeof box);
#else
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = roundedDown(lo[a]);
        box.hi[a] = roundedUp(hi[a]);
    }
#endif
}

// The box of a face's n vertices, in doubles; false when a coordinate is
// not a number or a point's w is not 1 (a box of x, y and z would not hold
// what such a point becomes under a matrix). Without `checked` the points
// are known to be numbers with w 1.
template <bool checked = true>
inline bool faceBox(const HPoint* points, const int* fv, int n, double lo[3], double hi[3])
{
    const HPoint& first = points[fv[0]];
    double lx = first.x, ly = first.y, lz = first.z, hx = lx, hy = ly, hz = lz;
    bool numbers = !checked || (!std::isnan(lx) & !std::isnan(ly) & !std::isnan(lz) & (first.w == 1.0));
    for (int k = 1; k < n; ++k) {
        const HPoint& p = points[fv[k]];
        lx = std::min(lx, p.x), ly = std::min(ly, p.y), lz = std::min(lz, p.z);
        hx = std::max(hx, p.x), hy = std::max(hy, p.y), hz = std::max(hz, p.z);
        if (checked) numbers = numbers & !std::isnan(p.x) & !std::isnan(p.y) & !std::isnan(p.z) & (p.w == 1.0);
    }
    lo[0] = lx, lo[1] = ly, lo[2] = lz;
    hi[0] = hx, hi[1] = hy, hi[2] = hz;
    return numbers;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr FaceTree::Box kEmpty = {{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
constexpr FaceTree::Box kEverything = {{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}};

void grow(FaceTree::Box& box, const FaceTree::Box& by)
{
    for (int a = 0; a < 3; ++a) {
        box.lo[a] = std::min(box.lo[a], by.lo[a]);
        box.hi[a] = std::max(box.hi[a], by.hi[a]);
    }
}

// A face's box rounded outwards into `box`, or one that holds everything
// (faceBox false); lo and hi get its box in doubles. Rounding is monotonic,
// so the union of such boxes is the rounded box of their faces' points.
template <bool checked = true>
inline void faceBoxOf(const Mesh& mesh, int f, FaceTree::Box& box, double lo[3], double hi[3])
{
    if (!faceBox<checked>(mesh.points().data(), mesh.faceVertices(f), mesh.faceSize(f), lo, hi)) {
        box = kEverything;
        return;
    }
    roundOutwards(lo, hi, box);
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
    m_loose.known.store(false, std::memory_order_relaxed);
    m_loose.edges.clear();
    newSerial();
}

FaceTree::Box FaceTree::leafBox(const Mesh& mesh, size_t leaf) const
{
    const size_t first = leaf * kLeafFaces, last = first + m_count[leaf];
    if (first == last) return kEmpty;
    double lo[3], hi[3];
    Box box, face;
    faceBoxOf(mesh, m_faces[first], box, lo, hi);
    for (size_t i = first + 1; i < last; ++i) {
        faceBoxOf(mesh, m_faces[i], face, lo, hi);
        grow(box, face);
    }
    return box;
}

std::vector<int> FaceTree::looseEdgesOf(const Mesh& mesh)
{
    // Marked by several threads at once on a big mesh (the same value, so
    // the order of the stores does not matter).
    const size_t edges = static_cast<size_t>(mesh.numEdges());
    Scratch<std::atomic<unsigned char>> used(edges);
    forPieces(edges, kEdgesPerPiece, [&](size_t first, size_t last) {
        for (size_t e = first; e < last; ++e) used[e].store(0, std::memory_order_relaxed);
    });
    const std::vector<int>& slots = mesh.allFaceEdges();
    forPieces(slots.size(), kEdgesPerPiece, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
            if (slots[i] >= 0) used[static_cast<size_t>(slots[i])].store(1, std::memory_order_relaxed);
    });
    return idsWhere(mesh.numEdges(), kEdgesPerPiece,
                    [&](int e) { return !used[static_cast<size_t>(e)].load(std::memory_order_relaxed); });
}

namespace {

// The box of every finite point, and whether a point has a coordinate that
// is not a number or a w that is not 1.
struct PointBound {
    double lo[3] = {kInfinity, kInfinity, kInfinity}, hi[3] = {-kInfinity, -kInfinity, -kInfinity};
    bool odd = false;

    void add(const HPoint& p)
    {
        const double x = p.x, y = p.y, z = p.z;
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
            lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y), lo[2] = std::min(lo[2], z);
            hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y), hi[2] = std::max(hi[2], z);
            odd = odd | (p.w != 1.0);
        } else {
            odd = odd | std::isnan(x) | std::isnan(y) | std::isnan(z) | (p.w != 1.0);
        }
    }
    void add(const PointBound& other)
    {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], other.lo[a]);
            hi[a] = std::max(hi[a], other.hi[a]);
        }
        odd = odd || other.odd;
    }
    // Whether there is a finite point.
    bool any() const { return lo[0] <= hi[0]; }
};

constexpr int kDigit = 10;
constexpr size_t kBuckets = size_t(1) << kDigit;
static_assert(kDigit == kAxisBits, "a place is three digits");

size_t digitOf(uint64_t key, int at)
{
    return static_cast<size_t>((key >> at) & (kBuckets - 1));
}

// One pass of a radix sort over n keys by their digit at `at`, from `from`
// to `to`, keeping the order of equal ones; `counts` has kBuckets places.
void placeByDigit(const uint64_t* from, uint64_t* to, size_t n, int at, size_t* counts)
{
    std::fill(counts, counts + kBuckets, size_t(0));
    for (size_t i = 0; i < n; ++i) ++counts[digitOf(from[i], at)];
    size_t place = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        const size_t here = counts[b];
        counts[b] = place;
        place += here;
    }
    for (size_t i = 0; i < n; ++i) to[counts[digitOf(from[i], at)]++] = from[i];
}

// Sorts the keys by their bits from `shift` on (three digits of kDigit
// bits) keeping the order of equal ones: a radix sort whose passes over all
// the keys count and place the keys of each piece on a thread of its own,
// the pieces' counts added up in piece order (so that the order is the same
// for any number of pieces).
//
// The first pass goes by the top digit; each run of keys with one top digit
// (a few thousand on a mesh of a million faces) is then sorted by the other
// two on its own, in a thread's cache, rather than in two more passes over
// all the keys. When one top digit holds a large share of the keys (faces
// crowded in one place) the passes over all the keys go by the bottom digit
// up instead.
void sortByPlace(Scratch<uint64_t>& keys, size_t n, int shift)
{
    constexpr size_t kKeysPerPiece = 32768;
    // Runs shorter than this are sorted by comparing keys: the two passes of
    // a run cost kBuckets steps each however short it is.
    constexpr size_t kSortedWhole = 256;
    const size_t pieces = n < 2 * kKeysPerPiece ? 1 : std::min(4 * pieceThreads(), n / kKeysPerPiece);
    const size_t per = (n + pieces - 1) / pieces;
    Scratch<uint64_t> sorted(n);
    std::vector<size_t> counts(pieces * kBuckets);
    std::vector<size_t> runs(kBuckets + 1);  // where each top digit's run starts
    auto count = [&](int at) {
        std::fill(counts.begin(), counts.end(), size_t(0));
        forPieces(pieces, 1, [&](size_t firstPiece, size_t lastPiece) {
            for (size_t p = firstPiece; p < lastPiece; ++p) {
                size_t* c = counts.data() + p * kBuckets;
                for (size_t i = p * per; i < std::min(n, (p + 1) * per); ++i) ++c[digitOf(keys[i], at)];
            }
        });
        size_t place = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            runs[b] = place;
            for (size_t p = 0; p < pieces; ++p) {
                size_t& c = counts[p * kBuckets + b];
                const size_t here = c;
                c = place;
                place += here;
            }
        }
        runs[kBuckets] = place;
    };
    auto place = [&](int at) {
        forPieces(pieces, 1, [&](size_t firstPiece, size_t lastPiece) {
            for (size_t p = firstPiece; p < lastPiece; ++p) {
                size_t* c = counts.data() + p * kBuckets;
                for (size_t i = p * per; i < std::min(n, (p + 1) * per); ++i)
                    sorted[c[digitOf(keys[i], at)]++] = keys[i];
            }
        });
        keys.swap(sorted);
    };

    const int top = shift + 2 * kDigit;
    count(top);
    size_t largest = 0;
    for (size_t b = 0; b < kBuckets; ++b) largest = std::max(largest, runs[b + 1] - runs[b]);
    if (largest > std::max(n / 8, kKeysPerPiece)) {
        for (int at = shift; at <= top; at += kDigit) {
            count(at);
            place(at);
        }
        return;
    }
    place(top);
    // The runs, from `keys` through `sorted` back to `keys`.
    auto sortRuns = [&](size_t firstRun, size_t lastRun) {
        size_t c[kBuckets];
        for (size_t b = firstRun; b < lastRun; ++b) {
            const size_t first = runs[b], size = runs[b + 1] - first;
            if (size < kSortedWhole) {
                // Few: compared whole (a key ends in its face's id, so the
                // order of equal places stays).
                std::sort(&keys[first], &keys[first] + size);
                continue;
            }
            placeByDigit(&keys[first], &sorted[first], size, shift, c);
            placeByDigit(&sorted[first], &keys[first], size, shift + kDigit, c);
        }
    };
    if (pieces == 1)
        sortRuns(0, kBuckets);
    else
        forPieces(kBuckets, 8, sortRuns);
}

}  // namespace

void FaceTree::build(const Mesh& mesh)
{
    clear();

    const int nf = mesh.numFaces();
    if (nf == 0) return;
    const size_t faces = static_cast<size_t>(nf);

    // The place of each face on the curve: the centre of its box, in the
    // box of every finite point.
    const std::vector<HPoint>& points = mesh.points();
    std::vector<PointBound> pieceBounds((points.size() + kPointsPerPiece - 1) / kPointsPerPiece);
    forPieces(pieceBounds.size(), 2, [&](size_t firstPiece, size_t lastPiece) {
        for (size_t p = firstPiece; p < lastPiece; ++p) {
            PointBound here;
            for (size_t v = p * kPointsPerPiece; v < std::min(points.size(), (p + 1) * kPointsPerPiece); ++v)
                here.add(points[v]);
            pieceBounds[p] = here;
        }
    });
    PointBound bound;
    for (const PointBound& b : pieceBounds) bound.add(b);
    double low[3] = {0, 0, 0}, scale[3] = {0, 0, 0};
    if (bound.any())
        for (int a = 0; a < 3; ++a) {
            const double extent = bound.hi[a] - bound.lo[a];
            low[a] = bound.lo[a];
            scale[a] = extent > 0.0 ? ((1 << kAxisBits) - 1) / extent : 0.0;
        }
    // Faces whose points are all numbers with w 1 (as a mesh's mostly are)
    // need no checks. A face's box is worked out again for its leaf (from
    // points that are in the cache by then) rather than kept: the faces'
    // boxes would be more memory than the rest of the build.
    Scratch<uint64_t> keys(faces);
    auto place = [&](auto checked) {
        forPieces(faces, kFacesPerPiece, [&](size_t first, size_t last) {
            const HPoint* const at = points.data();
            for (size_t f = first; f < last; ++f) {
                double lo[3], hi[3];
                faceBox<decltype(checked)::value>(at, mesh.faceVertices(static_cast<int>(f)),
                                                  mesh.faceSize(static_cast<int>(f)), lo, hi);
                uint64_t code = 0;
                for (int a = 0; a < 3; ++a) {
                    const double q = ((lo[a] + hi[a]) * 0.5 - low[a]) * scale[a];
                    const uint32_t cell =
                        q >= 0.0 ? static_cast<uint32_t>(std::min(q, double((1 << kAxisBits) - 1))) : 0;
                    code |= static_cast<uint64_t>(kSpread.of[cell]) << a;
                }
                keys[f] = code << 32 | static_cast<uint32_t>(f);
            }
        });
    };
    if (bound.odd)
        place(std::true_type());
    else
        place(std::false_type());
    // Faces keep their order within a place.
    sortByPlace(keys, faces, 32);

    // The leaves: their faces in the curve's order, and their boxes (every
    // place of the tables written here, none filled before).
    const size_t leaves = (faces + kLeafFaces - 1) / kLeafFaces;
    m_faces.resize(leaves * kLeafFaces);
    m_slotOf.resize(faces);
    m_count.assign(leaves, static_cast<unsigned char>(kLeafFaces));
    m_count.back() = static_cast<unsigned char>(nf - static_cast<int>(leaves - 1) * kLeafFaces);
    m_builtLeaves = leaves;
    m_levels.resize(1);
    m_levels[0].resize(leaves);
    auto fill = [&](auto checked) {
        forPieces(leaves, kFacesPerPiece / kLeafFaces, [&](size_t first, size_t last) {
            for (size_t l = first; l < last; ++l) {
                const size_t begin = l * kLeafFaces, end = std::min(faces, begin + kLeafFaces);
                int* ids = m_faces.data() + begin;
                double lo[3], hi[3];
                Box box, b;
                faceBoxOf<decltype(checked)::value>(mesh, static_cast<int>(static_cast<uint32_t>(keys[begin])), box,
                                                    lo, hi);
                for (size_t i = begin; i < end; ++i) {
                    const uint32_t f = static_cast<uint32_t>(keys[i]);
                    ids[i - begin] = static_cast<int>(f);
                    if (i == begin) continue;
                    faceBoxOf<decltype(checked)::value>(mesh, static_cast<int>(f), b, lo, hi);
                    for (int a = 0; a < 3; ++a) {  // grow, in registers
                        box.lo[a] = std::min(box.lo[a], b.lo[a]);
                        box.hi[a] = std::max(box.hi[a], b.hi[a]);
                    }
                }
                for (size_t i = end; i < begin + kLeafFaces; ++i) ids[i - begin] = -1;
                m_levels[0][l] = box;
                // The places of the faces, in a loop of their own: scattered
                // writes apart from the scattered reads of the points.
                for (size_t i = begin; i < end; ++i)
                    m_slotOf[static_cast<uint32_t>(ids[i - begin])] = static_cast<int>(i);
            }
        });
    };
    if (bound.odd)
        fill(std::true_type());
    else
        fill(std::false_type());
    // Each level above from the one below.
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
        const Table<Box>& below = m_levels[level - 1];
        Table<Box>& here = m_levels[level];
        const size_t had = here.size();
        here.resize(n);
        if (n <= had) continue;
        forPieces(n - had, kFacesPerPiece / kLeafFaces, [&](size_t first, size_t last) {
            for (size_t i = had + first; i < had + last; ++i) {
                Box box = kEmpty;
                for (size_t c = i * kFanOut; c < std::min(below.size(), (i + 1) * kFanOut); ++c) grow(box, below[c]);
                here[i] = box;
            }
        });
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
        for (const auto& entry : change.moved) {
            const int v = entry.first;  // named, not bound: lambdas below capture it
            const HPoint& before = entry.second;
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
        const Table<Box>& below = m_levels[level - 1];
        Table<Box>& here = m_levels[level];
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

    // Loose edges, once worked out: those that go leave the list, the others
    // follow the map; an edge a loop began or stopped running along, or a
    // new one, is loose when no face runs along it now.
    if (m_loose.known.load(std::memory_order_relaxed)) updateLooseEdges(mesh, change);
    newSerial();

    // Poor: many faces outside the curve's order, or many empty places.
    const size_t places = m_faces.size(), live = static_cast<size_t>(faces());
    const size_t outside = m_count.size() > m_builtLeaves ? (m_count.size() - m_builtLeaves) * kLeafFaces : 0;
    return !tooManyOutside(outside, faces()) && places - live <= places / 2 + 512;
}

void FaceTree::updateLooseEdges(const Mesh& mesh, const Change& change)
{
    const IdMap& edgeMap = change.edges;
    const MeshAdjacency* adjacency = mesh.adjacencyIfBuilt();
    std::vector<int> check(change.edgesOfLoops);
    check.insert(check.end(), edgeMap.added().begin(), edgeMap.added().end());
    std::sort(check.begin(), check.end());
    check.erase(std::unique(check.begin(), check.end()), check.end());
    std::vector<int> loose;
    const Renumbering renumber(edgeMap);
    for (int e : m_loose.edges)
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
    m_loose.edges.swap(loose);
}

const std::vector<int>& FaceTree::looseEdges(const Mesh& mesh) const
{
    if (!m_loose.known.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> hold(m_loose.lock);
        if (!m_loose.known.load(std::memory_order_relaxed)) {
            m_loose.edges = looseEdgesOf(mesh);
            m_loose.known.store(true, std::memory_order_release);
        }
    }
    return m_loose.edges;
}

FaceTree::LooseEdges& FaceTree::LooseEdges::operator=(const LooseEdges& other)
{
    if (this == &other) return *this;
    std::lock_guard<std::mutex> hold(other.lock);
    edges = other.edges;
    known.store(other.known.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

size_t FaceTree::bytes() const
{
    size_t n = sizeof *this + (m_faces.capacity() + m_loose.edges.capacity() + m_slotOf.capacity()) * sizeof(int) +
               m_count.capacity();
    for (const auto& level : m_levels) n += sizeof level + level.capacity() * sizeof(Box);
    return n;
}

}  // namespace hevra::geometry
