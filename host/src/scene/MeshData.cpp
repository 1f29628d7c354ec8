/*
 * Keeps meshes in shared data records and copies a mesh on write. writable drops the lineage and
 * gives the record a mesh of its own: a new empty mesh when there is none, or a copy when another
 * owner shares it. privatiseMeshData gives a value a record tied to the given block that shares
 * the same mesh, unless the value already has one.
 */
#include "scene/MeshData.h"

namespace hevra::scene {

geometry::Mesh& MeshDataRecord::writable()
{
    lineage.reset();
    if (!mesh)
        mesh = std::make_shared<geometry::Mesh>();
    else if (mesh.use_count() > 1)
        mesh = std::make_shared<geometry::Mesh>(*mesh);
    return *mesh;
}

MeshDataRecord* meshDataOf(const HObject& object)
{
    DataRecord* d = dataOf(object);
    return d && d->type == HFn::typeMeshData ? static_cast<MeshDataRecord*>(d) : nullptr;
}

HObject makeMeshData(std::shared_ptr<geometry::Mesh> mesh, std::shared_ptr<const geometry::MeshLineage> lineage)
{
    auto record = std::make_shared<MeshDataRecord>(std::move(mesh));
    record->lineage = std::move(lineage);
    return HObject(record);
}

void privatiseMeshData(HObject& value, const void* block)
{
    MeshDataRecord* r = meshDataOf(value);
    // Values that are not mesh data, or that already belong to this block, are left as they are;
    // the new record shares the mesh, so a later writable() on it makes a copy.
    if (!r || r->block == block) return;
    auto own = std::make_shared<MeshDataRecord>(r->mesh);
    own->lineage = r->lineage;
    own->block = block;
    value = HObject(own);
}

}  // namespace hevra::scene
