// Small pure mesh operations beside the polygon edits of MeshEdits.h, in
// the same form: each changes a mesh in place and gives the MeshChange
// (undo data and index map) the scene's edit path keeps, or fails with a
// message and leaves the mesh as it was. Also the undo data of an edit that
// replaces the whole mesh, and the memory a mesh holds.
#pragma once

#include "geometry/Mesh.h"
#include "geometry/MeshChange.h"

#include <string>
#include <vector>

namespace hevra::geometry {

// Memory a mesh holds, in bytes.
std::size_t meshBytes(const Mesh& mesh);

// Undo data of an edit that replaces the whole mesh: it keeps the other
// mesh (the old one while the edit is in, the new one while it is undone)
// and swaps it in.
class WholeMeshUndo : public MeshUndo {
public:
    explicit WholeMeshUndo(Mesh other) : m_other(std::move(other)) {}
    void revert(Mesh& mesh) const override { std::swap(mesh, m_other); }
    void reapply(Mesh& mesh) const override { std::swap(mesh, m_other); }
    std::size_t bytes() const override { return sizeof *this + meshBytes(m_other); }

private:
    mutable Mesh m_other;
};

// Replaces the mesh with `replacement`. The map is the identity up to the
// smaller count of each kind; elements past the new counts map to -1.
bool replaceMesh(Mesh& mesh, Mesh replacement, MeshChange& change, std::string* error = nullptr);

// Sets the soft (smooth) flag of the given edges, soft[i] for edges[i]. The
// undo data keeps the old and new flags of those edges only; ids do not move.
// Fails on an edge outside the mesh or lists of different lengths.
bool setEdgesSmooth(Mesh& mesh, const std::vector<int>& edges, const std::vector<char>& soft, MeshChange& change,
                    std::string* error = nullptr);

// Removes one face, the edges only it used and the vertices no face uses
// any more (with its face-vertex uv ids and colours; object groups lose it). Gaps close, keeping the order of
// what remains. Fails when the face does not exist.
bool removeFace(Mesh& mesh, int face, MeshChange& change, std::string* error = nullptr);

}  // namespace hevra::geometry
