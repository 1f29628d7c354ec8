// Seams in the uv sets, and moving points.
#include "geometry/MeshEdits.h"
#include "geometry/edits/EditSteps.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <functional>
#include <numeric>
#include <set>

namespace hevra::geometry {

// Splits uv ids at the ends of the given edges so that faces on different sides of a cut stop
// sharing a uv id. Edits go through a MeshEditor and reach the mesh only at the commit.
bool mapCut(Mesh& mesh, const std::vector<int>& edges, MeshChange& change, std::string* error)
{
    // Every edge id is checked before the editor is made, so one bad id fails the call with
    // nothing changed.
    for (int e : edges)
        if (e < 0 || e >= mesh.numEdges())
            return editFailed(error, "Edge " + std::to_string(e) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numEdges()) + " edges).");
    MeshEditor ed(mesh);
    const MeshAdjacency& adj = ed.adjacency();
    const std::set<int> cut(edges.begin(), edges.end());
    // Only vertices at an end of a cut edge can need new uv ids; no other vertex is looked at.
    std::set<int> ends;
    for (int e : cut) {
        ends.insert(mesh.edge(e).v0);
        ends.insert(mesh.edge(e).v1);
    }
    for (int v : ends) {
        // The faces round v fall into sectors joined across uncut edges.
        const std::vector<int> faces = idList(adj.facesOfVertex(v));
        const size_t n = faces.size();
        // Union-find over positions in `faces`: each position starts as its own sector, and `find`
        // shortens the path as it climbs.
        std::vector<size_t> sector(n);
        std::iota(sector.begin(), sector.end(), 0);
        std::function<size_t(size_t)> find = [&](size_t i) { return sector[i] == i ? i : sector[i] = find(sector[i]); };
        // Faces sharing an uncut edge at v join one sector; cut edges join nothing. Example: an
        // inner vertex with faces 0..3 around it and cuts between 0|1 and 2|3 gives sectors {1,2}
        // and {0,3}.
        for (int e : adj.edgesOfVertex(v)) {
            if (cut.count(e)) continue;
            std::vector<size_t> at;
            for (int f : adj.facesOfEdge(e))
                at.push_back(static_cast<size_t>(std::find(faces.begin(), faces.end(), f) - faces.begin()));
            for (size_t i = 1; i < at.size(); ++i) {
                size_t a = find(at[0]), b = find(at[i]);
                // The lower index becomes the root, so a sector is named by its smallest face
                // position.
                if (a != b) sector[std::max(a, b)] = std::min(a, b);
            }
        }
        for (int s = 0; s < mesh.numUVSets(); ++s) {
            // The first sector (in face order) using an id keeps it; each other sector gets a copy.
            std::map<int, size_t> owner;
            std::map<std::pair<int, size_t>, int> copies;
            for (size_t i = 0; i < n; ++i) {
                const int f = faces[i];
                // k is v's place in face f, so the uv id read is the one this face uses at v.
                const int k = ed.face(f).find(v);
                const int id = ed.face(f).uvs[static_cast<size_t>(s)][static_cast<size_t>(k)];
                // A negative id means the face has no uv at this corner in set s; it is left
                // alone.
                if (id < 0) continue;
                const size_t sec = find(i);
                auto it = owner.find(id);
                if (it == owner.end()) {
                    owner.emplace(id, sec);
                    continue;
                }
                // Faces of the owning sector keep the shared id unchanged.
                if (it->second == sec) continue;
                auto key = std::make_pair(id, sec);
                auto c = copies.find(key);
                // One copy is made per (id, sector), with the same coordinates, so every face of
                // that sector ends up on the same new id.
                if (c == copies.end()) {
                    const auto uv = ed.uv(s, id);
                    c = copies.emplace(key, ed.addUV(s, uv.first, uv.second)).first;
                }
                ed.editFace(f).uvs[static_cast<size_t>(s)][static_cast<size_t>(k)] = c->second;
            }
        }
    }
    return ed.commit(change, error);
}

// Sets vertex positions after checking that the two lists match in length, that every vertex
// exists and that every coordinate is finite. All checks run before any edit, so a failure changes
// nothing.
bool movePoints(Mesh& mesh, const std::vector<int>& vertices, const std::vector<HPoint>& positions,
                MeshChange& change, std::string* error)
{
    if (vertices.size() != positions.size()) return editFailed(error, "One position per vertex is needed.");
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (vertices[i] < 0 || vertices[i] >= mesh.numVertices())
            return editFailed(error, "Vertex " + std::to_string(vertices[i]) + " does not exist (the mesh has " +
                                         std::to_string(mesh.numVertices()) + " vertices).");
        const HPoint& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return editFailed(error, "The position of vertex " + std::to_string(vertices[i]) + " is not finite.");
    }
    MeshEditor ed(mesh);
    for (size_t i = 0; i < vertices.size(); ++i) ed.setPoint(vertices[i], positions[i]);
    return ed.commit(change, error);
}

}  // namespace hevra::geometry
