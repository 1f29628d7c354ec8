// What a pick from the screen may select: a set of selection types.
#pragma once

#include <hevra/HStatus.h>

// Some selection types share a value (selectMeshes and selectMaskMeshes are both 12,
// selectMeshEdges and selectMaskMeshEdges both 42), so either name of a pair means the same type.
class HEVRA_API HSelectionMask {
public:
    enum SelectionType {
        selectHandles = 0,
        selectLocalAxis = 1,
        selectMeshes = 12,
        selectMaskMeshes = 12,
        selectMeshVerts = 31,
        selectMeshEdges = 42,
        selectMaskMeshEdges = 42,
        selectMeshFaces = 46,
    };

    HSelectionMask() = default;
    explicit HSelectionMask(SelectionType type) { setMask(type); }

    HStatus setMask(SelectionType type);
    HStatus addMask(SelectionType type);
    bool intersects(SelectionType type, HStatus* ReturnStatus = nullptr) const;
    bool operator==(const HSelectionMask& other) const
    {
        return m_bits[0] == other.m_bits[0] && m_bits[1] == other.m_bits[1];
    }

private:
    // Two 64-bit words hold the set; a default mask is empty, and operator== compares both words.
    unsigned long long m_bits[2] = {0, 0};
};
