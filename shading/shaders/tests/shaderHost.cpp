#include "shaderHost.h"

#include <hevra/HFnNumericData.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace shaderhost {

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

HStatus plugOf(Node* node, const std::string& path, PlugRef& plug, std::string* error) {
  if (!node) {
    if (error) *error = "no node";
    return HStatus::statusFailure;
  }
  return Scene::active().findPlug(node, path, &plug, error);
}

void deleteNodesOfType(const std::string& typeName) {
  for (Node* n : Scene::active().nodes())
    if (n->type && n->type->name == typeName) Scene::active().deleteNode(n);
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

HStatus setValues(Node* node, const std::string& path, const std::vector<double>& v, std::string* error) {
  PlugRef p;
  const HStatus st = plugOf(node, path, p, error);
  if (!st) return st;
  return Scene::active().setNumbers(p, v.data(), v.size(), error);
}

std::vector<double> values(Node* node, const std::string& path) {
  std::vector<double> v;
  PlugRef p;
  if (plugOf(node, path, p, nullptr)) Scene::active().getNumbers(p, v);
  return v;
}

bool isDirty(Node* node, const std::string& path) {
  PlugRef p;
  return plugOf(node, path, p, nullptr) && Scene::active().isDirty(p);
}

HStatus connect(Node* src, const std::string& srcPath, Node* dst, const std::string& dstPath, std::string* error) {
  PlugRef s, d;
  HStatus st = plugOf(src, srcPath, s, error);
  if (st) st = plugOf(dst, dstPath, d, error);
  if (!st) return st;
  return Scene::active().connect(s, d, error);
}

HStatus setLights(Node* node, const std::vector<Light>& lights) {
  for (size_t i = 0; i < lights.size(); ++i) {
    const Light& l = lights[i];
    const std::string e = "lightDataArray[" + std::to_string(i) + "].";
    const struct {
      const char* child;
      std::vector<double> v;
    } parts[] = {
        {"lightDirection", {l.direction.x, l.direction.y, l.direction.z}},
        {"lightIntensity", {l.intensity.x, l.intensity.y, l.intensity.z}},
        {"lightAmbient", {l.ambient ? 1.0 : 0.0}},
        {"lightDiffuse", {l.diffuse ? 1.0 : 0.0}},
        {"lightSpecular", {l.specular ? 1.0 : 0.0}},
        {"lightShadowFraction", {l.shadowFraction}},
        {"preShadowIntensity", {l.preShadowIntensity}},
    };
    for (const auto& p : parts) {
      const HStatus st = setValues(node, e + p.child, p.v);
      if (!st) return st;
    }
  }
  return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------

Sampler::Sampler(Node* node, const std::string& plug) : m_node(node), m_plug(plug) { refresh(); }

void Sampler::refresh() {
  m_eval.reset();
  m_scratch.reset();
  const Attribute* a = m_node && m_node->type ? m_node->type->findAttribute(m_plug) : nullptr;
  if (!a) {
    m_error = "no attribute " + m_plug;
    return;
  }
  m_eval = FastEvaluator::prepare(m_node, m_node->attributeHandle(a), &m_error);
  if (m_eval) m_scratch = m_eval->makeScratch();
}

FastEvaluator::Slot Sampler::slot(const std::string& attribute) const {
  const Attribute* a = m_node->type->findAttribute(attribute);
  return a && m_eval ? m_eval->slot(m_node->attributeHandle(a)) : FastEvaluator::Slot();
}

void Sampler::put(const std::string& attribute, const void* data, size_t size) {
  const FastEvaluator::Slot s = slot(attribute);
  if (!s.valid() || static_cast<size_t>(s.size) != size) {
    m_error = "cannot write " + attribute;
    return;
  }
  std::vector<unsigned char> bytes(size);
  std::memcpy(bytes.data(), data, size);
  m_overrides.emplace_back(attribute, std::move(bytes));
}

void Sampler::setFloat(const std::string& a, float v) { put(a, &v, sizeof v); }
void Sampler::setBool(const std::string& a, bool v) { put(a, &v, sizeof v); }
void Sampler::setShort(const std::string& a, short v) { put(a, &v, sizeof v); }
void Sampler::setFloat3(const std::string& a, float x, float y, float z) {
  const float v[3] = {x, y, z};
  put(a, v, sizeof v);
}

HStatus Sampler::run() {
  if (!m_eval) return HStatus::statusFailure;
  m_eval->reset(*m_scratch);
  unsigned char* bytes = m_scratch->values().bytes();
  for (auto& [name, data] : m_overrides) std::memcpy(bytes + slot(name).offset, data.data(), data.size());
  const auto& words = m_scratch->values().words;
  m_before.assign(bytes, bytes + words.size() * sizeof(double));
  return m_eval->compute(*m_scratch);
}

HFloatVector Sampler::float3(const std::string& attribute) const {
  return m_scratch->get<HFloatVector>(slot(attribute));
}

float Sampler::getFloat(const std::string& attribute) const { return m_scratch->get<float>(slot(attribute)); }

bool Sampler::isClean(const std::string& attribute) const { return m_scratch->isClean(slot(attribute)); }

std::vector<std::string> Sampler::written() const {
  std::vector<std::string> out;
  const unsigned char* after = m_scratch->values().bytes();
  for (const Attribute* a : m_node->type->attributes) {
    if (a->arrayRoot || a->offset < 0 || a->byteSize <= 0) continue;
    if (static_cast<size_t>(a->offset + a->byteSize) > m_before.size()) continue;
    if (std::memcmp(m_before.data() + a->offset, after + a->offset, a->byteSize) == 0) continue;
    bool parentListed = false;
    for (const Attribute* p = a->parent; p; p = p->parent)
      parentListed = parentListed || std::find(out.begin(), out.end(), p->longName) != out.end();
    if (!parentListed) out.push_back(a->longName);
  }
  return out;
}

std::vector<std::string> Sampler::cleaned() const {
  std::vector<std::string> out;
  for (const Attribute* a : m_node->type->attributes) {
    if (a->arrayRoot && a->arrayRoot != a) continue;
    if (m_scratch->isClean(FastEvaluator::Slot{0, 0, a->slot, 0})) out.push_back(a->longName);
  }
  return out;
}

// ---------------------------------------------------------------------------

std::vector<SphereSample> sphereSamples(int width, int height) {
  std::vector<SphereSample> out;
  const double C[3] = {0.0, 0.0, -3.0};
  const double halfSpan = std::tan(20.0 * 3.14159265358979323846 / 180.0);
  const double aspect = static_cast<double>(width) / height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double d[3] = {(2.0 * (x + 0.5) / width - 1.0) * halfSpan * aspect, (1.0 - 2.0 * (y + 0.5) / height) * halfSpan,
                     -1.0};
      const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (double& c : d) c /= len;
      const double b = d[0] * C[0] + d[1] * C[1] + d[2] * C[2];
      const double disc = b * b - (C[0] * C[0] + C[1] * C[1] + C[2] * C[2] - 1.0);
      if (disc < 0.0) continue;
      const double t = b - std::sqrt(disc);
      const double p[3] = {t * d[0], t * d[1], t * d[2]};
      const double n[3] = {p[0] - C[0], p[1] - C[1], p[2] - C[2]};
      // u runs around the vertical axis, v = n x u.
      double u[3] = {n[2], 0.0, -n[0]};
      const double ul = std::sqrt(u[0] * u[0] + u[2] * u[2]);
      if (ul > 0.0) u[0] /= ul, u[2] /= ul;
      const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
      auto f = [](const double* a) {
        return HFloatVector(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]));
      };
      out.push_back({x, y, f(p), f(n), f(u), f(v)});
    }
  }
  return out;
}

