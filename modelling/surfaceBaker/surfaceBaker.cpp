// The attribute baker command: flags, the selection walk, one mesh's bake.
#include "surfaceBaker.h"
#include "bakeBands.h"
#include "bakeScan.h"

#include <hevra/HFnDagNode.h>
#include <hevra/HFnMesh.h>
#include <hevra/HGlobal.h>
#include <hevra/HImage.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HSelectionList.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

// A face vertex's attribute is put into the polygon several hundred
// thousand times a bake: compiled into each place that does it.
#if defined(__GNUC__)
#define HEVRA_BAKE_INLINE __attribute__((always_inline))
#else
#define HEVRA_BAKE_INLINE
#endif

namespace {

// Keeps a colour channel within 0 to 1. A NaN passes through unchanged, because both comparisons
// are false for it.
double clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// The extremes of a non-empty array: from element 0, replaced on strictly
// smaller or strictly larger values. A call of its own, so that the two
// stay in registers over the loop.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void rangeOf(const HFloatArray& values, float& lo, float& hi)
{
    // The caller must pass a non-empty array, since x[0] is read before the loop;
    // createAttributeMap checks the uv lengths first. For {0.5, -0.2, 1.3} this gives lo = -0.2
    // and hi = 1.3. A NaN is never taken past element 0, because its comparisons are false.
    const float* x = values.vector().data();
    const size_t n = values.vector().size();
    float l = x[0], h = x[0];
    for (size_t i = 1; i < n; ++i) {
        if (x[i] < l) l = x[i];
        if (x[i] > h) h = x[i];
    }
    lo = l;
    hi = h;
}

// The box of the mesh's points in the space of the bake: offsets and scales
// that take it onto the unit cube (scale 0 along an axis of no extent).
void positionNormalisation(const HFnMesh& mesh, HSpace::Space space, double offset[3], double scale[3])
{
    HPointArray points;
    mesh.getPoints(points, space);
    // The zeros are only starting values: i == 0 overwrites them. A mesh with no points keeps lo =
    // hi = 0, which gives offset 0 and scale 0 on every axis.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (unsigned i = 0; i < points.length(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double v = points[i][c];
            if (i == 0 || v < lo[c]) lo[c] = v;
            if (i == 0 || v > hi[c]) hi[c] = v;
        }
    for (int c = 0; c < 3; ++c) {
        const double extent = hi[c] - lo[c];
        offset[c] = lo[c];
        // For x from -2 to 3, the offset is -2 and the scale is 0.2, so x = 3 maps to (3 - -2) x
        // 0.2 = 1. A zero, infinite or NaN extent gives scale 0, so that axis bakes as 0.
        scale[c] = extent > 0 && std::isfinite(extent) ? 1.0 / extent : 0.0;
    }
}

// The scans by attribute code.
using ScanProc = bake::ScanProc;
// The table is indexed by attribute code (m_attribute), and each entry is the scan that draws a
// polygon carrying that attribute's fields.
constexpr const ScanProc* kScans = bake::kScans;

// One face's data, fetched once: the arrays are kept from face to face
// (no allocation once they are long enough).
struct Face {
    HFloatArray u, v;
    HIntArray vertices;
    HPointArray points;
    HVectorArray normals;
    HColorArray colors;
    // The number of face vertices, taken from the uv count that read() fetched last; the other
    // arrays are checked against it.
    int n = 0;

