// An angle with its unit.
#pragma once

#include <hevra/HevraExport.h>

// Holds a raw value tagged with a unit (radians unless given) and converts only on request through
// asRadians, asDegrees or as; setUnit just relabels the stored value and does not convert it.
class HEVRA_API HAngle {
public:
    enum Unit {
        angleUnitInvalid = 0,
        angleUnitRadians = 1,
        angleUnitDegrees = 2,
    };

    HAngle() = default;
    HAngle(double value, Unit unit = angleUnitRadians) : m_value(value), m_unit(unit) {}

    Unit unit() const { return m_unit; }
    double value() const { return m_value; }
    double asRadians() const;
    double asDegrees() const;
    double as(Unit unit) const;
    void setValue(double value) { m_value = value; }
    void setUnit(Unit unit) { m_unit = unit; }

private:
    double m_value = 0.0;
    Unit m_unit = angleUnitRadians;
};
