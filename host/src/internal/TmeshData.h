// Host mesh data objects (the values of mesh attributes) for the framework.
#pragma once

#include <hevra/HObject.h>

#include <memory>

namespace hevra::geometry {
class Mesh;
struct MeshLineage;
}  // namespace hevra::geometry

namespace hevra::internal {

// The mesh a data object holds; null for none.
std::shared_ptr<const geometry::Mesh> meshOfData(const HObject& data);
// How a history node made the data object's mesh (null: not known).
std::shared_ptr<const geometry::MeshLineage> lineageOfData(const HObject& data);
// A new data object holding the mesh (and how it was made).
HObject meshDataObject(std::shared_ptr<geometry::Mesh> mesh,
                       std::shared_ptr<const geometry::MeshLineage> lineage = nullptr);

}  // namespace hevra::internal
