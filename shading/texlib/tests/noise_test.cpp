// Noise tables, gradient noise and the fractal sum.
#include "texlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using texlib::Vec3f;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Rand48, DrawsEqualTheProcessWideGenerator)
{
    texlib::Rand48 own(1);
    srand48(1);
    for (int i = 0; i < 1023; ++i) ASSERT_EQ(own.next(), lrand48()) << "draw " << i;
    // Any other seed, too, including one with the high bit set.
    for (long seed : {0L, 12345L, -7L}) {
        texlib::Rand48 r(seed);
        srand48(seed);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(r.next(), lrand48()) << "seed " << seed;
    }
}

TEST(NoiseTables, PermutationGradientsAndCopies)
{
    texlib::init();
    EXPECT_NE(texlib::__dingbat_initialized.load(), 0);
    const int head[8] = {154, 98, 25, 96, 31, 108, 95, 209};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(texlib::__dingbat_p[i], head[i]) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texlib::__dingbat_p[256 + i], head[i]) << i;

    EXPECT_NEAR(texlib::__dingbat_g[0][0], -0.509463f, 5e-7f);
    EXPECT_NEAR(texlib::__dingbat_g[0][1], -0.0609140f, 5e-8f);
    EXPECT_NEAR(texlib::__dingbat_g[0][2], -0.858334f, 5e-7f);

    std::vector<int> seen(256, 0);
    for (int i = 0; i < 256; ++i) {
        const int v = texlib::__dingbat_p[i];
        ASSERT_TRUE(v >= 0 && v < 256);
        ++seen[v];
        const float* g = texlib::__dingbat_g[i];
        const double len = std::sqrt(double(g[0]) * g[0] + double(g[1]) * g[1] + double(g[2]) * g[2]);
        EXPECT_NEAR(len, 1.0, 1e-6) << "gradient " << i;
    }
    for (int v = 0; v < 256; ++v) EXPECT_EQ(seen[v], 1) << v;
    for (int m = 0; m < 258; ++m) {
        EXPECT_EQ(texlib::__dingbat_p[256 + m], texlib::__dingbat_p[m]);
        EXPECT_EQ(std::memcmp(texlib::__dingbat_g[256 + m], texlib::__dingbat_g[m], sizeof(float[3])), 0);
    }
}

TEST(NoiseTables, SecondInitChangesNothing)
{
    texlib::init();
    int p[514];
    float g[514][3];
    std::memcpy(p, texlib::__dingbat_p, sizeof p);
    std::memcpy(g, texlib::__dingbat_g, sizeof g);
    texlib::init();
    texlib::init();
    EXPECT_EQ(std::memcmp(p, texlib::__dingbat_p, sizeof p), 0);
    EXPECT_EQ(std::memcmp(g, texlib::__dingbat_g, sizeof g), 0);
}

TEST(Noise, ZeroAtLatticePoints)
{
    // Integer coordinates, including ones below -256 and far out.
    const Vec3f points[] = {{0, 0, 0},       {1, 2, 3},          {-1, -2, -3},      {255, 256, 257},
                            {-300, 5, 1000}, {-256, -257, -512}, {65536, -65536, 7}};
    const float smooth = texlib::smoothstep(0.2f, 0.75f, 0.5f);
    for (const Vec3f& q : points) {
        SCOPED_TRACE(testing::Message() << q.x << " " << q.y << " " << q.z);
        EXPECT_EQ(texlib::snoise1d(q.x), 0.0f);
        EXPECT_EQ(texlib::snoise2d(q.x, q.y), 0.0f);
        EXPECT_EQ(texlib::snoise3d(q), 0.0f);
        EXPECT_EQ(texlib::noise1d(q.x), 0.5f);
        EXPECT_EQ(texlib::noise2d(q.x, q.y), 0.5f);
        EXPECT_EQ(texlib::noise3d(q), 0.5f);
        EXPECT_EQ(texlib::smoothnoise1d(q.x), smooth);
        EXPECT_EQ(texlib::smoothnoise2d(q.x, q.y), smooth);
    }
    EXPECT_NEAR(smooth, 0.567994f, 5e-7f);
}

