#include "internal/TmeshData.h"

#if __has_include("scene/MeshData.h")
#include "scene/MeshData.h"
#define HAVE_MESH_DATA 1
#endif

namespace hevra::internal {

#ifdef HAVE_MESH_DATA
std::shared_ptr<const geometry::Mesh> meshOfData(const HObject& data)
{
    scene::MeshDataRecord* record = scene::meshDataOf(data);
    return record ? record->mesh : nullptr;
}

HObject meshDataObject(std::shared_ptr<geometry::Mesh> mesh)
{
    return scene::makeMeshData(std::move(mesh));
}

#else
std::shared_ptr<const geometry::Mesh> meshOfData(const HObject&) { return nullptr; }
HObject meshDataObject(std::shared_ptr<geometry::Mesh>) { return HObject(); }
#endif

}  // namespace hevra::internal
