// Function set of skin clusters: the influences of one mesh and a weight per
// vertex and influence.
//
// Weights pass vertex-major: for the vertices of a component, in the
// component's order, one weight per influence (or per influence given).
// A null or complete component stands for every vertex of the mesh.
//
// A write with `normalize` (while the cluster's normalizeWeights is not 0)
// normalises each vertex it writes: written influences keep their values,
// unwritten ones whose joint has lockInfluenceWeights 1 keep theirs, the
// others are scaled by one factor to make the sum 1 (they become 0 when
// written plus locked reach 1, and stay when they sum to 0). No weight is
// ever negative. A write fails, writing nothing, on an influence index out
// of range, a length mismatch, a shape the cluster does not deform, an
// element outside the mesh or a value that is not finite.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HDagPath.h>
#include <hevra/HFnDependencyNode.h>

class HEVRA_API HFnSkinCluster : public HFnDependencyNode {
public:
    HFnSkinCluster() = default;
    explicit HFnSkinCluster(const HObject& node, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;

    // The influences (joints) in the cluster's order; returns their number.
    unsigned int influenceObjects(HDagPathArray& paths, HStatus* ReturnStatus = nullptr) const;
    // The index of an influence, or a failure when it is none.
    unsigned int indexForInfluenceObject(const HDagPath& influence, HStatus* ReturnStatus = nullptr) const;
    // The shape the cluster deforms.
    HStatus getPathAtIndex(unsigned int index, HDagPath& path) const;

    // Every influence's weight of the component's vertices; `influenceCount`
    // receives the number of influences.
    HStatus getWeights(const HDagPath& shape, const HObject& components, HDoubleArray& weights,
                       unsigned int& influenceCount) const;
    // One influence's weight of the component's vertices.
    HStatus getWeights(const HDagPath& shape, const HObject& components, unsigned int influenceIndex,
                       HDoubleArray& weights) const;

    // One influence set to one value on every vertex of the component.
    HStatus setWeights(const HDagPath& shape, const HObject& components, unsigned int influenceIndex, double value,
                       bool normalize = true, HDoubleArray* oldValues = nullptr);
    // The influences given, with values vertex-major (vertices x influences).
    // `oldValues` receives every influence's weight of each vertex before
    // the write.
    HStatus setWeights(const HDagPath& shape, const HObject& components, const HIntArray& influenceIndices,
                       const HDoubleArray& values, bool normalize = true, HDoubleArray* oldValues = nullptr);
};