    // Reads what attribute A needs of the iterator's face (uvs and vertices
    // always); false when a read fails or the counts disagree.
    template <int A>
    bool read(const HItMeshPolygon& faces, HSpace::Space space)
    {
        // Uvs and vertex ids are read for every attribute. A face whose uv read fails (no uvs)
        // ends here, and the caller skips it.
        if (!faces.getUVs(u, v) || !faces.getVertices(vertices)) return false;
        n = static_cast<int>(u.length());
        const unsigned count = static_cast<unsigned>(n);
        if (n <= 0 || v.length() != count || vertices.length() != count) return false;
        // Only the reads the attribute needs are compiled in. The arrays not read keep whatever an
        // earlier face left in them, and the fill code never touches them.
        if constexpr (A == bake::position) {
            return faces.getPoints(points, space) && points.length() == count;
        } else if constexpr (A == bake::tangent || A == bake::binormal) {
            // Tangent and binormal need both normals and points per face vertex, because
            // computeTangents takes corner positions and normals.
            return faces.getNormals(normals, space) && normals.length() == count && faces.getPoints(points, space) &&
                   points.length() == count;
        } else if constexpr (A == bake::color) {
            return faces.getColors(colors) && colors.length() == count;
        } else {
            return true;
        }
    }

    // The face-relative index of a mesh vertex (-1 when it is not the face's).
    int relative(int vertexId) const
    {
        // This is a linear search that returns the first match. If a mesh vertex appears twice in
        // a face, it always maps to its first position.
        const int* ids = vertices.vector().data();
        for (int j = 0; j < n; ++j)
            if (ids[j] == vertexId) return j;
        return -1;
    }
};

}  // namespace

// The names and codes are copied from the bake table, so a code equals its index. parseFlags
// matches a name to its code through these two arrays.
surfaceBaker::surfaceBaker() : m_fileOutputType("iff")
{
    for (int i = 0; i < bake::kAttributeCount; ++i) {
        m_attributeNames[i] = bake::kAttributes[i].name;
        m_attributeCodes[i] = i;
    }
}

surfaceBaker::~surfaceBaker() = default;

void* surfaceBaker::creator()
{
    return new surfaceBaker;
}

bool surfaceBaker::isUndoable() const
{
    return true;
}

HStatus surfaceBaker::undoIt()
{
    HGlobal::displayInfo("surfaceBaker command undone!\n");
    return HStatus::statusSuccess;
}

void surfaceBaker::appendHelp() const
{
    const HString folder = HGlobal::tempDirectory();
    // Adjacent string literals with no comma between them join into one entry. Each element is
    // appended in order as one piece of the command result.
    const HString lines[17] = {
        "Synopsis : surfaceBaker [flags]\n",
        "   -at/attribute [string]\t: Attribute to bake to map. Where [string] is\n",
        "                             position, normal, tangent, binormal, uv or color. Default value is uv\n",
        "   -ca/copyAttrib          : Copy the attribute from the second selected surface to the first\n",
        "   -cf/createFileTextureNode : Create a file texture and 2D placement node. This is\n",
        "                               done by default\n",
        "   -dac/defaultAttributeColor : Default color when no attribute value specified on the geometry\n",
        "                                Default is black (RGBA=0,0,0,1).\n",
        "   -dbc/defaultBackgroundColor : Default background color. Default is black (RGBA=0,0,0,1)\n",
        "   -fn/fileName            : Filename path + filename to write image as (including extension).\n",
        "                             Default value is " + folder + "<polyPathName>_<attributeName>.<outputType>.",
        "                             If a value is specified than the name is "
        "<fileName>_<polyPathName>_<attributeName>.<outputType>",
        "   -fo/fileOutputType      : File output type.\n",
        "                             Default type is \"iff\".\n",
        "   -ht/height              : Height of image to write to disk. Default is 512.\n",
        "   -h/help                 : Print this help message.\n"
        "   -os/objectSpace         : Compute normals and positions in object space. Default is world space.\n",
        "   -wt/width               : Width of image to write to disk. Default is 512.\n",
    };
    for (const HString& line : lines) appendToResult(line);
}

