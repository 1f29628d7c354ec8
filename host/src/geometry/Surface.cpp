/*
 * Validates, evaluates, searches and tessellates tensor-product spline surfaces. A private
 * Direction views one direction's stored knots as a padded knot vector, finds spans and computes
 * basis functions with two derivatives; the evaluation, sampling and tessellation code all go
 * through it. samples evaluates a 5 x 5 grid over each non-empty patch, and buildTree puts the
 * patch boxes into a binary tree, which prepare caches in m_samples. closestPoint searches that
 * tree for the nearest sample, then refines it by damped Newton steps built on derivativesAt.
 */
#include "geometry/Surface.h"

#include "geometry/Curve.h"
#include "geometry/Mesh.h"

#include <algorithm>
#include <cmath>

namespace hevra::geometry {

namespace {

// One direction of a surface: its knots in the host's convention seen as
// the full vector t(0) ... t(n + p) with the outermost knots implied.
constexpr int kMaxDegree = 15;

// It holds only a pointer into the surface's knot vector, so it must not outlive the surface or a
// change to its knots; n is the point count and p the degree.
struct Direction {
    const double* knots;
    int n, p;

    // Repeats the first and last stored knot. For n = 4, p = 3 and knots 0 0 0 1 1 1, t(0) ...
    // t(7) is 0 0 0 0 1 1 1 1, so lo() = t(3) = 0 and hi() = t(4) = 1, as minU and maxU give.
    double t(int i) const
    {
        if (i <= 0) return knots[0];
        if (i >= n + p) return knots[n + p - 2];
        return knots[i - 1];
    }
    double lo() const { return t(p); }
    double hi() const { return t(n); }
    double clamp(double u) const
    {
        if (!(u >= lo())) return lo();  // also NaN
        return u > hi() ? hi() : u;
    }
    // The span k, p <= k <= n - 1, with t(k) <= u < t(k + 1) (the last
    // non-empty one at the end), as de Boor finds it.
    int span(double u) const
    {
        // Walks forward over every knot not above u, then back over empty spans. With t(2..5) = 0
        // 1 1 2 (n = 5, p = 2), u = 1 reaches k = 4, the span [1, 2], and u = 2 stops there too
        // because k cannot pass n - 1.
        int k = p;
        while (k < n - 1 && t(k + 1) <= u) ++k;
        while (k > p && t(k) == t(k + 1)) --k;
        return k;
    }
    int spans() const
    {
        // Counts the same non-empty spans that samples and tessellate iterate, so knots repeated
        // inside the range add no patch.
        int count = 0;
        for (int k = p; k < n; ++k)
            if (t(k + 1) > t(k)) ++count;
        return count;
    }
    // The non-zero basis functions at u of span k and their first and
    // second derivatives: ders[d][j] for the function of point k - p + j.
    void basis(int k, double u, double ders[3][kMaxDegree + 1]) const;
};

void Direction::basis(int k, double u, double ders[3][kMaxDegree + 1]) const
{
    // ndu keeps the basis functions of degrees 0 to p in its upper triangle and the knot
    // differences right + left in its lower one, which the derivative pass reuses as denominators.
    // A zero difference from repeated knots contributes 0 instead of a division by zero.
    double ndu[kMaxDegree + 1][kMaxDegree + 1], left[kMaxDegree + 1], right[kMaxDegree + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - t(k + 1 - j);
        right[j] = t(k + j) - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j) ders[0][j] = ndu[j][p];
    // The two rows of a alternate, s1 holding the previous order's coefficients and s2 the new
    // ones, as lower-degree functions are combined into derivative d of function r.
    double a[2][kMaxDegree + 1];
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int d = 1; d <= 2; ++d) {
            double value = 0.0;
            const int rk = r - d, pk = p - d;
            // Degree 1 has no second derivative; skipping this case keeps pk = p - d from going
            // negative as an index.
            if (d > p) {
                ders[d][r] = 0.0;
                continue;
            }
            if (r >= d) {
                a[s2][0] = ndu[pk + 1][rk] != 0.0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
                value = a[s2][0] * ndu[rk][pk];
            }
            // j1 and j2 keep rk + j within 0 ... pk, so only functions that exist at degree pk are
            // combined.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = r - 1 <= pk ? d - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = ndu[pk + 1][rk + j] != 0.0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0.0;
                value += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][d] = ndu[pk + 1][r] != 0.0 ? -a[s1][d - 1] / ndu[pk + 1][r] : 0.0;
                value += a[s2][d] * ndu[r][pk];
            }
            ders[d][r] = value;
            std::swap(s1, s2);
        }
    }
    // The sums lack the degree factors: first derivatives are scaled by p and second ones by p(p -
    // 1), e.g. 3 and 6 for a cubic.
    double factor = p;
    for (int d = 1; d <= 2; ++d) {
        for (int j = 0; j <= p; ++j) ders[d][j] *= factor;
        factor *= p - d;
    }
}

