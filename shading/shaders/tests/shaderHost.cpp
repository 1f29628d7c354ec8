/*
 * Test-side helpers for driving a shader node without a scene. setLights writes a list of lights
 * into the node's lightDataArray elements. Sampler wraps a NodeSampler: it keeps its own copy of
 * every accepted override so that refresh() can re-prepare and replay them, and it snapshots the
 * value buffer after start() so that written() can report what compute changed. renderSphere
 * shades the lit sphere into a row-major image. attributes() and describe() turn host attribute
 * records into comparable rows. creationOrder reloads the plug-in once per armed call to learn
 * which attribute each call makes.
 */
#include "shaderHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace shaderhost {

using hevra::scene::Attribute;
using hevra::scene::NodeSampler;

HStatus setLights(Node* node, const std::vector<Light>& lights)
{
    // Light i goes to array element i, so the element order follows the vector order. An empty
    // list writes nothing and succeeds.
    for (size_t i = 0; i < lights.size(); ++i) {
        const Light& l = lights[i];
        // For example, i = 2 gives the prefix "lightDataArray[2]." and the path
        // "lightDataArray[2].lightDirection".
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
            // The first failing write returns its status at once, and the children already written
            // keep their new values.
            const HStatus st = setValues(node, e + p.child, p.v);
            if (!st) return st;
        }
    }
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------

Sampler::Sampler(Node* node, const std::string& plug) : m_node(node), m_plug(plug)
{
    // A failed prepare is not reported here: it leaves m_sampler null with the reason in m_error,
    // and run() then returns statusFailure.
    refresh();
}

void Sampler::refresh()
{
    // The old scratch is dropped before the new prepare, so a failed prepare cannot leave a
    // scratch that belonged to the previous sampler.
    m_scratch.reset();
    m_sampler = NodeSampler::prepare(m_node, m_plug, &m_error);
    if (!m_sampler) return;
    m_scratch = m_sampler->makeScratch();
    // The overrides outlive a refresh.
    for (const auto& [name, data] : m_overrides) m_sampler->setOverride(name, data.data(), data.size());
}

void Sampler::clear()
{
    // Both copies are cleared, the live one and the list that refresh() replays, so the overrides
    // do not come back on the next refresh.
    m_overrides.clear();
    if (m_sampler) m_sampler->clearOverrides();
}

NodeSampler::Slot Sampler::slot(const std::string& attribute) const
{
    return m_sampler ? m_sampler->slot(attribute) : NodeSampler::Slot();
}

