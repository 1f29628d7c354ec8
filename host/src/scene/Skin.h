// Skinning: joints, object sets and skin clusters.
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
    // Whether the joint of influence i has lockInfluenceWeights 1.
    bool influenceLocked(size_t i) const;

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

// Binds a mesh (shape or transform) to joints: makes the set and the skin
// cluster named `name` (a default name when empty), wires them and weighs
// each vertex by its distance to each joint, at most `maxInfluences`
// nearest joints per vertex (all when 0 or less). Fails, making nothing, on
// a mesh that is bound already, a node that is no mesh, no joints, a joint
// named twice or a node that is no joint. `made` receives the new nodes.
SkinClusterNode* bindSkin(Scene& scene, const std::vector<Node*>& joints, Node* mesh, int maxInfluences,
                          const std::string& name, std::vector<Node*>* made, std::string* error);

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

// Whether a skin cluster exists (held by the scene or an undo record):
// history then says where the vertices of its outputs come from.
bool skinClustersExist();

// Skin weights through history. A skinned mesh shape whose inMesh is
// connected shows what its history evaluates to; each time it takes a new
// mesh from there, the weight table follows: kept vertices keep their rows,
// a vertex the history made from others mixes their rows as its position
// mixes theirs (normalised with locked influences kept, while the cluster
// normalises), a vertex at the very place of one before takes its row, and
// the others, whose sources the history does not say, are weighted as a
// bind weighs (by distance to the joints, at most maxInfluences each), with
// one warning naming the mesh. Written through the path's own weight
// operation.
//
// Evaluates the input of every skinned mesh shape with history, so that its
// table follows within the command that changed the history, recorded with
// it. After an undo, a redo or a failure taken back (`replayed`), the
// records put the tables back: the meshes are evaluated and the tables left
// as they are.
void settleSkinnedHistory(bool replayed);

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

namespace hevra::scene {

// A grid of sx x sy quads in the xy plane, centred on the origin, vertices
// row by row from the bottom left ((sx + 1) * (sy + 1) of them): a transform
// `name` (a default when empty) above the mesh shape name + "Shape". Gives
// the transform, or null with `error` set.
Node* createGrid(Scene& scene, const std::string& name, int sx, int sy, double width, double height,
                 std::string* error);

// A skinned grid for tests and benchmarks: a grid of `columns` x `rows`
// quads bound to `influences` joints in a chain up the y axis (root at the
// bottom, the others children of the one before). `weights`, when given,
// are written as they are (vertices x influences, vertex-major); otherwise
// the binding's distance weights stay. normalizeWeights is set to
// `normalizeWeights` afterwards (0 by default, so that given weights stay
// unnormalised).
struct SkinnedGridSettings {
    std::string name = "grid";
    int columns = 4, rows = 4;
    int influences = 3;
    int maxInfluences = 0;  // 0: every joint weighs each vertex at binding
    std::vector<double> weights;
    int normalizeWeights = 0;
};

struct SkinnedGrid {
    Node* transform = nullptr;
    Node* shape = nullptr;
    SkinClusterNode* skin = nullptr;
    std::vector<Node*> joints;
    int vertexCount = 0;
};

bool makeSkinnedGrid(Scene& scene, const SkinnedGridSettings& setup, SkinnedGrid& out, std::string* error);

}  // namespace hevra::scene
