// Built-in commands that make and colour meshes and bake their history:
// meshPlane, meshCube, meshSphere, meshColor, bakeHistory.
#include "commands/Builtins.h"
#include "commands/MeshEditing.h"
#include "engine/Selection.h"
#include "geometry/edits/MeshEdits.h"
#include "geometry/Primitives.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"

#include <hevra/HFnData.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace hevra::commands {

namespace {

using scene::MeshShapeNode;
using scene::Node;

// A size flag: finite and above 0.
bool readSize(Invocation& c, const Flags& f, const char* name, double& out)
{
    if (!f.has(name)) return true;
    if (!toNumber(c, f.value(name), std::string("-") + name, out)) return false;
    if (!std::isfinite(out) || !(out > 0.0))
        return c.fail(std::string("-") + name + " must be a finite number above 0.");
    return true;
}

// A subdivision flag: at least `least` (1 unless said).
bool readCount(Invocation& c, const Flags& f, const char* name, int& out, int least = 1)
{
    if (f.has(name) && !toInt(c, f.value(name), std::string("-") + name, out)) return false;
    if (out < least) return c.fail(std::string("-") + name + " must be " + std::to_string(least) + " or more.");
    return true;
}

// Makes a transform (named as asked) with a mesh shape below it holding the
// mesh, the shape in the default shading group; the result is [transform,
// shape]. Undo takes both out.
bool makeMeshObject(Invocation& c, const Flags& f, const std::string& fallbackName, geometry::Mesh mesh)
{
    std::string name = f.has("name") ? f.text("name") : fallbackName;
    Node *transform = nullptr, *shape = nullptr;
    std::string error;
    scene::edit::ShapeGeometry geometry;
    geometry.mesh = std::make_shared<geometry::Mesh>(std::move(mesh));
    if (!scene::edit::createDagNode("transform", nullptr, name, &transform, &error) ||
        !scene::edit::createDagNode("mesh", transform, transform->name() + "Shape", &shape, &error,
                                    std::move(geometry)) ||
        !scene::edit::joinDefaultShadingGroup(shape, &error))
        return c.fail(error);
    c.result = lang::Value(std::vector<std::string>{transform->name(), shape->name()});
    return true;
}

const CommandSyntax kMeshPlane{
    "makes a plane mesh in the xz plane, centred on the origin, under a new transform; gives the transform and "
    "the shape",
    "",
    {
        {"w", "width", "float", "size along x (default 1)"},
        {"h", "height", "float", "size along z (default 1)"},
        {"sx", "subdivisionsX", "int", "faces along x (default 1)"},
        {"sy", "subdivisionsY", "int", "faces along z (default 1)"},
        {"n", "name", "string", "the transform's name (default plane1)"},
    }};

bool meshPlane(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    double w = 1, h = 1;
    int sx = 1, sy = 1;
    if (!readSize(c, f, "width", w) || !readSize(c, f, "height", h) || !readCount(c, f, "subdivisionsX", sx) ||
        !readCount(c, f, "subdivisionsY", sy) || !checkFaces(c, geometry::planeFaces(sx, sy)))
        return false;
    return makeMeshObject(c, f, "plane1", geometry::makePlane(w, h, sx, sy));
}

const CommandSyntax kMeshCube{
    "makes a box mesh centred on the origin, under a new transform; gives the transform and the shape",
    "",
    {
        {"w", "width", "float", "size along x (default 1)"},
        {"h", "height", "float", "size along y (default 1)"},
        {"d", "depth", "float", "size along z (default 1)"},
        {"sx", "subdivisionsX", "int", "faces along x (default 1)"},
        {"sy", "subdivisionsY", "int", "faces along y (default 1)"},
        {"sz", "subdivisionsZ", "int", "faces along z (default 1)"},
        {"n", "name", "string", "the transform's name (default cube1)"},
    }};

bool meshCube(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    double w = 1, h = 1, d = 1;
    int sx = 1, sy = 1, sz = 1;
    if (!readSize(c, f, "width", w) || !readSize(c, f, "height", h) || !readSize(c, f, "depth", d) ||
        !readCount(c, f, "subdivisionsX", sx) || !readCount(c, f, "subdivisionsY", sy) ||
        !readCount(c, f, "subdivisionsZ", sz) || !checkFaces(c, geometry::cubeFaces(sx, sy, sz)))
        return false;
    return makeMeshObject(c, f, "cube1", geometry::makeCube(w, h, d, sx, sy, sz));
}

const CommandSyntax kMeshSphere{
    "makes a sphere mesh centred on the origin, poles on the y axis, under a new transform; gives the "
    "transform and the shape",
    "",
    {
        {"r", "radius", "float", "radius (default 1)"},
        {"sx", "subdivisionsX", "int", "faces around the axis, 3 or more (default 20)"},
        {"sy", "subdivisionsY", "int", "faces from pole to pole, 2 or more (default 20)"},
        {"n", "name", "string", "the transform's name (default sphere1)"},
    }};

bool meshSphere(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    double r = 1;
    int sx = 20, sy = 20;
    if (!readSize(c, f, "radius", r) || !readCount(c, f, "subdivisionsX", sx) ||
        !readCount(c, f, "subdivisionsY", sy) || !checkFaces(c, geometry::sphereFaces(sx, sy)))
        return false;
    if (sx < 3) return c.fail("-subdivisionsX of a sphere must be 3 or more.");
    if (sy < 2) return c.fail("-subdivisionsY of a sphere must be 2 or more.");
    return makeMeshObject(c, f, "sphere1", geometry::makeSphere(r, sx, sy));
}

// What meshColor colours on one shape: every vertex, or some.
struct ColorTarget {
    Node* shape = nullptr;
    bool all = false;
    std::set<int> vertices;
};

bool addColorTarget(Invocation& c, const std::string& text, Node* node, const HObject& component,
                    std::vector<ColorTarget>& out)
{
    auto entry = [&](Node* shape) -> ColorTarget& {
        for (ColorTarget& t : out)
            if (t.shape == shape) return t;
        out.push_back(ColorTarget{shape, false, {}});
        return out.back();
    };
    if (!component.isNull()) {
        scene::ComponentRecord* rec = scene::componentOf(component);
        if (!MeshShapeNode::of(node) || !rec || rec->kind() != scene::ComponentKind::vertex)
            return c.fail("\"" + text + "\" is neither a mesh nor mesh vertices.");
        ColorTarget& t = entry(node);
        if (rec->complete) t.all = true;
        for (int v : rec->resolved(node)) t.vertices.insert(v);
        return true;
    }
    bool any = false;
    for (Node* s : scene::shapesOf(node))
        if (MeshShapeNode::of(s)) {
            entry(s).all = true;
            any = true;
        }
    if (!any) return c.fail("\"" + text + "\" is neither a mesh nor mesh vertices.");
    return true;
}

// meshColor -rgba R G B A [NAMES]: colours the named vertices or meshes
// (default: the selected ones) in the current colour set of each mesh,
// making a set "colours" where there is none.
const CommandSyntax kMeshColor{
    "colours the named (or selected) meshes or mesh vertices in each mesh's current colour set (made as "
    "\"colours\" where there is none)",
    "-rgba R G B A [MESH | MESH.vtx[N]]...",
    {
        {"rgba", "rgba", "float float float float", "the colour, each part from 0 to 1"},
    }};

bool meshColor(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.has("rgba")) return c.fail("Give the colour: -rgba R G B A.");
    double rgba[4];
    for (int i = 0; i < 4; ++i) {
        if (!toNumber(c, f.value("rgba", static_cast<size_t>(i)), "-rgba", rgba[i])) return false;
        if (!(rgba[i] >= 0.0 && rgba[i] <= 1.0)) return c.fail("-rgba values must lie in [0, 1].");
    }
    std::vector<ColorTarget> targets;
    if (f.objects.empty()) {
        for (const engine::SelectionItem& item : engine::activeSelection()) {
            Node* n = scene::liveNode(item.node);
            if (n && !addColorTarget(c, n->name(), n, item.component, targets)) return false;
        }
        if (targets.empty()) return c.fail("Name the meshes or vertices to colour, or select them.");
    }
    for (const lang::Value& v : f.objects) {
        std::string text = v.toString(), error;
        HObject node, component;
        bool isComponent = false;
        if (!scene::resolveComponentName(text, node, component, isComponent, &error)) return c.fail(error);
        Node* n = isComponent ? scene::liveNode(node) : nullptr;
        if (!isComponent && !findNode(c, text, n)) return false;
        if (!addColorTarget(c, text, n, component, targets)) return false;
    }
    for (const ColorTarget& t : targets)
        if (!meshIsEditable(c, t.shape)) return false;
    const HColor color(static_cast<float>(rgba[0]), static_cast<float>(rgba[1]), static_cast<float>(rgba[2]),
                       static_cast<float>(rgba[3]));
    for (const ColorTarget& t : targets) {
        MeshShapeNode* s = MeshShapeNode::of(t.shape);
        geometry::Mesh coloured = s->mesh();
        int set = coloured.currentColorSet();
        if (set < 0) set = coloured.createColorSet("colours");
        if (t.all) {
            for (int f = 0; f < coloured.numFaces(); ++f)
                for (int k = 0; k < coloured.faceSize(f); ++k)
                    coloured.setFaceVertexColor(set, coloured.faceOffset(f) + k, color);
        } else {
            for (int v : t.vertices) coloured.setVertexColor(set, v, color);
        }
        std::string error;
        if (!scene::edit::replaceMesh(t.shape, std::move(coloured), &error)) return c.fail(error);
    }
    return true;
}

