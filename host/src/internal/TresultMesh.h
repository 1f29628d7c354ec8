// Memory for the large meshes modifiers make.
//
// A page the system maps afresh costs far more to write the first time than
// one in use (on some machines a 130 MB mesh takes seconds to write into
// fresh memory against tens of milliseconds into memory in use), and
// results come in runs of one size: evaluation after evaluation of the same
// history. So the meshes of large results (8 MB of tables or more) are kept
// when let go of, among the process's big memory (bigblocks/BigBlocks.h,
// which bounds how much is kept and for how long), for the next result of
// about their size; tables that still need fresh memory are faulted in on
// several threads before they are written.
#pragma once

#include "bigblocks/BigBlocks.h"

#include <cstddef>
#include <memory>
#include <vector>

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

// Tables of a result reserved one after another, their fresh memory then
// faulted in together (bigblocks/BigBlocks.h).
using FreshTables = bigblocks::FreshTables;

// A table that may grow big, on the process's big blocks (working tables of
// a result's making: fresh ones faulted in on several threads, those let go
// of kept for the next result).
template <class T>
using BigTable = std::vector<T, bigblocks::Allocator<T>>;

}  // namespace hevra::internal
