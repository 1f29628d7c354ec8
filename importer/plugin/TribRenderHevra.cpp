/*
 * Builds host objects from a recorded scene replayed through RenderMan-style calls: shaders with
 * shading groups, cameras, transform nodes and meshes. WorldBegin first builds every named
 * material from the material list and every camera node under the scene tree root, then opens the
 * global transform stack with a world entry. Each AttributeBegin/TransformBegin pushes a new
 * transform node parented to the top entry; Translate, Rotate and Scale add to that entry's
 * matrix, and the matching End writes the matrix to the node. PointsPolygons builds a mesh under
 * the top entry, taking point and uv counts, hidden state and face groups from the recorded node
 * the list is at. makesSomething applies the same tests without building, so a caller can tell
 * beforehand whether anything would be made.
 */
#include "TribRenderHevra.h"

#include "RiParams.h"
#include "TparseKovex.h"

#include <hevra/HAngle.h>
#include <hevra/HArrays.h>
#include <hevra/HDGModifier.h>
#include <hevra/HDagPath.h>
#include <hevra/HFnCamera.h>
#include <hevra/HFnMesh.h>
#include <hevra/HFnPhongShader.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnTransform.h>
#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

// Top of the transform stack, linked through previous. It is null before WorldBegin and after
// WorldEnd; each entry is heap-allocated and deleted when popped.
TransformStackEntry* transformStack = nullptr;

