// The mesh an SDK call works on: a mesh shape (or the transform above
// exactly one) or a mesh data object.
#pragma once

#include "geometry/Mesh.h"
#include "scene/Scene.h"

#include <hevra/HMath.h>
#include <hevra/HObject.h>

namespace hevra::scene {

struct MeshSource {
    const geometry::Mesh* mesh = nullptr;
    Node* shape = nullptr;  // null for a data object

    explicit operator bool() const { return mesh != nullptr; }
    // Object to world: the shape's world matrix; identity for data.
    HMatrix world() const;
};

MeshSource meshSource(const HObject& object);

// The mesh an SDK call changes: a shape's own mesh, or the mesh of a data
// object (copied first when shared: see MeshData.h).
struct MeshTarget {
    geometry::Mesh* mesh = nullptr;
    Node* shape = nullptr;

    explicit operator bool() const { return mesh != nullptr; }
    // Brings the shape's count attributes up to date after a change.
    void changed() const;
};

MeshTarget meshTarget(const HObject& object);

}  // namespace hevra::scene
