// Small meshes for the framework's tests and those of the plug-ins on it.
#pragma once

#include "geometry/Mesh.h"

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

}  // namespace hevra::internal::fixtures
