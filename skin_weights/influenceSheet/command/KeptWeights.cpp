#include "KeptWeights.h"

#include "VertexComponent.h"
#include "table/WeightSource.h"

#include <hevra/HArrays.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnSkinCluster.h>

#include <algorithm>

HStatus KeptWeights::read(int shape, const HObject& skinCluster, const HDagPath& path, const std::vector<int>& vertices,
                          const std::vector<char>& always, const Visit& visit)
{
    *this = KeptWeights();
    m_shape = shape;
    m_vertices = vertices;
    HFnSkinCluster fn(skinCluster);
    HDoubleArray slice;
    for (size_t first = 0; first < vertices.size(); first += weighttable::kVerticesAtOnce) {
        const size_t count = std::min(weighttable::kVerticesAtOnce, vertices.size() - first);
        unsigned int n = 0;
        HStatus st = fn.getWeights(path, vertexComponent(vertices.data() + first, count), slice, n);
        if (!st) return st;
        if (slice.length() != count * n || (first > 0 && n != m_influenceCount)) return HStatus::statusInvalidParameter;
        if (first == 0) {
            m_influenceCount = n;
            m_whole = std::all_of(always.begin(), always.end(), [](char c) { return c != 0; }) && always.size() >= n;
            if (m_whole)
                m_values.reserve(vertices.size() * n);
            else
                m_start.reserve(vertices.size() + 1);
        }
        if (!m_whole && first == weighttable::kVerticesAtOnce) {
            // As many entries a vertex as the first slice had, and some.
            const size_t perVertex = m_values.size() / first + 1;
            m_values.reserve(vertices.size() * perVertex);
            m_influences.reserve(vertices.size() * perVertex);
        }
        const double* w = slice.vector().data();
        for (size_t k = 0; k < count; ++k, w += n) {
            if (visit) visit(first + k, w);
            if (m_whole) {
                m_values.insert(m_values.end(), w, w + n);
                continue;
            }
            m_start.push_back(static_cast<quint32>(m_values.size()));
            for (unsigned int i = 0; i < n; ++i)
                if (w[i] != 0.0 || (i < always.size() && always[i])) {
                    m_influences.push_back(static_cast<int>(i));
                    m_values.push_back(w[i]);
                }
        }
    }
    if (!m_whole) m_start.push_back(static_cast<quint32>(m_values.size()));
    return HStatus::statusSuccess;
}

void KeptWeights::expand(size_t first, size_t count, std::vector<double>& weights) const
{
    const size_t n = m_influenceCount;
    if (m_whole) {
        weights.assign(m_values.begin() + static_cast<long>(first * n),
                       m_values.begin() + static_cast<long>((first + count) * n));
        return;
    }
    weights.assign(count * n, 0.0);
    for (size_t k = 0; k < count; ++k)
        for (quint32 e = m_start[first + k]; e < m_start[first + k + 1]; ++e)
            weights[k * n + size_t(m_influences[e])] = m_values[e];
}

double KeptWeights::sum(size_t place) const
{
    double s = 0.0;
    if (m_whole) {
        for (size_t i = 0; i < m_influenceCount; ++i) s += m_values[place * m_influenceCount + i];
        return s;
    }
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
    for (size_t first = 0; first < m_vertices.size(); first += weighttable::kVerticesAtOnce) {
        const size_t count = std::min(weighttable::kVerticesAtOnce, m_vertices.size() - first);
        expand(first, count, slice.vector());
        HStatus st = fn.setWeights(path, vertexComponent(m_vertices.data() + first, count), influences, slice, false);
        if (!st && result) result = st;
    }
    return result;
}
