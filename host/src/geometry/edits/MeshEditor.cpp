/*
 * Collects a mesh edit as an overlay and writes it into the mesh in one pass, producing an undo
 * record. MeshEditor reads through to the mesh, keeps changed old elements in maps and keeps new
 * ones in vectors whose ids follow the original counts. commit validates touched faces and the
 * removed elements. It then describes the mesh before and after as two MeshSide records (counts,
 * ids absent on the other side, records of changed elements) and hands both to applyMeshSide.
 * applyMeshSide turns either side into the other, so the same call serves commit, undo and redo.
 * FaceLoop holds one face's corners with their uv ids and colours.
 */
#include "geometry/edits/MeshEditor.h"

#include <algorithm>
#include <memory>

namespace hevra::geometry {

// Linear search; returns −1 when v is not a corner of this loop.
int FaceLoop::find(int v) const
{
    for (int k = 0; k < size(); ++k)
        if (verts[static_cast<size_t>(k)] == v) return k;
    return -1;
}

// Makes an empty loop with as many uv and colour sets as `like`, so that append can fill each set
// in step.
FaceLoop FaceLoop::shaped(const FaceLoop& like)
{
    FaceLoop out;
    out.uvs.resize(like.uvs.size());
    out.colors.resize(like.colors.size());
    return out;
}

// Copies corner k of `from` (its vertex, uv ids and four colour floats) to the end, with `edge` as
// the edge leaving it. Both loops must have the same sets.
void FaceLoop::append(const FaceLoop& from, int k, int edge)
{
    verts.push_back(from.verts[static_cast<size_t>(k)]);
    edges.push_back(edge);
    for (size_t s = 0; s < uvs.size(); ++s) uvs[s].push_back(from.uvs[s][static_cast<size_t>(k)]);
    for (size_t s = 0; s < colors.size(); ++s) {
        const float* c = from.colors[s].data() + 4 * k;
        colors[s].insert(colors[s].end(), c, c + 4);
    }
}

// Removes corner k from every parallel table, taking four floats from each colour set.
void FaceLoop::erase(int k)
{
    verts.erase(verts.begin() + k);
    edges.erase(edges.begin() + k);
    for (auto& ids : uvs) ids.erase(ids.begin() + k);
    for (auto& c : colors) c.erase(c.begin() + 4 * k, c.begin() + 4 * k + 4);
}

std::size_t FaceLoop::bytes() const
{
    // A size estimate for undo accounting, built from element counts; spare capacity is not
    // included.
    std::size_t b = sizeof(FaceLoop) + (verts.size() + edges.size()) * sizeof(int);
    for (const auto& ids : uvs) b += sizeof(ids) + ids.size() * sizeof(int);
    for (const auto& c : colors) b += sizeof(c) + c.size() * sizeof(float);
    return b;
}

std::size_t MeshSide::bytes() const
{
    std::size_t b = sizeof(MeshSide) + uvCount.size() * sizeof(int) +
                    (goneV.size() + goneE.size() + goneF.size()) * sizeof(int) + points.size() * sizeof(points[0]) +
                    edges.size() * sizeof(edges[0]);
    for (const auto& t : uvTail) b += sizeof(t) + t.size() * sizeof(float);
    for (const auto& f : faces) b += sizeof(int) + f.second.bytes();
    for (const auto& g : groups) b += sizeof(g) + g.faces.size() * sizeof(int);
    return b;
}

namespace {

// Old-to-new ids of one element kind. Empty when every kept id keeps its
// number (what goes is a tail of `from` and what comes a tail of `to`).
std::vector<int> keptMap(int nFrom, const std::vector<int>& goneFrom, int nTo, const std::vector<int>& goneTo)
{
    // gone must be sorted and free of duplicates. Then first == n − size together with last == n −
    // 1 means the ids are exactly the top of the range. Example: with n = 10, {8, 9} is a tail and
    // {7, 9} is not.
    auto isTail = [](int n, const std::vector<int>& gone) {
        return gone.empty() || (gone.front() == n - static_cast<int>(gone.size()) && gone.back() == n - 1);
    };
    if (isTail(nFrom, goneFrom) && isTail(nTo, goneTo)) return {};
    std::vector<int> map(static_cast<size_t>(nFrom), -1);
    size_t g = 0, h = 0;
    int to = 0;
    for (int i = 0; i < nFrom; ++i) {
        if (g < goneFrom.size() && goneFrom[g] == i) {
            ++g;
            continue;
        }
        // Ids gone on the `to` side are slots that arrive there and are filled by records, so kept
        // elements skip them. Example: from 5 with {1, 3} gone to 4 with {3} arriving gives {0,
        // −1, 1, −1, 2}. The reverse, from 4 with {3} to 5 with {1, 3}, gives {0, 2, 4, −1} and
        // reopens the gaps.
        while (h < goneTo.size() && goneTo[h] == to) {
            ++h;
            ++to;
        }
        map[static_cast<size_t>(i)] = to++;
    }
    return map;
}

// New-to-old ids of kept elements (-1 for the ones that come).
std::vector<int> inverse(const std::vector<int>& map, int nTo)
{
    // Slots left at −1 are the ones that records fill.
    std::vector<int> inv(static_cast<size_t>(nTo), -1);
    for (size_t i = 0; i < map.size(); ++i)
        if (map[i] >= 0) inv[static_cast<size_t>(map[i])] = static_cast<int>(i);
    return inv;
}

template <typename T, typename Remap>
void applyRecords(std::vector<T>& data, int nFrom, const std::vector<int>& goneFrom, int nTo,
                  const std::vector<int>& goneTo, const std::vector<std::pair<int, T>>& records,
                  const std::vector<int>& map, Remap remap, bool remapKept)
{
    (void)nFrom;
    (void)goneFrom;
    (void)goneTo;
    // With identity numbering the tail shrinks or grows to the new count, and kept elements are
    // remapped in place only when their references change.
    if (map.empty()) {
        data.resize(static_cast<size_t>(nTo));
        if (remapKept)
            for (int i = 0; i < nTo; ++i) remap(data[static_cast<size_t>(i)]);
    } else {
        // Kept elements all move one way (removals close gaps to the left,
        // undone removals open them to the right): move them in place.
        bool left = true, right = true;
        // left holds when every kept element moves to a lower or equal index; right holds when
        // every one moves to a higher or equal index.
        for (size_t i = 0; i < map.size(); ++i)
            if (map[i] >= 0) {
                left = left && map[i] <= static_cast<int>(i);
                right = right && map[i] >= static_cast<int>(i);
            }
        auto put = [&](size_t i) {
            T value = data[i];
            if (remapKept) remap(value);
            data[static_cast<size_t>(map[i])] = value;
        };
        if (left || right) {
            data.resize(std::max(data.size(), static_cast<size_t>(nTo)));
            // Moving left, a forward pass writes only slots it has already read; moving right, a
            // backward pass does the same. The array first grows to fit the larger count and is
            // then cut to nTo.
            if (left) {
                for (size_t i = 0; i < map.size(); ++i)
                    if (map[i] >= 0) put(i);
            } else {
                for (size_t i = map.size(); i-- > 0;)
                    if (map[i] >= 0) put(i);
            }
            data.resize(static_cast<size_t>(nTo));
        } else {
            // Mixed moves would overwrite unread values, so kept values go through a fresh array.
            std::vector<T> next(static_cast<size_t>(nTo));
            for (size_t i = 0; i < map.size(); ++i)
                if (map[i] >= 0) {
                    T value = data[i];
                    if (remapKept) remap(value);
                    next[static_cast<size_t>(map[i])] = value;
                }
            data.swap(next);
        }
    }
    // Records are applied last. They fill arriving slots and overwrite changed ones, and they are
    // already in the target numbering.
    for (const auto& r : records) data[static_cast<size_t>(r.first)] = r.second;
}

}  // namespace

namespace {

// Per-thread storage for the face-offset table, reused between calls.
std::vector<size_t>& scratchOffsets()
{
    static thread_local std::vector<size_t> offsets;
    return offsets;
}

}  // namespace

void applyMeshSide(Mesh& mesh, const MeshSide& from, const MeshSide& to, MeshIndexMap* indexMap)
{
    // Each side's gone list names ids that do not exist on the other side: removals on `from` and
    // arrivals on `to`. That symmetry lets the same call both undo and redo.
    std::vector<int> vmap = keptMap(from.nV, from.goneV, to.nV, to.goneV);
    std::vector<int> emap = keptMap(from.nE, from.goneE, to.nE, to.goneE);
    std::vector<int> fmap = keptMap(from.nF, from.goneF, to.nF, to.goneF);
    const bool vSame = vmap.empty(), eSame = emap.empty();

    applyRecords(
        MeshAccess::points(mesh), from.nV, from.goneV, to.nV, to.goneV, to.points, vmap, [](HPoint&) {}, false);
    // Edges hold vertex ids, so kept edges are remapped whenever vertices were renumbered.
    applyRecords(
        MeshAccess::edges(mesh), from.nE, from.goneE, to.nE, to.goneE, to.edges, emap,
        [&](MeshEdge& e) {
            e.v0 = vmap[static_cast<size_t>(e.v0)];
            e.v1 = vmap[static_cast<size_t>(e.v1)];
        },
        !vSame);

    // Faces: everything from the first face that changes on is written again.
    std::vector<int>& start = MeshAccess::faceStart(mesh);
    std::vector<int>& fverts = MeshAccess::faceVertices(mesh);
    std::vector<int>& fedges = MeshAccess::faceEdges(mesh);
    std::vector<UVSet>& sets = MeshAccess::uvSets(mesh);
    std::vector<ColorSet>& colors = MeshAccess::colorSets(mesh);
    // An empty mesh may have no offset table; a single 0 entry makes start[first] valid.
    if (start.empty()) start.push_back(0);
    const int keptFaces = from.nF - static_cast<int>(from.goneF.size());
    int first = 0;
    std::vector<int> oldOf;
    // Faces before `first` keep their corners and offsets. This is possible only when no face,
    // vertex or edge is renumbered; then rewriting begins at the first record or at the removed
    // tail, whichever comes first. Example: 10 faces with {8, 9} gone and a record for face 3 give
    // first = 3. Otherwise every face is rewritten from 0.
    if (fmap.empty()) {
        if (vSame && eSame) {
            first = keptFaces;
            if (!to.faces.empty()) first = std::min(first, to.faces.front().first);
        }
    } else {
        // oldOf maps each face id on the `to` side back to the face it comes from, with −1 for
        // faces that records supply.
        oldOf = inverse(fmap, to.nF);
    }
    // The corner offset where rewriting starts; everything before it stays untouched.
    const int base = start[static_cast<size_t>(first)];
    // Scratch tables for the rewritten part, kept between edits so that big
    // meshes do not fault fresh pages in on every edit.
    static thread_local std::vector<int> scratchStart, scratchVerts, scratchEdges;
    static thread_local std::vector<std::vector<int>> scratchUVs;
    static thread_local std::vector<std::vector<float>> scratchColors;
    std::vector<int>& nStart = scratchStart;
    std::vector<int>& nVerts = scratchVerts;
    std::vector<int>& nEdges = scratchEdges;
    std::vector<std::vector<int>>& nUVs = scratchUVs;
    std::vector<std::vector<float>>& nColors = scratchColors;
    nStart.clear();
    nVerts.clear();
    nEdges.clear();
    nUVs.resize(sets.size());
    nColors.resize(colors.size());
    for (auto& x : nUVs) x.clear();
    for (auto& x : nColors) x.clear();
    nStart.reserve(static_cast<size_t>(to.nF - first));
    // r becomes the first record at or after `first`. Records are sorted by id, so the passes
    // below consume them in order.
    size_t r = 0;
    while (r < to.faces.size() && to.faces[r].first < first) ++r;
    // In place when every kept face is read before anything is written over
    // it (edits that only shrink or drop faces); else through the scratch tables.
    // In place, front to back, when every kept face moves towards the front
    // (edits that shrink or drop faces), or back to front when every kept
    // face moves towards the back (edits that grow faces); else through the
    // scratch tables.
    bool forward = true, backward = true;
    // This pass lays out the new corner offsets (outAt: one per rewritten face plus the end). It
    // also checks whether each kept face's new offset is at or before its old one (forward) or at
    // or after it (backward). Records do not enter the check. Example: a 4-corner face at offset
    // 12 replaced by 3 corners moves every later face back by one, so the layout is forward.
    size_t total = static_cast<size_t>(base);
    std::vector<size_t>& outAt = scratchOffsets();
    outAt.clear();
    size_t q = r;
    for (int f = first; f < to.nF; ++f) {
        outAt.push_back(total);
        if (q < to.faces.size() && to.faces[q].first == f) {
            total += to.faces[q++].second.verts.size();
            continue;
        }
        const int o = oldOf.empty() ? f : oldOf[static_cast<size_t>(f)];
        const size_t from = static_cast<size_t>(start[static_cast<size_t>(o)]);
        forward = forward && total <= from;
        backward = backward && total >= from;
        total += static_cast<size_t>(start[static_cast<size_t>(o) + 1]) - from;
    }
    outAt.push_back(total);
    const bool inPlace = forward || backward;
    // Appends face-vertices [k0, k1) of the old tables (or of a record) at `out`.
    auto writeOld = [&](int o, size_t out, bool scratch) {
        const int s0 = start[static_cast<size_t>(o)], s1 = start[static_cast<size_t>(o) + 1];
        auto at = [&](int k) {
            const int v = fverts[static_cast<size_t>(k)], e = fedges[static_cast<size_t>(k)];
            const int nv = vSame ? v : vmap[static_cast<size_t>(v)], ne = eSame ? e : emap[static_cast<size_t>(e)];
            if (scratch) {
                nVerts.push_back(nv);
                nEdges.push_back(ne);
            } else {
                fverts[out + static_cast<size_t>(k - s0)] = nv;
                fedges[out + static_cast<size_t>(k - s0)] = ne;
            }
        };
        // Moving towards the back, copy from the end so that nothing is overwritten before it is read.
        const bool down = !scratch && out > static_cast<size_t>(s0);
        if (down)
            for (int k = s1; k-- > s0;) at(k);
        else
            for (int k = s0; k < s1; ++k) at(k);
        for (size_t s = 0; s < sets.size(); ++s) {
            std::vector<int>& ids = sets[s].faceVertexUV;
            if (scratch)
                nUVs[s].insert(nUVs[s].end(), ids.begin() + s0, ids.begin() + s1);
            else if (down)
                std::copy_backward(ids.begin() + s0, ids.begin() + s1,
                                   ids.begin() + static_cast<long>(out) + (s1 - s0));
            else
                std::copy(ids.begin() + s0, ids.begin() + s1, ids.begin() + static_cast<long>(out));
        }
        for (size_t s = 0; s < colors.size(); ++s) {
            std::vector<float>& rgba = colors[s].rgba;
            if (scratch)
                nColors[s].insert(nColors[s].end(), rgba.begin() + 4 * s0, rgba.begin() + 4 * s1);
            else if (down)
                std::copy_backward(rgba.begin() + 4 * s0, rgba.begin() + 4 * s1,
                                   rgba.begin() + 4 * (static_cast<long>(out) + (s1 - s0)));
            else
                std::copy(rgba.begin() + 4 * s0, rgba.begin() + 4 * s1, rgba.begin() + 4 * static_cast<long>(out));
        }
        return static_cast<size_t>(s1 - s0);
    };
    // Does the same as writeOld for a record, whose ids are already in the target numbering.
    auto writeRecord = [&](const FaceLoop& loop, size_t out, bool scratch) {
        if (scratch) {
            nVerts.insert(nVerts.end(), loop.verts.begin(), loop.verts.end());
            nEdges.insert(nEdges.end(), loop.edges.begin(), loop.edges.end());
        } else {
            std::copy(loop.verts.begin(), loop.verts.end(), fverts.begin() + static_cast<long>(out));
            std::copy(loop.edges.begin(), loop.edges.end(), fedges.begin() + static_cast<long>(out));
        }
        for (size_t s = 0; s < sets.size(); ++s) {
            if (scratch)
                nUVs[s].insert(nUVs[s].end(), loop.uvs[s].begin(), loop.uvs[s].end());
            else
                std::copy(loop.uvs[s].begin(), loop.uvs[s].end(),
                          sets[s].faceVertexUV.begin() + static_cast<long>(out));
        }
        for (size_t s = 0; s < colors.size(); ++s) {
            if (scratch)
                nColors[s].insert(nColors[s].end(), loop.colors[s].begin(), loop.colors[s].end());
            else
                std::copy(loop.colors[s].begin(), loop.colors[s].end(),
                          colors[s].rgba.begin() + 4 * static_cast<long>(out));
        }
        return loop.verts.size();
    };
    if (inPlace) {
        // When writing in place, the tables must hold both the old layout, which is still being
        // read, and the new one until the final cut.
        const size_t room = std::max(total, fverts.size());
        fverts.resize(room);
        fedges.resize(room);
        for (auto& set : sets) set.faceVertexUV.resize(room);
        for (auto& set : colors) set.rgba.resize(4 * room);
    }
    const bool scratch = !inPlace;
    if (scratch) {
        // Scratch holds only the rewritten part, which is total − base corners.
        const size_t estimate = total - static_cast<size_t>(base);
        nVerts.reserve(estimate);
        nEdges.reserve(estimate);
        for (auto& x : nUVs) x.reserve(estimate);
        for (auto& x : nColors) x.reserve(4 * estimate);
    }
    // Backward-only layouts are written from the last face down using the precomputed offsets,
    // taking records from the end of the list. When both directions hold, the forward branch runs.
    if (!forward && backward) {
        size_t rr = r;
        while (rr < to.faces.size() && to.faces[rr].first < to.nF) ++rr;
        for (int f = to.nF; f-- > first;) {
            const size_t out = outAt[static_cast<size_t>(f - first)];
            if (rr > r && to.faces[rr - 1].first == f)
                writeRecord(to.faces[--rr].second, out, false);
            else
                writeOld(oldOf.empty() ? f : oldOf[static_cast<size_t>(f)], out, false);
        }
        // outAt[0] equals base, which is already in start, so the new starts are taken from the
        // second entry on.
        for (size_t i = 1; i < outAt.size(); ++i) nStart.push_back(static_cast<int>(outAt[i]));
    } else {
        // Used for forward in-place writing and for scratch; offsets grow face by face.
        size_t offset = static_cast<size_t>(base);
        for (int f = first; f < to.nF; ++f) {
            if (r < to.faces.size() && to.faces[r].first == f)
                offset += writeRecord(to.faces[r++].second, offset, scratch);
            else
                offset += writeOld(oldOf.empty() ? f : oldOf[static_cast<size_t>(f)], offset, scratch);
            nStart.push_back(static_cast<int>(offset));
        }
    }
    // Keeps start[0..first], whose last entry is base, and appends the rewritten offsets, giving
    // to.nF + 1 entries in all.
    start.resize(static_cast<size_t>(first) + 1);
    start.insert(start.end(), nStart.begin(), nStart.end());
    // In place, the tables are cut to the final corner count; scratch output replaces everything
    // after base.
    if (inPlace) {
        fverts.resize(total);
        fedges.resize(total);
        for (auto& set : sets) set.faceVertexUV.resize(total);
        for (auto& set : colors) set.rgba.resize(4 * total);
    } else {
        fverts.resize(static_cast<size_t>(base));
        fverts.insert(fverts.end(), nVerts.begin(), nVerts.end());
        fedges.resize(static_cast<size_t>(base));
        fedges.insert(fedges.end(), nEdges.begin(), nEdges.end());
        for (size_t s = 0; s < sets.size(); ++s) {
            std::vector<int>& ids = sets[s].faceVertexUV;
            ids.resize(static_cast<size_t>(base));
            ids.insert(ids.end(), nUVs[s].begin(), nUVs[s].end());
        }
        for (size_t s = 0; s < colors.size(); ++s) {
            std::vector<float>& rgba = colors[s].rgba;
            rgba.resize(4 * static_cast<size_t>(base));
            rgba.insert(rgba.end(), nColors[s].begin(), nColors[s].end());
        }
    }
    for (size_t s = 0; s < sets.size(); ++s) {
        // UV coordinates are only ever appended: each table is sized to the side's count and the
        // tail pairs are written at its end. Example: count 100 with 6 tail floats writes ids 97
        // to 99. The before side has an empty tail, so undo just cuts the added coordinates off.
        const int count = to.uvCount[s];
        sets[s].u.resize(static_cast<size_t>(count));
        sets[s].v.resize(static_cast<size_t>(count));
        const std::vector<float>& tail = to.uvTail[s];
        const int tailBase = count - static_cast<int>(tail.size() / 2);
        for (size_t i = 0; i < tail.size() / 2; ++i) {
            sets[s].u[static_cast<size_t>(tailBase) + i] = tail[2 * i];
            sets[s].v[static_cast<size_t>(tailBase) + i] = tail[2 * i + 1];
        }
    }
    // Groups are replaced wholesale only when the sides carry them, which commit arranges when
    // faces go.
    if (to.hasGroups) MeshAccess::groups(mesh) = to.groups;
    mesh.topologyChanged();
    if (indexMap) {
        // The map lists every old id once anything went.
        auto full = [](std::vector<int>& map, int n, const std::vector<int>& gone) {
            if (!map.empty() || gone.empty()) return std::move(map);
            std::vector<int> out(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = i;
            for (int g : gone) out[static_cast<size_t>(g)] = -1;
            return out;
        };
        indexMap->vertices = full(vmap, from.nV, from.goneV);
        indexMap->edges = full(emap, from.nE, from.goneE);
        indexMap->faces = full(fmap, from.nF, from.goneF);
    }
}

// Counts are fixed at construction. Ids below them are the mesh's; ids from them up index the
// new-element vectors.
MeshEditor::MeshEditor(Mesh& mesh)
    : m_mesh(mesh),
      m_nV(mesh.numVertices()),
      m_nE(mesh.numEdges()),
      m_nF(mesh.numFaces()),
      m_newUVs(static_cast<size_t>(mesh.numUVSets()))
{}

void MeshEditor::prefetch(const std::vector<int>& edges, const std::vector<int>& vertices)
{
    // One pass over all faces fills the caches for every requested id not yet cached. An entry is
    // created before the pass, so ids that touch no face are cached too and not scanned again. New
    // or out-of-range ids are skipped. The pass reads the mesh's own tables, not the edited faces.
    std::vector<char> wantE(static_cast<size_t>(m_nE), 0), wantV(static_cast<size_t>(m_nV), 0);
    bool any = false;
    for (int e : edges)
        if (e >= 0 && e < m_nE && !m_edgeFaces.count(e)) {
            wantE[static_cast<size_t>(e)] = 1;
            m_edgeFaces[e];
            any = true;
        }
    for (int v : vertices)
        if (v >= 0 && v < m_nV && !m_vertexFaces.count(v)) {
            wantV[static_cast<size_t>(v)] = 1;
            m_vertexFaces[v];
            any = true;
        }
    if (!any) return;
    const std::vector<int>& start = MeshAccess::faceStart(m_mesh);
    const std::vector<int>& fv = MeshAccess::faceVertices(m_mesh);
    const std::vector<int>& fe = MeshAccess::faceEdges(m_mesh);
    for (int f = 0; f < m_nF; ++f)
        for (int k = start[static_cast<size_t>(f)]; k < start[static_cast<size_t>(f) + 1]; ++k) {
            if (wantE[static_cast<size_t>(fe[static_cast<size_t>(k)])])
                m_edgeFaces[fe[static_cast<size_t>(k)]].push_back(f);
            if (wantV[static_cast<size_t>(fv[static_cast<size_t>(k)])])
                m_vertexFaces[fv[static_cast<size_t>(k)]].push_back(f);
        }
}

// Returns a copy of the cached list; an id that prefetch skipped gets an empty one.
std::vector<int> MeshEditor::facesOfEdge(int e)
{
    if (!m_edgeFaces.count(e)) prefetch({e}, {});
    return m_edgeFaces[e];
}

std::vector<int> MeshEditor::facesOfVertex(int v)
{
    if (!m_vertexFaces.count(v)) prefetch({}, {v});
    return m_vertexFaces[v];
}

HPoint MeshEditor::point(int v) const
{
    // New vertices are indexed past the original count. A changed old vertex comes from the
    // override map, any other from the mesh.
    if (v >= m_nV) return m_newPoints[static_cast<size_t>(v - m_nV)];
    auto it = m_points.find(v);
    return it != m_points.end() ? it->second : m_mesh.point(v);
}

void MeshEditor::setPoint(int v, const HPoint& p)
{
    if (v >= m_nV)
        m_newPoints[static_cast<size_t>(v - m_nV)] = p;
    else
        m_points[v] = p;
}

// The new id is the original count plus the position in the new list.
int MeshEditor::addVertex(const HPoint& p)
{
    m_newPoints.push_back(p);
    return numVertices() - 1;
}

MeshEdge MeshEditor::edge(int e) const
{
    if (e >= m_nE) return m_newEdges[static_cast<size_t>(e - m_nE)];
    auto it = m_edges.find(e);
    return it != m_edges.end() ? it->second : m_mesh.edge(e);
}

void MeshEditor::setEdge(int e, const MeshEdge& record)
{
    if (e >= m_nE)
        m_newEdges[static_cast<size_t>(e - m_nE)] = record;
    else
        m_edges[e] = record;
}

int MeshEditor::addEdge(int v0, int v1, bool smooth)
{
    m_newEdges.push_back(MeshEdge{v0, v1, smooth});
    return numEdges() - 1;
}

// Old faces are copied out of the mesh on first access and cached, so later reads and edits share
// that copy. A reference to a new face points into a vector, so addFace may invalidate it.
const FaceLoop& MeshEditor::face(int f)
{
    if (f >= m_nF) return m_newFaces[static_cast<size_t>(f - m_nF)];
    auto it = m_faces.find(f);
    if (it != m_faces.end()) return it->second;
    FaceLoop loop;
    const int n = m_mesh.faceSize(f), s = m_mesh.faceOffset(f);
    loop.verts.assign(m_mesh.faceVertices(f), m_mesh.faceVertices(f) + n);
    loop.edges.assign(m_mesh.faceEdges(f), m_mesh.faceEdges(f) + n);
    for (int i = 0; i < m_mesh.numUVSets(); ++i) {
        const std::vector<int>& ids = m_mesh.uvSet(i).faceVertexUV;
        loop.uvs.emplace_back(ids.begin() + s, ids.begin() + s + n);
    }
    for (int i = 0; i < m_mesh.numColorSets(); ++i) {
        const std::vector<float>& rgba = m_mesh.colorSet(i).rgba;
        loop.colors.emplace_back(rgba.begin() + 4 * s, rgba.begin() + 4 * (s + n));
    }
    return m_faces.emplace(f, std::move(loop)).first->second;
}

FaceLoop& MeshEditor::editFace(int f)
{
    // Ensures the copy exists. Only old faces are marked dirty, because every new face is written
    // at commit.
    face(f);
    if (f >= m_nF) return m_newFaces[static_cast<size_t>(f - m_nF)];
    m_dirtyFaces.insert(f);
    return m_faces[f];
}

int MeshEditor::addFace(FaceLoop loop)
{
    m_newFaces.push_back(std::move(loop));
    return numFaces() - 1;
}

int MeshEditor::addUV(int set, float u, float v)
{
    std::vector<float>& tail = m_newUVs[static_cast<size_t>(set)];
    tail.push_back(u);
    tail.push_back(v);
    // Ids continue after the mesh's own coordinates. Example: with 50 in the mesh, the first added
    // pair gets id 50.
    return static_cast<int>(m_mesh.uvSet(set).u.size() + tail.size() / 2) - 1;
}

std::pair<float, float> MeshEditor::uv(int set, int id) const
{
    const UVSet& s = m_mesh.uvSet(set);
    // Ids below the mesh's count are read from the mesh; higher ids come from this editor's tail
    // pairs.
    if (id < static_cast<int>(s.u.size())) return {s.u[static_cast<size_t>(id)], s.v[static_cast<size_t>(id)]};
    const std::vector<float>& tail = m_newUVs[static_cast<size_t>(set)];
    const size_t i = static_cast<size_t>(id) - s.u.size();
    return {tail[2 * i], tail[2 * i + 1]};
}

namespace {

std::vector<int> sorted(const std::unordered_set<int>& ids)
{
    // Sorting makes the gone lists usable by lower_bound and by keptMap.
    std::vector<int> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Working id to the id after the commit: kept old ids close the gaps of the
// removed ones, new ids follow the kept ones.
int renumber(int id, int oldCount, const std::vector<int>& gone)
{
    // gone must be sorted and hold only old ids. Example: with oldCount 8 and gone {2, 5}, old id
    // 3 becomes 2, old 6 becomes 4 and new id 8 becomes 6.
    if (id >= oldCount) return id - static_cast<int>(gone.size());
    return id - static_cast<int>(std::lower_bound(gone.begin(), gone.end(), id) - gone.begin());
}

}  // namespace

bool MeshEditor::commit(MeshChange& out, std::string* error)
{
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    const int sets = m_mesh.numUVSets();
    // Only old elements can be removed; a new element is dropped by not adding it.
    for (int v : m_goneV)
        if (v >= m_nV) return fail("internal: a new vertex was removed");
    for (int e : m_goneE)
        if (e >= m_nE) return fail("internal: a new edge was removed");
    for (int f : m_goneF)
        if (f >= m_nF) return fail("internal: a new face was removed");

    // Every face that stays and was touched must be a proper loop.
    auto checkFace = [&](int f, const FaceLoop& loop) -> bool {
        // Checks the corner count, parallel table sizes and repeated vertices. It also checks that
        // every vertex and edge exists and stays, that each edge joins its corner to the next, and
        // that uv and colour sizes match per set. Any failure stops the commit before the mesh is
        // touched.
        const int n = loop.size();
        if (n < 3) return fail("The edit would leave face " + std::to_string(f) + " with fewer than 3 vertices.");
        if (static_cast<int>(loop.edges.size()) != n || static_cast<int>(loop.uvs.size()) != sets)
            return fail("internal: face " + std::to_string(f) + " has inconsistent tables");
        std::vector<int> vs(loop.verts);
        std::sort(vs.begin(), vs.end());
        if (std::adjacent_find(vs.begin(), vs.end()) != vs.end())
            return fail("The edit would make face " + std::to_string(f) + " use a vertex twice.");
        for (int k = 0; k < n; ++k) {
            const int a = loop.verts[static_cast<size_t>(k)], b = loop.verts[static_cast<size_t>(loop.next(k))];
            const int e = loop.edges[static_cast<size_t>(k)];
            if (a < 0 || a >= numVertices() || m_goneV.count(a) || e < 0 || e >= numEdges() || m_goneE.count(e))
                return fail("internal: face " + std::to_string(f) + " uses a removed element");
            const MeshEdge me = edge(e);
            if (!((me.v0 == a && me.v1 == b) || (me.v0 == b && me.v1 == a)))
                return fail("internal: face " + std::to_string(f) + " edge " + std::to_string(e) +
                            " does not join its vertices");
            for (int s = 0; s < sets; ++s)
                if (static_cast<int>(loop.uvs[static_cast<size_t>(s)].size()) != n)
                    return fail("internal: face " + std::to_string(f) + " uv ids");
            if (static_cast<int>(loop.colors.size()) != m_mesh.numColorSets())
                return fail("internal: face " + std::to_string(f) + " colour sets");
            for (const auto& c : loop.colors)
                if (c.size() != 4 * static_cast<size_t>(n))
                    return fail("internal: face " + std::to_string(f) + " colours");
        }
        return true;
    };
    // Only kept dirty faces and new faces are checked here; untouched faces are covered by the
    // pass below.
    for (int f : m_dirtyFaces)
        if (!m_goneF.count(f) && !checkFace(f, m_faces[f])) return false;
    for (size_t i = 0; i < m_newFaces.size(); ++i)
        if (!checkFace(m_nF + static_cast<int>(i), m_newFaces[i])) return false;
    // Untouched faces must not use what goes (one pass, only when something goes).
    if (!m_goneV.empty() || !m_goneE.empty()) {
        // Flag tables turn membership tests into indexing. Removed and dirty faces are skipped,
        // because their old corners do not outlive the commit.
        std::vector<char> goneV(static_cast<size_t>(m_nV), 0), goneE(static_cast<size_t>(m_nE), 0),
            skipF(static_cast<size_t>(m_nF), 0);
        for (int v : m_goneV) goneV[static_cast<size_t>(v)] = 1;
        for (int e : m_goneE) goneE[static_cast<size_t>(e)] = 1;
        for (int f : m_goneF) skipF[static_cast<size_t>(f)] = 1;
        for (int f : m_dirtyFaces) skipF[static_cast<size_t>(f)] = 1;
        const std::vector<int>& start = MeshAccess::faceStart(m_mesh);
        const std::vector<int>& fv = MeshAccess::faceVertices(m_mesh);
        const std::vector<int>& fe = MeshAccess::faceEdges(m_mesh);
        for (int f = 0; f < m_nF; ++f) {
            if (skipF[static_cast<size_t>(f)]) continue;
            for (int k = start[static_cast<size_t>(f)]; k < start[static_cast<size_t>(f) + 1]; ++k)
                if (goneV[static_cast<size_t>(fv[static_cast<size_t>(k)])] ||
                    goneE[static_cast<size_t>(fe[static_cast<size_t>(k)])])
                    return fail("internal: untouched face " + std::to_string(f) + " uses a removed element");
        }
        // Kept edges, including overridden ones, must not end at a removed vertex either.
        for (int e = 0; e < m_nE; ++e) {
            if (goneE[static_cast<size_t>(e)]) continue;
            auto changed = m_edges.empty() ? m_edges.end() : m_edges.find(e);
            const MeshEdge& me = changed != m_edges.end() ? changed->second : m_mesh.edge(e);
            if (goneV[static_cast<size_t>(me.v0)] || goneV[static_cast<size_t>(me.v1)])
                return fail("internal: edge " + std::to_string(e) + " keeps a removed vertex");
        }
    }

    auto before = std::make_shared<MeshSide>();
    auto after = std::make_shared<MeshSide>();
    MeshSide& b = *before;
    MeshSide& a = *after;
    // The before side names the removed ids; the after side names the new ids, which are the last
    // ones after renumbering. Example: 10 vertices with 2 removed and 3 added give an after count
    // of 11 with {8, 9, 10} arriving.
    b.nV = m_nV;
    b.nE = m_nE;
    b.nF = m_nF;
    b.goneV = sorted(m_goneV);
    b.goneE = sorted(m_goneE);
    b.goneF = sorted(m_goneF);
    a.nV = numVertices() - static_cast<int>(b.goneV.size());
    a.nE = numEdges() - static_cast<int>(b.goneE.size());
    a.nF = numFaces() - static_cast<int>(b.goneF.size());
    for (int i = a.nV - static_cast<int>(m_newPoints.size()); i < a.nV; ++i) a.goneV.push_back(i);
    for (int i = a.nE - static_cast<int>(m_newEdges.size()); i < a.nE; ++i) a.goneE.push_back(i);
    for (int i = a.nF - static_cast<int>(m_newFaces.size()); i < a.nF; ++i) a.goneF.push_back(i);
    // UVs are never removed: before holds the mesh's count and no tail, while after holds the
    // grown count and the added pairs.
    for (int s = 0; s < sets; ++s) {
        const int count = static_cast<int>(m_mesh.uvSet(s).u.size());
        b.uvCount.push_back(count);
        b.uvTail.emplace_back();
        a.uvCount.push_back(count + static_cast<int>(m_newUVs[static_cast<size_t>(s)].size() / 2));
        a.uvTail.push_back(m_newUVs[static_cast<size_t>(s)]);
    }

    auto rv = [&](int v) { return renumber(v, m_nV, b.goneV); };
    auto re = [&](int e) { return renumber(e, m_nE, b.goneE); };
    auto rf = [&](int f) { return renumber(f, m_nF, b.goneF); };

    // Before: the old records of what goes or changes.
    std::unordered_set<int> vIds(m_goneV);
    // Before records hold the mesh's own values for every removed or overridden element, in old
    // numbering, so reverting restores them.
    for (const auto& p : m_points) vIds.insert(p.first);
    for (int v : sorted(vIds)) b.points.emplace_back(v, m_mesh.point(v));
    std::unordered_set<int> eIds(m_goneE);
    for (const auto& e : m_edges) eIds.insert(e.first);
    for (int e : sorted(eIds)) b.edges.emplace_back(e, m_mesh.edge(e));
    std::unordered_set<int> fIds(m_goneF);
    for (int f : m_dirtyFaces) fIds.insert(f);
    // Faces are rebuilt from the mesh rather than from the edited copies, so the before records
    // show each removed or dirty face as it was.
    for (int f : sorted(fIds)) {
        FaceLoop loop;
        const int n = m_mesh.faceSize(f), s0 = m_mesh.faceOffset(f);
        loop.verts.assign(m_mesh.faceVertices(f), m_mesh.faceVertices(f) + n);
        loop.edges.assign(m_mesh.faceEdges(f), m_mesh.faceEdges(f) + n);
        for (int s = 0; s < sets; ++s) {
            const std::vector<int>& ids = m_mesh.uvSet(s).faceVertexUV;
            loop.uvs.emplace_back(ids.begin() + s0, ids.begin() + s0 + n);
        }
        for (int s = 0; s < m_mesh.numColorSets(); ++s) {
            const std::vector<float>& rgba = m_mesh.colorSet(s).rgba;
            loop.colors.emplace_back(rgba.begin() + 4 * s0, rgba.begin() + 4 * (s0 + n));
        }
        b.faces.emplace_back(f, std::move(loop));
    }

    // After: the new records of what changes or comes, renumbered.
    for (const auto& p : m_points)
        if (!m_goneV.count(p.first)) a.points.emplace_back(rv(p.first), p.second);
    for (size_t i = 0; i < m_newPoints.size(); ++i)
        a.points.emplace_back(rv(m_nV + static_cast<int>(i)), m_newPoints[i]);
    // After records hold the working values of kept changed elements and of new ones, renumbered.
    // They are sorted by id so that applyMeshSide's face pass can consume them in order.
    std::sort(a.points.begin(), a.points.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    auto edgeRecord = [&](MeshEdge e) {
        e.v0 = rv(e.v0);
        e.v1 = rv(e.v1);
        return e;
    };
    for (const auto& e : m_edges)
        if (!m_goneE.count(e.first)) a.edges.emplace_back(re(e.first), edgeRecord(e.second));
    for (size_t i = 0; i < m_newEdges.size(); ++i)
        a.edges.emplace_back(re(m_nE + static_cast<int>(i)), edgeRecord(m_newEdges[i]));
    // Kept edges whose vertices are renumbered are rewritten by the pass itself.
    std::sort(a.edges.begin(), a.edges.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // UV ids need no renumbering, since uvs are never removed.
    auto faceRecord = [&](FaceLoop loop) {
        for (int& v : loop.verts) v = rv(v);
        for (int& e : loop.edges) e = re(e);
        return loop;
    };
    for (int f : m_dirtyFaces)
        if (!m_goneF.count(f)) a.faces.emplace_back(rf(f), faceRecord(m_faces[f]));
    for (size_t i = 0; i < m_newFaces.size(); ++i)
        a.faces.emplace_back(rf(m_nF + static_cast<int>(i)), faceRecord(m_newFaces[i]));
    std::sort(a.faces.begin(), a.faces.end(), [](const auto& x, const auto& y) { return x.first < y.first; });

    // Object groups follow their faces when faces go.
    if (!b.goneF.empty() && m_mesh.numObjectGroups() > 0) {
        // Before keeps the full groups; after drops removed faces and renumbers the rest.
        b.hasGroups = a.hasGroups = true;
        for (int i = 0; i < m_mesh.numObjectGroups(); ++i) {
            const ObjectGroup& g = m_mesh.objectGroup(i);
            b.groups.push_back(g);
            ObjectGroup kept{g.id, {}};
            for (int f : g.faces)
                if (!m_goneF.count(f)) kept.faces.push_back(rf(f));
            a.groups.push_back(std::move(kept));
        }
    }

    // Through out.map, the caller learns where each old vertex, edge and face ends up, or −1 for
    // removed ones.
    applyMeshSide(m_mesh, b, a, &out.map);

    // The undo owns both sides. revert runs the pass from after to before, and reapply runs it the
    // other way.
    struct SideUndo : MeshUndo {
        std::shared_ptr<MeshSide> before, after;
        void revert(Mesh& mesh) const override { applyMeshSide(mesh, *after, *before, nullptr); }
        void reapply(Mesh& mesh) const override { applyMeshSide(mesh, *before, *after, nullptr); }
        std::size_t bytes() const override { return sizeof(*this) + before->bytes() + after->bytes(); }
    };
    auto undo = std::make_unique<SideUndo>();
    undo->before = std::move(before);
    undo->after = std::move(after);
    out.undo = std::move(undo);
    return true;
}

}  // namespace hevra::geometry
