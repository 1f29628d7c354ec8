#include "internal/TresultMesh.h"

#include "geometry/Mesh.h"

#include "bigblocks/BigBlocks.h"

#include <cstdint>

namespace hevra::internal {

using geometry::Mesh;
using geometry::MeshAccess;

namespace {

constexpr size_t kLargeResult = size_t(8) << 20;  // kept from this size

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

// Kept result meshes, among the process's big memory.
const char kKeptResult = 0;

void letGo(Mesh* mesh) noexcept
{
    std::unique_ptr<Mesh> gone(mesh);
    const size_t bytes = tableBytes(*mesh);
    if (bytes < kLargeResult) return;
    try {
        bigblocks::keep(&kKeptResult, std::move(gone), bytes);
    } catch (...) {
        // Not kept: let go of here.
    }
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
    // Not one holding far more memory than the result needs: such a one
    // is let go of, as it would only add to the memory held while the
    // result is made.
    std::unique_ptr<Mesh> old = bigblocks::reclaimAs<Mesh>(&kKeptResult, 2 * expectedBytes + kLargeResult);
    if (!old) bigblocks::reclaimAs<Mesh>(&kKeptResult, SIZE_MAX).reset();
    std::shared_ptr<Mesh> mesh(new Mesh, letGo);
    if (old) {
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
