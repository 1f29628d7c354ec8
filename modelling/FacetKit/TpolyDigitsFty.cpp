/*
 * Builds the mesh for polyDigits: a row of digit cells in the z 0 plane, where every segment,
 * decimal point and comma is one hexagonal face, sheared by slant. TdnpolyDigits::computePlug
 * fills the factory's public settings and calls buildDigits. build takes the lowest numDigits
 * decimal digits of counter and walks the cells left to right, advancing x by a fixed pitch. With
 * a nonzero counterBlurRange, each face carries a transparency as the u of a TranspUV map set: the
 * share of blurred values that leave its segment dark. The first constructor fills tables that
 * every factory shares.
 */
#include "TpolyDigitsFty.h"

#include "internal/TmtCriticalSection.h"

#include <algorithm>
#include <cstdlib>

namespace facetkit {

// Name of the map set that holds the blur transparencies; build creates it only when blurring.
const char* const TpolyDigitsFty::kTranspSet = "TranspUV";

namespace {

// kSegments, the last enumerator, counts the segments and sizes the tables.
enum Segment { bottom, middle, top, lowerLeft, upperLeft, lowerRight, upperRight, kSegments };

// Indexed by digit and then by Segment, with 1 where that digit lights that segment. addDigit,
// addBlurredDigit and the per-segment counts all read it.
const unsigned char kLit[10][kSegments] = {
    {1, 0, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 0, 0, 1}, {1, 1, 1, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1, 1},
    {1, 1, 1, 0, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 0}, {0, 0, 1, 0, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 1},
};

// Shared tables, built once under the critical section.
struct Tables {
    int64_t powers[10] = {};
    // For each segment, how many of the digits 0 to 9 light it; one whole cycle of blurred values
    // adds exactly this much.
    int64_t segmentCount[kSegments] = {};
    bool built = false;
};

// Function-local statics, so the tables and the lock are created on first use.
Tables& tables()
{
    static Tables t;
    return t;
}

TmtCriticalSection& tableSection()
{
    static TmtCriticalSection section;
    return section;
}

}  // namespace

// The first factory fills the shared tables under the lock, so two threads cannot fill them at
// once. Later factories return as soon as they see built.
TpolyDigitsFty::TpolyDigitsFty()
{
    TmtLock lock(tableSection());
    Tables& t = tables();
    if (t.built) return;
    int64_t p = 1;
    for (int i = 0; i < 10; ++i, p *= 10) t.powers[i] = p;
    for (int s = 0; s < kSegments; ++s) {
        t.segmentCount[s] = 0;
        for (int d = 0; d < 10; ++d) t.segmentCount[s] += kLit[d][s];
    }
    t.built = true;
}

std::unique_ptr<TpolyGeom> TpolyDigitsFty::build()
{
    auto mesh = std::make_unique<TpolyGeom>();
    const Tables& tab = tables();
    // The cell count is clamped to 1..10 because digits and powers hold ten entries.
    const int n = std::clamp(numDigits, 1, 10);
    const int dp = dotPosition;
    const int64_t c = counter;
    const int64_t R = counterBlurRange;
    const float th = thickness, ds = digitSpacing, h = heightStretch;
    // Pitch from one cell's start to the next: a unit-wide digit, the thickness of the vertical
    // segments on both sides, and the spacing. For example, thickness 0.1 and digitSpacing 0.1
    // give 1.3.
    const float p = 1.0f + 2.0f * th + ds;

    // The n lowest decimal digits of |c|, most significant first (in 64
    // bits: |c| of the lowest 32-bit integer does not fit in 32).
    const uint64_t magnitude = c < 0 ? static_cast<uint64_t>(-c) : static_cast<uint64_t>(c);
    int digits[10];
    // For example, counter -1234 with three cells gives magnitude 1234 and digits 2, 3, 4.
    for (int i = 0; i < n; ++i)
        digits[i] = static_cast<int>((magnitude / static_cast<uint64_t>(tab.powers[n - 1 - i])) % 10);
    // Any nonzero blur range turns on transparency UVs for every face.
    m_blurred = R != 0;

    // Buffer sizes are reserved as a count of hexagons: seven per cell, plus an allowance for the
    // point, the sign and the commas, then times six. For example, three cells, dotPosition 0, a
    // positive counter and commas on give 21 + 6 + 0 = 27, so 162 entries.
    int64_t room = 7LL * n;
    if (dp <= n) room += 6;
    if (c < 0) room += 6;
    if (displayComma) room += 6LL * std::max(0, (n - 1 - (dp <= n ? dp : 0)) / 3);
    room *= 6;  // six vertices, edges and face-edge entries per hexagon
    mesh->vertexBuffer().buffer(static_cast<int>(room));
    mesh->edgeList().buffer(static_cast<int>(room));
    mesh->faceEdgeList().buffer(static_cast<int>(room));
    mesh->faceStartList().buffer(static_cast<int>(room / 6));
    m_uvSet = -1;
    // The map set is made and sized only when blurring; otherwise m_uvSet stays -1 and no UVs are
    // written.
    if (m_blurred) {
        m_uvSet = mesh->newEmptyMapSet(kTranspSet);
        mesh->setCurrentMapSet(m_uvSet);
        mesh->uvBuffer(static_cast<int>(room), m_uvSet);
        mesh->mapFaceBuffer(static_cast<int>(room), m_uvSet);
    }

    float x = 0.0f;
    // While leading is set, zero digits are skipped as blank cells.
    bool leading = noLeadZero != 0;
    // With leading zeros shown, a negative sign is a middle-height bar in the cell before the
    // first.
    if (!noLeadZero && c < 0) addHorizontalSegment(*mesh, x - p, h, 0.0f);
    // A dotPosition equal to the cell count puts the point before every digit, at x 0. The point
    // and each comma advance x by twice the thickness plus twice the spacing.
    if (dp == n) {
        addDecimalPoint(*mesh, x, 0.0f);
        x += 2.0f * th + 2.0f * ds;
    }
    // Seeding with the counter makes the flicker come out the same each time a given counter value
    // is built.
    if (m_blurred && blurFlicker > 0.0f) srand48(static_cast<long>(c));
    for (int i = 0; i < n; ++i) {
        const int d = digits[i];
        const int r = n - i - 1;
        // The digit at the point's place is never skipped, so a zero stays before the point: with
        // dotPosition 1 and two cells, counter 5 shows 0.5.
        if (d == 0 && leading && r != dp) {
            x += p;
            continue;
        }
        if (leading) {
            // With leading zeros hidden, the sign goes in the cell before the first digit drawn. A
            // negative counter whose cells are all skipped gets no sign.
            if (c < 0) addHorizontalSegment(*mesh, x - p, h, 0.0f);
            leading = false;
        }
        if (m_blurred)
            addBlurredDigit(*mesh, d, R / tab.powers[r], x);
        else
            addDigit(*mesh, d, x);
        x += p;
        // The point follows the digit at place dotPosition. Otherwise a comma follows a place that
        // is a positive multiple of three above the point, or above the ones when there is no
        // point. For example, seven cells with dotPosition 8 give commas after places 6 and 3:
        // 1,234,567.
        if (r == dp) {
            addDecimalPoint(*mesh, x, 0.0f);
            x += 2.0f * th + 2.0f * ds;
        } else if (displayComma && !leading) {
            const int m = r - (dp <= n ? dp : 0);
            if (m > 0 && m % 3 == 0) {
                addComma(*mesh, x, 0.0f);
                x += 2.0f * th + 2.0f * ds;
            }
        }
    }
    return mesh;
}

// Hands the built mesh to body; computePlug calls this once on a fresh factory each time it
// computes.
void TpolyDigitsFty::buildDigits(TmidBody* body)
{
    body->setMidBody(build());
}

// Places segment s of the cell that starts at x, with transparency t. Bars sit at heights 0, h and
// 2h; uprights stand at x and x + 1, each rising h from 0 or from h.
void TpolyDigitsFty::addSegment(TpolyGeom& mesh, int segment, float x, float t)
{
    const float h = heightStretch;
    switch (segment) {
        case bottom:
            addHorizontalSegment(mesh, x, 0.0f, t);
            break;
        case middle:
            addHorizontalSegment(mesh, x, h, t);
            break;
        case top:
            addHorizontalSegment(mesh, x, 2.0f * h, t);
            break;
        case lowerLeft:
            addVerticalSegment(mesh, x, 0.0f, t);
            break;
        case upperLeft:
            addVerticalSegment(mesh, x, h, t);
            break;
        case lowerRight:
            addVerticalSegment(mesh, x + 1.0f, 0.0f, t);
            break;
        default:
            addVerticalSegment(mesh, x + 1.0f, h, t);
            break;
    }
}

// Every lit segment gets t 0, fully opaque.
void TpolyDigitsFty::addDigit(TpolyGeom& mesh, int digit, float x)
{
    for (int s = 0; s < kSegments; ++s)
        if (kLit[digit][s]) addSegment(mesh, s, x, 0.0f);
}

// count[s] ends as the number of the a + 1 values that light s. For example, d 7 and a 13 give one
// whole cycle of 10 values. Then 7 + 3 = 10 runs past 9, so the wrap adds digit 0 and the last
// loop adds 7, 8 and 9: 10 + 1 + 3 = 14 = a + 1 values.
void TpolyDigitsFty::addBlurredDigit(TpolyGeom& mesh, int d, int64_t a, float x)
{
    // The values shown are d, d + 1, ..., d + a modulo 10: a / 10 whole
    // cycles and the rest. In 64 bits: a may be the largest 32-bit integer.
    const Tables& tab = tables();
    int64_t count[kSegments];
    for (int s = 0; s < kSegments; ++s) count[s] = tab.segmentCount[s] * (a / 10);
    int64_t e = d + a % 10;
    if (e >= 10) {
        for (int64_t k = 0; k <= e - 10; ++k)
            for (int s = 0; s < kSegments; ++s) count[s] += kLit[k][s];
        e = 9;
    }
    for (int64_t k = d; k <= e; ++k)
        for (int s = 0; s < kSegments; ++s) count[s] += kLit[k][s];
    const float values = static_cast<float>(a + 1);
    // t is the share of values that leave s dark. A segment lit by every value gets t 0; one lit
    // by none gets t 1 and is dropped by flicker.
    for (int s = 0; s < kSegments; ++s) addSegment(mesh, s, x, 1.0f - static_cast<float>(count[s]) / values);
}

bool TpolyDigitsFty::flicker(float& t) const
{
    if (t > 0.999f) return false;
    if (t > 0.001f && blurFlicker > 0.0f) {
        t += static_cast<float>(2.0 * drand48() - 1.0) * blurFlicker;
        if (t < 0.001f) t = 0.0f;
        if (t > 0.999f) return false;
    }
    return true;
}

// A flat hexagon along x, from x + ss to x + 1 - ss, pointed at both ends and twice the thickness
// tall around y.
void TpolyDigitsFty::addHorizontalSegment(TpolyGeom& mesh, float x, float y, float t)
{
    if (!flicker(t)) return;
    const float th = thickness, ss = segmentSpacing;
    const float corners[6][2] = {{x + ss, y},        {x + ss + th, y + th},        {x + 1.0f - ss - th, y + th},
                                 {x + 1.0f - ss, y}, {x + 1.0f - ss - th, y - th}, {x + ss + th, y - th}};
    addHexagon(mesh, corners, t);
}

// The same shape stood upright: from y + ss to y + h - ss, centred on X.
void TpolyDigitsFty::addVerticalSegment(TpolyGeom& mesh, float X, float y, float t)
{
    if (!flicker(t)) return;
    const float th = thickness, ss = segmentSpacing, h = heightStretch;
    const float corners[6][2] = {{X, y + ss},     {X + th, y + ss + th},     {X + th, y + h - ss - th},
                                 {X, y + h - ss}, {X - th, y + h - ss - th}, {X - th, y + ss + th}};
    addHexagon(mesh, corners, t);
}

// The point and the comma skip flicker and are always added; build passes them t 0.
void TpolyDigitsFty::addDecimalPoint(TpolyGeom& mesh, float x, float t)
{
    const float th = thickness;
    const float corners[6][2] = {{x, -0.02f - th}, {x + th, -0.02f}, {x + th, 0.02f},
                                 {x, 0.02f + th},  {x - th, 0.02f},  {x - th, -0.02f}};
    addHexagon(mesh, corners, t);
}

void TpolyDigitsFty::addComma(TpolyGeom& mesh, float x, float t)
{
    const float th = thickness, h = heightStretch;
    const float corners[6][2] = {{x, -0.2f * h - th}, {x + th, -0.2f * h}, {x + th, 0.0f},
                                 {x, h * th},         {x - th, 0.0f},      {x - th, -0.2f * h}};
    addHexagon(mesh, corners, t);
}

// Slant shears each corner, moving its x by y times slant, so points at y 0 stay put. When
// blurring, every corner gets one UV whose u is t clamped at 0.
void TpolyDigitsFty::addHexagon(TpolyGeom& mesh, const float (*corners)[2], float t)
{
    const int first = mesh.nbVertex();
    for (int k = 0; k < 6; ++k) {
        const float y = corners[k][1];
        mesh.appendVertex(corners[k][0] + y * slant, y, 0.0f);
    }
    if (m_blurred)
        for (int k = 0; k < 6; ++k) mesh.appendUV(std::max(t, 0.0f), 0.0f, m_uvSet);
    closeHexagon(mesh, first);
}

// Six edges join vertices a to a + 5 in a ring, and one face lists those edges in order. UVs are
// appended one per vertex in step with the vertices, so a + k also indexes the corner's UV.
void TpolyDigitsFty::closeHexagon(TpolyGeom& mesh, int a)
{
    const int e0 = mesh.nbEdge();
    for (int k = 0; k < 6; ++k) mesh.appendEdge(a + k, a + (k + 1) % 6, true);
    mesh.bgnFace();
    Tint32Array& entries = mesh.faceEdgeList();
    for (int k = 0; k < 6; ++k) entries.insertElement(e0 + k, entries.length());
    mesh.endLoop();
    mesh.endFace();
    if (m_blurred)
        for (int k = 0; k < 6; ++k) mesh.refUV(a + k, m_uvSet);
}

}  // namespace facetkit
