// The scene as text, for tests that compare it bit for bit before and after
// a change, its undo and its redo: every number in hexadecimal floating
// point, the nodes in the scene's order, the connections in the order the
// scene lists them, and the active selection.
#pragma once

#include "engine/Selection.h"
#include "geometry/Mesh.h"
#include "scene/Components.h"
#include "scene/CurveShape.h"
#include "scene/Dag.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "scene/SurfaceShape.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace hevra::testing {

inline std::string bits(double d)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

// Points, faces with their edges, edges with their smoothing, uv sets and
// colour sets.
inline std::string describeMesh(const geometry::Mesh& m)
{
    std::ostringstream o;
    o << " mesh";
    for (const HPoint& p : m.points()) o << ' ' << bits(p.x) << ',' << bits(p.y) << ',' << bits(p.z);
    for (int f = 0; f < m.numFaces(); ++f) {
        o << " f" << m.faceOffset(f) << ':';
        for (int k = 0; k < m.faceSize(f); ++k) o << m.faceVertices(f)[k] << '/' << m.faceEdges(f)[k] << ' ';
    }
    for (int e = 0; e < m.numEdges(); ++e)
        o << " e" << m.edge(e).v0 << '-' << m.edge(e).v1 << (m.edge(e).smooth ? 's' : 'h');
    for (int i = 0; i < m.numUVSets(); ++i) {
        const geometry::UVSet& s = m.uvSet(i);
        o << " uv " << s.name;
        for (size_t k = 0; k < s.u.size(); ++k) o << ' ' << bits(s.u[k]) << ',' << bits(s.v[k]);
        for (int id : s.faceVertexUV) o << ' ' << id;
    }
    for (int i = 0; i < m.numColorSets(); ++i) {
        o << " colours " << m.colorSet(i).name << (i == m.currentColorSet() ? '*' : ' ');
        const std::vector<float>& rgba = m.colorSet(i).rgba;
        for (int f = 0; f < m.numFaces(); ++f)
            for (int k = 0; k < m.faceSize(f); ++k) {
                const size_t at = static_cast<size_t>(m.faceOffset(f) + k) * 4;
                for (size_t c = 0; c < 4; ++c)
                    o << (c ? ',' : ' ') << (at + c < rgba.size() ? bits(rgba[at + c]) : "-");
            }
    }
    return o.str();
}

inline std::string describePoints(const std::vector<HPoint>& points)
{
    std::string o;
    for (const HPoint& p : points) o += ' ' + bits(p.x) + ',' + bits(p.y) + ',' + bits(p.z) + ',' + bits(p.w);
    return o;
}

inline std::string describeNumbers(const std::vector<double>& numbers)
{
    std::string o;
    for (double d : numbers) o += ' ' + bits(d);
    return o;
}

// Selected objects and components.
inline std::string describeItems(const std::vector<engine::SelectionItem>& items)
{
    std::string out;
    for (const engine::SelectionItem& item : items) {
        out += " " + engine::selectionItemName(item);
        if (const scene::ComponentRecord* c = scene::componentOf(item.component)) {
            out += "." + std::to_string(static_cast<int>(c->type)) + (c->complete ? "[*" : "[");
            for (int e : c->elements) out += " " + std::to_string(e);
            out += "]";
        }
    }
    return out;
}