namespace {

// The flags, in the order an argument is matched against them: their names
// and argument types (the syntax registered for help) and what their values
// set (parseFlags).
enum class Flag {
    // The order of these values is not used for matching; kFlags alone sets the order in which an
    // argument is compared.
    width,
    height,
    fileName,
    fileOutputType,
    createFileTextureNode,
    attribute,
    objectSpace,
    defaultAttributeColor,
    defaultBackgroundColor,
    help
};

struct FlagEntry {
    Flag flag;
    const char* shortName;
    const char* longName;
    HSyntax::ArgType type;
    unsigned values;  // how many values of that type follow the flag
};

// Each row gives both spellings, which parseFlags compares with equal standing. The colour flags
// take four doubles (RGBA), and help takes none.
constexpr FlagEntry kFlags[] = {
    {Flag::width, "-wt", "-width", HSyntax::argLong, 1},
    {Flag::height, "-ht", "-height", HSyntax::argLong, 1},
    {Flag::fileName, "-fn", "-fileName", HSyntax::argString, 1},
    {Flag::fileOutputType, "-fo", "-fileOutputType", HSyntax::argString, 1},
    {Flag::createFileTextureNode, "-cf", "-createFileTextureNode", HSyntax::argBoolean, 1},
    {Flag::attribute, "-at", "-attribute", HSyntax::argString, 1},
    {Flag::objectSpace, "-os", "-objectSpace", HSyntax::argBoolean, 1},
    {Flag::defaultAttributeColor, "-dac", "-defaultAttributeColor", HSyntax::argDouble, 4},
    {Flag::defaultBackgroundColor, "-dbc", "-defaultBackgroundColor", HSyntax::argDouble, 4},
    {Flag::help, "-h", "-help", HSyntax::argNone, 0},
};

}  // namespace

HSyntax surfaceBaker::newSyntax()
{
    HSyntax syntax;
    for (const FlagEntry& e : kFlags) {
        // Slots beyond the flag's value count stay argNone. A one-value flag therefore registers
        // one typed argument, and a colour flag registers four doubles.
        HSyntax::ArgType types[4] = {HSyntax::argNone, HSyntax::argNone, HSyntax::argNone, HSyntax::argNone};
        for (unsigned k = 0; k < e.values; ++k) types[k] = e.type;
        syntax.addFlag(e.shortName, e.longName, types[0], types[1], types[2], types[3]);
    }
    return syntax;
}

bool surfaceBaker::hasSyntax() const
{
    // The flags are read here, each value kept only when it reads.
    return false;
}

bool surfaceBaker::parseFlags(const HArgList& args, bool& helpShown)
{
    helpShown = false;
    const unsigned n = args.length();
    // i is not stepped by the loop header. Each pass moves it past the flag and its values, so a
    // value is never read as a flag.
    for (unsigned i = 0; i < n;) {
        HStatus st;
        // An argument that does not read as a string leaves st failed, matches no entry, and ends
        // the parse with "Invalid flag".
        const HString text = args.asString(i, &st);
        const FlagEntry* flag = nullptr;
        for (const FlagEntry& e : kFlags)
            if (st && (text == e.longName || text == e.shortName)) {
                flag = &e;
                break;
            }
        if (!flag) {
            displayError("Invalid flag: " + args.asString(i), false);
            return false;
        }
        // Help stops the parse at once. Flags before it are already applied, and flags after it
        // are never read.
        if (flag->flag == Flag::help) {
            appendHelp();
            helpShown = true;
            return true;
        }
        HStatus vs;
        switch (flag->flag) {
            case Flag::width:
            case Flag::height: {
                // A negative value converts to a huge unsigned side. For example, -5 becomes
                // 4294967291, which doIt then rejects as too large.
                const int v = args.asInt(i + 1, &vs);
                if (vs) (flag->flag == Flag::width ? m_width : m_height) = static_cast<unsigned>(v);
                break;
            }
            case Flag::fileName: {
                const HString v = args.asString(i + 1, &vs);
                if (vs) {
                    // Giving a file name also stops the temporary directory from being used in
                    // composeFileName.
                    m_fileName = v;
                    m_useDefaultDirectory = false;
                }
                break;
            }
            case Flag::fileOutputType: {
                const HString v = args.asString(i + 1, &vs);
                if (vs) m_fileOutputType = v;
                break;
            }
            case Flag::createFileTextureNode:
            case Flag::objectSpace: {
                const bool v = args.asBool(i + 1, &vs);
                if (vs) (flag->flag == Flag::objectSpace ? m_objectSpace : m_createFileTextureNode) = v;
                break;
            }
            case Flag::attribute: {
                const HString v = args.asString(i + 1, &vs);
                // A name that matches no attribute leaves m_attribute as it was, and no message is
                // given.
                if (vs)
                    for (int k = 0; k < bake::kAttributeCount; ++k)
                        if (v == m_attributeNames[k]) m_attribute = m_attributeCodes[k];
                break;
            }
            case Flag::defaultAttributeColor:
            case Flag::defaultBackgroundColor: {
                double* colour =
                    flag->flag == Flag::defaultAttributeColor ? m_defaultAttributeColor : m_defaultBackgroundColor;
                // Each of the four channels is read and clamped on its own. A channel that fails
                // to read keeps its previous value.
                for (unsigned c = 0; c < flag->values; ++c) {
                    const double v = args.asDouble(i + 1 + c, &vs);
                    if (vs) colour[c] = clamp01(v);
                }
                break;
            }
            case Flag::help:
                break;
        }
        i += 1 + flag->values;
    }
    return true;
}