namespace {

// The group meshes join when their material has no name or its shading group could not be made.
const char* const kDefaultGroup = "initialShadingGroup";

// The value of a token of a parameter list; null when the token is missing
// or its value is null (a token with a null value counts as absent).
const void* tokenValue(const RiParams& params, const char* token)
{
    // The first token that matches and has a non-null value wins, so an earlier duplicate with a
    // null value does not hide a later one.
    for (int i = 0; i < params.count(); ++i)
        if (RtStringEqual(params.tokens[i], token) && params.values[i]) return params.values[i];
    return nullptr;
}

void setText(char*& field, const char* text)
{
    // The old text is released with free(), so the field must hold null or memory from kvxStrdup;
    // a null text leaves the field null.
    std::free(field);
    field = text ? kvxStrdup(text) : nullptr;
}

// The shading group a material stands for after WorldBegin.
HString groupOf(const RtMaterial* m)
{
    // After buildMaterial, materialName holds the shading group's real name, or null when building
    // failed; both cases lead here.
    return m && m->materialName ? HString(m->materialName) : HString(kDefaultGroup);
}

// One shader, shading group and (with a texture) file node per named material.
void buildMaterial(RtMaterial* m)
{
    HFnPhongShader fn;
    HStatus st;
    HObject shader = fn.create(true, &st);
    // Creating the shader can fail; clearing the name stops the group lookup from naming a group
    // that was never made.
    if (!st || shader.isNull()) {
        // Without its shader the material has no shading group; its meshes
        // go to the default one.
        setText(m->materialName, nullptr);
        return;
    }
    fn.setSpecularColor(HColor(m->specularcolor[0], m->specularcolor[1], m->specularcolor[2], 1.0f));
    fn.setColor(HColor(m->color[0], m->color[1], m->color[2], 1.0f));
    // Transparency is the complement of opacity per channel: an opacity of 0.25 gives a
    // transparency of 0.75.
    fn.setTransparency(HColor(1.0f - m->opacity[0], 1.0f - m->opacity[1], 1.0f - m->opacity[2], 1.0f));
    fn.setName(HString(m->materialName));
    // The host may rename the shader when its name is taken, so the name read back is used in
    // every command below.
    HString name = fn.name();

    if (m->texturename) {
        HString file;
        HGlobal::executeCommand("shadingNode -asTexture file", file);
        // An empty result means the texture node was not made; the material is then kept without a
        // texture.
        if (!file.isEmpty()) {
            HGlobal::executeCommand("connectAttr " + file + ".outColor " + name + ".color");
            HGlobal::executeCommand("setAttr -type \"string\" " + file + ".fileTextureName " +
                                    HGlobal::quoteText(HString(m->texturename)));
        }
    }
    HString group;
    // The group is asked for as the shader name plus "SG"; the name returned is the one the host
    // actually gave it.
    HGlobal::executeCommand("sets -renderable true -noSurfaceShader true -empty -name " + name + "SG", group);
    // From here on materialName names the shading group rather than the material, and groupOf
    // relies on this.
    setText(m->materialName, group.isEmpty() ? nullptr : group.asChar());
    if (!group.isEmpty())
        HGlobal::executeCommand("defaultNavigation -force true -connectToExisting -source " + name + " -destination " +
                                group);
}

// The faces of one PointsPolygons call that the mesh keeps, and its points.
struct MeshFaces {
    // Kept as long long, as are the offsets in keepFaces, so sums of face sizes are not held in an
    // int.
    long long vertexCount = 0;  // V: the largest index of a kept face + 1
    int kept = 0;
    // Indexed by the original face number; the new numbers count only kept faces, in their
    // original order.
    std::vector<int> faceMap;  // every face of the call: its new index, or -1
    HIntArray counts, connects;
};

// Faces that use a point the list lacks (`pointCount` points) are dropped
// first; the vertex count V comes from the faces left. Then faces that
// cannot form a polygon are dropped: fewer than 3 vertices, or a vertex
// twice. False when no mesh can be made: no face or no point is left, or a
// vertex count no face can have leaves the lists unreadable.
bool keepFaces(RtInt npolys, const RtInt nverts[], const RtInt verts[], long long pointCount, MeshFaces& out)
{
    // A missing list or no faces gives no mesh.
    if (npolys <= 0 || !nverts || !verts) return false;
    std::vector<char> inRange(static_cast<size_t>(npolys), 1);
    long long offset = 0, largest = -1;
    for (RtInt f = 0; f < npolys; ++f) {
        // A negative size would move the running offset backwards, so the whole list is refused.
        if (nverts[f] < 0) return false;
        for (RtInt k = 0; k < nverts[f]; ++k) {
            long long v = verts[offset + k];
            // A single out-of-range index drops the whole face.
            if (v < 0 || v >= pointCount) inRange[static_cast<size_t>(f)] = 0;
        }
        if (inRange[static_cast<size_t>(f)])
            for (RtInt k = 0; k < nverts[f]; ++k) largest = std::max<long long>(largest, verts[offset + k]);
        offset += nverts[f];
    }
    const long long V = largest + 1;

    out.faceMap.assign(static_cast<size_t>(npolys), -1);
    out.counts.vector().reserve(static_cast<size_t>(npolys));
    out.connects.vector().reserve(static_cast<size_t>(offset));
    // Each slot holds the number of the last face that used the vertex, so the array never needs
    // clearing between faces.
    std::vector<int> seen(static_cast<size_t>(V > 0 ? V : 0), -1);
    offset = 0;
    int kept = 0;
    for (RtInt f = 0; f < npolys; ++f) {
        const RtInt n = nverts[f];
        bool ok = inRange[static_cast<size_t>(f)] && n >= 3;
        for (RtInt k = 0; ok && k < n; ++k) {
            int v = verts[offset + k];
            // Face {0,1,1} finds seen[1] already equal to its own face number at the third vertex
            // and is dropped.
            if (v >= V || seen[static_cast<size_t>(v)] == f)
                ok = false;
            else
                seen[static_cast<size_t>(v)] = f;
        }
        if (ok) {
            // A face dropped here keeps -1 in faceMap, which buildMesh uses to skip it in face
            // groups.
            out.faceMap[static_cast<size_t>(f)] = kept++;
            out.counts.append(n);
            for (RtInt k = 0; k < n; ++k) out.connects.append(verts[offset + k]);
        }
        offset += n;
    }
    out.vertexCount = V;
    out.kept = kept;
    return kept > 0 && V > 0;
}

void buildCamera(RtNodeData* node, const RtCameraData* cam)
{
    HFnCamera fn;
    HStatus st;
    // The camera is made with no parent, at the top of the scene.
    HObject made = fn.create(HObject::kNullObj, &st);
    if (!st || made.isNull()) return;
    HDagPath path = HDagPath::getAPathTo(made);
    if (node->name) {
        // Only the camera's transform is renamed; the shape keeps the name the host gives it.
        HFnDependencyNode transform(path.transform());
        transform.setName(HString(node->name));
    }
    fn.setObject(path);
    // Z is negated, as for mesh points and translations.
    HPoint eye(cam->from[0], cam->from[1], -cam->from[2], 1.0);
    HPoint target(cam->to[0], cam->to[1], -cam->to[2], 1.0);
    fn.setEyePoint(eye, HSpace::spaceWorld);
    // A camera looking at its own eye has no view direction to keep.
    if (!(eye == target)) {
        // After the centre of interest is set, the camera is set again from its own eye and view
        // direction, with the y axis as up and its current field of view and aspect ratio.
        fn.setCenterOfInterestPoint(target, HSpace::spaceWorld);
        HVector view = fn.viewDirection(HSpace::spaceWorld);
        HPoint at = fn.eyePoint(HSpace::spaceWorld);
        double aspect = fn.aspectRatio();
        double fov = fn.horizontalFieldOfView();
        fn.set(at, view, HVector::yAxis, fov, aspect);
    }
    // A fixed far plane, used whatever the file holds.
    fn.setFarClippingPlane(100000.0);
}

}  // namespace

