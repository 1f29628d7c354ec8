// Curve shape nodes: a spline curve under a transform.
#pragma once

#include "geometry/Curve.h"
#include "scene/Dag.h"

namespace hevra::scene {

// A curve shape: owns its curve. Its read-only attributes degree and spans
// follow the curve after every change made through refresh().
class CurveShapeNode : public DagNode {
public:
    bool isShape() const override { return true; }
    static void* creator();
    static HStatus initialize();
    static CurveShapeNode* of(const Node* node);

    void refresh();

    const geometry::NurbsCurve& curve() const { return m_curve; }

    static HObject aVisibility, aDegree, aSpans;

private:
    // Written by the edit path and the scene's own files alone
    // (scene/NodeWrites.h).
    friend class NodeWrites;
    geometry::NurbsCurve m_curve;
};

}  // namespace hevra::scene
