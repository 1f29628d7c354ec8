#include "internal/TmeshData.h"

#include "scene/MeshData.h"

namespace hevra::internal {

std::shared_ptr<const geometry::Mesh> meshOfData(const HObject& data)
{
    scene::MeshDataRecord* record = scene::meshDataOf(data);
    return record ? record->mesh : nullptr;
}

HObject meshDataObject(std::shared_ptr<geometry::Mesh> mesh)
{
    return scene::makeMeshData(std::move(mesh));
}

}  // namespace hevra::internal
