#include "internal/TmidBody.h"

#include "internal/TresultMesh.h"

#include "geometry/Mesh.h"
#include "geometry/MeshLineage.h"
#include "geometry/Parallel.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

namespace hevra::internal {

using geometry::Mesh;
using geometry::MeshAccess;
using geometry::MeshEdge;

TpolyGeom* TmidBody::geom() const
{
    if (!m_geom && m_mesh) {
        m_geom = TpolyGeom::fromMesh(*m_mesh);
        m_mesh.reset();
    }
    m_opened = true;
    return m_geom.get();
}

void TmidBody::setHostMesh(std::shared_ptr<const Mesh> mesh, std::vector<geometry::VertexSources> steps)
{
    const bool traced = m_traced;
    setHostMesh(std::move(mesh));
    m_traced = traced;
    if (m_trace && m_traced)
        for (geometry::VertexSources& step : steps) m_trace->steps.push_back(std::move(step));
}

void TmidBody::setMidBody(std::unique_ptr<TpolyGeom> geom, TvertexSources sources)
{
    const bool traced = m_traced && m_trace && geom && sources.count() == geom->nbVertex() &&
                        (sources.shares.empty() || sources.shares.size() == sources.from.size());
    geometry::VertexSources step;
    if (traced) {
        step.sourceCount = m_geom ? m_geom->nbVertex() : m_mesh ? m_mesh->numVertices() : 0;
        step.offsets = std::move(sources.offsets);
        step.from = std::move(sources.from);
        step.shares = std::move(sources.shares);
    }
    setMidBody(std::move(geom));
    m_traced = traced;
    if (traced) m_trace->steps.push_back(std::move(step));
}

void TmidBody::traceVertices(bool on, std::shared_ptr<const geometry::MeshLineage> sourceLineage)
{
    m_trace.reset();
    if (!on || !m_mesh) return;
    m_trace = std::make_shared<geometry::MeshLineage>();
    m_trace->source = m_mesh;
    m_trace->sourceLineage = std::move(sourceLineage);
}

std::shared_ptr<const geometry::MeshLineage> TmidBody::takeLineage()
{
    if (!tracesVertices()) return nullptr;
    return std::move(m_trace);
}

int TmidBody::faceCount() const
{
    if (m_geom) return m_geom->nbFace();
    return m_mesh ? m_mesh->numFaces() : 0;
}

std::shared_ptr<const Mesh> TmidBody::takeMesh(std::string* error)
{
    if (m_mesh) return std::move(m_mesh);
    if (!m_geom) return nullptr;
    std::unique_ptr<TpolyGeom> g = std::move(m_geom);
    return g->moveToResult(error);
}

int TmidModifierFty::doAction(TmidBody* body, const void* component)
{
    if (!body) return -1;
    const int prepared = prepareForAction(body);
    if (prepared != 0) return prepared;
    return action(body, component);
}

const TpolyGroup* TmidModifierFty::getActiveGrpName(TmidBody* body, TpolyGrpType type)
{
    if (!body || !body->hasGeometry()) return nullptr;
    m_group.faces.clear();
    if (type == polyGroup0 || !body->hasFaceGroup()) {
        const int n = body->faceCount();
        m_group.faces.resize(static_cast<size_t>(n));
        for (int f = 0; f < n; ++f) m_group.faces[static_cast<size_t>(f)] = f;
        return &m_group;
    }
    const int n = body->faceCount();
    for (int f : body->faceGroup())
        if (f >= 0 && f < n) m_group.faces.push_back(f);
    return &m_group;
}

bool TpolyIter::grpInit(const TpolyGroup* group, TpolyGrpType)
{
    m_group = group;
    m_pos = 0;
    return group && !group->faces.empty();
}

void TpolySubdFaceAnyFty::predictCounts(const Mesh& source, const BigTable<char>& inGroup, int rounds,
                                        long double& vertices, long double& faces)
{
    // Round i: M edges touch the group's F faces of C corners; it adds M
    // midpoints and F centres and turns the F faces into C quads. The quads
    // have 2 M + C edges and 4 C corners.
    long double m = 0, f = 0, c = 0;
    BigTable<char> touched(static_cast<size_t>(source.numEdges()), 0);
    for (int face = 0; face < source.numFaces(); ++face) {
        if (!inGroup[static_cast<size_t>(face)]) continue;
        ++f;
        const int n = source.faceSize(face);
        const int* edges = source.faceEdges(face);
        c += n;
        for (int k = 0; k < n; ++k) {
            char& t = touched[static_cast<size_t>(edges[k])];
            if (!t) {
                t = 1;
                ++m;
            }
        }
    }
    vertices = source.numVertices();
    faces = source.numFaces();
    for (int r = 0; r < rounds && f > 0; ++r) {
        vertices += m + f;
        faces += c - f;
        const long double nm = 2 * m + c, nf = c, nc = 4 * c;
        m = nm;
        f = nf;
        c = nc;
        if (vertices > kMaxResultElements || faces > kMaxResultElements) return;
    }
}

namespace {

// A value per source edge on the big blocks, every place set to a value on
// the worker threads where the mesh is big (a vector would write each
// place twice, the first time on the caller alone).
class EdgeTable {
public:
    void fill(size_t n, int value)
    {
        m_values = std::make_unique<bigblocks::Scratch<int>>(n);
        int* const values = m_values->data();
        geometry::forPieces(n, size_t(1) << 16,
                            [&](size_t first, size_t last) { std::fill(values + first, values + last, value); });
    }
    int& operator[](size_t i) { return (*m_values)[i]; }
    int operator[](size_t i) const { return m_values->data()[i]; }

private:
    std::unique_ptr<bigblocks::Scratch<int>> m_values;
};

// One round of the face subdivision, written straight into the tables of
// the new mesh. Each new face-vertex comes from one source face: its
// corner a (b == a), the middle of its corners a and b, or its centre
// (a < 0); its uvs and colours come from there too.
class Subdivision {
public:
    Subdivision(const Mesh& source, const BigTable<char>& inGroup) : m_src(source), m_inGroup(inGroup) {}

