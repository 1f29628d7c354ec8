// A hierarchy of boxes over the faces of a mesh, in object space, for
// finding the faces under a point or a box of the screen without looking
// at the others.
//
// The faces are sorted along a space-filling curve through the centres of
// their boxes; each run of kLeafFaces faces in that order is a leaf, each
// run of kFanOut nodes of a level has a parent in the level above, up to
// one root. Building it takes a radix sort and two passes over the faces
// (linear in their vertices), and it is a few flat arrays: a mesh's tree is
// made again after a change of its geometry rather than patched.
//
// Boxes are single precision, rounded outwards: every point of a face lies
// in the box of its leaf and of every node above it. A face with a
// coordinate that is not a number (or a point whose w is not 1) gets a box
// that holds everything.
//
// The tree also lists the edges that no face runs along, which it cannot
// place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hevra::geometry {

class Mesh;

class FaceTree {
public:
    static constexpr int kLeafFaces = 8;
    static constexpr int kFanOut = 4;
    // Levels of a tree over 2^31 faces.
    static constexpr int kMaxLevels = 16;

    struct Box {
        float lo[3], hi[3];
    };

    // Makes the tree of the mesh's faces.
    void build(const Mesh& mesh);
    void clear();

    int faces() const { return static_cast<int>(m_faces.size()); }
    // Level 0 holds the leaves, the last level the root.
    int levels() const { return static_cast<int>(m_levels.size()); }
    const std::vector<Box>& level(int l) const { return m_levels[static_cast<size_t>(l)]; }
    // The faces of leaf i: `count` ids from the pointer.
    const int* leafFaces(int leaf, int& count) const
    {
        const int first = leaf * kLeafFaces;
        count = std::min(kLeafFaces, faces() - first);
        return m_faces.data() + first;
    }

    // Edges of no face, ascending.
    const std::vector<int>& looseEdges() const { return m_looseEdges; }

    // Walks down from the root: `enter(box)` says whether a node's box may
    // hold what is looked for (when in doubt, true); `leaf(faces, count)`
    // gets the faces of each leaf entered, in the tree's order, and returns
    // false to stop the walk. Returns false when stopped.
    template <class Enter, class Leaf>
    bool walk(Enter&& enter, Leaf&& leaf) const
    {
        if (m_levels.empty()) return true;
        // Depth first: at most kFanOut - 1 waiting siblings per level.
        Step stack[kFanOut * kMaxLevels];
        int size = 0;
        stack[size++] = Step{levels() - 1, 0};
        while (size > 0) {
            const Step s = stack[--size];
            if (!enter(m_levels[static_cast<size_t>(s.level)][static_cast<size_t>(s.index)])) continue;
            if (s.level == 0) {
                int count = 0;
                const int* ids = leafFaces(s.index, count);
                if (!leaf(ids, count)) return false;
                continue;
            }
            const int below = static_cast<int>(m_levels[static_cast<size_t>(s.level - 1)].size());
            const int first = s.index * kFanOut, last = std::min(first + kFanOut, below);
            for (int c = last; c-- > first;) stack[size++] = Step{s.level - 1, c};
        }
        return true;
    }

    // Memory held, in bytes.
    size_t bytes() const;

private:
    struct Step {
        int level, index;
    };

    std::vector<int> m_faces;  // face ids in curve order
    std::vector<int> m_looseEdges;
    std::vector<std::vector<Box>> m_levels;
};

}  // namespace hevra::geometry
