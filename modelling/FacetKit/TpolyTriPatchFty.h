// Triangle patches: each triangle of each face of the active group becomes
// a cubic Bezier triangle from its corners and corner normals, sampled on a
// regular triangular grid; with `hole` every inverted small triangle is left
// out.
#pragma once

#include "internal/TmidBody.h"

#include <cstdint>

namespace facetkit {

using namespace hevra::internal;

class TpolyTriPatchFty : public TmidModifierFty {
public:
    ~TpolyTriPatchFty() override = default;

    int32_t divisions = 1;
    float flatness = 1.0f;
    float tangent = 1.0f;
    float bulge = 1.5f;
    uint8_t hole = 0;

    // Faces of more corners than a 16-bit corner position holds are left out.
    static constexpr int kMaxFaceSize = 32767;

protected:
    int action(TmidBody* body, const void* component) override;
};

}  // namespace facetkit
