// Spline surfaces: a grid of control points with knots and a degree in each
// direction, evaluated by de Boor (as curves) and by basis functions with
// derivatives, and the closest point on the surface to a point.
//
// Knots follow the curves' convention in each direction: nu points of
// degree du take nu + du - 1 knots; u runs from knot du - 1 to knot nu - 1.
// The points are stored u-major: point (i, j), i < nu, j < nv, is at
// i * nv + j. Rational surfaces keep each point's weight in w.
#pragma once

#include <hevra/HMath.h>

#include <string>
#include <vector>

namespace hevra::geometry {

class Mesh;

class NurbsSurface {
public:
    enum Form { Open = 1, Closed = 2, Periodic = 3 };

    std::vector<HPoint> points;  // u-major, numU * numV
    std::vector<double> knotsU, knotsV;
    int numU = 0, numV = 0;
    int degreeU = 1, degreeV = 1;
    int formU = Open, formV = Open;
    bool rational = false;

    // Checks a surface's data: degrees of at least 1, at least degree + 1
    // points in each direction, numU * numV finite points (weights too),
    // points + degree - 1 finite knots in each direction that never
    // decrease, and a parameter range that is not empty.
    static bool check(const std::vector<HPoint>& points, int numU, int numV, const std::vector<double>& knotsU,
                      const std::vector<double>& knotsV, int degreeU, int degreeV, std::string* error);

    double minU() const { return knotsU[static_cast<size_t>(degreeU) - 1]; }
    double maxU() const { return knotsU[static_cast<size_t>(numU) - 1]; }
    double minV() const { return knotsV[static_cast<size_t>(degreeV) - 1]; }
    double maxV() const { return knotsV[static_cast<size_t>(numV) - 1]; }
    // Spans: the non-empty knot intervals inside the range (the patches).
    int spansU() const;
    int spansV() const;

    // The point at (u, v), clamped to the range: each row of points is
    // evaluated in v by de Boor, then the results in u.
    HPoint pointAt(double u, double v) const;

    // The point and its first and second partial derivatives at (u, v)
    // (clamped), from the basis functions.
    struct Derivatives {
        HVector s, su, sv, suu, suv, svv;
    };
    Derivatives derivativesAt(double u, double v) const;

    // The parameters of the surface point closest to p: every patch is
    // sampled, then Newton steps on the 2 x 2 system start from the best
    // sample, clamped to the range; the best sample is kept when Newton does
    // not do better. `tolerance` is the parameter step at which Newton stops.
    // Deterministic. False for a point that is not finite or an empty
    // surface.
    //
    // The best sample is the nearest one (of equal ones, that of the patch
    // whose box is nearer, then of the lower patch, then the earlier sample).
    // It is found through a tree of the patches' boxes, passing over every
    // box farther than a sample already seen; the sample the thread's
    // previous query found gives the first such distance, so that the
    // queries of neighbouring points (the vertices of a mesh in turn) look
    // at few patches. The answer does not depend on that order.
    bool closestPoint(const HPoint& p, double& u, double& v, double tolerance = 1e-4,
                      HPoint* onSurface = nullptr) const;

    // Builds the samples closestPoint starts from; call once after the data
    // is set, before the surface is shared between threads (without them
    // each query samples the surface again).
    void prepare();

private:
    struct Sample {
        double x, y, z, u, v;
    };
    // The samples of each patch (5 x 5, its edges included) with their box.
    struct Patch {
        double lo[3], hi[3];
        size_t begin, end;
    };
    // A node of the tree of patch boxes: its box and either two children
    // (`first` and `first` + 1 in `nodes`) or, for a leaf, `count` patches
    // from `first` in `order`.
    struct BoxNode {
        double lo[3], hi[3];
        unsigned first, count;
    };
    struct Samples {
        std::vector<Sample> points;
        std::vector<Patch> patches;
        std::vector<BoxNode> nodes;
        std::vector<unsigned> order;  // patch indices, leaf by leaf
    };
    Samples samples() const;
    static void buildTree(Samples& s);
    Samples m_samples;
};

// A grid of quads over the surface, `perSpan` by `perSpan` per patch, with
// the surface parameters as the uvs of the set "map1" (for drawing).
Mesh tessellate(const NurbsSurface& surface, int perSpan);

}  // namespace hevra::geometry
