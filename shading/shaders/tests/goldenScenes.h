// Golden scenes: a shader node on the lit sphere of shaderHost.h, compared
// bit for bit with the images kept in tests/golden/. They are regression
// references, made by this code: when a change of results is intended, run
// the test with HEVRA_UPDATE_GOLDEN=1 to write the files again, and look at
// the difference before committing it.
//
// File format: comment lines ("# ..."), then per scene a line
// "scene <name>" and one line "x y r g b" per pixel on the sphere, the
// colour written with nine significant digits (which reads back to the same
// float).
#pragma once

#include "shaderExpected.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace shaderhost {

struct GoldenScene {
    std::string name;                  // one word
    std::function<void(Node*)> setup;  // stored values of the node
    std::vector<Light> lights;
};

constexpr int kGoldenSize = 12;

// The lights of the golden scenes: ambient only, intensity 0.3; and a key
// light towards (-0.5, 0.6, 0.6245), intensity (1, 0.95, 0.9), diffuse only.
inline Light goldenAmbientLight()
{
    Light ambient;
    ambient.diffuse = false;
    ambient.intensity = HFloatVector(0.3f, 0.3f, 0.3f);
    return ambient;
}
inline Light goldenKeyLight()
{
    Light key;
    key.ambient = false;
    key.direction = HFloatVector(-0.5f, 0.6f, 0.62449980f);
    key.intensity = HFloatVector(1.0f, 0.95f, 0.9f);
    return key;
}

inline std::string goldenPath(const std::string& file)
{
    return std::string(HEVRA_TEST_SOURCE_DIR) + "/shading/shaders/tests/golden/" + file;
}

inline std::string goldenText(const std::vector<SphereSample>& samples, const std::vector<HFloatVector>& image)
{
    std::string out;
    char line[160];
    for (const SphereSample& s : samples) {
        const HFloatVector& c = image[static_cast<size_t>(s.y) * kGoldenSize + s.x];
        std::snprintf(line, sizeof line, "%d %d %.9g %.9g %.9g\n", s.x, s.y, c.x, c.y, c.z);
        out += line;
    }
    return out;
}

// Renders every scene on a fresh node of the type and compares with the
// file (or writes it, with `header` as its comment lines).
inline void expectGolden(const std::string& plugin, const std::string& typeName, const std::string& file,
                         const std::string& header, const std::vector<GoldenScene>& scenes)
{
    PluginScope p(plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    const std::vector<SphereSample> samples = sphereSamples(kGoldenSize, kGoldenSize);
    std::map<std::string, std::string> rendered;
    std::vector<std::string> order;
    for (const GoldenScene& scene : scenes) {
        Node* n = createNode(typeName);
        ASSERT_NE(n, nullptr);
        scene.setup(n);
        std::string error;
        const std::vector<HFloatVector> image = renderSphere(n, kGoldenSize, kGoldenSize, scene.lights, &error);
        ASSERT_EQ(image.size(), static_cast<size_t>(kGoldenSize * kGoldenSize)) << error;
        rendered[scene.name] = goldenText(samples, image);
        order.push_back(scene.name);
    }

    const char* update = std::getenv("HEVRA_UPDATE_GOLDEN");
    if (update && *update && std::string(update) != "0") {
        std::ofstream out(goldenPath(file), std::ios::binary);
        out << header;
        for (const std::string& name : order) out << "scene " << name << "\n" << rendered[name];
        ASSERT_TRUE(out.good()) << goldenPath(file);
        return;
    }

    std::ifstream in(goldenPath(file), std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden file " << goldenPath(file);
    std::map<std::string, std::string> kept;
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("scene ", 0) == 0) {
            current = line.substr(6);
            kept[current];
            continue;
        }
        kept[current] += line + "\n";
    }
    EXPECT_EQ(kept.size(), rendered.size());
    for (const std::string& name : order) {
        SCOPED_TRACE("scene " + name);
        ASSERT_TRUE(kept.count(name)) << "not in the golden file";
        std::istringstream want(kept[name]), got(rendered[name]);
        std::string w, g;
        int differing = 0, lines = 0;
        while (std::getline(want, w)) {
            ++lines;
            if (!std::getline(got, g)) {
                ADD_FAILURE() << "fewer pixels than the golden image";
                break;
            }
            if (w != g && ++differing <= 5) ADD_FAILURE() << "want " << w << "\n got  " << g;
        }
        EXPECT_EQ(differing, 0) << "of " << lines << " pixels";
        EXPECT_GT(lines, 50);
    }
}

}  // namespace shaderhost