// Reference values: near the published six digits, and equal bit for bit to
// the values this build must keep producing.
TEST(Noise, ReferenceValues)
{
    struct Case {
        const char* what;
        float got, published, exact;
    };
    const Case cases[] = {
        {"snoise1d(0.5)", texlib::snoise1d(0.5f), 0.0373110f, 0.0373109877f},
        {"snoise1d(1.25)", texlib::snoise1d(1.25f), 0.211009f, 0.211008936f},
        {"snoise1d(-0.3)", texlib::snoise1d(-0.3f), -0.175859f, -0.175858766f},
        {"snoise2d(0.5, 0.5)", texlib::snoise2d(0.5f, 0.5f), 0.275507f, 0.275507063f},
        {"snoise2d(1.25, 2.5)", texlib::snoise2d(1.25f, 2.5f), 0.139761f, 0.139761448f},
        {"snoise3d(0.5, 0.5, 0.5)", texlib::snoise3d({0.5f, 0.5f, 0.5f}), 0.261756f, 0.26175642f},
        {"snoise3d(1.25, 2.5, -3.75)", texlib::snoise3d({1.25f, 2.5f, -3.75f}), -0.0608409f, -0.0608408973f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.got, c.published, 6e-7f) << c.what;
        EXPECT_TRUE(sameBits(c.got, c.exact)) << c.what << " = " << c.got;
    }
    // Further values of this build, bit for bit (unsigned, thresholded,
    // fractal, below -256).
    const Case more[] = {
        {"noise1d(0.5)", texlib::noise1d(0.5f), 0, 0.518655479f},
        {"noise2d(1.25, 2.5)", texlib::noise2d(1.25f, 2.5f), 0, 0.569880724f},
        {"noise3d(1.25, 2.5, -3.75)", texlib::noise3d(Vec3f{1.25f, 2.5f, -3.75f}), 0, 0.469579548f},
        {"smoothnoise1d(7.3)", texlib::smoothnoise1d(7.3f), 0, 0.459918857f},
        {"smoothnoise2d(1.25, 2.5)", texlib::smoothnoise2d(1.25f, 2.5f), 0, 0.748497784f},
        {"fractal 4 octaves", texlib::fractalsnoise3d(Vec3f{0.3f, 1.7f, -2.2f}, 0.05f, 4, 2.17f, 0.59f), 0,
         -0.345038623f},
        {"fractal 5 octaves, faded", texlib::fractalsnoise3d(Vec3f{0.3f, 1.7f, -2.2f}, 0.5f, 5, 2.13f, 0.65f), 0,
         -0.123489067f},
        {"snoise1d(-256.25)", texlib::snoise1d(-256.25f), 0, -0.399053842f},
        {"snoise3d(-300.3, 1.5, 2.5)", texlib::snoise3d({-300.3f, 1.5f, 2.5f}), 0, -0.0325512737f},
    };
    for (const Case& c : more) EXPECT_TRUE(sameBits(c.got, c.exact)) << c.what << " = " << c.got;
}

// Below -256 the shifted coordinate is negative; truncation keeps it in the
// lattice cell 0 with a fraction in (-1, 0], where flooring would move it to
// cell 255 with a positive fraction.
TEST(Noise, LatticeStepTruncatesBelowMinus256)
{
    texlib::init();
    const int* p = texlib::__dingbat_p;
    const auto g = texlib::__dingbat_g;
    for (float r : {-0.25f, -0.5f, -0.875f}) {
        const float x = -256.0f + r;
        const float u = r * g[p[0]][0], v = (r - 1.0f) * g[p[1]][0];
        const float s = texlib::scurve(r);
        EXPECT_TRUE(sameBits(texlib::snoise1d(x), (v - u) * s + u)) << x;
        const float fu = (r + 1.0f) * g[p[255]][0], fv = r * g[p[0]][0];
        const float fs = texlib::scurve(r + 1.0f);
        EXPECT_NE(texlib::snoise1d(x), (fv - fu) * fs + fu) << x;
    }
}

