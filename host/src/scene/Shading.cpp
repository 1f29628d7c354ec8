/*
 * Defines the attributes of the lambert, phong, file texture, 2D placement and shading group
 * nodes, and keeps shading group membership in step on both sides. Each shape's DagNode holds
 * either one whole-shape group (shadingGroup) or one group per face (faceShadingGroups). Each
 * ShadingEngineNode holds a face count per member shape in counts, plus the members in join order
 * in order. forceWhole, forceFaces and assignShading first take a shape out of its old groups
 * through leaveShadingGroups or adjust, then join the new ones. shadingGroupOf, faceShading and
 * membersOf read this state back.
 */
#include "scene/Shading.h"

#include "scene/Dag.h"
#include "scene/MeshShape.h"

#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnTypedAttribute.h>

#include <algorithm>

namespace hevra::scene {

namespace {

// The message is stored only when the caller gave somewhere to put it; callers passing null get
// just the false return.
void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

// The implementations behind nodes, also while a node is out of the scene
// (detached for undo): membership is kept in step on both sides whatever
// state the nodes are in, so neither ever points at a node that is gone.
ShadingEngineNode* engineImpl(const Node* node)
{
    // Unlike ShadingEngineNode::of, this does not test `dead`. A null node or a null impl gives
    // null; otherwise the cast decides.
    return node && node->impl ? dynamic_cast<ShadingEngineNode*>(node->impl) : nullptr;
}

DagNode* dagImpl(const Node* node)
{
    return node && node->impl ? dynamic_cast<DagNode*>(node->impl) : nullptr;
}

HObject color(const char* name, const char* brief, float r, float g, float b, bool output = false)
{
    HFnNumericAttribute n;
    HObject a = n.createColor(name, brief);
    n.setDefault(r, g, b);
    // Output colours are made read-only and not stored; inputs are made keyable instead.
    if (output) {
        n.setWritable(false);
        n.setStorable(false);
    } else {
        n.setKeyable(true);
    }
    return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lambert and phong

HObject LambertNode::aColor, LambertNode::aTransparency, LambertNode::aAmbientColor, LambertNode::aIncandescence,
    LambertNode::aOutColor;

void* LambertNode::creator()
{
    return new LambertNode;
}

HStatus LambertNode::initialize()
{
    aColor = color("color", "c", 0.5f, 0.5f, 0.5f);
    aTransparency = color("transparency", "it", 0, 0, 0);
    aAmbientColor = color("ambientColor", "ambc", 0, 0, 0);
    aIncandescence = color("incandescence", "ic", 0, 0, 0);
    aOutColor = color("outColor", "oc", 0, 0, 0, true);
    // Lambert's colour defaults to mid grey (0.5 per channel); the other inputs default to black.
    return addAttributes({aColor, aTransparency, aAmbientColor, aIncandescence, aOutColor});
}

HObject PhongNode::aColor, PhongNode::aTransparency, PhongNode::aAmbientColor, PhongNode::aIncandescence,
    PhongNode::aSpecularColor, PhongNode::aCosinePower, PhongNode::aOutColor;

void* PhongNode::creator()
{
    return new PhongNode;
}

HStatus PhongNode::initialize()
{
    aColor = color("color", "c", 0.5f, 0.5f, 0.5f);
    aTransparency = color("transparency", "it", 0, 0, 0);
    aAmbientColor = color("ambientColor", "ambc", 0, 0, 0);
    aIncandescence = color("incandescence", "ic", 0, 0, 0);
    aSpecularColor = color("specularColor", "sc", 0.5f, 0.5f, 0.5f);
    HFnNumericAttribute n;
    // setMin acts through the same function set right after create, so the minimum of 2 applies to
    // cosinePower, whose default is 20.
    aCosinePower = n.create("cosinePower", "cp", HNumericTypes::numericFloat, 20.0);
    n.setMin(2.0);
    aOutColor = color("outColor", "oc", 0, 0, 0, true);
    return addAttributes(
        {aColor, aTransparency, aAmbientColor, aIncandescence, aSpecularColor, aCosinePower, aOutColor});
}

// ---------------------------------------------------------------------------
// File texture

// A pair of float attributes under one parent (uvCoord, outUV).
HObject floatPair(const char* name, const char* brief, const char* u, const char* ub, const char* v, const char* vb,
                  HObject& uChild, HObject& vChild, bool output)
{
    HFnNumericAttribute n;
    uChild = n.create(u, ub, HNumericTypes::numericFloat, 0.0);
    vChild = n.create(v, vb, HNumericTypes::numericFloat, 0.0);
    // The pair is created last through n, so the flags set below apply to the parent attribute.
    HObject pair = n.create(name, brief, uChild, vChild);
    if (output) {
        n.setWritable(false);
        n.setStorable(false);
    }
    return pair;
}

HObject floatInput(const char* name, const char* brief, double value)
{
    HFnNumericAttribute n;
    HObject a = n.create(name, brief, HNumericTypes::numericFloat, value);
    n.setKeyable(true);
    return a;
}

HObject FileTextureNode::aFileTextureName, FileTextureNode::aUvCoord, FileTextureNode::aUCoord,
    FileTextureNode::aVCoord, FileTextureNode::aOutColor, FileTextureNode::aOutAlpha;

void* FileTextureNode::creator()
{
    return new FileTextureNode;
}

HStatus FileTextureNode::initialize()
{
    HFnTypedAttribute t;
    aFileTextureName = t.create("fileTextureName", "ftn", HFnData::dataString);
    aUvCoord = floatPair("uvCoord", "uv", "uCoord", "u", "vCoord", "v", aUCoord, aVCoord, false);
    aOutColor = color("outColor", "oc", 0.5f, 0.5f, 0.5f, true);
    HFnNumericAttribute n;
    // outAlpha defaults to 1 and, like outColor, is read-only and not stored; this node declares
    // no compute.
    aOutAlpha = n.create("outAlpha", "oa", HNumericTypes::numericFloat, 1.0);
    n.setWritable(false);
    n.setStorable(false);
    return addAttributes({aFileTextureName, aUvCoord, aOutColor, aOutAlpha});
}

// ---------------------------------------------------------------------------
// 2D placement

HObject Place2dTextureNode::aUvCoord, Place2dTextureNode::aUCoord, Place2dTextureNode::aVCoord,
    Place2dTextureNode::aRepeatU, Place2dTextureNode::aRepeatV, Place2dTextureNode::aOffsetU,
    Place2dTextureNode::aOffsetV, Place2dTextureNode::aOutUV, Place2dTextureNode::aOutU, Place2dTextureNode::aOutV;

void* Place2dTextureNode::creator()
{
    return new Place2dTextureNode;
}

HStatus Place2dTextureNode::initialize()
{
    aUvCoord = floatPair("uvCoord", "uv", "uCoord", "u", "vCoord", "v", aUCoord, aVCoord, false);
    aRepeatU = floatInput("repeatU", "reu", 1.0);
    aRepeatV = floatInput("repeatV", "rev", 1.0);
    aOffsetU = floatInput("offsetU", "ofu", 0.0);
    aOffsetV = floatInput("offsetV", "ofv", 0.0);
    aOutUV = floatPair("outUV", "ouv", "outU", "ou", "outV", "ov", aOutU, aOutV, true);
    HStatus st = addAttributes({aUvCoord, aRepeatU, aRepeatV, aOffsetU, aOffsetV, aOutUV});
    // Each input is declared to affect outUV only while every earlier step succeeded, so the first
    // failing status is the one returned.
    for (const HObject& in : {aUvCoord, aRepeatU, aRepeatV, aOffsetU, aOffsetV})
        if (st) st = attributeAffects(in, aOutUV);
    return st;
}

HStatus Place2dTextureNode::compute(const HPlug& plug, HDataBlock& block)
{
    // outU and outV are the children of outUV, so a request for any of the three writes the whole
    // pair.
    if (plug != aOutUV && plug != aOutU && plug != aOutV) return HStatus::statusUnknownParameter;
    const float2& uv = block.inputValue(aUvCoord).asFloat2();
    // Example: uv (0.25, 0.5), repeatU 2, offsetU 0.1, repeatV 1, offsetV 0 gives u = 0.25 * 2 +
    // 0.1 = 0.6 and v = 0.5.
    const float u = uv[0] * block.inputValue(aRepeatU).asFloat() + block.inputValue(aOffsetU).asFloat();
    const float v = uv[1] * block.inputValue(aRepeatV).asFloat() + block.inputValue(aOffsetV).asFloat();
    HDataHandle out = block.outputValue(aOutUV);
    out.set2Float(u, v);
    out.setClean();
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Shading groups

HObject ShadingEngineNode::aSurfaceShader;

void* ShadingEngineNode::creator()
{
    return new ShadingEngineNode;
}

HStatus ShadingEngineNode::initialize()
{
    aSurfaceShader = color("surfaceShader", "ss", 0, 0, 0);
    return addAttributes({aSurfaceShader});
}

ShadingEngineNode* ShadingEngineNode::of(const Node* node)
{
    // Unlike engineImpl, a dead node gives null, so isShadingEngine is false for it.
    return node && !node->dead ? dynamic_cast<ShadingEngineNode*>(node->impl) : nullptr;
}

bool isShadingEngine(const Node* node)
{
    return ShadingEngineNode::of(node) != nullptr;
}

ShadingEngineNode::~ShadingEngineNode()
{
    Node* me = self();
    // `order` may hold null holes, and dagImpl(null) gives null, so holes are skipped. Both the
    // whole-shape link and every per-face link to this group are cleared.
    for (Node* shape : order) {
        DagNode* d = dagImpl(shape);
        if (!d) continue;
        if (d->shadingGroup == me) d->shadingGroup = nullptr;
        for (Node*& g : d->faceShadingGroups)
            if (g == me) g = nullptr;
    }
}

void ShadingEngineNode::join(Node* shape, long long faces)
{
    auto it = counts.find(shape);
    if (it == counts.end()) {
        // The position is taken before push_back, so it indexes the new slot. A shape already
        // present keeps its slot, and its count is replaced rather than added to.
        counts.emplace(shape, Membership{faces, order.size()});
        order.push_back(shape);
    } else {
        it->second.faces = faces;
    }
}

void ShadingEngineNode::adjust(Node* shape, long long delta)
{
    auto it = counts.find(shape);
    // An unknown shape joins only on a positive delta; a zero or negative change for a non-member
    // is ignored.
    if (it == counts.end()) {
        if (delta > 0) join(shape, delta);
        return;
    }
    it->second.faces += delta;
    // The member leaves once its count reaches 0 or below.
    if (it->second.faces <= 0) leave(shape);
}

void ShadingEngineNode::leave(Node* shape)
{
    auto it = counts.find(shape);
    if (it == counts.end()) return;
    // The slot is nulled rather than erased, so every other member's stored position stays valid.
    order[it->second.position] = nullptr;
    counts.erase(it);
    // Squeeze once half the list is holes.
    if (order.size() > 16 && counts.size() * 2 < order.size()) {
        // Example: 20 slots with 9 members left gives 18 < 20, so the list shrinks to 9 and
        // positions are renumbered, keeping join order.
        size_t out = 0;
        for (Node* n : order) {
            if (!n) continue;
            counts[n].position = out;
            order[out++] = n;
        }
        order.resize(out);
    }
}

void leaveShadingGroups(DagNode* d, Node* shape)
{
    if (!d) return;
    if (ShadingEngineNode* g = engineImpl(d->shadingGroup)) g->leave(shape);
    d->shadingGroup = nullptr;
    // `last` skips runs of adjacent faces in the same group. A repeat further on is harmless,
    // because leave on a shape that has already left does nothing.
    Node* last = nullptr;
    for (Node* g : d->faceShadingGroups) {
        if (!g || g == last) continue;
        last = g;
        if (ShadingEngineNode* e = engineImpl(g)) e->leave(shape);
    }
    d->faceShadingGroups.clear();
}

void leaveShadingGroups(Node* shape)
{
    leaveShadingGroups(dagImpl(shape), shape);
}

void assignShading(Node* shape, Node* whole, const std::vector<Node*>& faces)
{
    DagNode* d = dagImpl(shape);
    if (!d) return;
    leaveShadingGroups(d, shape);
    // A whole-shape group wins, and `faces` is then ignored. engineImpl accepts groups that are
    // detached for undo.
    if (ShadingEngineNode* g = engineImpl(whole)) {
        d->shadingGroup = whole;
        g->join(shape, -1);
        return;
    }
    std::vector<std::pair<Node*, long long>> counts;
    for (Node* g : faces) {
        if (!engineImpl(g)) continue;
        // Groups are counted in first-seen order by a linear search. Entries that are not shading
        // groups are skipped.
        auto it = std::find_if(counts.begin(), counts.end(), [g](auto& c) { return c.first == g; });
        if (it == counts.end())
            counts.emplace_back(g, 1);
        else
            ++it->second;
    }
    // With no group among the faces, the shape is left in no group at all.
    if (counts.empty()) return;
    // The per-face vector takes the length of `faces`; faceShading treats it as in effect only
    // while that equals the mesh's face count.
    d->faceShadingGroups.assign(faces.size(), nullptr);
    for (size_t f = 0; f < faces.size(); ++f)
        if (engineImpl(faces[f])) d->faceShadingGroups[f] = faces[f];
    for (auto& [g, n] : counts) engineImpl(g)->join(shape, n);
}

bool forceWhole(Node* group, Node* shape, std::string* error)
{
    ShadingEngineNode* g = ShadingEngineNode::of(group);
    if (!g) {
        fail(error, "\"" + (group ? group->name() : std::string()) + "\" is not a shading group.");
        return false;
    }
    std::vector<Node*> shapes = shapesOf(shape);
    if (shapes.empty()) {
        fail(error, "\"" + (shape ? shape->name() : std::string()) + "\" has no shape to shade.");
        return false;
    }
    for (Node* s : shapes) {
        DagNode* d = DagNode::of(s);
        // A shape that is already a whole member with no per-face groups is left alone, so it
        // keeps its place in `order`.
        if (d->shadingGroup == group && d->faceShadingGroups.empty()) continue;
        leaveShadingGroups(s);
        d->shadingGroup = group;
        g->join(s, -1);
    }
    return true;
}

bool forceFaces(Node* group, Node* mesh, const std::vector<int>& faces, std::string* error)
{
    ShadingEngineNode* g = ShadingEngineNode::of(group);
    MeshShapeNode* m = MeshShapeNode::of(mesh);
    if (!g) {
        fail(error, "\"" + (group ? group->name() : std::string()) + "\" is not a shading group.");
        return false;
    }
    if (!m) {
        fail(error, "\"" + (mesh ? mesh->name() : std::string()) + "\" is not a mesh.");
        return false;
    }
    const int count = m->mesh().numFaces();
    // Every index is checked before anything changes, so a failure leaves all memberships
    // untouched.
    for (int f : faces)
        if (f < 0 || f >= count) {
            fail(error, "\"" + mesh->name() + "\" has no face " + std::to_string(f) + " (it has " +
                            std::to_string(count) + ").");
            return false;
        }
    if (m->shadingGroup) {
        // The whole shape's group becomes the group of each face.
        Node* whole = m->shadingGroup;
        // Example: whole group A on a 6-face mesh becomes A on each face, and join replaces A's -1
        // with 6. Forcing faces 0 and 1 to B then leaves A with 4 and B with 2.
        m->faceShadingGroups.assign(static_cast<size_t>(count), whole);
        m->shadingGroup = nullptr;
        if (ShadingEngineNode* w = engineImpl(whole)) w->join(mesh, count);
    } else if (m->faceShadingGroups.size() != static_cast<size_t>(count)) {
        // Groups of faces the mesh no longer has are out of effect: they go.
        leaveShadingGroups(m, mesh);
        m->faceShadingGroups.assign(static_cast<size_t>(count), nullptr);
    }
    for (int f : faces) {
        Node*& slot = m->faceShadingGroups[static_cast<size_t>(f)];
        // A face that is already in the group is skipped. This also keeps a duplicate index such
        // as {2, 2} from counting face 2 twice.
        if (slot == group) continue;
        // The old group may leave entirely when its count hits 0. The new group joins on its first
        // face through adjust.
        if (ShadingEngineNode* old = engineImpl(slot)) old->adjust(mesh, -1);
        slot = group;
        g->adjust(mesh, 1);
    }
    return true;
}

Node* shadingGroupOf(Node* shape, int face)
{
    DagNode* d = DagNode::of(shape);
    if (!d) return nullptr;
    // A whole-shape group is returned whatever `face` is. Per-face groups are read only through
    // faceShading, so -1 or an out-of-range face gives null.
    if (d->shadingGroup) return d->shadingGroup;
    const std::vector<Node*>* faces = faceShading(shape);
    if (faces && face >= 0 && static_cast<size_t>(face) < faces->size()) return (*faces)[static_cast<size_t>(face)];
    return nullptr;
}

const std::vector<Node*>* faceShading(Node* shape)
{
    MeshShapeNode* m = MeshShapeNode::of(shape);
    // A non-mesh, an empty vector or a vector whose length differs from the current face count
    // (the mesh was edited) all give null.
    if (!m || m->faceShadingGroups.empty() || m->faceShadingGroups.size() != static_cast<size_t>(m->mesh().numFaces()))
        return nullptr;
    return &m->faceShadingGroups;
}

std::vector<SetMember> membersOf(Node* group)
{
    std::vector<SetMember> out;
    ShadingEngineNode* g = ShadingEngineNode::of(group);
    if (!g) return out;
    // Members come out in join order, skipping holes and dead shapes.
    for (Node* shape : g->order) {
        if (!shape || shape->dead) continue;
        DagNode* d = DagNode::of(shape);
        if (!d) continue;
        SetMember m;
        m.shape = shape;
        if (d->shadingGroup == group) {
            m.whole = true;
        } else {
            const std::vector<Node*>* faces = faceShading(shape);
            // Faces are collected by scanning upward, so they are ascending. A shape whose
            // per-face vector is out of effect yields none and is omitted, though the group still
            // counts it.
            for (size_t f = 0; faces && f < faces->size(); ++f)
                if ((*faces)[f] == group) m.faces.push_back(static_cast<int>(f));
            if (m.faces.empty()) continue;
        }
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace hevra::scene
