/*
 * Reads the mesh and lineage held by a host mesh data object through its scene record, and wraps a
 * mesh with its lineage into a new data object.
 */
#include "internal/TmeshData.h"

#include "scene/MeshData.h"

namespace hevra::internal {

std::shared_ptr<const geometry::Mesh> meshOfData(const HObject& data)
{
    scene::MeshDataRecord* record = scene::meshDataOf(data);
    // An object without a mesh data record gives null instead of failing.
    return record ? record->mesh : nullptr;
}

std::shared_ptr<const geometry::MeshLineage> lineageOfData(const HObject& data)
{
    scene::MeshDataRecord* record = scene::meshDataOf(data);
    return record ? record->lineage : nullptr;
}

HObject meshDataObject(std::shared_ptr<geometry::Mesh> mesh, std::shared_ptr<const geometry::MeshLineage> lineage)
{
    return scene::makeMeshData(std::move(mesh), std::move(lineage));
}

}  // namespace hevra::internal
