// The attribute baker's pixels, tangents, file names and texture script.
#include "bakePixels.h"

#include <hevra/HGlobal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace bake {

// Holds the image of the bake under way and the table of the six attributes, and does the
// attribute baker's work outside the scans. It fills an image with one colour, writes four normal
// pixels at once where the processor has AVX, works out a triangle's tangent frame per corner,
// names the output file and builds the host's texture script. placementOf gives the numbers that
// textureScript writes into the texture's placement. normalPixelQuad may be called only after
// normalQuadsAvailable() has returned true.
unsigned char* _currentImage = nullptr;
unsigned int _currentWidth = 0;

// Tangents and binormals share the normal's mask and procedure, so their bytes are made exactly as
// a normal's are.
const AttributeInfo kAttributes[kAttributeCount] = {
    {"position", 0x73, positionPixelProcessor}, {"normal", 0xE003, normalPixelProcessor},
    {"color", 0x1E03, colorPixelProcessor},     {"uv", 0x183, uvPixelProcessor},
    {"tangent", 0xE003, normalPixelProcessor},  {"binormal", 0xE003, normalPixelProcessor},
};

void fillBackground(unsigned char* pixels, unsigned int width, unsigned int height, const double rgba[4])
{
    // For example, 1.0 gives 255 and 0.5 gives 127.5, which truncates to 127.
    const uint8_t bytes[4] = {lowByte(rgba[0] * 255.0), lowByte(rgba[1] * 255.0), lowByte(rgba[2] * 255.0),
                              lowByte(rgba[3] * 255.0)};
    const size_t size = static_cast<size_t>(width) * height * 4;
    if (size == 0) return;
    // One pixel, then what is filled so far copied after itself: whole
    // blocks at the speed of memory.
    std::memcpy(pixels, bytes, 4);
    // For 3 pixels (12 bytes), 4 bytes are filled, then 4 more are copied (8 filled), then min(8,
    // 4) = 4 (12 filled). Each copy takes at most what is already filled, so source and
    // destination never overlap, as memcpy requires.
    for (size_t filled = 4; filled < size;) {
        const size_t more = std::min(filled, size - filled);
        std::memcpy(pixels + filled, pixels, more);
        filled += more;
    }
}

bool normalQuadsAvailable()
{
#if defined(BAKE_QUADS)
    // The processor is tested once, on the first call; later calls read the saved result.
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
#else
    return false;
#endif
}

namespace detail {

// Compiled for processors with AVX: called only where normalQuadsAvailable().
#if defined(BAKE_QUADS)
__attribute__((target("avx")))
#endif
void normalQuad(unsigned char* p, const Poly_vert& first, const Poly_vert& second, const Poly_vert& third,
                const Poly_vert& fourth)
{
#if defined(BAKE_QUADS)
    // Lane i is pixel i.
    const __m256d nx = _mm256_set_pd(fourth.nx, third.nx, second.nx, first.nx);
    const __m256d ny = _mm256_set_pd(fourth.ny, third.ny, second.ny, first.ny);
    const __m256d nz = _mm256_set_pd(fourth.nz, third.nz, second.nz, first.nz);
    __m128i pixels;
    // If any lane's squared length is not above 1e-20 or is not finite, the four pixels go out as
    // two pairs, and normalPair falls back to single pixels in the same way.
    if (__builtin_expect(normalQuadPixels(nx, ny, nz, pixels), 1)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pixels);
        return;
    }
#endif
    normalPair(p, first, second);
    normalPair(p + 8, third, fourth);
}

}  // namespace detail

void normalPixelQuad(int x, int y, const Poly_vert& first, const Poly_vert& second, const Poly_vert& third,
                     const Poly_vert& fourth)
{
    detail::normalQuad(detail::pixelAt(x, y), first, second, third, fourth);
}

