// Geometry and texture recording procedures, and the procedures that only
// write one diagnostic line.
#include "RiCapture.h"

#include "RiParams.h"
#include "kvxReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Returns a new[] copy of n elements that the receiving payload owns and releases with delete[]. A
// null source or a count of zero or less gives null, so callers need no separate empty case. The
// count is in elements, not bytes: copyArray on 12 floats copies 48 bytes.
template <typename T>
T* copyArray(const T* source, int64_t n)
{
    if (!source || n <= 0) return nullptr;
    T* copy = new T[static_cast<size_t>(n)];
    std::memcpy(copy, source, static_cast<size_t>(n) * sizeof(T));
    return copy;
}

// Sum of n counts, or -1 when one of them is negative.
int64_t sumCounts(const RtInt* counts, int64_t n)
{
    // Accumulates in 64 bits, wider than the int counts. Example: {3, 4, 5} gives 12, while {3,
    // -1} stops at the second entry and gives -1, which callers treat as a rejected list.
    int64_t total = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (counts[i] < 0) return -1;
        total += counts[i];
    }
    return total;
}

// Largest of n indices (-1 for none), or -2 when one of them is negative.
int64_t largest(const RtInt* indices, int64_t n)
{
    // Starting at -1 makes an empty list report no index, which callers turn into a vertex count
    // of m + 1 = 0. Example: {0, 5, 2} gives 5, so six points are read; {0, -3} gives -2.
    int64_t m = -1;
    for (int64_t i = 0; i < n; ++i) {
        if (indices[i] < 0) return -2;
        if (indices[i] > m) m = indices[i];
    }
    return m;
}

}  // namespace

// --- geometry ---------------------------------------------------------------------

void RiPolygon(RtInt nvertices, ...)
{
    va_list ap;
    va_start(ap, nvertices);
    // RiParams consumes the token/value pairs up to the terminating RI_NULL, so va_end can follow
    // at once. The tokens and value pointers are kept, but the data they point to is not copied
    // yet.
    RiParams params(ap);
    va_end(ap);
    RtPointer points = nullptr, normals = nullptr;
    // Only a leading run of P and N tokens is read, because the first other token ends the scan.
    // With (P, Cs, N) the normals after Cs are ignored. A repeated P keeps the later value.
    for (int i = 0; i < params.count(); ++i) {
        if (RtStringEqual(params.tokens[i], RI_P))
            points = params.values[i];
        else if (RtStringEqual(params.tokens[i], RI_N))
            normals = params.values[i];
        else
            break;
    }
    // With no P value or no vertices, nothing is recorded and nothing is allocated.
    if (!points || nvertices <= 0) return;
    RtPolygon* poly = new RtPolygon;
    poly->count = nvertices;
    poly->positionToken = RI_P;
    // P holds three floats per vertex, so a triangle copies 9 floats from the caller's array.
    poly->positions = copyArray(static_cast<const float*>(points), 3 * int64_t(nvertices));
    if (normals) {
        poly->normalToken = RI_N;
        poly->normals = copyArray(static_cast<const float*>(normals), 3 * int64_t(nvertices));
    }
    poly->setFaceNormals();
    // Ownership of the payload passes to RiRecord, which releases it when no recording is open, so
    // poly must not be used after this call.
    RiRecord(kPolygonID, poly);
}

void RiGeneralPolygon(RtInt nloops, const RtInt nverts[], ...)
{
    va_list ap;
    va_start(ap, nverts);
    // Only the first token/value pair is read. A token of RI_NULL means there are no pairs, and
    // value then stays null without a further va_arg.
    RtToken token = va_arg(ap, RtToken);
    RtPointer value = token ? va_arg(ap, RtPointer) : nullptr;
    va_end(ap);
    // The first pair must be P with a value. Any other first token drops the whole call.
    if (nloops <= 0 || !nverts || !RtStringEqual(token, RI_P) || !value) return;
    // Positions are counted over all loops: nverts {4, 3} with nloops 2 gives 7 vertices and 21
    // floats copied below.
    int64_t total = sumCounts(nverts, nloops);
    if (total < 0) return;
    RtGeneralPolygon* poly = new RtGeneralPolygon;
    poly->loopCount = nloops;
    poly->vertexCounts = copyArray(nverts, nloops);
    poly->positionToken = RI_P;
    // Each vertex of every loop carries three floats of P.
    poly->positions = copyArray(static_cast<const float*>(value), 3 * total);
    RiRecord(kGeneralPolygonID, poly);
}

