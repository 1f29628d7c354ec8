// Texture utility library: seeded gradient noise and the small math and colour
// functions that every texture plug-in compiles in.
//
// Every texture plug-in links its own copy (the static library hevra_texlib,
// built with hidden visibility). The tables below are declared hidden as
// well, so two loaded plug-ins never share or interpose each other's tables.
//
// Results are exact to the last bit: each function does its arithmetic in
// single precision except for the steps that are written out in double
// below. Two builds produce identical patterns only when compiled without
// fused multiply-adds (-ffp-contract=off) and without fast-math; keep it so.
//
// Vectors
// -------
// The functions that take or return a point or colour are templates over the
// vector type V. V is any copyable type with public float members x, y and z:
// the host's HFloatVector works as it is, and texlib::Vec3f below is a plain
// stand-in for code (and tests) that does not use the host. No conversion is
// needed at the call. A vector result has the type of the vector argument: it
// is a copy of that argument with x, y and z overwritten. Colours use x, y, z
// for r, g, b; an HSV colour holds (h, s, v) in x, y, z. A braced list such as
// snoise3d({0.5f, 0.5f, 0.5f}) makes a Vec3f.
//
// Thread safety
// -------------
// The noise tables are built on first use, exactly once, behind a one-time
// guard: concurrent first callers wait until the build is complete. After
// that the tables are read-only and every function here may be called from
// any number of threads. The fast path of the guard is one acquire load.
//
// Speed
// -----
// The noise functions are inline. Where SSE2 is available the 3D noise
// interpolates four lattice corners per vector operation, and on processors
// with AVX2 (checked when the tables are built) all eight in one, out of
// line; each lane does the same float operations in the same order as the
// plain form, so the results are the same bit for bit (a test holds the
// forms together).
#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
// The 3D noise has a form for processors with AVX2, chosen when running.
#define TEXLIB_AVX2 1
#endif

// Everything declared here is hidden: each plug-in resolves it to its own copy.
#pragma GCC visibility push(hidden)