// Whether the plug holds a mesh (the links of a mesh's history).
bool holdsMesh(const scene::PlugRef& plug)
{
    return plug.attr && plug.attr->kind == scene::AttrKind::typed && plug.attr->dataType == HFnData::dataMesh;
}

// The history that fed the shape's inMesh: going upstream along mesh
// connections, the nodes outside the DAG and the intermediate shapes, up to
// a shape that is no intermediate one (another object). What only drives
// an attribute of the shape or of a history node (a skin cluster's set, a
// texture, an animated value) is not history of the mesh.
std::vector<Node*> meshHistoryOf(Node* shape)
{
    std::vector<Node*> found, work{shape};
    std::set<Node*> seen{shape};
    while (!work.empty()) {
        Node* n = work.back();
        work.pop_back();
        for (const scene::Connection& con : activeScene().connectionsInto(n)) {
            if (!holdsMesh(con.dst) || !holdsMesh(con.src)) continue;
            Node* from = con.src.node;
            if (from->defaultNode || !seen.insert(from).second) continue;
            MeshShapeNode* m = MeshShapeNode::of(from);
            if (scene::isDagNode(from) && !(m && m->isIntermediate())) continue;
            found.push_back(from);
            work.push_back(from);
        }
    }
    return found;
}

// bakeHistory OBJECT: the mesh keeps what it shows now; the history nodes
// that fed its inMesh and the intermediate shapes among them go.
const CommandSyntax kBakeHistory{
    "keeps what a mesh shows now and deletes the history nodes that made it", "MESH", {}};