void RiGeneralPolygonV(RtInt nloops, const RtInt nverts[], RtInt n, const RtToken tokens[], const RtPointer values[])
{
    // Forwards only the first pair, because that is all RiGeneralPolygon reads. RI_NULL closes the
    // list so its va_arg reads stop there.
    if (nloops > 0 && nverts && n > 0 && tokens && values)
        RiGeneralPolygon(nloops, nverts, tokens[0], values[0], RI_NULL);
}

void RiPointsPolygons(RtInt npolys, const RtInt nverts[], const RtInt verts[], ...)
{
    va_list ap;
    va_start(ap, verts);
    RiParams params(ap);
    va_end(ap);
    // The variable arguments are consumed before this check, so va_end has run on every return
    // path.
    if (npolys <= 0 || !nverts || !verts) return;
    RtPointer points = nullptr, normals = nullptr, st = nullptr;
    // As in RiPolygon, the scan stops at the first token other than P, N or st.
    for (int i = 0; i < params.count(); ++i) {
        if (RtStringEqual(params.tokens[i], RI_P))
            points = params.values[i];
        else if (RtStringEqual(params.tokens[i], RI_N))
            normals = params.values[i];
        else if (RtStringEqual(params.tokens[i], RI_ST))
            st = params.values[i];
        else
            break;
    }
    if (!points) return;
    int64_t total = sumCounts(nverts, npolys);
    // The vertex arrays are sized by the largest index rather than by a separate count. Example:
    // nverts {3, 4} gives total 7; with verts {0,1,2, 2,3,4,5}, m is 5 and six points (18 floats
    // of P) are copied. A negative count is mapped to -2, so one test rejects both kinds of bad
    // input.
    int64_t m = total < 0 ? -2 : largest(verts, total);
    if (m < -1) return;
    RtMaterialPointsPolygons* mesh = new RtMaterialPointsPolygons;
    mesh->polygonCount = npolys;
    mesh->vertexCounts = copyArray(nverts, npolys);
    mesh->vertexIndices = copyArray(verts, total);
    mesh->positionToken = RI_P;
    // N uses the same three floats per vertex as P, while st below uses two, so with m = 5 it
    // copies 12 floats.
    mesh->positions = copyArray(static_cast<const float*>(points), 3 * (m + 1));
    mesh->vertexListCount = static_cast<int32_t>(m + 1);
    if (normals) {
        mesh->normalToken = RI_N;
        mesh->normals = copyArray(static_cast<const float*>(normals), 3 * (m + 1));
    }
    if (st) {
        mesh->textureToken = RI_ST;
        mesh->textures = copyArray(static_cast<const float*>(st), 2 * (m + 1));
        mesh->uvListCount = static_cast<int32_t>(m + 1);
    }
    mesh->computeNormals();
    RiRecord(kPointsPolygonsID, mesh);
}

