// Grids for tests and benchmarks, made through the edit path (recorded
// when a record is current, as a command's): a grid mesh, and a grid bound
// to a chain of joints.
#pragma once

#include "geometry/Primitives.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/SkinBinding.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace hevra::testing {

// A transform `name` (a default when empty) above the mesh shape name +
// "Shape" holding geometry::makeGrid(width, height, sx, sy). Gives the
// transform, or null with `error` set.
inline scene::Node* makeGrid(const std::string& name, int sx, int sy, double width, double height,
                             std::string* error)
{
    scene::Node *transform = nullptr, *shape = nullptr;
    if (!scene::edit::createDagNode("transform", nullptr, name.empty() ? std::string("grid") : name, &transform,
                                    error))
        return nullptr;
    scene::edit::ShapeGeometry geometry;
    geometry.mesh = std::make_shared<geometry::Mesh>(geometry::makeGrid(width, height, sx, sy));
    if (!scene::edit::createDagNode("mesh", transform, transform->name() + "Shape", &shape, error,
                                    std::move(geometry))) {
        scene::edit::deleteNode(transform);
        return nullptr;
    }
    return transform;
}

// A grid of `columns` x `rows` quads (one unit each) bound to `influences`
// joints in a chain up the y axis (root at the bottom, the others children
// of the one before). `weights`, when given, are written as they are
// (vertices x influences, vertex-major); otherwise the binding's distance
// weights stay. normalizeWeights is set to `normalizeWeights` afterwards (0
// by default, so that given weights stay unnormalised).
struct SkinnedGridSettings {
    std::string name = "grid";
    int columns = 4, rows = 4;
    int influences = 3;
    int maxInfluences = 0;  // 0: every joint weighs each vertex at binding
    std::vector<double> weights;
    int normalizeWeights = 0;
};

struct SkinnedGrid {
    scene::Node* transform = nullptr;
    scene::Node* shape = nullptr;
    scene::SkinClusterNode* skin = nullptr;
    std::vector<scene::Node*> joints;
    int vertexCount = 0;
};

inline bool makeSkinnedGrid(scene::Scene& sc, const SkinnedGridSettings& setup, SkinnedGrid& out,
                            std::string* error)
{
    out = SkinnedGrid{};
    if (setup.influences < 1) {
        if (error) *error = "A skinned grid needs at least one joint.";
        return false;
    }
    const double height = setup.rows;
    scene::Node* transform = makeGrid(setup.name, setup.columns, setup.rows, setup.columns, height, error);
    if (!transform) return false;
    std::vector<scene::Node*> joints;
    scene::Node* parent = nullptr;
    for (int i = 0; i < setup.influences; ++i) {
        scene::Node* j = nullptr;
        if (!scene::edit::createDagNode("joint", parent, transform->name() + "Joint" + std::to_string(i + 1), &j,
                                        error)) {
            scene::edit::deleteNode(transform);
            if (!joints.empty()) scene::edit::deleteNode(joints.front());
            return false;
        }
        double y = i == 0 ? -height / 2 : height / std::max(1, setup.influences - 1);
        if (setup.influences == 1) y = 0.0;
        scene::writeNumbers(j, "translate", {0.0, y, 0.0});
        joints.push_back(j);
        parent = j;
    }
    scene::SkinClusterNode* skin =
        scene::bindSkin(sc, joints, transform, setup.maxInfluences, transform->name() + "Skin", nullptr, error);
    if (!skin) {
        scene::edit::deleteNode(transform);
        scene::edit::deleteNode(joints.front());
        return false;
    }
    out.transform = transform;
    out.shape = skin->shape();
    out.skin = skin;
    out.joints = joints;
    out.vertexCount = skin->vertexCount();
    if (!setup.weights.empty()) {
        std::vector<int> vertices(static_cast<size_t>(out.vertexCount)), all(joints.size());
        for (size_t v = 0; v < vertices.size(); ++v) vertices[v] = static_cast<int>(v);
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
        if (!scene::edit::writeWeights(skin->self(), vertices, all, setup.weights.data(), setup.weights.size(),
                                       false, nullptr, error))
            return false;
    }
    scene::writeNumbers(skin->self(), "normalizeWeights", {double(setup.normalizeWeights)});
    return true;
}

}  // namespace hevra::testing
