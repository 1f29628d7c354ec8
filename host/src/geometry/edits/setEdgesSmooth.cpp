// Soft and hard edges.
#include "geometry/edits/MeshEdits.h"
#include "geometry/edits/kernel/Toolkit.h"

namespace hevra::geometry {

namespace {

// Old and new soft flags of some edges.
class EdgeFlagsUndo : public MeshUndo {
public:
    // edges[k] pairs with before[k] and after[k]; the flags are stored as 0 or 1.
    std::vector<int> edges;
    std::vector<char> before, after;

    void revert(Mesh& mesh) const override { set(mesh, before); }
    void reapply(Mesh& mesh) const override { set(mesh, after); }
    // Counts reserved capacity rather than size, with one byte per char flag.
    std::size_t bytes() const override
    {
        return sizeof *this + edges.capacity() * sizeof(int) + before.capacity() + after.capacity();
    }

private:
    void set(Mesh& mesh, const std::vector<char>& flags) const
    {
        // Ids outside the mesh's current edge range are skipped instead of being written.
        for (size_t k = 0; k < edges.size(); ++k)
            if (edges[k] >= 0 && edges[k] < mesh.numEdges()) mesh.setEdgeSmooth(edges[k], flags[k] != 0);
    }
};

}  // namespace

bool setEdgesSmooth(Mesh& mesh, const std::vector<int>& edges, const std::vector<char>& soft, MeshChange& change,
                    std::string* error)
{
    // Lengths are checked before any flag is touched.
    if (edges.size() != soft.size()) {
        if (error) *error = "Give one soft flag per edge.";
        return false;
    }
    // Every id is validated before the first edit, so a bad id in the middle of the list leaves
    // all flags as they were.
    for (int e : edges)
        if (e < 0 || e >= mesh.numEdges()) {
            if (error) *error = "The mesh has no edge " + std::to_string(e) + ".";
            return false;
        }
    auto undo = std::make_unique<EdgeFlagsUndo>();
    undo->edges = edges;
    undo->before.reserve(edges.size());
    undo->after.reserve(edges.size());
    for (size_t k = 0; k < edges.size(); ++k) {
        // The old flag is read before this iteration sets the new one.
        undo->before.push_back(mesh.edge(edges[k]).smooth ? 1 : 0);
        undo->after.push_back(soft[k] ? 1 : 0);
        mesh.setEdgeSmooth(edges[k], soft[k] != 0);
    }
    // Only the undo record is set; this edit adds no id map and no topology change.
    change = MeshChange{};
    change.undo = std::move(undo);
    return true;
}

}  // namespace hevra::geometry
