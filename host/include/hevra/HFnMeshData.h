// Function set of mesh data objects, the values of dataMesh attributes.
// create() makes an empty one; HFnMesh::create with the data object as
// its owner fills it.
#pragma once

#include <hevra/HFnGeometryData.h>

class HEVRA_API HFnMeshData : public HFnGeometryData {
public:
    HFnMeshData() = default;
    explicit HFnMeshData(const HObject& data, HStatus* ReturnStatus = nullptr);

    HFn::Type type() const override;
    HObject create(HStatus* ReturnStatus = nullptr);
};
