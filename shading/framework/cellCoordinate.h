// A coordinate of a cell grid split into its cell and its place in the cell,
// for pattern steps that scatter shapes over cells (rings, freckles).
#pragma once

#include <cmath>

#pragma GCC visibility push(hidden)

namespace texnode {

// The cell corner and the signed remainder (fmodf keeps the sign).
struct CellCoordinate {
    float corner, local;
};

// Like the noise lattice, a coordinate that is not finite (a huge one
// doubled past the float range, say) is taken as the corner 0 with
// remainder 0.
inline CellCoordinate cellCoordinate(float c)
{
    if (!std::isfinite(c)) return {0.0f, 0.0f};
    return {std::floor(c), std::fmod(c, 1.0f)};
}

}  // namespace texnode

#pragma GCC visibility pop