Direction dirU(const NurbsSurface& s)
{
    return Direction{s.knotsU.data(), s.numU, s.degreeU};
}
Direction dirV(const NurbsSurface& s)
{
    return Direction{s.knotsV.data(), s.numV, s.degreeV};
}

bool finitePoint(const HPoint& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// For 4 points of degree 3 this requires 6 finite, non-decreasing knots with knots[2] < knots[3].
// The first failure fills error. check has already ensured count > degree, which keeps both range
// indices inside the vector.
bool checkKnots(const std::vector<double>& knots, int count, int degree, const char* dir, std::string& error)
{
    const size_t want = static_cast<size_t>(count) + static_cast<size_t>(degree) - 1;
    if (knots.size() != want) {
        error = std::string("A surface of ") + std::to_string(count) + " points in " + dir + " and degree " +
                std::to_string(degree) + " needs " + std::to_string(want) + " knots in " + dir + "; " +
                std::to_string(knots.size()) + " were given.";
        return false;
    }
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i])) {
            error = std::string("The surface's knots in ") + dir + " must be finite.";
            return false;
        }
        if (i > 0 && knots[i] < knots[i - 1]) {
            error =
                std::string("The surface's knots in ") + dir + " must not decrease (knot " + std::to_string(i) + ").";
            return false;
        }
    }
    if (!(knots[static_cast<size_t>(count) - 1] > knots[static_cast<size_t>(degree) - 1])) {
        error = std::string("The surface's parameter range in ") + dir + " is empty.";
        return false;
    }
    return true;
}

}  // namespace

// The tests run in order (degrees, point counts, finiteness, then knots in u before v), so error
// reports only the first problem; a null error just yields false. The degree cap keeps basis
// inside its fixed kMaxDegree + 1 buffers.
bool NurbsSurface::check(const std::vector<HPoint>& points, int numU, int numV, const std::vector<double>& knotsU,
                         const std::vector<double>& knotsV, int degreeU, int degreeV, std::string* error)
{
    std::string text;
    auto fail = [&](std::string t) {
        if (error) *error = std::move(t);
        return false;
    };
    if (degreeU < 1 || degreeV < 1) return fail("The degrees must be at least 1.");
    if (degreeU > kMaxDegree || degreeV > kMaxDegree)
        return fail("The degrees must be at most " + std::to_string(kMaxDegree) + ".");
    if (numU < degreeU + 1 || numV < degreeV + 1)
        return fail("A surface of degrees " + std::to_string(degreeU) + " and " + std::to_string(degreeV) +
                    " needs at least " + std::to_string(degreeU + 1) + " x " + std::to_string(degreeV + 1) +
                    " points; " + std::to_string(numU) + " x " + std::to_string(numV) + " were given.");
    if (points.size() != static_cast<size_t>(numU) * static_cast<size_t>(numV))
        return fail("A surface of " + std::to_string(numU) + " x " + std::to_string(numV) + " points needs " +
                    std::to_string(static_cast<size_t>(numU) * static_cast<size_t>(numV)) + " points; " +
                    std::to_string(points.size()) + " were given.");
    for (const HPoint& q : points)
        if (!finitePoint(q)) return fail("The surface's points must be finite.");
    if (!checkKnots(knotsU, numU, degreeU, "u", text) || !checkKnots(knotsV, numV, degreeV, "v", text))
        return fail(text);
    return true;
}

