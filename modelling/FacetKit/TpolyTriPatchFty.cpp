/*
 * Replaces the faces of the active group with cubic Bezier triangles, one per triangle of each
 * face. Each patch is built from the triangle's corners, two control points per edge pulled toward
 * the nearer corner's tangent plane, and a centre point pushed away from the centroid by bulge.
 * The patch is sampled on a triangular grid of n + 2 rows and cut into small triangles. The size
 * of the whole result is computed first, refused above kMaxResultElements, and reserved. Per-point
 * colours for each colour set and, when the body follows vertices, the sources of each point are
 * gathered alongside. The colours are copied to the face-vertices at the end. Faces outside the
 * group are not carried into the result.
 */
#include "TpolyTriPatchFty.h"

#include "internal/TresultMesh.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace facetkit {

namespace {

// The colours of a source triangle's corners in one colour set.
struct ColorCorners {
    float rgba[3][4];
    // False when the corner has no colour in that set.
    bool colored[3];
};

// Appends the colour of the patch point of weights u, v, w (of the corners
// 0, 1 and 2): -1 in every channel when a corner of non-zero weight has none.
void addPointColor(std::vector<float>& colors, float u, float v, float w, const ColorCorners& corners)
{
    const float weight[3] = {u, v, w};
    float c[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // A corner of zero weight is skipped, so a missing colour there spoils nothing. With
        // divisions 1, the midpoint of corners 0 and 1 (u = v = 0.5, w = 0) stays coloured even
        // when corner 2 has none.
        if (weight[i] == 0.0f) continue;
        if (!corners.colored[i]) {
            // Four -1 entries mark a point without colour. Returning early keeps exactly four
            // floats per point.
            colors.insert(colors.end(), {-1.0f, -1.0f, -1.0f, -1.0f});
            return;
        }
        for (int k = 0; k < 4; ++k) c[k] += weight[i] * corners.rgba[i][k];
    }
    colors.insert(colors.end(), c, c + 4);
}

}  // namespace

