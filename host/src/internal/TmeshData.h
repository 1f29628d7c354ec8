// Host mesh data objects (the values of mesh attributes) for the framework.
#pragma once

#include <hevra/HObject.h>

#include <memory>

namespace hevra::geometry {
class Mesh;
}

namespace hevra::internal {

// The mesh a data object holds; null for none.
std::shared_ptr<const geometry::Mesh> meshOfData(const HObject& data);
// A new data object holding the mesh.
HObject meshDataObject(std::shared_ptr<geometry::Mesh> mesh);

}  // namespace hevra::internal
