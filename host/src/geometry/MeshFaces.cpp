#include "geometry/MeshFaces.h"

#include "geometry/Parallel.h"

#include <bigblocks/BigBlocks.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace hevra::geometry::meshFaces {

namespace {

// From this many face-vertices on, the edges are found on worker threads.
constexpr size_t kInPieces = size_t(1) << 16;
// Pieces of that work.
constexpr size_t kFacesPerPiece = 8192;
constexpr size_t kVerticesPerPiece = 16384;
constexpr size_t kSlotsPerPiece = 32768;

// The face-vertex after `s` in face f's loop.
inline size_t nextSlot(const int* start, int f, size_t s)
{
    return s + 1 == static_cast<size_t>(start[f + 1]) ? static_cast<size_t>(start[f]) : s + 1;
}

// The edges by one walk over the faces: each face-vertex goes to the bucket
// of the lower end of its edge, which holds the higher ends met so far and
// their edge ids. Linear in the face-vertices: a bucket that grows past a
// few entries (a vertex of many edges, such as the pole of a sphere of many
// sides) is also looked up through a hash of its pairs, so that it is not
// searched end to end for each edge.
void findEdgesAlone(const int* start, int faceCount, const int* fv, int vertexCount, std::vector<int>& fe,
                    std::vector<MeshEdge>& edges)
{
    const size_t total = static_cast<size_t>(start[faceCount]);
    std::vector<int> bucketStart(static_cast<size_t>(vertexCount) + 1, 0);
    for (int f = 0; f < faceCount; ++f)
        for (size_t s = static_cast<size_t>(start[f]); s < static_cast<size_t>(start[f + 1]); ++s)
            ++bucketStart[static_cast<size_t>(std::min(fv[s], fv[nextSlot(start, f, s)])) + 1];
    for (size_t v = 0; v < static_cast<size_t>(vertexCount); ++v) bucketStart[v + 1] += bucketStart[v];
    std::vector<int> bucketFill(bucketStart.begin(), bucketStart.end() - 1);
    std::unique_ptr<int[]> bucketHigh(new int[total]), bucketEdge(new int[total]);
    constexpr int kBucketScan = 32;
    std::unordered_map<uint64_t, int> largeBuckets;  // (lo, hi) -> edge, for buckets past kBucketScan
    auto key = [](int lo, int hi) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32) | static_cast<uint32_t>(hi);
    };
    for (int f = 0; f < faceCount; ++f) {
        for (size_t s = static_cast<size_t>(start[f]); s < static_cast<size_t>(start[f + 1]); ++s) {
            const int a = fv[s], b = fv[nextSlot(start, f, s)];
            const int lo = std::min(a, b), hi = std::max(a, b);
            int id = -1;
            const int first = bucketStart[static_cast<size_t>(lo)], last = bucketFill[static_cast<size_t>(lo)];
            if (last - first <= kBucketScan) {
                for (int k = first; k < last; ++k)
                    if (bucketHigh[k] == hi) {
                        id = bucketEdge[k];
                        break;
                    }
            } else if (auto it = largeBuckets.find(key(lo, hi)); it != largeBuckets.end()) {
                id = it->second;
            }
            if (id < 0) {
                id = static_cast<int>(edges.size());
                edges.push_back(MeshEdge{a, b, false});
                bucketHigh[last] = hi;
                bucketEdge[last] = id;
                ++bucketFill[static_cast<size_t>(lo)];
                if (last + 1 - first == kBucketScan + 1) {
                    for (int k = first; k <= last; ++k) largeBuckets.emplace(key(lo, bucketHigh[k]), bucketEdge[k]);
                } else if (last + 1 - first > kBucketScan + 1) {
                    largeBuckets.emplace(key(lo, hi), id);
                }
            }
            fe.push_back(id);
        }
    }
}

