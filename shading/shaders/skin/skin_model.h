// Layered-skin reflectance model of the DermalSurface shader, for one colour
// channel: a subsurface term from the tabulated Fourier-Bernstein
// coefficients plus a Gaussian-slope (Beckmann) specular lobe with Fresnel
// reflectance and Smith shadowing. All in double precision; pure functions
// over the constant tables of skin_tables.h. Angles are in radians, in a
// frame whose z axis is the surface normal.
#pragma once

#include "skin/skin_tables.h"

namespace hevra::skin {

// Rows of Fourier orders 0..4, 16 Bernstein coefficients each.
using CoeffBlock = double[kFourierOrders][kPatchCoefficients];

// Grid position of an anisotropy or roughness input x: index i in 0..8 and
// weight f of grid point i + 1. x * 10 is truncated towards zero; from 0.9
// upwards (and for +infinity) i = 8, f = 1. Between -0.1 and 0 the weight is
// negative: linear extrapolation from point 0 through point 1. Below that
// the position is held at -0.1 (i = 0, f = -1), and a value that is not a
// number counts as 0, so no input reads outside the tables.
void skinGridPosition(double x, int& index, double& weight);

// Fills the block with the coefficients for albedo a, anisotropy p and
// roughness q: linear in albedo between the two tables that bracket it
// (extrapolated below 0; albedo 1 and above, or not a number, read the last
// table alone), bilinear in anisotropy and roughness.
void get_Coeff(double (*block)[kPatchCoefficients], double a, double p, double q);

// Sum over beta of (sum over alpha of c[4 beta + alpha] B_alpha(u)) B_beta(v),
// B the cubic Bernstein basis.
double bernsteinPatch(const double* c, double u, double v);

// Sum over m = 0..4 of bernsteinPatch(row m, cos thetaL, cos thetaV) cos(m delta).
double fourierAzimuthSum(const double (*block)[kPatchCoefficients], double thetaL, double thetaV, double delta);

// Unpolarised dielectric Fresnel reflectance for cosine of incidence c and
// index n. c <= 0 gives 1 (as does a zero denominator, the grazing limit).
double fresnelAtCosine(double c, double n);

// Smith shadowing term for slope deviation sigma at polar angle theta.
double smithLambda(double sigma, double theta);

// 1 / (0.5 Lambda(smaller angle) + Lambda(larger angle) + 1).
double shadowingMasking(double sigma, double thetaL, double thetaV);

// Specular reflectance of the Gaussian-slope lobe. A slope deviation below
// 1e-5, or one that is not a number, gives no lobe.
double specularLobe(double sigma, double thetaL, double phiL, double thetaV, double phiV);

// Ambient reflectance: scale * weight * the cosine-weighted quadrature over
// the light cosine of the azimuth-independent term (0 when negative).
double amb_BRDF(double s, double a, double p, double q, double w, double thetaV);

// Reflectance for one light: the subsurface sum (0 when negative) times
// s * wd plus the specular lobe (slope deviation q) times ws.
double compute_BRDF(double s, double a, double p, double q, double wd, double ws, double thetaL, double phiL,
                    double thetaV, double phiV);

// amb_BRDF and compute_BRDF with the block that get_Coeff(block, a, p, q)
// filled: a shading call fills one block per channel and uses it for the
// ambient term and for every light. The results are those of the forms
// above, bit for bit (which are these with their own block).
double amb_BRDF_coeffs(const double (*block)[kPatchCoefficients], double s, double w, double thetaV);
double compute_BRDF_coeffs(const double (*block)[kPatchCoefficients], double s, double q, double wd, double ws,
                           double thetaL, double phiL, double thetaV, double phiV);

// Arc cosine with its argument limited to [-1, 1]: a light cosine computed
// in single precision can exceed 1 for a light along the normal, and acos
// of it is not a number. (For the DermalSurface node's light angle.)
double clampedAcos(double x);

}  // namespace hevra::skin