namespace texlib {

// Plain three-float vector for callers without the host's vector type.
struct Vec3f {
    float x, y, z;
};

// ---------------------------------------------------------------------------
// Noise tables
// ---------------------------------------------------------------------------

// Non-zero once the tables are complete.
extern std::atomic<int> __dingbat_initialized;
// Entries 0..255: a permutation of 0..255; 256..513 repeat entries 0..257.
extern int __dingbat_p[514];
// Entries 0..255: unit gradients (x, y, z); 256..513 repeat entries 0..257.
extern float __dingbat_g[514][3];

namespace detail {
// The gradient table padded to four floats (x, y, z, 0) for aligned vector
// loads; filled from __dingbat_g by the same build.
struct alignas(16) Gradient4 {
    float v[4];
};
extern Gradient4 paddedGradients[514];
// 16 p[k] for each entry of the permutation table: the byte offset of
// gradient p[k] in paddedGradients; filled by the same build.
extern uint32_t gradientOffsets[514];

// Builds the tables once; every concurrent caller returns only after the
// build is complete.
void initOnce();
}  // namespace detail

// Builds the tables unless they are built already. Every noise function calls
// it before reading a table; calling it again changes nothing.
inline void init()
{
    if (__dingbat_initialized.load(std::memory_order_acquire) == 0) detail::initOnce();
}

// The POSIX 48-bit linear congruential generator (the one behind srand48 and
// lrand48), as a private instance: seeding it touches no process-wide state.
class Rand48 {
public:
    explicit Rand48(long s) { seed(s); }
    // As srand48: the high 32 bits of the state are the seed, the low 16 bits 0x330E.
    void seed(long s)
    {
        x_ = ((static_cast<unsigned long long>(static_cast<unsigned int>(s)) << 16) | 0x330Eu) & kMask;
    }
    // As lrand48: the next state's top 31 bits, a value in 0 .. 2^31 - 1.
    long next()
    {
        x_ = (0x5DEECE66DULL * x_ + 0xBULL) & kMask;
        return static_cast<long>(x_ >> 17);
    }

private:
    static constexpr unsigned long long kMask = (1ULL << 48) - 1;
    unsigned long long x_ = 0;
};

// ---------------------------------------------------------------------------
// Gradient noise
// ---------------------------------------------------------------------------

namespace detail {

// One coordinate's lattice cell: the two lattice indices and the fractions
// towards them.
struct Lattice {
    int b0, b1;
    float r0, r1;
};

// The lattice step truncates toward zero (it does not floor), so a coordinate
// below -256 has a fraction in (-1, 0]. A shifted coordinate that is not a
// number, infinite, or of magnitude 2^31 or more has no int to truncate to;
// it is treated as the lattice point 0 with fraction 0 (float arithmetic
// already gives fraction 0 from 2^24 on, so no other result changes).
inline Lattice lattice(float c)
{
    const float t = c + 256.0f;
    Lattice l;
    if (!(std::fabs(t) < 2147483648.0f)) {
        l.b0 = 0;
        l.b1 = 1;
        l.r0 = 0.0f;
    } else {
        const int n = static_cast<int>(t);
        l.b0 = n & 255;
        l.b1 = (l.b0 + 1) & 255;
        l.r0 = t - static_cast<float>(n);
    }
    l.r1 = l.r0 - 1.0f;
    return l;
}

// The s-curve (3 - 2r) r^2: r^2 in float, the rest in double.
inline float scurve(float r)
{
    return static_cast<float>((3.0 - 2.0 * static_cast<double>(r)) * static_cast<double>(r * r));
}

// The noise's interpolation, (b - a) s + a in float.
inline float nlerp(float s, float a, float b)
{
    return (b - a) * s + a;
}

inline float snoise1(float x)
{
    init();
    const Lattice lx = lattice(x);
    const float u = lx.r0 * __dingbat_g[__dingbat_p[lx.b0]][0];
    const float v = lx.r1 * __dingbat_g[__dingbat_p[lx.b1]][0];
    return nlerp(scurve(lx.r0), u, v);
}

inline float grad2(int q, float rx, float ry)
{
    const float* g = __dingbat_g[q];
    return ry * g[1] + rx * g[0];
}

inline float snoise2(float x, float y)
{
    init();
    const Lattice lx = lattice(x), ly = lattice(y);
    const int i = __dingbat_p[lx.b0], j = __dingbat_p[lx.b1];
    const int b00 = __dingbat_p[i + ly.b0], b10 = __dingbat_p[j + ly.b0];
    const int b01 = __dingbat_p[i + ly.b1], b11 = __dingbat_p[j + ly.b1];
    const float sx = scurve(lx.r0), sy = scurve(ly.r0);
    const float a = nlerp(sx, grad2(b00, lx.r0, ly.r0), grad2(b10, lx.r1, ly.r0));
    const float b = nlerp(sx, grad2(b01, lx.r0, ly.r1), grad2(b11, lx.r1, ly.r1));
    return nlerp(sy, a, b);
}

inline float grad3(int q, float rx, float ry, float rz)
{
    const float* g = __dingbat_g[q];
    return (ry * g[1] + rx * g[0]) + rz * g[2];
}

// The corner interpolation of the 3D noise, written out in the order that
// fixes its result; the SIMD form below computes the same values lane by lane.
inline float snoise3Portable(float x, float y, float z)
{
    const Lattice lx = lattice(x), ly = lattice(y), lz = lattice(z);
    const int i = __dingbat_p[lx.b0], j = __dingbat_p[lx.b1];
    const int b00 = __dingbat_p[i + ly.b0], b10 = __dingbat_p[j + ly.b0];
    const int b01 = __dingbat_p[i + ly.b1], b11 = __dingbat_p[j + ly.b1];
    const float sx = scurve(lx.r0), sy = scurve(ly.r0), sz = scurve(lz.r0);
    const float c =
        nlerp(sy, nlerp(sx, grad3(b00 + lz.b0, lx.r0, ly.r0, lz.r0), grad3(b10 + lz.b0, lx.r1, ly.r0, lz.r0)),
              nlerp(sx, grad3(b01 + lz.b0, lx.r0, ly.r1, lz.r0), grad3(b11 + lz.b0, lx.r1, ly.r1, lz.r0)));
    const float e =
        nlerp(sy, nlerp(sx, grad3(b00 + lz.b1, lx.r0, ly.r0, lz.r1), grad3(b10 + lz.b1, lx.r1, ly.r0, lz.r1)),
              nlerp(sx, grad3(b01 + lz.b1, lx.r0, ly.r1, lz.r1), grad3(b11 + lz.b1, lx.r1, ly.r1, lz.r1)));
    return nlerp(sz, c, e);
}

#if defined(__SSE2__)
// Coordinates without an int lattice cell are rare; keep them off the hot path.
__attribute__((noinline, cold)) inline float snoise3Mended(float x, float y, float z)
{
    return snoise3Portable(x, y, z);
}

// A point's lattice cell as the vector forms read it: the fractions towards
// the lower and the upper lattice points, (x, y, z, -) each, and where the
// gradients of the eight corners lie.
//
// The tables are read without masking the upper lattice index: b1 is
// (b0 + 1) mod 256, and where b0 + 1 is 256 the entries at 256 + k repeat
// those at k, so p[b0 + 1], p[i + b0 + 1] and g[b + b0 + 1] are the entries
// that b1 selects. Lattice indices, table entries and their sums are below
// 514 and taken as addresses (no sign or width conversions between loads),
// and the second level of the permutation is read from gradientOffsets
// (16 p[k], the byte offset of gradient p[k]): a corner's gradient is one
// load from its z plane's row of the padded table.
struct Cell {
    __m128 r0, r1;
    // The row of the lower z plane (the upper one is 16 bytes on) and the
    // offsets in it of the corners 00, 10, 01 and 11 (x index, y index).
    const char* plane0;
    size_t o00, o10, o01, o11;
};

// False when a coordinate has no int lattice cell (snoise3Mended's case).
__attribute__((always_inline)) inline bool cellOf(float x, float y, float z, Cell& cell)
{
    // Lattice steps of the three coordinates at once (fourth lane 256).
    const __m128 t =
        _mm_add_ps(_mm_movelh_ps(_mm_unpacklo_ps(_mm_set_ss(x), _mm_set_ss(y)), _mm_set_ss(z)), _mm_set1_ps(256.0f));
    const __m128i n = _mm_cvttps_epi32(t);
    // The conversion gives 0x80000000 for every value outside the int range
    // and for not a number; -2^31 itself, which fabs(t) < 2^31 also refuses,
    // gives it too.
    if (__builtin_expect(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(n, _mm_set1_epi32(INT32_MIN)))) != 0, 0))
        return false;
    const __m128i b0 = _mm_and_si128(n, _mm_set1_epi32(255));
    cell.r0 = _mm_sub_ps(t, _mm_cvtepi32_ps(n));
    cell.r1 = _mm_sub_ps(cell.r0, _mm_set1_ps(1.0f));
    const size_t bx = static_cast<uint32_t>(_mm_cvtsi128_si32(b0));
    const size_t by = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(b0, _MM_SHUFFLE(1, 1, 1, 1))));
    const size_t bz = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(b0, _MM_SHUFFLE(2, 2, 2, 2))));
    const uint32_t* perm = reinterpret_cast<const uint32_t*>(__dingbat_p);
    const size_t i = perm[bx] + by, j = perm[bx + 1] + by;
    cell.o00 = gradientOffsets[i];
    cell.o10 = gradientOffsets[j];
    cell.o01 = gradientOffsets[i + 1];
    cell.o11 = gradientOffsets[j + 1];
    cell.plane0 = reinterpret_cast<const char*>(paddedGradients + bz);
    return true;
}

