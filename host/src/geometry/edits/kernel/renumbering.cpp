#include "geometry/edits/kernel/Renumbering.h"

#include <algorithm>
#include <cstring>

namespace hevra::geometry {

namespace {

// Up to this many thresholds an id is renumbered by comparing it with each.
constexpr size_t kMaxThresholds = 8;

// The passes over whole tables below are compiled twice on x86-64, for the
// baseline and for AVX2 (twice the lanes), the one for the machine chosen
// when the library loads. With g++ only: clang refuses the clones on
// templates, and under ThreadSanitizer the resolver that picks a clone runs
// instrumented before the sanitizer's runtime is up (the program crashes
// before main); those builds take the baseline.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && defined(__x86_64__) && \
    defined(__linux__)
#define HEVRA_WIDE_LANES __attribute__((target_clones("avx2", "default")))
#else
#define HEVRA_WIDE_LANES
#endif

// Moves each id by `step` for each of the K thresholds at or below it; K
// known to the compiler, so that the loop runs in vector lanes.
template <int K>
HEVRA_WIDE_LANES void shiftIds(int* ids, size_t n, const int* thresholds, int step)
{
    int t[K];
    std::copy(thresholds, thresholds + K, t);
    for (size_t i = 0; i < n; ++i) {
        const int id = ids[i];
        int moved = 0;
        for (int k = 0; k < K; ++k) moved += id >= t[k] ? step : 0;
        ids[i] = id + moved;
    }
}

using ShiftIds = void (*)(int*, size_t, const int*, int);
constexpr ShiftIds kShifts[kMaxThresholds] = {shiftIds<1>, shiftIds<2>, shiftIds<3>, shiftIds<4>,
                                              shiftIds<5>, shiftIds<6>, shiftIds<7>, shiftIds<8>};

// The same for the two vertex ids of each edge. An edge is three ints
// (ends, then the flag word), so four edges are three vectors of four ints
// in which the lanes of the flags are masked out.
static_assert(sizeof(MeshEdge) == 3 * sizeof(int), "an edge is two ids and a flag word");

template <int K>
HEVRA_WIDE_LANES void shiftEnds(MeshEdge* edges, size_t n, const int* thresholds, int step)
{
    size_t i = 0;
#if defined(__GNUC__)
    typedef int Lanes __attribute__((vector_size(16)));
    const Lanes ends[3] = {{-1, -1, 0, -1}, {-1, 0, -1, -1}, {0, -1, -1, 0}};
    Lanes t[K];
    for (int k = 0; k < K; ++k) t[k] = Lanes{} + thresholds[k];
    for (; i + 4 <= n; i += 4) {
        Lanes w[3];
        std::memcpy(w, edges + i, sizeof w);
        for (int j = 0; j < 3; ++j) {
            Lanes moved{};
            for (int k = 0; k < K; ++k) moved -= w[j] >= t[k];  // a true lane is -1
            w[j] += (moved * step) & ends[j];
        }
        std::memcpy(edges + i, w, sizeof w);
    }
#endif
    for (; i < n; ++i)
        for (int* id : {&edges[i].v0, &edges[i].v1}) {
            int moved = 0;
            for (int k = 0; k < K; ++k) moved += *id >= thresholds[k] ? step : 0;
            *id += moved;
        }
}

using ShiftEnds = void (*)(MeshEdge*, size_t, const int*, int);
constexpr ShiftEnds kShiftEnds[kMaxThresholds] = {shiftEnds<1>, shiftEnds<2>, shiftEnds<3>, shiftEnds<4>,
                                                  shiftEnds<5>, shiftEnds<6>, shiftEnds<7>, shiftEnds<8>};

}  // namespace

Renumbering::Renumbering(const IdMap& map)
{
    const std::vector<int>& removed = map.removed();
    const std::vector<int>& added = map.added();
    const int kept = map.oldCount() - static_cast<int>(removed.size());
    const bool addedLast = added.empty() || added.front() >= kept;
    const bool removedLast = removed.empty() || removed.front() >= kept;
    m_keeps = addedLast && removedLast;
    if (m_keeps) return;
    if (addedLast && removed.size() <= kMaxThresholds) {
        // An id moves one ahead for each removed id below it.
        m_sign = -1;
        for (int r : removed) m_thresholds.push_back(r + 1);
    } else if (removedLast && added.size() <= kMaxThresholds) {
        // Before added id a_k lie a_k - k kept ids: those from there on move one back.
        m_sign = 1;
        for (size_t k = 0; k < added.size(); ++k) m_thresholds.push_back(added[k] - static_cast<int>(k));
    } else {
        m_table = map.table();
    }
}

void Renumbering::apply(int* ids, size_t n) const
{
    if (m_keeps) return;
    if (!m_table.empty()) {
        const size_t size = m_table.size();
        for (size_t i = 0; i < n; ++i) {
            const int id = ids[i];
            if (id >= 0 && static_cast<size_t>(id) < size) ids[i] = m_table[static_cast<size_t>(id)];
        }
        return;
    }
    kShifts[m_thresholds.size() - 1](ids, n, m_thresholds.data(), m_sign);
}

void Renumbering::applyToEnds(MeshEdge* edges, size_t n) const
{
    if (m_keeps) return;
    if (!m_table.empty()) {
        for (size_t i = 0; i < n; ++i) {
            edges[i].v0 = (*this)(edges[i].v0);
            edges[i].v1 = (*this)(edges[i].v1);
        }
        return;
    }
    kShiftEnds[m_thresholds.size() - 1](edges, n, m_thresholds.data(), m_sign);
}

void renumberTable(IdTable& table, const IdMap& keys, const Renumbering& ids)
{
    for (int k : keys.removed())
        if (k < table.keys()) table.live -= static_cast<size_t>(table.count[static_cast<size_t>(k)]);
    moveKept(table.start, keys, 0);
    moveKept(table.count, keys, 0);
    ids.apply(table.ids.data(), table.ids.size());
}

}  // namespace hevra::geometry
