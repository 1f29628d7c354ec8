// Data objects: values of typed attributes (strings, string arrays, ...).
#pragma once

#include <hevra/HFnBase.h>

class HEVRA_API HFnData : public HFnBase {
public:
    // Kinds of data object, numbered without gaps from 0, so each value can index a table of
    // dataLast entries.
    enum Type {
        // Zero, so a zero-filled Type reads as no valid kind.
        dataInvalid = 0,
        dataNumeric = 1,
        dataPlugin = 2,
        dataPluginGeometry = 3,
        dataString = 4,
        dataMatrix = 5,
        dataStringArray = 6,
        dataDoubleArray = 7,
        dataFloatArray = 8,
        dataIntArray = 9,
        dataPointArray = 10,
        dataVectorArray = 11,
        dataComponentList = 12,
        dataAny = 13,
        dataMesh = 14,
        dataLattice = 15,
        dataNurbsCurve = 16,
        dataNurbsSurface = 17,
        dataSphere = 18,
        dataDynArrayAttrs = 19,
        // One past the last kind: 20, the count of kinds including dataInvalid.
        dataLast
    };

    HFn::Type type() const override;
};
