#include "shaderHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace shaderhost {

using hevra::scene::Attribute;
using hevra::scene::FastEvaluator;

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

std::vector<AttributeData> attributes(const std::string& typeName) {
  std::vector<AttributeData> out;
  for (const shadingtest::HostAttribute& a : shadingtest::hostAttributes(typeName)) {
    AttributeData d;
    d.name = a.name, d.shortName = a.shortName, d.parent = a.parent, d.kind = a.kind, d.def = a.def;
    d.min = a.min, d.max = a.max;
    const std::pair<bool, char> flags[] = {{a.storable, 'S'}, {a.keyable, 'K'},    {a.readable, 'R'}, {a.writable, 'W'},
                                           {a.hidden, 'H'},   {a.usedAsColor, 'C'}, {a.array, 'A'}};
    for (const auto& [on, letter] : flags)
      if (on) d.flags += letter;
    d.fields = a.fields;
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

}  // namespace shaderhost