inline __m128 loadGradient(const char* row, size_t offset)
{
    return _mm_load_ps(reinterpret_cast<const float*>(row + offset));
}

// The same noise with four corners per SSE operation. Every lane does the
// scalar form's float operations in the scalar form's order (SSE arithmetic
// is IEEE single precision, and nothing is fused), so the result is bit for
// bit that of snoise3Portable.
__attribute__((always_inline)) inline float snoise3Simd(float x, float y, float z)
{
    Cell cell;
    if (!cellOf(x, y, z, cell)) return snoise3Mended(x, y, z);
    const __m128 r0 = cell.r0, r1 = cell.r1;
    // S-curves: r r in float, (3 - 2r) (r r) in double.
    const __m128 rr = _mm_mul_ps(r0, r0);
    auto curve = [](__m128d r, __m128d r2) {
        return _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(3.0), _mm_mul_pd(_mm_set1_pd(2.0), r)), r2);
    };
    const __m128d slo = curve(_mm_cvtps_pd(r0), _mm_cvtps_pd(rr));
    const __m128d shi = curve(_mm_cvtps_pd(_mm_movehl_ps(r0, r0)), _mm_cvtps_pd(_mm_movehl_ps(rr, rr)));
    const __m128 s = _mm_movelh_ps(_mm_cvtpd_ps(slo), _mm_cvtpd_ps(shi));  // sx, sy, sz, -

    const __m128 xy = _mm_unpacklo_ps(r0, r1);  // rx0, rx1, ry0, ry1
    const __m128 rx = _mm_shuffle_ps(xy, xy, _MM_SHUFFLE(1, 0, 1, 0));
    const __m128 ry = _mm_shuffle_ps(xy, xy, _MM_SHUFFLE(3, 3, 2, 2));
    // The four corners of one z plane, in the order 00, 10, 01, 11.
    auto plane = [&](const char* row, __m128 rz) __attribute__((always_inline))
    {
        __m128 gx = loadGradient(row, cell.o00), gy = loadGradient(row, cell.o10);
        __m128 gz = loadGradient(row, cell.o01), gw = loadGradient(row, cell.o11);
        _MM_TRANSPOSE4_PS(gx, gy, gz, gw);
        // (ry gy + rx gx) + rz gz
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ry, gy), _mm_mul_ps(rx, gx)), _mm_mul_ps(rz, gz));
    };
    const __m128 d0 = plane(cell.plane0, _mm_shuffle_ps(r0, r0, _MM_SHUFFLE(2, 2, 2, 2)));
    const __m128 d1 = plane(cell.plane0 + sizeof(Gradient4), _mm_shuffle_ps(r1, r1, _MM_SHUFFLE(2, 2, 2, 2)));
    // Along x: a = corners 00, 01 of both planes, b = corners 10, 11.
    const __m128 a = _mm_shuffle_ps(d0, d1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 b = _mm_shuffle_ps(d0, d1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 u = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(b, a), _mm_shuffle_ps(s, s, 0)), a);
    // Along y: lanes (y0 of plane 0, y0 of plane 1) against (y1, y1).
    const __m128 ya = _mm_shuffle_ps(u, u, _MM_SHUFFLE(2, 2, 2, 0));
    const __m128 yb = _mm_shuffle_ps(u, u, _MM_SHUFFLE(3, 3, 3, 1));
    const __m128 ce = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(yb, ya), _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 1, 1))), ya);
    // Along z, the last lerp.
    const __m128 c = ce;
    const __m128 e = _mm_shuffle_ps(ce, ce, _MM_SHUFFLE(1, 1, 1, 1));
    return _mm_cvtss_f32(_mm_add_ss(_mm_mul_ss(_mm_sub_ss(e, c), _mm_movehl_ps(s, s)), c));
}

