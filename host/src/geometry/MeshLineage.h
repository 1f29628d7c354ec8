// Where the vertices of a mesh made from another came from.
//
// A history node makes its output mesh from its input mesh. Where it knows
// which input vertices each output vertex was made from, it says so in a
// lineage that travels with the output: what is kept per vertex beside a
// mesh (skin weights) then follows the output as it follows the host's own
// edits, each made vertex mixing its sources' values as its position mixes
// their positions.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace hevra::geometry {

class Mesh;

// One step from a mesh to the next: the first `kept` vertices are the
// source's vertices of the same numbers; each vertex after them mixes the
// source vertices in its run of `from` (run i is from[offsets[i]] up to
// from[offsets[i + 1]]): in the `shares` beside them (summing to 1 in a
// run), or as their mean when `shares` is empty; an empty run: its sources
// are not known.
struct VertexSources {
    int sourceCount = 0;
    int kept = 0;
    std::vector<int> offsets{0};
    std::vector<int> from;
    std::vector<double> shares;  // one per entry of `from`, or none

    int count() const { return kept + static_cast<int>(offsets.size()) - 1; }
    // Appends a vertex made as the mean of `n` source vertices.
    void add(const int* sources, int n)
    {
        from.insert(from.end(), sources, sources + n);
        offsets.push_back(static_cast<int>(from.size()));
    }
};

// How a mesh was made: from `source` (which `sourceLineage` says how it was
// made, null when not known) through `steps` in order. No steps: the same
// vertices as the source.
struct MeshLineage {
    std::shared_ptr<const Mesh> source;
    std::shared_ptr<const MeshLineage> sourceLineage;
    std::vector<VertexSources> steps;
};

// Whether two meshes have the same vertices: as many, joined into the same
// faces (positions may differ).
bool sameVertices(const Mesh& a, const Mesh& b);

// The rows followLineage gives `after`: its first `kept` rows are the rows
// of `before` of the same numbers (missing ones 0), and `tail` holds the
// rows after those, `known[k]` 0 for a row of the tail that could not be
// made (its values 0).
struct FollowedRows {
    size_t kept = 0;
    std::vector<double> tail;
    std::vector<char> known;
};

// Values kept per vertex (`width` per vertex, vertex-major) carried from
// `before` (`values` hold its rows; missing rows read as 0) to `after`,
// each described by its lineage (null: none). The closest mesh the two
// lineages share (the same mesh object, or one with the same vertices) ties
// them: its rows are read back from `before` through the vertices kept on
// the way, and `after`'s are made from them, a made vertex mixing its
// sources' rows as the step says (given to `mix` to be finished, e.g.
// normalised). The rows of the vertices every step on the way keeps are
// not read: the answer costs what the steps make and renumber, whatever
// the size of the mesh. Gives false when nothing ties the two.
bool followLineage(const Mesh& before, const std::shared_ptr<const MeshLineage>& beforeLineage, const Mesh& after,
                   const std::shared_ptr<const MeshLineage>& afterLineage, const std::vector<double>& values,
                   size_t width, const std::function<void(double* row)>& mix, FollowedRows& out);

}  // namespace hevra::geometry
