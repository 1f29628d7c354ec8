// Built-in commands of skinning and its tools:
//
//   skinCluster [-n NAME] [-mi N] JOINT... MESH        binds; gives the cluster's name
//   skinCluster -e -sw D -swi N [-omi 1] NAME          smooths the selected vertices
//   skinCluster -q -inf NAME | -q -g NAME | -q -vw VERTEX NAME
//   gridMesh [-n NAME] [-sx N] [-sy N] [-w W] [-h H]  a grid of quads for fixtures
//
// and what the weight-painting tool's script calls: KroPaintSkinWeightsTool,
// kroAttrSkinToolScript, kroAttrSkinJointMenu, kroAttrPaintOperation,
// kroSkinSelectInfluence, kroAttrSkinPaintCtx (Return or Escape leaves the
// painting tool). Weight changes are undoable; tool state is not.
#include "commands/Builtins.h"
#include "engine/Contexts.h"
#include "engine/Selection.h"
#include "engine/Tools.h"
#include "geometry/Primitives.h"
#include "scene/Components.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/SdkAccess.h"
#include "scene/SkinBinding.h"

#include <hevra/HGlobal.h>

#include <cmath>

namespace hevra::commands {

namespace {

using scene::Node;
using scene::SkinClusterNode;

// Looks the name up with findNode, which reports its own failure, and then requires the node to
// carry a skin cluster. On any failure the error is set on the invocation and false comes back, so
// callers just return false.
bool findSkin(Invocation& c, const std::string& name, SkinClusterNode*& skin)
{
    Node* n = nullptr;
    if (!findNode(c, name, n)) return false;
    skin = SkinClusterNode::of(n);
    if (!skin) return c.fail("\"" + name + "\" is no skin cluster.");
    return true;
}

// The selected vertices of the cluster's mesh, in selection order, each once.
std::vector<int> selectedVertices(const SkinClusterNode* skin)
{
    // Merging the active selection first gathers each shape's vertex picks into one item. The
    // result keeps first-selection order, without the repeats that separate selections of the same
    // vertex would bring.
    std::vector<int> out;
    Node* shape = skin->shape();
    for (const engine::SelectionItem& item : engine::mergeItems(engine::activeSelection())) {
        scene::ComponentRecord* comp = scene::componentOf(item.component);
        Node* n = scene::liveNode(item.node);
        // Whole-node items, other component kinds and vertices of any shape but the cluster's own
        // are skipped. Selecting faces of the skinned mesh therefore yields no vertices.
        if (!comp || comp->kind() != scene::ComponentKind::vertex || n != shape) continue;
        std::vector<int> e = comp->resolved(shape);
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

// Every object before the last is a joint and the last is the mesh. With "j1 j2 body", j1 and j2
// become joints and body the mesh, so at least two objects are needed for one joint.
bool bind(Invocation& c, const Flags& f)
{
    if (f.objects.size() < 2) return c.fail("Name the joints and then the mesh (skinCluster JOINT... MESH).");
    std::vector<Node*> joints;
    // The bound is written as i + 1 < size so the last object is left out without subtracting from
    // an unsigned size.
    for (size_t i = 0; i + 1 < f.objects.size(); ++i) {
        Node* j = nullptr;
        if (!findNode(c, f.objects[i].toString(), j)) return false;
        joints.push_back(j);
    }
    Node* mesh = nullptr;
    if (!findNode(c, f.objects.back().toString(), mesh)) return false;
    // A limit of 0 means -mi was not given: the help calls that "default: all". A given -mi must
    // be 1 or more, so it can never collide with 0.
    int limit = 0;
    if (f.has("maximumInfluences")) {
        if (!toInt(c, f.value("maximumInfluences"), "The -mi value", limit)) return false;
        if (limit < 1) return c.fail("The -mi value must be 1 or more.");
    }
    std::string error;
    SkinClusterNode* skin = scene::bindSkin(activeScene(), joints, mesh, limit,
                                            f.has("name") ? f.text("name") : std::string(), nullptr, &error);
    // bindSkin reports failure by returning null and filling the error. That error text is passed
    // through unchanged.
    if (!skin) return c.fail(error);
    c.result = lang::Value(skin->self()->name());
    return true;
}

// The edit form smooths existing weights only. It needs exactly one cluster name and -sw, and it
// works on whatever vertices of that cluster's mesh are selected when it runs.
bool smooth(Invocation& c, const Flags& f)
{
    if (f.objects.size() != 1) return c.fail("Name one skin cluster to edit.");
    SkinClusterNode* skin = nullptr;
    if (!findSkin(c, f.objects[0].toString(), skin)) return false;
    if (!f.has("smoothWeights")) return c.fail("Give -sw (the change at which smoothing stops) to edit.");
    double maxChange = 0.0;
    int iterations = 1;
    if (!toNumber(c, f.value("smoothWeights"), "The -sw value", maxChange)) return false;
    // isfinite rejects both infinity and NaN. A -sw of 0 is allowed.
    if (!std::isfinite(maxChange) || maxChange < 0.0)
        return c.fail("The -sw value must be a finite number of 0 or more.");
    if (f.has("smoothWeightsMaxIterations")) {
        double count = 0.0;
        // -swi is read as a number rather than an int so the range and wholeness can be checked
        // before the cast. 2.5 fails the floor test, and 1e12 fails the range instead of
        // overflowing the int.
        if (!toNumber(c, f.value("smoothWeightsMaxIterations"), "The -swi value", count)) return false;
        // Written as !(count >= 0 && count <= 1000) so that NaN, for which both comparisons are
        // false, is refused too.
        if (!(count >= 0.0 && count <= 1000.0) || count != std::floor(count))
            return c.fail("The -swi value must be a whole number from 0 to 1000.");
        iterations = static_cast<int>(count);
    }
    bool keepMax = false;
    if (f.has("obeyMaxInfluences") && !toBool(c, f.value("obeyMaxInfluences"), "The -omi value", keepMax)) return false;
    std::vector<int> vertices = selectedVertices(skin);
    // The message names the cluster's shape, or shows empty quotes when the cluster has none.
    if (vertices.empty())
        return c.fail("Select vertices of \"" + (skin->shape() ? skin->shape()->name() : std::string()) +
                      "\" to smooth.");
    if (!scene::edit::smoothWeights(skin->self(), vertices, maxChange, iterations, keepMax))
        return c.fail("The selected vertices are not all on the cluster's mesh.");
    return true;
}

// Only one thing is answered per call, tested in the order -inf, -g, -vw, -mi. The first of those
// present wins, and the others are ignored.
bool query(Invocation& c, const Flags& f)
{
    if (f.objects.size() != 1) return c.fail("Name one skin cluster to query.");
    SkinClusterNode* skin = nullptr;
    if (!findSkin(c, f.objects[0].toString(), skin)) return false;
    if (f.has("influence")) {
        std::vector<std::string> names;
        for (size_t i = 0; i < skin->influenceCount(); ++i)
            names.push_back(skin->influence(i) ? skin->influence(i)->name() : std::string());
        c.result = lang::Value(names);
    } else if (f.has("geometry")) {
        c.result = lang::Value(skin->shape() ? skin->shape()->name() : std::string());
    } else if (f.has("vertexWeights")) {
        int v = 0;
        if (!toInt(c, f.value("vertexWeights"), "The -vw value", v)) return false;
        std::vector<double> w;
        std::string error;
        // Weights are read for a one-vertex list. A vertex number outside the mesh is reported
        // through readWeights' error.
        if (!scene::readWeights(skin, {v}, w, &error)) return c.fail(error);
        c.result = lang::Value(w);
    } else if (f.has("maximumInfluences")) {
        c.result = lang::Value(skin->maxInfluences());
    } else {
        return c.fail("Query -inf, -g, -vw VERTEX or -mi.");
    }
    return true;
}

const CommandSyntax kSkinCluster{
    "binds a mesh to joints (weights by distance); with -e smooths the weights of the selected vertices; "
    "with -q reads the cluster",
    "[flags] JOINT... MESH\n-e -sw CHANGE [-swi N] [-omi BOOL] CLUSTER\n-q -inf|-g|-mi|-vw VERTEX CLUSTER",
    {
        {"n", "name", "string", "the new skin cluster's name"},
        {"mi", "maximumInfluences", "int", "the most joints a vertex follows (1 or more; default: all)",
         engine::kCreate | engine::kQuery},
        {"sw", "smoothWeights", "float", "smooth until no weight changes more than this", engine::kEdit},
        {"swi", "smoothWeightsMaxIterations", "int", "at most this many smoothing passes, 0 to 1000 (default 1)",
         engine::kEdit},
        {"omi", "obeyMaxInfluences", "bool", "keep the maximum influences while smoothing", engine::kEdit},
        {"inf", "influence", "", "the cluster's joints", engine::kQuery},
        {"g", "geometry", "", "the cluster's mesh shape", engine::kQuery},
        {"vw", "vertexWeights", "int", "the weights of one vertex, one per joint", engine::kQueryArgs},
    },
    true,
    true};

// If both -q and -e are given, -q is the one handled. Without either, the call binds.
bool skinCluster(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.query) return query(c, f);
    if (f.edit) return smooth(c, f);
    // The smoothing flags make sense only when editing. In a bind call each is refused by name,
    // for example "-smoothWeights goes with -e."
    for (const char* flag : {"smoothWeights", "smoothWeightsMaxIterations", "obeyMaxInfluences"})
        if (f.has(flag)) return c.fail(std::string("-") + flag + " goes with -e.");
    return bind(c, f);
}

// gridMesh: sx x sy quads in the xy plane, centred on the origin, vertices
// row by row from the bottom left; a transform NAME above the shape
// NAMEShape. Gives the transform's name.
const CommandSyntax kGridMesh{
    "makes a grid of quads in the xy plane, centred on the origin, vertices row by row from the bottom left; "
    "gives the transform",
    "",
    {
        {"n", "name", "string", "the transform's name (default grid; the shape: NAMEShape)"},
        {"sx", "subdivisionsX", "int", "quads along x (default 4)"},
        {"sy", "subdivisionsY", "int", "quads along y (default 4)"},
        {"w", "width", "float", "size along x (default 1)"},
        {"h", "height", "float", "size along y (default 1)"},
    }};

// Takes flags only; any positional argument is reported as unexpected. Defaults are a 4 by 4 grid,
// 1 wide and 1 high.
bool gridMesh(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.objects.empty()) return c.fail("Unexpected \"" + f.objects[0].toString() + "\".");
    int sx = 4, sy = 4;
    double width = 1.0, height = 1.0;
    if (f.has("subdivisionsX") && !toInt(c, f.value("subdivisionsX"), "The -sx value", sx)) return false;
    if (f.has("subdivisionsY") && !toInt(c, f.value("subdivisionsY"), "The -sy value", sy)) return false;
    if (f.has("width") && !toNumber(c, f.value("width"), "The -w value", width)) return false;
    if (f.has("height") && !toNumber(c, f.value("height"), "The -h value", height)) return false;
    // The face count is multiplied in long long so two large ints cannot overflow, and checkFaces
    // sees it before the 1..4096 range test. With -sx 5000 -sy 1, checkFaces(5000) runs first, and
    // if it passes, the range test still refuses.
    if (sx > 0 && sy > 0 && !checkFaces(c, static_cast<long long>(sx) * sy)) return false;
    if (sx < 1 || sy < 1 || sx > 4096 || sy > 4096) return c.fail("The subdivisions must be from 1 to 4096.");
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0.0 || height <= 0.0)
        return c.fail("The width and height must be finite and above 0.");
    // A new shape with its mesh: its undo is the node's.
    scene::edit::ShapeGeometry geometry;
    geometry.mesh = std::make_shared<geometry::Mesh>(geometry::makeGrid(width, height, sx, sy));
    const std::string name = f.has("name") ? f.text("name") : std::string("grid");
    Node *transform = nullptr, *shape = nullptr;
    std::string error;
    // An empty -n falls back to "grid". The shape's name is built from the name the transform
    // actually got, so it follows any change the naming rule made. The || chain stops at the first
    // failing step, so transform->name() is only read once the transform exists. All three steps
    // share one error string.
    if (!scene::edit::createDagNode("transform", nullptr, name.empty() ? std::string("grid") : name, &transform,
                                    &error) ||
        !scene::edit::createDagNode("mesh", transform, transform->name() + "Shape", &shape, &error,
                                    std::move(geometry)) ||
        !scene::edit::joinDefaultShadingGroup(shape, &error))
        return c.fail(error);
    c.result = lang::Value(transform->name());
    return true;
}

// The weight-painting tool: its one context and the script's procedures.
const char* const kPaintContext = "kroAttrSkinContext";

const CommandSyntax kPaintTool{"makes the weight-painting tool (kroAttrSkinContext) the current tool", "", {}};

// Switches the current tool context to the one painting context. Its settings hold the operation,
// influence, opacity and mode used by the commands below.
bool paintTool(Invocation& c)
{
    if (!c.args.empty()) return c.fail("KroPaintSkinWeightsTool takes no arguments.");
    std::string error;
    if (!engine::setCurrentContext(kPaintContext, &error)) return c.fail(error);
    return true;
}

// Serves the tool script and the joint menu: any arguments are accepted and the call succeeds with
// no result.
bool nothing(Invocation&)
{
    return true;
}

const CommandSyntax kPaintToolScript{
    "the weight-painting tool's option script: accepted, does nothing here", "[ARGUMENT]...", {}};
const CommandSyntax kPaintJointMenu{
    "the weight-painting tool's joint menu: accepted, does nothing here", "(MENU, CONTEXT)", {}};

// A context of that name that is not of kind "skinPaint" is refused as if it did not exist. The
// failure is set on the invocation and null comes back.
engine::ToolContext* paintContext(Invocation& c, const std::string& name)
{
    engine::ToolContext* ctx = engine::findContext(name);
    if (!ctx || ctx->kind != "skinPaint") {
        c.fail("No weight painting context named \"" + name + "\".");
        return nullptr;
    }
    return ctx;
}

// kroAttrPaintOperation CTX OPERATION
const CommandSyntax kPaintOperation{
    "sets the weight-painting tool's operation", "CONTEXT Replace|Add|Scale|Smooth", {}};

bool paintOperation(Invocation& c)
{
    // Both arguments must be plain values, not flags. The first is only checked for that, since
    // the context written is always kPaintContext.
    if (c.args.size() != 2 || c.args[0].isFlag || c.args[1].isFlag)
        return c.fail("Give the painting command and the operation (Replace, Add, Scale or Smooth).");
    std::string op = c.args[1].value.toString();
    if (op != "Replace" && op != "Add" && op != "Scale" && op != "Smooth")
        return c.fail("Unknown paint operation \"" + op + "\" (Replace, Add, Scale or Smooth).");
    engine::ToolContext* ctx = paintContext(c, kPaintContext);
    if (!ctx) return false;
    // Stored as the operation's name. paintCtx -clear later accepts only "Smooth".
    ctx->settings["operation"] = lang::Value(op);
    return true;
}

// kroSkinSelectInfluence CTX JOINT
const CommandSyntax kSelectInfluence{"sets the joint the weight-painting tool paints", "CONTEXT JOINT", {}};

bool selectInfluence(Invocation& c)
{
    if (c.args.size() != 2 || c.args[0].isFlag || c.args[1].isFlag)
        return c.fail("Give the painting command and the influence's name.");
    // The influence must be an existing joint node. Its name, not the node, is stored, so paintCtx
    // -clear looks it up again and fails if the joint was deleted or renamed since.
    Node* joint = nullptr;
    if (!findNode(c, c.args[1].value.toString(), joint)) return false;
    if (!scene::JointNode::of(joint)) return c.fail("\"" + joint->name() + "\" is no joint to paint.");
    engine::ToolContext* ctx = paintContext(c, kPaintContext);
    if (!ctx) return false;
    ctx->settings["influence"] = lang::Value(joint->name());
    return true;
}

// kroAttrSkinPaintCtx -e [-skinPaintMode N] [-opacity X] [-clear] CONTEXT, or -q with one of them.
const CommandSyntax kPaintCtx{
    "sets or reads the weight-painting tool's settings; -clear paints the selected vertices once (Smooth)",
    "-e [flags] CONTEXT\n-q [-op | -spm] CONTEXT",
    {
        {"spm", "skinPaintMode", "int", "the paint mode", engine::kEdit | engine::kQuery},
        {"op", "opacity", "float", "the strength of a stroke, 0 to 1 (read by default)",
         engine::kEdit | engine::kQuery},
        {"clr", "clear", "", "apply the operation once to the selected vertices", engine::kEdit},
    },
    true,
    true};

bool paintCtx(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name the painting context.");
    engine::ToolContext* ctx = paintContext(c, f.objects[0].toString());
    if (!ctx) return false;
    if (f.query) {
        // A query gives skinPaintMode only when -spm is asked for without -op. Every other query,
        // including a bare -q, reads the opacity.
        c.result = ctx->settings[f.has("skinPaintMode") && !f.has("opacity") ? "skinPaintMode" : "opacity"];
        return true;
    }
    if (!f.edit) return c.fail("Use -e to change the painting context (or -q to read it).");
    // Every value is parsed and checked, and every -clear requirement is met, before any setting
    // is written. A call that fails there leaves the context unchanged.
    double opacity = 0.0;
    int mode = 0;
    if (f.has("opacity")) {
        if (!toNumber(c, f.value("opacity"), "The -opacity value", opacity)) return false;
        if (!std::isfinite(opacity) || opacity < 0.0 || opacity > 1.0)
            return c.fail("The -opacity value must be from 0 to 1.");
    }
    if (f.has("skinPaintMode") && !toInt(c, f.value("skinPaintMode"), "The -skinPaintMode value", mode)) return false;

    // -clear applies the operation once to the selected vertices.
    SkinClusterNode* skin = nullptr;
    std::vector<int> vertices;
    size_t influence = 0;
    if (f.has("clear")) {
        if (ctx->settings["operation"].toString() != "Smooth")
            return c.fail("Only the Smooth operation is applied with -clear here.");
        std::string jointName = ctx->settings["influence"].toString();
        Node* joint = activeScene().findNode(jointName);
        if (jointName.empty() || !joint) return c.fail("No influence is chosen to paint (kroSkinSelectInfluence).");
        // The cluster is taken from the first selected component whose node has a skin cluster.
        // Only vertices on that cluster's shape are then painted.
        for (const engine::SelectionItem& item : engine::activeSelection()) {
            SkinClusterNode* s = scene::skinClusterOf(scene::liveNode(item.node));
            if (s && !item.component.isNull()) {
                skin = s;
                break;
            }
        }
        if (skin) vertices = selectedVertices(skin);
        if (vertices.empty()) return c.fail("Select vertices of a skinned mesh to paint.");
        bool found = false;
        // The loop has no break, so if the joint sat at more than one index, the last one found is
        // used.
        for (size_t i = 0; i < skin->influenceCount(); ++i)
            if (skin->influence(i) == joint) {
                influence = i;
                found = true;
            }
        if (!found) return c.fail("\"" + jointName + "\" is no influence of \"" + skin->self()->name() + "\".");
    }
    // Settings are stored before the stroke. An -opacity given in the same call is therefore the
    // strength this -clear uses.
    if (f.has("opacity")) ctx->settings["opacity"] = lang::Value(opacity);
    if (f.has("skinPaintMode")) ctx->settings["skinPaintMode"] = lang::Value(mode);
    if (skin) {
        double strength = 0.0;
        // The strength comes from the stored opacity, whether it was set by this call or an
        // earlier one.
        ctx->settings["opacity"].toNumber(strength);
        if (!scene::edit::smoothInfluence(skin->self(), vertices, influence, strength))
            return c.fail("The selected vertices are not all on the cluster's mesh.");
    }
    return true;
}

// The painting tool is left as the other tools are: Return or Escape
// brings back the select tool.
void paintToolEvent(engine::ToolEvent kind, const HEvent::State&)
{
    // Return (completeKey) and Escape (abortKey) both run the same command as the other tools do,
    // bringing back the select tool. Every other tool event is ignored.
    if (kind == engine::ToolEvent::completeKey || kind == engine::ToolEvent::abortKey)
        HGlobal::executeCommand("setToolTo $gSelect");
}

// Installed while static objects are initialised, for contexts of kind "skinPaint". That is the
// same kind paintContext requires.
[[maybe_unused]] const bool handlerSet = engine::setHostToolHandler("skinPaint", paintToolEvent);

// Registers the group's commands while static objects are initialised, pairing each name with its
// handler and syntax. The script's procedure names are listed here alongside skinCluster and
// gridMesh.
[[maybe_unused]] const bool registered =
    engine::addBuiltins("skinning", {
                                        {"skinCluster", skinCluster, kSkinCluster},
                                        {"gridMesh", gridMesh, kGridMesh},
                                        {"KroPaintSkinWeightsTool", paintTool, kPaintTool},
                                        {"kroAttrSkinToolScript", nothing, kPaintToolScript},
                                        {"kroAttrSkinJointMenu", nothing, kPaintJointMenu},
                                        {"kroAttrPaintOperation", paintOperation, kPaintOperation},
                                        {"kroSkinSelectInfluence", selectInfluence, kSelectInfluence},
                                        {"kroAttrSkinPaintCtx", paintCtx, kPaintCtx},
                                    });

}  // namespace

}  // namespace hevra::commands