std::vector<HFloatVector> renderSphere(Node* node, int width, int height, const std::vector<Light>& lights,
                                       std::string* error) {
  if (!setLights(node, lights)) {
    if (error) *error = "cannot set the lights";
    return {};
  }
  auto handle = [&](const char* name) { return node->attributeHandle(node->type->findAttribute(name)); };
  std::unique_ptr<FastEvaluator> eval = FastEvaluator::prepare(node, handle("outColor"), error);
  if (!eval) return {};
  const FastEvaluator::Slot point = eval->slot(handle("pointCamera")), normal = eval->slot(handle("normalCamera"));
  const FastEvaluator::Slot tu = eval->slot(handle("tangentUCamera")), tv = eval->slot(handle("tangentVCamera"));
  const FastEvaluator::Slot color = eval->slot(handle("outColor"));
  auto scratch = eval->makeScratch();
  std::vector<HFloatVector> image(static_cast<size_t>(width) * height);
  for (const SphereSample& s : sphereSamples(width, height)) {
    const FastEvaluator::Override o[4] = {{point, &s.point}, {normal, &s.normal}, {tu, &s.tangentU}, {tv, &s.tangentV}};
    eval->evaluate(*scratch, o, 4);
    image[static_cast<size_t>(s.y) * width + s.x] = scratch->get<HFloatVector>(color);
  }
  return image;
}

