// Steps shared by the edit primitives, over a MeshEditor.
#pragma once

#include "geometry/edits/MeshEditor.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hevra::geometry {

// The largest vertex count an edit may leave.
constexpr long long kMaxEditVertices = 16000000;

bool editFailed(std::string* error, std::string text);

// Inserts the vertices `points` (parameter along the edge from its vertex
// 0, new vertex id; sorted by parameter) into edge `e` of the mesh as it
// was, and into the loops of its faces, with interpolated uvs.
void insertEdgeVertices(MeshEditor& ed, int e, const std::vector<std::pair<double, int>>& points);

// Cuts faces along paths of vertices that lie on face boundaries, keeping
// track of the pieces so that later segments find their face.
class FaceCutter {
public:
    explicit FaceCutter(MeshEditor& ed) : m_ed(ed) {}

    // The faces of the mesh as it was in which a vertex starts out.
    void setOrigin(int vertex, std::vector<int> faces) { m_origin[vertex] = std::move(faces); }

    // Cuts from boundary vertex a to boundary vertex b through `inner`
    // (object-space positions of face points, already made as the vertices
    // `innerIds`) inside `face` (-1: any common face), each straight piece
    // getting subdivisions - 1 extra vertices. Nothing is cut when a and b
    // are one vertex, or neighbours with no inner point between them.
    bool cut(int a, int b, const std::vector<int>& innerIds, int face, int subdivisions, std::string* error);

    // The working faces that hold v and come from its origin faces.
    std::vector<int> facesOf(int v);

private:
    void descendants(int f, std::vector<int>& out) const;
    int cutFace(int f, int ia, int ib, const std::vector<int>& path);

    MeshEditor& m_ed;
    std::unordered_map<int, std::vector<int>> m_origin;
    std::unordered_map<int, std::vector<int>> m_children;
};

}  // namespace hevra::geometry
