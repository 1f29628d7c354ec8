// Spline surface shapes and surface data objects.
#pragma once

#include "geometry/Surface.h"
#include "scene/Dag.h"
#include "scene/DataRecord.h"

#include <memory>

namespace hevra::scene {

// A surface data object: the value of a dataNurbsSurface attribute. The
// surface it holds never changes once shared (a new one is made instead).
class SurfaceDataRecord : public DataRecord {
public:
    SurfaceDataRecord() : DataRecord(HFn::typeNurbsSurfaceData) {}
    explicit SurfaceDataRecord(std::shared_ptr<const geometry::NurbsSurface> s)
        : DataRecord(HFn::typeNurbsSurfaceData), surface(std::move(s))
    {}

    std::shared_ptr<const geometry::NurbsSurface> surface;  // null for an empty data object
};

SurfaceDataRecord* surfaceDataOf(const HObject& object);
HObject makeSurfaceData(std::shared_ptr<const geometry::NurbsSurface> surface);

// A surface shape: owns its surface. In the graph, outSurface gives it as
// stored and worldSurface with its points in world space, as surface data.
// Its read-only attributes degreeU, degreeV, spansU and spansV follow the
// surface after every change made through setSurface().
class SurfaceShapeNode : public DagNode {
public:
    SurfaceShapeNode();
    bool isShape() const override { return true; }
    static void* creator();
    static HStatus initialize();
    static SurfaceShapeNode* of(const Node* node);
    HStatus compute(const HPlug& plug, HDataBlock& block) override;

    // The surface with its points through the shape's world matrix.
    std::shared_ptr<const geometry::NurbsSurface> worldSurface() const;

    const std::shared_ptr<const geometry::NurbsSurface>& surface() const { return m_surface; }

    static HObject aVisibility, aDegreeU, aDegreeV, aSpansU, aSpansV, aOutSurface, aWorldSurface;

private:
    // Written by the edit path and the scene's own files alone
    // (scene/NodeWrites.h).
    friend class NodeWrites;
    // Replaces the surface (prepared for closest-point queries) and brings
    // the read-only attributes up to date.
    void setSurface(geometry::NurbsSurface surface);

    std::shared_ptr<const geometry::NurbsSurface> m_surface;
};

// The surface with every point through the matrix (weights kept).
geometry::NurbsSurface transformed(const geometry::NurbsSurface& surface, const HMatrix& matrix);

}  // namespace hevra::scene