HStatus surfaceBaker::doIt(const HArgList& args)
{
    // The sides are reset before each parse, so an unset side is 512.
    m_width = 512;
    m_height = 512;
    bool helpShown = false;
    if (!parseFlags(args, helpShown)) return HStatus::statusFailure;
    if (helpShown) return HStatus::statusSuccess;
    // The sides are adjusted in this order: width 0 takes the height, then width 0 or 1 becomes 2,
    // and height 0 takes the width, or height 1 becomes 2. With -wt 0 -ht 0 the width becomes 2
    // and then the height copies it, giving 2 x 2. With -wt 1 the result is 2 x 512.
    if (m_width == 0) m_width = m_height;
    if (m_width == 0 || m_width == 1) m_width = 2;
    if (m_height == 0)
        m_height = m_width;
    else if (m_height == 1)
        m_height = 2;
    if (m_width > kMaxSide || m_height > kMaxSide) {
        HString text("The image size ");
        // The cast back to int shows a side that came from a negative argument as that negative
        // number.
        text += static_cast<long long>(static_cast<int>(m_width));
        text += " x ";
        text += static_cast<long long>(static_cast<int>(m_height));
        text += " is outside 1 to 16384 pixels a side; nothing baked.";
        displayError(text, true);
        return HStatus::statusFailure;
    }
    return redoIt();
}

HStatus surfaceBaker::redoIt()
{
    HSelectionList list;
    HGlobal::getActiveSelectionList(list, false);
    if (list.length() == 0) {
        setResult("No objects selected for command to work on.\n");
        displayError("No objects selected for command to work on.", true);
        return HStatus::statusFailure;
    }
    // baked records whether any entry was a mesh; it decides whether the selection is set again.
    // written turns false when any mesh bake fails for a reason other than having no uvs.
    bool baked = false, written = true;
    for (unsigned i = 0; i < list.length(); ++i) {
        HDagPath path;
        HObject component;
        // Entries that are not meshes only draw a warning and do not make the command fail. A
        // selection with no mesh at all still returns success.
        if (!list.getDagPath(i, path, component) || !path.hasFn(HFn::typeMesh)) {
            HStringArray names;
            list.getSelectionStrings(i, names);
            displayWarning("\"" + (names.length() > 0 ? names[0] : HString("?")) +
                               "\" is neither a mesh nor a transform above one mesh: nothing is baked for it.",
                           true);
            continue;
        }
        baked = true;
        const HStatus st = createAttributeMap(path, component);
        // statusNotFound, a mesh without uvs, has already been warned about and is not counted as
        // a failure.
        if (st && st != HStatus::statusNotFound) continue;
        if (st != HStatus::statusNotFound) written = false;
    }
    if (baked) HGlobal::setActiveSelectionList(list, HGlobal::listAdjustReplace);
    // The command fails if at least one mesh failed, even when others were written.
    return written ? HStatus::statusSuccess : HStatus::statusFailure;
}

