// Small meshes for the framework's tests and those of the plug-ins on it.
#pragma once

#include "geometry/Mesh.h"

#include <string>
#include <utility>
#include <vector>

namespace hevra::internal::fixtures {

// A cube from -h to h, faces facing outwards.
inline geometry::Mesh cube(double h = 1.0)
{
    geometry::Mesh m;
    std::vector<HPoint> p = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                             {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const int counts[] = {4, 4, 4, 4, 4, 4};
    const int ids[] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 0, 4, 7};
    m.build(p, counts, 6, ids, 24, nullptr);
    return m;
}

// nx by ny unit quads in the XY plane facing +Z, rows from y = 0 up; uvs
// equal to x / nx and y / ny.
inline geometry::Mesh grid(int nx, int ny)
{
    geometry::Mesh m;
    std::vector<HPoint> p;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) p.push_back(HPoint(i, j, 0));
    std::vector<int> counts, ids;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i;
            counts.push_back(4);
            ids.insert(ids.end(), {a, a + 1, a + nx + 2, a + nx + 1});
        }
    m.build(p, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr);
    std::vector<float> u, v;
    for (const HPoint& q : p) {
        u.push_back(static_cast<float>(q.x / nx));
        v.push_back(static_cast<float>(q.y / ny));
    }
    m.setUVs(0, u, v, nullptr);
    m.assignUVs(0, counts.data(), static_cast<int>(counts.size()), ids.data(), ids.size(), nullptr);
    return m;
}

// Every stored table of a mesh, byte for byte (equal strings: the same
// mesh bit for bit, its slots and numbering too).
inline std::string tableBytes(const geometry::Mesh& m)
{
    std::vector<int> starts, sizes, edges;
    for (int f = 0; f < m.numFaces(); ++f) {
        starts.push_back(m.faceOffset(f));
        sizes.push_back(m.faceSize(f));
    }
    for (int e = 0; e < m.numEdges(); ++e) edges.insert(edges.end(), {m.edge(e).v0, m.edge(e).v1, m.edge(e).smooth});
    std::vector<std::pair<const void*, size_t>> parts;
    auto add = [&parts](const auto& table) { parts.emplace_back(table.data(), table.size() * sizeof table[0]); };
    add(m.points());
    add(starts);
    add(sizes);
    add(m.allFaceVertices());
    if (m.numFaces() > 0)
        parts.emplace_back(m.faceEdges(0) - m.faceOffset(0), sizeof(int) * static_cast<size_t>(m.numFaceVertexSlots()));
    add(edges);
    for (int i = 0; i < m.numUVSets(); ++i) {
        add(m.uvSet(i).name);
        add(m.uvSet(i).u);
        add(m.uvSet(i).v);
        add(m.uvSet(i).faceVertexUV);
    }
    for (int i = 0; i < m.numColorSets(); ++i) {
        add(m.colorSet(i).name);
        add(m.colorSet(i).rgba);
    }
    std::string out = std::to_string(m.currentUVSet()) + "/" + std::to_string(m.currentColorSet());
    size_t bytes = out.size();
    for (const auto& part : parts) bytes += part.second + 1;
    out.reserve(bytes);
    for (const auto& [data, size] : parts) {
        out.append(static_cast<const char*>(data), size);
        out += '|';
    }
    return out;
}

}  // namespace hevra::internal::fixtures
