/*
 * Evaluates the layered-skin reflectance for one colour channel. get_Coeff fills a block of five
 * Fourier rows of 16 Bernstein coefficients by interpolating the SkinData tables in albedo,
 * anisotropy and roughness. fourierAzimuthSum and amb_BRDF_coeffs evaluate that block over the
 * light and view cosines, and specularLobe adds a Gaussian-slope highlight with Fresnel and Smith
 * shadowing. The block must be filled before either _coeffs function reads it; amb_BRDF and
 * compute_BRDF do both steps on a block of their own.
 */
#include "skin/skin_model.h"

#include <cmath>

namespace hevra::skin {

namespace {

// The eight-digit constants the model was fitted with (not full-precision
// pi and 2 pi), and the square root of 6.2831854 in double precision.
constexpr double kPi8 = 3.1415927;
constexpr double kTwoPi8 = 6.2831854;
constexpr double kSqrtTwoPi8 = 2.5066282931459942;

// The four cubic Bernstein weights sum to 1 for any t; t = 0.5 gives 1/8, 3/8, 3/8, 1/8.
inline double B0(double t)
{
    return (1.0 - t) * (1.0 - t) * (1.0 - t);
}
inline double B1(double t)
{
    return 3.0 * t * ((1.0 - t) * (1.0 - t));
}
inline double B2(double t)
{
    return 3.0 * (t * t) * (1.0 - t);
}
inline double B3(double t)
{
    return t * t * t;
}

inline double at(const SkinTable& table, int h, int j, int m, int c)
{
    return table[h][j][m][c];
}

}  // namespace

void skinGridPosition(double x, int& index, double& weight)
{
    // x = 0.37 gives s = 3.7, index 3 and weight about 0.7; x = 0.95 gives whole 9, held below at
    // index 8 and weight 1, which is grid point 9.
    double s = x * 10.0;
    // Decided in floating point before any conversion to int: not a number
    // counts as 0, and the position never leaves [-1, 9].
    if (std::isnan(s)) s = 0.0;
    if (s < -1.0) s = -1.0;
    const double whole = std::trunc(s);
    // Capping at 8 keeps get_Coeff's reads of index + 1 at most 9.
    if (whole > 8.0) {
        index = 8;
        weight = 1.0;
    } else if (whole < 0.0) {
        // s = -1 exactly: the end of the extrapolation from grid point 0.
        index = 0;
        weight = s;
    } else {
        index = static_cast<int>(whole);
        weight = s - whole;
    }
}

void get_Coeff(double (*block)[kPatchCoefficients], double a, double p, double q)
{
    // k and t start on the last interval with t = 1, so an a that no bound exceeds, including NaN
    // (every comparison false), reads table 6 alone.
    int k = 5;
    double t = 1.0;
    for (int i = 0; i <= 5; ++i) {
        // The first interval whose upper albedo exceeds a is used; an a below SkinAlbedo[0] gives
        // a negative t, extrapolating from table 0.
        if (SkinAlbedo[i + 1] > a) {
            k = i;
            t = (a - SkinAlbedo[i]) / (SkinAlbedo[i + 1] - SkinAlbedo[i]);
            break;
        }
    }

    int j = 0;
    int h = 0;
    double fj = 0.0;
    double fh = 0.0;
    skinGridPosition(p, j, fj);
    skinGridPosition(q, h, fh);

    const SkinTable& lo = *SkinData[k];
    const SkinTable& hi = *SkinData[k + 1];
    for (int m = 0; m < kFourierOrders; ++m) {
        for (int c = 0; c < kPatchCoefficients; ++c) {
            // Bilinear in roughness (h, fh) and anisotropy (j, fj) within each bracketing albedo
            // table, then linear in albedo between them.
            const double rHi = (1.0 - fh) * (fj * at(hi, h, j + 1, m, c) + (1.0 - fj) * at(hi, h, j, m, c)) +
                               fh * (fj * at(hi, h + 1, j + 1, m, c) + (1.0 - fj) * at(hi, h + 1, j, m, c));
            const double rLo = (1.0 - fh) * (fj * at(lo, h, j + 1, m, c) + (1.0 - fj) * at(lo, h, j, m, c)) +
                               fh * (fj * at(lo, h + 1, j + 1, m, c) + (1.0 - fj) * at(lo, h + 1, j, m, c));
            block[m][c] = t * rHi + (1.0 - t) * rLo;
        }
    }
}

double bernsteinPatch(const double* c, double u, double v)
{
    const double bu[4] = {B0(u), B1(u), B2(u), B3(u)};
    const double bv[4] = {B0(v), B1(v), B2(v), B3(v)};
    double sum = 0.0;
    for (int beta = 0; beta < 4; ++beta) {
        double inner = 0.0;
        // Coefficients are grouped by beta: c[4 beta + alpha] multiplies B_alpha(u) B_beta(v).
        for (int alpha = 0; alpha < 4; ++alpha) inner += c[4 * beta + alpha] * bu[alpha];
        sum += inner * bv[beta];
    }
    return sum;
}

double fourierAzimuthSum(const double (*block)[kPatchCoefficients], double thetaL, double thetaV, double delta)
{
    const double u = std::cos(thetaL);
    const double v = std::cos(thetaV);
    double sum = 0.0;
    for (int m = 0; m < kFourierOrders; ++m) sum += bernsteinPatch(block[m], u, v) * std::cos(m * delta);
    return sum;
}

double fresnelAtCosine(double c, double n)
{
    // A negative cosine counts as grazing; there, for n = 1.5, rs = rp = -g / g = -1 and the
    // result is 1.
    if (c < 0.0) c = 0.0;
    const double s = c >= 1.0 ? 0.0 : std::sqrt(1.0 - c * c);
    const double n2 = n * n;
    const double g2 = n2 - s * s;
    if (g2 < 0.0) return 1.0;
    const double g = std::sqrt(g2);
    const double ds = c + g;
    const double dp = n2 * c + g;
    // Grazing incidence on an index of 1 (or a zero index head-on) is 0/0;
    // the reflectance tends to 1 there.
    if (ds == 0.0 || dp == 0.0) return 1.0;
    const double rs = (c - g) / ds;
    const double rp = (n2 * c - g) / dp;
    // Head-on with n = 1.5: rs = -0.5 / 2.5 = -0.2 and rp = 0.75 / 3.75 = 0.2, so the result is
    // 0.04.
    return (rs * rs + rp * rp) * 0.5;
}

double smithLambda(double sigma, double theta)
{
    const double tau = std::tan(std::fabs(theta));
    // The cotangent is capped at 1e5 so that theta = 0 does not divide by zero.
    const double cot = tau < 1e-5 ? 1.0 / 1e-5 : 1.0 / tau;
    return sigma / (kSqrtTwoPi8 * cot) * std::exp(-(cot * cot) / (sigma * sigma)) - 0.5 * std::erfc(cot / sigma);
}

double shadowingMasking(double sigma, double thetaL, double thetaV)
{
    const double thetaMax = thetaL > thetaV ? thetaL : thetaV;
    const double thetaMin = thetaL > thetaV ? thetaV : thetaL;
    // The larger angle's Lambda counts in full and the smaller angle's at half weight.
    return 1.0 / (0.5 * smithLambda(sigma, thetaMin) + (smithLambda(sigma, thetaMax) + 1.0));
}

double specularLobe(double sigma, double thetaL, double phiL, double thetaV, double phiV)
{
    // A roughness that is not a number counts as 0, like the table position.
    if (!(sigma >= 1e-5)) return 0.0;
    const double sL = std::sin(thetaL);
    const double sV = std::sin(thetaV);
    const double cL = std::cos(thetaL);
    const double cV = std::cos(thetaV);
    const double L[3] = {sL * std::cos(phiL), sL * std::sin(phiL), cL};
    const double V[3] = {sV * std::cos(phiV), sV * std::sin(phiV), cV};
    const double h[3] = {L[0] + V[0], L[1] + V[1], L[2] + V[2]};
    const double len = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    // For opposite light and view the half vector has no length, and the normal is used instead.
    double H[3] = {0.0, 0.0, 1.0};
    if (len > 1e-8) {
        H[0] = h[0] / len;
        H[1] = h[1] / len;
        H[2] = h[2] / len;
    }
    const double cosd = L[0] * H[0] + L[1] * H[1] + L[2] * H[2];
    // A light behind the half vector reflects nothing.
    if (cosd <= 0.0) return 0.0;
    const double ch = H[2] < 1.0 ? H[2] : 1.0;
    if (ch < 1e-8) return 0.0;
    const double tau = std::sqrt(1.0 - H[2] * H[2]) / ch;
    const double ts = tau / sigma;
    // A Gaussian in the slope tau, the tangent of the half vector's polar angle: exp(-tau^2 / (2
    // sigma^2)) / (2 pi sigma^2 cos^3).
    const double D = std::exp(-0.5 * (ts * ts)) / (kTwoPi8 * (sigma * sigma) * (ch * ch * ch));
    const double F = fresnelAtCosine(cosd, 1.5);
    const double G = shadowingMasking(sigma, thetaL, thetaV);
    double r = D * F / (4.0 * cosd) * G;
    // Each cosine division is skipped near zero, so a grazing light or view leaves r finite.
    if (cL > 1e-8) r /= cL;
    if (cV > 1e-8) r /= cV;
    return r;
}

double amb_BRDF_coeffs(const double (*block)[kPatchCoefficients], double s, double w, double thetaV)
{
    const double v = std::cos(thetaV);
    double sum = 0.0;
    for (int k = 0; k < kGaussPoints; ++k)
        sum += bernsteinPatch(block[0], Gauss_nodes[k], v) * Gauss_weights[k] * Gauss_nodes[k];
    return s * w * (sum > 0.0 ? sum : 0.0);
}

double compute_BRDF_coeffs(const double (*block)[kPatchCoefficients], double s, double q, double wd, double ws,
                           double thetaL, double phiL, double thetaV, double phiV)
{
    // The azimuth difference is phiV + pi - phiL, so a view at azimuth phiL - pi gives delta 0 and
    // every cos(m delta) equals 1.
    const double sum = fourierAzimuthSum(block, thetaL, thetaV, phiV + kPi8 - phiL);
    const double S = specularLobe(q, thetaL, phiL, thetaV, phiV);
    // A negative sum counts as 0; one that is not a number passes.
    return (sum <= 0.0 ? 0.0 : sum) * s * wd + S * ws;
}

double amb_BRDF(double s, double a, double p, double q, double w, double thetaV)
{
    CoeffBlock block;
    get_Coeff(block, a, p, q);
    return amb_BRDF_coeffs(block, s, w, thetaV);
}

double compute_BRDF(double s, double a, double p, double q, double wd, double ws, double thetaL, double phiL,
                    double thetaV, double phiV)
{
    CoeffBlock block;
    get_Coeff(block, a, p, q);
    return compute_BRDF_coeffs(block, s, q, wd, ws, thetaL, phiL, thetaV, phiV);
}

double clampedAcos(double x)
{
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    return std::acos(x);
}

}  // namespace hevra::skin
