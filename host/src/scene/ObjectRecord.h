// What an HObject points at: nodes, attributes, plug-ins, data objects.
#pragma once

#include <hevra/HObject.h>

#include <cstdint>
#include <memory>

namespace hevra::scene {

enum class RecordKind : uint8_t { other, attribute, node, plugin, data };

class ObjectRecord : public std::enable_shared_from_this<ObjectRecord> {
public:
    explicit ObjectRecord(RecordKind kind) : recordKind(kind) {}
    virtual ~ObjectRecord();
    virtual HFn::Type apiType() const = 0;
    virtual bool isDead() const { return false; }

    const RecordKind recordKind;
};

}  // namespace hevra::scene