int TpolyTriPatchFty::action(TmidBody* body, const void*)
{
    // Zero or negative divisions return 0 and leave the body's geometry object untouched.
    if (divisions <= 0) return 0;
    const TpolyGroup* group = getActiveGrpName(body, polyGroupFaces);
    if (!group) return -1;
    TpolyGeom& S = *body->geom();
    // Brings triangulation, normals and the other derived data up to date, since the code below
    // reads them.
    S.update(kUpdateAll);

    // Refuse a result too large to hold before making anything.
    const long long n = divisions;
    // Only faces within kMaxFaceSize are counted, the same test the patch loop applies, so the
    // sizes match what is written.
    long long triangles = 0;
    for (int f : group->faces)
        if (S.faceSize(f) <= kMaxFaceSize) triangles += S.triangleNumber(f);
    // Row i of the grid holds i + 1 points for i = 0..n + 1, which gives (n + 2)(n + 3) / 2
    // points. For n = 1 that is 6.
    const long double pointsPer = static_cast<long double>(n + 2) * static_cast<long double>(n + 3) / 2;
    // Upright triangles number (n + 1)(n + 2) / 2. Without hole, the n(n + 1) / 2 inverted ones
    // are added, for (n + 1)^2 in total. For n = 1 that is 3 faces with hole and 4 without.
    const long double facesPer = hole ? static_cast<long double>(n + 1) * static_cast<long double>(n + 2) / 2
                                      : static_cast<long double>(n + 1) * static_cast<long double>(n + 1);
    // Computed in long double, so even divisions of 2147483647 cannot overflow. The -1 comes
    // before anything is allocated, and the body keeps its geometry.
    if (triangles * pointsPer > kMaxResultElements || triangles * facesPer > kMaxResultElements) return -1;

    const size_t points = static_cast<size_t>(triangles * pointsPer);
    // Each upright triangle adds three edges of its own; inverted ones add none.
    const size_t edges = static_cast<size_t>(triangles * 3 * (n + 1) * (n + 2) / 2);
    const size_t faces = static_cast<size_t>(triangles * facesPer);
    std::unique_ptr<TpolyGeom> R =
        TpolyGeom::forResult(points * sizeof(HPoint) + edges * sizeof(TpolyEdge) + faces * (2 + 3 * 3) * sizeof(int));
    FreshTables fresh;
    fresh.reserve(R->vertexBuffer().items(), points);
    fresh.reserve(R->edgeList().items(), edges);
    fresh.reserve(R->faceEdgeList().items(), faces * 3);
    fresh.reserve(R->faceStartList().items(), faces);
    fresh.faultIn();

    // With tangent 1, a = 2/3 and b = 1/3, so E01 lies a third of the way from P0 to P1. Larger
    // tangent values move the edge points toward their own corners.
    const float a = tangent * 0.6666667f;
    const float b = 1.0f - a;
    const Tint32Array& fe = S.faceEdgeList();
    Tint32Array& out = R->faceEdgeList();
    // Colours of the patch points, per colour set: the corners' colours
    // mixed by the point's weights (none where a corner it mixes has none).
    std::vector<std::vector<float>> pointColors(static_cast<size_t>(S.nbColorSet()));
    for (std::vector<float>& c : pointColors) c.reserve(4 * static_cast<size_t>(triangles * pointsPer));
    std::vector<ColorCorners> corners(pointColors.size());
    // Where the patch points come from, while followed: each mixes the
    // corners of its triangle in its shares (u, v, w), those above 0.
    const bool traced = body->followsVertices();
    TvertexSources sources;
    if (traced) {
        sources.offsets.reserve(points + 1);
        sources.from.reserve(3 * points);
        sources.shares.reserve(3 * points);
    }

    TpolyIter it;
    if (it.grpInit(group, polyGroupFaces)) {
        for (; !it.isDone(); it.grpFwd()) {
            const int f = it.face();
            // Corner positions are read into int16_t, so larger faces are skipped here just as
            // they were left out of the count.
            if (S.faceSize(f) > kMaxFaceSize) continue;
            const int offset = S.faceOffset(f);
            const int firstTriangle = S.firstTriangle(f);
            for (int t = 0; t < S.triangleNumber(f); ++t) {
                int16_t c[3];
                // c holds positions within the face's entries, not vertex indices; both the vertex
                // and the normal are looked up through offset + c[i].
                S.getTriangle(firstTriangle + t, c);
                T3dFltPoint P[3];
                T3dFltVector N[3];
                int cornerVertex[3];
                for (int i = 0; i < 3; ++i) {
                    cornerVertex[i] = S.getStartVertex(fe[offset + c[i]]);
                    const HPoint& p = S.vertex(cornerVertex[i]);
                    P[i] = T3dFltPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
                    N[i] = S.normal(S.normalIndex(offset + c[i]));
                }
                T3dFltPoint E01 = P[0] * a + P[1] * b, E10 = P[0] * b + P[1] * a;
                T3dFltPoint E02 = P[0] * a + P[2] * b, E20 = P[0] * b + P[2] * a;
                T3dFltPoint E12 = P[1] * a + P[2] * b, E21 = P[1] * b + P[2] * a;
                // Removes flatness times the part of E - corner along the corner's normal. At
                // flatness 1, E lands in the corner's tangent plane; at 0 it stays on the straight
                // edge, so a flat triangle stays flat.
                auto pull = [&](T3dFltPoint& E, const T3dFltPoint& corner, const T3dFltVector& normal) {
                    E = E - normal * (flatness * (E - corner).dotProduct(normal));
                };
                // Each edge point is pulled toward the corner it lies nearer to, for example E01
                // toward P0.
                pull(E01, P[0], N[0]);
                pull(E10, P[1], N[1]);
                pull(E20, P[2], N[2]);
                pull(E02, P[0], N[0]);
                pull(E21, P[2], N[2]);
                pull(E12, P[1], N[1]);
                // C = V + (M - V) * bulge, where V is the centroid and M the mean of the six edge
                // points. With bulge 1.5 this is M + (M - V) / 2. With bulge 0, C falls back to
                // the centroid.
                const T3dFltPoint V = (P[0] + P[1] + P[2]) * 0.33333334f;
                T3dFltPoint M = E01;
                M += E10;
                M += E02;
                M += E20;
                M += E12;
                M += E21;
                M = M * 0.16666667f;
                const T3dFltPoint C = V + (M - V) * bulge;

                for (size_t set = 0; set < pointColors.size(); ++set)
                    for (int i = 0; i < 3; ++i)
                        corners[set].colored[i] =
                            S.faceVertexColor(static_cast<int>(set), offset + c[i], corners[set].rgba[i]);

                // Every triangle gets its own points and edges; nothing is shared with
                // neighbouring triangles or faces.
                const int first = R->nbVertex();
                const int firstEdge = R->nbEdge();
                const float steps = static_cast<float>(n + 1);
                for (int i = 0; i <= n + 1; ++i) {
                    for (int j = 0; j <= i; ++j) {
                        // u falls from 1 on row 0 (P0) to 0 on the last row (P1 to P2), and j
                        // splits the rest between v and w. For n = 1, row 1 gives u = 0.5 with j =
                        // 0 at the middle of P0 P1 and j = 1 at the middle of P0 P2.
                        const float u = static_cast<float>(n + 1 - i) / steps;
                        // Row 0 has the single point P0, and the test on i avoids 0 / 0 there.
                        const float w = i == 0 ? 0.0f : (static_cast<float>(j) / static_cast<float>(i)) * (1.0f - u);
                        const float v = (1.0f - u) - w;
                        for (size_t set = 0; set < pointColors.size(); ++set)
                            addPointColor(pointColors[set], u, v, w, corners[set]);
                        if (traced) {
                            int mixed[3], count = 0;
                            double share[3];
                            const float weight[3] = {u, v, w};
                            // Only corners of non-zero weight are recorded, so a corner point
                            // comes from exactly one source vertex.
                            for (int k = 0; k < 3; ++k)
                                if (weight[k] != 0.0f) {
                                    mixed[count] = cornerVertex[k];
                                    share[count++] = weight[k];
                                }
                            sources.add(mixed, share, count);
                        }
                        // Cubic Bernstein sum whose weights add up to 1. At u = 1 it gives P0
                        // exactly, and along an edge the C term vanishes.
                        T3dFltPoint B = P[0] * (u * u * u);
                        B += P[1] * (v * v * v);
                        B += P[2] * (w * w * w);
                        B += E01 * (3.0f * u * u * v);
                        B += E10 * (3.0f * u * v * v);
                        B += E02 * (3.0f * u * u * w);
                        B += E20 * (3.0f * u * w * w);
                        B += E12 * (3.0f * v * v * w);
                        B += E21 * (3.0f * v * w * w);
                        B += C * (6.0f * u * v * w);
                        R->appendVertex(B.x, B.y, B.z);
                    }
                }
                for (int r = 0; r <= n; ++r) {
                    for (int k = 0; k <= r; ++k) {
                        // A is point k on row r, and A + s, A + s + 1 are the two points under it
                        // on row r + 1. For r = k = 0 the triangle uses first, first + 1 and first
                        // + 2.
                        const int A = first + r * (r + 1) / 2 + k;
                        const int s = r + 1;
                        const int e0 = R->nbEdge();
                        R->appendEdge(A, A + s, false);
                        R->appendEdge(A + s, A + s + 1, false);
                        R->appendEdge(A + s + 1, A, false);
                        if (!hole && k > 0) {
                            // The inverted triangle left of A walks three existing edges reversed:
                            // e0 (A to A + s), then g, the bottom edge of the upright triangle at
                            // row r - 1, column k - 1 (A - 1 to A), then e0 - 1, the closing edge
                            // of the left neighbour (A + s to A - 1). Each of these edges thus
                            // ends up used once in each direction.
                            const int g = firstEdge + 3 * ((k - 1) + (r - 1) * r / 2) + 1;
                            R->bgnFace();
                            R->bgnLoop();
                            out.addLast(TpolyTopo::reversedEntry(e0));
                            out.addLast(TpolyTopo::reversedEntry(g));
                            out.addLast(TpolyTopo::reversedEntry(e0 - 1));
                            out.last() = TpolyTopo::withLoopEnd(out.last());
                            R->endFace();
                        }
                        R->bgnFace();
                        R->bgnLoop();
                        out.addLast(e0);
                        out.addLast(e0 + 1);
                        out.addLast(e0 + 2);
                        out.last() = TpolyTopo::withLoopEnd(out.last());
                        R->endFace();
                    }
                }
            }
        }
    }
    // Each face-vertex takes the colour of its point.
    for (size_t set = 0; set < pointColors.size(); ++set) {
        TcolorSet& colors = R->colorSet(R->newColorSet(S.colorSet(static_cast<int>(set)).name));
        std::vector<float>& rgba = colors.rgba.items();
        // Gives one colour per face-vertex, taken from the point the entry starts at. Points
        // marked -1 pass those entries on unchanged.
        rgba.resize(4 * static_cast<size_t>(R->nbFaceEdge()));
        for (int i = 0; i < R->nbFaceEdge(); ++i) {
            const float* point = pointColors[set].data() + 4 * static_cast<size_t>(R->getStartVertex(out[i]));
            std::copy(point, point + 4, rgba.begin() + 4 * static_cast<ptrdiff_t>(i));
        }
    }
    // The result's colour sets are made in the source's order, so the current index carries over.
    R->setCurrentColorSet(S.currentColorSet());
    R->markDirty(kUpdateAll);
    // The sources were added one per appended point, in the same order, so they line up with the
    // result's vertices.
    if (traced)
        body->setMidBody(std::move(R), std::move(sources));
    else
        body->setMidBody(std::move(R));
    return 0;
}

}  // namespace facetkit
