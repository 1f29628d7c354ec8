// Driving the surface shader plug-ins through the host, for their tests and
// benchmark: loading, nodes and stored values (light data elements
// included), evaluation through the renderers' path with what a compute
// wrote and cleaned, registration data as the host holds it, the order of
// the initializer's calls (learned by failing them one at a time), and a lit
// sphere in camera space.
#pragma once

#include "commands/Render.h"
#include "geometry/SphereView.h"
#include "scene/NodeSampler.h"
#include "hostTest.h"

#include <hevra/HMath.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shaderhost {

// Loading, nodes, stored values by attribute path ("roughness",
// "lightDataArray[2].lightIntensity"), affects order and the journal: the
// helpers shared with the texture tests.
using shadingtest::connect;
using shadingtest::createNode;
using shadingtest::declaredAffects;
using shadingtest::isDirty;
using shadingtest::journalSince;
using shadingtest::Node;
using shadingtest::NodeType;
using shadingtest::nodeType;
using shadingtest::PluginScope;
using shadingtest::setValues;
using shadingtest::values;

// One light as the renderer fills an element of lightDataArray.
struct Light {
    HFloatVector direction;
    HFloatVector intensity{1.0f, 1.0f, 1.0f};
    bool ambient = true, diffuse = true, specular = false;
    float shadowFraction = 0.0f, preShadowIntensity = 0.0f;
};
// Sets elements 0, 1, ... of the node's lightDataArray to `lights` (a node
// starts with no element; elements beyond stay as they are).
HStatus setLights(Node* node, const std::vector<Light>& lights);

// ---------------------------------------------------------------------------
// Evaluation through the renderers' path

// One compute at a time for one plug of a node, through the host's
// NodeSampler: the block starts from the node's values (lights included;
// call refresh() after changing them in the scene), then the values given
// here are written into it directly (no hard limits, as through a
// connection), then compute runs.
class Sampler {
public:
    Sampler(Node* node, const std::string& plug);
    bool ok() const { return m_sampler != nullptr; }
    const std::string& error() const { return m_error; }
    // Takes the node's current values again.
    void refresh();

    void setFloat(const std::string& attribute, float v);
    void setBool(const std::string& attribute, bool v);
    void setShort(const std::string& attribute, short v);
    void setFloat3(const std::string& attribute, float x, float y, float z);
    void setFloat3(const std::string& attribute, const HFloatVector& v) { setFloat3(attribute, v.x, v.y, v.z); }
    void clear();

    HStatus run();
    HFloatVector float3(const std::string& attribute) const;
    float getFloat(const std::string& attribute) const;
    bool isClean(const std::string& attribute) const;
    // Long names of the attributes outside arrays whose bytes the last compute
    // changed (a compound stands for its children), in slot order.
    std::vector<std::string> written() const;
    // Long names of the attributes the last compute marked clean, in slot order.
    std::vector<std::string> cleaned() const;

private:
    hevra::scene::NodeSampler::Slot slot(const std::string& attribute) const;
    void put(const std::string& attribute, const void* data, size_t size);

    Node* m_node;
    std::string m_plug;
    std::unique_ptr<hevra::scene::NodeSampler> m_sampler;
    std::unique_ptr<hevra::scene::NodeSampler::Scratch> m_scratch;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> m_overrides;
    std::vector<unsigned char> m_before;
    std::string m_error;
};

// ---------------------------------------------------------------------------
// A lit sphere

// The pixels of a width x height picture of renderShader's sphere
// (geometry/SphereView.h) that see it, row by row: the point, the normal
// and the tangents in camera space.
using SphereSample = hevra::geometry::SphereSample;
std::vector<SphereSample> sphereSamples(int width, int height);

// What renderShader draws (commands/Render.h), on one thread: the node's
// outColor at every pixel of the sphere with `lights` in place of the
// node's own light elements (the scene is not changed). Pixels off the
// sphere stay (0, 0, 0). Row-major; empty, with `error` set, on failure.
std::vector<HFloatVector> renderSphere(Node* node, int width, int height, const std::vector<Light>& lights,
                                       std::string* error = nullptr);

// ---------------------------------------------------------------------------
// Registration data

struct AttributeData {
    std::string name, shortName, parent;
    std::string kind;         // "float", "bool", "addr", "enum", "float3", "lightData"
    std::vector<double> def;  // the numeric leaves' defaults
    std::optional<double> min, max;
    std::string flags;  // letters of S storable, K keyable, R readable, W writable, H hidden, C colour, A array
    std::vector<std::pair<std::string, short>> fields;  // enums
};

// The type's attributes in slot order (add order, each compound followed by
// its children).
std::vector<AttributeData> attributes(const std::string& typeName);
std::string describe(const AttributeData& d);

// The long names of the attributes the initializer makes with the host call
// `call` ("HFnNumericAttribute::create"), in the order it makes them: the
// plug-in is loaded once per call with that call failing, and the attribute
// missing from the type (the deepest one, when its compounds go with it) is
// the one that call makes. The plug-in must not be loaded.
std::vector<std::string> creationOrder(const std::string& plugin, const std::string& typeName, const std::string& call,
                                       std::string* error = nullptr);

}  // namespace shaderhost
