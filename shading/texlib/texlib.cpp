// Noise tables and the out-of-line colour functions of the texture utility
// library. See texlib.h.
#include "texlib.h"

#include <cmath>

#if defined(TEXLIB_AVX2)
#include <immintrin.h>
#endif

namespace texlib {

std::atomic<int> __dingbat_initialized{0};
int __dingbat_p[514];
float __dingbat_g[514][3];

namespace {

// The table build: seed 1, then exactly 1023 draws in this order.
void buildTables()
{
    Rand48 rng(1);
    for (int i = 0; i < 256; ++i) {
        __dingbat_p[i] = i;
        float c[3];
        for (float& v : c) v = static_cast<float>(static_cast<int>(rng.next() % 512) - 256) * 0.00390625f;
        const float len = std::sqrt((c[0] * c[0] + c[1] * c[1]) + c[2] * c[2]);
        for (int k = 0; k < 3; ++k) __dingbat_g[i][k] = c[k] / len;
    }
    for (int j = 255; j > 0; --j) {
        const int k = static_cast<int>(rng.next() % 256);
        const int t = __dingbat_p[j];
        __dingbat_p[j] = __dingbat_p[k];
        __dingbat_p[k] = t;
    }
    for (int m = 0; m < 258; ++m) {
        __dingbat_p[256 + m] = __dingbat_p[m];
        for (int k = 0; k < 3; ++k) __dingbat_g[256 + m][k] = __dingbat_g[m][k];
    }
    for (int m = 0; m < 514; ++m) {
        detail::paddedGradients[m] = {{__dingbat_g[m][0], __dingbat_g[m][1], __dingbat_g[m][2], 0.0f}};
        detail::gradientOffsets[m] = static_cast<uint32_t>(__dingbat_p[m]) * sizeof(detail::Gradient4);
    }
}

}  // namespace

namespace detail {

Gradient4 paddedGradients[514];
uint32_t gradientOffsets[514];

#if defined(TEXLIB_AVX2)
bool hasAvx2 = false;

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {
// Gradients `low` and `high` of a row in the low and the high half.
inline __m256 gradientPair(const char* row, size_t low, size_t high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(loadGradient(row, low)), loadGradient(row, high), 1);
}
}  // namespace

float snoise3Avx2(float x, float y, float z)
{
    Cell cell;
    if (!cellOf(x, y, z, cell)) return snoise3Mended(x, y, z);
    const __m128 r0 = cell.r0, r1 = cell.r1;
    // S-curves: r r in float, (3 - 2r) (r r) in double, four lanes at once.
    const __m256d r = _mm256_cvtps_pd(r0);
    const __m128 s =
        _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(3.0), _mm256_mul_pd(_mm256_set1_pd(2.0), r)),
                                      _mm256_cvtps_pd(_mm_mul_ps(r0, r0))));

    // The eight corners: the lower x in the low half, the upper x in the
    // high half, each half in the order (y0 z0, y1 z0, y0 z1, y1 z1).
    const char* row0 = cell.plane0;
    const char* row1 = row0 + sizeof(Gradient4);
    const __m256 a = gradientPair(row0, cell.o00, cell.o10), b = gradientPair(row0, cell.o01, cell.o11);
    const __m256 c = gradientPair(row1, cell.o00, cell.o10), d = gradientPair(row1, cell.o01, cell.o11);
    const __m256 ab = _mm256_unpacklo_ps(a, b), cd = _mm256_unpacklo_ps(c, d);
    const __m256 gx = _mm256_shuffle_ps(ab, cd, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 gy = _mm256_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 gz = _mm256_shuffle_ps(_mm256_unpackhi_ps(a, b), _mm256_unpackhi_ps(c, d), _MM_SHUFFLE(1, 0, 1, 0));
    // The fractions lane by lane: from (rx0, rx1, ry0, ry1) and (rz0, rz1, -, -).
    const __m256 xy = _mm256_castps128_ps256(_mm_unpacklo_ps(r0, r1));
    const __m256 zz = _mm256_castps128_ps256(_mm_unpackhi_ps(r0, r1));
    const __m256 rx = _mm256_permutevar8x32_ps(xy, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    const __m256 ry = _mm256_permutevar8x32_ps(xy, _mm256_setr_epi32(2, 3, 2, 3, 2, 3, 2, 3));
    const __m256 rz = _mm256_permutevar8x32_ps(zz, _mm256_setr_epi32(0, 0, 1, 1, 0, 0, 1, 1));
    // (ry gy + rx gx) + rz gz
    const __m256 dots =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(ry, gy), _mm256_mul_ps(rx, gx)), _mm256_mul_ps(rz, gz));
    // Along x: the lower x corners against the upper ones.
    const __m128 lo = _mm256_castps256_ps128(dots), hi = _mm256_extractf128_ps(dots, 1);
    const __m128 u = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(hi, lo), _mm_shuffle_ps(s, s, 0)), lo);
    // Along y: lanes (y0 z0, y0 z1) against (y1 z0, y1 z1).
    const __m128 ya = _mm_shuffle_ps(u, u, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 yb = _mm_shuffle_ps(u, u, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 ce = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(yb, ya), _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 1, 1, 1))), ya);
    // Along z, the last lerp.
    const __m128 e = _mm_movehdup_ps(ce);
    return _mm_cvtss_f32(_mm_add_ss(_mm_mul_ss(_mm_sub_ss(e, ce), _mm_movehl_ps(s, s)), ce));
}

