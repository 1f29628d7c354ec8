#include "geometry/MeshLineage.h"

#include "geometry/Mesh.h"

#include <algorithm>

namespace hevra::geometry {

bool sameVertices(const Mesh& a, const Mesh& b)
{
    if (&a == &b) return true;
    if (a.numVertices() != b.numVertices() || a.numFaces() != b.numFaces() ||
        a.numFaceVertices() != b.numFaceVertices())
        return false;
    for (int f = 0; f < a.numFaces(); ++f) {
        const int n = a.faceSize(f);
        if (b.faceSize(f) != n || !std::equal(a.faceVertices(f), a.faceVertices(f) + n, b.faceVertices(f)))
            return false;
    }
    return true;
}

namespace {

// One mesh of a lineage's chain and the steps that made the mesh before
// it in the chain from it (null for the chain's first mesh).
struct Link {
    const Mesh* mesh;
    const std::vector<VertexSources>* stepsToPrevious;
};

std::vector<Link> chainOf(const Mesh& mesh, const std::shared_ptr<const MeshLineage>& lineage)
{
    std::vector<Link> out{{&mesh, nullptr}};
    for (const MeshLineage* l = lineage.get(); l && l->source && out.size() < 4096; l = l->sourceLineage.get())
        out.push_back({l->source.get(), &l->steps});
    return out;
}

// Whether the steps lead from a mesh of `from` vertices to one of `to`,
// each naming only vertices that are there.
bool stepsFit(const std::vector<VertexSources>& steps, int from, int to)
{
    for (const VertexSources& s : steps) {
        if (s.sourceCount != from || s.kept < 0 || s.kept > from || s.offsets.empty() || s.offsets.front() != 0 ||
            static_cast<size_t>(s.offsets.back()) != s.from.size() ||
            (!s.shares.empty() && s.shares.size() != s.from.size()))
            return false;
        for (int v : s.from)
            if (v < 0 || v >= from) return false;
        from = s.count();
    }
    return from == to;
}

// The rows of one mesh of the way: the first `prefix` are the rows of
// `before` of the same numbers (known), read from the values carried; the
// others are held here, with a known flag each.
struct Rows {
    const std::vector<double>* base = nullptr;
    size_t width = 0;
    size_t prefix = 0;
    size_t count = 0;
    std::vector<double> values;  // rows prefix .. count - 1
    std::vector<char> known;