void RiPointsGeneralPolygons(RtInt npolys, const RtInt nloops[], const RtInt nverts[], const RtInt verts[], ...)
{
    va_list ap;
    va_start(ap, verts);
    RiParams params(ap);
    va_end(ap);
    if (npolys <= 0 || !nloops || !nverts || !verts) return;
    RtPointer points = nullptr, normals = nullptr;
    for (int i = 0; i < params.count(); ++i) {
        if (RtStringEqual(params.tokens[i], RI_P))
            points = params.values[i];
        else if (RtStringEqual(params.tokens[i], RI_N))
            normals = params.values[i];
        else
            break;
    }
    if (!points) return;
    // Counts nest two levels: nloops gives loops per polygon, and nverts gives vertices per loop.
    // Example: nloops {1, 2} gives 3 loops, nverts {4, 3, 3} gives 10 indices, and a largest index
    // of 7 gives 8 points.
    int64_t loops = sumCounts(nloops, npolys);
    // A bad loop count skips the second sum, since the length of nverts would be unknown. The -1
    // then becomes -2 on the next line.
    int64_t total = loops < 0 ? -1 : sumCounts(nverts, loops);
    int64_t m = total < 0 ? -2 : largest(verts, total);
    if (m < -1) return;
    RtPointsGeneralPolygons* mesh = new RtPointsGeneralPolygons;
    mesh->polygonCount = npolys;
    mesh->loopCounts = copyArray(nloops, npolys);
    mesh->vertexCounts = copyArray(nverts, loops);
    mesh->vertexIndices = copyArray(verts, total);
    mesh->positionToken = RI_P;
    mesh->positions = copyArray(static_cast<const float*>(points), 3 * (m + 1));
    // vertexListCount records how many points were copied, m + 1, which is what readers of the
    // mesh index into.
    mesh->vertexListCount = static_cast<int32_t>(m + 1);
    if (normals) {
        mesh->normalToken = RI_N;
        mesh->normals = copyArray(static_cast<const float*>(normals), 3 * (m + 1));
    }
    mesh->computeNormals();
    RiRecord(kPointsGeneralPolygonsID, mesh);
}

void RiPatch(RtToken type, ...)
{
    va_list ap;
    va_start(ap, type);
    RtToken token = va_arg(ap, RtToken);
    RtPointer value = token ? va_arg(ap, RtPointer) : nullptr;
    va_end(ap);
    // The first pair must be P. The type is only checked for null here.
    if (!type || !RtStringEqual(token, RI_P)) return;
    // Bilinear patches take 4 control points and bicubic 16; a bicubic patch copies 48 floats of
    // P.
    int count = RtStringEqual(type, RI_BILINEAR) ? 4 : RtStringEqual(type, RI_BICUBIC) ? 16 : 0;
    if (count > 0 && !value) return;
    RtPolygon* patch = new RtPolygon;
    patch->count = count;
    patch->positionToken = RI_P;
    patch->positions = copyArray(static_cast<const float*>(value), 3 * int64_t(count));
    RiRecord(count == 16 ? kBicubicPatchID : kBilinearPatchID, patch);
}

void RiNuPatch(RtInt nu, RtInt uorder, const RtFloat uknot[], RtFloat umin, RtFloat umax, RtInt nv, RtInt vorder,
               const RtFloat vknot[], RtFloat vmin, double vmax, ...)
{
    va_list ap;
    // va_start needs the last named parameter. vmax is declared double, the type a float argument
    // is promoted to, and is narrowed back at the store below.
    va_start(ap, vmax);
    RtToken token = va_arg(ap, RtToken);
    RtPointer value = token ? va_arg(ap, RtPointer) : nullptr;
    va_end(ap);
    // Only Pw is accepted, and only as the first pair.
    if (nu <= 0 || !uknot || !vknot || !token || !RtStringEqual(token, RI_PW) || !value) return;
    RtNuPatch* patch = new RtNuPatch;
    patch->nu = nu;
    patch->uorder = uorder;
    // A knot vector has control-point count plus order entries: nu 4 with uorder 4 gives 8 knots.
    patch->uknot = copyArray(uknot, int64_t(nu) + uorder);
    patch->umin = umin;
    patch->umax = umax;
    patch->nv = nv;
    patch->vorder = vorder;
    patch->vknot = copyArray(vknot, int64_t(nv) + vorder);
    patch->vmin = vmin;
    patch->vmax = static_cast<float>(vmax);
    patch->positionToken = RI_PW;
    // Pw has four floats per control point: nu 4 and nv 3 copy 48 floats. A negative nv counts as
    // zero points, so copyArray returns null.
    patch->positions = copyArray(static_cast<const float*>(value), 4 * int64_t(nu) * (nv > 0 ? nv : 0));
    RiRecord(kNuPatchID, patch);
}