int NurbsSurface::spansU() const
{
    // Too few points give 0 instead of reading knots that Direction would assume exist.
    return numU > degreeU ? dirU(*this).spans() : 0;
}
int NurbsSurface::spansV() const
{
    return numV > degreeV ? dirV(*this).spans() : 0;
}

HPoint NurbsSurface::pointAt(double u, double v) const
{
    if (points.empty()) return HPoint();
    // Only the degreeU + 1 rows of the span at u matter; each is a curve in v.
    const Direction du = dirU(*this);
    u = du.clamp(u);
    const int k = du.span(u);
    // column is indexed by the row number i itself, so it must hold numU entries: the stack array
    // up to 64, a heap vector above. Only rows k - degreeU ... k, whose u basis functions are
    // non-zero, are filled.
    HPoint small[64];
    std::vector<HPoint> big;
    HPoint* column = small;
    if (numU > 64) {
        big.resize(static_cast<size_t>(numU));
        column = big.data();
    }
    for (int i = k - degreeU; i <= k; ++i) {
        HPoint q = deBoor(&points[static_cast<size_t>(i) * numV], numV, knotsV.data(), degreeV, v, rational);
        if (rational) {
            // deBoor divided the weight out: blend in u with the row's weight.
            const HPoint* row = &points[static_cast<size_t>(i) * numV];
            // The row's weight at v is the sum of N_j(v) w_j over the degreeV + 1 points of span
            // kv, taken at the clamped v.
            const Direction dv = dirV(*this);
            const double vc = dv.clamp(v);
            const int kv = dv.span(vc);
            double ders[3][kMaxDegree + 1];
            dv.basis(kv, vc, ders);
            double w = 0.0;
            for (int j = 0; j <= degreeV; ++j) w += ders[0][j] * row[kv - degreeV + j].w;
            q.w = w;
        }
        column[i] = q;
    }
    return deBoor(column, numU, knotsU.data(), degreeU, u, rational);
}