    // `count` rows, the first `prefix` of them the base's, the others 0
    // and not known.
    void reset(const Rows& from, size_t rows, size_t keptRows)
    {
        base = from.base;
        width = from.width;
        prefix = keptRows;
        count = rows;
        values.assign((count - prefix) * width, 0.0);
        known.assign(count - prefix, 0);
    }
    bool isKnown(size_t v) const { return v < prefix || known[v - prefix] != 0; }
    // Value c of row v (v < prefix: the base's, whose missing values read as 0).
    double value(size_t v, size_t c) const
    {
        if (v >= prefix) return values[(v - prefix) * width + c];
        const size_t at = v * width + c;
        return at < base->size() ? (*base)[at] : 0.0;
    }
    void read(size_t v, double* out) const
    {
        for (size_t c = 0; c < width; ++c) out[c] = value(v, c);
    }
    // Adds row v, each value times `share` (1 adds it as it is).
    void addTo(size_t v, double share, double* row) const
    {
        for (size_t c = 0; c < width; ++c) row[c] += share * value(v, c);
    }
    double* row(size_t v) { return values.data() + (v - prefix) * width; }
    void setKnown(size_t v) { known[v - prefix] = 1; }
};

// The rows of a step's source read back from the rows of what it made:
// through its kept vertices and the made vertices of one source each.
Rows backThrough(const VertexSources& step, const Rows& made)
{
    Rows out;
    const size_t kept = static_cast<size_t>(step.kept);
    out.reset(made, static_cast<size_t>(step.sourceCount), std::min(made.prefix, kept));
    auto copy = [&](size_t to, size_t from) {
        if (out.isKnown(to) || !made.isKnown(from)) return;
        made.read(from, out.row(to));
        out.setKnown(to);
    };
    for (size_t v = out.prefix; v < kept; ++v) copy(v, v);
    for (size_t i = 0; i + 1 < step.offsets.size(); ++i)
        if (step.offsets[i + 1] - step.offsets[i] == 1)
            copy(static_cast<size_t>(step.from[static_cast<size_t>(step.offsets[i])]), kept + i);
    return out;
}

// The rows of what a step made from the rows of its source.
Rows forwardThrough(const VertexSources& step, const Rows& source, const std::function<void(double*)>& mix)
{
    Rows out;
    const size_t kept = static_cast<size_t>(step.kept), width = source.width;
    out.reset(source, static_cast<size_t>(step.count()), std::min(source.prefix, kept));
    for (size_t v = out.prefix; v < kept; ++v)
        if (source.isKnown(v)) {
            source.read(v, out.row(v));
            out.setKnown(v);
        }
    const bool scaled = !step.shares.empty();
    for (size_t i = 0; i + 1 < step.offsets.size(); ++i) {
        const int first = step.offsets[i], last = step.offsets[i + 1];
        if (first == last) continue;
        const size_t v = kept + i;
        double* row = out.row(v);
        bool all = true;
        for (int k = first; k < last && all; ++k) {
            const size_t s = static_cast<size_t>(step.from[static_cast<size_t>(k)]);
            all = source.isKnown(s);
            source.addTo(s, scaled ? step.shares[static_cast<size_t>(k)] : 1.0, row);
        }
        if (!all) {
            std::fill_n(row, width, 0.0);
            continue;
        }
        if (!scaled)  // the mean
            for (size_t c = 0; c < width; ++c) row[c] /= static_cast<double>(last - first);
        if (mix) mix(row);
        out.setKnown(v);
    }
    return out;
}

}  // namespace

bool followLineage(const Mesh& before, const std::shared_ptr<const MeshLineage>& beforeLineage, const Mesh& after,
                   const std::shared_ptr<const MeshLineage>& afterLineage, const std::vector<double>& values,
                   size_t width, const std::function<void(double* row)>& mix, FollowedRows& out)
{
    const std::vector<Link> a = chainOf(after, afterLineage), b = chainOf(before, beforeLineage);
    // The tie closest to `after`: the same mesh object, or failing that one
    // with the same vertices, the closest to `before`.
    size_t ai = a.size(), bj = b.size();
    for (size_t i = 0; i < a.size() && ai == a.size(); ++i) {
        for (size_t j = 0; j < b.size() && ai == a.size(); ++j)
            if (a[i].mesh == b[j].mesh) ai = i, bj = j;
        for (size_t j = 0; j < b.size() && ai == a.size(); ++j)
            if (sameVertices(*a[i].mesh, *b[j].mesh)) ai = i, bj = j;
    }
    if (ai == a.size()) return false;

    // Back from `before` to the tie: every row of `before` is known.
    Rows rows;
    rows.base = &values;
    rows.width = width;
    rows.prefix = rows.count = static_cast<size_t>(before.numVertices());
    for (size_t j = 1; j <= bj; ++j) {
        const std::vector<VertexSources>& steps = *b[j].stepsToPrevious;
        if (!stepsFit(steps, b[j].mesh->numVertices(), b[j - 1].mesh->numVertices())) return false;
        for (size_t k = steps.size(); k-- > 0;) rows = backThrough(steps[k], rows);
    }
    // On from the tie to `after`.
    for (size_t i = ai; i > 0; --i) {
        const std::vector<VertexSources>& steps = *a[i].stepsToPrevious;
        if (!stepsFit(steps, a[i].mesh->numVertices(), a[i - 1].mesh->numVertices())) return false;
        for (const VertexSources& s : steps) rows = forwardThrough(s, rows, mix);
    }
    out.kept = rows.prefix;
    out.tail = std::move(rows.values);
    out.known = std::move(rows.known);
    return true;
}

}  // namespace hevra::geometry