// A shifted coordinate that is not a number, infinite or of magnitude 2^31 or
// more is taken as lattice point 0 with fraction 0: the same as coordinate 0.
TEST(Noise, NonFiniteAndHugeCoordinates)
{
    const float bad[] = {kNaN,          kInf, -kInf, 2.1e38f, -2.1e38f, 3e9f,
                         2147483520.0f,    // + 256 rounds to 2^31
                         -2147483904.0f};  // + 256 is -2^31
    for (float b : bad) {
        SCOPED_TRACE(testing::Message() << "coordinate " << b);
        // Alone.
        EXPECT_EQ(texlib::snoise1d(b), 0.0f);
        EXPECT_EQ(texlib::snoise2d(b, b), 0.0f);
        EXPECT_EQ(texlib::snoise3d({b, b, b}), 0.0f);
        EXPECT_EQ(texlib::snoise3d({b, kNaN, 1e30f}), 0.0f);
        EXPECT_EQ(texlib::noise3d(Vec3f{b, b, b}), 0.5f);
        // Mixed with fractional coordinates.
        EXPECT_TRUE(sameBits(texlib::snoise2d(b, 0.375f), texlib::snoise2d(0.0f, 0.375f)));
        EXPECT_TRUE(sameBits(texlib::snoise2d(1.625f, b), texlib::snoise2d(1.625f, 0.0f)));
        EXPECT_TRUE(sameBits(texlib::snoise3d({b, 0.5f, 0.25f}), texlib::snoise3d({0.0f, 0.5f, 0.25f})));
        EXPECT_TRUE(sameBits(texlib::snoise3d({0.7f, b, -3.3f}), texlib::snoise3d({0.7f, 0.0f, -3.3f})));
        EXPECT_TRUE(sameBits(texlib::snoise3d({0.7f, 2.2f, b}), texlib::snoise3d({0.7f, 2.2f, 0.0f})));
        EXPECT_NE(texlib::snoise3d({b, 0.5f, 0.25f}), 0.0f);
        EXPECT_TRUE(std::isfinite(texlib::fractalsnoise3d(Vec3f{b, 0.5f, 0.25f}, 0.0f, 6, 2.0f, 0.5f)));
    }
    // Just inside the range the lattice step truncates as usual: 2^31 - 128
    // lies in lattice cell 128 (fraction 0, as from 2^24 on).
    EXPECT_TRUE(
        sameBits(texlib::snoise3d({2147483520.0f - 256.0f, 0.5f, 0.25f}), texlib::snoise3d({128.0f, 0.5f, 0.25f})));
    EXPECT_NE(texlib::snoise3d({128.0f, 0.5f, 0.25f}), texlib::snoise3d({0.0f, 0.5f, 0.25f}));
    EXPECT_TRUE(sameBits(texlib::snoise2d(-2147483648.0f + 128.0f, 0.375f), texlib::snoise2d(128.0f, 0.375f)));
}

// The vector form of the 3D noise gives the plain form's result bit for bit,
// over many cells, below -256, far out and at the mended coordinates.
TEST(Noise, VectorFormMatchesPlainForm)
{
    texlib::init();
    texlib::Rand48 rng(99);
    auto coord = [&] {
        const long r = rng.next();
        switch (r % 5) {
            case 0:
                return static_cast<float>(r % 2000001) * 0.0005f - 500.0f;
            case 1:
                return static_cast<float>(r % 1001) * 0.25f - 125.0f;
            case 2:
                return static_cast<float>(r % 100000) * 1e4f - 5e8f;
            case 3:
                return (r & 64) ? kNaN : 3e9f;
            default:
                return static_cast<float>(r % 65536) / 65536.0f;
        }
    };
    for (int k = 0; k < 20000; ++k) {
        const float x = coord(), y = coord(), z = coord();
        ASSERT_TRUE(sameBits(texlib::snoise3d(Vec3f{x, y, z}), texlib::detail::snoise3Portable(x, y, z)))
            << x << " " << y << " " << z;
    }
}

// Coordinates at the edges of the lattice step: every cell from -260 to 260
// with fractions 0, just above 0, one half and just below 1; around -256,
// where the shifted coordinate changes sign; where floats stop having a
// fraction (2^23, 2^24) and where the lattice step gives up (2^31); zeros
// of both signs, tiny numbers, infinities and not a number.
std::vector<float> edgeCoordinates()
{
    std::vector<float> c;
    const float below1 = std::nextafter(1.0f, 0.0f);
    for (int cell = -260; cell <= 260; ++cell)
        for (float f : {0.0f, 1e-6f, 0.5f, 0.999f, below1}) c.push_back(static_cast<float>(cell) + f);
    for (float v : {-256.0f, -255.0f, -257.0f, 0.0f, 8388608.0f, 16777216.0f, -16777216.0f, 2147483520.0f - 256.0f,
                    -2147483648.0f + 128.0f, 2147483520.0f, -2147483904.0f})
        for (float toward : {-kInf, kInf}) {
            c.push_back(v);
            c.push_back(std::nextafter(v, toward));
            c.push_back(std::nextafter(std::nextafter(v, toward), toward));
        }
    for (float v : {-0.0f, 1e-38f, -1e-38f, 1e-45f, -1e-45f, 3e9f, -3e9f, 3.4e38f, kInf, -kInf, kNaN, -kNaN})
        c.push_back(v);
    return c;
}

