#include "geometry/Mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace hevra::geometry {

namespace {

void fail(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

}  // namespace

bool UVSet::hasAssignments() const
{
    for (int id : faceVertexUV)
        if (id >= 0) return true;
    return false;
}

bool Mesh::build(std::vector<HPoint> points, const int* faceCounts, int faceCount, const int* faceVertices,
                 size_t faceVertexCount, std::string* error)
{
    if (faceCount < 0 || (faceCount > 0 && !faceCounts) || (faceVertexCount > 0 && !faceVertices)) {
        fail(error, "The face lists are missing.");
        return false;
    }
    const long long nv = static_cast<long long>(points.size());
    if (nv > 0x7fffffffLL) {
        fail(error, "Too many vertices.");
        return false;
    }
    size_t total = 0;
    for (int f = 0; f < faceCount; ++f) {
        if (faceCounts[f] < 3) {
            fail(error, "Face " + std::to_string(f) + " has " + std::to_string(faceCounts[f]) +
                            " vertices; a face needs at least 3.");
            return false;
        }
        total += static_cast<size_t>(faceCounts[f]);
        if (total > 0x7fffffffULL) {
            fail(error, "Too many face vertices.");
            return false;
        }
    }
    if (total != faceVertexCount) {
        fail(error, "The face vertex counts add up to " + std::to_string(total) + " but " +
                        std::to_string(faceVertexCount) + " face vertices were given.");
        return false;
    }
    // A face must not use a vertex twice: mark its vertices with the face number.
    std::vector<int> mark(static_cast<size_t>(nv), -1);
    size_t k = 0;
    for (int f = 0; f < faceCount; ++f) {
        for (int i = 0; i < faceCounts[f]; ++i, ++k) {
            int v = faceVertices[k];
            if (v < 0 || v >= nv) {
                fail(error, "Face " + std::to_string(f) + " uses vertex " + std::to_string(v) + "; the mesh has " +
                                std::to_string(nv) + " vertices.");
                return false;
            }
            if (mark[static_cast<size_t>(v)] == f) {
                fail(error, "Face " + std::to_string(f) + " uses vertex " + std::to_string(v) + " twice.");
                return false;
            }
            mark[static_cast<size_t>(v)] = f;
        }
    }

    std::vector<int> start(static_cast<size_t>(faceCount) + 1, 0);
    for (int f = 0; f < faceCount; ++f) start[f + 1] = start[f] + faceCounts[f];
    std::vector<int> fv(faceVertices, faceVertices + total);
    std::vector<int> fe;
    fe.reserve(total);
    std::vector<MeshEdge> edges;
    edges.reserve(total);
    // Edges are found through buckets per lower vertex id: each face-vertex
    // goes to the bucket of the lower end of its edge, which holds the higher
    // ends met so far and their edge ids. Linear in the face-vertices.
    std::vector<int> bucketStart(static_cast<size_t>(nv) + 1, 0);
    for (int f = 0; f < faceCount; ++f) {
        const int s = start[f], n = faceCounts[f];
        for (int i = 0; i < n; ++i) {
            int a = fv[s + i], b = fv[s + (i + 1 == n ? 0 : i + 1)];
            ++bucketStart[static_cast<size_t>(std::min(a, b)) + 1];
        }
    }
    for (size_t v = 0; v < static_cast<size_t>(nv); ++v) bucketStart[v + 1] += bucketStart[v];
    std::vector<int> bucketFill(bucketStart.begin(), bucketStart.end() - 1);
    std::unique_ptr<int[]> bucketHigh(new int[total]), bucketEdge(new int[total]);
    for (int f = 0; f < faceCount; ++f) {
        const int s = start[f], n = faceCounts[f];
        for (int i = 0; i < n; ++i) {
            int a = fv[s + i], b = fv[s + (i + 1 == n ? 0 : i + 1)];
            int lo = std::min(a, b), hi = std::max(a, b);
            int id = -1;
            const int first = bucketStart[static_cast<size_t>(lo)], last = bucketFill[static_cast<size_t>(lo)];
            for (int k = first; k < last; ++k)
                if (bucketHigh[k] == hi) {
                    id = bucketEdge[k];
                    break;
                }
            if (id < 0) {
                id = static_cast<int>(edges.size());
                edges.push_back(MeshEdge{a, b, false});
                bucketHigh[last] = hi;
                bucketEdge[last] = id;
                ++bucketFill[static_cast<size_t>(lo)];
            }
            fe.push_back(id);
        }
    }

    m_points = std::move(points);
    m_faceStart = std::move(start);
    m_faceVertices = std::move(fv);
    m_faceEdges = std::move(fe);
    m_edges = std::move(edges);
    m_uvSets.clear();
    UVSet map1;
    map1.name = "map1";
    map1.faceVertexUV.assign(total, -1);
    m_uvSets.push_back(std::move(map1));
    m_currentUVSet = 0;
    return true;
}

int Mesh::countSmoothEdges() const
{
    int n = 0;
    for (const MeshEdge& e : m_edges) n += e.smooth ? 1 : 0;
    return n;
}

HVector Mesh::faceNormal(int f) const
{
    HVector n;
    const int s = m_faceStart[f], size = faceSize(f);
    for (int i = 0; i < size; ++i) {
        const HPoint& a = m_points[static_cast<size_t>(m_faceVertices[s + i])];
        const HPoint& b = m_points[static_cast<size_t>(m_faceVertices[s + (i + 1) % size])];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    double len = n.length();
    if (len > 0.0 && std::isfinite(len)) n /= len;
    return n;
}

std::vector<double> Mesh::edgeAngles() const
{
    const int ne = numEdges();
    std::vector<int> first(static_cast<size_t>(ne), -1), second(static_cast<size_t>(ne), -1);
    for (int f = 0; f < numFaces(); ++f) {
        for (int i = m_faceStart[f]; i < m_faceStart[f + 1]; ++i) {
            int e = m_faceEdges[static_cast<size_t>(i)];
            if (first[e] < 0) first[e] = f;
            else if (second[e] < 0 && first[e] != f) second[e] = f;
        }
    }
    std::vector<HVector> normals(static_cast<size_t>(numFaces()));
    for (int f = 0; f < numFaces(); ++f) normals[static_cast<size_t>(f)] = faceNormal(f);
    std::vector<double> angles(static_cast<size_t>(ne), 0.0);
    for (int e = 0; e < ne; ++e) {
        if (first[e] < 0 || second[e] < 0) continue;
        double d = normals[static_cast<size_t>(first[e])] * normals[static_cast<size_t>(second[e])];
        d = std::max(-1.0, std::min(1.0, d));
        angles[static_cast<size_t>(e)] = std::acos(d);
    }
    return angles;
}

int Mesh::findUVSet(const std::string& name) const
{
    for (size_t i = 0; i < m_uvSets.size(); ++i)
        if (m_uvSets[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Mesh::setCurrentUVSet(const std::string& name)
{
    int i = findUVSet(name);
    if (i < 0) return false;
    m_currentUVSet = i;
    return true;
}

int Mesh::createUVSet(const std::string& name)
{
    int i = findUVSet(name);
    if (i >= 0) return i;
    UVSet s;
    s.name = name;
    s.faceVertexUV.assign(m_faceVertices.size(), -1);
    m_uvSets.push_back(std::move(s));
    return static_cast<int>(m_uvSets.size() - 1);
}

bool Mesh::setUVs(int set, std::vector<float> u, std::vector<float> v, std::string* error)
{
    if (set < 0 || set >= numUVSets()) {
        fail(error, "No such UV set.");
        return false;
    }
    if (u.size() != v.size()) {
        fail(error, "The u and v arrays differ in length (" + std::to_string(u.size()) + " and " +
                        std::to_string(v.size()) + ").");
        return false;
    }
    if (u.size() > 0x7fffffffULL) {
        fail(error, "Too many uvs.");
        return false;
    }
    UVSet& s = m_uvSets[static_cast<size_t>(set)];
    s.u = std::move(u);
    s.v = std::move(v);
    const int count = static_cast<int>(s.u.size());
    for (int& id : s.faceVertexUV)
        if (id >= count) id = -1;
    return true;
}

bool Mesh::assignUVs(int set, const int* counts, int countLength, const int* ids, size_t idLength,
                     std::string* error)
{
    if (set < 0 || set >= numUVSets()) {
        fail(error, "No such UV set.");
        return false;
    }
    if (countLength != numFaces()) {
        fail(error, "assignUVs needs one count per face (" + std::to_string(numFaces()) + "), not " +
                        std::to_string(countLength) + ".");
        return false;
    }
    for (int f = 0; f < countLength; ++f)
        if (counts[f] != faceSize(f)) {
            fail(error, "Face " + std::to_string(f) + " has " + std::to_string(faceSize(f)) + " vertices, not " +
                            std::to_string(counts[f]) + ".");
            return false;
        }
    if (idLength != m_faceVertices.size()) {
        fail(error, "assignUVs needs one uv id per face vertex (" + std::to_string(m_faceVertices.size()) +
                        "), not " + std::to_string(idLength) + ".");
        return false;
    }
    UVSet& s = m_uvSets[static_cast<size_t>(set)];
    const long long count = static_cast<long long>(s.u.size());
    for (size_t i = 0; i < idLength; ++i)
        if (ids[i] < -1 || ids[i] >= count) {
            fail(error, "uv id " + std::to_string(ids[i]) + " is not one of the set's " + std::to_string(count) +
                            " uvs.");
            return false;
        }
    s.faceVertexUV.assign(ids, ids + idLength);
    return true;
}

bool Mesh::isConsistent(std::string* why) const
{
    auto no = [&](const std::string& text) {
        fail(why, text);
        return false;
    };
    if (m_faceStart.empty()) return m_faceVertices.empty() ? true : no("face offsets missing");
    if (static_cast<size_t>(m_faceStart.back()) != m_faceVertices.size()) return no("face offsets");
    if (m_faceEdges.size() != m_faceVertices.size()) return no("face edge table");
    for (int f = 0; f < numFaces(); ++f) {
        const int s = m_faceStart[f], n = faceSize(f);
        for (int i = 0; i < n; ++i) {
            const MeshEdge& e = m_edges[static_cast<size_t>(m_faceEdges[s + i])];
            int a = m_faceVertices[s + i], b = m_faceVertices[s + (i + 1) % n];
            if (!((e.v0 == a && e.v1 == b) || (e.v0 == b && e.v1 == a))) return no("edge of face " + std::to_string(f));
        }
    }
    for (const UVSet& s : m_uvSets)
        if (s.faceVertexUV.size() != m_faceVertices.size() || s.u.size() != s.v.size()) return no("uv set " + s.name);
    return true;
}

}  // namespace hevra::geometry