// The same in passes shared with worker threads, each linear in the
// face-vertices:
// 1. each face-vertex notes the higher end of its edge (in `fe`, for now),
//    and each vertex counts the face-vertices whose edge it is the lower
//    end of;
// 2. those face-vertices go to its bucket;
// 3. each bucket, sorted by higher end and then face-vertex, holds each of
//    its edges as a run, the edge's first face-vertex first: that one is
//    marked as the edge's first meeting (-1), each other one with it
//    (-2 - the first);
// 4. the first meetings are numbered in face-vertex order (pieces count
//    theirs, then number them from the sum of the pieces before);
// 5. every other face-vertex takes the number of its first meeting.
void findEdgesInPieces(const int* start, int faceCount, const int* fv, int vertexCount, std::vector<int>& fe,
                       std::vector<MeshEdge>& edges)
{
    const size_t faces = static_cast<size_t>(faceCount), vertices = static_cast<size_t>(vertexCount);
    const size_t total = static_cast<size_t>(start[faceCount]);
    auto eachSlot = [&](size_t firstFace, size_t lastFace, auto&& visit) {
        for (size_t f = firstFace; f < lastFace; ++f)
            for (size_t s = static_cast<size_t>(start[f]); s < static_cast<size_t>(start[f + 1]); ++s)
                visit(s, fv[s], fv[nextSlot(start, static_cast<int>(f), s)]);
    };
    fe.resize(total);
    int* const mark = fe.data();

    // 1. Higher ends and counts, then where each bucket starts.
    bigblocks::Scratch<uint32_t> bucket(vertices + 1);
    forPieces(vertices + 1, kVerticesPerPiece, [&](size_t first, size_t last) {
        std::fill(bucket.data() + first, bucket.data() + last, 0u);
    });
    forPieces(faces, kFacesPerPiece, [&](size_t first, size_t last) {
        eachSlot(first, last, [&](size_t s, int a, int b) {
            mark[s] = std::max(a, b);
            __atomic_fetch_add(&bucket[static_cast<size_t>(std::min(a, b))], 1u, __ATOMIC_RELAXED);
        });
    });
    uint32_t at = 0;
    for (size_t v = 0; v <= vertices; ++v) at += std::exchange(bucket[v], at);

    // 2. The buckets' face-vertices; each bucket's place in `bucket` moves
    // to its end (the next one's start).
    bigblocks::Scratch<uint32_t> entries(total);
    forPieces(faces, kFacesPerPiece, [&](size_t first, size_t last) {
        eachSlot(first, last, [&](size_t s, int a, int b) {
            const uint32_t place = __atomic_fetch_add(&bucket[static_cast<size_t>(std::min(a, b))], 1u, __ATOMIC_RELAXED);
            entries[place] = static_cast<uint32_t>(s);
        });
    });

    // 3. The first meeting of each edge.
    forPieces(vertices, kVerticesPerPiece, [&](size_t first, size_t last) {
        auto before = [mark](uint32_t x, uint32_t y) { return mark[x] != mark[y] ? mark[x] < mark[y] : x < y; };
        for (size_t v = first; v < last; ++v) {
            uint32_t* const begin = entries.data() + (v == 0 ? 0 : bucket[v - 1]);
            uint32_t* const end = entries.data() + bucket[v];
            if (end - begin <= 16) {
                for (uint32_t* i = begin + 1; i < end; ++i)
                    for (uint32_t* j = i; j > begin && before(j[0], j[-1]); --j) std::swap(j[-1], j[0]);
            } else {
                std::sort(begin, end, before);
            }
            int firstMeeting = -1, higher = -1;
            for (uint32_t* i = begin; i < end; ++i) {
                const int s = static_cast<int>(*i);
                if (i == begin || mark[s] != higher) {
                    higher = mark[s];
                    firstMeeting = s;
                    mark[s] = -1;
                } else {
                    mark[s] = -2 - firstMeeting;
                }
            }
        }
    });

    // 4. The edges, numbered in the order of their first meetings.
    const size_t pieces = (faces + kFacesPerPiece - 1) / kFacesPerPiece;
    std::vector<size_t> firstId(pieces + 1, 0);
    forPieces(pieces, 1, [&](size_t firstPiece, size_t lastPiece) {
        for (size_t p = firstPiece; p < lastPiece; ++p) {
            size_t count = 0;
            const size_t from = static_cast<size_t>(start[p * kFacesPerPiece]);
            const size_t to = static_cast<size_t>(start[std::min(faces, (p + 1) * kFacesPerPiece)]);
            for (size_t s = from; s < to; ++s) count += mark[s] == -1;
            firstId[p + 1] = count;
        }
    });
    for (size_t p = 0; p < pieces; ++p) firstId[p + 1] += firstId[p];
    // Only the memory the edges fill is faulted in (their room beyond is
    // address space).
    if (edges.capacity() >= firstId[pieces]) bigblocks::faultIn(edges.data(), firstId[pieces] * sizeof(MeshEdge));
    edges.resize(firstId[pieces]);
    forPieces(pieces, 1, [&](size_t firstPiece, size_t lastPiece) {
        for (size_t p = firstPiece; p < lastPiece; ++p) {
            size_t id = firstId[p];
            eachSlot(p * kFacesPerPiece, std::min(faces, (p + 1) * kFacesPerPiece), [&](size_t s, int a, int b) {
                if (mark[s] != -1) return;
                edges[id] = MeshEdge{a, b, false};
                mark[s] = static_cast<int>(id++);
            });
        }
    });

    // 5. The others.
    forPieces(total, kSlotsPerPiece, [&](size_t first, size_t last) {
        for (size_t s = first; s < last; ++s)
            if (mark[s] < -1) mark[s] = mark[static_cast<size_t>(-2 - mark[s])];
    });
}

}  // namespace

bool verticesHold(const int* start, int faceCount, const int* ids, int vertexCount)
{
    std::atomic<bool> hold{true};
    forPieces(static_cast<size_t>(std::max(faceCount, 0)), kFacesPerPiece, [&](size_t first, size_t last) {
        std::vector<int> sorted;
        for (size_t f = first; f < last && hold.load(std::memory_order_relaxed); ++f) {
            const int* loop = ids + start[f];
            const int n = start[f + 1] - start[f];
            bool good = true;
            for (int i = 0; i < n; ++i) good = good & (loop[i] >= 0) & (loop[i] < vertexCount);
            if (good && n <= 8) {
                for (int i = 1; i < n; ++i)
                    for (int j = 0; j < i; ++j) good = good & (loop[i] != loop[j]);
            } else if (good) {
                sorted.assign(loop, loop + n);
                std::sort(sorted.begin(), sorted.end());
                good = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
            }
            if (!good) hold.store(false, std::memory_order_relaxed);
        }
    });
    return hold.load();
}

void findEdges(const int* start, int faceCount, const int* ids, int vertexCount, std::vector<int>& faceEdges,
               std::vector<MeshEdge>& edges)
{
    faceEdges.clear();
    edges.clear();
    if (faceCount <= 0) return;
    if (static_cast<size_t>(start[faceCount]) < kInPieces)
        findEdgesAlone(start, faceCount, ids, vertexCount, faceEdges, edges);
    else
        findEdgesInPieces(start, faceCount, ids, vertexCount, faceEdges, edges);
}

}  // namespace hevra::geometry::meshFaces
