// Test helpers for texture plug-ins driven through the host: loading, nodes,
// values, evaluation (the scene's pull path and the renderers' parallel
// path), registration data and the order of attributeAffects declarations.
#pragma once

#include "scene/NodeSampler.h"
#include "hostTest.h"

#include <hevra/HMath.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace texhost {

// Loading, nodes, stored values, affects order and the journal: the helpers
// shared with the shader tests.
using shadingtest::createNode;
using shadingtest::declaredAffects;
using shadingtest::deleteNodesOfType;
using shadingtest::isDirty;
using shadingtest::journalSince;
using shadingtest::Node;
using shadingtest::NodeType;
using shadingtest::nodeType;
using shadingtest::PluginScope;
using shadingtest::setMatrix;
using shadingtest::setValues;
using shadingtest::values;

struct Result {
    float r = 0, g = 0, b = 0, alpha = 0;
};
// outColor then outAlpha, through the scene's pull evaluation.
Result evaluate(Node* node);

// One evaluation at a time through the renderers' path (the host's
// NodeSampler): values written straight into the block (no hard limits, as
// through a connection), then compute for `output`.
class Sampler {
public:
    Sampler(Node* node, const std::string& output = "outColor");
    bool ok() const { return m_sampler != nullptr; }
    const std::string& error() const { return m_error; }

    // Values written into the block before every compute.
    void setFloat(const std::string& attribute, float v);
    void setInt(const std::string& attribute, int v);
    void setBool(const std::string& attribute, bool v);
    void setFloat2(const std::string& attribute, float a, float b);
    void setFloat3(const std::string& attribute, float a, float b, float c);
    void setMatrix(const std::string& attribute, const HFloatMatrix& m);
    void clearOverrides() { m_sampler->clearOverrides(); }

    // Reset the block, write the values, compute.
    HStatus run();
    Result result() const;
    float getFloat(const std::string& attribute) const;
    bool isClean(const std::string& attribute) const;
    // The block's bytes after the last run (to compare what a compute wrote).
    std::vector<unsigned char> blockBytes() const;
    // The block as every run starts it (the node's values).
    std::vector<unsigned char> templateBytes() const;

private:
    void put(const std::string& attribute, const void* data, size_t size);

    std::unique_ptr<hevra::scene::NodeSampler> m_sampler;
    std::unique_ptr<hevra::scene::NodeSampler::Scratch> m_scratch;
    std::string m_error;
};

// A swatch through the renderers' path on `threads` threads: a 2D texture
// over the uv square (pixel centres), a 3D one over the plane z = `z` of the
// unit cube seen through refPointObj with local on. Row-major, outColor and
// outAlpha per pixel.
std::vector<Result> renderSwatch(Node* node, int width, int height, int threads, float z = 0.25f);

// ---------------------------------------------------------------------------
// Registration data

// One attribute as the host holds it (its kind "bool", "int", "float",
// "float2", "float3", "fmatrix", ...).
using AttributeData = shadingtest::HostAttribute;

// The type's attributes in slot order (added attributes in add order, each
// compound followed by its children).
inline std::vector<AttributeData> attributes(const std::string& typeName)
{
    return shadingtest::hostAttributes(typeName);
}

}  // namespace texhost
