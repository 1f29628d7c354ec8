/*
 * Computes the colour one light sends to the eye off a periodic relief. gratingSpectrum builds the
 * scattering vector (u, v, w) from the light and view angles. When highlight is positive it adds a
 * four-sample highlight term. It then sums every nonzero diffraction order whose wavelength J / n
 * falls inside the RGBdata table, each weighted by FourierT and an interpolated colour-matching
 * row. Finally it scales each channel by lobeGeometry and a Fresnel factor whose index is 150
 * times that channel's colour.
 */
#include "optics/grating_optics.h"

#include <cmath>

namespace hevra::sheen {

const float kHighlightWavelengths[4] = {456.4f, 490.9f, 557.7f, 631.4f};

const float kHighlightToRGB[3][4] = {
    {0.15507f, -0.477381f, 0.52995f, 1.05578f},
    {1.05578f, -0.158048f, 0.40719f, 0.79508f},
    {0.79508f, -0.0401287f, 1.04403f, 0.0532603f},
};

float sincOverPi(float x)
{
    // The 1e-8 cut avoids 0/0 at x = 0, where the limit of sin(x) / (x pi) is 1/pi.
    if (static_cast<double>(std::fabs(x)) < 1e-8) return kInvPi;
    return sinf(x) / (x * kPi);
}

float FourierT(short method, float a, float b, float h)
{
    // Pit profile: 2 (1 - cos h) times the squared product of the two sinc terms at half phase, so
    // h = 0 gives 0 whatever a and b are.
    if (method == 0) {
        const float d = sincOverPi(a * 0.5f);
        const float e = sincOverPi(b * 0.5f);
        const float de = d * e;
        return ((1.0f - cosf(h)) * 2.0f) * (de * de);
    }
    if (method == 1) {
        // Ruled grating: s2^2 + s1^2 - 2 s1 s2 cos(h/2) is the squared magnitude of two sinc terms
        // offset in phase by h/2, times the squared along-groove term.
        const float s1 = sincOverPi((a + h) * 0.5f);
        const float s2 = sincOverPi(a * 0.5f);
        const float s3 = sincOverPi(b * 0.5f);
        return (s2 * s2 + s1 * s1 - cosf(h * 0.5f) * (2.0f * s1 * s2)) * (s3 * s3);
    }
    return 1.0f;
}

float fresnelAtAngle(float theta, float n)
{
    const float c = cosf(theta);
    const float s = sinf(theta);
    const float n2 = n * n;
    const float q = n2 - s * s;
    // No real transmitted cosine, so all light is reflected.
    if (q < 0.0f) return 1.0f;
    const float t = sqrtf(q);
    const float ds = t + c;
    const float dp = n2 * c + t;
    // A zero index (black colour channel) seen head-on makes rp 0/0; the
    // reflectance tends to 1 there.
    if (n == 0.0f || ds == 0.0f || dp == 0.0f) return 1.0f;
    const float rs = (c - t) / ds;
    const float rp = (n2 * c - t) / dp;
    return (rs * rs + rp * rp) * 0.5f;
}

float lobeGeometry(float phiL, float thetaL, float phiV, float thetaV)
{
    const float cl = cosf(thetaL);
    const float cv = cosf(thetaV);
    // At a refracted angle of 90 degrees the denominator vanishes (and float
    // cos(pi/2) is slightly negative): no light leaves along the surface.
    if (!(cl > 0.0f) || !(cv > 0.0f)) return 0.0f;
    // k is 1 + cos thetaL cos thetaV + sin thetaL sin thetaV cos(phiL - phiV), one plus the dot
    // product of the two directions; both along the normal give k = 2, sum = 2, factor 4 / 4 = 1.
    const float k = (cosf(phiL) * cosf(phiV) + sinf(phiL) * sinf(phiV)) * sinf(thetaL) * sinf(thetaV) + 1.0f + cv * cl;
    const float sum = cl + cv;
    return (k * k) / (cv * cl * (sum * sum));
}

float highlightFalloff(float x)
{
    if (x > 1.0f) return 0.0f;
    return (2.0f * x - 3.0f) * (x * x) + 1.0f;
}

void gratingSpectrum(short method, float thetaL, float phiL, float thetaV, float phiV, float height, float width,
                     float length, float separation, float highlight, float cr, float cg, float cb, float& r, float& g,
                     float& b)
{
    const float lambdaMin = RGBdata[0][0];
    const float lambdaMax = RGBdata[kRGBRows - 1][0];

    const float sinL = sinf(thetaL);
    const float sinV = sinf(thetaV);
    // Minus the sum of the light and view unit vectors; u runs across the grooves and alone sets
    // the order range.
    const float u = -cosf(phiL) * sinL - cosf(phiV) * sinV;
    const float v = -sinf(phiL) * sinL - sinf(phiV) * sinV;
    const float w = -cosf(thetaL) - cosf(thetaV);

    const float G = lobeGeometry(phiL, thetaL, phiV, thetaV);
    // A black channel gives index 0 and so reflectance 1 through the guard in fresnelAtAngle.
    const float Fr = fresnelAtAngle(thetaL, cr * 150.0f);
    const float Fg = fresnelAtAngle(thetaL, cg * 150.0f);
    const float Fb = fresnelAtAngle(thetaL, cb * 150.0f);

    // Order range. A J that is not finite visits no order; a huge one is
    // limited so that the conversion to int is defined and the loop short.
    float J = u * separation;
    const bool ordersDefined = std::isfinite(J);
    if (J > kMaxOrderSpan) J = kMaxOrderSpan;
    if (J < -kMaxOrderSpan) J = -kMaxOrderSpan;
    int nlo = 0;
    int nhi = 0;
    if (ordersDefined) {
        // Orders with J / n inside [lambdaMin, lambdaMax] lie between J / lambdaMax and J /
        // lambdaMin, truncated towards zero and swapped for negative J; J = 1.6 gives nA = int(1.6
        // / 0.38) = 4 and nB = int(1.6 / 0.78) = 2, so n = 2..4, and n = 2 (lambda 0.8) is dropped
        // below.
        const int nA = static_cast<int>(J / lambdaMin);
        const int nB = static_cast<int>(J / lambdaMax);
        nlo = nA < nB ? nA : nB;
        nhi = nA < nB ? nB : nA;
    }

    float R = 0.0f;
    float Gs = 0.0f;
    float B = 0.0f;

    if (highlight > 0.0f) {
        // Mirror direction u = 0 gives 1, u equal to highlight gives 0, and a ratio of 0.5 gives
        // (1 - 3) * 0.25 + 1 = 0.5; ratios above 1 or below -0.5 add nothing.
        const float L = highlightFalloff(u / highlight);
        if (L > 0.0f) {
            float s[4];
            for (int i = 0; i < 4; ++i) {
                const float lambda = kHighlightWavelengths[i];
                const float k = kTwoPi / lambda;
                s[i] = FourierT(method, k * width * u, k * length * v, k * height * w) * L / lambda;
            }
            float sums[3];
            for (int ch = 0; ch < 3; ++ch) {
                // Each channel is a fixed mix of the four samples, clamped at 0 before the orders
                // are added.
                const float* wt = kHighlightToRGB[ch];
                const float sum = wt[0] * s[0] + wt[1] * s[1] + wt[2] * s[2] + wt[3] * s[3];
                sums[ch] = sum > 0.0f ? sum : 0.0f;
            }
            R = sums[0];
            Gs = sums[1];
            B = sums[2];
        }
    }

    for (int n = nlo; n <= nhi; ++n) {
        // n = 0 would divide by zero, so the zeroth order is left to the highlight term.
        if (n == 0) continue;
        const float lambda = J / static_cast<float>(n);
        const float k = kTwoPi / lambda;
        float T = FourierT(method, k * width * u, k * length * v, k * height * w);
        // Position in table intervals: lambda = 0.5025 gives (0.1225 / 0.4) * 80 = 24.5, so rows
        // 24 and 25 with t = 0.5.
        const float p = (lambda - lambdaMin) / (lambdaMax - lambdaMin) * static_cast<float>(kRGBIntervals);
        const int i = static_cast<int>(p);
        // Every wavelength at or above lambdaMax is dropped; i < 0 cannot occur
        // (|n| <= |J| / lambdaMin) and is only a bound on the table read.
        if (i > kRGBIntervals - 1 || i < 0) continue;
        const float t = p - static_cast<float>(i);
        const float* row0 = RGBdata[i];
        const float* row1 = RGBdata[i + 1];
        // Dividing by the interpolated wavelength weights each order by 1/lambda, as the highlight
        // samples are.
        T = T * (1.0f / ((1.0f - t) * row0[0] + t * row1[0]));
        R += ((1.0f - t) * row0[1] + t * row1[1]) * T;
        Gs += ((1.0f - t) * row0[2] + t * row1[2]) * T;
        B += ((1.0f - t) * row0[3] + t * row1[3]) * T;
    }

    // A channel whose summed weights end negative gives 0 rather than a negative colour.
    if (R < 0.0f) R = 0.0f;
    if (Gs < 0.0f) Gs = 0.0f;
    if (B < 0.0f) B = 0.0f;

    r = R * (lambdaMin * G * Fr);
    g = Gs * (lambdaMin * G * Fg);
    b = B * (lambdaMin * G * Fb);
}

}  // namespace hevra::sheen
