#include "textureHostTest.h"

#include <hevra/HFnAttribute.h>
#include <hevra/HFnNumericAttribute.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

namespace texhost {

using hevra::scene::Attribute;
using hevra::scene::AttrKind;
using hevra::scene::FastEvaluator;
using hevra::scene::PlugRef;
using hevra::scene::Scene;

namespace {

void usePluginDir() {
  auto& loader = hevra::engine::plugins();
  const std::string dir = HEVRA_TEST_PLUGIN_DIR;
  if (loader.searchPath().empty() || loader.searchPath().front() != dir) loader.setSearchPath({dir});
}

PlugRef plugOf(Node* node, const std::string& attribute) {
  PlugRef p;
  Scene::active().findPlug(node, attribute, &p);
  return p;
}

}  // namespace

PluginScope::PluginScope(std::string name) : m_name(std::move(name)) {
  usePluginDir();
  m_loaded = static_cast<bool>(hevra::engine::plugins().load(m_name, nullptr, &m_error));
}

PluginScope::~PluginScope() {
  if (m_loaded) unload();
}

hevra::engine::PluginRecord* PluginScope::record() const { return hevra::engine::plugins().find(m_name); }

HStatus PluginScope::unload(std::string* error) {
  if (hevra::engine::PluginRecord* r = record())
    for (NodeType* t : r->nodeTypes) deleteNodesOfType(t->name);
  const HStatus st = hevra::engine::plugins().unload(m_name, error);
  if (st) m_loaded = false;
  return st;
}

NodeType* nodeType(const std::string& typeName) { return hevra::scene::registry().find(typeName); }

Node* createNode(const std::string& typeName, const std::string& name) {
  Node* n = nullptr;
  Scene::active().createNode(typeName, name, &n);
  return n;
}

void deleteNodesOfType(const std::string& typeName) {
  for (Node* n : Scene::active().nodes())
    if (n->type && n->type->name == typeName) Scene::active().deleteNode(n);
}

HStatus setValues(Node* node, const std::string& attribute, const std::vector<double>& v) {
  return Scene::active().setNumbers(plugOf(node, attribute), v.data(), v.size());
}

HStatus setMatrix(Node* node, const std::string& attribute, const HMatrix& m) {
  return Scene::active().setMatrix(plugOf(node, attribute), m);
}

std::vector<double> values(Node* node, const std::string& attribute) {
  std::vector<double> v;
  Scene::active().getNumbers(plugOf(node, attribute), v);
  return v;
}

bool isDirty(Node* node, const std::string& attribute) { return Scene::active().isDirty(plugOf(node, attribute)); }

Result evaluate(Node* node) {
  const std::vector<double> c = values(node, "outColor");
  const std::vector<double> a = values(node, "outAlpha");
  Result r;
  if (c.size() == 3) r.r = static_cast<float>(c[0]), r.g = static_cast<float>(c[1]), r.b = static_cast<float>(c[2]);
  if (a.size() == 1) r.alpha = static_cast<float>(a[0]);
  return r;
}

// ---------------------------------------------------------------------------

Sampler::Sampler(Node* node, const std::string& output) : m_node(node) {
  const Attribute* a = node && node->type ? node->type->findAttribute(output) : nullptr;
  if (!a) {
    m_error = "no attribute " + output;
    return;
  }
  m_eval = FastEvaluator::prepare(node, node->attributeHandle(a), &m_error);
  if (m_eval) m_scratch = m_eval->makeScratch();
}

FastEvaluator::Slot Sampler::slot(const std::string& attribute) const {
  const Attribute* a = m_node->type->findAttribute(attribute);
  return a ? m_eval->slot(m_node->attributeHandle(a)) : FastEvaluator::Slot();
}

void Sampler::put(const std::string& attribute, const void* data, size_t size) {
  const FastEvaluator::Slot s = slot(attribute);
  if (!s.valid() || static_cast<size_t>(s.size) != size) {
    m_error = "cannot write " + attribute;
    return;
  }
  std::vector<unsigned char> bytes(size);
  std::memcpy(bytes.data(), data, size);
  m_overrides.emplace_back(s, std::move(bytes));
}

void Sampler::setFloat(const std::string& a, float v) { put(a, &v, sizeof v); }
void Sampler::setInt(const std::string& a, int v) { put(a, &v, sizeof v); }
void Sampler::setBool(const std::string& a, bool v) { put(a, &v, sizeof v); }
void Sampler::setFloat2(const std::string& a, float x, float y) {
  const float v[2] = {x, y};
  put(a, v, sizeof v);
}
void Sampler::setFloat3(const std::string& a, float x, float y, float z) {
  const float v[3] = {x, y, z};
  put(a, v, sizeof v);
}
void Sampler::setMatrix(const std::string& a, const HFloatMatrix& m) { put(a, &m, sizeof m); }

HStatus Sampler::run() {
  if (!m_eval) return HStatus::statusFailure;
  std::vector<FastEvaluator::Override> o;
  for (auto& [s, bytes] : m_overrides) o.push_back({s, bytes.data()});
  return m_eval->evaluate(*m_scratch, o.data(), o.size());
}

Result Sampler::result() const {
  Result r;
  const HFloatVector c = m_scratch->get<HFloatVector>(slot("outColor"));
  r.r = c.x, r.g = c.y, r.b = c.z;
  r.alpha = m_scratch->get<float>(slot("outAlpha"));
  return r;
}

float Sampler::getFloat(const std::string& attribute) const { return m_scratch->get<float>(slot(attribute)); }

bool Sampler::isClean(const std::string& attribute) const { return m_scratch->isClean(slot(attribute)); }

std::vector<unsigned char> Sampler::blockBytes() const {
  const auto& words = m_scratch->values().words;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(words.data());
  return std::vector<unsigned char>(p, p + words.size() * sizeof(double));
}

std::vector<unsigned char> Sampler::templateBytes() const {
  const auto& words = m_eval->templateValues().words;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(words.data());
  return std::vector<unsigned char>(p, p + words.size() * sizeof(double));
}

std::vector<Result> renderSwatch(Node* node, int width, int height, int threads, float z) {
  std::vector<Result> out(static_cast<size_t>(width) * height);
  const bool solid = node->type->classification == "texture/3d";
  const Attribute* outColor = node->type->findAttribute("outColor");
  std::string error;
  std::unique_ptr<FastEvaluator> eval = FastEvaluator::prepare(node, node->attributeHandle(outColor), &error);
  if (!eval) return {};
  auto slotOf = [&](const char* name) { return eval->slot(node->attributeHandle(node->type->findAttribute(name))); };
  const FastEvaluator::Slot where = slotOf(solid ? "refPointObj" : "uvCoord");
  const FastEvaluator::Slot local = solid ? slotOf("local") : FastEvaluator::Slot();
  const FastEvaluator::Slot color = slotOf("outColor"), alpha = slotOf("outAlpha");
  auto work = [&, threads, width, height, solid](int first) {
    auto scratch = eval->makeScratch();
    const bool on = true;
    for (int i = first; i < width * height; i += threads) {
      const int x = i % width, y = i / width;
      const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      const float p[3] = {u * 2.0f - 1.0f, v * 2.0f - 1.0f, z};
      const float uv[2] = {u, v};
      FastEvaluator::Override o[2] = {{where, solid ? static_cast<const void*>(p) : uv}, {local, &on}};
      eval->evaluate(*scratch, o, solid ? 2 : 1);
      const HFloatVector c = scratch->get<HFloatVector>(color);
      out[i] = Result{c.x, c.y, c.z, scratch->get<float>(alpha)};
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (auto& t : pool) t.join();
  return out;
}

// ---------------------------------------------------------------------------

namespace {

std::string kindOf(const Attribute* a) {
  switch (a->kind) {
    case AttrKind::matrix:
      return a->floatMatrix ? "fmatrix" : "matrix";
    case AttrKind::numeric:
      switch (a->numericType) {
        case HNumericTypes::numericBoolean: return "bool";
        case HNumericTypes::numericInt: return "int";
        case HNumericTypes::numericFloat: return "float";
        case HNumericTypes::numericDouble: return "double";
        case HNumericTypes::numericShort: return "short";
        default: return "numeric";
      }
    case AttrKind::numericCompound:
    case AttrKind::compound: {
      std::string leaf = a->children.empty() ? "?" : kindOf(a->children.front().get());
      return leaf + std::to_string(a->children.size());
    }
    default:
      return "other";
  }
}

}  // namespace

std::vector<AttributeData> attributes(const std::string& typeName) {
  std::vector<AttributeData> out;
  NodeType* t = nodeType(typeName);
  if (!t) return out;
  for (Attribute* a : t->attributes) {
    AttributeData d;
    d.name = a->longName;
    d.shortName = a->shortName;
    d.parent = a->parent ? a->parent->longName : std::string();
    d.kind = kindOf(a);
    std::vector<const Attribute*> leaves;
    a->leaves(leaves);
    if (a->kind != AttrKind::matrix)
      for (const Attribute* l : leaves) d.def.push_back(l->defaultValue);
    if (a->hasSoftMin) d.softMin = a->softMinValue;
    if (a->hasSoftMax) d.softMax = a->softMaxValue;
    if (a->hasMin) d.min = a->minValue;
    if (a->hasMax) d.max = a->maxValue;
    d.storable = a->storable, d.keyable = a->keyable, d.readable = a->readable, d.writable = a->writable;
    d.hidden = a->hidden, d.usedAsColor = a->usedAsColor;
    d.disconnect = a->disconnectBehavior;
    out.push_back(d);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> declaredAffects(const std::string& plugin,
                                                                 const std::string& typeName, std::string* error) {
  using Pair = std::pair<std::string, std::string>;
  auto declared = [&](std::set<Pair>& pairs) {
    NodeType* t = nodeType(typeName);
    if (!t) return false;
    for (int s = 0; s < t->slotCount(); ++s)
      for (int d : t->affects[s]) pairs.insert({t->attributes[s]->longName, t->attributes[d]->longName});
    return true;
  };
  std::vector<Pair> order;
  std::set<Pair> all;
  {
    PluginScope p(plugin);
    if (!p.loaded() || !declared(all)) {
      if (error) *error = "cannot load " + plugin + ": " + p.error();
      return order;
    }
  }
  const int count = static_cast<int>(all.size());
  for (int n = 1; n <= count; ++n) {
    hevra::hooks::arm("HPxNode::attributeAffects", n);
    std::set<Pair> seen;
    {
      PluginScope p(plugin);
      hevra::hooks::disarmAll();
      declared(seen);
    }
    std::vector<Pair> missing;
    std::set_difference(all.begin(), all.end(), seen.begin(), seen.end(), std::back_inserter(missing));
    if (missing.size() != 1) {
      if (error) *error = "declaration " + std::to_string(n) + " is not a single new pair";
      return {};
    }
    order.push_back(missing.front());
  }
  hevra::hooks::clearInjected();
  return order;
}

std::vector<hevra::engine::JournalEntry> journalSince(size_t from) {
  const auto& j = hevra::engine::journal();
  if (from >= j.size()) return {};
  return std::vector<hevra::engine::JournalEntry>(j.begin() + static_cast<long>(from), j.end());
}

}  // namespace texhost
