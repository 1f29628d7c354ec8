// What the attribute baker does without a mesh: the six attributes, the
// image being baked and the pixel procedures that write into it, the bytes
// of a value, tangents of a triangle, the output file name and the texture
// script.
//
// Bytes: every channel byte is the low 8 bits of the value truncated toward
// zero (so 255 * 1.5 = 382.5 gives 382, whose low byte is 126); a value
// that is not finite gives 0, and a normal, tangent or binormal channel
// that is not finite gives 127 (the byte of 0).
//
// Example (bake one triangle of uvs into a 64 x 64 image):
//
//   std::vector<unsigned char> pixels(64 * 64 * 4);
//   bake::fillBackground(pixels.data(), 64, 64, background);
//   bake::ImageScope scope(pixels.data(), 64);
//   Poly p{};  p.n = 3;  p.mask = bake::kAttributes[bake::uv].mask;  ...
//   Poly_window win{0, 0, 64, 64};
//   poly_scan(&p, &win, bake::kAttributes[bake::uv].pixel);
#pragma once

#include "polyScan.h"

#include <hevra/HArrays.h>
#include <hevra/HMath.h>
#include <hevra/HString.h>

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BAKE_QUADS 1  // four lanes of doubles where the processor has AVX
#include <immintrin.h>
#endif

namespace bake {

enum Attribute { position = 0, normal = 1, color = 2, uv = 3, tangent = 4, binormal = 5 };
constexpr int kAttributeCount = 6;

struct AttributeInfo {
    const char* name;       // as -attribute takes it and the file name shows it
    unsigned mask;          // the Poly fields interpolated
    Poly_pixel_proc pixel;  // the pixel procedure
};
extern const AttributeInfo kAttributes[kAttributeCount];

// The image of the bake under way: 4 bytes a pixel (R, G, B, A), rows of
// _currentWidth pixels; pixel (x, y) starts at 4 * (x + y * _currentWidth).
// Only one bake runs at a time.
extern unsigned char* _currentImage;
extern unsigned int _currentWidth;

// Draws the pixels that scans of the image keep waiting (bakeScan.h):
// needed before the image is read while its scope lasts.
void finishScans();

// Sets the image for its lifetime and clears it at the end, drawing the
// pixels still waiting first.
class ImageScope {
public:
    ImageScope(unsigned char* pixels, unsigned int width)
    {
        finishScans();
        _currentWidth = width;
        _currentImage = pixels;
    }
    ~ImageScope()
    {
        finishScans();
        _currentImage = nullptr;
    }
    ImageScope(const ImageScope&) = delete;
    ImageScope& operator=(const ImageScope&) = delete;
};

// The low 8 bits of value truncated toward zero; 0 when it is not finite.
inline uint8_t lowByte(double value);
inline uint8_t lowByte(float value);

// Pixel procedures (Poly_pixel_proc). Defined below, inline: a scan that
// knows its procedure when compiling (polyScanImpl.h) calls it directly.
// position: x, y, z times 255, alpha 255.
inline void positionPixelProcessor(int x, int y, Poly_vert* v);
// uv: u and v times 255, blue 0, alpha 255.
inline void uvPixelProcessor(int x, int y, Poly_vert* v);
// color: r, g, b, a in single precision, each above 1 taken as 1, times 255.
inline void colorPixelProcessor(int x, int y, Poly_vert* v);
// normal (also tangents and binormals): (n + 1) * 127 + 0.5 per channel
// after normalising (when the squared length is above 1e-20), alpha 255.
inline void normalPixelProcessor(int x, int y, Poly_vert* v);
// The normal procedure for pixels (x, y) and (x + 1, y) at once, with the
// same bytes: the square roots and divisions of the two go side by side.
inline void normalPixelPair(int x, int y, const Poly_vert& first, const Poly_vert& second);
// The normal procedure for pixels (x, y) to (x + 3, y) at once, with the
// same bytes, four lanes wide. Only where normalQuadsAvailable().
void normalPixelQuad(int x, int y, const Poly_vert& first, const Poly_vert& second, const Poly_vert& third,
                     const Poly_vert& fourth);
// Whether this processor does four lanes of double precision at once (the
// build itself assumes no more than two).
bool normalQuadsAvailable();

// Every pixel of a width x height RGBA image to the colour (each channel
// the low byte of trunc(c * 255)).
void fillBackground(unsigned char* pixels, unsigned int width, unsigned int height, const double rgba[4]);

// Tangents and binormals at the three corners of a triangle from its
// points, corner normals and uvs (x = u, y = v of the uv points).
void computeTangents(const HPointArray& points, const HVectorArray& normals, const HPointArray& uvs,
                     HVectorArray& tangents, HVectorArray& binormals);

// The file of a mesh's bake: "<folder or prefix_><path with | as _ and \ as
// />_<attribute>.<type>". With `inFolder` the prefix is a folder (ending in
// "/"), otherwise a name prefix followed by "_".
HString composeFileName(const HString& prefix, bool inFolder, const HString& partialPath, const HString& attributeName,
                        const HString& fileType);

// The placement of the uv range [umin, umax] x [vmin, vmax] on the unit
// square: repeat = 1 / extent and offset = -min * repeat per direction;
// repeat 1 and offset 0 where the extent is 0 or not finite.
struct Placement {
    double repeatU = 1, repeatV = 1, offsetU = 0, offsetV = 0;
};
Placement placementOf(float umin, float umax, float vmin, float vmax);

// The host command text that makes a file texture with a 2D placement for
// the baked file and connects it to the mesh's shader. The file name goes
// in quoted (HGlobal::quoteText); `meshName` is a node name.
HString textureScript(const HString& fileName, const HString& meshName, const Placement& placement);

// ---------------------------------------------------------------------------
// The bytes and the pixel procedures

namespace detail {

// Beyond 2^63 every double is a whole multiple of 256: its low byte is 0.
constexpr double kWrapLimit = 9223372036854775808.0;

inline unsigned char* pixelAt(int x, int y)
{
    return _currentImage + 4u * (static_cast<unsigned>(x) + static_cast<unsigned>(y) * _currentWidth);
}

// The byte of a normal channel: 127 for a value that is not finite.
inline uint8_t normalByte(double n)
{
    if (!std::isfinite(n)) return 127;
    return lowByte((n + 1.0) * 127.0 + 0.5);
}

// Normalised when the squared length is above 1e-20; unchanged otherwise.
inline HVector normalised(const HVector& v)
{
    const double sq = (v.x * v.x + v.y * v.y) + v.z * v.z;
    if (!(sq > 1e-20)) return v;
    const double len = std::sqrt(sq);
    return HVector(v.x / len, v.y / len, v.z / len);
}

}  // namespace detail

inline uint8_t lowByte(double value)
{
#if defined(__SSE2__) && defined(__x86_64__)
    // The processor's conversion truncates toward zero and gives
    // 0x8000000000000000 (low byte 0) for a value beyond 64 bits and for
    // not a number: the same bytes without a branch.
    return static_cast<uint8_t>(_mm_cvttsd_si64(_mm_set_sd(value)));
#else
    if (!(std::fabs(value) < detail::kWrapLimit)) return 0;  // also not a number
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(value)) & 0xFFu);
#endif
}

