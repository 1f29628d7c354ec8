// The dual of a mesh: one vertex per face (its centre), one face per inner
// two-manifold vertex of at least three edges, repeated a number of steps.
#pragma once

#include "internal/TmidBody.h"

#include <memory>

namespace facetkit {

using namespace hevra::internal;

class TpolyDualFty : public TmidModifierFty {
public:
    ~TpolyDualFty() override = default;

    void setSteps(int steps) { m_steps = steps; }
    int steps() const { return m_steps; }

    // The dual of `source` (fewer than 3 faces give an empty mesh). With
    // `sources`, each vertex of the dual is told to come from the corners of
    // its face.
    static std::unique_ptr<TpolyGeom> dualOf(TpolyGeom& source, TvertexSources* sources = nullptr);

    // At most this many steps run.
    static constexpr int kMaxSteps = 100;

protected:
    int action(TmidBody* body, const void* component) override;

private:
    int32_t m_steps = 1;
};

}  // namespace facetkit
