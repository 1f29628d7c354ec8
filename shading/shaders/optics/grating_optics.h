// Optics of a surface with a fine periodic relief (grooves of a compact disc,
// a ruled grating): the red, green and blue light that one light sends
// towards the eye through the relief's diffraction orders and a narrow
// highlight around the mirror direction. Used by the SpectralSheen shader.
//
// Everything is single precision (sinf, cosf, sqrtf) with the truncated
// constants below; the functions are pure and keep nothing between calls.
// Lengths (wavelengths, relief period, width, length, height) are in
// micrometres, except the four highlight wavelengths, which are nanometre
// values used as they are.
#pragma once

namespace hevra::sheen {

// Truncated constants the shader's arithmetic is built on.
constexpr float kPi = 3.141592f;     // not 3.1415927
constexpr float kTwoPi = 6.283184f;  // not 6.2831855
constexpr float kInvPi = 0.31830996f;
constexpr int kRGBRows = 81;
constexpr int kRGBIntervals = 80;

// Rows {wavelength in micrometres, r, g, b} of the CIE 1931 RGB
// colour-matching functions, 0.380 to 0.780 in 0.005 steps.
extern const float RGBdata[kRGBRows][4];

// Highlight sample wavelengths and their weights into red, green and blue.
extern const float kHighlightWavelengths[4];
extern const float kHighlightToRGB[3][4];

// The order range of gratingSpectrum comes from J = u * separation, where
// |u| <= 2 for real directions, so |J| <= 20 within the attribute ranges.
// A connected separation can be anything: J is limited to this many
// micrometres (about 1.35 * 100 orders per light at most), and a J that is
// not a finite number visits no order at all.
constexpr float kMaxOrderSpan = 100.0f;

// sin(x) / (x * pi), with 1/pi for |x| below 1e-8.
float sincOverPi(float x);

// Squared Fourier term of the relief for the phase arguments a (across the
// grooves), b (along them) and h (depth). method 0 is the compact-disc pit
// profile, 1 the ruled grating, anything else makes the term 1.
float FourierT(short method, float a, float b, float h);

// Unpolarised Fresnel reflectance at incidence angle theta for index n.
// Total reflection (n^2 < sin^2 theta) gives 1, and so does the degenerate
// case of a zero index or a zero denominator (a colour channel of 0 seen
// head-on), which is the limit there.
float fresnelAtAngle(float theta, float n);

// Geometric factor of a light (phiL, thetaL) and a view (phiV, thetaV).
// Gives 0 when the cosine of either polar angle is not positive (a refracted
// angle of 90 degrees), where the factor's denominator vanishes.
float lobeGeometry(float phiL, float thetaL, float phiV, float thetaV);

// 0 above 1, (2x - 3) x^2 + 1 otherwise (negative below -0.5).
float highlightFalloff(float x);

// Light that one light sends to the eye. thetaL and thetaV are the refracted
// polar angles of light and view, phiL and phiV their azimuths about the
// relief's axes; cr, cg, cb the shader's colour (which also sets the
// per-channel refractive index, 150 * colour). Results in r, g, b.
void gratingSpectrum(short method, float thetaL, float phiL, float thetaV, float phiV, float height, float width,
                     float length, float separation, float highlight, float cr, float cg, float cb, float& r, float& g,
                     float& b);

}  // namespace hevra::sheen
