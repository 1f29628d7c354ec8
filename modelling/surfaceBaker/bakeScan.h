// The attribute baker's scans: one polygon of an attribute's mask drawn
// into the image of the bake under way (bake::_currentImage) with the
// attribute's pixel procedure. Each gives exactly the pixels and bytes of
// poly_scan with that procedure; they only get there faster (the procedure
// compiled in, several fields or pixels side by side).
//
//   bake::ImageScope scope(pixels, width);
//   bake::kScans[bake::normal](&triangle, &window);
#pragma once

#include "bakePixels.h"

#include <memory>

namespace bake {

// Draws a polygon with an attribute's mask and pixel procedure.
using ScanProc = void (*)(const Poly* polygon, const Poly_window* window);

// By attribute code (the masks and procedures of kAttributes).
extern const ScanProc kScans[kAttributeCount];

// The same scans without the lanes of four doubles (polyScanLanes.h): what
// kScans does on processors without AVX2.
extern const ScanProc kScalarScans[kAttributeCount];

// The normal scan (kScans[normal]) for one of several threads drawing
// into the image of the bake under way, each in rows of its own: the
// pixels waiting to be drawn are the scanner's own. finish() draws them
// (before the image scope ends).
class NormalScanner {
public:
    NormalScanner();
    ~NormalScanner();
    NormalScanner(const NormalScanner&) = delete;
    NormalScanner& operator=(const NormalScanner&) = delete;

    void scan(const Poly* polygon, const Poly_window* window);
    void finish();

    struct Waiting;

private:
    std::unique_ptr<Waiting> m_waiting;
};

}  // namespace bake
