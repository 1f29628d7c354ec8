#include "textureHostTest.h"

#include <cstring>
#include <thread>

namespace texhost {

using hevra::scene::Attribute;
using hevra::scene::FastEvaluator;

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

}  // namespace texhost
