// Seven-segment digits: a whole number as flat hexagons in the XY plane,
// optionally blurred over a range of counter values (the transparency of
// each segment in the uv set "TranspUV").
#pragma once

#include "internal/TmidBody.h"

#include <cstdint>
#include <memory>

namespace facetkit {

using namespace hevra::internal;

class TpolyDigitsFty {
public:
    TpolyDigitsFty();  // builds the shared tables on first use
    ~TpolyDigitsFty() = default;

    int32_t counter = 0;
    int32_t counterBlurRange = 0;
    float blurFlicker = 0.0f;
    int32_t numDigits = 3;
    int32_t dotPosition = 0;
    uint8_t displayComma = 1;
    uint8_t noLeadZero = 1;
    float digitSpacing = 0.1f;
    float thickness = 0.1f;
    float segmentSpacing = 0.02f;
    float heightStretch = 1.0f;
    float slant = 0.1f;

    // The mesh of the current parameters.
    std::unique_ptr<TpolyGeom> build();
    // Builds the mesh and gives it to the body.
    void buildDigits(TmidBody* body);

    static const char* const kTranspSet;  // "TranspUV"

private:
    void addDigit(TpolyGeom& mesh, int digit, float x);
    void addBlurredDigit(TpolyGeom& mesh, int digit, int64_t span, float x);
    void addHorizontalSegment(TpolyGeom& mesh, float x, float y, float transparency);
    void addVerticalSegment(TpolyGeom& mesh, float x, float y, float transparency);
    void addDecimalPoint(TpolyGeom& mesh, float x, float transparency);
    void addComma(TpolyGeom& mesh, float x, float transparency);
    void addSegment(TpolyGeom& mesh, int segment, float x, float transparency);
    // The transparency a segment is drawn with; false when it is left out.
    bool flicker(float& transparency) const;
    void addHexagon(TpolyGeom& mesh, const float (*corners)[2], float transparency);
    void closeHexagon(TpolyGeom& mesh, int first);

    int m_uvSet = -1;
    bool m_blurred = false;
};

}  // namespace facetkit