void computeTangents(const HPointArray& P, const HVectorArray& N, const HPointArray& uvs, HVectorArray& tangents,
                     HVectorArray& binormals)
{
    tangents.setLength(3);
    binormals.setLength(3);
    double du[3], dv[3];
    // In (u, v, component) space, A, B and C are the negated cross product of the two edges, so -B
    // / A and -C / A are that component's slopes along u and along v. A is the negated doubled
    // signed uv area of the triangle.
    for (int c = 0; c < 3; ++c) {
        // (position, u, v) differences of corners 0 and 1 from corner 2.
        const double Ec = P[0][c] - P[2][c], Eu = uvs[0].x - uvs[2].x, Ev = uvs[0].y - uvs[2].y;
        const double Fc = P[1][c] - P[2][c], Fu = uvs[1].x - uvs[2].x, Fv = uvs[1].y - uvs[2].y;
        const double A = Ev * Fu - Eu * Fv;
        const double B = Fv * Ec - Ev * Fc;
        const double C = Eu * Fc - Fu * Ec;
        du[c] = -B / A;
        dv[c] = -C / A;
    }
    HVector T = detail::normalised(HVector(du[0], du[1], du[2]));
    const HVector S = detail::normalised(HVector(dv[0], dv[1], dv[2]));
    // T is turned around when the frame (T, S) faces away from the first corner's normal, so the
    // tangents keep to the normal's side.
    if (((T ^ S) * N[0]) < 0) T = -T;
    // At each corner, b = N x T is perpendicular to both, and b x N is T with its part along N
    // removed.
    for (unsigned k = 0; k < 3; ++k) {
        const HVector b = N[k] ^ T;
        tangents[k] = detail::normalised(b ^ N[k]);
        binormals[k] = detail::normalised(b);
    }
}

HString composeFileName(const HString& prefix, bool inFolder, const HString& partialPath, const HString& attributeName,
                        const HString& fileType)
{
    std::string name = prefix.str();
    if (!inFolder) name += '_';
    name += partialPath.str();
    // For example, prefix "out", not in a folder, path "|grp|mesh", attribute "normal" and type
    // "tif" give "out__grp_mesh_normal.tif".
    for (char& c : name) {
        if (c == '|')
            c = '_';
        else if (c == '\\')
            c = '/';
    }
    name += "_" + attributeName.str() + "." + fileType.str();
    return HString(name);
}

Placement placementOf(float umin, float umax, float vmin, float vmax)
{
    Placement p;
    // For example, u from 0.25 to 0.75 gives repeat 2 and offset -0.5. An extent of 0 makes repeat
    // infinite, so the default of 1 and 0 is kept.
    const double repeatU = 1.0 / static_cast<double>(umax - umin);
    const double repeatV = 1.0 / static_cast<double>(vmax - vmin);
    if (std::isfinite(repeatU) && std::isfinite(-umin * repeatU)) {
        p.repeatU = repeatU;
        p.offsetU = -umin * repeatU;
    }
    if (std::isfinite(repeatV) && std::isfinite(-vmin * repeatV)) {
        p.repeatV = repeatV;
        p.offsetV = -vmin * repeatV;
    }
    return p;
}

HString textureScript(const HString& fileName, const HString& meshName, const Placement& placement)
{
    HString s(
        "string $newFileName = `shadingNode -asTexture file`;\n"
        "string $newPlace2D = `shadingNode -asUtility place2dTexture`;\n"
        "defaultNavigation -connectToExisting -source $newPlace2D -destination $newFileName;\n");
    s += "getAttr ($newFileName+\".fileTextureName\");";
    s += "setAttr -type \"string\" ($newFileName+\".fileTextureName\") ";
    s += HGlobal::quoteText(fileName);
    s += ";";
    s += "setAttr ($newPlace2D+\".repeatU\") ";
    s += placement.repeatU;
    s += ";";
    s += "setAttr ($newPlace2D+\".repeatV\") ";
    s += placement.repeatV;
    s += ";";
    s += "setAttr ($newPlace2D+\".offsetU\") ";
    s += placement.offsetU;
    s += ";";
    s += "setAttr ($newPlace2D+\".offsetV\") ";
    s += placement.offsetV;
    s += ";";
    s += "defaultNavigation -connectToExisting -source $newFileName -destination ";
    s += meshName;
    s += " -connectToExisting;";
    return s;
}

}  // namespace bake
