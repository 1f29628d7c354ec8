// Built-in commands of spline surfaces: surfacePlane, surfaceFromPoints.
#include "commands/Builtins.h"
#include "scene/Dag.h"
#include "scene/SurfaceShape.h"

#include <cmath>

namespace hevra::commands {

namespace {

using scene::Node;

constexpr int kMaxSpans = 1000;
constexpr int kMaxDegree = 7;

// Makes a transform (named as asked) with a surface shape below it holding
// the surface; the result is [transform, shape]. Undo takes both out.
bool makeSurfaceObject(Invocation& c, const Flags& f, const std::string& fallbackName, geometry::NurbsSurface surface)
{
    const std::string name = f.has("name") ? f.text("name") : fallbackName;
    Node *transform = nullptr, *shape = nullptr;
    std::string error;
    scene::edit::ShapeGeometry geometry;
    geometry.surface = std::move(surface);
    if (!scene::edit::createDagNode("transform", nullptr, name, &transform, &error) ||
        !scene::edit::createDagNode("nurbsSurface", transform, transform->name() + "Shape", &shape, &error,
                                    std::move(geometry)))
        return c.fail(error);
    c.result = lang::Value(std::vector<std::string>{transform->name(), shape->name()});
    return true;
}

// Knots 0 ... spans with degree - 1 more at each end: the surface reaches
// its outer points.
std::vector<double> clampedKnots(int spans, int degree)
{
    std::vector<double> k;
    for (int i = 0; i < degree - 1; ++i) k.push_back(0.0);
    for (int i = 0; i <= spans; ++i) k.push_back(i);
    for (int i = 0; i < degree - 1; ++i) k.push_back(spans);
    return k;
}

// The Greville abscissa of point i: where a point must stand for the
// surface to follow its parameter linearly.
double greville(const std::vector<double>& knots, int i, int degree)
{
    double sum = 0.0;
    for (int j = i; j < i + degree; ++j) sum += knots[static_cast<size_t>(j)];
    return sum / degree;
}

// surfacePlane [-w W] [-h H] [-u SPANS] [-v SPANS] [-d DEGREE] [-n NAME]: a
// flat surface in the xz plane, W along x (u) and H along -z (v), centred on
// the origin, with SPANS patches in each direction (1 to 1000) of the degree
// (1 to 7) in both; u runs from 0 to the u spans and v likewise, and a
// point's parameters follow its place linearly.
const CommandSyntax kSurfacePlane{
    "makes a flat spline surface in the xz plane, centred on the origin, under a new transform; gives the "
    "transform and the shape",
    "",
    {
        {"w", "width", "float", "size along x, the u direction (default 1)"},
        {"h", "height", "float", "size along -z, the v direction (default 1)"},
        {"u", "patchesU", "int", "patches in u, 1 to 1000 (default 1)"},
        {"v", "patchesV", "int", "patches in v, 1 to 1000 (default 1)"},
        {"d", "degree", "int", "degree in both directions, 1 to 7 (default 3)"},
        {"n", "name", "string", "the transform's name (default surfacePlane1)"},
    }};

bool surfacePlane(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    double w = 1.0, h = 1.0;
    int su = 1, sv = 1, degree = 3;
    if ((f.has("width") && !toNumber(c, f.value("width"), "-width", w)) ||
        (f.has("height") && !toNumber(c, f.value("height"), "-height", h)) ||
        (f.has("patchesU") && !toInt(c, f.value("patchesU"), "-patchesU", su)) ||
        (f.has("patchesV") && !toInt(c, f.value("patchesV"), "-patchesV", sv)) ||
        (f.has("degree") && !toInt(c, f.value("degree"), "-degree", degree)))
        return false;
    if (!(w > 0.0 && std::isfinite(w)) || !(h > 0.0 && std::isfinite(h)))
        return c.fail("-width and -height must be finite numbers above 0.");
    if (su < 1 || su > kMaxSpans || sv < 1 || sv > kMaxSpans)
        return c.fail("-patchesU and -patchesV must be 1 to " + std::to_string(kMaxSpans) + ".");
    if (degree < 1 || degree > kMaxDegree) return c.fail("-degree must be 1 to " + std::to_string(kMaxDegree) + ".");
    geometry::NurbsSurface s;
    s.degreeU = s.degreeV = degree;
    s.numU = su + degree;
    s.numV = sv + degree;
    s.knotsU = clampedKnots(su, degree);
    s.knotsV = clampedKnots(sv, degree);
    // The full knot vector has one more knot at each end than the stored one.
    std::vector<double> fullU = s.knotsU, fullV = s.knotsV;
    fullU.insert(fullU.begin(), 0.0);
    fullU.push_back(su);
    fullV.insert(fullV.begin(), 0.0);
    fullV.push_back(sv);
    for (int i = 0; i < s.numU; ++i)
        for (int j = 0; j < s.numV; ++j) {
            const double x = -0.5 * w + w * greville(fullU, i + 1, degree) / su;
            const double z = 0.5 * h - h * greville(fullV, j + 1, degree) / sv;
            s.points.emplace_back(x, 0.0, z);
        }
    return makeSurfaceObject(c, f, "surfacePlane1", std::move(s));
}

// surfaceFromPoints -degree DU DV -knotsU K ... -knotsV K ... -point X Y Z ...
// [-n NAME]: a surface from its points (u-major: the v row of the first u,
// then the next) and knots, one value per -knotsU / -knotsV, one point per
// -point. The point counts follow from the knots: KU - DU + 1 in u and
// KV - DV + 1 in v. Knots that decrease or do not match the points, degrees
// below 1 and values that are not finite are refused.
const CommandSyntax kSurfaceFromPoints{
    "makes a spline surface from its points (u-major) and knots, under a new transform; gives the transform "
    "and the shape",
    "-d DU DV {-ku K}... {-kv K}... {-p X Y Z}... [-n NAME]",
    {
        {"d", "degree", "int int", "the degrees in u and v, 1 to 7"},
        {"ku", "knotsU", "float", "the next knot in u", engine::kCreate | engine::kMulti},
        {"kv", "knotsV", "float", "the next knot in v", engine::kCreate | engine::kMulti},
        {"p", "point", "float float float", "the next point", engine::kCreate | engine::kMulti},
        {"n", "name", "string", "the transform's name (default surface1)"},
    }};

bool surfaceFromPoints(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.has("degree")) return c.fail("-degree DU DV is needed.");
    geometry::NurbsSurface s;
    if (!toInt(c, f.value("degree", 0), "-degree", s.degreeU) || !toInt(c, f.value("degree", 1), "-degree", s.degreeV))
        return false;
    if (s.degreeU < 1 || s.degreeV < 1 || s.degreeU > kMaxDegree || s.degreeV > kMaxDegree)
        return c.fail("-degree must be 1 to " + std::to_string(kMaxDegree) + " in each direction.");
    auto readKnots = [&](const char* flag, std::vector<double>& out) {
        auto it = f.uses.find(flag);
        if (it == f.uses.end()) return true;
        for (const std::vector<lang::Value>& use : it->second) {
            double k = 0.0;
            if (!toNumber(c, use[0], std::string("-") + flag, k)) return false;
            out.push_back(k);
        }
        return true;
    };
    if (!readKnots("knotsU", s.knotsU) || !readKnots("knotsV", s.knotsV)) return false;
    if (auto it = f.uses.find("point"); it != f.uses.end())
        for (const std::vector<lang::Value>& use : it->second) {
            double x = 0, y = 0, z = 0;
            if (!toNumber(c, use[0], "-point", x) || !toNumber(c, use[1], "-point", y) ||
                !toNumber(c, use[2], "-point", z))
                return false;
            s.points.emplace_back(x, y, z);
        }
    s.numU = static_cast<int>(s.knotsU.size()) - s.degreeU + 1;
    s.numV = static_cast<int>(s.knotsV.size()) - s.degreeV + 1;
    std::string error;
    if (s.numU < 1 || s.numV < 1)
        return c.fail("Give at least " + std::to_string(s.degreeU) + " knots in u and " + std::to_string(s.degreeV) +
                      " in v.");
    if (!geometry::NurbsSurface::check(s.points, s.numU, s.numV, s.knotsU, s.knotsV, s.degreeU, s.degreeV, &error))
        return c.fail(error);
    return makeSurfaceObject(c, f, "surface1", std::move(s));
}

[[maybe_unused]] const bool registered =
    engine::addBuiltins("surfaces", {
                                        {"surfacePlane", surfacePlane, kSurfacePlane},
                                        {"surfaceFromPoints", surfaceFromPoints, kSurfaceFromPoints},
                                    });

}  // namespace

}  // namespace hevra::commands