// Everything a change could touch, in text: per node its stored inputs
// (outputs hold what evaluation left), strings, arrays, locks, its place in
// the DAG and its shading; a mesh shape's mesh as it is read (through its
// history when its inMesh is connected; then its own mesh too) and its
// vertex offsets; a curve's and a surface's data; a skin cluster's
// influences and the weights of every vertex of its mesh; then the
// connections and the selection (the hilite list is what the view shows,
// not recorded). A new kind of state the edit path changes is printed here
// too, or undo tests that compare dumps pass whatever undo does to it (the
// test EditPath.EveryKindOfChangeIsHeardAndShowsInTheDump keeps a row per
// kind of change).
inline std::string snapshot()
{
    scene::Scene& sc = scene::Scene::active();
    std::vector<std::string> lines;
    for (scene::Node* n : sc.nodes()) {
        std::ostringstream o;
        o << n->name() << ':' << n->type->name;
        for (const scene::Attribute* a : n->type->attributes) {
            if (a->hasChildren() || a->arrayRoot || a->kind == scene::AttrKind::typed || n->type->computed[a->slot])
                continue;
            scene::PlugValue v;
            sc.readStored(n->values(), *n->type, scene::PlugRef{n, a, -1}, v);
            o << ' ' << a->shortName << '=';
            for (double d : v.numbers) o << bits(d) << ',';
            if (v.kind == scene::PlugValue::kMatrix)
                for (int r = 0; r < 4; ++r)
                    for (int k = 0; k < 4; ++k) o << bits(v.matrix[r][k]) << ',';
        }
        for (const scene::TypedValue& t : n->values().typed) {
            o << " \"" << t.str.str() << '"';
            for (unsigned i = 0; i < t.strings.length(); ++i) o << ",\"" << t.strings[i].str() << '"';
        }
        auto array = [&o](const scene::ArrayValue& a) {
            o << " [";
            for (int i : a.indices) o << i << ' ';
            for (double w : a.words) o << bits(w) << ' ';
            o << ']';
        };
        for (const scene::ArrayValue& a : n->values().arrays) array(a);
        for (const auto& [key, a] : n->values().innerArrays)
            if (!a.indices.empty()) {
                o << " inner" << key.first << '/' << key.second;
                array(a);
            }
        auto locked = n->locked();
        std::sort(locked.begin(), locked.end());
        for (auto& [slot, element] : locked) o << " lock" << slot << '/' << element;
        if (scene::isDagNode(n)) {
            scene::DagNode* d = scene::DagNode::of(n);
            o << " visible" << scene::isVisible(n)
              << " parent:" << (scene::dagParent(n) ? scene::dagParent(n)->name() : "");
            o << " sg:" << (d->shadingGroup ? d->shadingGroup->name() : "");
            for (scene::Node* g : d->faceShadingGroups) o << ',' << (g ? g->name() : "");
        }
        if (scene::MeshShapeNode* m = scene::MeshShapeNode::of(n)) {
            o << describeMesh(m->inputConnected() ? m->current() : m->mesh());
            if (m->inputConnected()) o << " own" << describeMesh(m->ownMesh());
            for (size_t v = 0; v < m->tweaks().size(); ++v) {
                const HVector& t = m->tweaks()[v];
                if (t.x != 0.0 || t.y != 0.0 || t.z != 0.0)
                    o << " pt" << v << '=' << bits(t.x) << ',' << bits(t.y) << ',' << bits(t.z);
            }
        }
        if (const scene::CurveShapeNode* c = scene::CurveShapeNode::of(n)) {
            const geometry::NurbsCurve& k = c->curve();
            o << " curve " << k.degree << '/' << k.form << '/' << k.rational << '/' << k.twoD
              << describePoints(k.points) << " knots" << describeNumbers(k.knots);
        }
        if (const scene::SurfaceShapeNode* sf = scene::SurfaceShapeNode::of(n); sf && sf->surface()) {
            const geometry::NurbsSurface& k = *sf->surface();
            o << " surface " << k.numU << 'x' << k.numV << ' ' << k.degreeU << '/' << k.degreeV << ' ' << k.formU
              << '/' << k.formV << '/' << k.rational << describePoints(k.points) << " knots"
              << describeNumbers(k.knotsU) << " /" << describeNumbers(k.knotsV);
        }
        if (scene::SkinClusterNode* skin = scene::SkinClusterNode::of(n)) {
            o << " influences";
            for (size_t i = 0; i < skin->influenceCount(); ++i)
                o << ' ' << (skin->influence(i) ? skin->influence(i)->name() : "");
            std::vector<int> all(static_cast<size_t>(skin->vertexCount()));
            for (size_t v = 0; v < all.size(); ++v) all[v] = static_cast<int>(v);
            std::vector<double> w;
            scene::readWeights(skin, all, w, nullptr);
            o << " weights";
            for (double x : w) o << ' ' << bits(x);
        }
        lines.push_back(o.str());
    }
    for (const scene::Connection& c : sc.connections())
        lines.push_back(sc.plugName(c.src) + " -> " + sc.plugName(c.dst));
    std::string out;
    for (auto& l : lines) out += l + "\n";
    out += "selection:" + describeItems(engine::activeSelection());
    return out;
}

}  // namespace hevra::testing
