// The mesh an SDK call works on: a mesh shape (or the transform above
// exactly one) or a mesh data object.
#pragma once

#include "geometry/Mesh.h"
#include "scene/Scene.h"

#include <hevra/HMath.h>
#include <hevra/HObject.h>

#include <functional>

namespace hevra::scene {

struct MeshSource {
    const geometry::Mesh* mesh = nullptr;
    Node* shape = nullptr;  // null for a data object

    explicit operator bool() const { return mesh != nullptr; }
    // Object to world: the shape's world matrix; identity for data.
    HMatrix world() const;
};

MeshSource meshSource(const HObject& object);

class MeshDataRecord;

// The mesh an SDK call changes: a shape's own mesh, written through the edit
// path unrecorded (the plug-in command that writes owns its undo; the
// notice keeps element ids), or the mesh of a data object (copied first when
// shared: see MeshData.h).
struct MeshTarget {
    Node* shape = nullptr;
    MeshDataRecord* data = nullptr;

    explicit operator bool() const { return shape || data; }
    // Runs `write` on the mesh (false: refused); with `refresh` the shape's
    // count attributes follow.
    bool write(const std::function<bool(geometry::Mesh& mesh)>& write, bool refresh = false) const;
};

MeshTarget meshTarget(const HObject& object);

}  // namespace hevra::scene
