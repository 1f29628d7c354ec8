// Data objects: the values of typed attributes (strings, string arrays).
#pragma once

#include "scene/ObjectRecord.h"

#include <hevra/HArrays.h>
#include <hevra/HString.h>

namespace hevra::scene {

class DataRecord : public ObjectRecord {
public:
    explicit DataRecord(HFn::Type type) : ObjectRecord(RecordKind::data), type(type) {}
    HFn::Type apiType() const override { return type; }

    HFn::Type type;
    HString str;
    HStringArray strings;
};

inline DataRecord* dataOf(const HObject& object)
{
    ObjectRecord* r = object.record();
    return r && r->recordKind == RecordKind::data ? static_cast<DataRecord*>(r) : nullptr;
}

}  // namespace hevra::scene
