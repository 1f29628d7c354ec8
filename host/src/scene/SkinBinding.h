// Binding a mesh to joints (scene/Skin.h says how a cluster is kept and
// wired).
#pragma once

#include "scene/Skin.h"

#include <hevra/HMath.h>

#include <string>
#include <vector>

namespace hevra::scene {

// Binds a mesh (shape or transform) to joints: makes the set and the skin
// cluster named `name` (a default name when empty), wires them and weighs
// each vertex by its distance to each joint, at most `maxInfluences`
// nearest joints per vertex (all when 0 or less). Fails, making nothing, on
// a mesh that is bound already, a node that is no mesh, no joints, a joint
// named twice or a node that is no joint. `made` receives the new nodes.
SkinClusterNode* bindSkin(Scene& scene, const std::vector<Node*>& joints, Node* mesh, int maxInfluences,
                          const std::string& name, std::vector<Node*>* made, std::string* error);

// The weights a binding gives a point (world space) from its distances to
// the joints' places: the nearest `limit` joints (all when 0 or less), each
// by the inverse square of its distance, summing to 1; a point at a joint
// takes that joint alone. `out` receives one weight per joint.
void distanceWeights(const HPoint& point, const std::vector<HPoint>& joints, int limit, double* out);

// Whether each coordinate is finite.
bool finitePoint(const HPoint& point);

}  // namespace hevra::scene