bool bakeHistory(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one mesh (bakeHistory OBJECT).");
    Node* named = nullptr;
    if (!findNode(c, f.objects[0].toString(), named)) return false;
    Node* shape = nullptr;
    for (Node* s : scene::shapesOf(named))
        if (MeshShapeNode::of(s) && !MeshShapeNode::of(s)->isIntermediate()) shape = s;
    if (!shape) return c.fail("\"" + named->name() + "\" is not a mesh.");
    MeshShapeNode* s = MeshShapeNode::of(shape);
    if (!s->inputConnected()) return true;  // no history: nothing to do
    geometry::Mesh shown = s->current();
    std::vector<Node*> history = meshHistoryOf(shape);
    scene::Scene& sc = activeScene();
    scene::PlugRef inMesh;
    std::string error;
    if (!sc.findPlug(shape, "inMesh", &inMesh, &error)) return c.fail(error);
    // The shape's own mesh becomes what it shows, then the input goes: what
    // it shows (and what follows its vertices) stays as it is.
    if (!scene::edit::replaceMesh(shape, std::move(shown), &error)) return c.fail(error);
    const scene::Connection* in = sc.incoming(inMesh);
    if (in && !scene::edit::disconnect(in->src, inMesh, &error)) return c.fail(error);
    // History nodes (not in the DAG) and intermediate shapes go; a transform
    // left empty by its intermediate shape goes with it.
    std::vector<Node*> doomed;
    for (Node* n : history) {
        Node* parent = scene::isDagNode(n) ? scene::dagParent(n) : nullptr;
        bool alone = parent && scene::dagChildren(parent).size() == 1 && parent != scene::dagParent(shape);
        doomed.push_back(alone ? parent : n);
    }
    for (Node* n : doomed)
        if (!n->dead && !scene::edit::deleteNode(n, &error)) return c.fail(error);
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("modelling", {
                                                                              {"meshPlane", meshPlane, kMeshPlane},
                                                                              {"meshCube", meshCube, kMeshCube},
                                                                              {"meshSphere", meshSphere, kMeshSphere},
                                                                              {"meshColor", meshColor, kMeshColor},
                                                                              {"bakeHistory", bakeHistory, kBakeHistory},
                                                                          });

}  // namespace

}  // namespace hevra::commands