void Sampler::put(const std::string& attribute, const void* data, size_t size)
{
    // Only overrides the sampler accepts are recorded, so refresh() replays no rejected write. A
    // rejection just sets m_error.
    if (!m_sampler || !m_sampler->setOverride(attribute, data, size)) {
        m_error = "cannot write " + attribute;
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Repeated writes to one attribute are all kept, and refresh() replays them in the order they
    // were made.
    m_overrides.emplace_back(attribute, std::vector<unsigned char>(bytes, bytes + size));
}

void Sampler::setFloat(const std::string& a, float v)
{
    put(a, &v, sizeof v);
}
void Sampler::setBool(const std::string& a, bool v)
{
    put(a, &v, sizeof v);
}
void Sampler::setShort(const std::string& a, short v)
{
    put(a, &v, sizeof v);
}
void Sampler::setFloat3(const std::string& a, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    put(a, v, sizeof v);
}

HStatus Sampler::run()
{
    if (!m_sampler) return HStatus::statusFailure;
    // The snapshot is taken after start(), so written() sees only the changes made by compute, not
    // by start's setup of the buffer.
    m_sampler->start(*m_scratch);
    const unsigned char* bytes = m_scratch->values().bytes();
    // The buffer is a vector of doubles, so its byte length is the word count times
    // sizeof(double).
    m_before.assign(bytes, bytes + m_scratch->values().words.size() * sizeof(double));
    return m_sampler->compute(*m_scratch);
}

HFloatVector Sampler::float3(const std::string& attribute) const
{
    return m_scratch->get<HFloatVector>(slot(attribute));
}

float Sampler::getFloat(const std::string& attribute) const
{
    return m_scratch->get<float>(slot(attribute));
}

bool Sampler::isClean(const std::string& attribute) const
{
    return m_scratch->isClean(slot(attribute));
}

std::vector<std::string> Sampler::written() const
{
    std::vector<std::string> out;
    const unsigned char* after = m_scratch->values().bytes();
    for (const Attribute* a : m_node->type->attributes) {
        // Array members, attributes with no storage, and any attribute reaching past the snapshot
        // are skipped rather than compared.
        if (a->arrayRoot || a->offset < 0 || a->byteSize <= 0) continue;
        if (static_cast<size_t>(a->offset + a->byteSize) > m_before.size()) continue;
        if (std::memcmp(m_before.data() + a->offset, after + a->offset, a->byteSize) == 0) continue;
        bool parentListed = false;
        // A changed child is left out only when one of its ancestors was listed earlier in the
        // type's list. A child that comes before its compound is listed as well.
        for (const Attribute* p = a->parent; p; p = p->parent)
            parentListed = parentListed || std::find(out.begin(), out.end(), p->longName) != out.end();
        if (!parentListed) out.push_back(a->longName);
    }
    return out;
}

std::vector<std::string> Sampler::cleaned() const
{
    std::vector<std::string> out;
    for (const Attribute* a : m_node->type->attributes) {
        // Array roots themselves are kept, while attributes under another root are skipped and
        // reported only through their root.
        if (a->arrayRoot && a->arrayRoot != a) continue;
        if (m_scratch->isClean(NodeSampler::Slot{0, 0, a->slot, 0})) out.push_back(a->longName);
    }
    return out;
}

// ---------------------------------------------------------------------------

std::vector<SphereSample> sphereSamples(int width, int height)
{
    std::vector<SphereSample> out, row;
    for (int y = 0; y < height; ++y) {
        // sphereRow refills row for each y, and the rows are appended in order, top row first.
        hevra::geometry::sphereRow(width, height, y, row);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<HFloatVector> renderSphere(Node* node, int width, int height, const std::vector<Light>& lights,
                                       std::string* error)
{
    std::vector<hevra::commands::ShaderLight> shaderLights;
    for (const Light& l : lights) {
        hevra::commands::ShaderLight s;
        const HFloatVector* from[2] = {&l.direction, &l.intensity};
        double* to[2] = {s.direction, s.intensity};
        for (int k = 0; k < 2; ++k) to[k][0] = from[k]->x, to[k][1] = from[k]->y, to[k][2] = from[k]->z;
        s.ambient = l.ambient, s.diffuse = l.diffuse, s.specular = l.specular;
        s.shadowFraction = l.shadowFraction;
        s.preShadowIntensity = l.preShadowIntensity;
        shaderLights.push_back(s);
    }
    const auto shader = hevra::commands::SphereShader::prepare(node, shaderLights, error);
    if (!shader) return {};
    // Pixels the shader never reports stay value-initialised in the image.
    std::vector<HFloatVector> image(static_cast<size_t>(width) * height);
    // Each reported colour lands at y * width + x. For example, width 12 puts (3, 2) at index 27.
    const HStatus st = shader->shade(width, height, 1, [&](int x, int y, const HFloatVector& color) {
        image[static_cast<size_t>(y) * width + x] = color;
    });
    // On any failure the result is empty, so callers check the size, as expectGolden does against
    // width * height.
    if (!st) {
        if (error) *error = "a compute failed";
        return {};
    }
    return image;
}

// ---------------------------------------------------------------------------

std::vector<AttributeData> attributes(const std::string& typeName)
{
    std::vector<AttributeData> out;
    for (const shadingtest::HostAttribute& a : shadingtest::hostAttributes(typeName)) {
        AttributeData d;
        d.name = a.name, d.shortName = a.shortName, d.parent = a.parent, d.kind = a.kind, d.def = a.def;
        d.min = a.min, d.max = a.max;
        // Letters are appended in this fixed order. A storable, readable, writable attribute gives
        // "SRW", matching the flags in the expected rows.
        const std::pair<bool, char> flags[] = {{a.storable, 'S'}, {a.keyable, 'K'}, {a.readable, 'R'},
                                               {a.writable, 'W'}, {a.hidden, 'H'},  {a.usedAsColor, 'C'},
                                               {a.array, 'A'}};
        for (const auto& [on, letter] : flags)
            if (on) d.flags += letter;
        d.fields = a.fields;
        out.push_back(d);
    }
    return out;
}

std::string describe(const AttributeData& d)
{
    std::string s = d.name + " (" + d.shortName + ") " + d.kind + " parent '" + d.parent + "' def";
    for (double v : d.def) s += " " + std::to_string(v);
    auto opt = [](const std::optional<double>& o) { return o ? std::to_string(*o) : std::string("-"); };
    s += " range " + opt(d.min) + ".." + opt(d.max) + " flags " + d.flags;
    for (const auto& [field, value] : d.fields) s += " " + field + "=" + std::to_string(value);
    return s;
}

std::vector<std::string> creationOrder(const std::string& plugin, const std::string& typeName, const std::string& call,
                                       std::string* error)
{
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
    // Load n arms the n-th call of the named kind. The attribute present in the full list but
    // absent after this load is taken as the one that call makes.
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
        // If the plug-in made fewer than n such calls, the armed call never came, so all calls
        // have been accounted for.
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
    // The injected failures are cleared only on the normal exit, not on the early error returns
    // above.
    hevra::hooks::clearInjected();
    return order;
}

}  // namespace shaderhost