HStatus surfaceBaker::createAttributeMap(const HDagPath& meshPath, const HObject& component)
{
    const HString meshName = HFnDagNode(meshPath).partialPathName();
    const bake::AttributeInfo& attribute = bake::kAttributes[m_attribute];
    const ScanProc scan = kScans[m_attribute];
    const HSpace::Space space = m_objectSpace ? HSpace::spaceObject : HSpace::spaceWorld;

    // The image made with every pixel the background colour (each channel
    // the low byte of trunc(c x 255)), its bytes written once.
    HImage image;
    unsigned char background[4];
    // Channels set by flag are clamped to 0..1, so they give bytes from 0 to 255. For example, 0.5
    // x 255 = 127.5 gives 127.
    for (int c = 0; c < 4; ++c) background[c] = bake::lowByte(m_defaultBackgroundColor[c] * 255.0);
    if (!image.create(m_width, m_height, 4, HImage::pixelTypeByte, background)) {
        displayError("Cannot make an image of that size for \"" + meshName + "\".", true);
        return HStatus::statusFailure;
    }
    unsigned char* pixels = image.pixels();
    // scope is a local object, so it lasts until this method returns, including on every early
    // return below.
    bake::ImageScope scope(pixels, m_width);

    HFnMesh mesh(meshPath);
    HString uvSet;
    mesh.getCurrentUVSetName(uvSet, -1);
    HFloatArray us, vs;
    mesh.getUVs(us, vs, &uvSet);
    // A mesh with no uvs returns statusNotFound before anything is drawn or written, so no file is
    // produced for it.
    if (us.length() == 0 || vs.length() == 0) {
        displayWarning(
            "\"" + meshName + "\" has no uvs in its current uv set \"" + uvSet + "\": nothing is baked for it.", true);
        return HStatus::statusNotFound;
    }
    float umin, umax, vmin, vmax;
    rangeOf(us, umin, umax);
    rangeOf(vs, vmin, vmax);
    // su and sv turn a uv offset into pixels. With u from 0 to 1 and width 512, su = 512, so u =
    // 0.25 lands at sx = 128. When all u are equal, 1/0 makes su infinite.
    bake::ScreenMap map{umin, vmin, (1.0 / static_cast<double>(umax - umin)) * m_width,
                        (1.0 / static_cast<double>(vmax - vmin)) * m_height};

    double offset[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    // Only position is normalised. Every other attribute keeps offset 0 and scale 1, and those
    // values are never read.
    if (m_attribute == bake::position) positionNormalisation(mesh, space, offset, scale);

    const Poly_window window{0, 0, static_cast<int>(m_width), static_cast<int>(m_height)};
    // All u (or all v) alike: the range has no area and nothing is drawn.
    const bool drawable = std::isfinite(map.su) && std::isfinite(map.sv);
    HItMeshPolygon faces(meshPath, HObject::kNullObj);
    faces.reset(meshPath, component);
    // Both polygons start zeroed and carry the attribute's field mask. The mask decides which
    // Poly_vert fields a scan interpolates.
    Poly poly{}, tri{};
    poly.mask = tri.mask = attribute.mask;
    Face f;
    // These arrays live outside the face loop so that their storage is reused from triangle to
    // triangle.
    HPointArray triPoints;
    HIntArray triVertices;
    HPointArray cornerPoints, triUVs;
    HVectorArray triNormals, tangents, binormals;
    // The face loop compiled once per attribute: what a face reads and what
    // a polygon vertex gets are fixed for the whole loop.
    auto bakeFaces = [&](auto code) {
        constexpr int A = decltype(code)::value;
        // Tangent and binormal are computed per triangle from its corners, so their faces are
        // always split into triangles, even a face that is already a triangle.
        constexpr bool byTriangles = A == bake::tangent || A == bake::binormal;
        for (; !faces.isDone(); faces.next()) {
            // A face without uvs is skipped: its uv read fails (no need to
            // ask hasUVs first).
            if (A == bake::color && !faces.hasColor()) continue;
            if (!f.template read<A>(faces, space)) continue;
            const int n = f.n;
            const float* u = f.u.vector().data();
            const float* v = f.v.vector().data();
            const HPoint* points = f.points.vector().data();
            const HVector* normals = f.normals.vector().data();
            const HColor* colors = f.colors.vector().data();

            // The attribute of face vertex j into a Poly vertex.
            auto fill = [&](Poly_vert& pv, int j) HEVRA_BAKE_INLINE {
                // The uv offset is rounded to float before it is scaled, so sx comes from the same
                // float value that the uv read gave.
                pv.sx = static_cast<float>(u[j] - map.umin) * map.su;
                pv.sy = static_cast<float>(v[j] - map.vmin) * map.sv;
                if constexpr (A == bake::position) {
                    pv.x = (points[j].x - offset[0]) * scale[0];
                    pv.y = (points[j].y - offset[1]) * scale[1];
                    pv.z = (points[j].z - offset[2]) * scale[2];
                } else if constexpr (A == bake::color) {
                    const HColor& c = colors[j];
                    // A channel below 0 takes the matching channel of the -dac colour; channels at
                    // 0 or above are kept as they are.
                    pv.r = c.r < 0 ? m_defaultAttributeColor[0] : c.r;
                    pv.g = c.g < 0 ? m_defaultAttributeColor[1] : c.g;
                    pv.b = c.b < 0 ? m_defaultAttributeColor[2] : c.b;
                    pv.a = c.a < 0 ? m_defaultAttributeColor[3] : c.a;
                } else if constexpr (A == bake::uv) {
                    pv.u = u[j];
                    pv.v = v[j];
                }
            };

            // What numTriangles gives: n - 2.
            const int triangles = n - 2;
            // Faces of up to three vertices (fewer than two triangles) are drawn as one polygon.
            // Faces of four or more vertices go through the triangle split below.
            if (!byTriangles && triangles < 2) {
                poly.n = n;
                // n is below 4 here, so the POLY_NMAX bound only guards the copy.
                for (int j = 0; j < n && j < POLY_NMAX; ++j) fill(poly.vert[j], j);
                scan(&poly, &window);
                continue;
            }
            // The corners' data comes from the face's arrays (the triangles
            // give their vertex ids, all of them in one call; their points
            // are the face's points).
            if (triangles < 1 || !faces.getTriangles(triPoints, triVertices, HSpace::spaceObject) ||
                triVertices.length() != 3u * static_cast<unsigned>(triangles))
                continue;
            tri.n = 3;
            const int* triangleIds = triVertices.vector().data();
            for (int k = 0; k < triangles; ++k) {
                int js[3];
                // Mesh vertex ids are turned back into face indices so that the face's uvs, points
                // and normals can be used. A triangle with an id not found in the face is skipped.
                for (int i = 0; i < 3; ++i) js[i] = f.relative(triangleIds[3 * k + i]);
                if (js[0] < 0 || js[1] < 0 || js[2] < 0) continue;
                if constexpr (!byTriangles) {
                    for (int i = 0; i < 3; ++i) fill(tri.vert[i], js[i]);
                    scan(&tri, &window);
                } else {
                    triUVs.setLength(3);
                    triNormals.setLength(3);
                    cornerPoints.setLength(3);
                    for (int i = 0; i < 3; ++i) {
                        // Each uv is stored as a point whose x is u and whose y is v;
                        // computeTangents and the sx and sy below read it back that way.
                        triUVs[i] = HPoint(u[js[i]], v[js[i]], 0, 1);
                        triNormals[i] = normals[js[i]];
                        cornerPoints[i] = points[js[i]];
                    }
                    computeTangentsForTriangle(cornerPoints, triNormals, triUVs, tangents, binormals);
                    const HVectorArray& out = A == bake::tangent ? tangents : binormals;
                    for (int i = 0; i < 3; ++i) {
                        // sx and sy here are computed in double from the stored uv, without the
                        // float rounding step that fill uses.
                        tri.vert[i].sx = (triUVs[i].x - map.umin) * map.su;
                        tri.vert[i].sy = (triUVs[i].y - map.vmin) * map.sv;
                        // The chosen tangent or binormal goes into the nx..nz fields that the
                        // attribute's mask selects.
                        tri.vert[i].nx = out[i].x;
                        tri.vert[i].ny = out[i].y;
                        tri.vert[i].nz = out[i].z;
                    }
                    scan(&tri, &window);
                }
            }
        }
    };
    // When the map is not drawable, the image stays all background and is still written and
    // reported below.
    if (drawable) {
        switch (m_attribute) {
            case bake::position:
                bakeFaces(std::integral_constant<int, bake::position>());
                break;
            case bake::normal: {
                // Normals, the bake of the most faces, read and drawn on
                // several threads when there are many.
                const HItMeshPolygonReader reader(faces, space);
                bake::bakeNormalsInBands(
                    reader, map, window,
                    bake::normalBakeThreads(reader.count(), static_cast<int>(m_width), static_cast<int>(m_height)));
                break;
            }
            case bake::color:
                bakeFaces(std::integral_constant<int, bake::color>());
                break;
            case bake::uv:
                bakeFaces(std::integral_constant<int, bake::uv>());
                break;
            case bake::tangent:
                bakeFaces(std::integral_constant<int, bake::tangent>());
                break;
            case bake::binormal:
                bakeFaces(std::integral_constant<int, bake::binormal>());
                break;
            // An unknown attribute code draws nothing, and the background-only image is still
            // written.
            default:
                break;
        }
    }

    // This is called on every path, including when nothing was drawn, and before the image is
    // written to the file.
    bake::finishScans();
    // The file name is built from either the temporary directory or the -fn value, together with
    // the mesh name, attribute name and output type.
    const HString fileName =
        bake::composeFileName(m_useDefaultDirectory ? HGlobal::tempDirectory() : m_fileName, m_useDefaultDirectory,
                              meshName, m_attributeNames[m_attribute], m_fileOutputType);
    // A failed write returns failure, which makes redoIt report the whole command as failed.
    if (!image.writeToFile(fileName, m_fileOutputType)) {
        displayError("Cannot write the " + m_attributeNames[m_attribute] + " map of \"" + meshName + "\" to \"" +
                         fileName + "\": " + image.lastError(),
                     true);
        return HStatus::statusFailure;
    }
    HString written("Wrote the ");
    written += m_attributeNames[m_attribute] + " map of \"" + meshName + "\" (";
    written += static_cast<long long>(m_width);
    written += " x ";
    written += static_cast<long long>(m_height);
    written += ") to \"" + fileName + "\".";
    displayInfo(written, true);
    // The texture node is made only after a successful write. Its placement is derived from the uv
    // ranges found above.
    if (m_createFileTextureNode)
        HGlobal::executeCommand(bake::textureScript(fileName, meshName, bake::placementOf(umin, umax, vmin, vmax)),
                                true, true);
    return HStatus::statusSuccess;
}

void surfaceBaker::computeTangentsForTriangle(const HPointArray& positions, const HVectorArray& normals,
                                              const HPointArray& uvs, HVectorArray& tangents,
                                              HVectorArray& binormals) const
{
    // This forwards to bake::computeTangents, which fills one tangent and one binormal per corner.
    // The baking code picks the one it needs.
    bake::computeTangents(positions, normals, uvs, tangents, binormals);
}