NurbsSurface::Derivatives NurbsSurface::derivativesAt(double u, double v) const
{
    Derivatives out;
    if (points.empty()) return out;
    const Direction du = dirU(*this), dv = dirV(*this);
    u = du.clamp(u);
    v = dv.clamp(v);
    const int ku = du.span(u), kv = dv.span(v);
    double bu[3][kMaxDegree + 1], bv[3][kMaxDegree + 1];
    du.basis(ku, u, bu);
    dv.basis(kv, v, bv);
    // Homogeneous sums A(k, l) = d^k/du^k d^l/dv^l of (w x, w y, w z, w).
    double a[3][3][4] = {};
    for (int i = 0; i <= degreeU; ++i) {
        // Points at the first of the degreeV + 1 columns of span kv in control row ku - degreeU +
        // i, using the u-major index i * numV + j.
        const HPoint* row = &points[static_cast<size_t>(ku - degreeU + i) * numV + (kv - degreeV)];
        double rowSum[3][4] = {};
        for (int j = 0; j <= degreeV; ++j) {
            const HPoint& q = row[j];
            // Non-rational points weigh 1, so a[0][0][3] is the sum of the basis functions, which
            // is 1 inside the range.
            const double w = rational ? q.w : 1.0;
            const double h[4] = {q.x * w, q.y * w, q.z * w, w};
            for (int l = 0; l < 3; ++l)
                for (int c = 0; c < 4; ++c) rowSum[l][c] += bv[l][j] * h[c];
        }
        for (int k = 0; k < 3; ++k)
            for (int l = 0; k + l < 3; ++l)
                for (int c = 0; c < 4; ++c) a[k][l][c] += bu[k][i] * rowSum[l][c];
    }
    auto vec = [&](int k, int l) { return HVector(a[k][l][0], a[k][l][1], a[k][l][2]); };
    const double w = a[0][0][3];
    if (!rational || w == 0.0) {
        out.s = vec(0, 0);
        out.su = vec(1, 0);
        out.sv = vec(0, 1);
        out.suu = vec(2, 0);
        out.suv = vec(1, 1);
        out.svv = vec(0, 2);
        return out;
    }
    // Differentiating S w = A gives S_u = (A_u - w_u S) / w, S_uu = (A_uu - 2 w_u S_u - w_uu S) /
    // w and S_uv = (A_uv - w_v S_u - w_u S_v - w_uv S) / w, so su and sv must be set before the
    // second derivatives.
    const double wu = a[1][0][3], wv = a[0][1][3], wuu = a[2][0][3], wuv = a[1][1][3], wvv = a[0][2][3];
    out.s = vec(0, 0) / w;
    out.su = (vec(1, 0) - out.s * wu) / w;
    out.sv = (vec(0, 1) - out.s * wv) / w;
    out.suu = (vec(2, 0) - out.su * (2.0 * wu) - out.s * wuu) / w;
    out.svv = (vec(0, 2) - out.sv * (2.0 * wv) - out.s * wvv) / w;
    out.suv = (vec(1, 1) - out.su * wv - out.sv * wu - out.s * wuv) / w;
    return out;
}

NurbsSurface::Samples NurbsSurface::samples() const
{
    // The non-empty spans of a direction.
    auto spans = [](const Direction& d) {
        std::vector<std::pair<double, double>> out;
        for (int k = d.p; k < d.n; ++k)
            if (d.t(k + 1) > d.t(k)) out.emplace_back(d.t(k), d.t(k + 1));
        return out;
    };
    Samples out;
    if (points.empty()) return out;
    const auto su = spans(dirU(*this)), sv = spans(dirV(*this));
    // Each patch adds 25 samples; e.g. 3 spans in u and 2 in v give 6 patches and 150 samples.
    out.points.reserve(su.size() * sv.size() * 25);
    for (const auto& [u0, u1] : su)
        for (const auto& [v0, v1] : sv) {
            // The box starts inverted so the first sample sets it, and begin marks where this
            // patch's samples start in points.
            Patch patch{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, out.points.size(), 0};
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 4; ++j) {
                    const double u = u0 + (u1 - u0) * (i / 4.0), v = v0 + (v1 - v0) * (j / 4.0);
                    const HPoint q = pointAt(u, v);
                    const double c[3] = {q.x, q.y, q.z};
                    for (int a = 0; a < 3; ++a) {
                        patch.lo[a] = std::min(patch.lo[a], c[a]);
                        patch.hi[a] = std::max(patch.hi[a], c[a]);
                    }
                    out.points.push_back(Sample{q.x, q.y, q.z, u, v});
                }
            patch.end = out.points.size();
            out.patches.push_back(patch);
        }
    buildTree(out);
    return out;
}

