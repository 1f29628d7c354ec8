// Writes the KVX scene of the demo: a textured ground, a crate with two
// materials, a spire, a hidden marker, a camera and a light.
//
//   kvx_demo_scene OUTPUT.kvx
//
// The file is made with the importer's test writer, so nothing binary is
// kept in the repository. KVX files are z-up: the importer turns a file
// point (x, y, z) into (-x, z, y).
#include "KvxWriter.h"

#include <cstdio>
#include <string>

using namespace kvxtest;

namespace {

MeshSpec ground()
{
    MeshSpec m;
    m.name = "ground";
    const int n = 5;  // 5 x 5 points, 4 x 4 squares
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            m.vertices.push_back({float(x) * 2.5f - 5.0f, float(y) * 2.5f - 5.0f, 0.0f});
            m.uvs.push_back({float(x) / (n - 1), float(y) / (n - 1)});
        }
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            uint16_t a = uint16_t(y * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
            m.faces.push_back({a, b, d, 0});
            m.faces.push_back({a, d, c, 0});
        }
    m.groups = {{"brick", {}}};
    for (uint16_t f = 0; f < m.faces.size(); ++f) m.groups[0].faces.push_back(f);
    return m;
}

MeshSpec crate()
{
    MeshSpec m;
    m.name = "crate";
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 2.0f : 0.0f});
    for (const auto& uv :
         std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1}})
        m.uvs.push_back(uv);
    const uint16_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        m.faces.push_back({q[0], q[1], q[2], 0});
        m.faces.push_back({q[0], q[2], q[3], 0});
    }
    // Bottom and top (faces 0 to 3) are glass, the sides brick.
    m.groups = {{"glass", {0, 1, 2, 3}}, {"brick", {4, 5, 6, 7, 8, 9, 10, 11}}};
    return m;
}

MeshSpec spire()
{
    MeshSpec m;
    m.name = "spire";
    m.vertices = {{3, 3, 0}, {5, 3, 0}, {5, 5, 0}, {3, 5, 0}, {4, 4, 3}};
    m.faces = {{0, 1, 4, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}, {3, 0, 4, 0}, {0, 2, 1, 0}, {0, 3, 2, 0}};
    m.groups = {{"glass", {0, 1, 2, 3, 4, 5}}};
    return m;
}

MeshSpec marker()
{
    MeshSpec m;
    m.name = "marker";
    m.vertices = {{-4, 4, 0.1f}, {-3, 4, 0.1f}, {-4, 3, 0.1f}};
    m.faces = {{0, 1, 2, 0}};
    m.hidden = true;
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvx_demo_scene OUTPUT.kvx\n");
        return 2;
    }
    KvxWriter w;
    start(w);
    MaterialSpec brick = namedMaterial("brick");
    brick.hasDiffuse = true;
    brick.diffuse[0] = 180;
    brick.diffuse[1] = 80;
    brick.diffuse[2] = 60;
    brick.texture = "textures/brick.png";
    writeMaterial(w, brick);
    MaterialSpec glass = namedMaterial("glass");
    glass.hasDiffuse = true;
    glass.diffuse[0] = 120;
    glass.diffuse[1] = 170;
    glass.diffuse[2] = 255;
    glass.hasSpecular = true;
    glass.transparency = 60;
    writeMaterial(w, glass);
    for (const MeshSpec& m : {ground(), crate(), spire(), marker()}) writeMesh(w, m);
    writeCamera(w, "view", {8, -10, 6}, {0, 0, 1}, 0, 35);
    writeLight(w, "sun");
    finish(w);
    if (!w.writeTo(argv[1])) {
        std::fprintf(stderr, "kvx_demo_scene: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