#if defined(TEXLIB_AVX2)
// The same noise with all eight corners per AVX operation, compiled for
// processors with AVX2 (without fused multiply-adds, which AVX2 does not
// include): called only where hasAvx2. Bit for bit snoise3Portable, as
// snoise3Simd.
float snoise3Avx2(float x, float y, float z);
// Whether this processor runs snoise3Avx2; set with the tables.
extern bool hasAvx2;
#endif
#endif

// 3D noise on built tables.
__attribute__((always_inline)) inline float snoise3Ready(float x, float y, float z)
{
#if defined(TEXLIB_AVX2)
    if (__builtin_expect(hasAvx2, 1)) return snoise3Avx2(x, y, z);
#endif
#if defined(__SSE2__)
    return snoise3Simd(x, y, z);
#else
    return snoise3Portable(x, y, z);
#endif
}

__attribute__((always_inline)) inline float snoise3(float x, float y, float z)
{
    init();
    return snoise3Ready(x, y, z);
}

// Signed to unsigned: (n + 1) / 2 in double.
inline float unsign(float n)
{
    return static_cast<float>((static_cast<double>(n) + 1.0) * 0.5);
}

// The threshold step, smoothstep(0.2, 0.75, x) with float constants.
inline float threshold(float x)
{
    if (x <= 0.2f) return 0.0f;
    if (x >= 0.75f) return 1.0f;
    return scurve((x - 0.2f) / 0.55f);
}

}  // namespace detail

