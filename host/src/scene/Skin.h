// Skinning: joints, object sets and skin clusters with their weights.
//
// Skinning is four files: scene/Skin.cpp (joints and sets),
// scene/SkinCluster.cpp (the cluster, the index that finds clusters, the
// weights: reading, writing, normalising, smoothing), scene/SkinBinding.h
// (binding a mesh to joints) and scene/SkinFollowing.h (the weights
// following their mesh through its edits and its history).
//
// A skin cluster deforms one mesh shape by an ordered list of influences
// (joints) with one weight per vertex and influence, kept vertex-major.
// Binding wires the scene through real plugs so that a walk over them finds
// the cluster from the mesh:
//
//   mesh.instObjGroups[0].objectGroups[k].objectGroupColor  <-  set.memberColor
//   set.usedBy[0]                                            <-  skinCluster.message
//
// Normalisation of one vertex (a write with normalisation while the
// cluster's normalizeWeights is not 0): written influences keep their
// values, unwritten ones whose joint has lockInfluenceWeights 1 keep theirs,
// the others are scaled by one factor so that the sum is 1; they become 0
// when written plus locked reach 1, and stay when they sum to 0. No weight
// is ever negative.
#pragma once

#include "scene/Dag.h"

#include <hevra/HMath.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hevra::scene {

class JointNode : public TransformNode {
public:
    JointNode();
    static void* creator();
    static HStatus initialize();
    HStatus compute(const HPlug& plug, HDataBlock& block) override;
    static JointNode* of(const Node* node);

    int colorIndex = 0;  // makes its dormant colour its own

    static TransformAttributes attributes;
    static HObject aLockInfluenceWeights;
};

// The colour a DAG node is drawn in when not selected: distinct per joint,
// grey for other nodes.
HColor dormantColorOf(const Node* node);

class ObjectSetNode : public BuiltinNode {
public:
    static void* creator();
    static HStatus initialize();

    static HObject aMemberColor, aUsedBy;
};

class SkinClusterNode : public BuiltinNode {
public:
    SkinClusterNode();
    ~SkinClusterNode() override;
    static void* creator();
    static HStatus initialize();
    static SkinClusterNode* of(const Node* node);

    // The mesh shape it deforms, its influences in order and the set that
    // holds the mesh (null when gone), all set once by the binding.
    Node* shape() const;
    Node* set() const;
    Node* influence(size_t i) const;
    size_t influenceCount() const { return m_influences.size(); }
    int vertexCount() const;
    bool normalizing() const;
    int maxInfluences() const;
    // Whether the joint of influence i has lockInfluenceWeights 1; the same
    // for every influence (1: locked).
    bool influenceLocked(size_t i) const;
    std::vector<char> lockedInfluences() const;

    const std::vector<std::weak_ptr<Node>>& influences() const { return m_influences; }
    // Vertex-major: weights()[v * influenceCount() + i].
    const std::vector<double>& weights() const { return m_weights; }

    static HObject aMessage, aNormalizeWeights, aMaxInfluences, aLockVertex;

private:
    // Written by the edit path and the scene's own files alone
    // (scene/NodeWrites.h).
    friend class NodeWrites;
    friend class ClusterIndex;
    // Sets the shape, the set and the influences, once, and enters the
    // cluster in the index that skinClusterOf and bindingHolds read.
    void bind(Node* shape, Node* set, const std::vector<Node*>& joints);

    std::weak_ptr<Node> m_shape, m_set;
    std::vector<std::weak_ptr<Node>> m_influences;
    std::vector<double> m_weights;
    // The index's own (scene/Skin.cpp): the place in the list of clusters
    // present in a scene, and the nodes it is entered under as binding them.
    size_t m_presentAt = SIZE_MAX;
    std::vector<const Node*> m_boundNodes;
};

// The mesh shape a skinning command means by a node: the node itself, or
// the one mesh shape below a transform; null otherwise.
Node* meshShapeOf(const Node* shapeOrTransform);
// The skin cluster that deforms a mesh shape (or the one mesh below a
// transform), or null.
SkinClusterNode* skinClusterOf(const Node* shapeOrTransform);
// Every skin cluster of the scene in creation order.
std::vector<SkinClusterNode*> skinClusters(const Scene& scene);

// Whether deleting the node (or a node below it) is refused because a skin
// cluster binds it (its mesh or one of its joints); says why in `error`.
bool bindingHolds(const Node* node, std::string* error);

// These three read an index kept as clusters are made, bound, taken out,
// put back and destroyed (not a walk over the scene's nodes): each costs
// what it returns, or what binds the node asked about, whatever the number
// of nodes in the scene.

// Weight access. `vertices` are vertex indices of the cluster's mesh, in
// order; `influences` indices into its influence list. Reading gives every
// influence of each vertex, vertex-major.
bool readWeights(const SkinClusterNode* skin, const std::vector<int>& vertices, std::vector<double>& out,
                 std::string* error);
// Writes `values` (vertices x influences, vertex-major) and, with
// `normalize` while normalizeWeights is not 0, normalises each vertex.
// `old` receives the weights of every influence of each vertex before the
// write. Fails, writing nothing, on an influence index out of range, a
// length mismatch, a vertex outside the mesh or a value that is not finite.
bool writeWeights(SkinClusterNode* skin, const std::vector<int>& vertices, const std::vector<int>& influences,
                  const double* values, size_t valueCount, bool normalize, std::vector<double>* old,
                  std::string* error);

// Normalises one vertex's weights (see above); `written` and `locked` mark
// influences, one entry per influence.
void normalizeVertex(double* weights, size_t count, const std::vector<char>& written, const std::vector<char>& locked);

// Makes `table` (empty) room for a weight table of `size` values and a
// quarter more, in fresh memory faulted in at once: history that makes a
// few vertices at a time grows the table in place, not copying it whole at
// each step (memory never written is not taken).
void reserveWeightTable(std::vector<double>& table, size_t size);

// Keeps the `limit` largest of one vertex's weights: the other unlocked
// ones become 0 (`locked`, one entry per influence, keeps those whatever
// their place); gives whether any became 0. `order` is room to work in.
bool dropBeyondLimit(double* weights, size_t count, size_t limit, const std::vector<char>& locked,
                     std::vector<size_t>& order);

// Whether a skin cluster exists (held by the scene or an undo record):
// history then says where the vertices of its outputs come from.
bool skinClustersExist();

// Edge neighbours of each vertex of the cluster's mesh.
std::vector<std::vector<int>> vertexNeighbours(const SkinClusterNode* skin);

// Smooths the vertices: per iteration each takes the mean weights of itself
// and its edge neighbours (as they were before the iteration); locked joints
// keep their weight, the others are scaled to make the sum 1. Stops when the
// largest change is below `maxChange` or after `iterations`. With
// `keepMaxInfluences` the cluster's maximum of largest weights is kept
// afterwards (the others set to 0, the kept unlocked ones renormalised).
// Both smoothings leave vertices outside the mesh alone; the vertices a mesh
// gained since the binding weigh 0 until smoothed or written (their rows
// are added to the table first).
void smoothWeights(SkinClusterNode* skin, const std::vector<int>& vertices, double maxChange, int iterations,
                   bool keepMaxInfluences);

// One smoothing stroke of one influence: its weight at each vertex moves
// toward the mean of its edge neighbours by `opacity` (0..1), then the
// vertex is normalised with that influence written.
void smoothInfluence(SkinClusterNode* skin, const std::vector<int>& vertices, size_t influence, double opacity);

}  // namespace hevra::scene