inline uint8_t lowByte(float value)
{
    return lowByte(static_cast<double>(value));
}

namespace detail {

// The pixel procedures' work on the pixel at p. A scan that holds the image
// itself (surfaceBaker.cpp) calls these with the pixel's address: stores of
// bytes may alias anything, so the image pointer and width would otherwise
// be read again for every pixel.
inline void positionPixel(unsigned char* p, const Poly_vert* v)
{
    p[0] = lowByte(v->x * 255.0);
    p[1] = lowByte(v->y * 255.0);
    p[2] = lowByte(v->z * 255.0);
    p[3] = 255;
}

inline void uvPixel(unsigned char* p, const Poly_vert* v)
{
    p[0] = lowByte(v->u * 255.0);
    p[1] = lowByte(v->v * 255.0);
    p[2] = 0;
    p[3] = 255;
}

inline void colorPixel(unsigned char* p, const Poly_vert* v)
{
    const double channels[4] = {v->r, v->g, v->b, v->a};
    for (int c = 0; c < 4; ++c) {
        float f = static_cast<float>(channels[c]);
        if (f > 1.0f) f = 1.0f;
        p[c] = lowByte(f * 255.0f);
    }
}

inline void normalPixel(unsigned char* p, const Poly_vert* v)
{
    const HVector n = normalised(HVector(v->nx, v->ny, v->nz));
    p[0] = normalByte(n.x);
    p[1] = normalByte(n.y);
    p[2] = normalByte(n.z);
    p[3] = 255;
}

// Two pixels one at a time: the pair's way for what is not usual.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
inline void
normalPairOneByOne(unsigned char* p, const Poly_vert& first, const Poly_vert& second)
{
    normalPixel(p, &first);
    normalPixel(p + 4, &second);
}

#if defined(__SSE2__)
// Pixels as they lie in memory from the channels in the 32-bit lanes of r,
// g and b (each taken to its low byte): R in the lowest byte, alpha 255 in
// the highest.
inline __m128i packPixels(__m128i r, __m128i g, __m128i b)
{
    const __m128i low = _mm_set1_epi32(0xFF);
    return _mm_or_si128(
        _mm_or_si128(_mm_and_si128(r, low), _mm_slli_epi32(_mm_and_si128(g, low), 8)),
        _mm_or_si128(_mm_slli_epi32(_mm_and_si128(b, low), 16), _mm_set1_epi32(static_cast<int>(0xFF000000u))));
}
#endif

// The pixels at p and p + 4 (neighbours in a row).
inline void normalPair(unsigned char* p, const Poly_vert& first, const Poly_vert& second)
{
#if defined(__SSE2__)
    // Lane 0 is the first pixel, lane 1 the second; each operation is the
    // one normalPixel does, rounded the same way.
    const __m128d nx = _mm_set_pd(second.nx, first.nx);
    const __m128d ny = _mm_set_pd(second.ny, first.ny);
    const __m128d nz = _mm_set_pd(second.nz, first.nz);
    const __m128d sq = _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, nx), _mm_mul_pd(ny, ny)), _mm_mul_pd(nz, nz));
    // Both squared lengths above 1e-20 and finite: every channel is then
    // normalised, finite and within [-1, 1] up to rounding, so its byte is
    // the truncation of a value in [0, 255). Anything else goes the way of
    // one pixel at a time.
    const __m128d usual = _mm_and_pd(_mm_cmpgt_pd(sq, _mm_set1_pd(1e-20)), _mm_cmplt_pd(sq, _mm_set1_pd(HUGE_VAL)));
    if (__builtin_expect(_mm_movemask_pd(usual) == 3, 1)) {
        const __m128d len = _mm_sqrt_pd(sq);
        const __m128d one = _mm_set1_pd(1.0), factor = _mm_set1_pd(127.0), half = _mm_set1_pd(0.5);
        auto bytes = [&](__m128d n) {
            return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_div_pd(n, len), one), factor), half));
        };
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packPixels(bytes(nx), bytes(ny), bytes(nz)));
        return;
    }