namespace {
RtFloatArray* floatArray(std::initializer_list<float> values)
{
    // RtFloatArray reserves at least one element. Each caller below passes a fixed-length list, so
    // the size always matches what is written.
    RtFloatArray* a = new RtFloatArray(static_cast<int>(values.size()));
    int i = 0;
    for (float v : values) a->values[i++] = v;
    return a;
}
}  // namespace

void RiSphere(RtFloat r, RtFloat zmin, RtFloat zmax, RtFloat t, ...)
{
    // The parameter list after t is never read. The plain and V forms record the same four numbers
    // under the same code.
    RiRecord(kSphereID, floatArray({r, zmin, zmax, t}));
}
void RiSphereV(RtFloat r, RtFloat zmin, RtFloat zmax, RtFloat t, RtInt, const RtToken[], const RtPointer[])
{
    RiRecord(kSphereID, floatArray({r, zmin, zmax, t}));
}
void RiCone(RtFloat h, RtFloat r, RtFloat t, ...)
{
    RiRecord(kConeID, floatArray({h, r, t}));
}
void RiConeV(RtFloat h, RtFloat r, RtFloat t, RtInt, const RtToken[], const RtPointer[])
{
    RiRecord(kConeID, floatArray({h, r, t}));
}
void RiCylinder(RtFloat r, RtFloat zmin, RtFloat zmax, RtFloat t, ...)
{
    RiRecord(kCylinderID, floatArray({r, zmin, zmax, t}));
}
void RiCylinderV(RtFloat r, RtFloat zmin, RtFloat zmax, RtFloat t, RtInt, const RtToken[], const RtPointer[])
{
    RiRecord(kCylinderID, floatArray({r, zmin, zmax, t}));
}
void RiHyperboloid(const RtPoint p1, const RtPoint p2, RtFloat t, ...)
{
    // The two points are flattened p1 then p2, followed by t: seven floats in all.
    RiRecord(kHyperboloidID, floatArray({p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], t}));
}
void RiHyperboloidV(const RtPoint p1, const RtPoint p2, RtFloat t, RtInt, const RtToken[], const RtPointer[])
{
    RiRecord(kHyperboloidID, floatArray({p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], t}));
}
void RiDisk(RtFloat h, RtFloat r, RtFloat t, ...)
{
    RiRecord(kDiskID, floatArray({h, r, t}));
}
void RiDiskV(RtFloat h, RtFloat r, RtFloat t, RtInt, const RtToken[], const RtPointer[])
{
    RiRecord(kDiskID, floatArray({h, r, t}));
}
void RiTorus(RtFloat a, RtFloat b, RtFloat c, RtFloat d, RtFloat e, ...)
{
    RiRecord(kTorusID, floatArray({a, b, c, d, e}));
}
void RiTorusV(RtFloat a, RtFloat b, RtFloat c, RtFloat d, RtFloat e, RtInt, const RtToken[], const RtPointer[])
{
    RiRecord(kTorusID, floatArray({a, b, c, d, e}));
}

void RiMakeTexture(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc filterfunc,
                   RtFloat swidth, RtFloat twidth, ...)
{
    RtTextureData* tex = new RtTextureData;
    // Both names are duplicated so the payload owns them, and RtTextureData's destructor frees
    // them with std::free. The wrap tokens and the filter function are stored as given.
    tex->picture = kvxStrdup(picture);
    tex->texture = kvxStrdup(texture);
    tex->swrap = swrap;
    tex->twrap = twrap;
    tex->filter = filterfunc;
    tex->swidth = swidth;
    tex->twidth = twidth;
    RiRecord(kMakeTextureID, tex);
}

// --- print-only procedures ----------------------------------------------------------

