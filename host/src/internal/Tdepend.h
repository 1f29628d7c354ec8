// The framework's dependency nodes over the host's node types.
//
// A framework node type is a host node type: its class data (TdependNodeVS)
// makes the attributes, which become host attributes when the type is
// registered (TpluginHevra::registerNode), and its nodes are host plug-in
// nodes whose compute goes to computePlug. TdnMidModifier nodes compute their
// output mesh from a copy of the input mesh through modifyBody;
// TdnpolyCreator nodes make a new mesh.
//
// Everything the framework keeps per process (metaclasses, registered node
// types, command singletons, kinds, classifications) lives in registries
// that are made on first use and never destroyed, so that they outlive the
// plug-ins that fill them.
#pragma once

#include "internal/TmidBody.h"

#include <hevra/HDataBlock.h>
#include <hevra/HObject.h>
#include <hevra/HPlug.h>
#include <hevra/HPxNode.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hevra::scene {
class Node;
}

namespace hevra::internal {

class TdependNode;
class TdependNodeVS;

// The framework's string.
class Tstring : public std::string {
public:
    using std::string::string;
    Tstring(const std::string& s) : std::string(s) {}
};

// A four-character tag, read as a big-endian 32-bit number.
struct TiffTag {
    uint32_t value = 0;
    explicit TiffTag(uint32_t v) : value(v) {}
    explicit TiffTag(const char text[5])
        : value((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])))
    {}
};

// ---------------------------------------------------------------------------
// Attributes

class Tattribute {
public:
    enum Kind { kInt32, kDouble, kFloat, kBoolean, kMesh, kString };

    Tattribute(Kind kind, const char* name, const char* shortName, double defaultValue = 0.0,
               std::optional<double> minimum = std::nullopt, std::optional<double> maximum = std::nullopt);
    virtual ~Tattribute() = default;

    Kind kind() const { return m_kind; }
    const std::string& name() const { return m_name; }
    const std::string& shortName() const { return m_shortName; }
    double defaultValue() const { return m_default; }
    const std::optional<double>& minimum() const { return m_min; }
    const std::optional<double>& maximum() const { return m_max; }
    bool isNumeric() const { return m_kind == kInt32 || m_kind == kDouble || m_kind == kFloat || m_kind == kBoolean; }
    // The value held within the limits.
    double clamp(double value) const;

    // What the attribute does, in a few words: what `help` says of the flag
    // of a history command that sets it.
    void setDescription(const std::string& words) { m_description = words; }
    const std::string& description() const { return m_description; }

    // The framework's attribute flags and text: kept, meaning nothing here.
    void setFlag(uint32_t flag) { m_flags |= flag; }
    uint32_t flags() const { return m_flags; }
    void setText(const std::string& text) { m_text = text; }
    const std::string& text() const { return m_text; }

    // The output a compute makes whole (rather than changes in place).
    void setComputeModifies(bool on) { m_computeModifies = on; }
    bool computeModifies() const { return m_computeModifies; }

    // The class data that owns the attribute, and its references.
    void setOwner(const void* owner) { m_owner = owner; }
    const void* owner() const { return m_owner; }
    void ref() { ++m_refs; }
    int refs() const { return m_refs; }

    // A host attribute of this description (one per node type).
    HObject createHostAttribute() const;

private:
    Kind m_kind;
    std::string m_name, m_shortName;
    double m_default;
    std::optional<double> m_min, m_max;
    uint32_t m_flags = 0;
    std::string m_text, m_description;
    bool m_computeModifies = false;
    const void* m_owner = nullptr;
    int m_refs = 0;
};

