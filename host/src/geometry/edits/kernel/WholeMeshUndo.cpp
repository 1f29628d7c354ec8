/*
 * Estimates the memory a mesh holds, which WholeMeshUndo::bytes adds for the mesh it keeps. The
 * points and the uv, colour and object-group vectors are counted by their capacity, so reserved
 * room counts too. The face and edge tables are counted from the mesh's element counts.
 */
#include "geometry/edits/kernel/WholeMeshUndo.h"

namespace hevra::geometry {

std::size_t meshBytes(const Mesh& m)
{
    // Face tables by count: numFaces + 1 ints, numFaces ints, two ints per face-vertex slot, then
    // one MeshEdge per edge.
    std::size_t n = sizeof m + m.points().capacity() * sizeof(HPoint) +
                    static_cast<std::size_t>(m.numFaces() + 1) * sizeof(int) +
                    static_cast<std::size_t>(m.numFaces()) * sizeof(int) +
                    static_cast<std::size_t>(m.numFaceVertexSlots()) * 2 * sizeof(int) +
                    static_cast<std::size_t>(m.numEdges()) * sizeof(MeshEdge);
    for (int i = 0; i < m.numUVSets(); ++i) {
        const UVSet& s = m.uvSet(i);
        n += sizeof s + s.name.capacity() + (s.u.capacity() + s.v.capacity()) * sizeof(float) +
             s.faceVertexUV.capacity() * sizeof(int);
    }
    for (int i = 0; i < m.numColorSets(); ++i)
        n += sizeof(ColorSet) + m.colorSet(i).name.capacity() + m.colorSet(i).rgba.capacity() * sizeof(float);
    for (int i = 0; i < m.numObjectGroups(); ++i)
        n += sizeof(ObjectGroup) + m.objectGroup(i).faces.capacity() * sizeof(int);
    return n;
}

}  // namespace hevra::geometry