// ---------------------------------------------------------------------------

namespace {

std::string kindOf(const Attribute* a) {
  if (a->api == HFn::typeLightDataAttribute) return "lightData";
  switch (a->kind) {
    case AttrKind::enumeration:
      return "enum";
    case AttrKind::numeric:
      switch (a->numericType) {
        case HNumericTypes::numericBoolean: return "bool";
        case HNumericTypes::numericFloat: return "float";
        case HNumericTypes::numericShort: return "short";
        case HNumericTypes::numericAddr: return "addr";
        default: return "numeric";
      }
    case AttrKind::numericCompound:
      return (a->children.empty() ? std::string("?") : kindOf(a->children.front().get())) +
             std::to_string(a->children.size());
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
    for (const Attribute* l : leaves) d.def.push_back(l->defaultValue);
    if (a->hasMin) d.min = a->minValue;
    if (a->hasMax) d.max = a->maxValue;
    const std::pair<bool, char> flags[] = {{a->storable, 'S'}, {a->keyable, 'K'},    {a->readable, 'R'}, {a->writable, 'W'},
                                           {a->hidden, 'H'},   {a->usedAsColor, 'C'}, {a->array, 'A'}};
    for (const auto& [on, letter] : flags)
      if (on) d.flags += letter;
    d.fields = a->fields;
    out.push_back(d);
  }
  return out;
}

std::string describe(const AttributeData& d) {
  std::string s = d.name + " (" + d.shortName + ") " + d.kind + " parent '" + d.parent + "' def";
  for (double v : d.def) s += " " + std::to_string(v);
  auto opt = [](const std::optional<double>& o) { return o ? std::to_string(*o) : std::string("-"); };
  s += " range " + opt(d.min) + ".." + opt(d.max) + " flags " + d.flags;
  for (const auto& [field, value] : d.fields) s += " " + field + "=" + std::to_string(value);
  return s;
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

std::vector<std::string> creationOrder(const std::string& plugin, const std::string& typeName, const std::string& call,
                                       std::string* error) {
  std::vector<std::string> order;
  std::vector<std::string> all;
  std::vector<int> depth;
  {
    PluginScope p(plugin);
    NodeType* t = nodeType(typeName);
    if (!p.loaded() || !t) {
      if (error) *error = "cannot load " + plugin + ": " + p.error();
      return order;
    }
    for (const Attribute* a : t->attributes) {
      int d = 0;
      for (const Attribute* q = a->parent; q; q = q->parent) ++d;
      all.push_back(a->longName);
      depth.push_back(d);
    }
  }
  for (int n = 1;; ++n) {
    hevra::hooks::arm(call, n);
    std::set<std::string> present;
    int seen = 0;
    {
      PluginScope p(plugin);
      seen = hevra::hooks::callsSeen(call);
      hevra::hooks::disarmAll();
      if (NodeType* t = nodeType(typeName))
        for (const Attribute* a : t->attributes) present.insert(a->longName);
    }
    if (seen < n) break;  // no n-th call: done
    int best = -1;
    for (size_t i = 0; i < all.size(); ++i)
      if (!present.count(all[i]) && (best < 0 || depth[i] > depth[best])) best = static_cast<int>(i);
    if (best < 0) {
      if (error) *error = "call " + std::to_string(n) + " made no attribute";
      return {};
    }
    order.push_back(all[best]);
  }
  hevra::hooks::clearInjected();
  return order;
}

std::vector<hevra::engine::JournalEntry> journalSince(size_t from) {
  const auto& j = hevra::engine::journal();
  if (from >= j.size()) return {};
  return std::vector<hevra::engine::JournalEntry>(j.begin() + static_cast<long>(from), j.end());
}

}  // namespace shaderhost
