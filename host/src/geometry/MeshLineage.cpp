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

// Rows with a known flag each.
struct Rows {
    std::vector<double> values;
    std::vector<char> known;

    // `count` rows of 0, not known.
    void reset(size_t count, size_t width)
    {
        values.assign(count * width, 0.0);
        known.assign(count, 0);
    }
};

// The rows of a step's source read back from the rows of what it made:
// through its kept vertices and the made vertices of one source each.
Rows backThrough(const VertexSources& step, const Rows& made, size_t width)
{
    Rows out;
    out.reset(static_cast<size_t>(step.sourceCount), width);
    auto copy = [&](int to, int from) {
        if (out.known[static_cast<size_t>(to)] || !made.known[static_cast<size_t>(from)]) return;
        std::copy_n(made.values.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(from) * width), width,
                    out.values.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(to) * width));
        out.known[static_cast<size_t>(to)] = 1;
    };
    for (int v = 0; v < step.kept; ++v) copy(v, v);
    for (size_t i = 0; i + 1 < step.offsets.size(); ++i)
        if (step.offsets[i + 1] - step.offsets[i] == 1) copy(step.from[static_cast<size_t>(step.offsets[i])], step.kept + static_cast<int>(i));
    return out;
}

// The rows of what a step made from the rows of its source.
Rows forwardThrough(const VertexSources& step, const Rows& source, size_t width,
                    const std::function<void(double*)>& mix)
{
    Rows out;
    out.reset(static_cast<size_t>(step.count()), width);
    std::copy_n(source.values.begin(), static_cast<size_t>(step.kept) * width, out.values.begin());
    std::copy_n(source.known.begin(), static_cast<size_t>(step.kept), out.known.begin());
    for (size_t i = 0; i + 1 < step.offsets.size(); ++i) {
        const int first = step.offsets[i], last = step.offsets[i + 1];
        if (first == last) continue;
        const size_t v = static_cast<size_t>(step.kept) + i;
        double* row = out.values.data() + v * width;
        bool all = true;
        for (int k = first; k < last && all; ++k) {
            const size_t s = static_cast<size_t>(step.from[static_cast<size_t>(k)]);
            all = source.known[s] != 0;
            const double* from = source.values.data() + s * width;
            if (step.shares.empty())
                for (size_t c = 0; c < width; ++c) row[c] += from[c];
            else
                for (size_t c = 0; c < width; ++c) row[c] += step.shares[static_cast<size_t>(k)] * from[c];
        }
        if (!all) {
            std::fill_n(row, width, 0.0);
            continue;
        }
        if (step.shares.empty())  // the mean
            for (size_t c = 0; c < width; ++c) row[c] /= static_cast<double>(last - first);
        if (mix) mix(row);
        out.known[v] = 1;
    }
    return out;
}

}  // namespace

bool followLineage(const Mesh& before, const std::shared_ptr<const MeshLineage>& beforeLineage, const Mesh& after,
                   const std::shared_ptr<const MeshLineage>& afterLineage, const std::vector<double>& values,
                   size_t width, const std::function<void(double* row)>& mix, std::vector<double>& out,
                   std::vector<char>& known)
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

    // Back from `before` to the tie.
    Rows rows;
    rows.reset(static_cast<size_t>(before.numVertices()), width);
    std::copy_n(values.begin(), std::min(values.size(), rows.values.size()), rows.values.begin());
    std::fill(rows.known.begin(), rows.known.end(), 1);
    for (size_t j = 1; j <= bj; ++j) {
        const std::vector<VertexSources>& steps = *b[j].stepsToPrevious;
        if (!stepsFit(steps, b[j].mesh->numVertices(), b[j - 1].mesh->numVertices())) return false;
        for (size_t k = steps.size(); k-- > 0;) rows = backThrough(steps[k], rows, width);
    }
    // On from the tie to `after`.
    for (size_t i = ai; i > 0; --i) {
        const std::vector<VertexSources>& steps = *a[i].stepsToPrevious;
        if (!stepsFit(steps, a[i].mesh->numVertices(), a[i - 1].mesh->numVertices())) return false;
        for (const VertexSources& s : steps) rows = forwardThrough(s, rows, width, mix);
    }
    out = std::move(rows.values);
    known = std::move(rows.known);
    return true;
}

}  // namespace hevra::geometry
