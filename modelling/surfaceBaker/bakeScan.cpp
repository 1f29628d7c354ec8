// The attribute baker's scans (bakeScan.h).
#include "bakeScan.h"
#include "polyScanLanes.h"

#include <cmath>

namespace bake {

namespace {

using PixelBody = void (*)(unsigned char* pixel, const Poly_vert* v);

// The address of pixel (x, y) of the bake's image, the image and its width
// read once per polygon (as detail::pixelAt works it out).
struct PixelAddress {
    unsigned char* image = _currentImage;
    unsigned width = _currentWidth;
    unsigned char* operator()(int x, int y) const
    {
        return image + 4u * (static_cast<unsigned>(x) + static_cast<unsigned>(y) * width);
    }
};

template <unsigned Mask, PixelBody Pixel>
void scanWith(const Poly* polygon, const Poly_window* window)
{
    const PixelAddress at;
    polyscan::scanFixed<Mask>(polygon, window, [at](int x, int y, Poly_vert* v) { Pixel(at(x, y), v); });
}

// Normals (and tangents, binormals) four pixels at a time where a row has
// four left and the processor does four lanes, then two at a time: the same
// bytes, the square roots and divisions side by side.
void scanNormals(const Poly* polygon, const Poly_window* window)
{
    static const bool quads = normalQuadsAvailable();
    const PixelAddress at;
    auto one = [at](int x, int y, Poly_vert* v) { detail::normalPixel(at(x, y), v); };
    auto two = [at](int x, int y, const Poly_vert& first, const Poly_vert& second) {
        detail::normalPair(at(x, y), first, second);
    };
    if (quads)
        polyscan::scanFixed<0xE003>(
            polygon, window, one, two,
            [at](int x, int y, const Poly_vert& first, const Poly_vert& second, const Poly_vert& third,
                 const Poly_vert& fourth) { detail::normalQuad(at(x, y), first, second, third, fourth); });
    else
        polyscan::scanFixed<0xE003>(polygon, window, one, two);
}

#if defined(POLYSCAN_LANES)

// Normal triangles with nx, ny, nz in lanes (polyScanLanes.h). Their
// pixels are gathered first, then drawn four at a time: the square roots
// and divisions of four pixels go side by side whatever the rows' lengths,
// and no row ends in a branch of its own.
#pragma GCC push_options
#pragma GCC target("avx2")

// The pixels waiting to be drawn, in the order of the scan: the lanes at
// each, (offset, nx, ny, nz). Lane 0, the screen x, which a pixel does not
// need, holds 2^52 plus the pixel's byte offset in the image instead: a
// span's steps add 4 to it from pixel to pixel (exactly: whole numbers
// below 2^53), and the low 32 bits of a double from 2^52 to 2^53 are its
// value less 2^52, so they are the offset in unsigned 32 bits as
// detail::pixelAt works it out. A span goes in eight at a time whatever
// its length (those beyond it are written over by the next span), so that
// rows of different lengths take the same way.
struct PixelBatch {
    static constexpr int kSize = 256;  // drawn when more are waiting
    __m256d point[kSize + 8];
};

// The byte offset of a pixel in the batch.
inline unsigned offsetOf(const __m256d& point)
{
    return *reinterpret_cast<const unsigned*>(&point);
}

// One pixel the way of its procedure (detail::normalPixel).
void normalFromLanes(unsigned char* p, __m256d lanes)
{
    double values[4];
    _mm256_storeu_pd(values, lanes);
    Poly_vert v;
    v.nx = values[1], v.ny = values[2], v.nz = values[3];
    detail::normalPixel(p, &v);
}

// Pixels g[0] .. g[3] one at a time (for normals that are not usual).
__attribute__((noinline, cold)) void drawOneByOne(unsigned char* image, const __m256d* g)
{
    for (int k = 0; k < 4; ++k) normalFromLanes(image + offsetOf(g[k]), g[k]);
}

// Draws the pixels g[0] .. g[3] (detail::normalQuadPixels, or one at a
// time for normals that are not usual).
__attribute__((always_inline)) inline void drawGroup(unsigned char* image, const __m256d* g)
{
    const __m256d first = g[0], second = g[1], third = g[2], fourth = g[3];
    const __m256d t0 = _mm256_unpacklo_pd(first, second);  // offsets, ny
    const __m256d t1 = _mm256_unpackhi_pd(first, second);  // nx, nz
    const __m256d t2 = _mm256_unpacklo_pd(third, fourth);
    const __m256d t3 = _mm256_unpackhi_pd(third, fourth);
    __m128i pixels;
    if (__builtin_expect(
            !detail::normalQuadPixels(_mm256_permute2f128_pd(t1, t3, 0x20), _mm256_permute2f128_pd(t0, t2, 0x31),
                                      _mm256_permute2f128_pd(t1, t3, 0x31), pixels),
            0)) {
        drawOneByOne(image, g);
        return;
    }
    _mm_storeu_si32(image + offsetOf(first), pixels);
    _mm_storeu_si32(image + offsetOf(second), _mm_shuffle_epi32(pixels, 1));
    _mm_storeu_si32(image + offsetOf(third), _mm_shuffle_epi32(pixels, 2));
    _mm_storeu_si32(image + offsetOf(fourth), _mm_shuffle_epi32(pixels, 3));
}

// The pixels of the normal scans waiting to be drawn into `image`, from
// `drawn` to `count` - 1 in the batch. A scan draws a group of four after
// each row it gathers while more than kLag wait, so that the square roots
// and divisions of the pixels go on beside the rows' walk (which leaves
// the divider mostly idle) instead of in runs of their own; the rest when
// the batch is full. They are drawn in the order of the scan, so a later
// polygon still covers an earlier one. A bake drawn by one thread uses
// g_waiting; each thread of a bake drawn by several, a NormalScanner's.
}  // namespace

struct NormalScanner::Waiting {
    PixelBatch b;
    int drawn, count;
    unsigned char* image;
};

namespace {

using Waiting = NormalScanner::Waiting;
Waiting g_waiting;  // zero-initialised
constexpr int kLag = 12;

// Draws the whole groups of four of the waiting pixels from `drawn` to
// `next` and moves the rest to the front of the batch; returns the place
// after them.
__attribute__((noinline)) __m256d* drawWholeGroups(unsigned char* image, PixelBatch& b, const __m256d* drawn,
                                                   const __m256d* next)
{
    for (; next - drawn >= 4; drawn += 4) drawGroup(image, drawn);
    __m256d* rest = b.point;
    while (drawn < next) *rest++ = *drawn++;
    return rest;
}

void finishNormalLanes(Waiting& w)
{
    if (w.drawn < w.count) {
        // The last group filled up with the last pixel again (drawn twice,
        // the same bytes).
        PixelBatch& b = w.b;
        const int filled = w.drawn + ((w.count - w.drawn + 3) & ~3);
        for (int i = w.count; i < filled; ++i) b.point[i] = b.point[w.count - 1];
        drawWholeGroups(w.image, b, b.point + w.drawn, b.point + filled);
    }
    w.drawn = w.count = 0;
    w.image = nullptr;
}

// The pixels of a span beyond its first eight (columns > 8), from `point`,
// the ninth; returns the next place in the batch (and all waiting pixels
// drawn but the last few, at its front, when it has filled up).
__attribute__((noinline)) __m256d* gatherLongSpan(unsigned char* image, PixelBatch& b, __m256d*& drawn, __m256d* next,
                                                  int columns, __m256d point, __m256d step)
{
    next += 8;
    for (int left = columns - 8; left > 0; left -= 8) {
        if (next > b.point + PixelBatch::kSize) {
            next = drawWholeGroups(image, b, drawn, next);
            drawn = b.point;
        }
        for (int k = 0; k < 8; ++k) {
            next[k] = point;
            point = _mm256_add_pd(point, step);
        }
        next += left < 8 ? left : 8;
    }
    return next;
}

void scanNormalLanes(const Poly* polygon, const Poly_window* window, Waiting& w)
{
    if (!polyscan::lanes::usable(polygon->vert)) return;
    unsigned char* const image = _currentImage;
    const unsigned width = _currentWidth;
    if (w.count && w.image != image) finishNormalLanes(w);
    w.image = image;
    PixelBatch& b = w.b;
    // The next pixel's place in the batch; past `full` the batch is drawn.
    __m256d* drawn = b.point + w.drawn;
    __m256d* next = b.point + w.count;
    __m256d* const full = b.point + PixelBatch::kSize;
    const __m256d offsetStep = _mm256_setr_pd(4.0, 0.0, 0.0, 0.0);
    polyscan::scanTriangleLanes<13, 3>(
        polygon, *window, [&](int y, int lx, int columns, __m256d point, __m256d step) __attribute__((always_inline)) {
            // Lane 0: 2^52 plus the offset as detail::pixelAt works it out
            // (unsigned 32 bits), and 4 more each pixel.
            const unsigned offset = 4u * (static_cast<unsigned>(lx) + static_cast<unsigned>(y) * width);
            const long long bits = static_cast<long long>(offset | 0x4330000000000000ull);  // 2^52 + offset
            const __m128d at = _mm_castsi128_pd(_mm_cvtsi64_si128(bits));
            point = _mm256_blend_pd(point, _mm256_castpd128_pd256(at), 1);
            step = _mm256_blend_pd(step, offsetStep, 1);
            __m256d p = point;
#pragma GCC unroll 8
            for (int k = 0; k < 8; ++k) {
                next[k] = p;
                if (k < 7) p = _mm256_add_pd(p, step);
            }
            if (__builtin_expect(columns > 8, 0))
                next = gatherLongSpan(image, b, drawn, next, columns, _mm256_add_pd(p, step), step);
            else
                next += columns;
            if (__builtin_expect(next > full, 0)) {
                next = drawWholeGroups(image, b, drawn, next);
                drawn = b.point;
            }
            if (next - drawn > kLag) {
                drawGroup(image, drawn);
                drawn += 4;
            }
        });
    w.drawn = static_cast<int>(drawn - b.point);
    w.count = static_cast<int>(next - b.point);
}

void scanNormalLanes(const Poly* polygon, const Poly_window* window)
{
    scanNormalLanes(polygon, window, g_waiting);
}

#pragma GCC pop_options

#endif

// The scan `Scalar` after the pixels still waiting (for an image that gets
// polygons of more than one attribute).
template <ScanProc Scalar>
void afterWaiting(const Poly* polygon, const Poly_window* window)
{
    finishScans();
    Scalar(polygon, window);
}

// The scan `Scalar`, but triangles of fields First .. First + Count - 1 go
// to `Lanes` where the processor runs it.
template <ScanProc Scalar, int First, int Count, ScanProc Lanes>
void scanFast(const Poly* polygon, const Poly_window* window)
{
    if (polyscan::lanesAvailable() && polyscan::lanesApply<First, Count>(polygon)) {
        Lanes(polygon, window);
    } else {
        finishScans();  // the waiting pixels first: a later polygon covers them
        Scalar(polygon, window);
    }
}

constexpr ScanProc kScalar[kAttributeCount] = {
    scanWith<0x73, detail::positionPixel>, scanNormals, scanWith<0x1E03, detail::colorPixel>,
    scanWith<0x183, detail::uvPixel>,      scanNormals, scanNormals,
};

}  // namespace

void finishScans()
{
#if defined(POLYSCAN_LANES)
    finishNormalLanes(g_waiting);
#endif
}

#if !defined(POLYSCAN_LANES)
struct NormalScanner::Waiting {};
#endif

NormalScanner::NormalScanner() : m_waiting(new Waiting()) {}

NormalScanner::~NormalScanner() = default;

void NormalScanner::finish()
{
#if defined(POLYSCAN_LANES)
    finishNormalLanes(*m_waiting);
#endif
}

// As scanFast for normals, with the scanner's waiting pixels.
void NormalScanner::scan(const Poly* polygon, const Poly_window* window)
{
#if defined(POLYSCAN_LANES)
    if (polyscan::lanesAvailable() && polyscan::lanesApply<13, 3>(polygon)) {
        scanNormalLanes(polygon, window, *m_waiting);
        return;
    }
    finish();
#endif
    kScalar[normal](polygon, window);
}

const ScanProc kScalarScans[kAttributeCount] = {kScalar[0], kScalar[1], kScalar[2], kScalar[3], kScalar[4], kScalar[5]};

#if defined(POLYSCAN_LANES)
// Normals, tangents and binormals with their fields in lanes. (The lanes
// give the other attributes nothing: their pixels cost little next to the
// scan, which is as quick field by field.)
const ScanProc kScans[kAttributeCount] = {
    afterWaiting<kScalar[position]>,
    scanFast<kScalar[normal], 13, 3, scanNormalLanes>,
    afterWaiting<kScalar[color]>,
    afterWaiting<kScalar[uv]>,
    scanFast<kScalar[tangent], 13, 3, scanNormalLanes>,
    scanFast<kScalar[binormal], 13, 3, scanNormalLanes>,
};
#else
const ScanProc kScans[kAttributeCount] = {kScalar[0], kScalar[1], kScalar[2], kScalar[3], kScalar[4], kScalar[5]};
#endif

}  // namespace bake
