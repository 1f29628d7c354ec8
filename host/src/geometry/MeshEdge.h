// One edge of the host's mesh (geometry/Mesh.h): its two vertices and its
// soft flag. A header of its own because the internal modelling framework's
// geometry keeps its edge table in this record (so that the table becomes a
// mesh's without a copy), and the plug-ins built on the framework see this
// record of the geometry layer and nothing else of it.
#pragma once

namespace hevra::geometry {

struct MeshEdge {
    int v0 = 0, v1 = 0;  // as first met: v0 is the loop vertex the edge starts from
    bool smooth = false;
};

}  // namespace hevra::geometry
