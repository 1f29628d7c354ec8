// Attribute records: what HFn...Attribute function sets build and node types
// are made of.
#pragma once

#include "scene/ObjectRecord.h"

#include <hevra/HDataHandle.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hevra::scene {

class NodeType;

enum class AttrKind : uint8_t { numeric, numericCompound, compound, enumeration, matrix, typed, message };

class Attribute : public ObjectRecord, public hevra::sdk::AttrLayout {
public:
    Attribute(AttrKind k, HFn::Type type, std::string longN, std::string shortN)
        : ObjectRecord(RecordKind::attribute),
          api(type),
          kind(k),
          longName(std::move(longN)),
          shortName(std::move(shortN))
    {}
    ~Attribute() override;
    HFn::Type apiType() const override { return api; }

    bool isNumericLeaf() const { return kind == AttrKind::numeric || kind == AttrKind::enumeration; }
    bool hasChildren() const { return !children.empty(); }
    bool isAncestorOf(const Attribute* a) const;
    bool named(std::string_view name) const { return longName == name || shortName == name; }
    // Numeric leaves under (or at) this attribute, in order.
    void leaves(std::vector<const Attribute*>& out) const;

    HFn::Type api;
    AttrKind kind;
    std::string longName, shortName;
    int numericType = 0;  // HNumericTypes::NumericType of numeric leaves and numeric compounds
    bool floatMatrix = false;
    int dataType = 0;  // HFnData::Type of typed attributes

    double defaultValue = 0.0;  // numeric leaves and enums
    HMatrix defaultMatrix;      // matrices
    HObject defaultData;        // typed attributes

    bool storable = true, keyable = false, readable = true, writable = true, hidden = false;
    bool usedAsColor = false, array = false, connectable = true;
    // A shape's output in world space (worldOutMesh, worldSurface): it goes
    // dirty whenever a transform above the shape moves or the shape's place
    // in the DAG changes.
    bool worldSpace = false;
    int disconnectBehavior = 2;
    bool hasMin = false, hasMax = false, hasSoftMin = false, hasSoftMax = false;
    double minValue = 0.0, maxValue = 0.0, softMinValue = 0.0, softMaxValue = 0.0;
    std::vector<std::pair<std::string, short>> fields;

    std::vector<std::shared_ptr<Attribute>> children;
    Attribute* parent = nullptr;
};

// The attribute record behind a handle, or null when the handle is not an attribute.
inline Attribute* attributeOf(const HObject& object)
{
    ObjectRecord* r = object.record();
    return r && r->recordKind == RecordKind::attribute ? static_cast<Attribute*>(r) : nullptr;
}

// Size and alignment of a leaf value kind.
int valueKindSize(unsigned char kind);
// Writes a number into a leaf of the given kind / reads it back as double.
void writeNumber(unsigned char* p, unsigned char kind, double value);
double readNumber(const unsigned char* p, unsigned char kind);

}  // namespace hevra::scene
