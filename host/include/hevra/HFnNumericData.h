// Numeric value kinds of numeric attributes and data.
#pragma once

#include <hevra/HevraExport.h>

// Holds only the enum, so classes that derive from it, such as HFnNumericAttribute, use the kind
// names unqualified.
class HEVRA_API HNumericTypes {
public:
    // The 2 and 3 forms are pairs and triples; numericLast, 18, is one past the last kind.
    enum NumericType {
        numericInvalid = 0,
        numericBoolean = 1,
        numericByte = 2,
        numericChar = 3,
        numericShort = 4,
        numeric2Short = 5,
        numeric3Short = 6,
        numericInt = 7,
        numeric2Int = 8,
        numeric3Int = 9,
        numericFloat = 10,
        numeric2Float = 11,
        numeric3Float = 12,
        numericDouble = 13,
        numeric2Double = 14,
        numeric3Double = 15,
        numeric4Double = 16,
        numericAddr = 17,
        numericLast
    };
};