// Signed gradient noise, about -1..1; 0 at every lattice point.
inline float snoise1d(const float& x)
{
    return detail::snoise1(x);
}
inline float snoise2d(const float& x, const float& y)
{
    return detail::snoise2(x, y);
}
template <class V = Vec3f>
inline float snoise3d(const V& p)
{
    return detail::snoise3(p.x, p.y, p.z);
}

// Unsigned noise, (signed + 1) x 0.5 in double: 0..1, 0.5 at lattice points.
inline float noise1d(const float& x)
{
    return detail::unsign(detail::snoise1(x));
}
inline float noise2d(const float& x, const float& y)
{
    return detail::unsign(detail::snoise2(x, y));
}
template <class V = Vec3f>
inline float noise3d(const V& p)
{
    return detail::unsign(detail::snoise3(p.x, p.y, p.z));
}

// The unsigned noise through the threshold step smoothstep(0.2, 0.75, n).
inline float smoothnoise1d(const float& x)
{
    return detail::threshold(noise1d(x));
}
inline float smoothnoise2d(const float& x, const float& y)
{
    return detail::threshold(noise2d(x, y));
}

// snoise3d(p) faded out as the filter width grows: x (1 - smoothstep(0.2, 0.75, width)).
template <class V = Vec3f>
inline float filteredsnoise3d(const V& p, const float& width)
{
    return detail::snoise3(p.x, p.y, p.z) * (1.0f - detail::threshold(width));
}

