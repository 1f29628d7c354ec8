// Renumbering in place: the tables of a mesh and of its adjacency follow
// the IdMap of an edit, element kind by element kind, without being copied.
//
// Removals close the gaps (what stays moves towards the front, the tables
// shrink); undoing them opens the gaps again (what stays moves towards the
// back). Either way the work is a move of each table and a pass over the
// ids that point into it, in the time of a memmove of the tables.
#pragma once

#include "geometry/Mesh.h"
#include "geometry/MeshChange.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace hevra::geometry {

// The new id of every kept old id of one element kind. Few moves (the
// usual edit) are kept as thresholds: an id moves by one for each threshold
// at or below it; many as a table.
class Renumbering {
public:
    explicit Renumbering(const IdMap& map);

    // True when every kept id keeps its number.
    bool keepsNumbers() const { return m_keeps; }
    int operator()(int id) const
    {
        if (m_keeps || id < 0) return id;
        if (!m_table.empty()) return static_cast<size_t>(id) < m_table.size() ? m_table[static_cast<size_t>(id)] : id;
        int moved = 0;
        for (int t : m_thresholds) moved += id >= t ? 1 : 0;
        return id + m_sign * moved;
    }
    // Renumbers `n` ids in place. Negative ids (holes) stay; so do ids past
    // the old count (stale entries of holes).
    void apply(int* ids, size_t n) const;
    // Renumbers the two vertex ids of `n` edges in place (the flags stay).
    void applyToEnds(MeshEdge* edges, size_t n) const;

private:
    bool m_keeps = true;
    int m_sign = 0;
    std::vector<int> m_thresholds;
    std::vector<int> m_table;
};

// Does nothing to the elements (moveKept's default).
struct KeepAsIs {
    template <class T>
    void operator()(T*, size_t) const
    {}
};

// Moves each kept element of a table with one entry per old id to its new
// id; the table then has map.newCount() entries, the ones of new ids set to
// `fill`. `each(first, n)` is called on every kept element once, in its new
// place, a piece at a time right after the piece moved (while it is in the
// cache), so that a table whose entries hold ids is moved and renumbered in
// one pass over memory.
template <class T, class Allocator, class Each = KeepAsIs>
void moveKept(std::vector<T, Allocator>& table, const IdMap& map, const T& fill, Each each = Each())
{
    constexpr bool plain = std::is_same<Each, KeepAsIs>::value;
    constexpr int kPiece = plain ? 1 << 30 : static_cast<int>(16384 / sizeof(T));
    const std::vector<int>& removed = map.removed();
    const std::vector<int>& added = map.added();
    const int oldCount = map.oldCount(), newCount = map.newCount();
    const int kept = oldCount - static_cast<int>(removed.size());
    const bool addedLast = added.empty() || added.front() >= kept;
    const bool removedLast = removed.empty() || removed.front() >= kept;
    auto at = [&](int id) { return table.begin() + id; };
    auto inPlace = [&](int first, int last) {
        if (!plain && last > first) each(table.data() + first, static_cast<size_t>(last - first));
    };
    // The run [first, last) to `to` (ahead of it), piece by piece from the front.
    auto moveAhead = [&](int first, int last, int to) {
        for (; first < last; first += kPiece, to += kPiece) {
            const int end = std::min(last, first + kPiece);
            std::move(at(first), at(end), at(to));
            inPlace(to, to + end - first);
        }
    };
    // The run [first, last) to end at `to` (behind it), piece by piece from the back.
    auto moveBack = [&](int first, int last, int to) {
        for (; last > first; last -= kPiece, to -= kPiece) {
            const int begin = std::max(first, last - kPiece);
            std::move_backward(at(begin), at(last), at(to));
            inPlace(to - (last - begin), to);
        }
    };
    if (addedLast && removedLast) {
        inPlace(0, kept);
        table.resize(static_cast<size_t>(newCount), fill);
        for (int a : added) table[static_cast<size_t>(a)] = fill;
    } else if (addedLast) {
        // Close the gaps: the run after the k-th removed id moves k + 1 ahead.
        int to = removed.front();
        inPlace(0, to);
        for (size_t k = 0; k < removed.size(); ++k) {
            const int first = removed[k] + 1;
            const int last = k + 1 < removed.size() ? removed[k + 1] : oldCount;
            moveAhead(first, last, to);
            to += last - first;
        }
        table.resize(static_cast<size_t>(newCount), fill);
        for (int a : added) table[static_cast<size_t>(a)] = fill;
    } else if (removedLast) {
        // Open the gaps: old id x moves behind each added id a_k with
        // a_k - k <= x; the runs move from the last one on.
        table.resize(static_cast<size_t>(std::max(oldCount, newCount)), fill);
        for (size_t k = added.size(); k-- > 0;) {
            const int first = added[k] - static_cast<int>(k);
            const int last = k + 1 < added.size() ? added[k + 1] - static_cast<int>(k + 1) : kept;
            moveBack(first, last, last + static_cast<int>(k) + 1);
        }
        inPlace(0, added.front());
        table.resize(static_cast<size_t>(newCount), fill);
        for (int a : added) table[static_cast<size_t>(a)] = fill;
    } else {
        std::vector<T, Allocator> next(static_cast<size_t>(newCount), fill);
        const Renumbering r(map);
        for (int id = 0, g = 0; id < oldCount; ++id) {
            if (g < static_cast<int>(removed.size()) && removed[static_cast<size_t>(g)] == id) {
                ++g;
                continue;
            }
            T& x = next[static_cast<size_t>(r(id))];
            x = table[static_cast<size_t>(id)];
            each(&x, 1);
        }
        table.swap(next);
    }
}

// An adjacency table after its keys (`keys`) and the ids it holds (`ids`)
// were renumbered. The runs of keys that go must be empty already.
void renumberTable(IdTable& table, const IdMap& keys, const Renumbering& ids);

}  // namespace hevra::geometry