void NurbsSurface::buildTree(Samples& s)
{
    constexpr unsigned kLeafPatches = 4;
    s.nodes.clear();
    // order starts as the identity and is permuted in place, so each leaf's patches become one
    // contiguous run of it.
    s.order.resize(s.patches.size());
    for (unsigned i = 0; i < s.order.size(); ++i) s.order[i] = i;
    if (s.patches.empty()) return;
    auto fit = [&s](BoxNode& node) {
        for (int a = 0; a < 3; ++a) {
            node.lo[a] = HUGE_VAL;
            node.hi[a] = -HUGE_VAL;
        }
        for (unsigned k = node.first; k < node.first + node.count; ++k) {
            const Patch& p = s.patches[s.order[k]];
            for (int a = 0; a < 3; ++a) {
                node.lo[a] = std::min(node.lo[a], p.lo[a]);
                node.hi[a] = std::max(node.hi[a], p.hi[a]);
            }
        }
    };
    s.nodes.reserve(2 * s.patches.size() / kLeafPatches + 2);
    s.nodes.push_back(BoxNode{{}, {}, 0, static_cast<unsigned>(s.patches.size())});
    fit(s.nodes[0]);
    // Each node of more than a leaf's patches splits at the middle patch
    // along the longest side of its box; an inner node has count 0.
    for (size_t at = 0; at < s.nodes.size(); ++at) {
        // The node is copied because the push_back calls below can reallocate nodes, which would
        // leave a reference dangling.
        const BoxNode node = s.nodes[at];
        if (node.count <= kLeafPatches) continue;
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (node.hi[a] - node.lo[a] > node.hi[axis] - node.lo[axis]) axis = a;
        // lo + hi is twice the box centre, which orders the patches exactly as the centre would.
        auto centre = [&s, axis](unsigned i) { return s.patches[i].lo[axis] + s.patches[i].hi[axis]; };
        const unsigned half = node.count / 2;
        auto begin = s.order.begin() + node.first;
        // The patch index breaks ties between equal centres, so the split is fixed by the data
        // alone. E.g. 10 patches split 5/5 and each 5 splits 2/3, giving 7 nodes.
        std::nth_element(begin, begin + half, begin + node.count, [&](unsigned a, unsigned b) {
            const double ca = centre(a), cb = centre(b);
            return ca < cb || (ca == cb && a < b);
        });
        const unsigned children = static_cast<unsigned>(s.nodes.size());
        s.nodes.push_back(BoxNode{{}, {}, node.first, half});
        s.nodes.push_back(BoxNode{{}, {}, node.first + half, node.count - half});
        fit(s.nodes[children]);
        fit(s.nodes[children + 1]);
        // A leaf always keeps count > 0, since only more than kLeafPatches patches are split, so
        // count 0 marks an inner node unambiguously.
        s.nodes[at].first = children;
        s.nodes[at].count = 0;
    }
}

void NurbsSurface::prepare()
{
    m_samples = samples();
}

