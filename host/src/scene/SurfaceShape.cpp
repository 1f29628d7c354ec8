/*
 * Keeps a spline surface on a shape node and gives it to the graph as surface data objects. The
 * shape holds its surface behind a shared pointer to a const surface. setSurface prepares a new
 * surface, swaps the pointer and writes the four read-only count attributes through the edit path;
 * because those attributes affect outSurface and worldSurface, that write is what marks readers of
 * the surface dirty. compute wraps the stored surface, or a copy moved by the shape's world
 * matrix, in a new data object on each read. transformed moves only the x, y and z of each control
 * point.
 */
#include "scene/SurfaceShape.h"

#include "scene/Edit.h"
#include "scene/BuiltinNodes.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HPlug.h>

namespace hevra::scene {

SurfaceDataRecord* surfaceDataOf(const HObject& object)
{
    DataRecord* d = dataOf(object);
    // Null data and data of any other type both give null, so callers test the result instead of
    // the type.
    return d && d->type == HFn::typeNurbsSurfaceData ? static_cast<SurfaceDataRecord*>(d) : nullptr;
}

HObject makeSurfaceData(std::shared_ptr<const geometry::NurbsSurface> surface)
{
    return HObject(std::make_shared<SurfaceDataRecord>(std::move(surface)));
}

geometry::NurbsSurface transformed(const geometry::NurbsSurface& surface, const HMatrix& matrix)
{
    geometry::NurbsSurface out = surface;
    for (HPoint& p : out.points) {
        // The weight is read before the point is rebuilt from x, y and z alone and put back after,
        // so rational weights pass through and only the position moves.
        const double w = p.w;
        p = HPoint(p.x, p.y, p.z) * matrix;
        p.w = w;
    }
    // The points moved, so the surface is prepared again before it is returned.
    out.prepare();
    return out;
}

HObject SurfaceShapeNode::aVisibility, SurfaceShapeNode::aDegreeU, SurfaceShapeNode::aDegreeV,
    SurfaceShapeNode::aSpansU, SurfaceShapeNode::aSpansV, SurfaceShapeNode::aOutSurface,
    SurfaceShapeNode::aWorldSurface;

// Starting from an empty surface keeps m_surface non-null, which worldSurface and compute
// dereference without a check.
SurfaceShapeNode::SurfaceShapeNode() : m_surface(std::make_shared<geometry::NurbsSurface>()) {}

void* SurfaceShapeNode::creator()
{
    return new SurfaceShapeNode;
}

SurfaceShapeNode* SurfaceShapeNode::of(const Node* node)
{
    // A null node, a dead node and a node whose implementation is another class all give null.
    return node && !node->dead ? dynamic_cast<SurfaceShapeNode*>(node->impl) : nullptr;
}

HStatus SurfaceShapeNode::initialize()
{
    HFnNumericAttribute n;
    aVisibility = n.create("visibility", "v", HNumericTypes::numericBoolean, 1.0);
    n.setKeyable(true);
    // Each counter is an int that is neither writable nor storable, so only setSurface gives it a
    // value and it is not saved with the scene.
    auto readOnly = [&](const char* name, const char* brief) {
        HObject a = n.create(name, brief, HNumericTypes::numericInt, 0.0);
        n.setWritable(false);
        n.setStorable(false);
        return a;
    };
    aDegreeU = readOnly("degreeU", "du");
    aDegreeV = readOnly("degreeV", "dv");
    aSpansU = readOnly("spansU", "su");
    aSpansV = readOnly("spansV", "sv");
    HFnTypedAttribute t;
    aOutSurface = t.create("outSurface", "os", HFnData::dataNurbsSurface);
    t.setWritable(false);
    t.setStorable(false);
    aWorldSurface = t.create("worldSurface", "ws", HFnData::dataNurbsSurface);
    t.setWritable(false);
    t.setStorable(false);
    attributeOf(aWorldSurface)->worldSpace = true;
    HStatus st = addAttributes({aVisibility, aDegreeU, aDegreeV, aSpansU, aSpansV, aOutSurface, aWorldSurface});
    if (!st) return st;
    // Every change of the surface rewrites these (setSurface), which marks
    // what reads the surface dirty.
    for (const HObject& from : {aDegreeU, aDegreeV, aSpansU, aSpansV})
        for (const HObject& to : {aOutSurface, aWorldSurface}) attributeAffects(from, to);
    return HStatus::statusSuccess;
}

HStatus SurfaceShapeNode::compute(const HPlug& plug, HDataBlock& block)
{
    // Not marked clean: transforms above move the surface, so every read
    // gives it as it is now.
    if (plug == aOutSurface) return block.outputValue(aOutSurface).setHObject(makeSurfaceData(m_surface));
    if (plug == aWorldSurface) return block.outputValue(aWorldSurface).setHObject(makeSurfaceData(worldSurface()));
    return HStatus::statusUnknownParameter;
}

std::shared_ptr<const geometry::NurbsSurface> SurfaceShapeNode::worldSurface() const
{
    Node* n = self();
    // With no node or no points, the stored pointer itself is returned and nothing is copied.
    if (!n || m_surface->points.empty()) return m_surface;
    // Otherwise every call builds a new surface from the world matrix as it is at that moment.
    return std::make_shared<geometry::NurbsSurface>(transformed(*m_surface, worldMatrix(n)));
}

void SurfaceShapeNode::setSurface(geometry::NurbsSurface s)
{
    // Prepared before it is shared, because a shared surface is never changed afterwards.
    s.prepare();
    m_surface = std::make_shared<const geometry::NurbsSurface>(std::move(s));
    Node* n = self();
    // A shape that is not yet in a scene still takes the surface, but its count attributes are not
    // written.
    if (!n) return;
    // An empty surface reports zero for all four counts instead of the degrees stored in it.
    const bool empty = m_surface->points.empty();
    edit::setDerived(n, "degreeU", {double(empty ? 0 : m_surface->degreeU)});
    edit::setDerived(n, "degreeV", {double(empty ? 0 : m_surface->degreeV)});
    edit::setDerived(n, "spansU", {double(empty ? 0 : m_surface->spansU())});
    edit::setDerived(n, "spansV", {double(empty ? 0 : m_surface->spansV())});
}

}  // namespace hevra::scene
