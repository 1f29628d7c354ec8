// Function set of surface data objects, the values of dataNurbsSurface
// attributes. create() makes an empty one; HFnNurbsSurface::create with the
// data object as its owner fills it.
#pragma once

#include <hevra/HFnGeometryData.h>

class HEVRA_API HFnNurbsSurfaceData : public HFnGeometryData {
public:
    HFnNurbsSurfaceData() = default;
    explicit HFnNurbsSurfaceData(const HObject& data, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;
    HObject create(HStatus* ReturnStatus = nullptr);
};
