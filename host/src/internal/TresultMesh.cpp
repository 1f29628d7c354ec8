#include "internal/TresultMesh.h"

#include "geometry/Mesh.h"

#include <mutex>

namespace hevra::internal {

using geometry::Mesh;
using geometry::MeshAccess;

namespace {

constexpr size_t kLargeResult = size_t(8) << 20;  // kept from this size...
constexpr size_t kLargestKept = size_t(1) << 30;  // ...up to this one

template <class T>
size_t capacityBytes(const std::vector<T>& v)
{
    return v.capacity() * sizeof(T);
}

size_t tableBytes(Mesh& m)
{
    size_t bytes = capacityBytes(MeshAccess::points(m)) + capacityBytes(MeshAccess::faceStart(m)) +
                   capacityBytes(MeshAccess::faceSize(m)) + capacityBytes(MeshAccess::faceVertices(m)) +
                   capacityBytes(MeshAccess::faceEdges(m)) + capacityBytes(MeshAccess::edges(m));
    for (const geometry::UVSet& set : MeshAccess::uvSets(m))
        bytes += capacityBytes(set.u) + capacityBytes(set.v) + capacityBytes(set.faceVertexUV);
    for (const geometry::ColorSet& set : MeshAccess::colorSets(m)) bytes += capacityBytes(set.rgba);
    return bytes;
}

struct KeptResult {
    std::mutex lock;
    std::unique_ptr<Mesh> mesh;
};

KeptResult& keptResult()
{
    static KeptResult* kept = new KeptResult;  // lives to the end of the process
    return *kept;
}

void letGo(Mesh* mesh) noexcept
{
    std::unique_ptr<Mesh> gone(mesh);
    const size_t bytes = tableBytes(*mesh);
    if (bytes < kLargeResult || bytes > kLargestKept) return;
    KeptResult& kept = keptResult();
    std::lock_guard<std::mutex> hold(kept.lock);
    std::swap(kept.mesh, gone);  // the one kept before goes
}

// Moves the storage of `from` (emptied) into `to`.
template <class T>
void reuse(std::vector<T>& to, std::vector<T>& from)
{
    from.clear();
    to = std::move(from);
}

}  // namespace

std::shared_ptr<Mesh> newResultMesh(size_t expectedBytes)
{
    std::unique_ptr<Mesh> old;
    {
        KeptResult& kept = keptResult();
        std::lock_guard<std::mutex> hold(kept.lock);
        old = std::move(kept.mesh);
    }
    std::shared_ptr<Mesh> mesh(new Mesh, letGo);
    // Far more memory than the result needs is let go of.
    if (old && tableBytes(*old) <= 2 * expectedBytes + kLargeResult) {
        Mesh& m = *mesh;
        reuse(MeshAccess::points(m), MeshAccess::points(*old));
        reuse(MeshAccess::faceStart(m), MeshAccess::faceStart(*old));
        reuse(MeshAccess::faceSize(m), MeshAccess::faceSize(*old));
        reuse(MeshAccess::faceVertices(m), MeshAccess::faceVertices(*old));
        reuse(MeshAccess::faceEdges(m), MeshAccess::faceEdges(*old));
        reuse(MeshAccess::edges(m), MeshAccess::edges(*old));
        std::vector<geometry::UVSet>& uvSets = MeshAccess::uvSets(m);
        uvSets = std::move(MeshAccess::uvSets(*old));
        for (geometry::UVSet& set : uvSets) {
            set.name.clear();
            set.u.clear();
            set.v.clear();
            set.faceVertexUV.clear();
        }
        std::vector<geometry::ColorSet>& colorSets = MeshAccess::colorSets(m);
        colorSets = std::move(MeshAccess::colorSets(*old));
        for (geometry::ColorSet& set : colorSets) {
            set.name.clear();
            set.rgba.clear();
        }
    }
    return mesh;
}

}  // namespace hevra::internal
