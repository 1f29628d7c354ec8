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
#include <utility>
#include <vector>

namespace hevra::geometry {

class Mesh;

// Old ids of one element kind to new ids, held as the ids that go and come
// rather than as a table: the old ids not `removed` keep their order and
// take, in turn, the new ids not `added` (both lists sorted); a removed id
// maps to -1. Removing a few elements of a big mesh costs a few ids.
class IdMap {
public:
    IdMap() = default;  // every id keeps its number
    IdMap(int oldCount, std::vector<int> removed, int newCount, std::vector<int> added);
    // The map of a table of new ids (-1: removed) that keeps the order of what stays.
    static IdMap fromTable(const std::vector<int>& oldToNew, int newCount);

    // True when every old id keeps its number (new ids are only appended).
    bool identity() const;
    // The new id of an old one (-1: removed).
    int operator[](int oldId) const;
    // Ids to the old ones again (what was added goes, what was removed comes).
    IdMap inverse() const { return IdMap(m_newCount, m_added, m_oldCount, m_removed); }
    // The new id of every old id; empty when identity().
    std::vector<int> table() const;
    int size() const { return identity() ? 0 : m_oldCount; }
    int oldCount() const { return m_oldCount; }
    int newCount() const { return m_newCount; }
    const std::vector<int>& removed() const { return m_removed; }
    const std::vector<int>& added() const { return m_added; }
    std::size_t bytes() const { return sizeof *this + (m_removed.size() + m_added.size()) * sizeof(int); }

private:
    int m_oldCount = 0, m_newCount = 0;
    std::vector<int> m_removed, m_added;
};

// A vertex an edit made and the vertices (ids before the edit) its position
// was interpolated from, with their weights (summing to 1): what is kept
// per vertex beside the mesh (skin weights) is interpolated the same way.
struct MadeVertex {
    int id = 0;  // after the edit
    std::vector<std::pair<int, double>> from;
};

// Old id to new id per element kind. New elements past the kept ones are
// appended.
struct MeshIndexMap {
    IdMap vertices;
    IdMap edges;
    IdMap faces;
    // The vertices made on edges or in faces (those with no origin, such as
    // a whole new mesh's, are left out).
    std::vector<MadeVertex> madeVertices;

    bool identity() const { return vertices.identity() && edges.identity() && faces.identity(); }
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
    // The edit changed which vertices, edges or faces there are or how they
    // join, not only positions, uvs, colours or edge flags.
    bool topology = false;
};

}  // namespace hevra::geometry