namespace {

// One "### name (field, field)\n" line. A null text prints as "(null)".
class Line {
public:
    // Each Line is a temporary. The field calls append to text_, and the destructor prints at the
    // end of the full expression, so one statement writes exactly one line.
    explicit Line(const char* procedure) : text_(std::string("### ") + procedure + " (") {}
    // Returns *this so that fields chain in call order.
    Line& s(const char* t)
    {
        sep();
        text_ += t ? t : "(null)";
        return *this;
    }
    Line& i(long v)
    {
        sep();
        text_ += std::to_string(v);
        return *this;
    }
    Line& f(float v)
    {
        char buf[64];
        // %g prints the shortest form: 1.0f prints as "1" and 0.5f as "0.5".
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        sep();
        text_ += buf;
        return *this;
    }
    // Printing happens here, so a Line with no fields still prints, e.g. "### RiBound ()".
    ~Line()
    {
        text_ += ")\n";
        std::fputs(text_.c_str(), stderr);
    }

private:
    void sep()
    {
        // first_ puts a comma before every field but the first.
        if (!first_) text_ += ", ";
        first_ = false;
    }
    std::string text_;
    bool first_ = true;
};

}  // namespace

RtToken RiDeclare(const char* name, const char* declaration)
{
    // Null input prints nothing and returns null. Otherwise the caller's own name pointer is
    // returned.
    if (!name || !declaration) return nullptr;
    Line("RiDeclare").s(name).s(declaration);
    return name;
}

void RiFormat(RtInt x, RtInt y, RtFloat aspect)
{
    // Example output: "### RiFormat (640, 480, 1)".
    Line("RiFormat").i(x).i(y).f(aspect);
}
void RiPixelFilter(RtFilterFunc, RtFloat xw, RtFloat yw)
{
    Line("RiPixelFilter").f(xw).f(yw);
}
void RiQuantize(RtToken type, RtInt one, RtInt qmin, RtInt qmax, RtFloat d)
{
    Line("RiQuantize").s(type).i(one).i(qmin).i(qmax).f(d);
}
void RiDisplay(const char* name, RtToken type, RtToken mode, ...)
{
    Line("RiDisplay").s(name).s(type).s(mode);
}
void RiDisplayV(const char* name, RtToken type, RtToken mode, RtInt n, const RtToken[], const RtPointer[])
{
    Line("RiDisplayV").s(name).s(type).s(mode).i(n);
}

