/*
 * Keeps a sparse copy of some vertices' skinCluster weights so that they can be written back
 * later. read fetches the weights in slices of weighttable::kVerticesAtOnce vertices and stores
 * only the entries other than 0, each as an influence index and a value. Each vertex's entries run
 * from m_start[place] to m_start[place + 1]. expand rebuilds full rows from these entries, which
 * writeBack sends to the host one slice at a time, and sum totals a single vertex. read must run
 * before the other members, since they index m_start and m_vertices as read left them.
 */
#include "KeptWeights.h"

#include "VertexComponent.h"
#include "table/WeightSource.h"

#include <hevra/HArrays.h>
#include <hevra/HFnSkinCluster.h>

#include <algorithm>

HStatus KeptWeights::read(int shape, const HObject& skinCluster, const HDagPath& path, VertexList list,
                          const Visit& visit)
{
    // A redo keeps the weights again: the room of the first keeping is
    // used again, already mapped.
    m_shape = shape;
    m_influenceCount = 0;
    m_start.clear();
    m_influences.clear();
    m_wideInfluences.clear();
    m_values.clear();
    // A null list is kept as an empty one: the loop then never runs and m_start holds the single
    // offset 0.
    m_vertices = list ? std::move(list) : std::make_shared<const std::vector<int>>();
    const std::vector<int>& vertices = *m_vertices;
    m_start.reserve(vertices.size() + 1);
    HFnSkinCluster fn(skinCluster);
    HDoubleArray slice;
    bool wide = false;
    for (size_t first = 0; first < vertices.size(); first += weighttable::kVerticesAtOnce) {
        const size_t count = std::min(weighttable::kVerticesAtOnce, vertices.size() - first);
        unsigned int n = 0;
        // Each slice comes back vertex-major, n values a vertex, n being the skinCluster's
        // influence count.
        HStatus st = fn.getWeights(path, vertexComponent(vertices.data() + first, count), slice, n);
        if (!st) return st;
        // Every slice must hold count × n values and give the same n as the first slice, or the
        // place-by-influence layout below breaks.
        if (slice.length() != count * n || (first > 0 && n != m_influenceCount)) return HStatus::statusInvalidParameter;
        if (first == 0) {
            m_influenceCount = n;
            // With n = 65,536 the largest index is 65,535, which still fits a quint16; only from n
            // = 65,537 do the indices go to the 32-bit array.
            wide = n > 65536;
        } else if (first == weighttable::kVerticesAtOnce) {
            // As many entries a vertex as the first slice had, and some:
            // pages of the room left over are never touched.
            const size_t room = vertices.size() * (m_values.size() / first + 1);
            m_values.reserve(room);
            wide ? m_wideInfluences.reserve(room) : m_influences.reserve(room);
        }
        const double* w = slice.vector().data();
        for (size_t k = 0; k < count; ++k, w += n) {
            // The visitor sees the full row as read, zeros included, before the row is reduced to
            // its entries.
            if (visit) visit(first + k, w);
            m_start.push_back(static_cast<quint32>(m_values.size()));
            for (unsigned int i = 0; i < n; ++i) {
                // Zeros need not be kept: writeBack sets every influence, and expand fills in 0
                // wherever no entry was stored.
                if (w[i] == 0.0) continue;
                wide ? m_wideInfluences.push_back(i) : m_influences.push_back(static_cast<quint16>(i));
                m_values.push_back(w[i]);
            }
        }
    }
    // The closing offset gives the last vertex an end, so m_start ends up with one more element
    // than there are vertices.
    m_start.push_back(static_cast<quint32>(m_values.size()));
    return HStatus::statusSuccess;
}

void KeptWeights::expand(size_t first, size_t count, std::vector<double>& weights) const
{
    const size_t n = m_influenceCount;
    // The row is zeroed first, then only the kept entries are placed, at k × n + influence.
    weights.assign(count * n, 0.0);
    const bool wide = !m_wideInfluences.empty();
    for (size_t k = 0; k < count; ++k)
        for (quint32 e = m_start[first + k]; e < m_start[first + k + 1]; ++e)
            weights[k * n + (wide ? m_wideInfluences[e] : m_influences[e])] = m_values[e];
}

double KeptWeights::sum(size_t place) const
{
    double s = 0.0;
    for (quint32 e = m_start[place]; e < m_start[place + 1]; ++e) s += m_values[e];
    return s;
}

HStatus KeptWeights::writeBack(const HObject& skinCluster, const HDagPath& path) const
{
    HFnSkinCluster fn(skinCluster);
    HIntArray influences;
    for (unsigned int i = 0; i < m_influenceCount; ++i) influences.append(static_cast<int>(i));
    HDoubleArray slice;
    HStatus result = HStatus::statusSuccess;
    const std::vector<int>& vertices = *m_vertices;
    for (size_t first = 0; first < vertices.size(); first += weighttable::kVerticesAtOnce) {
        const size_t count = std::min(weighttable::kVerticesAtOnce, vertices.size() - first);
        // The slice is expanded straight into the array that setWeights is handed, so only one
        // slice of full rows exists at a time.
        expand(first, count, slice.vector());
        HStatus st = fn.setWeights(path, vertexComponent(vertices.data() + first, count), influences, slice, false);
        // Only the first failure is kept as the result; the remaining slices are still written, so
        // as many vertices as possible get their old weights back.
        if (!st && result) result = st;
    }
    return result;
}