class TattributeInt32 : public Tattribute {
public:
    TattributeInt32(const char* name, const char* shortName, int32_t defaultValue,
                    std::optional<double> minimum = std::nullopt, std::optional<double> maximum = std::nullopt)
        : Tattribute(kInt32, name, shortName, defaultValue, minimum, maximum)
    {}
};
class TattributeDouble : public Tattribute {
public:
    TattributeDouble(const char* name, const char* shortName, double defaultValue,
                     std::optional<double> minimum = std::nullopt, std::optional<double> maximum = std::nullopt)
        : Tattribute(kDouble, name, shortName, defaultValue, minimum, maximum)
    {}
};
class TattributeFloat : public Tattribute {
public:
    TattributeFloat(const char* name, const char* shortName, float defaultValue,
                    std::optional<double> minimum = std::nullopt, std::optional<double> maximum = std::nullopt)
        : Tattribute(kFloat, name, shortName, defaultValue, minimum, maximum)
    {}
};
class TattributeBoolean : public Tattribute {
public:
    TattributeBoolean(const char* name, const char* shortName, bool defaultValue)
        : Tattribute(kBoolean, name, shortName, defaultValue ? 1.0 : 0.0)
    {}
};

// The attributes of a node type, in the order added.
class TattributeList {
public:
    bool addAttribute(Tattribute* attribute);
    const std::vector<Tattribute*>& attributes() const { return m_attributes; }
    Tattribute* find(const std::string& name) const;  // long or short name

private:
    std::vector<Tattribute*> m_attributes;
};

// Which attributes affect which.
class TdependencyMatrix {
public:
    bool attributeAffects(Tattribute* whenChanges, Tattribute* isAffected, bool);
    const std::vector<std::pair<Tattribute*, Tattribute*>>& pairs() const { return m_pairs; }

private:
    std::vector<std::pair<Tattribute*, Tattribute*>> m_pairs;
};

// Settings of a node class.
class TdependNodeClass {
public:
    void setThreadSafe(bool on) { m_threadSafe = on; }
    bool threadSafe() const { return m_threadSafe; }

private:
    bool m_threadSafe = true;
};

// Class data: the attributes of a node type and their dependencies.
class TdependNodeVS {
public:
    virtual ~TdependNodeVS() = default;
    virtual bool addClassAttributes(TattributeList& list);
    virtual bool addClassDependencies(TdependencyMatrix& matrix);
    virtual void configureClass(TdependNodeClass& nodeClass);
    // Called before the class data is deleted; true when all went well.
    static bool cleanupClass(TdependNodeVS* data);
};

// ---------------------------------------------------------------------------
// Metaclasses and the registries

class Tmetaclass;
using TconstructorProc = void* (*)(Tmetaclass* as);

class Tmetaclass {
public:
    // Sets *self to this object while it lives.
    Tmetaclass(Tmetaclass** self, const char* name, size_t size, TconstructorProc constructor, const TiffTag* tag, bool,
               Tmetaclass* base, void*, void*, void*);
    ~Tmetaclass();
    Tmetaclass(const Tmetaclass&) = delete;
    Tmetaclass& operator=(const Tmetaclass&) = delete;

    const std::string& name() const { return m_name; }
    size_t size() const { return m_size; }
    Tmetaclass* base() const { return m_base; }
    const TiffTag* tag() const { return m_tag; }
    bool isA(const Tmetaclass* other) const;
    void* construct() { return m_constructor ? m_constructor(this) : nullptr; }

    static Tmetaclass* find(const std::string& name);

private:
    Tmetaclass** m_self;
    std::string m_name;
    size_t m_size;
    TconstructorProc m_constructor;
    const TiffTag* m_tag;
    Tmetaclass* m_base;
};

// The framework's own metaclasses.
Tmetaclass* TdependNodeTmeta();
Tmetaclass* TdnpolyBaseTmeta();
Tmetaclass* TdnMidModifierTmeta();
Tmetaclass* TdnpolyCreatorTmeta();

using TclassDataFunction = TdependNodeVS* (*)();
using TtypeNameFunction = const char* (*)();
using TiffTagFunction = const TiffTag* (*)();
using TcleanupFunction = bool (*)();

class TdependNodeMetaClass {
public:
    TdependNodeMetaClass(Tmetaclass* metaclass, TclassDataFunction classData, TclassDataFunction baseClassData,
                         TtypeNameFunction typeName, TiffTagFunction iffTag, TcleanupFunction cleanup, int);
    ~TdependNodeMetaClass();

