// Undo data of an edit that replaces the whole mesh, and the memory a mesh
// holds.
#pragma once

#include "geometry/Mesh.h"
#include "geometry/MeshChange.h"

#include <utility>

namespace hevra::geometry {

// Memory a mesh holds, in bytes.
std::size_t meshBytes(const Mesh& mesh);

// Keeps the other mesh (the old one while the edit is in, the new one while
// it is undone) and swaps it in.
class WholeMeshUndo : public MeshUndo {
public:
    explicit WholeMeshUndo(Mesh other) : m_other(std::move(other)) {}
    void revert(Mesh& mesh) const override { std::swap(mesh, m_other); }
    void reapply(Mesh& mesh) const override { std::swap(mesh, m_other); }
    std::size_t bytes() const override { return sizeof *this + meshBytes(m_other); }

private:
    mutable Mesh m_other;
};

}  // namespace hevra::geometry