bool NurbsSurface::closestPoint(const HPoint& p, double& u, double& v, double tolerance, HPoint* onSurface) const
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || points.empty()) return false;
    Samples local;
    // Without prepare the samples are rebuilt into local for this query alone; after prepare the
    // shared m_samples is only read.
    const Samples& grid = m_samples.points.empty() ? (local = samples()) : m_samples;
    if (grid.points.empty()) return false;
    // The nearest sample: the lowest (distance, patch box distance, patch,
    // sample) of all, looking only at boxes no farther than a sample seen.
    const double c[3] = {p.x, p.y, p.z};
    auto boxDistance = [&c](const double lo[3], const double hi[3]) {
        double d = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double out = c[a] < lo[a] ? lo[a] - c[a] : (c[a] > hi[a] ? c[a] - hi[a] : 0.0);
            d += out * out;
        }
        return d;
    };
    auto sampleDistance = [&p](const Sample& s) {
        const double dx = s.x - p.x, dy = s.y - p.y, dz = s.z - p.z;
        return dx * dx + dy * dy + dz * dz;
    };
    // Any sample's distance bounds the nearest one's from above, so an index left by an earlier
    // query (of any surface) can only speed up or slow down the search, never change its result;
    // an index out of range starts from infinity.
    thread_local size_t lastBest = 0;
    double limit = lastBest < grid.points.size() ? sampleDistance(grid.points[lastBest]) : HUGE_VAL;
    size_t bestIndex = 0;
    double bestD = HUGE_VAL, bestBox = HUGE_VAL;
    unsigned bestPatch = 0;
    unsigned stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const BoxNode& node = grid.nodes[stack[--depth]];
        // Pruning uses > rather than >=, so boxes exactly at the best distance are still visited
        // and tied samples in them are compared.
        if (boxDistance(node.lo, node.hi) > limit) continue;
        if (node.count == 0) {
            // The nearer child is looked at first.
            const unsigned a = node.first, b = node.first + 1;
            const bool aFirst =
                boxDistance(grid.nodes[a].lo, grid.nodes[a].hi) <= boxDistance(grid.nodes[b].lo, grid.nodes[b].hi);
            stack[depth++] = aFirst ? b : a;
            stack[depth++] = aFirst ? a : b;
            continue;
        }
        for (unsigned k = node.first; k < node.first + node.count; ++k) {
            const unsigned i = grid.order[k];
            const Patch& patch = grid.patches[i];
            const double box = boxDistance(patch.lo, patch.hi);
            if (box > limit) continue;
            for (size_t at = patch.begin; at < patch.end; ++at) {
                const double d = sampleDistance(grid.points[at]);
                if (d < bestD ||
                    (d == bestD && bestD < HUGE_VAL && (box < bestBox || (box == bestBox && i < bestPatch)))) {
                    bestD = d;
                    bestBox = box;
                    bestPatch = i;
                    bestIndex = at;
                    limit = std::min(limit, d);
                }
            }
        }
    }
    lastBest = bestIndex;
    const Sample* best = &grid.points[bestIndex];
    double bu = best->u, bv = best->v;
    HPoint bq(best->x, best->y, best->z);
    // Newton on the gradient of half the squared distance, damped so that
    // every accepted step brings the point closer.
    const Direction du = dirU(*this), dv = dirV(*this);
    // The stopping movement is tolerance × 1e-4, e.g. 1e-8 for the default 1e-4, or 1e-12 when
    // tolerance is not positive and finite.
    const double step = tolerance > 0.0 && std::isfinite(tolerance) ? tolerance * 1e-4 : 1e-12;
    double cu = bu, cv = bv, cd = bestD;
    Derivatives d = derivativesAt(cu, cv);
    for (int iteration = 0; iteration < 30; ++iteration) {
        const HVector r(d.s.x - p.x, d.s.y - p.y, d.s.z - p.z);
        // r is the offset from p; gu and gv are dot products giving the gradient of ½|r|², and
        // h00, h01, h11 its Hessian with the second-derivative terms.
        const double gu = d.su * r, gv = d.sv * r;
        double h00 = d.su * d.su + d.suu * r, h01 = d.su * d.sv + d.suv * r, h11 = d.sv * d.sv + d.svv * r;
        double det = h00 * h11 - h01 * h01;
        if (!(h00 > 0.0 && det > 0.0)) {
            // Not a minimum's neighbourhood: fall back to Gauss-Newton.
            h00 = d.su * d.su;
            h01 = d.su * d.sv;
            h11 = d.sv * d.sv;
            det = h00 * h11 - h01 * h01;
        }
        double su, sv;
        // Cramer's rule solves the 2 x 2 system when det is clear of zero. Otherwise a gradient
        // step scaled by the trace is taken, and a zero trace means both tangents vanish, so the
        // iteration stops.
        if (det > 1e-300) {
            su = -(h11 * gu - h01 * gv) / det;
            sv = -(h00 * gv - h01 * gu) / det;
        } else if (h00 + h11 > 0.0) {
            su = -gu / (h00 + h11);
            sv = -gv / (h00 + h11);
        } else {
            break;
        }
        // At an edge of the range with the step leading out: the parameter
        // stays on the edge and Newton runs along it in the other one.
        const bool fixU = (cu <= du.lo() && su < 0.0) || (cu >= du.hi() && su > 0.0);
        const bool fixV = (cv <= dv.lo() && sv < 0.0) || (cv >= dv.hi() && sv > 0.0);
        if (fixU && fixV) break;
        if (fixU) {
            // On a u edge only the v component is solved, from h11 or, if that is not positive,
            // from the Gauss-Newton term sv · sv.
            const double h = h11 > 0.0 ? h11 : d.sv * d.sv;
            if (!(h > 0.0)) break;
            su = 0.0;
            sv = -gv / h;
        } else if (fixV) {
            const double h = h00 > 0.0 ? h00 : d.su * d.su;
            if (!(h > 0.0)) break;
            sv = 0.0;
            su = -gu / h;
        }
        bool moved = false;
        // Eight tries shrink the step to at most 1/128 of the Newton step. Clamping keeps every
        // trial inside the range, and a trial is accepted when it is no farther than the current
        // point.
        for (int halving = 0; halving < 8; ++halving) {
            const double nu = du.clamp(cu + su), nv = dv.clamp(cv + sv);
            const Derivatives next = derivativesAt(nu, nv);
            const HPoint q(next.s.x, next.s.y, next.s.z);
            const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
            const double nd = dx * dx + dy * dy + dz * dz;
            if (nd <= cd) {
                const double moveU = std::fabs(nu - cu), moveV = std::fabs(nv - cv);
                cu = nu;
                cv = nv;
                cd = nd;
                d = next;
                // Iteration ends when an accepted step moves neither parameter by more than step,
                // or when all eight trials fail.
                moved = moveU > step || moveV > step;
                // Only strict improvements on the best sample replace the answer, so the result is
                // never farther than that sample.
                if (nd < bestD) {
                    bestD = nd;
                    bu = nu;
                    bv = nv;
                    bq = q;
                }
                break;
            }
            su *= 0.5;
            sv *= 0.5;
        }
        if (!moved) break;
    }
    u = bu;
    v = bv;
    if (onSurface) *onSurface = bq;
    return true;
}

