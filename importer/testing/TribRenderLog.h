// A renderer that writes one line per call it receives: the operation's name,
// then its scalar arguments and the tokens of its parameter list. Tests compare
// the lines; the fuzz target walks every payload through it.
#pragma once

#include "RiParams.h"
#include "TribRender.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace kvxtest {

// Records each renderer call it receives as one text line in `lines`. Each line holds the
// operation's name, chosen scalar arguments and, for parameter lists, each token followed by "=*"
// when its value pointer is set or "=0" when it is null. Variadic overloads unpack their trailing
// token/value pairs through RiParams from a va_list. The V overloads pass counted arrays. Both
// kinds build their text in params(), except Projection and Attribute, which print the values
// themselves. Light and object handles come from the counters lightHandles and objectHandles,
// which this class uses but does not declare. With keepLines false, every call still walks its
// arguments, but add() stores nothing.
class TribRenderLog : public TribRender {
public:
    // One entry per received call, in call order. Nothing in this class clears it, so a reused
    // instance keeps appending.
    std::vector<std::string> lines;
    // Only add() reads this flag; the formatting work before add() runs either way.
    bool keepLines = true;  // the fuzz target only walks the arguments

    // --- formatting helpers
    static std::string num(double v)
    {
        // "%g" keeps at most six significant digits and drops trailing zeros, so 0.25f prints
        // "0.25", 10 prints "10" and 1234567 prints "1.23457e+06". A 64-byte buffer holds any such
        // result.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    // Maps a null token or name to "(null)" so that no line is ever built from a null char
    // pointer.
    static std::string text(const char* t) { return t ? t : "(null)"; }
    void add(const std::string& line)
    {
        // Every override funnels through here, so this is the single place where a line is kept or
        // dropped.
        if (keepLines) lines.push_back(line);
    }
    std::string params(va_list ap)
    {
        // RiParams reads the pairs from `ap`. The caller still owns `ap` and must call va_end
        // after this returns, as KVX_LOG_VA does.
        RiParams p(ap);
        return params(p.count(), p.tokens.data(), p.values.data());
    }
    std::string params(int n, const RtToken tokens[], const RtPointer values[])
    {
        std::string s;
        // With n = 2, tokens {"P", "st"} and values {ptr, nullptr}, this builds " P=* st=0". Each
        // pair adds a leading space, so the result appends directly after the name. If n is zero
        // or negative, the result is empty.
        for (int i = 0; i < n; ++i) {
            s += " ";
            // A null tokens array is tolerated: each entry then prints as "(null)" rather than
            // being read.
            s += text(tokens ? tokens[i] : nullptr);
            // Only the pointer itself is tested and the pointed-to data is never read, so values
            // of any type are accepted here.
            s += values && values[i] ? "=*" : "=0";
        }
        return s;
    }
// Meant to expand inside a variadic override. `last` must be the final named parameter so that
// va_start finds the list. It declares the locals `ap` and `list`, so it can be used only once per
// function. The line is `name` followed by the third argument and the params() text. For example,
// Surface("plastic") with one pair whose token is "Kd" logs "Surface plastic Kd=*".
#define KVX_LOG_VA(last, name, prefix) \
    va_list ap;                        \
    va_start(ap, last);                \
    std::string list = params(ap);     \
    va_end(ap);                        \
    add(std::string(name) + (prefix) + list)

    // All six filter methods log only x and y, ignore the filter widths and return 0. A test that
    // relies on their filtered value therefore always sees zero.
    RtFloat GaussianFilter(RtFloat x, RtFloat y, RtFloat, RtFloat) override
    {
        add("GaussianFilter " + num(x) + " " + num(y));
        return 0;
    }
    RtFloat BoxFilter(RtFloat x, RtFloat y, RtFloat, RtFloat) override
    {
        add("BoxFilter " + num(x) + " " + num(y));
        return 0;
    }
    RtFloat TriangleFilter(RtFloat x, RtFloat y, RtFloat, RtFloat) override
    {
        add("TriangleFilter " + num(x) + " " + num(y));
        return 0;
    }
    RtFloat CatmullRomFilter(RtFloat x, RtFloat y, RtFloat, RtFloat) override
    {
        add("CatmullRomFilter " + num(x) + " " + num(y));
        return 0;
    }
    RtFloat SincFilter(RtFloat x, RtFloat y, RtFloat, RtFloat) override
    {
        add("SincFilter " + num(x) + " " + num(y));
        return 0;
    }
    RtFloat BSplineFilter(RtFloat x, RtFloat y, RtFloat, RtFloat) override
    {
        add("BSplineFilter " + num(x) + " " + num(y));
        return 0;
    }

    // The type string is not logged. The returned token is the caller's own `name` pointer, not a
    // copy.
    RtToken Declare(const char* name, const char*) override
    {
        add("Declare " + text(name));
        return name;
    }
    void Begin(RtToken name) override
    {
        add("Begin " + text(name));
    }
    void End() override
    {
        add("End");
    }
    void FrameBegin(RtInt f) override
    {
        // Integer arguments go through std::to_string rather than num(), so they print exactly,
        // with no exponent form.
        add("FrameBegin " + std::to_string(f));
    }
    void FrameEnd() override
    {
        add("FrameEnd");
    }
    void WorldBegin() override
    {
        add("WorldBegin");
    }
    void WorldEnd() override
    {
        add("WorldEnd");
    }

    void Format(RtInt x, RtInt y, RtFloat a) override
    {
        add("Format " + std::to_string(x) + " " + std::to_string(y) + " " + num(a));
    }
    void FrameAspectRatio(RtFloat a) override
    {
        add("FrameAspectRatio " + num(a));
    }
    void ScreenWindow(RtFloat l, RtFloat r, RtFloat b, RtFloat t) override
    {
        add("ScreenWindow " + num(l) + " " + num(r) + " " + num(b) + " " + num(t));
    }
    void CropWindow(RtFloat a, RtFloat b, RtFloat c, RtFloat d) override
    {
        add("CropWindow " + num(a) + " " + num(b) + " " + num(c) + " " + num(d));
    }
    void Projection(RtToken name, ...) override
    {
        // Unlike params(), this reads each non-null value as a float and prints it. For example, a
        // pair "fov" pointing at 45.0f logs "Projection perspective fov=45". Every value passed
        // here must point at a float, and only its first element is shown.
        va_list ap;
        va_start(ap, name);
        RiParams p(ap);
        va_end(ap);
        std::string line = "Projection " + text(name);
        for (int i = 0; i < p.count(); ++i)
            line += " " + text(p.tokens[i]) + "=" + (p.values[i] ? num(*static_cast<float*>(p.values[i])) : "0");
        add(line);
    }
    void ProjectionV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("ProjectionV " + text(name) + params(n, t, v));
    }
    void Clipping(RtFloat a, RtFloat b) override
    {
        add("Clipping " + num(a) + " " + num(b));
    }
    void DepthOfField(RtFloat a, RtFloat b, RtFloat c) override
    {
        add("DepthOfField " + num(a) + " " + num(b) + " " + num(c));
    }
    void Shutter(RtFloat a, RtFloat b) override
    {
        add("Shutter " + num(a) + " " + num(b));
    }
    void PixelVariance(RtFloat v) override
    {
        add("PixelVariance " + num(v));
    }
    void PixelOption(RtFloat v) override
    {
        add("PixelOption " + num(v));
    }
    void PixelSamples(RtFloat a, RtFloat b) override
    {
        add("PixelSamples " + num(a) + " " + num(b));
    }
    // The filter function itself is not logged, only its two widths.
    void PixelFilter(RtFilterFunc, RtFloat a, RtFloat b) override
    {
        add("PixelFilter " + num(a) + " " + num(b));
    }
    void Exposure(RtFloat a, RtFloat b) override
    {
        add("Exposure " + num(a) + " " + num(b));
    }
    void Imager(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "Imager ", text(name));
    }
    void ImagerV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("ImagerV " + text(name) + params(n, t, v));
    }
    void Quantize(RtToken type, RtInt, RtInt, RtInt, RtFloat) override
    {
        add("Quantize " + text(type));
    }
    void Display(const char* name, RtToken, RtToken, ...) override
    {
        // The variadic tail is never opened with va_start, so Display logs only its name; type,
        // mode and parameters do not appear.
        add("Display " + text(name));
    }
    void DisplayV(const char* name, RtToken, RtToken, RtInt, const RtToken[], const RtPointer[]) override
    {
        add("DisplayV " + text(name));
    }
    void Hider(RtToken type, ...) override
    {
        KVX_LOG_VA(type, "Hider ", text(type));
    }
    void HiderV(RtToken type, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("HiderV " + text(type) + params(n, t, v));
    }
    void ColorSamples(RtInt n, const RtFloat[], const RtFloat[]) override
    {
        add("ColorSamples " + std::to_string(n));
    }
    void RelativeDetail(RtFloat v) override
    {
        add("RelativeDetail " + num(v));
    }

    void Option(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "Option ", text(name));
    }
    void OptionV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("OptionV " + text(name) + params(n, t, v));
    }
    void AttributeBegin() override
    {
        add("AttributeBegin");
    }
    void AttributeEnd() override
    {
        add("AttributeEnd");
    }
    void Color(const RtColor c) override
    {
        add("Color " + num(c[0]) + " " + num(c[1]) + " " + num(c[2]));
    }
    void Opacity(const RtColor c) override
    {
        add("Opacity " + num(c[0]) + " " + num(c[1]) + " " + num(c[2]));
    }
    void TextureCoordinates(RtFloat a, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat h) override
    {
        // Only the first and last of the eight coordinates are logged.
        add("TextureCoordinates " + num(a) + " " + num(h));
    }
    RtLightHandle LightSource(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "LightSource ", text(name));
        // LightSource, LightSourceV, AreaLightSource and AreaLightSourceV share one counter. Each
        // call increments it before returning, so successive light calls of any kind get handles
        // one apart.
        return ++lightHandles;
    }
    RtLightHandle LightSourceV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("LightSourceV " + text(name) + params(n, t, v));
        return ++lightHandles;
    }
    RtLightHandle AreaLightSource(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "AreaLightSource ", text(name));
        return ++lightHandles;
    }
    RtLightHandle AreaLightSourceV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("AreaLightSourceV " + text(name) + params(n, t, v));
        return ++lightHandles;
    }
    void Illuminate(RtLightHandle l, RtBoolean on) override
    {
        // RtBoolean is printed as its integer value, so a line reads "Illuminate 2 1" rather than
        // using a word.
        add("Illuminate " + std::to_string(l) + " " + std::to_string(on));
    }
    void Surface(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "Surface ", text(name));
    }
    void SurfaceV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("SurfaceV " + text(name) + params(n, t, v));
    }
    void Atmosphere(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "Atmosphere ", text(name));
    }
    void AtmosphereV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("AtmosphereV " + text(name) + params(n, t, v));
    }
    void Interior(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "Interior ", text(name));
    }
    void InteriorV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("InteriorV " + text(name) + params(n, t, v));
    }
    void Exterior(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "Exterior ", text(name));
    }
    void ExteriorV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("ExteriorV " + text(name) + params(n, t, v));
    }
    void ShadingRate(RtFloat v) override
    {
        add("ShadingRate " + num(v));
    }
    void ShadingInterpolation(RtToken t) override
    {
        add("ShadingInterpolation " + text(t));
    }
    void Matte(RtBoolean on) override
    {
        add("Matte " + std::to_string(on));
    }
    void Bound(const RtBound) override
    {
        add("Bound");
    }
    void Detail(const RtBound) override
    {
        add("Detail");
    }
    void DetailRange(RtFloat a, RtFloat b, RtFloat c, RtFloat d) override
    {
        add("DetailRange " + num(a) + " " + num(b) + " " + num(c) + " " + num(d));
    }
    void GeometricApproximation(RtToken t, RtFloat v) override
    {
        add("GeometricApproximation " + text(t) + " " + num(v));
    }
    void Orientation(RtToken o) override
    {
        add("Orientation " + text(o));
    }
    void ReverseOrientation() override
    {
        add("ReverseOrientation");
    }
    void Sides(RtInt s) override
    {
        add("Sides " + std::to_string(s));
    }
    void Identity() override
    {
        add("Identity");
    }
    void Transform(const RtMatrix m) override
    {
        // Only the bottom row m[3][0..2] is logged. A matrix whose last row is (1, 2, 3, 1) yields
        // "Transform 1 2 3", and rotation or scale parts leave no trace.
        add("Transform " + num(m[3][0]) + " " + num(m[3][1]) + " " + num(m[3][2]));
    }
    void ConcatTransform(const RtMatrix m) override
    {
        add("ConcatTransform " + num(m[3][0]) + " " + num(m[3][1]) + " " + num(m[3][2]));
    }
    void Perspective(RtFloat f) override
    {
        add("Perspective " + num(f));
    }
    void Translate(RtFloat x, RtFloat y, RtFloat z) override
    {
        add("Translate " + num(x) + " " + num(y) + " " + num(z));
    }
    void Rotate(RtFloat a, RtFloat x, RtFloat y, RtFloat z) override
    {
        add("Rotate " + num(a) + " " + num(x) + " " + num(y) + " " + num(z));
    }
    void Scale(RtFloat x, RtFloat y, RtFloat z) override
    {
        add("Scale " + num(x) + " " + num(y) + " " + num(z));
    }
    void Skew(RtFloat a, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat g) override
    {
        // Only the angle and the last of the six vector components are logged.
        add("Skew " + num(a) + " " + num(g));
    }
    void Deformation(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "Deformation ", text(name));
    }
    void DeformationV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("DeformationV " + text(name) + params(n, t, v));
    }
    void Displacement(RtToken name, ...) override
    {
        KVX_LOG_VA(name, "Displacement ", text(name));
    }
    void DisplacementV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("DisplacementV " + text(name) + params(n, t, v));
    }
    void CoordinateSystem(RtToken s) override
    {
        add("CoordinateSystem " + text(s));
    }
    RtPoint* TransformPoints(RtToken, RtToken, RtInt, RtPoint[]) override
    {
        add("TransformPoints");
        // No transformed points are produced; callers receive nullptr.
        return nullptr;
    }
    void TransformBegin() override
    {
        add("TransformBegin");
    }
    void TransformEnd() override
    {
        add("TransformEnd");
    }
    void Attribute(RtToken name, ...) override
    {
        va_list ap;
        va_start(ap, name);
        RiParams p(ap);
        va_end(ap);
        std::string line = "Attribute " + text(name);
        for (int i = 0; i < p.count(); ++i)
            line += " " + text(p.tokens[i]) + "=" + (p.values[i] ? text(*static_cast<char**>(p.values[i])) : "0");
        add(line);
    }
    void AttributeV(RtToken name, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("AttributeV " + text(name) + params(n, t, v));
    }
    void Polygon(RtInt n, ...) override
    {
        // `n` is the last named parameter, so the parameter list starts right after it; the line
        // shows the vertex count, then the pairs.
        KVX_LOG_VA(n, "Polygon ", std::to_string(n));
    }
    void PolygonV(RtInt nv, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("PolygonV " + std::to_string(nv) + params(n, t, v));
    }
    void GeneralPolygon(RtInt nloops, const RtInt nverts[], ...) override
    {
        // va_start is anchored on `nverts`, the last named parameter, while the line shows the
        // loop count.
        KVX_LOG_VA(nverts, "GeneralPolygon ", std::to_string(nloops));
    }
    void GeneralPolygonV(RtInt nloops, const RtInt[], RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("GeneralPolygonV " + std::to_string(nloops) + params(n, t, v));
    }
    void PointsPolygons(RtInt npolys, const RtInt nverts[], const RtInt verts[], ...) override
    {
        va_list ap;
        va_start(ap, verts);
        RiParams p(ap);
        va_end(ap);
        // The total is summed in a long. It is skipped when nverts is null, and nothing is added
        // when npolys is zero or negative.
        long total = 0;
        // For example, npolys = 2 with nverts {3, 4} gives total 7, and with one "P" pair the line
        // is "PointsPolygons 2 7 P=*".
        for (int i = 0; nverts && i < npolys; ++i) total += nverts[i];
        std::string line = "PointsPolygons " + std::to_string(npolys) + " " + std::to_string(total) +
                           params(p.count(), p.tokens.data(), p.values.data());
        add(line);
        // Called after the line is stored. `p` lives only until this method returns, so a subclass
        // must copy anything it wants to keep from the RiParams it receives.
        onPointsPolygons(npolys, nverts, verts, p);
    }
    // Hook for subclasses that look at the mesh data.
    virtual void onPointsPolygons(RtInt, const RtInt[], const RtInt[], const RiParams&) {}
    void PointsPolygonsV(RtInt npolys, const RtInt[], const RtInt[], RtInt n, const RtToken t[],
                         const RtPointer v[]) override
    {
        add("PointsPolygonsV " + std::to_string(npolys) + params(n, t, v));
    }
    void PointsGeneralPolygons(RtInt npolys, const RtInt[], const RtInt[], const RtInt verts[], ...) override
    {
        // The list begins after `verts`, the last named parameter, and the line shows only the
        // polygon count with the pairs.
        KVX_LOG_VA(verts, "PointsGeneralPolygons ", std::to_string(npolys));
    }
    void PointsGeneralPolygonsV(RtInt npolys, const RtInt[], const RtInt[], const RtInt[], RtInt n, const RtToken t[],
                                const RtPointer v[]) override
    {
        add("PointsGeneralPolygonsV " + std::to_string(npolys) + params(n, t, v));
    }
    void Basis(const RtBasis, RtInt u, const RtBasis, RtInt v) override
    {
        // The two basis matrices are not logged, only their step values.
        add("Basis " + std::to_string(u) + " " + std::to_string(v));
    }
    void Patch(RtToken type, ...) override
    {
        KVX_LOG_VA(type, "Patch ", text(type));
    }
    void PatchV(RtToken type, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("PatchV " + text(type) + params(n, t, v));
    }
    void PatchMesh(RtToken type, RtInt, RtToken, RtInt, RtToken vwrap, ...) override
    {
        // The list is anchored on `vwrap`, the last named parameter, while the line shows the
        // patch type.
        KVX_LOG_VA(vwrap, "PatchMesh ", text(type));
    }
    void PatchMeshV(RtToken type, RtInt, RtToken, RtInt, RtToken, RtInt n, const RtToken t[],
                    const RtPointer v[]) override
    {
        add("PatchMeshV " + text(type) + params(n, t, v));
    }
    void NuPatch(RtInt nu, RtInt, const RtFloat[], RtFloat, RtFloat, RtInt nv, RtInt, const RtFloat[], RtFloat, RtFloat,
                 ...) override
    {
        // Knot vectors, ranges and the trailing parameter list are not read; only the two
        // control-point counts appear.
        add(std::string("NuPatch ") + std::to_string(nu) + " " + std::to_string(nv));
    }
    void NuPatchV(RtInt nu, RtInt, const RtFloat[], RtFloat, RtFloat, RtInt nv, RtInt, const RtFloat[], RtFloat,
                  RtFloat, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("NuPatchV " + std::to_string(nu) + " " + std::to_string(nv) + params(n, t, v));
    }
    void TrimCurve(RtInt nloops, const RtInt[], const RtInt[], const RtFloat[], const RtFloat[], const RtFloat[],
                   const RtInt[], const RtFloat[], const RtFloat[], const RtFloat[]) override
    {
        add("TrimCurve " + std::to_string(nloops));
    }
    void Sphere(RtFloat r, RtFloat a, RtFloat b, RtFloat t, ...) override
    {
        // The variadic tail is ignored here, as in the other quadric methods below, so their lines
        // carry no parameter tokens, unlike the V forms.
        add(std::string("Sphere ") + num(r) + " " + num(a) + " " + num(b) + " " + num(t));
    }
    void SphereV(RtFloat r, RtFloat, RtFloat, RtFloat, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("SphereV " + num(r) + params(n, t, v));
    }
    void Cone(RtFloat h, RtFloat r, RtFloat t, ...) override
    {
        add(std::string("Cone ") + num(h) + " " + num(r) + " " + num(t));
    }
    void ConeV(RtFloat h, RtFloat, RtFloat, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("ConeV " + num(h) + params(n, t, v));
    }
    void Cylinder(RtFloat r, RtFloat a, RtFloat b, RtFloat t, ...) override
    {
        add(std::string("Cylinder ") + num(r) + " " + num(a) + " " + num(b) + " " + num(t));
    }
    void CylinderV(RtFloat r, RtFloat, RtFloat, RtFloat, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("CylinderV " + num(r) + params(n, t, v));
    }
    void Hyperboloid(const RtPoint p1, const RtPoint p2, RtFloat t, ...) override
    {
        // Only the first coordinate of p1, the last of p2 and the sweep angle are logged.
        add(std::string("Hyperboloid ") + num(p1[0]) + " " + num(p2[2]) + " " + num(t));
    }
    void HyperboloidV(const RtPoint, const RtPoint, RtFloat t, RtInt n, const RtToken tk[],
                      const RtPointer v[]) override
    {
        add("HyperboloidV " + num(t) + params(n, tk, v));
    }
    void Paraboloid(RtFloat r, RtFloat, RtFloat, RtFloat, ...) override
    {
        add(std::string("Paraboloid ") + num(r));
    }
    void ParaboloidV(RtFloat r, RtFloat, RtFloat, RtFloat, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("ParaboloidV " + num(r) + params(n, t, v));
    }
    void Disk(RtFloat h, RtFloat r, RtFloat t, ...) override
    {
        add(std::string("Disk ") + num(h) + " " + num(r) + " " + num(t));
    }
    void DiskV(RtFloat h, RtFloat, RtFloat, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("DiskV " + num(h) + params(n, t, v));
    }
    void Torus(RtFloat a, RtFloat b, RtFloat c, RtFloat d, RtFloat t, ...) override
    {
        add(std::string("Torus ") + num(a) + " " + num(b) + " " + num(c) + " " + num(d) + " " + num(t));
    }
    void TorusV(RtFloat a, RtFloat, RtFloat, RtFloat, RtFloat, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("TorusV " + num(a) + params(n, t, v));
    }
    void Procedural(RtPointer, const RtBound, RtFunc, RtFunc) override
    {
        add("Procedural");
    }
    void Geometry(RtToken type, ...) override
    {
        KVX_LOG_VA(type, "Geometry ", text(type));
    }
    void GeometryV(RtToken type, RtInt n, const RtToken t[], const RtPointer v[]) override
    {
        add("GeometryV " + text(type) + params(n, t, v));
    }
    void SolidBegin(RtToken op) override
    {
        add("SolidBegin " + text(op));
    }
    void SolidEnd() override
    {
        add("SolidEnd");
    }
    RtObjectHandle ObjectBegin() override
    {
        // The printed number is the counter plus one, taken before the increment, so it matches
        // the handle returned on the next line.
        add("ObjectBegin " + std::to_string(objectHandles + 1));
        return ++objectHandles;
    }
    void ObjectEnd() override
    {
        add("ObjectEnd");
    }
    void ObjectInstance(RtObjectHandle h) override
    {
        add("ObjectInstance " + std::to_string(h));
    }
    void MotionBegin(RtInt n, ...) override
    {
        // The time values in the variadic list are not read; only their count is logged.
        add("MotionBegin " + std::to_string(n));
    }
    void MotionBeginV(RtInt n, const RtFloat[]) override
    {
        add("MotionBeginV " + std::to_string(n));
    }
    void MotionEnd() override
    {
        add("MotionEnd");
    }

    void MakeTexture(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc filter,
                     RtFloat sw, RtFloat tw, ...) override
    {
        // The filter is shown by the name RtFilterName gives it. Any trailing parameter list is
        // not read.
        add("MakeTexture " + text(picture) + " " + text(texture) + " " + text(swrap) + " " + text(twrap) + " " +
            RtFilterName(filter) + " " + num(sw) + " " + num(tw));
    }
#undef KVX_LOG_VA
};

}  // namespace kvxtest
