// The weights a write overwrites, kept for its undo. Written back, every
// influence of every vertex is set, so only the weights other than 0 are
// kept (a vertex has a few influences of the many its skinCluster has): the
// vertices get every influence as it was, whatever the write did. Read and
// written back in slices of a thousand vertices, so that no copy of a big
// shape's weights is ever made at once.
#pragma once

#include "bigblocks/BigBlocks.h"

#include <hevra/HDagPath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// A list of vertices, shared by a write and the weights kept for it.
using VertexList = std::shared_ptr<const std::vector<int>>;

class KeptWeights {
public:
    // Each vertex's weights as read (every influence of the skinCluster),
    // by its place in the vertex list.
    using Visit = std::function<void(size_t place, const double* weights)>;

    // Reads and keeps the weights of `vertices` of shape number `shape`
    // (its path and skinCluster given). False when the host cannot read
    // them.
    HStatus read(int shape, const HObject& skinCluster, const HDagPath& path, VertexList vertices,
                 const Visit& visit = Visit());
    // Writes every influence of every vertex back as it was, without
    // normalising.
    HStatus writeBack(const HObject& skinCluster, const HDagPath& path) const;

    int shape() const { return m_shape; }
    unsigned int influenceCount() const { return m_influenceCount; }
    const std::vector<int>& vertices() const { return *m_vertices; }
    // The sum of the weights of the vertex at `place`.
    double sum(size_t place) const;

private:
    // The weights of vertices `first` .. `first + count - 1`, every influence.
    void expand(size_t first, size_t count, std::vector<double>& weights) const;

    template <typename T>
    using Big = std::vector<T, bigblocks::Allocator<T>>;

    int m_shape = -1;
    unsigned int m_influenceCount = 0;
    VertexList m_vertices = std::make_shared<const std::vector<int>>();
    // Per vertex its entries from m_start[place] to m_start[place + 1]:
    // influence and value.
    std::vector<quint32> m_start;
    Big<quint16> m_influences;
    Big<quint32> m_wideInfluences;  // in place of m_influences past 65,536 influences
    Big<double> m_values;
};