    std::shared_ptr<Mesh> run(BigTable<char>& outGroup, geometry::VertexSources* sources);

private:
    // Uvs of one set, and colours of one set, as they are being made.
    struct UvOut {
        const geometry::UVSet* src;
        geometry::UVSet* out;
        // Per midpoint, two kept mixes: the ends' uv ids (lower first) and
        // the uv made of them, so that faces on both sides share it.
        struct Mix {
            int lo = -1, hi = -1, id = -1;
        };
        BigTable<Mix> mixes;
        int centre = -1;  // the current group face's centre uv
    };
    struct ColorOut {
        const geometry::ColorSet* src;
        geometry::ColorSet* out;
    };

    void findMidpoints();
    void makePoints();
    // The new vertices' sources: the ends of each midpoint's edge, the
    // corners of each centre's face.
    void traceSources(geometry::VertexSources& out) const;
    void copyFace(int f);
    // Faces first to last - 1, none of them touched.
    void copyFaces(int first, int last);
    void splitFace(int f);
    // Whether face f (outside the group) has an edge with a midpoint.
    bool touched(int f) const
    {
        if (m_midEdges.empty()) return false;
        const int n = m_src.faceSize(f);
        const int* edges = m_src.faceEdges(f);
        for (int k = 0; k < n; ++k)
            if (m_mid[static_cast<size_t>(edges[k])] >= 0) return true;
        return false;
    }
    void cutFace(int f, int centre);
    // Faces first to last - 1 one after another: the group's cut, those
    // beside it split, runs of the others copied.
    void makeFaces(int first, int last, int& centre);
    // All the faces, in pieces: the pieces with no face of the group nor
    // beside it are copied on worker threads, the others made one after
    // another. False, with no face made, where that does not pay (a small
    // mesh, a large group) or cannot be done (face runs not in face order).
    bool makeFacesInPieces(int& centre);
    // Faces a piece of makeFacesInPieces holds.
    static constexpr int kPieceFaces = 16384;
    // Whether making the faces in pieces pays: a mesh of several pieces, of
    // which the group and the faces beside it are a small part.
    bool piecesPay() const
    {
        const size_t faces = static_cast<size_t>(m_src.numFaces());
        return faces >= 4 * static_cast<size_t>(kPieceFaces) &&
               (static_cast<size_t>(m_groupFaces) + 2 * m_midEdges.size()) * 8 <= faces;
    }
    // Appends the face-vertex at `from` along the edge numbered by `number`
    // (made from `from` to `to` when it is new).
    void addCorner(int& number, int from, int to, bool smooth)
    {
        if (number < 0) {
            number = static_cast<int>(m_edges->size());
            m_edges->push_back(MeshEdge{from, to, smooth});
            m_smooth += smooth ? 1 : 0;
        }
        m_faceVertices->push_back(from);
        m_faceEdges->push_back(number);
    }
    void beginFace()
    {
        m_faceStart->push_back(static_cast<int>(m_faceVertices->size()));
        for (UvOut& u : m_uvs) u.centre = -1;
    }
    void endFace(bool group)
    {
        m_faceSize->push_back(static_cast<int>(m_faceVertices->size()) - m_faceStart->back());
        m_outGroup->push_back(group ? 1 : 0);
    }
    // The uvs and colours of a new face-vertex of face f (see above);
    // `midpoint` numbers the midpoint the mix of two corners makes.
    void addAttributes(int f, int a, int b, int midpoint);
    int mixUV(UvOut& set, int offset, int a, int b, int midpoint);
    // Half of edge e holding its end v.
    int& half(int e, int v)
    {
        const int m = m_mid[static_cast<size_t>(e)];
        return m_halfNumber[2 * static_cast<size_t>(m) + (m_src.edge(e).v0 == v ? 0 : 1)];
    }