#pragma GCC pop_options
#endif

void initOnce()
{
    // A function-local static is initialised exactly once; concurrent callers
    // block until the first one has finished.
    static const bool built = [] {
#if defined(TEXLIB_AVX2)
        __builtin_cpu_init();
        hasAvx2 = __builtin_cpu_supports("avx2");
#endif
        buildTables();
        __dingbat_initialized.store(1, std::memory_order_release);
        return true;
    }();
    (void)built;
}

Vec3f rgbtohsv(float r, float g, float b)
{
    float mx = r, mn = r;
    if (g > mx) mx = g;
    if (b > mx) mx = b;
    if (g < mn) mn = g;
    if (b < mn) mn = b;
    float h = -1.0f, s = 0.0f;
    const float v = mx;
    if (mx != 0.0f) {
        const float d = mx - mn;
        s = d / mx;
        if (s != 0.0f) {
            const float rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
            if (r == mx)
                h = bc - gc;
            else if (g == mx)
                h = static_cast<float>(static_cast<double>(rc) + 2.0 - static_cast<double>(bc));
            else
                h = static_cast<float>(static_cast<double>(gc) + 4.0 - static_cast<double>(rc));
            h = h * 60.0f;
            if (h < 0.0f) h = h + 360.0f;
        }
    }
    return {h, s, v};
}

Vec3f hsvtorgb(float h, float s, float v)
{
    if (s == 0.0f && h < 0.0f) return {v, v, v};
    if (h == 360.0f) h = 0.0f;
    h = h / 60.0f;
    // floorf(h) as an int picks the sextant. Only 0..5 select a case of their
    // own; every other value, a hue that is not finite included (which has no
    // int), takes the last case. For every hue with an int sextant,
    // h - floorf(h) equals h - float(int(floorf(h))).
    const float fh = std::floor(h);
    const int i = (fh >= 0.0f && fh < 6.0f) ? static_cast<int>(fh) : -1;
    const float f = h - fh;
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - s * (1.0f - f)) * v;
    switch (i) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

Vec3f colorbalance(float r, float g, float b, float hueOffset, float saturationOffset, float brightnessOffset)
{
    Vec3f hsv = rgbtohsv(r, g, b);
    if (hueOffset != 0.0f && static_cast<float>(std::fabs(static_cast<double>(hueOffset))) < 360.0f) {
        hsv.x = hueOffset + hsv.x;
        if (hsv.x < 0.0f) hsv.x = hsv.x + 360.0f;
        hsv.x = std::fmod(hsv.x, 360.0f);
    }
    if (saturationOffset != 0.0f) {
        hsv.y = (saturationOffset + 1.0f) * hsv.y;
        if (hsv.y <= 0.0f)
            hsv.y = 0.0f;
        else if (hsv.y >= 1.0f)
            hsv.y = 1.0f;
    }
    if (brightnessOffset != 0.0f) {
        hsv.z = (brightnessOffset + 1.0f) * hsv.z;
        if (hsv.z <= 0.0f)
            hsv.z = 0.0f;
        else if (hsv.z >= 1.0f)
            hsv.z = 1.0f;
    }
    return hsvtorgb(hsv.x, hsv.y, hsv.z);
}

float ptlinedist(float ax, float ay, float az, float px, float py, float pz)
{
    if (px == ax && py == ay && pz == az) return 0.0f;
    if (px == 0.0f && py == 0.0f && pz == 0.0f) return 0.0f;
    // Direction p - a and the line direction o - a (o the origin).
    const float dx = px - ax, dy = py - ay, dz = pz - az;
    const float ox = 0.0f - ax, oy = 0.0f - ay, oz = 0.0f - az;
    const float k = (dy * oy + ox * dx) + dz * oz;
    const float qx = ax + ox * k, qy = ay + oy * k, qz = az + oz * k;
    if (px == qx && py == qy && pz == qz) return 0.0f;
    const float ex = qx - px, ey = qy - py, ez = qz - pz;
    return std::sqrt((ey * ey + ex * ex) + ez * ez);
}

}  // namespace detail
}  // namespace texlib
