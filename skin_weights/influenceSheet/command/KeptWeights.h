// The weights a write overwrites, kept for its undo: of each vertex the
// influences the write can change, with their values. A normalised write
// changes the influences it writes and scales the others; a weight of 0
// stays 0, so only the written influences and those above 0 are kept (all
// of them when every influence is written, or for a smoothing, which can
// give any influence a weight). Written back, the others are 0: the
// vertices get every influence as it was. Read and written back in slices
// of a few thousand vertices, so that no copy of a big shape's weights is
// ever made at once.
#pragma once

#include "table/BigBlocks.h"

#include <hevra/HDagPath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>

#include <QtGlobal>

#include <functional>
#include <vector>

class KeptWeights {
public:
    // Each vertex's weights as read (every influence of the skinCluster),
    // by its place in the vertex list.
    using Visit = std::function<void(size_t place, const double* weights)>;

    // Reads the weights of `vertices` of shape number `shape` (its path and
    // skinCluster given), keeping those of influences marked in `always`
    // (none marked: the skinCluster's count is taken, every one kept) and
    // those above 0. False when the host cannot read them.
    HStatus read(int shape, const HObject& skinCluster, const HDagPath& path, const std::vector<int>& vertices,
                 const std::vector<char>& always, const Visit& visit = Visit());
    // Writes every influence of every vertex back as it was, without
    // normalising.
    HStatus writeBack(const HObject& skinCluster, const HDagPath& path) const;

    int shape() const { return m_shape; }
    unsigned int influenceCount() const { return m_influenceCount; }
    const std::vector<int>& vertices() const { return m_vertices; }
    // The sum of the weights of the vertex at `place`.
    double sum(size_t place) const;

private:
    // The weights of vertices `first` .. `first + count - 1`, every influence.
    void expand(size_t first, size_t count, std::vector<double>& weights) const;

    int m_shape = -1;
    unsigned int m_influenceCount = 0;
    std::vector<int> m_vertices;
    // Whole rows (every influence of every vertex), or per vertex its
    // entries from m_start[place] to m_start[place + 1]: influence, value.
    bool m_whole = false;
    std::vector<quint32> m_start;
    std::vector<int, weighttable::BigBlockAllocator<int>> m_influences;
    std::vector<double, weighttable::BigBlockAllocator<double>> m_values;
};
