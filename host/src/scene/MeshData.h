// Mesh data objects: the values of dataMesh attributes (inMesh, outMesh).
//
// A data object holds its mesh through a shared pointer. Reading an input
// into a compute's data block gives the block a record of its own that
// shares the mesh; the first write through that record copies the mesh, so
// the upstream value never changes (copy on write).
#pragma once

#include "geometry/Mesh.h"
#include "geometry/MeshLineage.h"
#include "scene/DataRecord.h"

#include <memory>

namespace hevra::scene {

class MeshDataRecord : public DataRecord {
public:
    MeshDataRecord() : DataRecord(HFn::typeMeshData) {}
    explicit MeshDataRecord(std::shared_ptr<geometry::Mesh> m) : DataRecord(HFn::typeMeshData), mesh(std::move(m)) {}

    // The mesh to change: a mesh shared with another holder is copied first
    // (a record without a mesh gets an empty one). The lineage goes: it
    // no longer says how the mesh was made.
    geometry::Mesh& writable();

    std::shared_ptr<geometry::Mesh> mesh;  // null for an empty data object
    // How a history node made the mesh from the meshes upstream (null: not
    // known, geometry/MeshLineage.h).
    std::shared_ptr<const geometry::MeshLineage> lineage;
    const void* block = nullptr;           // the data block this record was made for, if any
};

MeshDataRecord* meshDataOf(const HObject& object);
HObject makeMeshData(std::shared_ptr<geometry::Mesh> mesh,
                     std::shared_ptr<const geometry::MeshLineage> lineage = nullptr);

// Gives a data block its own record for a mesh value read from an input
// (sharing the mesh), unless it has one already.
void privatiseMeshData(HObject& value, const void* block);

}  // namespace hevra::scene
