// Base of the function sets: a function set works on one HObject.
#pragma once

#include <hevra/HevraExport.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>

class HEVRA_API HFnBase {
public:
    HFnBase() = default;
    virtual ~HFnBase();

    // The kind of object this function set works on.
    virtual HFn::Type type() const { return HFn::typeBase; }
    // Attaches the function set to an object; fails (and leaves the function
    // set empty) when the object does not have this function set's kind.
    virtual HStatus setObject(const HObject& object);
    HObject object(HStatus* ReturnStatus = nullptr) const;
    bool hasObj(const HObject& object) const;
    bool hasObj(HFn::Type type) const;

protected:
    HObject m_object;
};