#endif
    normalPairOneByOne(p, first, second);
}

#if defined(BAKE_QUADS)
// The pixels of four normals (lanes 0 to 3 of nx, ny and nz) in the 32-bit
// lanes of `pixels`, each operation the one normalPixel does, rounded the
// same way, and the test of normalPair: when all four squared lengths are
// above 1e-20 and finite, every channel is normalised, finite and within
// [-1, 1] up to rounding, so its byte is the truncation of a value in
// [0, 255) (no other bits to clear). False otherwise (then one pixel at a
// time). For code compiled for AVX, where the processor has it; no fused
// multiply-add (not part of AVX).
__attribute__((target("avx"), always_inline)) inline bool normalQuadPixels(__m256d nx, __m256d ny, __m256d nz,
                                                                           __m128i& pixels)
{
    const __m256d sq =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz));
    const __m256d usual = _mm256_and_pd(_mm256_cmp_pd(sq, _mm256_set1_pd(1e-20), _CMP_GT_OQ),
                                        _mm256_cmp_pd(sq, _mm256_set1_pd(HUGE_VAL), _CMP_LT_OQ));
    if (__builtin_expect(_mm256_movemask_pd(usual) != 15, 0)) return false;
    const __m256d len = _mm256_sqrt_pd(sq);
    const __m256d one = _mm256_set1_pd(1.0), factor = _mm256_set1_pd(127.0), half = _mm256_set1_pd(0.5);
    const __m128i r =
        _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_div_pd(nx, len), one), factor), half));
    const __m128i g =
        _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_div_pd(ny, len), one), factor), half));
    const __m128i b =
        _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_div_pd(nz, len), one), factor), half));
    pixels = _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)),
                          _mm_or_si128(_mm_slli_epi32(b, 16), _mm_set1_epi32(static_cast<int>(0xFF000000u))));
    return true;
}
#endif

// The pixels at p to p + 12 (neighbours in a row); only where
// normalQuadsAvailable().
void normalQuad(unsigned char* p, const Poly_vert& first, const Poly_vert& second, const Poly_vert& third,
                const Poly_vert& fourth);

}  // namespace detail

inline void positionPixelProcessor(int x, int y, Poly_vert* v)
{
    detail::positionPixel(detail::pixelAt(x, y), v);
}

inline void uvPixelProcessor(int x, int y, Poly_vert* v)
{
    detail::uvPixel(detail::pixelAt(x, y), v);
}

inline void colorPixelProcessor(int x, int y, Poly_vert* v)
{
    detail::colorPixel(detail::pixelAt(x, y), v);
}

inline void normalPixelProcessor(int x, int y, Poly_vert* v)
{
    detail::normalPixel(detail::pixelAt(x, y), v);
}

inline void normalPixelPair(int x, int y, const Poly_vert& first, const Poly_vert& second)
{
    detail::normalPair(detail::pixelAt(x, y), first, second);
}

}  // namespace bake
