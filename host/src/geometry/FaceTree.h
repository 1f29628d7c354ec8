// A hierarchy of boxes over the faces of a mesh, in object space, for
// finding the faces under a point or a box of the screen without looking
// at the others.
//
// The faces are sorted along a space-filling curve through the centres of
// their boxes; each run of kLeafFaces faces in that order is a leaf, each
// run of kFanOut nodes of a level has a parent in the level above, up to
// one root. Building it takes a radix sort and two passes over the faces
// (linear in their vertices), and it is a few flat arrays.
//
// An edit brings the tree up to date (update) in time for what it touched
// rather than building it again: faces that go leave their leaves, the ids
// follow the edit's map, new faces fill new leaves after the others, and
// the boxes of the leaves whose faces changed or moved are worked out again
// up to the root. A leaf holds up to kLeafFaces faces (an empty one has an
// empty box). The curve's order is not kept up with: once the new leaves or
// the empty places are a large share, update says the tree should be built
// again.
//
// Boxes are single precision, rounded outwards: every point of a face lies
// in the box of its leaf and of every node above it. A face with a
// coordinate that is not a number (or a point whose w is not 1) gets a box
// that holds everything.
//
// The tree also lists the edges that no face runs along, which it cannot
// place.
#pragma once

#include <bigblocks/BigBlocks.h>
#include <hevra/HMath.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace hevra::geometry {

class Mesh;
class IdMap;

class FaceTree {
public:
    static constexpr int kLeafFaces = 8;
    static constexpr int kFanOut = 4;
    // Levels of a tree over 2^31 faces.
    static constexpr int kMaxLevels = 16;

    struct Box {
        float lo[3], hi[3];
    };
    // The tree's big tables are the process's big blocks, kept for the next
    // tree of about the size when this one goes (bigblocks/BigBlocks.h).
    // Growing a table leaves its new places as they come when no value is
    // given: a build writes each of them once itself.
    template <class T>
    struct TableAllocator : bigblocks::Allocator<T> {
        template <class U>
        struct rebind {
            using other = TableAllocator<U>;
        };
        TableAllocator() = default;
        template <class U>
        TableAllocator(const TableAllocator<U>&) noexcept
        {}
        template <class U>
        void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value)
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    template <class T>
    using Table = std::vector<T, TableAllocator<T>>;

    // Makes the tree of the mesh's faces.
    void build(const Mesh& mesh);
    void clear();
    // Different after every build, update or clear in the process (0:
    // none yet): what is worked out from a mesh's tree can be kept while its
    // serial stays.
    uint64_t serial() const { return m_serial; }

    // What an edit changed, for update.
    struct Change {
        Change(const IdMap& faceMap, const IdMap& edgeMap) : faces(faceMap), edges(edgeMap) {}
        const IdMap& faces;  // old face ids to new ones
        const IdMap& edges;  // old edge ids to new ones
        // Vertices kept by the edit whose points it moved: the new id and
        // the point before.
        std::vector<std::pair<int, HPoint>> moved;
        // Faces whose loops the edit wrote (new ids; new faces may be among them).
        std::vector<int> reshaped;
        // Edges (new ids) that faces began or stopped running along.
        std::vector<int> edgesOfLoops;
    };
    // Brings the tree of the mesh before an edit up to date with the mesh
    // now. False when the tree has grown poor (or cannot follow): it is
    // then to be built again.
    bool update(const Mesh& mesh, const Change& change);

    int faces() const { return static_cast<int>(m_slotOf.size()); }
    // Level 0 holds the leaves, the last level the root.
    int levels() const { return static_cast<int>(m_levels.size()); }
    const Table<Box>& level(int l) const { return m_levels[static_cast<size_t>(l)]; }
    // The faces of leaf i: `count` ids from the pointer.
    const int* leafFaces(int leaf, int& count) const
    {
        count = m_count[static_cast<size_t>(leaf)];
        return m_faces.data() + static_cast<size_t>(leaf) * kLeafFaces;
    }

    // Edges of no face, ascending, of `mesh`: the mesh the tree was built
    // from and brought up to date with. Worked out the first time they are
    // asked for (a click on a face needs none of them), then kept and
    // brought up to date by update. Thread-safe like the rest of a built
    // tree's readers.
    const std::vector<int>& looseEdges(const Mesh& mesh) const;
    // The same worked out from the mesh.
    static std::vector<int> looseEdgesOf(const Mesh& mesh);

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
            const Box& box = m_levels[static_cast<size_t>(s.level)][static_cast<size_t>(s.index)];
            if (!(box.lo[0] <= box.hi[0]) || !enter(box)) continue;  // empty, or ruled out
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

    // The box of leaf i's faces (empty when it has none).
    Box leafBox(const Mesh& mesh, size_t leaf) const;
    // Gives each level above the leaves its size, new nodes the boxes of
    // their children.
    void sizeLevels();
    // The faces whose leaves hold the point p, until `visit` returns false.
    template <class Visit>
    void facesAt(const HPoint& p, Visit&& visit) const;
    void newSerial();
    // Brings the kept loose edges up to date with an edit (update).
    void updateLooseEdges(const Mesh& mesh, const Change& change);

    // Face ids in curve order, kLeafFaces places per leaf (-1: empty place).
    Table<int> m_faces;
    std::vector<unsigned char> m_count;  // faces of each leaf
    Table<int> m_slotOf;                 // the place of each face in m_faces
    size_t m_builtLeaves = 0;            // leaves made by the last build
    // The loose edges once worked out.
    struct LooseEdges {
        mutable std::mutex lock;
        std::atomic<bool> known{false};
        std::vector<int> edges;

        LooseEdges() = default;
        LooseEdges(const LooseEdges& other) { *this = other; }
        LooseEdges& operator=(const LooseEdges& other);
    };
    mutable LooseEdges m_loose;
    uint64_t m_serial = 0;
    std::vector<Table<Box>> m_levels;
};

}  // namespace hevra::geometry
