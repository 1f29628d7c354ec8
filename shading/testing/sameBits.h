// Bit-for-bit comparisons of single-precision results (a NaN equals the
// same NaN, 0 and -0 differ) and the sample grids of the pattern tests,
// host-free.
#pragma once

#include <cstring>

namespace shadingtest {

inline bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Any value with float members x, y and z (a colour, a vector).
template <class V>
bool sameColor(const V& a, const V& b)
{
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Any value with a colour and an alpha (what a pattern step yields).
template <class S>
bool sameSample(const S& a, const S& b)
{
    return sameColor(a.color, b.color) && sameBits(a.alpha, b.alpha);
}

// f(u, v) at one point of every cell of an n x n grid over the unit square
// (off the cell centres, so that no point falls on a cell edge).
template <class F>
void forUnitGrid(int n, F&& f)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) f((i + 0.37f) / n, (j + 0.61f) / n);
}

// The same over two repeats of the unit square, negative half included:
// [-1, 1) in u and in v.
template <class F>
void forSignedGrid(int n, F&& f)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) f(-1.0f + 2.0f * (i + 0.37f) / n, -1.0f + 2.0f * (j + 0.61f) / n);
}

}  // namespace shadingtest
