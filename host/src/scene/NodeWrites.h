// The data nodes keep, to write: a node's name, values and locks, shapes'
// geometry (a mesh shape's mesh and tweaks, a curve shape's curve, a
// surface shape's surface) and a skin cluster's influences and weights. For
// the edit path (scene/Edit*.cpp) and the scene's own files (host/src/scene/,
// its unit tests included): everything else reads them through the nodes'
// const readers and changes them through the path's operations
// (scene/Edit.h), which record the inverse and post a notice. The writers
// return the data itself, so that evaluation and the path's steps work on it
// as fast as on a public member. The test hevra.layers fails when any other
// file includes this.
#pragma once

#include "scene/CurveShape.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/Skin.h"
#include "scene/SurfaceShape.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hevra::scene {

class NodeWrites {
public:
    static std::string& name(Node& node) { return node.m_name; }
    static ValueStore& values(Node& node) { return node.m_values; }
    static std::vector<std::pair<int, int>>& locked(Node& node) { return node.m_locked; }

    // The shape's own mesh to change in place: copied first while others
    // hold it (an intermediate shape, an undo step).
    static geometry::Mesh& writableMesh(MeshShapeNode& shape) { return shape.writableMesh(); }
    // The mesh the shape shows, for the SDK's writers (MeshShapeNode).
    static geometry::Mesh& writableShown(MeshShapeNode& shape) { return shape.writableShown(); }
    // The pointer to its own mesh, to share it or put another in its place.
    static std::shared_ptr<geometry::Mesh>& mesh(MeshShapeNode& shape) { return shape.m_mesh; }
    static std::vector<HVector>& tweaks(MeshShapeNode& shape) { return shape.m_tweaks; }
    static geometry::NurbsCurve& curve(CurveShapeNode& shape) { return shape.m_curve; }
    // A new surface, prepared for closest-point queries, with the shape's
    // read-only attributes brought up to date.
    static void setSurface(SurfaceShapeNode& shape, geometry::NurbsSurface surface)
    {
        shape.setSurface(std::move(surface));
    }
    // The binding of a new cluster: its shape, set and influences, once.
    static void bind(SkinClusterNode& cluster, Node* shape, Node* set, const std::vector<Node*>& joints)
    {
        cluster.bind(shape, set, joints);
    }
    static std::vector<double>& weights(SkinClusterNode& cluster) { return cluster.m_weights; }
};

}  // namespace hevra::scene