    const Mesh& m_src;
    const BigTable<char>& m_inGroup;
    EdgeTable m_mid;              // per source edge, its midpoint's number (-1: none)
    std::vector<int> m_midEdges;  // the edge of each midpoint
    int m_groupFaces = 0;
    size_t m_groupCorners = 0;

    std::shared_ptr<Mesh> m_out;
    std::vector<int>*m_faceStart = nullptr, *m_faceSize = nullptr, *m_faceVertices = nullptr, *m_faceEdges = nullptr;
    std::vector<MeshEdge>* m_edges = nullptr;
    BigTable<char>* m_outGroup = nullptr;
    int m_smooth = 0;
    EdgeTable m_edgeNumber;      // per source edge left whole, its new number
    EdgeTable m_firstUse;        // per source edge left whole, its first face-vertex in the result's order
    BigTable<int> m_halfNumber;  // per midpoint, the new numbers of the halves from v0 and from v1
    std::vector<int> m_inner;    // the current group face's inner edges
    std::vector<UvOut> m_uvs;
    std::vector<ColorOut> m_colors;
};

void Subdivision::findMidpoints()
{
    m_mid.fill(static_cast<size_t>(m_src.numEdges()), -1);
    for (int f = 0; f < m_src.numFaces(); ++f) {
        if (!m_inGroup[static_cast<size_t>(f)]) continue;
        ++m_groupFaces;
        const int n = m_src.faceSize(f);
        m_groupCorners += static_cast<size_t>(n);
        const int* edges = m_src.faceEdges(f);
        for (int k = 0; k < n; ++k) {
            int& m = m_mid[static_cast<size_t>(edges[k])];
            if (m >= 0) continue;
            m = static_cast<int>(m_midEdges.size());
            m_midEdges.push_back(edges[k]);
        }
    }
}

void Subdivision::traceSources(geometry::VertexSources& out) const
{
    out = geometry::VertexSources();
    out.sourceCount = out.kept = m_src.numVertices();
    out.offsets.reserve(m_midEdges.size() + static_cast<size_t>(m_groupFaces) + 1);
    out.from.reserve(2 * m_midEdges.size() + m_groupCorners);
    for (int e : m_midEdges) {
        const int ends[2] = {m_src.edge(e).v0, m_src.edge(e).v1};
        out.add(ends, 2);
    }
    for (int f = 0; f < m_src.numFaces(); ++f)
        if (m_inGroup[static_cast<size_t>(f)]) out.add(m_src.faceVertices(f), m_src.faceSize(f));
}

void Subdivision::makePoints()
{
    std::vector<HPoint>& points = MeshAccess::points(*m_out);
    const std::vector<HPoint>& src = m_src.points();
    points.assign(src.begin(), src.end());
    for (int e : m_midEdges) {
        const HPoint& a = src[static_cast<size_t>(m_src.edge(e).v0)];
        const HPoint& b = src[static_cast<size_t>(m_src.edge(e).v1)];
        points.push_back(HPoint((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5));
    }
    for (int f = 0; f < m_src.numFaces(); ++f) {
        if (!m_inGroup[static_cast<size_t>(f)]) continue;
        const int n = m_src.faceSize(f);
        const int* verts = m_src.faceVertices(f);
        double x = 0, y = 0, z = 0;
        for (int k = 0; k < n; ++k) {
            const HPoint& p = src[static_cast<size_t>(verts[k])];
            x += p.x;
            y += p.y;
            z += p.z;
        }
        points.push_back(HPoint(x / n, y / n, z / n));
    }
}

int Subdivision::mixUV(UvOut& set, int offset, int a, int b, int midpoint)
{
    const std::vector<int>& ids = set.src->faceVertexUV;
    const int nu = static_cast<int>(set.src->u.size());
    const int n = b - a;  // the centre: corners a to b - 1
    const bool centre = midpoint < 0;
    const int first = ids[static_cast<size_t>(offset + a)];
    const int second = centre ? -1 : ids[static_cast<size_t>(offset + b)];
    if (centre && set.centre != -1) return set.centre;
    if (!centre) {
        if (first < 0 || first >= nu || second < 0 || second >= nu) return -1;
        const int lo = std::min(first, second), hi = std::max(first, second);
        for (size_t slot = 2 * static_cast<size_t>(midpoint); slot < 2 * static_cast<size_t>(midpoint) + 2; ++slot) {
            UvOut::Mix& mix = set.mixes[slot];
            if (mix.id >= 0 && mix.lo == lo && mix.hi == hi) return mix.id;
            if (mix.id < 0) {
                // The new mix, kept for the other side.
                float u = 0, v = 0;
                u += set.src->u[static_cast<size_t>(first)];
                u += set.src->u[static_cast<size_t>(second)];
                v += set.src->v[static_cast<size_t>(first)];
                v += set.src->v[static_cast<size_t>(second)];
                mix.lo = lo;
                mix.hi = hi;
                mix.id = static_cast<int>(set.out->u.size());
                set.out->u.push_back(u / 2.0f);
                set.out->v.push_back(v / 2.0f);
                return mix.id;
            }
        }
        // A third way round one edge (more than two faces): its own uv.
        float u = 0, v = 0;
        u += set.src->u[static_cast<size_t>(first)];
        u += set.src->u[static_cast<size_t>(second)];
        v += set.src->v[static_cast<size_t>(first)];
        v += set.src->v[static_cast<size_t>(second)];
        set.out->u.push_back(u / 2.0f);
        set.out->v.push_back(v / 2.0f);
        return static_cast<int>(set.out->u.size()) - 1;
    }
    float u = 0, v = 0;
    for (int k = a; k < b; ++k) {
        const int id = ids[static_cast<size_t>(offset + k)];
        if (id < 0 || id >= nu) return set.centre = -2;
        u += set.src->u[static_cast<size_t>(id)];
        v += set.src->v[static_cast<size_t>(id)];
    }
    set.out->u.push_back(u / static_cast<float>(n));
    set.out->v.push_back(v / static_cast<float>(n));
    return set.centre = static_cast<int>(set.out->u.size()) - 1;
}

void Subdivision::addAttributes(int f, int a, int b, int midpoint)
{
    if (m_uvs.empty() && m_colors.empty()) return;
    const int offset = m_src.faceOffset(f);
    const bool centre = a < 0;
    if (centre) {
        a = 0;
        b = m_src.faceSize(f);
    }
    for (UvOut& set : m_uvs) {
        int id;
        if (a == b)
            id = set.src->faceVertexUV[static_cast<size_t>(offset + a)];
        else
            id = mixUV(set, offset, a, b, centre ? -1 : midpoint);
        set.out->faceVertexUV.push_back(id < -1 ? -1 : id);
    }
    for (ColorOut& set : m_colors) {
        const float* src = set.src->rgba.data() + 4 * static_cast<size_t>(offset);
        std::vector<float>& out = set.out->rgba;
        if (a == b) {
            out.insert(out.end(), src + 4 * a, src + 4 * a + 4);
            continue;
        }
        float c[4] = {0, 0, 0, 0};
        bool all = true;
        const int n = centre ? b : 2;
        for (int j = 0; j < n && all; ++j) {
            const int k = centre ? j : (j == 0 ? a : b);
            all = set.src->isSet(offset + k);
            for (int i = 0; i < 4; ++i) c[i] += src[4 * k + i];
        }
        for (int i = 0; i < 4; ++i) out.push_back(all ? c[i] / static_cast<float>(n) : -1.0f);
    }
}

void Subdivision::copyFace(int f)
{
    const int n = m_src.faceSize(f);
    const int offset = m_src.faceOffset(f);
    const int* verts = m_src.faceVertices(f);
    const int* edges = m_src.faceEdges(f);
    beginFace();
    for (int k = 0; k < n; ++k) {
        const int e = edges[k];
        addCorner(m_edgeNumber[static_cast<size_t>(e)], verts[k], verts[k + 1 == n ? 0 : k + 1], m_src.edge(e).smooth);
    }
    for (UvOut& set : m_uvs) {
        const auto first = set.src->faceVertexUV.begin() + offset;
        set.out->faceVertexUV.insert(set.out->faceVertexUV.end(), first, first + n);
    }
    for (ColorOut& set : m_colors) {
        const auto first = set.src->rgba.begin() + 4 * static_cast<ptrdiff_t>(offset);
        set.out->rgba.insert(set.out->rgba.end(), first, first + 4 * n);
    }
    endFace(false);
}

void Subdivision::copyFaces(int first, int last)
{
    // Faces stored one after another are copied in bulk.
    const int from = m_src.faceOffset(first);
    int slots = 0;
    for (int f = first; f < last; ++f) {
        if (m_src.faceOffset(f) != from + slots) {
            for (int g = first; g < last; ++g) copyFace(g);
            return;
        }
        slots += m_src.faceSize(f);
    }
    const int to = static_cast<int>(m_faceVertices->size());
    const int* verts = m_src.faceVertices(first);
    const int* edges = m_src.faceEdges(first);
    m_faceVertices->insert(m_faceVertices->end(), verts, verts + slots);
    for (int f = first, at = 0; f < last; ++f) {
        const int n = m_src.faceSize(f);
        m_faceStart->push_back(to + at);
        m_faceSize->push_back(n);
        for (int k = 0; k < n; ++k) {
            const int e = edges[at + k];
            int& number = m_edgeNumber[static_cast<size_t>(e)];
            if (number < 0) {
                const bool smooth = m_src.edge(e).smooth;
                number = static_cast<int>(m_edges->size());
                m_edges->push_back(MeshEdge{verts[at + k], verts[at + (k + 1 == n ? 0 : k + 1)], smooth});
                m_smooth += smooth ? 1 : 0;
            }
            m_faceEdges->push_back(number);
        }
        at += n;
    }
    m_outGroup->insert(m_outGroup->end(), static_cast<size_t>(last - first), 0);
    for (UvOut& set : m_uvs) {
        const auto begin = set.src->faceVertexUV.begin() + from;
        set.out->faceVertexUV.insert(set.out->faceVertexUV.end(), begin, begin + slots);
    }
    for (ColorOut& set : m_colors) {
        const auto begin = set.src->rgba.begin() + 4 * static_cast<ptrdiff_t>(from);
        set.out->rgba.insert(set.out->rgba.end(), begin, begin + 4 * static_cast<ptrdiff_t>(slots));
    }
}

void Subdivision::splitFace(int f)
{
    // A face beside the group: the midpoints of its edges go into its loop.
    const int n = m_src.faceSize(f);
    const int* verts = m_src.faceVertices(f);
    const int* edges = m_src.faceEdges(f);
    const int firstMid = m_src.numVertices();
    beginFace();
    for (int k = 0; k < n; ++k) {
        const int e = edges[k], a = verts[k], b = verts[k + 1 == n ? 0 : k + 1];
        const bool smooth = m_src.edge(e).smooth;
        const int m = m_mid[static_cast<size_t>(e)];
        if (m < 0) {
            addCorner(m_edgeNumber[static_cast<size_t>(e)], a, b, smooth);
            addAttributes(f, k, k, -1);
            continue;
        }
        addCorner(half(e, a), a, firstMid + m, smooth);
        addAttributes(f, k, k, -1);
        addCorner(half(e, b), firstMid + m, b, smooth);
        addAttributes(f, k, k + 1 == n ? 0 : k + 1, m);
    }
    endFace(false);
}

void Subdivision::cutFace(int f, int centre)
{
    // A group face: one quad per corner (the corner, the midpoint after it,
    // the centre, the midpoint before it); the edges inside are soft.
    const int n = m_src.faceSize(f);
    const int* verts = m_src.faceVertices(f);
    const int* edges = m_src.faceEdges(f);
    const int firstMid = m_src.numVertices();
    m_inner.assign(static_cast<size_t>(n), -1);
    for (UvOut& u : m_uvs) u.centre = -1;
    for (int k = 0; k < n; ++k) {
        const int prev = k == 0 ? n - 1 : k - 1, next = k + 1 == n ? 0 : k + 1;
        const int e = edges[k], ep = edges[prev];
        const int after = m_mid[static_cast<size_t>(e)], before = m_mid[static_cast<size_t>(ep)];
        m_faceStart->push_back(static_cast<int>(m_faceVertices->size()));
        addCorner(half(e, verts[k]), verts[k], firstMid + after, m_src.edge(e).smooth);
        addAttributes(f, k, k, -1);
        addCorner(m_inner[static_cast<size_t>(k)], firstMid + after, centre, true);
        addAttributes(f, k, next, after);
        addCorner(m_inner[static_cast<size_t>(prev)], centre, firstMid + before, true);
        addAttributes(f, -1, -1, -1);
        addCorner(half(ep, verts[k]), firstMid + before, verts[k], m_src.edge(ep).smooth);
        addAttributes(f, prev, k, before);
        endFace(true);
    }
}

void Subdivision::makeFaces(int first, int last, int& centre)
{
    for (int f = first; f < last;) {
        if (m_inGroup[static_cast<size_t>(f)]) {
            cutFace(f, centre++);
            ++f;
        } else if (touched(f)) {
            splitFace(f);
            ++f;
        } else {
            int end = f + 1;
            while (end < last && !m_inGroup[static_cast<size_t>(end)] && !touched(end)) ++end;
            copyFaces(f, end);
            f = end;
        }
    }
}

bool Subdivision::makeFacesInPieces(int& centre)
{
    if (!piecesPay()) return false;
    const int nf = m_src.numFaces();
    const size_t count = (static_cast<size_t>(nf) + kPieceFaces - 1) / kPieceFaces;
    struct Piece {
        int first = 0, last = 0;  // its faces
        bool plain = true;        // none of them in the group or beside it
        // A plain piece's first face-vertex (of the source), face-vertices,
        // the edges it numbers (met there first) and how many are soft.
        int from = 0, corners = 0, edges = 0, soft = 0;
        // Where its faces, face-vertices and edges go in the result.
        size_t faceAt = 0, cornerAt = 0, edgeAt = 0;
    };
    std::vector<Piece> pieces(count);
    const std::vector<int>& faceEdges = m_src.allFaceEdges();
    const std::vector<int>& faceVertices = m_src.allFaceVertices();

    // Each whole edge is numbered where the result first meets it: at its
    // first face-vertex outside the group (a group face has none of them),
    // faces in order, each from its first corner. So that the face-vertices
    // of a face are its source's in order, the face runs must be stored in
    // face order.
    std::atomic<bool> inOrder{true};
    geometry::forPieces(count, 1, [&](size_t firstPiece, size_t lastPiece) {
        for (size_t p = firstPiece; p < lastPiece; ++p) {
            Piece& piece = pieces[p];
            piece.first = static_cast<int>(p) * kPieceFaces;
            piece.last = std::min(nf, piece.first + kPieceFaces);
            int expected = piece.first == 0 ? 0 : m_src.faceOffset(piece.first - 1) + m_src.faceSize(piece.first - 1);
            piece.from = expected;
            for (int f = piece.first; f < piece.last; ++f) {
                const int offset = m_src.faceOffset(f), n = m_src.faceSize(f);
                if (offset != expected) inOrder = false;
                expected = offset + n;
                if (m_inGroup[static_cast<size_t>(f)]) {
                    piece.plain = false;
                    continue;
                }
                for (int k = 0; k < n; ++k) {
                    const int e = faceEdges[static_cast<size_t>(offset + k)];
                    if (m_mid[static_cast<size_t>(e)] >= 0)
                        piece.plain = false;
                    else
                        geometry::lowerTo(m_firstUse[static_cast<size_t>(e)], offset + k);
                }
            }
            piece.corners = expected - piece.from;
        }
    });
    size_t plain = 0;
    for (const Piece& piece : pieces) plain += piece.plain ? 1 : 0;
    if (!inOrder || 2 * plain < count) return false;

    // The edges each plain piece numbers.
    geometry::forPieces(count, 1, [&](size_t firstPiece, size_t lastPiece) {
        for (size_t p = firstPiece; p < lastPiece; ++p) {
            Piece& piece = pieces[p];
            if (!piece.plain) continue;
            for (int c = piece.from; c < piece.from + piece.corners; ++c) {
                const int e = faceEdges[static_cast<size_t>(c)];
                if (m_firstUse[static_cast<size_t>(e)] != c) continue;
                ++piece.edges;
                piece.soft += m_src.edge(e).smooth ? 1 : 0;
            }
        }
    });

    // The pieces in order: a plain one takes its place in the tables (what
    // is copied as it is, copied), and the edges of those before another
    // one are numbered before that is made, as it reads their numbers.
    size_t numbered = 0;
    auto numberUpTo = [&](size_t end) {
        geometry::forPieces(end - numbered, 1, [&](size_t firstPiece, size_t lastPiece) {
            for (size_t p = numbered + firstPiece; p < numbered + lastPiece; ++p) {
                const Piece& piece = pieces[p];
                if (!piece.plain) continue;
                int number = static_cast<int>(piece.edgeAt);
                for (int c = piece.from; c < piece.from + piece.corners; ++c) {
                    const int e = faceEdges[static_cast<size_t>(c)];
                    if (m_firstUse[static_cast<size_t>(e)] == c) m_edgeNumber[static_cast<size_t>(e)] = number++;
                }
            }
        });
        numbered = end;
    };
    for (size_t p = 0; p < count; ++p) {
        Piece& piece = pieces[p];
        if (!piece.plain) {
            numberUpTo(p);
            makeFaces(piece.first, piece.last, centre);
            numbered = p + 1;
            continue;
        }
        const size_t faces = static_cast<size_t>(piece.last - piece.first);
        piece.faceAt = m_faceStart->size();
        piece.cornerAt = m_faceVertices->size();
        piece.edgeAt = m_edges->size();
        const auto from = static_cast<ptrdiff_t>(piece.from), to = from + piece.corners;
        m_faceVertices->insert(m_faceVertices->end(), faceVertices.begin() + from, faceVertices.begin() + to);
        for (UvOut& set : m_uvs)
            set.out->faceVertexUV.insert(set.out->faceVertexUV.end(), set.src->faceVertexUV.begin() + from,
                                         set.src->faceVertexUV.begin() + to);
        for (ColorOut& set : m_colors)
            set.out->rgba.insert(set.out->rgba.end(), set.src->rgba.begin() + 4 * from, set.src->rgba.begin() + 4 * to);
        m_outGroup->insert(m_outGroup->end(), faces, 0);
        // Written on worker threads below.
        m_faceStart->resize(piece.faceAt + faces);
        m_faceSize->resize(piece.faceAt + faces);
        m_faceEdges->resize(piece.cornerAt + static_cast<size_t>(piece.corners));
        m_edges->resize(piece.edgeAt + static_cast<size_t>(piece.edges));
        m_smooth += piece.soft;
    }
    numberUpTo(count);

    // The plain pieces' faces and edges.
    geometry::forPieces(count, 1, [&](size_t firstPiece, size_t lastPiece) {
        for (size_t p = firstPiece; p < lastPiece; ++p) {
            const Piece& piece = pieces[p];
            if (!piece.plain) continue;
            const int shift = static_cast<int>(piece.cornerAt) - piece.from;
            int* faceStart = m_faceStart->data() + piece.faceAt;
            int* faceSize = m_faceSize->data() + piece.faceAt;
            for (int f = piece.first; f < piece.last; ++f) {
                *faceStart++ = m_src.faceOffset(f) + shift;
                *faceSize++ = m_src.faceSize(f);
            }
            int* numbers = m_faceEdges->data() + piece.cornerAt;
            MeshEdge* edges = m_edges->data();
            for (int f = piece.first; f < piece.last; ++f) {
                const int offset = m_src.faceOffset(f), n = m_src.faceSize(f);
                const int* verts = faceVertices.data() + offset;
                for (int k = 0; k < n; ++k) {
                    const int c = offset + k, e = faceEdges[static_cast<size_t>(c)];
                    const int number = m_edgeNumber[static_cast<size_t>(e)];
                    *numbers++ = number;
                    if (m_firstUse[static_cast<size_t>(e)] == c)
                        edges[number] = MeshEdge{verts[k], verts[k + 1 == n ? 0 : k + 1], m_src.edge(e).smooth};
                }
            }
        }
    });
    return true;
}

std::shared_ptr<Mesh> Subdivision::run(BigTable<char>& outGroup, geometry::VertexSources* sources)
{
    findMidpoints();
    if (sources) traceSources(*sources);
    const int nf = m_src.numFaces();
    const size_t facesOut = static_cast<size_t>(nf - m_groupFaces) + m_groupCorners;
    // Each group corner makes a quad; other faces gain a corner per
    // midpoint they touch (two faces an edge, as a rule).
    const size_t cornersOut = static_cast<size_t>(m_src.numFaceVertices()) + 3 * m_groupCorners + 2 * m_midEdges.size();
    const size_t edgesOut = static_cast<size_t>(m_src.numEdges()) + m_midEdges.size() + m_groupCorners;
    const size_t pointsOut = static_cast<size_t>(m_src.numVertices()) + m_midEdges.size() + m_groupFaces;
    // The working tables first: kept memory they reuse is not let go of
    // for the fresh memory of the result.
    m_edgeNumber.fill(static_cast<size_t>(m_src.numEdges()), -1);
    if (piecesPay()) m_firstUse.fill(static_cast<size_t>(m_src.numEdges()), INT_MAX);
    m_halfNumber.assign(2 * m_midEdges.size(), -1);
    outGroup.clear();
    outGroup.reserve(facesOut);
    m_out = newResultMesh(pointsOut * sizeof(HPoint) + facesOut * 2 * sizeof(int) + edgesOut * sizeof(MeshEdge) +
                          cornersOut * sizeof(int) * (2 + m_src.numUVSets() + 4 * m_src.numColorSets()));
    m_faceStart = &MeshAccess::faceStart(*m_out);
    m_faceSize = &MeshAccess::faceSize(*m_out);
    m_faceVertices = &MeshAccess::faceVertices(*m_out);
    m_faceEdges = &MeshAccess::faceEdges(*m_out);
    m_edges = &MeshAccess::edges(*m_out);
    m_outGroup = &outGroup;
    // Uv sets: "map1" first, as on every host mesh; colour sets as they are.
    std::vector<geometry::UVSet>& uvSets = MeshAccess::uvSets(*m_out);
    std::vector<int> uvSources;
    const int map1 = m_src.findUVSet("map1");
    uvSources.push_back(map1);
    for (int s = 0; s < m_src.numUVSets(); ++s)
        if (s != map1) uvSources.push_back(s);
    uvSets.resize(uvSources.size());
    std::vector<geometry::ColorSet>& colorSets = MeshAccess::colorSets(*m_out);
    colorSets.resize(static_cast<size_t>(m_src.numColorSets()));

    // Room for every table of the result, its fresh memory faulted in at once.
    FreshTables fresh;
    fresh.reserve(MeshAccess::points(*m_out), pointsOut);
    fresh.reserve(*m_faceStart, facesOut);
    fresh.reserve(*m_faceSize, facesOut);
    fresh.reserve(*m_faceVertices, cornersOut);
    fresh.reserve(*m_faceEdges, cornersOut);
    fresh.reserve(*m_edges, edgesOut);
    for (size_t i = 0; i < uvSources.size(); ++i) {
        fresh.reserve(uvSets[i].faceVertexUV, cornersOut);
        if (uvSources[i] < 0) continue;
        // New uvs: at most one per side of each midpoint and one per centre.
        const size_t uvs =
            m_src.uvSet(uvSources[i]).u.size() + 2 * m_midEdges.size() + static_cast<size_t>(m_groupFaces);
        fresh.reserve(uvSets[i].u, uvs);
        fresh.reserve(uvSets[i].v, uvs);
    }
    for (geometry::ColorSet& set : colorSets) fresh.reserve(set.rgba, 4 * cornersOut);
    fresh.faultIn();
    makePoints();

    uvSets[0].name = "map1";
    for (size_t i = 0; i < uvSources.size(); ++i) {
        if (uvSources[i] < 0) continue;
        geometry::UVSet& out = uvSets[i];
        const geometry::UVSet& src = m_src.uvSet(uvSources[i]);
        out.name = src.name;
        out.u.assign(src.u.begin(), src.u.end());
        out.v.assign(src.v.begin(), src.v.end());
        m_uvs.push_back(UvOut{&src, &out, {}, -1});
        m_uvs.back().mixes.assign(2 * m_midEdges.size(), UvOut::Mix());
    }
    for (int s = 0; s < m_src.numColorSets(); ++s) {
        colorSets[static_cast<size_t>(s)].name = m_src.colorSet(s).name;
        m_colors.push_back(ColorOut{&m_src.colorSet(s), &colorSets[static_cast<size_t>(s)]});
    }

    int centre = m_src.numVertices() + static_cast<int>(m_midEdges.size());
    if (!makeFacesInPieces(centre)) makeFaces(0, nf, centre);

    MeshAccess::faceVertexCount(*m_out) = static_cast<int>(m_faceVertices->size());
    if (uvSources[0] < 0) uvSets[0].faceVertexUV.assign(m_faceVertices->size(), -1);
    MeshAccess::smoothEdgeCount(*m_out) = m_smooth;
    MeshAccess::currentUVSet(*m_out) = 0;
    if (m_src.numUVSets() > 0) {
        const int current = m_src.currentUVSet();
        for (size_t i = 0; i < uvSources.size(); ++i)
            if (uvSources[i] == current) MeshAccess::currentUVSet(*m_out) = static_cast<int>(i);
    }
    MeshAccess::currentColorSet(*m_out) = m_src.currentColorSet();
    return std::move(m_out);
}

}  // namespace

std::shared_ptr<Mesh> TpolySubdFaceAnyFty::subdivideOnce(const Mesh& source, const BigTable<char>& inGroup,
                                                         BigTable<char>& outGroup, geometry::VertexSources* sources)
{
    return Subdivision(source, inGroup).run(outGroup, sources);
}

int TpolySubdFaceAnyFty::action(TmidBody* body, const void*)
{
    if (m_divisions <= 0) return 0;
    const TpolyGroup* group = getActiveGrpName(body, polyGroupFaces);
    if (!group) return -1;
    // The body's host mesh, or that of its geometry; the body keeps what it
    // holds until the result is there.
    std::shared_ptr<const Mesh> mesh = body->hostMesh();
    if (!mesh) {
        auto made = std::make_shared<Mesh>();
        if (!body->geom()->toMesh(*made)) return -1;
        mesh = std::move(made);
    }
    BigTable<char> marks(static_cast<size_t>(mesh->numFaces()), 0);
    for (int f : group->faces) marks[static_cast<size_t>(f)] = 1;
    long double vertices = 0, faces = 0;
    predictCounts(*mesh, marks, m_divisions, vertices, faces);
    if (vertices > kMaxResultElements || faces > kMaxResultElements) return -1;
    BigTable<char> next;
    // Rounds after the first over an empty group copy the mesh as it is.
    const bool any = std::find(marks.begin(), marks.end(), 1) != marks.end();
    const int rounds = any ? m_divisions : std::min(m_divisions, 1);
    // Where the new vertices came from, round by round, while followed.
    std::vector<geometry::VertexSources> steps;
    for (int r = 0; r < rounds; ++r) {
        if (body->followsVertices()) steps.emplace_back();
        mesh = subdivideOnce(*mesh, marks, next, steps.empty() ? nullptr : &steps.back());
        marks.swap(next);
    }
    body->setHostMesh(std::move(mesh), std::move(steps));
    std::vector<int> faceList;
    for (size_t f = 0; f < marks.size(); ++f)
        if (marks[f]) faceList.push_back(static_cast<int>(f));
    if (body->hasFaceGroup()) body->setFaceGroup(std::move(faceList));
    return 0;
}

}  // namespace hevra::internal
