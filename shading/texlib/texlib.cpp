// Noise tables and the out-of-line colour functions of the texture utility
// library. See texlib.h.
#include "texlib.h"

#include <cmath>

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
    for (int m = 0; m < 514; ++m)
        detail::paddedGradients[m] = {{__dingbat_g[m][0], __dingbat_g[m][1], __dingbat_g[m][2], 0.0f}};
}

}  // namespace

namespace detail {

Gradient4 paddedGradients[514];

void initOnce()
{
    // A function-local static is initialised exactly once; concurrent callers
    // block until the first one has finished.
    static const bool built = [] {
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