    Tmetaclass* metaclass() const { return m_metaclass; }
    TdependNodeVS* classData() const { return m_classData(); }
    TdependNodeVS* baseClassData() const { return m_baseClassData ? m_baseClassData() : nullptr; }
    const char* typeName() const { return m_typeName(); }
    const TiffTag* iffTag() const { return m_iffTag(); }
    bool cleanup() const { return m_cleanup ? m_cleanup() : true; }

    bool registered = false;

private:
    Tmetaclass* m_metaclass;
    TclassDataFunction m_classData, m_baseClassData;
    TtypeNameFunction m_typeName;
    TiffTagFunction m_iffTag;
    TcleanupFunction m_cleanup;
};

// The node types the framework knows (by name).
class TdependGraph {
public:
    static bool registerNodeType(TdependNodeMetaClass* type);
    static bool deregisterNodeType(TdependNodeMetaClass* type);
    static TdependNodeMetaClass* findNodeType(const std::string& name);
    static TdependNodeMetaClass* findNodeType(const Tmetaclass* metaclass);
};

class TclassificationMgr {
public:
    static bool registerClassification(const char* typeName, const char* classification);
    static std::string classification(const std::string& typeName);
};

// Function-set kinds of the framework's objects: a kind and its chain of
// kinds from the most general.
class HObjBase {
public:
    static bool add(int kind, const int* chain, int count);
    static std::vector<int> chain(int kind);
};

// The live framework nodes made by plug-ins.
class TpluginNodeList {
public:
    static void insertNodeInPlugInList(TdependNode* node);
    static void removeNode(TdependNode* node);
    static size_t count();
};

// The host attributes of a registered node type, per framework attribute.
struct TnodeTypeAttributes {
    std::vector<std::pair<Tattribute*, HObject>> handles;
    HObject find(const Tattribute* attribute) const;
    Tattribute* find(const HObject& attribute) const;
    Tattribute* findByName(const std::string& name) const;
};
const TnodeTypeAttributes* nodeTypeAttributes(const std::string& typeName);

// The initializer of every framework node type: runs the class data of the
// type being registered (set by TpluginHevra::registerNode).
HStatus initializeNodeType();
void setTypeBeingRegistered(TdependNodeMetaClass* type);

// ---------------------------------------------------------------------------
// Evaluation

class TdataMesh;

// A mesh value for an output: TdataMesh over a body.
class Tdata {
public:
    Tdata() = default;
    explicit Tdata(TdataMesh* mesh) : m_mesh(mesh) {}
    ~Tdata();
    Tdata(const Tdata&) = delete;
    Tdata& operator=(const Tdata&) = delete;
    TdataMesh* mesh() const { return m_mesh; }
    void release();

private:
    TdataMesh* m_mesh = nullptr;
};

class TdataMesh {
public:
    // Takes the body when `owns`.
    TdataMesh(TmidBody* body, bool owns) : m_body(body), m_owns(owns) {}
    ~TdataMesh();
    TmidBody* body() const { return m_body; }

private:
    TmidBody* m_body;
    bool m_owns;
};

class TdataHandle {
public:
    explicit TdataHandle(HDataHandle handle) : m_handle(handle) {}
    // Stores the mesh of the data's body (an empty mesh when it has none or
    // its geometry is malformed); the body's geometry moves into it.
    bool set(const Tdata& data);
    HDataHandle& host() { return m_handle; }

private:
    HDataHandle m_handle;
};

// A plug of a framework node.
struct Tplug {
    Tattribute* attribute = nullptr;
    HPlug plug;
    // Drops what the plug keeps between evaluations.
    void destroyCache(void* context);
};

