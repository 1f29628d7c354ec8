// Opaque handles to host objects: nodes, attributes, plug-ins, data.
//
// An HObject is a cheap, reference-counted handle. A default HObject is null.
// Handles may live in static storage of a plug-in: building and destroying
// them never depends on the state of the host.
#pragma once

#include <hevra/HevraExport.h>

#include <memory>

// Host-side types the classes below refer to (AttrLayout is defined at the
// end of this file).
namespace hevra::scene {
class ObjectRecord;
class NodeType;
class Attribute;
}  // namespace hevra::scene
namespace hevra::sdk {
struct AttrLayout;
}

// Object kinds. An object "has" the function set of its own kind and of every
// kind above it in the chain (a mesh is also a DAG node and a dependency node).
class HEVRA_API HFn {
public:
    enum Type {
        typeNone = 0,
        typeBase = 1,
        typeNamedObject = 2,
        typeDependencyNode = 4,
        typeDagNode = 107,
        typeTransform = 110,
        typeJoint = 121,
        typeNurbsCurve = 267,
        typeCamera = 291,
        typeNurbsSurface = 294,
        typeMesh = 296,
        typeLambert = 460,
        typePhong = 461,
        typeFileTexture = 462,
        typePlace2dTexture = 463,
        typeObjectSet = 467,
        typeShadingEngine = 468,
        typeMeshFaceComponent = 545,
        typeComponent546 = 546,  // the base of the mesh components
        typeMeshEdgeComponent = 549,
        typeMeshVertexComponent = 550,
        typeSkinCluster = 681,

        // Attributes.
        typeAttribute = 700,
        typeNumericAttribute = 701,
        typeCompoundAttribute = 702,
        typeEnumAttribute = 703,
        typeMatrixAttribute = 704,
        typeFloatMatrixAttribute = 705,
        typeTypedAttribute = 706,
        typeLightDataAttribute = 707,
        typeMessageAttribute = 708,

        // Host objects.
        typePlugin = 720,
        typePluginDependNode = 730,

        // Data objects.
        typeData = 740,
        typeNumericData = 741,
        typeStringData = 742,
        typeStringArrayData = 743,
        typeMatrixData = 744,
        typeGeometryData = 745,
        typeMeshData = 746,
        typeNurbsSurfaceData = 748,

        typeLast = 1000
    };

    // The kind that `type` directly specialises (typeNone above typeBase).
    static Type parentType(Type type);
    static const char* typeName(Type type);
};

class HEVRA_API HObject {
public:
    HObject() = default;
    HObject(const HObject&) = default;
    HObject(HObject&&) noexcept = default;
    HObject& operator=(const HObject&) = default;
    HObject& operator=(HObject&&) noexcept = default;
    ~HObject() = default;

    // Null for a default handle and for a handle to a node that was deleted.
    bool isNull() const;
    HFn::Type apiType() const;
    const char* apiTypeStr() const;
    bool hasFn(HFn::Type type) const;

    bool operator==(const HObject& o) const { return m_rec == o.m_rec; }
    bool operator!=(const HObject& o) const { return m_rec != o.m_rec; }

    static const HObject kNullObj;

    // Host side: not for plug-ins.
    explicit HObject(std::shared_ptr<hevra::scene::ObjectRecord> record);
    hevra::scene::ObjectRecord* record() const { return m_rec.get(); }
    // The value layout of an attribute; null for other objects.
    const hevra::sdk::AttrLayout* layout() const { return m_layout; }
    const std::shared_ptr<hevra::scene::ObjectRecord>& recordPtr() const { return m_rec; }

private:
    std::shared_ptr<hevra::scene::ObjectRecord> m_rec;
    const hevra::sdk::AttrLayout* m_layout = nullptr;
};

// ===========================================================================
// Host-side details: not part of the SDK's API. Plug-ins never name them;
// the inline paths of HDataBlock and HDataHandle read them.

namespace hevra::sdk {
// Where an attribute's value lives in a data block. Every attribute record
// carries one; handles to attributes point at it so that data block lookups
// need no call into the host library.
struct AttrLayout {
    hevra::scene::NodeType* owner = nullptr;             // the node type the attribute belongs to
    const hevra::scene::Attribute* arrayRoot = nullptr;  // the nearest array attribute at or above it
    int slot = -1;                                       // index among the type's attributes
    int offset = -1;      // bytes from the start of its storage (block values or array element)
    int byteSize = 0;     // bytes the value spans (compounds: all children)
    int typedIndex = -1;  // typed attributes outside arrays
    int arrayIndex = -1;  // array attributes
    unsigned char valueKind = 0;
};
}  // namespace hevra::sdk
