// Built-in commands of shading: shadingNode, sets, defaultNavigation.
#include "commands/Builtins.h"
#include "engine/CommandDoor.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/SdkAccess.h"
#include "scene/MeshShape.h"
#include "scene/NodeType.h"
#include "scene/Shading.h"

#include <algorithm>

namespace hevra::commands {

namespace {

using scene::Node;

// shadingNode -asTexture|-asShader|-asUtility TYPE [-n NAME]: a new shading
// node of a type of that classification ("texture/...", "shader/...";
// -asUtility takes any type); its name.
const CommandSyntax kShadingNode{"makes a shading node of a type of that kind; gives its name",
                                 "-asTexture|-asShader|-asUtility [-n NAME] TYPE",
                                 {
                                     {"at", "asTexture", "", "a texture (classification texture/...)"},
                                     {"as", "asShader", "", "a shader (classification shader/...)"},
                                     {"au", "asUtility", "", "any type"},
                                     {"n", "name", "string", "the node's name"},
                                 }};

bool shadingNode(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    int kinds = f.has("asTexture") + f.has("asShader") + f.has("asUtility");
    if (kinds != 1) return c.fail("Use one of -asTexture, -asShader and -asUtility.");
    if (f.objects.size() != 1) return c.fail("Name one node type (shadingNode -asTexture TYPE).");
    scene::ensureBuiltinTypes();
    std::string type = f.objects[0].toString();
    const scene::NodeType* t = scene::registry().find(type);
    if (!t) return c.fail("Unknown node type \"" + type + "\".");
    const std::string& cls = t->classification;
    if (f.has("asTexture") && cls.compare(0, 7, "texture") != 0)
        return c.fail("\"" + type + "\" is not a texture (its classification is \"" + cls + "\").");
    if (f.has("asShader") && cls.compare(0, 6, "shader") != 0)
        return c.fail("\"" + type + "\" is not a shader (its classification is \"" + cls + "\").");
    Node* node = nullptr;
    std::string error;
    if (!scene::edit::createNode(type, f.has("name") ? f.text("name") : std::string(), &node, &error))
        return c.fail(error);
    c.result = lang::Value(node->name());
    return true;
}

// ---------------------------------------------------------------------------
// sets

// One member named in command text: a whole shape or faces of a mesh.
struct Member {
    Node* shape = nullptr;
    bool whole = true;
    std::vector<int> faces;
};

bool resolveMembers(Invocation& c, const std::vector<lang::Value>& names, std::vector<Member>& out)
{
    for (const lang::Value& v : names) {
        std::string text = v.toString();
        HObject node, component;
        bool isComponent = false;
        std::string error;
        if (!scene::resolveComponentName(text, node, component, isComponent, &error)) return c.fail(error);
        if (isComponent) {
            scene::ComponentRecord* rec = scene::componentOf(component);
            if (rec->kind() != scene::ComponentKind::face)
                return c.fail("\"" + text + "\": only faces can join a shading group.");
            Node* shape = scene::liveNode(node);
            out.push_back(Member{shape, false, rec->resolved(shape)});
            continue;
        }
        Node* n = nullptr;
        if (!findNode(c, text, n)) return false;
        std::vector<Node*> shapes = scene::shapesOf(n);
        if (shapes.empty()) return c.fail("\"" + text + "\" has no shape to shade.");
        for (Node* s : shapes) out.push_back(Member{s, true, {}});
    }
    return true;
}

bool applyMembers(Invocation& c, Node* group, const std::vector<Member>& members)
{
    for (const Member& m : members) {
        std::string error;
        if (!scene::edit::setMembership(group, m.shape, m.whole, m.faces, &error)) return c.fail(error);
    }
    return true;
}

bool findGroup(Invocation& c, const std::string& name, Node*& group)
{
    if (!findNode(c, name, group)) return false;
    if (!scene::isShadingEngine(group)) return c.fail("\"" + name + "\" is not a shading group.");
    return true;
}

// sets -renderable true [-noSurfaceShader true] [-empty] [-name NAME] [MEMBER ...]
// sets -edit -forceElement SET MEMBER ...
// sets -query SET
// Members are objects ("mesh"; a transform stands for its shapes) or faces
// ("mesh.f[0:2]"); putting them in a shading group takes them out of any other.
const CommandSyntax kSets{
    "makes a shading group of the named objects or faces; with -e puts members into one (taking them out of "
    "any other); with -q gives its members",
    "-r true [flags] [MEMBER]...\n-e -fe SET MEMBER...\n-q SET",
    {
        {"r", "renderable", "bool", "true: a shading group (the only sets made here)"},
        {"nss", "noSurfaceShader", "bool", "accepted"},
        {"em", "empty", "", "make it without members"},
        {"n", "name", "string", "the group's name"},
        {"fe", "forceElement", "name", "the shading group the members join", engine::kEdit},
    },
    true,
    true};

bool sets(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.edit && f.query) return c.fail("Use -edit or -query, not both.");
    if (f.query) {
        if (f.objects.size() != 1) return c.fail("Name one set to query (sets -query SET).");
        Node* group = nullptr;
        if (!findGroup(c, f.objects[0].toString(), group)) return false;
        std::vector<std::string> out;
        for (const scene::SetMember& m : scene::membersOf(group)) {
            if (m.whole) {
                out.push_back(m.shape->name());
            } else {
                for (const std::string& s : scene::componentNames(m.shape->name(), scene::ComponentKind::face, m.faces))
                    out.push_back(s);
            }
        }
        c.result = lang::Value(std::move(out));
        return true;
    }
    if (f.edit) {
        if (!f.has("forceElement")) return c.fail("-edit needs -forceElement SET.");
        Node* group = nullptr;
        if (!findGroup(c, f.text("forceElement"), group)) return false;
        std::vector<Member> members;
        if (!resolveMembers(c, f.objects, members)) return false;
        return applyMembers(c, group, members);
    }
    // A new shading group.
    bool renderable = false;
    if (!f.has("renderable") || !toBool(c, f.value("renderable"), "-renderable", renderable)) {
        if (!c.error.empty()) return false;
        return c.fail("This host makes shading groups only: use -renderable true.");
    }
    if (!renderable) return c.fail("This host makes shading groups only: use -renderable true.");
    bool noShader = false;
    if (f.has("noSurfaceShader") && !toBool(c, f.value("noSurfaceShader"), "-noSurfaceShader", noShader)) return false;
    if (f.has("forceElement")) return c.fail("-forceElement needs -edit.");
    std::vector<Member> members;
    if (!f.has("empty") && !resolveMembers(c, f.objects, members)) return false;
    if (f.has("empty") && !f.objects.empty()) return c.fail("-empty takes no members.");
    Node* group = nullptr;
    std::string error;
    if (!scene::edit::createNode("shadingEngine", f.has("name") ? f.text("name") : std::string(), &group, &error))
        return c.fail(error);
    if (!applyMembers(c, group, members)) return false;
    c.result = lang::Value(group->name());
    return true;
}

// Connects `from` to `to`, replacing a connection already there when
// `force` is set (failing otherwise), with undo.
bool connectWithUndo(Invocation& c, const scene::PlugRef& from, const scene::PlugRef& to, bool force)
{
    std::string error;
    const scene::Connection* old = activeScene().incoming(to);
    scene::PlugRef oldSrc = old ? old->src : scene::PlugRef{};
    if (old && oldSrc == from) return true;
    if (old && !force)
        return c.fail("\"" + activeScene().plugName(to) + "\" is already connected; use -force true to replace it.");
    if (old && !scene::edit::disconnect(oldSrc, to, &error)) return c.fail(error);
    if (!scene::edit::connect(from, to, &error)) return c.fail(error);
    return true;
}

// The first mesh shape a node names (itself, or the first below a transform).
Node* meshShapeOf(Node* node)
{
    for (Node* s : scene::shapesOf(node))
        if (scene::MeshShapeNode::of(s)) return s;
    return nullptr;
}

// The first shading group of a mesh: the whole shape's, else that of its
// lowest-numbered face that has one.
Node* firstShadingGroup(Node* mesh)
{
    scene::DagNode* d = scene::DagNode::of(mesh);
    if (!d) return nullptr;
    if (d->shadingGroup) return d->shadingGroup;
    if (const std::vector<Node*>* faces = scene::faceShading(mesh))
        for (Node* g : *faces)
            if (g) return g;
    return nullptr;
}

// defaultNavigation -connectToExisting -source NODE -destination NODE[.ATTR]
// [-force BOOL]: connects the source to the destination:
//   - a place2dTexture to a texture: outUV to the texture's uvCoord;
//   - a texture to a mesh (or its transform): outColor to the color of the
//     surface shader of the mesh's first shading group; with no group or no
//     shader it connects nothing and warns;
//   - anything else: outColor to the destination (a shading group's
//     surfaceShader unless an attribute is named).
// With -force true a connection already there is replaced; without it that
// is an error, except for the first two forms, which always replace.
const CommandSyntax kDefaultNavigation{
    "connects a shading node where it belongs: a placement to a texture, a texture to a mesh's shader colour, "
    "anything else's outColor to the destination",
    "-ce -s NODE -d NODE[.ATTRIBUTE] [-f BOOL]",
    {
        {"ce", "connectToExisting", "", "connect to an existing node (the only form here)"},
        {"s", "source", "name", "the node to connect from"},
        {"d", "destination", "name", "the node (or attribute) to connect to"},
        {"f", "force", "bool", "replace a connection already there"},
    }};

bool defaultNavigation(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.has("connectToExisting")) return c.fail("This host's defaultNavigation knows -connectToExisting only.");
    if (!f.has("source") || !f.has("destination")) return c.fail("-connectToExisting needs -source and -destination.");
    bool force = false;
    if (f.has("force") && !toBool(c, f.value("force"), "-force", force)) return false;
    Node* src = nullptr;
    if (!findNode(c, f.text("source"), src)) return false;
    scene::PlugRef from, to;
    std::string dest = f.text("destination");
    Node* d = nullptr;
    if (dest.find('.') == std::string::npos) {
        if (!findNode(c, dest, d)) return false;
        if (src->type && src->type->name == "place2dTexture" && activeScene().findPlug(d, "uvCoord", &to, nullptr)) {
            activeScene().findPlug(src, "outUV", &from, nullptr);
            return connectWithUndo(c, from, to, true);
        }
    }
    if (!activeScene().findPlug(src, "outColor", &from, nullptr))
        return c.fail("\"" + src->name() + "\" has no outColor to connect.");
    if (dest.find('.') != std::string::npos) {
        if (!findPlug(c, dest, to)) return false;
        return connectWithUndo(c, from, to, force);
    }
    if (Node* mesh = meshShapeOf(d)) {
        Node* group = firstShadingGroup(mesh);
        const scene::Connection* shader = nullptr;
        scene::PlugRef surface;
        if (group && activeScene().findPlug(group, "surfaceShader", &surface, nullptr))
            shader = activeScene().incoming(surface);
        if (!group || !shader) {
            engine::postMessage(engine::MessageKind::warning,
                                "defaultNavigation: \"" + mesh->name() + "\" has " +
                                    (group ? "no surface shader in \"" + group->name() + "\"" : "no shading group") +
                                    "; nothing connected.");
            return true;
        }
        if (!activeScene().findPlug(shader->src.node, "color", &to, nullptr))
            return c.fail("\"" + shader->src.node->name() + "\" has no color to connect.");
        return connectWithUndo(c, from, to, true);
    }
    if (!scene::isShadingEngine(d)) return c.fail("\"" + dest + "\" is not a shading group; name its attribute.");
    activeScene().findPlug(d, "surfaceShader", &to, nullptr);
    return connectWithUndo(c, from, to, force);
}

[[maybe_unused]] const bool registered =
    engine::addBuiltins("shading", {
                                       {"shadingNode", shadingNode, kShadingNode},
                                       {"sets", sets, kSets},
                                       {"defaultNavigation", defaultNavigation, kDefaultNavigation},
                                   });

}  // namespace

}  // namespace hevra::commands
