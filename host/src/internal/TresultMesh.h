// Memory for the large meshes modifiers make.
//
// A page the system maps afresh costs far more to write the first time than
// one in use (on some machines a 130 MB mesh takes seconds to write into
// fresh memory against tens of milliseconds into memory in use), and
// results come in runs of one size: evaluation after evaluation of the same
// history. So the tables of the last large result let go of are kept (one
// mesh, of 8 MB to 1 GB of tables) for the next result of about its size.
#pragma once

#include <cstddef>
#include <memory>

namespace hevra::geometry {
class Mesh;
}

namespace hevra::internal {

// A new, empty mesh for a result of about `expectedBytes` of tables: its
// tables have the memory of the last large result let go of when that is
// not far larger (its uv and colour sets are there too, emptied, for the
// maker to fill or drop). The mesh goes back to be kept when its last
// holder lets go of it.
std::shared_ptr<geometry::Mesh> newResultMesh(size_t expectedBytes);

}  // namespace hevra::internal
