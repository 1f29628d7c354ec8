// Binding a mesh to joints: the cluster, its set and their wiring made
// through the edit path, the weights by distance (scene/SkinBinding.h).
#include "scene/SkinBinding.h"

#include "geometry/Parallel.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/NodeWrites.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace hevra::scene {

namespace {

void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

}  // namespace

bool finitePoint(const HPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void distanceWeights(const HPoint& p, const std::vector<HPoint>& joints, int limit, double* out)
{
    size_t n = joints.size();
    std::vector<double> d(n);
    for (size_t j = 0; j < n; ++j) {
        d[j] = p.distanceTo(joints[j]);
        // The squares of far coordinates overflow; their distance need not.
        if (!std::isfinite(d[j])) d[j] = std::hypot(p.x - joints[j].x, p.y - joints[j].y, p.z - joints[j].z);
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return d[a] < d[b]; });
    size_t keep = limit > 0 ? std::min(n, static_cast<size_t>(limit)) : n;
    std::fill(out, out + n, 0.0);
    if (d[order[0]] < 1e-9) {
        out[order[0]] = 1.0;
        return;
    }
    double sum = 0.0;
    for (size_t k = 0; k < keep; ++k) sum += out[order[k]] = 1.0 / (d[order[k]] * d[order[k]]);
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        // Distances whose squares leave the range of doubles: the same
        // weights from the ratios to the nearest distance (each at most 1).
        sum = 0.0;
        for (size_t k = 0; k < keep; ++k) {
            double r = d[order[0]] / d[order[k]];
            sum += out[order[k]] = r * r;
        }
    }
    for (size_t k = 0; k < keep; ++k) out[order[k]] /= sum;
}

SkinClusterNode* bindSkin(Scene& scene, const std::vector<Node*>& joints, Node* mesh, int maxInfluences,
                          const std::string& name, std::vector<Node*>* made, std::string* error)
{
    Node* shape = meshShapeOf(mesh);
    if (!shape) {
        fail(error, "\"" + (mesh ? mesh->name() : std::string()) + "\" is no mesh to bind.");
        return nullptr;
    }
    if (SkinClusterNode* bound = skinClusterOf(shape)) {
        fail(error, "\"" + shape->name() + "\" is bound already (by \"" + bound->self()->name() + "\").");
        return nullptr;
    }
    if (joints.empty()) {
        fail(error, "Name at least one joint to bind to.");
        return nullptr;
    }
    for (size_t i = 0; i < joints.size(); ++i) {
        if (!JointNode::of(joints[i])) {
            fail(error, "\"" + (joints[i] ? joints[i]->name() : std::string()) + "\" is no joint.");
            return nullptr;
        }
        for (size_t k = 0; k < i; ++k)
            if (joints[k] == joints[i]) {
                fail(error, "The joint \"" + joints[i]->name() + "\" is named twice.");
                return nullptr;
            }
    }

    // Weights come from distances: a joint or a vertex that is not at a
    // finite place would make them all not-a-number.
    std::vector<HPoint> places;
    for (Node* j : joints) {
        HMatrix w = worldMatrix(j);
        places.push_back(HPoint(w[3][0], w[3][1], w[3][2]));
        if (!finitePoint(places.back())) {
            fail(error,
                 "The joint \"" + j->name() + "\" is not at a finite position; its weights cannot be worked out.");
            return nullptr;
        }
    }
    // Each vertex weighed on its own, on the worker threads for a big mesh,
    // into fresh memory faulted in at once; what is refused is the first
    // vertex not at a finite place, else the first too far for weights.
    const geometry::Mesh& m = MeshShapeNode::of(shape)->mesh();
    const HMatrix toWorld = worldMatrix(shape);
    const size_t count = static_cast<size_t>(m.numVertices()), n = joints.size();
    std::vector<double> weights;
    reserveWeightTable(weights, count * n);
    weights.resize(count * n, 0.0);
    size_t notFinite = count, tooFar = count;
    geometry::forPieces(count, 8192, [&](size_t first, size_t last) {
        bool weighing = true;  // till a vertex too far: then the places alone are checked
        for (size_t v = first; v < last; ++v) {
            const HPoint p = m.point(static_cast<int>(v)) * toWorld;
            if (!finitePoint(p)) {
                geometry::lowerTo(notFinite, v);
                return;
            }
            if (!weighing) continue;
            double* w = weights.data() + v * n;
            distanceWeights(p, places, maxInfluences, w);
            if (!std::all_of(w, w + n, [](double x) { return std::isfinite(x); })) {
                geometry::lowerTo(tooFar, v);
                weighing = false;
            }
        }
    });
    if (notFinite < count) {
        fail(error, "The vertex " + shape->name() + ".vtx[" + std::to_string(notFinite) +
                        "] is not at a finite position; its weights cannot be worked out.");
        return nullptr;
    }
    if (tooFar < count) {
        fail(error, "The vertex " + shape->name() + ".vtx[" + std::to_string(tooFar) +
                        "] is too far from the joints for its weights to be worked out.");
        return nullptr;
    }

    // Made through the edit path: inside a command every step is recorded
    // for its undo (and taken back when the command fails).
    Node* skinNode = nullptr;
    Node* setNode = nullptr;
    std::string skinName = name.empty() ? std::string("skinCluster") : name;
    if (!edit::createNode("skinCluster", skinName, &skinNode, error)) return nullptr;
    if (!edit::createNode("objectSet", skinNode->name() + "Set", &setNode, error)) {
        edit::deleteNode(skinNode);
        return nullptr;
    }
    auto undoAll = [&]() {
        edit::deleteNode(setNode);
        edit::deleteNode(skinNode);
    };
    // The walk's wiring: the set feeds the mesh's next object group, the
    // cluster feeds the set.
    std::string ignored;
    int k = 0;
    for (;; ++k) {
        PlugRef probe;
        if (!scene.findPlug(shape, "instObjGroups[0].objectGroups[" + std::to_string(k) + "].objectGroupColor", &probe,
                            &ignored) ||
            !scene.incoming(probe))
            break;
    }
    PlugRef color, from, usedBy, message;
    if (!scene.findPlug(shape, "instObjGroups[0].objectGroups[" + std::to_string(k) + "].objectGroupColor", &color,
                        error) ||
        !scene.findPlug(setNode, "memberColor", &from, error) || !edit::connect(from, color, error) ||
        !scene.findPlug(setNode, "usedBy[0]", &usedBy, error) ||
        !scene.findPlug(skinNode, "message", &message, error) || !edit::connect(message, usedBy, error)) {
        undoAll();
        return nullptr;
    }
    PlugRef limit;
    if (maxInfluences > 0 && scene.findPlug(skinNode, "maxInfluences", &limit)) {
        double v = maxInfluences;
        edit::setNumbers(limit, &v, 1);
    }

    SkinClusterNode* skin = SkinClusterNode::of(skinNode);
    NodeWrites::bind(*skin, shape, setNode, joints);
    NodeWrites::weights(*skin) = std::move(weights);
    if (made) *made = {skinNode, setNode};
    return skin;
}

}  // namespace hevra::scene