// The 3D noise keeps every bit it has: the form this processor runs (and
// the SSE form, where that is another) equals the plain form over the
// lattice's edge coordinates in many combinations of axes and over a
// million random points; and the values of them all hash to what they have
// always hashed to.
TEST(Noise, ThreeDimensionalNoiseKeepsItsBits)
{
    texlib::init();
    unsigned long long hash = 1469598103934665603ull;  // FNV-1a over the result bits
    auto check = [&](float x, float y, float z) {
        const float n = texlib::detail::snoise3Portable(x, y, z);
        const float running = texlib::snoise3d(Vec3f{x, y, z});
#if defined(__SSE2__)
        const float sse = texlib::detail::snoise3Simd(x, y, z);
#else
        const float sse = n;
#endif
        if (!sameBits(running, n) || !sameBits(sse, n)) {
            ADD_FAILURE() << x << " " << y << " " << z << ": " << running << " and " << sse << " for " << n;
            return false;
        }
        uint32_t bits;
        std::memcpy(&bits, &n, sizeof bits);
        for (int k = 0; k < 4; ++k) hash = (hash ^ ((bits >> (8 * k)) & 0xFFu)) * 1099511628211ull;
        return true;
    };
    const std::vector<float> edge = edgeCoordinates();
    const size_t n = edge.size();
    // Each edge coordinate on each axis, against others on the other two.
    for (size_t i = 0; i < n; ++i)
        for (size_t k : {i, (i * 7 + 3) % n, (i * 31 + 11) % n, n - 1 - i})
            for (const size_t other : {(k * 13 + 5) % n, (k * 101 + 17) % n}) {
                const float a = edge[i], b = edge[k], c = edge[other];
                if (!check(a, b, c) || !check(b, a, c) || !check(c, b, a)) return;
            }
    // Random points over many cells, small and large.
    texlib::Rand48 rng(2024);
    for (int k = 0; k < 1000000; ++k) {
        const long r = rng.next();
        const float scale = (r & 1) ? 0.001f : 0.37f;
        auto coord = [&] { return static_cast<float>(rng.next() % 2000001 - 1000000) * scale; };
        const float x = coord(), y = coord(), z = coord();
        if (!check(x, y, z)) return;
    }
    EXPECT_EQ(hash, 0xaf1e74f14f2902f1ull) << std::hex << hash;
}

TEST(Noise, FractalSum)
{
    const Vec3f q{0.3f, 1.7f, -2.2f};
    // No octave, or every octave faded out completely.
    for (int octaves : {0, -1, -100}) EXPECT_EQ(texlib::fractalsnoise3d(q, 0.0f, octaves, 2.0f, 0.5f), 0.0f);
    for (float w : {0.75f, 1.0f, 1e6f}) EXPECT_EQ(texlib::fractalsnoise3d(q, w, 5, 2.0f, 0.5f), 0.0f);

    // w <= 0.2 and lacunarity 1: every octave is the unfaded noise at p.
    const float n = texlib::snoise3d(q);
    EXPECT_TRUE(sameBits(texlib::fractalsnoise3d(q, 0.2f, 1, 1.0f, 0.5f), n));
    EXPECT_TRUE(sameBits(texlib::fractalsnoise3d(q, 0.1f, 3, 1.0f, 0.5f), (n + n * 0.5f) + n * 0.25f));

    // Octave k uses position and width times lacunarity^k (repeated float
    // products) and weight gain^k; the first octave is unscaled.
    const float lac = 2.17f, gain = 0.59f, w = 0.05f;
    float sum = 0.0f, amp = 1.0f, v = w;
    Vec3f s = q;
    for (int k = 0; k < 4; ++k) {
        sum = sum + texlib::filteredsnoise3d(s, v) * amp;
        s = {s.x * lac, s.y * lac, s.z * lac};
        v = v * lac;
        amp = amp * gain;
    }
    EXPECT_TRUE(sameBits(texlib::fractalsnoise3d(q, w, 4, lac, gain), sum));
}

TEST(Noise, FilteredNoiseFades)
{
    const Vec3f q{0.5f, 0.5f, 0.5f};
    const float n = texlib::snoise3d(q);
    EXPECT_EQ(texlib::filteredsnoise3d(q, 0.0f), n);
    EXPECT_EQ(texlib::filteredsnoise3d(q, 0.2f), n);
    EXPECT_EQ(texlib::filteredsnoise3d(q, 0.75f), 0.0f);
    EXPECT_TRUE(sameBits(texlib::filteredsnoise3d(q, 0.5f), n * (1.0f - texlib::smoothstep(0.2f, 0.75f, 0.5f))));
}

}  // namespace