Mesh tessellate(const NurbsSurface& surface, int perSpan)
{
    Mesh m;
    if (surface.points.empty() || perSpan < 1) return m;
    // Lists perSpan evenly spaced values from the start of each non-empty span, then hi(): spans
    // [0, 1] and [1, 2] with perSpan 2 give 0, 0.5, 1, 1.5, 2.
    auto params = [perSpan](const Direction& d) {
        std::vector<double> out;
        for (int k = d.p; k < d.n; ++k) {
            const double a = d.t(k), b = d.t(k + 1);
            if (!(b > a)) continue;
            for (int i = 0; i < perSpan; ++i) out.push_back(a + (b - a) * i / perSpan);
        }
        out.push_back(d.hi());
        return out;
    };
    const std::vector<double> us = params(dirU(surface)), vs = params(dirV(surface));
    const int nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
    std::vector<HPoint> points;
    std::vector<float> u, v;
    // Vertex (i, j) gets index i * nv + j, with its u and v stored at the same index.
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            points.push_back(surface.pointAt(us[static_cast<size_t>(i)], vs[static_cast<size_t>(j)]));
            u.push_back(static_cast<float>(us[static_cast<size_t>(i)]));
            v.push_back(static_cast<float>(vs[static_cast<size_t>(j)]));
        }
    std::vector<int> counts, ids;
    for (int i = 0; i + 1 < nu; ++i)
        for (int j = 0; j + 1 < nv; ++j) {
            // Each quad runs (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1); the same ids index
            // the uvs, because both were laid out together.
            const int a = i * nv + j;
            counts.push_back(4);
            ids.insert(ids.end(), {a, a + nv, a + nv + 1, a + 1});
        }
    if (!m.build(std::move(points), counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr))
        return Mesh();
    const int set = m.currentUVSet();
    m.setUVs(set, std::move(u), std::move(v), nullptr);
    m.assignUVs(set, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr);
    return m;
}

}  // namespace hevra::geometry
