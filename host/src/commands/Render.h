// What renderShader draws, for the command and for the tests of the shader
// plug-ins, which check the pictures the command makes; the size of
// contactSheet's labels.
#pragma once

#include "geometry/ImageText.h"
#include "scene/NodeSampler.h"
#include "scene/Scene.h"

#include <hevra/HMath.h>
#include <hevra/HStatus.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hevra::commands {

// contactSheet's label band under each image: the text, kLabelScale times
// the font's size, starts kLabelPadding pixels under the image and leaves
// as much under its descenders.
constexpr int kLabelScale = 2;
constexpr int kLabelPadding = 6;
constexpr int kLabelBand = kLabelPadding + geometry::kGlyphHeight * kLabelScale + kLabelPadding;

// One light: an element of the shader's lightDataArray.
struct ShaderLight {
    double direction[3] = {0.0, 0.0, 1.0};  // towards the light, camera space
    double intensity[3] = {1.0, 1.0, 1.0};  // colour times intensity
    bool ambient = true, diffuse = true, specular = false;
    // Unset: the attribute's element default.
    std::optional<double> shadowFraction, preShadowIntensity;
};

// The surface shader `node` (classification "shader/surface...") made ready
// to shade the sphere of geometry/SphereView.h, with `lights` as the
// elements of its lightDataArray in place of its own (stored overrides: the
// scene is not changed).
class SphereShader {
public:
    // Null, with `error` set, when the node is no surface shader, its
    // lightDataArray has an incoming connection, or it cannot be evaluated.
    static std::unique_ptr<SphereShader> prepare(scene::Node* node, const std::vector<ShaderLight>& lights,
                                                 std::string* error);

    // Shades a width x height picture: calls pixel(x, y, outColor) for every
    // pixel that sees the sphere, from up to `threads` threads at once (one
    // when the node is not safe for parallel evaluation). Fails when a
    // compute fails.
    HStatus shade(int width, int height, int threads,
                  const std::function<void(int x, int y, const HFloatVector& color)>& pixel) const;

private:
    SphereShader() = default;

    std::unique_ptr<scene::NodeSampler> m_sampler;
    scene::NodeSampler::Slot m_point, m_normal, m_tangentU, m_tangentV, m_color;
};

}  // namespace hevra::commands
