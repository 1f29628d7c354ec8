// What a mesh edit changed: how to take it back and do it again, and where
// each element went.
//
// A pure mesh operation (geometry/, no scene) changes a Mesh in place and
// returns a MeshChange. The scene's edit path keeps the undo data on the
// running command's undo entry and posts the index map with its geometry
// notice, so views, models and the selection can follow the elements.
//
// Numbering rule of every edit: untouched vertices, edges and faces keep
// their numbers; new ones are appended in the order made; deletions close
// the gaps, keeping the order of what remains.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace hevra::geometry {

class Mesh;

// Old id to new id per element kind; -1 for a removed element. An empty
// vector means every id of that kind kept its number. New elements (ids at
// or past the old count) have no entry: they are appended.
struct MeshIndexMap {
    std::vector<int> vertices;
    std::vector<int> edges;
    std::vector<int> faces;

    bool identity() const { return vertices.empty() && edges.empty() && faces.empty(); }
};

// Undo data of one edit. It keeps what the edit changed (the old records of
// the touched elements and the counts), not a copy of the whole mesh, except
// where an operation replaces the whole mesh.
class MeshUndo {
public:
    virtual ~MeshUndo() = default;
    // Puts the mesh back, bit for bit, as it was before the edit. Called on
    // the mesh exactly as the edit (or reapply) left it.
    virtual void revert(Mesh& mesh) const = 0;
    // Makes the edit again on the mesh exactly as revert left it.
    virtual void reapply(Mesh& mesh) const = 0;
    // Memory held by this record, in bytes (for reports and benchmarks).
    virtual std::size_t bytes() const = 0;
};

struct MeshChange {
    std::unique_ptr<MeshUndo> undo;
    MeshIndexMap map;
};

}  // namespace hevra::geometry
