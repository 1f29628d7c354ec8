// Iterator over the points of a shape's geometry (every vertex of a mesh in
// index order, 0 to n-1), or over the vertices of a component.
#pragma once

#include <hevra/HDagPath.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HSpace.h>
#include <hevra/HStatus.h>

#include <vector>

class HEVRA_API HItGeometry {
public:
    explicit HItGeometry(const HDagPath& shape, HStatus* ReturnStatus = nullptr);
    HItGeometry(const HDagPath& shape, const HObject& component, HStatus* ReturnStatus = nullptr);
    explicit HItGeometry(const HObject& shape, HStatus* ReturnStatus = nullptr);

    bool isDone(HStatus* ReturnStatus = nullptr) const;
    HStatus next();
    HStatus reset();
    int index(HStatus* ReturnStatus = nullptr) const;
    int count(HStatus* ReturnStatus = nullptr) const;
    HPoint position(HSpace::Space space = HSpace::spaceObject, HStatus* ReturnStatus = nullptr) const;

private:
    HDagPath m_path;
    std::vector<int> m_indices;
    size_t m_at = 0;
};
