// Uv cut: edges made seams in every uv set.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

#include <algorithm>
#include <numeric>

namespace hevra::geometry {

bool mapCut(Mesh& mesh, const std::vector<int>& edges, MeshChange& change, std::string* error)
{
    if (!edgesExist(mesh, edges, error)) return false;
    MeshEditor ed(mesh);
    const MeshAdjacency& adj = ed.adjacency();
    // Flags by id instead of ordered sets: the ends are still visited in
    // ascending order, so new uv ids come out in the same order.
    std::vector<char> cut(static_cast<size_t>(mesh.numEdges()), 0), isEnd(static_cast<size_t>(mesh.numVertices()), 0);
    for (int e : edges) {
        cut[static_cast<size_t>(e)] = 1;
        isEnd[static_cast<size_t>(mesh.edge(e).v0)] = 1;
        isEnd[static_cast<size_t>(mesh.edge(e).v1)] = 1;
    }
    // Faces not yet given a new uv id are read from the mesh, not copied into the editor.
    std::vector<char> edited(static_cast<size_t>(mesh.numFaces()), 0);
    auto uvAt = [&](int f, int v, int s, int& k) {
        if (edited[static_cast<size_t>(f)]) {
            const FaceLoop& loop = ed.face(f);
            k = loop.find(v);
            return loop.uvs[static_cast<size_t>(s)][static_cast<size_t>(k)];
        }
        const int* verts = mesh.faceVertices(f);
        k = static_cast<int>(std::find(verts, verts + mesh.faceSize(f), v) - verts);
        return mesh.uvSet(s).faceVertexUV[static_cast<size_t>(mesh.faceOffset(f) + k)];
    };
    std::vector<int> faces;
    std::vector<size_t> sector, at;
    std::vector<std::pair<int, size_t>> owner;
    std::vector<std::pair<std::pair<int, size_t>, int>> copies;
    for (int v = 0; v < mesh.numVertices(); ++v) {
        if (!isEnd[static_cast<size_t>(v)]) continue;
        // The faces round v fall into sectors joined across uncut edges.
        faces.clear();
        for (int f : adj.facesOfVertex(v)) faces.push_back(f);
        const size_t n = faces.size();
        sector.resize(n);
        std::iota(sector.begin(), sector.end(), 0);
        auto find = [&](size_t i) {
            size_t r = i;
            while (sector[r] != r) r = sector[r];
            while (sector[i] != r) {
                const size_t next = sector[i];
                sector[i] = r;
                i = next;
            }
            return r;
        };
        for (int e : adj.edgesOfVertex(v)) {
            if (cut[static_cast<size_t>(e)]) continue;
            at.clear();
            for (int f : adj.facesOfEdge(e))
                at.push_back(static_cast<size_t>(std::find(faces.begin(), faces.end(), f) - faces.begin()));
            for (size_t i = 1; i < at.size(); ++i) {
                size_t a = find(at[0]), b = find(at[i]);
                if (a != b) sector[std::max(a, b)] = std::min(a, b);
            }
        }
        for (int s = 0; s < mesh.numUVSets(); ++s) {
            // The first sector (in face order) using an id keeps it; each other sector gets a copy.
            // A vertex has few faces, so short lists searched in order do.
            owner.clear();
            copies.clear();
            for (size_t i = 0; i < n; ++i) {
                const int f = faces[i];
                int k = 0;
                const int id = uvAt(f, v, s, k);
                if (id < 0) continue;
                const size_t sec = find(i);
                auto it = std::find_if(owner.begin(), owner.end(), [id](const auto& o) { return o.first == id; });
                if (it == owner.end()) {
                    owner.emplace_back(id, sec);
                    continue;
                }
                if (it->second == sec) continue;
                const auto key = std::make_pair(id, sec);
                auto c = std::find_if(copies.begin(), copies.end(), [&key](const auto& p) { return p.first == key; });
                if (c == copies.end()) {
                    const auto uv = ed.uv(s, id);
                    copies.emplace_back(key, ed.addUV(s, uv.first, uv.second));
                    c = copies.end() - 1;
                }
                ed.editFace(f).uvs[static_cast<size_t>(s)][static_cast<size_t>(k)] = c->second;
                edited[static_cast<size_t>(f)] = 1;
            }
        }
    }
    return ed.commit(change, error);
}

}  // namespace hevra::geometry
