// Host side of the mesh iterators (HItMeshVertex, HItMeshEdge,
// HItMeshPolygon): what they walk and where they are. Not for plug-ins.
#pragma once

#include <hevra/HDagPath.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>

#include <cstdint>
#include <vector>

namespace hevra::sdk {

// One walk over the vertices, edges or faces of a mesh: a mesh shape (with
// its path, for world space) or a mesh data object (no transform). A
// component walks its elements in its order; otherwise every element in
// index order.
struct HEVRA_API MeshWalk {
    enum Kind { vertices, edges, faces };

    explicit MeshWalk(Kind k) : kind(k) {}

    // Attach to a mesh (failures leave the walk empty and done).
    HStatus attach(const HObject& meshObject);
    HStatus attach(const HDagPath& path, const HObject& component);
    // Back to the first element; fails when the mesh has gone or an element
    // of the component is no longer in it.
    HStatus restart();

    bool valid() const { return m_valid; }
    bool done() const { return !m_valid || m_pos >= count(); }
    int count() const { return m_whole ? m_total : static_cast<int>(m_items.size()); }
    int current() const { return m_whole ? m_pos : m_items[static_cast<size_t>(m_pos)]; }
    void advance() { ++m_pos; }
    // Makes element `index` current: any element of the mesh for a whole
    // walk, an element of the component otherwise.
    HStatus jump(int index);

    Kind kind;
    HObject object;  // the shape node, or the data object
    HDagPath path;   // empty for a data object
    HObject component;
    bool m_valid = false;
    bool m_whole = true;
    int m_total = 0;
    int m_pos = 0;
    std::vector<int> m_items;

    // Kept between reads (the host's business): the shape behind `object`
    // as last found, and the shape's world matrix with its inverse
    // transpose, as of the host's stamp of world matrices `m_worldStamp`.
    mutable const void* m_sourceNode = nullptr;
    mutable const void* m_sourceImpl = nullptr;
    mutable void* m_sourceShape = nullptr;
    mutable const void* m_worldShape = nullptr;
    mutable uint64_t m_worldStamp = 0;
    mutable bool m_haveNormalMatrix = false;
    mutable HMatrix m_world, m_normalMatrix;
};

}  // namespace hevra::sdk
