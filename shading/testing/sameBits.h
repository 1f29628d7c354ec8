// Bit-for-bit comparisons of single-precision results (a NaN equals the
// same NaN, 0 and -0 differ), host-free.
#pragma once

#include <cstring>

namespace shadingtest {

inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Any value with float members x, y and z (a colour, a vector).
template <class V>
bool sameColor(const V& a, const V& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Any value with a colour and an alpha (what a pattern step yields).
template <class S>
bool sameSample(const S& a, const S& b) {
  return sameColor(a.color, b.color) && sameBits(a.alpha, b.alpha);
}

}  // namespace shadingtest