// Entries left by unbalanced Begin calls are freed without writing their matrices to any node.
TribRenderHevra::~TribRenderHevra()
{
    while (transformStack) popTransform(false);
}

// Runs the same tests WorldBegin and buildMesh use, building nothing: a named material, a camera
// node with data, or a PointsPolygons record with positions whose faces keepFaces accepts. The
// first hit returns true.
bool TribRenderHevra::makesSomething(const RtScene* head)
{
    for (const RtMaterial* m = materialList ? materialList->next : nullptr; m; m = m->next)
        if (m->materialName) return true;
    if (sceneTreeRoot)
        for (const RtNodeData* n = sceneTreeRoot->firstChild; n; n = n->nextSibling)
            if (n->kind == RtNodeData::kCamera && n->data) return true;
    for (const RtScene* node = head; node; node = node->next) {
        if (node->type != kPointsPolygonsID || !node->payload) continue;
        const auto* mesh = static_cast<const RtPointsPolygons*>(node->payload);
        // The kept faces are discarded; only keepFaces' verdict matters here.
        MeshFaces faces;
        if (mesh->positions &&
            keepFaces(mesh->polygonCount, mesh->vertexCounts, mesh->vertexIndices, mesh->vertexListCount, faces))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// World and transform stack

void TribRenderHevra::WorldBegin()
{
    // Materials are built before any mesh, because a mesh looks up its shading group through the
    // material name this rewrites.
    for (RtMaterial* m = materialList; m; m = m->next)
        if (m->materialName) buildMaterial(m);
    if (sceneTreeRoot)
        for (RtNodeData* n = sceneTreeRoot->firstChild; n; n = n->nextSibling)
            if (n->kind == RtNodeData::kCamera && n->data) buildCamera(n, static_cast<RtCameraData*>(n->data));
    // The first entry stands for the world.
    while (transformStack) popTransform(false);
    // The world entry's node is the parent pushTransform gives to top-level transforms.
    transformStack = new TransformStackEntry;
}

void TribRenderHevra::WorldEnd()
{
    // The world entry's matrix is not written to any node.
    popTransform(false);
}

void TribRenderHevra::pushTransform()
{
    // Before WorldBegin there is no parent to create under, so nothing is pushed.
    if (!transformStack) return;
    HFnTransform fn;
    HObject node = fn.create(transformStack->node);
    auto* entry = new TransformStackEntry;
    entry->node = node;
    entry->previous = transformStack;
    transformStack = entry;
}

void TribRenderHevra::popTransform(bool applyMatrix)
{
    TransformStackEntry* top = transformStack;
    if (!top) return;
    // The world entry's node need not be a transform, so its matrix is written only to nodes that
    // are.
    if (applyMatrix && top->node.hasFn(HFn::typeTransform)) {
        HFnTransform fn(top->node);
        fn.set(top->matrix);
    }
    transformStack = top->previous;
    delete top;
}

void TribRenderHevra::AttributeBegin()
{
    pushTransform();
}
void TribRenderHevra::TransformBegin()
{
    pushTransform();
}
// The world's own entry is removed by WorldEnd only.
void TribRenderHevra::AttributeEnd()
{
    // The guard keeps an unmatched End from removing the world entry.
    if (transformStack && transformStack->previous) popTransform(true);
}
void TribRenderHevra::TransformEnd()
{
    if (transformStack && transformStack->previous) popTransform(true);
}

// Each translation is added in object space, after earlier ones, and also summed into the entry's
// translation fields.
void TribRenderHevra::Translate(RtFloat dx, RtFloat dy, RtFloat dz)
{
    TransformStackEntry* top = transformStack;
    if (!top) return;
    HVector v(dx, dy, -static_cast<double>(dz));
    top->matrix.addTranslation(v, HSpace::spaceObject);
    top->translation[0] += v.x;
    top->translation[1] += v.y;
    top->translation[2] += v.z;
}

void TribRenderHevra::Rotate(RtFloat angle, RtFloat dx, RtFloat dy, RtFloat dz)
{
    TransformStackEntry* top = transformStack;
    if (!top) return;
    // The angle arrives in degrees and is turned into radians; the x part of the axis is negated.
    HQuaternion q(HAngle(angle, HAngle::angleUnitDegrees).asRadians(), HVector(-static_cast<double>(dx), dy, dz));
    top->matrix.rotateBy(q, HSpace::spaceObject);
    // Rotations are composed in call order.
    top->rotation = top->rotation * q;
}

void TribRenderHevra::Scale(RtFloat sx, RtFloat sy, RtFloat sz)
{
    TransformStackEntry* top = transformStack;
    if (!top) return;
    double s[3] = {sx, sy, sz};
    top->matrix.addScale(s, HSpace::spaceObject);
    // Scales multiply: Scale(2,1,1) twice gives an x scale of 4.
    for (int i = 0; i < 3; ++i) top->scale[i] *= s[i];
}

void TribRenderHevra::Attribute(RtToken name, ...)
{
    va_list ap;
    va_start(ap, name);
    RiParams params(ap);
    va_end(ap);
    TransformStackEntry* top = transformStack;
    // Only the "identifier" attribute carrying a name renames anything.
    if (!top || !RtStringEqual(name, RI_IDENTIFIER) || !tokenValue(params, RI_NAME)) return;
    if (!top->node.hasFn(HFn::typeDagNode)) return;
    // The name text is the one the current Attribute node of the list holds.
    RtScene* node = currentNode();
    if (!node || node->type != kAttributeID || !node->payload) return;
    const char* text = static_cast<RtAttributeData*>(node->payload)->value;
    if (!text) return;
    HFnDependencyNode fn(top->node);
    fn.setName(HString(text));
}

// ---------------------------------------------------------------------------
// Meshes

void TribRenderHevra::PointsPolygons(RtInt npolys, const RtInt nverts[], const RtInt verts[], ...)
{
    va_list ap;
    va_start(ap, verts);
    RiParams params(ap);
    va_end(ap);
    // Points are required; uvs are optional and may be null.
    const float* points = static_cast<const float*>(tokenValue(params, RI_P));
    const float* uvs = static_cast<const float*>(tokenValue(params, RI_ST));
    if (npolys <= 0 || !nverts || !verts || !points) return;
    buildMesh(npolys, nverts, verts, points, uvs);
}

void TribRenderHevra::buildMesh(RtInt npolys, const RtInt nverts[], const RtInt verts[], const float* points,
                                const float* uvs)
{
    // The counts the reader kept say how many points and uv pairs the arrays
    // hold; without a recorded payload nothing bounds them.
    RtScene* node = currentNode();
    // The recorded payload bounds the arrays; when the list is not at a PointsPolygons node both
    // counts are unbounded.
    RtMaterialPointsPolygons* payload =
        node && node->type == kPointsPolygonsID ? static_cast<RtMaterialPointsPolygons*>(node->payload) : nullptr;
    const long long pointCount = payload ? payload->vertexListCount : std::numeric_limits<int>::max();
    const long long uvCount = payload ? payload->uvListCount : std::numeric_limits<int>::max();

    MeshFaces faces;
    // A mesh without faces or points is not made.
    if (!keepFaces(npolys, nverts, verts, pointCount, faces)) return;
    const long long V = faces.vertexCount;
    const int kept = faces.kept;
    const HIntArray& counts = faces.counts;
    const HIntArray& connects = faces.connects;
    const std::vector<int>& faceMap = faces.faceMap;

    HFloatPointArray vertexArray;
    // Only the first V points are copied, so points beyond the largest used index are left out.
    vertexArray.setLength(static_cast<unsigned int>(V));
    for (long long i = 0; i < V; ++i)
        vertexArray[static_cast<unsigned int>(i)] =
            HFloatPoint(points[3 * i], points[3 * i + 1], -points[3 * i + 2], 1.0f);

    HFnMesh fn;
    HStatus st;
    // The mesh goes under the top transform, or has no parent outside a world.
    HObject meshNode = fn.create(static_cast<int>(V), kept, vertexArray, counts, connects,
                                 transformStack ? transformStack->node : HObject::kNullObj, &st);
    if (!st || meshNode.isNull()) return;

    // Every face vertex uses the uv of its vertex, when the file has uvs for
    // every point.
    if (uvs && uvCount >= V) {
        HFloatArray u, v;
        u.setLength(static_cast<unsigned int>(V));
        v.setLength(static_cast<unsigned int>(V));
        for (long long i = 0; i < V; ++i) {
            u[static_cast<unsigned int>(i)] = uvs[2 * i];
            // V is flipped: a pair (0.3, 0.2) becomes u 0.3, v 0.8.
            v[static_cast<unsigned int>(i)] = 1.0f - uvs[2 * i + 1];
        }
        fn.setUVs(u, v);
        // Giving the face counts and connects as uv ids makes each face vertex use its own
        // vertex's uv.
        fn.assignUVs(counts, connects);
    }
    fn.updateSurface();

    // The first group's material is given to the whole mesh; other groups follow below.
    const RtMaterial* firstMaterial = payload ? payload->group.material : nullptr;
    HString group = groupOf(firstMaterial);

    if (meshNode.hasFn(HFn::typeDagNode) && payload && payload->hidden) {
        HFnDependencyNode hidden(meshNode);
        HGlobal::executeCommand("hide " + hidden.name());
    }

    // All faces become the selection; the commands below act on it, so they
    // run only when the selection really is this mesh.
    HDagPath path;
    bool selected = static_cast<bool>(fn.getPath(path));
    if (selected) {
        HFnSingleIndexedComponent component;
        HObject faces = component.create(HFn::typeMeshFaceComponent, &st);
        // Marking the component complete selects every face without listing them.
        selected = st && component.setComplete(true);
        HSelectionList list;
        selected = selected && list.add(path, faces);
        selected = selected && HGlobal::setActiveSelectionList(list, HGlobal::listAdjustReplace);
    }
    HDGModifier modifier;
    if (selected) {
        // Softening every edge up to 180 degrees and resetting normals act on the selection, so
        // they are queued only when it is this mesh.
        modifier.commandToExecute("polySoftEdge -a 180 -ch 0");
        modifier.commandToExecute("polyNormal -normalMode 0 -userNormalMode 0 -ch 0");
    }
    // The shading group assignment is queued whether or not the selection was set.
    modifier.commandToExecute("sets -edit -forceElement " + group + " " + fn.name());
    HGlobal::executeCommand("ls -sl");
    // The queued commands run here, in the order they were added.
    modifier.doIt();

    // With several face groups each group's faces are assigned again once the
    // host is idle.
    if (!payload || payload->groupCount <= 1 || !selected) return;
    for (const RtFaceGroup* g = &payload->group; g; g = g->next) {
        if (!g->material || !g->faces) continue;
        HFnSingleIndexedComponent component;
        HObject faces = component.create(HFn::typeComponent546, &st);
        if (!st) continue;
        // Group face numbers refer to the original faces: with 4 faces and face 1 dropped, faceMap
        // is {0,-1,1,2}, so a group listing faces 1 and 3 adds only face 2.
        for (unsigned i = 0; i < g->faceCount; ++i) {
            unsigned f = g->faces[i];
            if (f < static_cast<unsigned>(npolys) && faceMap[f] != -1) component.addElement(faceMap[f]);
        }
        HSelectionList list;
        if (!list.add(path, faces) || !HGlobal::setActiveSelectionList(list, HGlobal::listAdjustReplace)) continue;
        HStringArray items;
        // The selected components' names are read back and put into the command text.
        HGlobal::executeCommand("ls -sl", items);
        if (items.length() == 0) continue;
        HString text = "sets -edit -forceElement " + groupOf(g->material);
        for (const HString& item : items) text += " " + item;
        // The command runs later, once the host is idle, rather than now.
        HGlobal::executeCommandOnIdle(text, false);
    }
}

// ---------------------------------------------------------------------------
// Handles and the operations that make nothing

RtToken TribRenderHevra::Declare(const char* name, const char*)
{
    // The name is returned unchanged as the token.
    return name;
}

RtLightHandle TribRenderHevra::LightSource(RtToken name, ...)
{
    // The handle is the number of named light sources so far; a null name returns the current
    // count without adding to it.
    if (name) ++lightHandles;
    return lightHandles;
}
RtLightHandle TribRenderHevra::LightSourceV(RtToken name, RtInt, const RtToken[], const RtPointer[])
{
    if (name) ++lightHandles;
    return lightHandles;
}
RtLightHandle TribRenderHevra::AreaLightSource(RtToken name, ...)
{
    if (name) ++lightHandles;
    return lightHandles;
}
RtLightHandle TribRenderHevra::AreaLightSourceV(RtToken name, RtInt, const RtToken[], const RtPointer[])
{
    if (name) ++lightHandles;
    return lightHandles;
}
RtObjectHandle TribRenderHevra::ObjectBegin()
{
    // Object handles count up from 1 if the counter starts at 0.
    return ++objectHandles;
}
RtPoint* TribRenderHevra::TransformPoints(RtToken, RtToken, RtInt, RtPoint[])
{
    // No points are transformed; callers get null.
    return nullptr;
}

// Polygon, GeneralPolygon, PointsGeneralPolygons and Patch read their lists
// and make nothing.
#define KVX_READ_LIST(last) \
    va_list ap;             \
    va_start(ap, last);     \
    RiParams params(ap);    \
    va_end(ap);             \
    (void)params

// KVX_READ_LIST consumes the variable parameter list into an RiParams and throws it away.
void TribRenderHevra::Polygon(RtInt nvertices, ...)
{
    KVX_READ_LIST(nvertices);
}
void TribRenderHevra::GeneralPolygon(RtInt, const RtInt nverts[], ...)
{
    KVX_READ_LIST(nverts);
}
void TribRenderHevra::PointsGeneralPolygons(RtInt, const RtInt[], const RtInt[], const RtInt verts[], ...)
{
    KVX_READ_LIST(verts);
}
void TribRenderHevra::Patch(RtToken type, ...)
{
    KVX_READ_LIST(type);
}

// The calls from here to the end of the file take no action.
void TribRenderHevra::Begin(RtToken) {}
void TribRenderHevra::End() {}
void TribRenderHevra::FrameBegin(RtInt) {}
void TribRenderHevra::FrameEnd() {}
void TribRenderHevra::Option(RtToken, ...) {}
void TribRenderHevra::OptionV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Color(const RtColor) {}
void TribRenderHevra::Opacity(const RtColor) {}
void TribRenderHevra::TextureCoordinates(RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat) {}
void TribRenderHevra::Illuminate(RtLightHandle, RtBoolean) {}
void TribRenderHevra::Surface(RtToken, ...) {}
void TribRenderHevra::SurfaceV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Atmosphere(RtToken, ...) {}
void TribRenderHevra::AtmosphereV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Interior(RtToken, ...) {}
void TribRenderHevra::InteriorV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Exterior(RtToken, ...) {}
void TribRenderHevra::ExteriorV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::ShadingRate(RtFloat) {}
void TribRenderHevra::ShadingInterpolation(RtToken) {}
void TribRenderHevra::Matte(RtBoolean) {}
void TribRenderHevra::Bound(const RtBound) {}
void TribRenderHevra::Detail(const RtBound) {}
void TribRenderHevra::DetailRange(RtFloat, RtFloat, RtFloat, RtFloat) {}
void TribRenderHevra::GeometricApproximation(RtToken, RtFloat) {}
void TribRenderHevra::Orientation(RtToken) {}
void TribRenderHevra::ReverseOrientation() {}
void TribRenderHevra::Sides(RtInt) {}
void TribRenderHevra::Identity() {}
void TribRenderHevra::Transform(const RtMatrix) {}
void TribRenderHevra::ConcatTransform(const RtMatrix) {}
void TribRenderHevra::Perspective(RtFloat) {}
void TribRenderHevra::Skew(RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtFloat) {}
void TribRenderHevra::Deformation(RtToken, ...) {}
void TribRenderHevra::DeformationV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Displacement(RtToken, ...) {}
void TribRenderHevra::DisplacementV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::CoordinateSystem(RtToken) {}
void TribRenderHevra::AttributeV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::PolygonV(RtInt, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::GeneralPolygonV(RtInt, const RtInt[], RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::PointsPolygonsV(RtInt, const RtInt[], const RtInt[], RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::PointsGeneralPolygonsV(RtInt, const RtInt[], const RtInt[], const RtInt[], RtInt, const RtToken[],
                                             const RtPointer[])
{}
void TribRenderHevra::Basis(const RtBasis, RtInt, const RtBasis, RtInt) {}
void TribRenderHevra::PatchV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::PatchMesh(RtToken, RtInt, RtToken, RtInt, RtToken, ...) {}
void TribRenderHevra::PatchMeshV(RtToken, RtInt, RtToken, RtInt, RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::NuPatch(RtInt, RtInt, const RtFloat[], RtFloat, RtFloat, RtInt, RtInt, const RtFloat[], RtFloat,
                              RtFloat, ...)
{}
void TribRenderHevra::NuPatchV(RtInt, RtInt, const RtFloat[], RtFloat, RtFloat, RtInt, RtInt, const RtFloat[], RtFloat,
                               RtFloat, RtInt, const RtToken[], const RtPointer[])
{}
void TribRenderHevra::TrimCurve(RtInt, const RtInt[], const RtInt[], const RtFloat[], const RtFloat[], const RtFloat[],
                                const RtInt[], const RtFloat[], const RtFloat[], const RtFloat[])
{}
void TribRenderHevra::Sphere(RtFloat, RtFloat, RtFloat, RtFloat, ...) {}
void TribRenderHevra::SphereV(RtFloat, RtFloat, RtFloat, RtFloat, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Cone(RtFloat, RtFloat, RtFloat, ...) {}
void TribRenderHevra::ConeV(RtFloat, RtFloat, RtFloat, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Cylinder(RtFloat, RtFloat, RtFloat, RtFloat, ...) {}
void TribRenderHevra::CylinderV(RtFloat, RtFloat, RtFloat, RtFloat, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Hyperboloid(const RtPoint, const RtPoint, RtFloat, ...) {}
void TribRenderHevra::HyperboloidV(const RtPoint, const RtPoint, RtFloat, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Paraboloid(RtFloat, RtFloat, RtFloat, RtFloat, ...) {}
void TribRenderHevra::ParaboloidV(RtFloat, RtFloat, RtFloat, RtFloat, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Disk(RtFloat, RtFloat, RtFloat, ...) {}
void TribRenderHevra::DiskV(RtFloat, RtFloat, RtFloat, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Torus(RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, ...) {}
void TribRenderHevra::TorusV(RtFloat, RtFloat, RtFloat, RtFloat, RtFloat, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::Procedural(RtPointer, const RtBound, RtFunc, RtFunc) {}
void TribRenderHevra::Geometry(RtToken, ...) {}
void TribRenderHevra::GeometryV(RtToken, RtInt, const RtToken[], const RtPointer[]) {}
void TribRenderHevra::SolidBegin(RtToken) {}
void TribRenderHevra::SolidEnd() {}
void TribRenderHevra::ObjectEnd() {}
void TribRenderHevra::ObjectInstance(RtObjectHandle) {}
void TribRenderHevra::MotionBegin(RtInt, ...) {}
void TribRenderHevra::MotionBeginV(RtInt, const RtFloat[]) {}
void TribRenderHevra::MotionEnd() {}
