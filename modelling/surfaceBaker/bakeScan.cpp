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

// Normal triangles with nx, ny, nz in lanes (polyScanLanes.h). A triangle's
// pixels are gathered first, then drawn four at a time: the square roots
// and divisions of four pixels go side by side whatever the rows' lengths,
// and no row ends in a branch of its own.
#pragma GCC push_options
#pragma GCC target("avx2")

// The pixels of a triangle waiting to be drawn, in the order of the scan:
// the lanes at each (sx, nx, ny, nz) and its byte offset in the image. A
// span goes in eight at a time whatever its length (those beyond it are
// written over by the next span), so that rows of different lengths take
// the same way.
struct PixelBatch {
    static constexpr int kSize = 256;  // drawn when more are waiting
    __m256d point[kSize + 12];
    alignas(32) unsigned offset[kSize + 12];
};

// One pixel the way of its procedure (detail::normalPixel).
void normalFromLanes(unsigned char* p, __m256d lanes)
{
    double values[4];
    _mm256_storeu_pd(values, lanes);
    Poly_vert v;
    v.nx = values[1], v.ny = values[2], v.nz = values[3];
    detail::normalPixel(p, &v);
}

// The bytes of four pixels (the lanes of first .. fourth) in the 32-bit
// lanes of `pixels`, each operation the one detail::normalPixel does,
// rounded the same way, and the same test as detail::normalPair: when all
// four squared lengths are above 1e-20 and finite, every channel is
// normalised, finite and within [-1, 1] up to rounding, so its byte is the
// truncation of a value in [0, 255). False otherwise.
__attribute__((always_inline)) inline bool normalQuadLanes(__m256d first, __m256d second, __m256d third, __m256d fourth,
                                                           __m128i& pixels)
{
    const __m256d t0 = _mm256_unpacklo_pd(first, second);  // sx sx ny ny
    const __m256d t1 = _mm256_unpackhi_pd(first, second);  // nx nx nz nz
    const __m256d t2 = _mm256_unpacklo_pd(third, fourth);
    const __m256d t3 = _mm256_unpackhi_pd(third, fourth);
    const __m256d nx = _mm256_permute2f128_pd(t1, t3, 0x20);
    const __m256d ny = _mm256_permute2f128_pd(t0, t2, 0x31);
    const __m256d nz = _mm256_permute2f128_pd(t1, t3, 0x31);
    const __m256d sq =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz));
    const __m256d usual = _mm256_and_pd(_mm256_cmp_pd(sq, _mm256_set1_pd(1e-20), _CMP_GT_OQ),
                                        _mm256_cmp_pd(sq, _mm256_set1_pd(HUGE_VAL), _CMP_LT_OQ));
    if (__builtin_expect(_mm256_movemask_pd(usual) != 15, 0)) return false;
    const __m256d len = _mm256_sqrt_pd(sq);
    const __m256d one = _mm256_set1_pd(1.0), factor = _mm256_set1_pd(127.0), half = _mm256_set1_pd(0.5);
    auto bytes = [&](__m256d n) __attribute__((always_inline))
    {
        return _mm256_cvttpd_epi32(
            _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_div_pd(n, len), one), factor), half));
    };
    pixels = detail::packPixels(bytes(nx), bytes(ny), bytes(nz));
    return true;
}

// Draws the waiting pixels 0 .. count - 1 four at a time, the last group
// filled up with the last pixel again (drawn twice, the same bytes).
__attribute__((always_inline)) inline void drawNormals(unsigned char* image, PixelBatch& b, int count)
{
    if (count == 0) return;
    for (int i = count; i < ((count + 3) & ~3); ++i) {
        b.point[i] = b.point[count - 1];
        b.offset[i] = b.offset[count - 1];
    }
    for (int i = 0; i < count; i += 4) {
        __m128i pixels;
        if (normalQuadLanes(b.point[i], b.point[i + 1], b.point[i + 2], b.point[i + 3], pixels)) {
            _mm_storeu_si32(image + b.offset[i], pixels);
            _mm_storeu_si32(image + b.offset[i + 1], _mm_shuffle_epi32(pixels, 1));
            _mm_storeu_si32(image + b.offset[i + 2], _mm_shuffle_epi32(pixels, 2));
            _mm_storeu_si32(image + b.offset[i + 3], _mm_shuffle_epi32(pixels, 3));
        } else {
            for (int k = i; k < i + 4; ++k) normalFromLanes(image + b.offset[k], b.point[k]);
        }
    }
}

// The pixels of the normal scans waiting to be drawn into `image`: the
// scans leave a polygon's last pixels that make no whole group of four
// for the next polygon's to fill up, so that square roots and divisions
// are only spent on pixels drawn. They are drawn in the order of the scan,
// so a later polygon still covers an earlier one. The bake runs on one
// thread: one set of waiting pixels.
struct Waiting {
    PixelBatch b;
    int count = 0;
    unsigned char* image = nullptr;
};

Waiting& waiting()
{
    static Waiting w;
    return w;
}

// Draws the whole groups of four of the `count` waiting pixels and keeps
// the rest first in the batch; returns how many are left.
__attribute__((always_inline)) inline int drawWholeGroups(unsigned char* image, PixelBatch& b, int count)
{
    const int whole = count & ~3;
    drawNormals(image, b, whole);
    for (int i = whole; i < count; ++i) {
        b.point[i - whole] = b.point[i];
        b.offset[i - whole] = b.offset[i];
    }
    return count - whole;
}

void finishNormalLanes()
{
    Waiting& w = waiting();
    if (w.count) drawNormals(w.image, w.b, w.count);
    w.count = 0;
    w.image = nullptr;
}

void scanNormalLanes(const Poly* polygon, const Poly_window* window)
{
    if (!polyscan::coordinatesUsable(polygon)) return;
    unsigned char* const image = _currentImage;
    const unsigned width = _currentWidth;
    Waiting& w = waiting();
    if (w.count && w.image != image) finishNormalLanes();
    w.image = image;
    PixelBatch& b = w.b;
    int count = w.count;
    const __m256i columnOffsets = _mm256_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28);
    polyscan::scanTriangleLanes<13, 3>(
        polygon, *window, [&](int y, int lx, int columns, __m256d point, __m256d step) __attribute__((always_inline)) {
            // Offsets as detail::pixelAt works them out (unsigned 32 bits).
            const unsigned offset = 4u * (static_cast<unsigned>(lx) + static_cast<unsigned>(y) * width);
            __m256i offsets = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(offset)), columnOffsets);
            int left = columns;
            do {
                __m256d* points = b.point + count;
#pragma GCC unroll 8
                for (int k = 0; k < 8; ++k) {
                    points[k] = point;
                    point = _mm256_add_pd(point, step);
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.offset + count), offsets);
                offsets = _mm256_add_epi32(offsets, _mm256_set1_epi32(32));
                count += left < 8 ? left : 8;
                left -= 8;
                if (__builtin_expect(count > PixelBatch::kSize, 0)) count = drawWholeGroups(image, b, count);
            } while (left > 0);
        });
    w.count = drawWholeGroups(image, b, count);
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
    finishNormalLanes();
#endif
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