// The data block of one compute, seen through framework attributes.
class TdataBlock {
public:
    TdataBlock(HDataBlock& block, const TnodeTypeAttributes& attributes) : m_block(block), m_attributes(attributes) {}
    // An input value within its attribute's limits.
    bool readValue(Tattribute* attribute, int32_t& value);
    bool readValue(Tattribute* attribute, double& value);
    bool readValue(Tattribute* attribute, float& value);
    bool readValue(Tattribute* attribute, uint8_t& value);
    bool readValue(Tattribute* attribute, bool& value);
    // A mesh input, null when none.
    HObject readData(Tattribute* attribute);
    std::string readString(Tattribute* attribute);
    TdataHandle writeHandle(Tattribute* attribute);
    HDataBlock& host() { return m_block; }

private:
    double number(Tattribute* attribute, bool& ok);
    HDataBlock& m_block;
    const TnodeTypeAttributes& m_attributes;
};

// ---------------------------------------------------------------------------
// Nodes

class TdependNode : public HPxNode {
public:
    static constexpr uint32_t kDefaultFlags = 0x4000000u;

    TdependNode();
    ~TdependNode() override;

    virtual int apiType() const { return HFn::typePluginDependNode; }
    virtual const char* apiTypeString() const { return "kPluginDependNode"; }
    virtual Tmetaclass* typeof() const;
    virtual void* cast(Tmetaclass* metaclass);
    virtual TdependNodeVS* nodeStatics() { return nullptr; }
    virtual Tstring* nodeLabel() const;
    virtual const TiffTag* nodeIffTag() { return nullptr; }
    // Computes a plug; the base knows none.
    virtual HStatus computePlug(const Tplug& plug, TdataBlock& block);

    HStatus compute(const HPlug& plug, HDataBlock& block) override;
    void postConstructor() override;

    uint32_t nodeFlags() const { return m_flags; }
    void clearNodeFlag(uint32_t flag) { m_flags &= ~flag; }
    void setNodeFlag(uint32_t flag) { m_flags |= flag; }
    Tplug& cachedPlug() { return m_cachedPlug; }
    // The host's node of this one (null before the host knows it).
    scene::Node* hostNode() const;
    // The host attributes of this node's type.
    const TnodeTypeAttributes* typeAttributes() const;

private:
    uint32_t m_flags = kDefaultFlags;
    Tplug m_cachedPlug;
};

// The polygon nodes: an output mesh, the first attribute of sVsData.
class TdnpolyBase : public TdependNode {
public:
    struct VsData : TdependNodeVS {
        VsData();
        bool addClassAttributes(TattributeList& list) override;
        Tattribute* outMesh;
    };
    static VsData* sVsData();
    Tmetaclass* typeof() const override { return TdnpolyBaseTmeta(); }
};

// Modifiers: the output mesh is the input mesh changed by modifyBody.
class TdnMidModifier : public TdnpolyBase {
public:
    struct VsBaseData : TdependNodeVS {
        VsBaseData();
        bool addClassAttributes(TattributeList& list) override;
        bool addClassDependencies(TdependencyMatrix& matrix) override;
        Tattribute* inMesh;
        Tattribute* inputComponents;  // the active face group ("f[2] f[4:7]"); empty: all faces
    };
    static VsBaseData* sVsBaseData();

    int apiType() const override { return 392; }
    const char* apiTypeString() const override { return "kMidModifier"; }
    Tmetaclass* typeof() const override { return TdnMidModifierTmeta(); }

    // Changes the body (a copy of the input); -1: the input passes through.
    virtual int modifyBody(TmidBody* body, TdataBlock& block) = 0;
    HStatus computePlug(const Tplug& plug, TdataBlock& block) override;
};

// Creators: the output mesh is made from the node's attributes.
class TdnpolyCreator : public TdnpolyBase {
public:
    static TdnpolyBase::VsData* sVsBaseData() { return TdnpolyBase::sVsData(); }
    int apiType() const override { return 428; }
    const char* apiTypeString() const override { return "kPolyCreator"; }
    Tmetaclass* typeof() const override { return TdnpolyCreatorTmeta(); }
};

// Face lists as component text ("f[0:3] f[7]") and back.
std::string faceComponentText(const std::vector<int>& faces);
bool parseFaceComponents(const std::string& text, std::vector<int>& faces);

}  // namespace hevra::internal
