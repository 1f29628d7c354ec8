#include "internal/TmidBody.h"

namespace hevra::internal {

int TmidModifierFty::doAction(TmidBody* body, const void* component)
{
    if (!body) return -1;
    const int prepared = prepareForAction(body);
    if (prepared != 0) return prepared;
    return action(body, component);
}

const TpolyGroup* TmidModifierFty::getActiveGrpName(TmidBody* body, TpolyGrpType type)
{
    if (!body || !body->geom()) return nullptr;
    m_group.faces.clear();
    if (type == polyGroup0 || !body->hasFaceGroup()) {
        const int n = body->geom()->nbFace();
        m_group.faces.resize(static_cast<size_t>(n));
        for (int f = 0; f < n; ++f) m_group.faces[static_cast<size_t>(f)] = f;
        return &m_group;
    }
    const int n = body->geom()->nbFace();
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

void TpolySubdFaceAnyFty::predictCounts(const TpolyGeom& source, const std::vector<char>& inGroup, int rounds,
                                        long double& vertices, long double& faces)
{
    // Round i: M edges touch the group's F faces of C corners; it adds M
    // midpoints and F centres and turns the F faces into C quads. The quads
    // have 2 M + C edges and 4 C corners.
    long double m = 0, f = 0, c = 0;
    std::vector<char> touched(static_cast<size_t>(source.nbEdge()), 0);
    for (int face = 0; face < source.nbFace(); ++face) {
        if (!inGroup[static_cast<size_t>(face)]) continue;
        ++f;
        const int first = source.faceOffset(face), n = source.faceSize(face);
        c += n;
        for (int i = first; i < first + n; ++i) {
            char& t = touched[static_cast<size_t>(TpolyTopo::entryEdge(source.faceEdgeList()[i]))];
            if (!t) {
                t = 1;
                ++m;
            }
        }
    }
    vertices = source.nbVertex();
    faces = source.nbFace();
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

std::unique_ptr<TpolyGeom> TpolySubdFaceAnyFty::subdivideOnce(const TpolyGeom& source, const std::vector<char>& inGroup,
                                                              std::vector<char>& outGroup)
{
    const Tint32Array& fe = source.faceEdgeList();
    const int nf = source.nbFace();
    std::vector<HPoint> points(source.vertexBuffer().items());
    std::vector<int> mid(static_cast<size_t>(source.nbEdge()), -1);
    for (int f = 0; f < nf; ++f) {
        if (!inGroup[static_cast<size_t>(f)]) continue;
        const int first = source.faceOffset(f), n = source.faceSize(f);
        for (int i = first; i < first + n; ++i) {
            const int e = TpolyTopo::entryEdge(fe[i]);
            if (mid[static_cast<size_t>(e)] >= 0) continue;
            const HPoint& a = source.vertex(source.edge(e).v0);
            const HPoint& b = source.vertex(source.edge(e).v1);
            mid[static_cast<size_t>(e)] = static_cast<int>(points.size());
            points.push_back(HPoint((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5));
        }
    }
    std::vector<int> centre(static_cast<size_t>(nf), -1);
    for (int f = 0; f < nf; ++f)
        if (inGroup[static_cast<size_t>(f)]) {
            centre[static_cast<size_t>(f)] = static_cast<int>(points.size());
            points.push_back(source.getFaceCenterFromOffset(source.faceOffset(f)));
        }

    // Faces as vertex loops; per new face-vertex, where its uv comes from:
    // a mix of up to all the source face's corners.
    struct UvSource {
        int face, a, b;  // corners a and b of the face (b == a: one corner; a < 0: the centre)
    };
    std::vector<int> counts, loops;
    std::vector<UvSource> uvFrom;
    // Room for the result: each group corner becomes a quad, every other
    // face keeps its corners and gains at most one midpoint per edge.
    size_t cornersOut = 0, facesOut = 0;
    for (int f = 0; f < nf; ++f) {
        const size_t n = static_cast<size_t>(source.faceSize(f));
        cornersOut += inGroup[static_cast<size_t>(f)] ? 4 * n : 2 * n;
        facesOut += inGroup[static_cast<size_t>(f)] ? n : 1;
    }
    counts.reserve(facesOut);
    loops.reserve(cornersOut);
    uvFrom.reserve(cornersOut);
    outGroup.clear();
    outGroup.reserve(facesOut);
    for (int f = 0; f < nf; ++f) {
        const int first = source.faceOffset(f), n = source.faceSize(f);
        auto cornerVertex = [&](int k) { return source.getStartVertex(fe[first + k]); };
        auto edgeOf = [&](int k) { return TpolyTopo::entryEdge(fe[first + k]); };
        if (inGroup[static_cast<size_t>(f)]) {
            for (int k = 0; k < n; ++k) {
                const int prev = k == 0 ? n - 1 : k - 1, next = k + 1 == n ? 0 : k + 1;
                counts.push_back(4);
                loops.push_back(cornerVertex(k));
                loops.push_back(mid[static_cast<size_t>(edgeOf(k))]);
                loops.push_back(centre[static_cast<size_t>(f)]);
                loops.push_back(mid[static_cast<size_t>(edgeOf(prev))]);
                uvFrom.push_back({f, k, k});
                uvFrom.push_back({f, k, next});
                uvFrom.push_back({f, -1, -1});
                uvFrom.push_back({f, prev, k});
                outGroup.push_back(1);
            }
        } else {
            int count = 0;
            for (int k = 0; k < n; ++k) {
                loops.push_back(cornerVertex(k));
                uvFrom.push_back({f, k, k});
                ++count;
                const int m = mid[static_cast<size_t>(edgeOf(k))];
                if (m >= 0) {
                    loops.push_back(m);
                    uvFrom.push_back({f, k, k + 1 == n ? 0 : k + 1});
                    ++count;
                }
            }
            counts.push_back(count);
            outGroup.push_back(0);
        }
    }
    std::unique_ptr<TpolyGeom> out = TpolyGeom::fromFaces(std::move(points), counts, loops, true);
    if (!out) return nullptr;
    // Edge flags: a split edge keeps its own on both halves; the new inner
    // edges are soft. Read back through the face-vertices.
    {
        std::vector<char> seen(static_cast<size_t>(out->nbEdge()), 0);
        size_t at = 0;
        for (size_t nfNew = 0; nfNew < counts.size(); ++nfNew) {
            const int off = out->faceOffset(static_cast<int>(nfNew));
            for (int k = 0; k < counts[nfNew]; ++k, ++at) {
                const UvSource& s = uvFrom[at];
                const int e = TpolyTopo::entryEdge(out->faceEdgeList()[off + k]);
                if (seen[static_cast<size_t>(e)]) continue;
                seen[static_cast<size_t>(e)] = 1;
                // Quad edges 1 and 2 run inside the source face; the others
                // lie on the source edge of the face-vertex they come from.
                const bool inner = inGroup[static_cast<size_t>(s.face)] && (k == 1 || k == 2);
                bool hard = false;
                if (!inner) {
                    const int32_t entry = source.faceEdgeList()[source.faceOffset(s.face) + s.a];
                    hard = source.edge(TpolyTopo::entryEdge(entry)).hard;
                }
                out->edgeList()[e].hard = hard;
            }
        }
    }
    // Uvs: each set keeps its uvs; new face-vertices get new, mixed ones.
    for (int s = 0; s < source.nbMapSet(); ++s) {
        const TmapSet& src = source.mapSet(s);
        TmapSet& dst = out->mapSet(out->newEmptyMapSet(src.name));
        dst.u.items() = src.u.items();
        dst.v.items() = src.v.items();
        dst.faceRef.setLength(static_cast<int>(uvFrom.size()));
        for (size_t i = 0; i < uvFrom.size(); ++i) {
            const UvSource& from = uvFrom[i];
            const int first = source.faceOffset(from.face), n = source.faceSize(from.face);
            int id = -1;
            if (from.a >= 0 && from.a == from.b) {
                id = source.faceVertexUV(s, first + from.a);
            } else {
                float u = 0, v = 0;
                bool all = true;
                const int cnt = from.a < 0 ? n : 2;
                for (int j = 0; j < cnt; ++j) {
                    const int corner = from.a < 0 ? j : (j == 0 ? from.a : from.b);
                    const int uv = source.faceVertexUV(s, first + corner);
                    if (uv < 0 || uv >= src.u.length()) {
                        all = false;
                        break;
                    }
                    u += src.u[uv];
                    v += src.v[uv];
                }
                if (all) {
                    id = dst.u.length();
                    dst.u.addLast(u / static_cast<float>(cnt));
                    dst.v.addLast(v / static_cast<float>(cnt));
                }
            }
            dst.faceRef[static_cast<int>(i)] = id;
        }
    }
    if (source.currentMapSet() >= 0) out->setCurrentMapSet(out->findMapSet(source.mapSet(source.currentMapSet()).name));
    return out;
}

int TpolySubdFaceAnyFty::action(TmidBody* body, const void*)
{
    if (m_divisions <= 0) return 0;
    const TpolyGroup* group = getActiveGrpName(body, polyGroupFaces);
    if (!group) return -1;
    std::vector<char> marks(static_cast<size_t>(body->geom()->nbFace()), 0);
    for (int f : group->faces) marks[static_cast<size_t>(f)] = 1;
    long double vertices = 0, faces = 0;
    predictCounts(*body->geom(), marks, m_divisions, vertices, faces);
    if (vertices > kMaxResultElements || faces > kMaxResultElements) return -1;
    std::vector<char> next;
    for (int r = 0; r < m_divisions; ++r) {
        std::unique_ptr<TpolyGeom> out = subdivideOnce(*body->geom(), marks, next);
        if (!out) return -1;
        body->setMidBody(std::move(out));
        marks.swap(next);
    }
    std::vector<int> faceList;
    for (size_t f = 0; f < marks.size(); ++f)
        if (marks[f]) faceList.push_back(static_cast<int>(f));
    if (body->hasFaceGroup()) body->setFaceGroup(std::move(faceList));
    return 0;
}

}  // namespace hevra::internal
