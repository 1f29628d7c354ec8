/*
 * Defines the curve shape node type. It registers visibility plus the read-only, unstored
 * attributes degree and spans. refresh writes values derived from the owned curve into those two
 * attributes through edit::setDerived.
 */
#include "scene/CurveShape.h"

#include "scene/Edit.h"
#include "scene/BuiltinNodes.h"

#include <hevra/HFnNumericAttribute.h>

namespace hevra::scene {

HObject CurveShapeNode::aVisibility, CurveShapeNode::aDegree, CurveShapeNode::aSpans;

void* CurveShapeNode::creator()
{
    return new CurveShapeNode;
}

// Null for a null, dead or non-curve node.
CurveShapeNode* CurveShapeNode::of(const Node* node)
{
    return node && !node->dead ? dynamic_cast<CurveShapeNode*>(node->impl) : nullptr;
}

HStatus CurveShapeNode::initialize()
{
    HFnNumericAttribute n;
    aVisibility = n.create("visibility", "v", HNumericTypes::numericBoolean, 1.0);
    n.setKeyable(true);
    aDegree = n.create("degree", "d", HNumericTypes::numericInt, 1.0);
    // The setters act on the attribute most recently created by n, which here is degree.
    n.setWritable(false);
    n.setStorable(false);
    aSpans = n.create("spans", "sp", HNumericTypes::numericInt, 0.0);
    n.setWritable(false);
    n.setStorable(false);
    for (const HObject& a : {aVisibility, aDegree, aSpans}) {
        HStatus st = HPxNode::addAttribute(a);
        if (!st) return st;
    }
    return HStatus::statusSuccess;
}

void CurveShapeNode::refresh()
{
    Node* n = self();
    if (!n) return;
    // spans is the point count minus the degree. For example, 4 points of degree 3 give 1 span,
    // and no points give 0.
    const int spans = m_curve.points.empty() ? 0 : static_cast<int>(m_curve.points.size()) - m_curve.degree;
    edit::setDerived(n, "degree", {double(m_curve.degree)});
    edit::setDerived(n, "spans", {double(spans)});
}

}  // namespace hevra::scene