// Sum of `octaves` octaves of filtered 3D noise; octave k samples
// p x lacunarity^k with width x lacunarity^k and is weighted by gain^k, the
// powers built by repeated float multiplication. 0 for octaves <= 0.
template <class V = Vec3f>
inline float fractalsnoise3d(const V& p, const float& width, const int& octaves, const float& lacunarity,
                             const float& gain)
{
    init();
    float qx = p.x, qy = p.y, qz = p.z, v = width;
    float sum = 0.0f, amp = 1.0f;
    for (int i = 0; i < octaves;) {
        const float f = detail::threshold(v);
        const float n = detail::snoise3Ready(qx, qy, qz);
        ++i;
        qx *= lacunarity;
        qy *= lacunarity;
        qz *= lacunarity;
        v *= lacunarity;
        sum = sum + (n * (1.0f - f)) * amp;
        amp = amp * gain;
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Scalar steps and mixes
// ---------------------------------------------------------------------------

// Hermite step: 0 for x <= e0; 1 for x >= e1 or e0 == e1; else (3 - 2t) t^2
// with t = (x - e0) / (e1 - e0), t^2 in float and the rest in double.
inline float smoothstep(const float& e0, const float& e1, const float& x)
{
    if (x <= e0) return 0.0f;
    if (x >= e1 || e0 == e1) return 1.0f;
    return detail::scurve((x - e0) / (e1 - e0));
}

// (3 - 2t) t^2: t^2 in float, the rest in double.
inline float scurve(float t)
{
    return detail::scurve(t);
}

// a + (b - a) t, formed as (b - a) t + a.
inline float lerp(const float& a, const float& b, const float& t)
{
    return (b - a) * t + a;
}

inline float sqr(float x)
{
    return x * x;
}

// lo if x <= lo, else hi if x >= hi, else x (the low test first, so lo > hi
// gives lo for x <= lo and hi otherwise).
inline float clampf(const float& x, const float& lo, const float& hi)
{
    if (x <= lo) return lo;
    if (x >= hi) return hi;
    return x;
}

// a for t <= 0, b for t >= 1, else (1 - t) a + t b in double (t b in float).
inline float mixclamped(const float& a, const float& b, const float& t)
{
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    return static_cast<float>((1.0 - static_cast<double>(t)) * static_cast<double>(a) + static_cast<double>(t * b));
}

// mixclamped per component: a for t <= 0, b for t >= 1, else
// t b + a (1 - t) in double (t b in float).
template <class V = Vec3f>
inline V mixclampedvec(const V& a, const V& b, const float& t)
{
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    const double u = 1.0 - static_cast<double>(t);
    V r = a;
    r.x = static_cast<float>(static_cast<double>(t * b.x) + static_cast<double>(a.x) * u);
    r.y = static_cast<float>(static_cast<double>(t * b.y) + static_cast<double>(a.y) * u);
    r.z = static_cast<float>(static_cast<double>(t * b.z) + static_cast<double>(a.z) * u);
    return r;
}

// ---------------------------------------------------------------------------
// Colour and filter helpers
// ---------------------------------------------------------------------------

// Component-wise product.
template <class V = Vec3f>
inline V vecmul(const V& a, const V& b)
{
    V r = a;
    r.x = a.x * b.x;
    r.y = a.y * b.y;
    r.z = a.z * b.z;
    return r;
}

// 0.3 r + 0.59 g + 0.11 b, in double, summed left to right.
template <class V = Vec3f>
inline float luminance(const V& k)
{
    return static_cast<float>(0.3 * static_cast<double>(k.x) + 0.59 * static_cast<double>(k.y) +
                              0.11 * static_cast<double>(k.z));
}

// sqrtf(fsx fsy), or 1e-6 when that is not above 1e-6 (or not a number).
inline float filterwidth(const float& fsx, const float& fsy)
{
    const float w = std::sqrt(fsx * fsy);
    if (static_cast<double>(w) > 1e-6) return w;
    return static_cast<float>(1e-6);
}

// A pulse train that is 0 on the first edge/period of each period and 1 on
// the rest, averaged over a box of the given width centred on x. The width
// must be positive (filterwidth never returns less than 1e-6).
inline float pulsetrain(const float& edge, const float& period, const float& x, const float& width)
{
    const float xn = x / period, w = width / period, e = edge / period;
    const float x0 = xn - w * 0.5f;
    const float x1 = x0 + w;
    // The integral of the train from 0 to t; the max and the sum in double.
    auto integral = [e](float t) {
        const float ft = std::floor(t);
        const double rest = static_cast<double>(t - ft - e);
        return static_cast<float>(static_cast<double>((1.0f - e) * ft) + (rest > 0.0 ? rest : 0.0));
    };
    return (integral(x1) - integral(x0)) / w;
}

namespace detail {
Vec3f rgbtohsv(float r, float g, float b);
Vec3f hsvtorgb(float h, float s, float v);
Vec3f colorbalance(float r, float g, float b, float hueOffset, float saturationOffset, float brightnessOffset);
float ptlinedist(float ax, float ay, float az, float px, float py, float pz);
}  // namespace detail

// RGB to (h, s, v): h in degrees in [0, 360), or -1 when the hue is undefined
// (s == 0); s and v in 0..1 for inputs in 0..1.
template <class V = Vec3f>
inline V rgbtohsv(const V& rgb)
{
    const Vec3f h = detail::rgbtohsv(rgb.x, rgb.y, rgb.z);
    V r = rgb;
    r.x = h.x;
    r.y = h.y;
    r.z = h.z;
    return r;
}

// (h, s, v) to RGB by sextant of the hue. A hue of 360 is 0; a hue that is
// not finite is taken as the last sextant.
template <class V = Vec3f>
inline V hsvtorgb(const V& hsv)
{
    const Vec3f c = detail::hsvtorgb(hsv.x, hsv.y, hsv.z);
    V r = hsv;
    r.x = c.x;
    r.y = c.y;
    r.z = c.z;
    return r;
}

// Colour balance: the colour's hue is turned by hueOffset degrees (an offset
// of 360 or more in size leaves it alone) and its saturation and brightness
// scaled by 1 + offset and limited to 0..1. With all three offsets 0 the
// colour comes back as it is.
template <class V = Vec3f>
inline V colorbalance(const V& k, const float& hueOffset, const float& saturationOffset, const float& brightnessOffset)
{
    if (hueOffset == 0.0f && saturationOffset == 0.0f && brightnessOffset == 0.0f) return k;
    const Vec3f c = detail::colorbalance(k.x, k.y, k.z, hueOffset, saturationOffset, brightnessOffset);
    V r = k;
    r.x = c.x;
    r.y = c.y;
    r.z = c.z;
    return r;
}

// Distance of p from the line through a and the origin. The foot point is
// a + (o - a) ((p - a) . (o - a)) with no division by |a|^2: exact for a of
// unit length, which is how it is meant to be called.
template <class V = Vec3f>
inline float ptlinedist(const V& a, const V& p)
{
    return detail::ptlinedist(a.x, a.y, a.z, p.x, p.y, p.z);
}

}  // namespace texlib

#pragma GCC visibility pop