// #fn stringizes the function name, so each generated procedure prints its own name. Its variable
// arguments are never read.
#define RI_PRINT_NAME(fn)      \
    void fn(RtToken name, ...) \
    {                          \
        Line(#fn).s(name);     \
    }
RI_PRINT_NAME(RiImager)
RI_PRINT_NAME(RiHider)
RI_PRINT_NAME(RiOption)
RI_PRINT_NAME(RiAtmosphere)
RI_PRINT_NAME(RiInterior)
RI_PRINT_NAME(RiExterior)
RI_PRINT_NAME(RiDeformation)
RI_PRINT_NAME(RiDisplacement)
RI_PRINT_NAME(RiGeometry)
#undef RI_PRINT_NAME

#define RI_PRINT_NAME_N(fn)                                            \
    void fn(RtToken name, RtInt n, const RtToken[], const RtPointer[]) \
    {                                                                  \
        Line(#fn).s(name).i(n);                                        \
    }
RI_PRINT_NAME_N(RiProjectionV)
RI_PRINT_NAME_N(RiImagerV)
RI_PRINT_NAME_N(RiHiderV)
RI_PRINT_NAME_N(RiOptionV)
RI_PRINT_NAME_N(RiSurfaceV)
RI_PRINT_NAME_N(RiAtmosphereV)
RI_PRINT_NAME_N(RiInteriorV)
RI_PRINT_NAME_N(RiExteriorV)
RI_PRINT_NAME_N(RiDeformationV)
RI_PRINT_NAME_N(RiDisplacementV)
RI_PRINT_NAME_N(RiAttributeV)
RI_PRINT_NAME_N(RiGeometryV)
RI_PRINT_NAME_N(RiPatchV)
#undef RI_PRINT_NAME_N

RtLightHandle RiLightSourceV(RtToken name, RtInt n, const RtToken[], const RtPointer[])
{
    // The handle counter advances only for a named light, so that light gets the new counter
    // value. A null name prints nothing and returns the current value, which is the handle of the
    // last light.
    if (name) {
        ++RiLightHandles;
        Line("RiLightSourceV").s(name).i(n);
    }
    return RiLightHandles;
}

RtLightHandle RiAreaLightSource(RtToken name, ...)
{
    if (name) {
        ++RiLightHandles;
        Line("RiAreaLightSource").s(name);
    }
    return RiLightHandles;
}

RtLightHandle RiAreaLightSourceV(RtToken name, RtInt n, const RtToken[], const RtPointer[])
{
    if (name) {
        ++RiLightHandles;
        Line("RiAreaLightSourceV").s(name).i(n);
    }
    return RiLightHandles;
}

void RiIlluminate(RtLightHandle light, RtBoolean onoff)
{
    // The 64-bit handle and the short flag are both widened to long for printing.
    Line("RiIlluminate").i(static_cast<long>(light)).i(onoff);
}
void RiColorSamples(RtInt n, const RtFloat[], const RtFloat[])
{
    Line("RiColorSamples").i(n);
}
void RiMotionBegin(RtInt n, ...)
{
    Line("RiMotionBegin").i(n);
}
void RiMotionBeginV(RtInt n, const RtFloat[])
{
    Line("RiMotionBeginV").i(n);
}
void RiTrimCurve(RtInt nloops, const RtInt[], const RtInt[], const RtFloat[], const RtFloat[], const RtFloat[],
                 const RtInt[], const RtFloat[], const RtFloat[], const RtFloat[])
{
    Line("RiTrimCurve").i(nloops);
}
void RiPointsPolygonsV(RtInt npolys, const RtInt[], const RtInt[], RtInt, const RtToken[], const RtPointer[])
{
    Line("RiPointsPolygonsV").i(npolys);
}
void RiPointsGeneralPolygonsV(RtInt npolys, const RtInt[], const RtInt[], const RtInt[], RtInt, const RtToken[],
                              const RtPointer[])
{
    Line("RiPointsGeneralPolygonsV").i(npolys);
}
void RiBound(const RtBound)
{
    Line("RiBound");
}
void RiDetail(const RtBound)
{
    Line("RiDetail");
}
void RiProcedural(RtPointer, const RtBound, RtFunc, RtFunc)
{
    Line("RiProcedural");
}
void RiGeometricApproximation(RtToken type, RtFloat value)
{
    Line("RiGeometricApproximation").s(type).f(value);
}

RtPoint* RiTransformPoints(RtToken fromspace, RtToken tospace, RtInt n, RtPoint[])
{
    Line("RiTransformPoints").s(fromspace).s(tospace).i(n);
    // No points are transformed, and the caller always gets null.
    return nullptr;
}

void RiPolygonV(RtInt nvertices, RtInt n, const RtToken[], const RtPointer[])
{
    Line("RiPolygonV").i(nvertices).i(n);
}
void RiBasis(const RtBasis, RtInt ustep, const RtBasis, RtInt vstep)
{
    Line("RiBasis").i(ustep).i(vstep);
}
void RiPatchMesh(RtToken type, RtInt nu, RtToken uwrap, RtInt nv, RtToken vwrap, ...)
{
    Line("RiPatchMesh").s(type).i(nu).s(uwrap).i(nv).s(vwrap);
}
void RiPatchMeshV(RtToken type, RtInt nu, RtToken uwrap, RtInt nv, RtToken vwrap, RtInt n, const RtToken[],
                  const RtPointer[])
{
    Line("RiPatchMeshV").s(type).i(nu).s(uwrap).i(nv).s(vwrap).i(n);
}
void RiNuPatchV(RtInt nu, RtInt uorder, const RtFloat[], RtFloat umin, RtFloat umax, RtInt nv, RtInt vorder,
                const RtFloat[], RtFloat vmin, RtFloat vmax, RtInt n, const RtToken[], const RtPointer[])
{
    Line("RiNuPatchV").i(nu).i(uorder).f(umin).f(umax).i(nv).i(vorder).f(vmin).f(vmax).i(n);
}
void RiParaboloid(RtFloat rmax, RtFloat zmin, RtFloat zmax, RtFloat t, ...)
{
    Line("RiParaboloid").f(rmax).f(zmin).f(zmax).f(t);
}
void RiParaboloidV(RtFloat rmax, RtFloat zmin, RtFloat zmax, RtFloat t, RtInt, const RtToken[], const RtPointer[])
{
    Line("RiParaboloidV").f(rmax).f(zmin).f(zmax).f(t);
}

void RiMakeTextureV(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc,
                    RtFloat swidth, RtFloat twidth, RtInt n, const RtToken[], const RtPointer[])
{
    // The filter function is shown as the fixed word filterfunc, whatever pointer was passed.
    Line("RiMakeTextureV").s(picture).s(texture).s(swrap).s(twrap).s("filterfunc").f(swidth).f(twidth).i(n);
}
void RiMakeBump(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc, RtFloat swidth,
                RtFloat twidth, ...)
{
    Line("RiMakeBump").s(picture).s(texture).s(swrap).s(twrap).s("filterfunc").f(swidth).f(twidth);
}
void RiMakeBumpV(const char* picture, const char* texture, RtToken swrap, RtToken twrap, RtFilterFunc, RtFloat swidth,
                 RtFloat twidth, RtInt n, const RtToken[], const RtPointer[])
{
    Line("RiMakeBumpV").s(picture).s(texture).s(swrap).s(twrap).s("filterfunc").f(swidth).f(twidth).i(n);
}
void RiMakeLatLongEnvironment(const char* picture, const char* texture, RtFilterFunc, RtFloat swidth, RtFloat twidth,
                              ...)
{
    Line("RiMakeLatLongEnvironment").s(picture).s(texture).s("filterfunc").f(swidth).f(twidth);
}
void RiMakeLatLongEnvironmentV(const char* picture, const char* texture, RtFilterFunc, RtFloat swidth, RtFloat twidth,
                               RtInt n, const RtToken[], const RtPointer[])
{
    Line("RiMakeLatLongEnvironmentV").s(picture).s(texture).s("filterfunc").f(swidth).f(twidth).i(n);
}
void RiMakeCubeFaceEnvironment(const char* px, const char* nx, const char* py, const char* ny, const char* pz,
                               const char* nz, const char* texture, RtFloat fov, RtFilterFunc, RtFloat swidth,
                               RtFloat twidth, ...)
{
    Line("RiMakeCubeFaceEnvironment")
        .s(px)
        .s(nx)
        .s(py)
        .s(ny)
        .s(nz)
        .s(pz)
        .s(texture)
        .f(fov)
        .s("filterfunc")
        .f(swidth)
        .f(twidth);
}
void RiMakeCubeFaceEnvironmentV(const char* px, const char* nx, const char* py, const char* ny, const char* pz,
                                const char* nz, const char* texture, RtFloat fov, RtFilterFunc, RtFloat swidth,
                                RtFloat twidth, RtInt n, const RtToken[], const RtPointer[])
{
    Line("RiMakeCubeFaceEnvironmentV")
        .s(px)
        .s(nx)
        .s(py)
        .s(ny)
        .s(nz)
        .s(pz)
        .s(texture)
        .f(fov)
        .s("filterfunc")
        .f(swidth)
        .f(twidth)
        .i(n);
}
void RiMakeShadow(const char* picture, const char* texture, ...)
{
    Line("RiMakeShadow").s(picture).s(texture);
}
void RiMakeShadowV(const char* picture, const char* texture, RtInt n, const RtToken[], const RtPointer[])
{
    Line("RiMakeShadowV").s(picture).s(texture).i(n);
}
void RiArchiveRecord(RtToken type, const char* format, ...)
{
    // format is printed as text, and the arguments after it are not read.
    Line("RiArchiveRecord").s(type).s(format);
}
