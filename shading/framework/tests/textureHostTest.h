// Test helpers for texture plug-ins driven through the host: loading, nodes,
// values, evaluation (the scene's pull path and the renderers' parallel
// path), registration data and the order of attributeAffects declarations.
#pragma once

#include "FastEvaluator.h"
#include "Hooks.h"
#include "Log.h"
#include "NodeType.h"
#include "Plugins.h"
#include "Scene.h"

#include <hevra/HMath.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace texhost {

using hevra::scene::Node;
using hevra::scene::NodeType;

// Loads a plug-in from the build tree for the life of the object; deletes
// the nodes of its types and unloads it at the end.
class PluginScope {
 public:
  explicit PluginScope(std::string name);
  ~PluginScope();
  PluginScope(const PluginScope&) = delete;
  PluginScope& operator=(const PluginScope&) = delete;

  bool loaded() const { return m_loaded; }
  const std::string& error() const { return m_error; }
  hevra::engine::PluginRecord* record() const;
  // Unloads now (deleting its nodes first); returns what the loader said.
  HStatus unload(std::string* error = nullptr);

 private:
  std::string m_name;
  bool m_loaded = false;
  std::string m_error;
};

NodeType* nodeType(const std::string& typeName);
Node* createNode(const std::string& typeName, const std::string& name = std::string());
void deleteNodesOfType(const std::string& typeName);

// Stored values, through the scene (setting limits numbers to hard ranges).
HStatus setValues(Node* node, const std::string& attribute, const std::vector<double>& values);
HStatus setMatrix(Node* node, const std::string& attribute, const HMatrix& m);
// A plug's value, evaluating it when it is an output.
std::vector<double> values(Node* node, const std::string& attribute);
bool isDirty(Node* node, const std::string& attribute);

struct Result {
  float r = 0, g = 0, b = 0, alpha = 0;
};
// outColor then outAlpha, through the scene's pull evaluation.
Result evaluate(Node* node);

// One evaluation at a time through the renderers' path (FastEvaluator):
// values written straight into the block (no hard limits, as through a
// connection), then compute for `output`.
class Sampler {
 public:
  Sampler(Node* node, const std::string& output = "outColor");
  bool ok() const { return m_eval != nullptr; }
  const std::string& error() const { return m_error; }

  // Values written into the block before every compute.
  void setFloat(const std::string& attribute, float v);
  void setInt(const std::string& attribute, int v);
  void setBool(const std::string& attribute, bool v);
  void setFloat2(const std::string& attribute, float a, float b);
  void setFloat3(const std::string& attribute, float a, float b, float c);
  void setMatrix(const std::string& attribute, const HFloatMatrix& m);
  void clearOverrides() { m_overrides.clear(); }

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
  hevra::scene::FastEvaluator::Slot slot(const std::string& attribute) const;
  void put(const std::string& attribute, const void* data, size_t size);

  Node* m_node;
  std::unique_ptr<hevra::scene::FastEvaluator> m_eval;
  std::unique_ptr<hevra::scene::FastEvaluator::Scratch> m_scratch;
  std::vector<std::pair<hevra::scene::FastEvaluator::Slot, std::vector<unsigned char>>> m_overrides;
  std::string m_error;
};

// A swatch through the renderers' path on `threads` threads: a 2D texture
// over the uv square (pixel centres), a 3D one over the plane z = `z` of the
// unit cube seen through refPointObj with local on. Row-major, outColor and
// outAlpha per pixel.
std::vector<Result> renderSwatch(Node* node, int width, int height, int threads, float z = 0.25f);

// ---------------------------------------------------------------------------
// Registration data

// One attribute as the host holds it.
struct AttributeData {
  std::string name, shortName, parent;
  std::string kind;            // "bool", "int", "float", "float2", "float3", "fmatrix", ...
  std::vector<double> def;     // numeric leaves' defaults (compounds: the children's)
  std::optional<double> softMin, softMax, min, max;
  bool storable, keyable, readable, writable, hidden, usedAsColor;
  int disconnect;
};

// The type's attributes in slot order (added attributes in add order, each
// compound followed by its children).
std::vector<AttributeData> attributes(const std::string& typeName);

// The attributeAffects declarations (input, output long names) in the
// order the plug-in's initialize made them. Learned by loading the plug-in
// once per declaration with that declaration's call failing; the plug-in
// must not be loaded when this is called.
std::vector<std::pair<std::string, std::string>> declaredAffects(const std::string& plugin,
                                                                 const std::string& typeName,
                                                                 std::string* error = nullptr);

// The journal entries added since `from`.
std::vector<hevra::engine::JournalEntry> journalSince(size_t from);

}  // namespace texhost
