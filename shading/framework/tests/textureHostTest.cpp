/*
 * Runs texture nodes through two evaluation paths for tests. `evaluate` reads outColor and
 * outAlpha back as stored values from the scene. `Sampler` owns one prepared `NodeSampler` and one
 * scratch block: the set* calls record raw-byte overrides, `run` computes, and `result`,
 * `getFloat`, `isClean` and `blockBytes` then read the scratch as that run left it. `renderSwatch`
 * shares one prepared sampler across rows through `forRows`, passing per-pixel overrides on each
 * evaluation.
 */
#include "textureHostTest.h"

namespace texhost {

using hevra::scene::NodeSampler;

// A component stays 0 when its value list has the wrong length. For example, an outColor list of
// two values leaves r, g and b at 0.
Result evaluate(Node* node)
{
    const std::vector<double> c = values(node, "outColor");
    const std::vector<double> a = values(node, "outAlpha");
    Result r;
    if (c.size() == 3) r.r = static_cast<float>(c[0]), r.g = static_cast<float>(c[1]), r.b = static_cast<float>(c[2]);
    if (a.size() == 1) r.alpha = static_cast<float>(a[0]);
    return r;
}

// ---------------------------------------------------------------------------

Sampler::Sampler(Node* node, const std::string& output)
{
    // A failed prepare leaves `m_sampler` null with the reason in `m_error`, and the scratch is
    // then never made. So `ok()` being false also means `m_scratch` is null.
    m_sampler = hevra::scene::NodeSampler::prepare(node, output, &m_error);
    if (m_sampler) m_scratch = m_sampler->makeScratch();
}

void Sampler::put(const std::string& attribute, const void* data, size_t size)
{
    // A failure only records a message, and each later failure replaces the earlier one.
    if (!m_sampler->setOverride(attribute, data, size)) m_error = "cannot write " + attribute;
}

void Sampler::setFloat(const std::string& a, float v)
{
    // The override is the argument's own bytes and their count.
    put(a, &v, sizeof v);
}
void Sampler::setInt(const std::string& a, int v)
{
    put(a, &v, sizeof v);
}
void Sampler::setBool(const std::string& a, bool v)
{
    put(a, &v, sizeof v);
}
void Sampler::setFloat2(const std::string& a, float x, float y)
{
    // The two floats are packed side by side, 2 * sizeof(float) bytes.
    const float v[2] = {x, y};
    put(a, v, sizeof v);
}
void Sampler::setFloat3(const std::string& a, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    put(a, v, sizeof v);
}
void Sampler::setMatrix(const std::string& a, const HFloatMatrix& m)
{
    // The whole matrix object is passed as raw bytes.
    put(a, &m, sizeof m);
}

HStatus Sampler::run()
{
    // Without a prepared sampler this fails here instead of dereferencing the null scratch.
    if (!m_sampler) return HStatus::statusFailure;
    return m_sampler->run(*m_scratch);
}

Result Sampler::result() const
{
    Result r;
    // The colour slot is read as one vector whose x, y and z become r, g and b.
    const HFloatVector c = m_scratch->get<HFloatVector>(m_sampler->slot("outColor"));
    r.r = c.x, r.g = c.y, r.b = c.z;
    r.alpha = m_scratch->get<float>(m_sampler->slot("outAlpha"));
    return r;
}

float Sampler::getFloat(const std::string& attribute) const
{
    return m_scratch->get<float>(m_sampler->slot(attribute));
}

bool Sampler::isClean(const std::string& attribute) const
{
    return m_scratch->isClean(m_sampler->slot(attribute));
}

std::vector<unsigned char> Sampler::blockBytes() const
{
    // The block's double words are viewed as bytes so two blocks can be compared bytewise. For
    // example, 12 words give 12 * sizeof(double) bytes.
    const auto& words = m_scratch->values().words;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(words.data());
    return std::vector<unsigned char>(p, p + words.size() * sizeof(double));
}

std::vector<unsigned char> Sampler::templateBytes() const
{
    // This has the same layout taken from the evaluator's template, so comparing it with
    // `blockBytes` shows which words a compute changed.
    const auto& words = m_sampler->evaluator().templateValues().words;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(words.data());
    return std::vector<unsigned char>(p, p + words.size() * sizeof(double));
}

std::vector<Result> renderSwatch(Node* node, int width, int height, int threads, float z)
{
    // The output is sized up front so each row writes its own indices y * width + x with no
    // locking between threads.
    std::vector<Result> out(static_cast<size_t>(width) * height);
    const bool solid = node->type->classification == "texture/3d";
    std::unique_ptr<NodeSampler> sampler = NodeSampler::prepare(node, "outColor");
    // A failed prepare yields an empty vector, not width * height default results.
    if (!sampler) return {};
    const NodeSampler::Slot where = sampler->slot(solid ? "refPointObj" : "uvCoord");
    // A 2D texture gets a default Slot here. It is only the second override, which a count of 1
    // excludes.
    const NodeSampler::Slot local = solid ? sampler->slot("local") : NodeSampler::Slot();
    const NodeSampler::Slot color = sampler->slot("outColor"), alpha = sampler->slot("outAlpha");
    // `on` lives outside the lambda, so the pointer stored in the override stays valid for every
    // pixel.
    const bool on = true;
    sampler->forRows(height, threads, [&](NodeSampler::Scratch& scratch, int y) {
        for (int x = 0; x < width; ++x) {
            // These are pixel centres: with width 4, x = 0 gives u = 0.125 and x = 3 gives 0.875.
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            // u and v are mapped from [0,1] to [-1,1]. For example, u = 0.125 becomes -0.75, and z
            // is held fixed.
            const float p[3] = {u * 2.0f - 1.0f, v * 2.0f - 1.0f, z};
            const float uv[2] = {u, v};
            const NodeSampler::Override o[2] = {{where, solid ? static_cast<const void*>(p) : uv}, {local, &on}};
            // The count picks the overrides: 1 passes only uv, while 2 passes the point and local
            // = true.
            sampler->evaluate(scratch, o, solid ? 2 : 1);
            const HFloatVector c = scratch.get<HFloatVector>(color);
            out[static_cast<size_t>(y) * width + x] = Result{c.x, c.y, c.z, scratch.get<float>(alpha)};
        }
        // Each row reports success, and the pixel evaluations' own status is not checked.
        return HStatus(HStatus::statusSuccess);
    });
    return out;
}

}  // namespace texhost
