/*
 * Keeps process-wide registries of metaclasses, node types, classifications, kind chains, live
 * plug-in nodes and per-type attribute tables, and builds node attributes, evaluation and mesh
 * modifiers on top of them. A type is set up by calling setTypeBeingRegistered and then
 * initializeNodeType. initializeNodeType asks the type's class data for its attributes and
 * dependencies, creates and adds the host attributes, links them with attributeAffects, and stores
 * the Tattribute-to-handle table under the type name. At evaluation, TdependNode::compute uses
 * that table to map the host plug back to a Tattribute and wraps the host data block in a
 * TdataBlock, so computePlug overrides read and write by Tattribute. TdnMidModifier builds a
 * TmidBody from inMesh and the optional face components, lets modifyBody change it, and writes the
 * result, or passes the input through unchanged. Face lists are also turned into component text
 * and parsed back.
 */
#include "internal/Tdepend.h"

#include "internal/TmeshData.h"

#include "geometry/Mesh.h"
#include "scene/NodeType.h"
#include "scene/Scene.h"
#include "scene/SdkAccess.h"
#include "scene/Skin.h"

#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HGlobal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <sstream>

namespace hevra::internal {

namespace {

// The registries: made on first use, never destroyed.
struct Registries {
    // Keyed by name; the Tmetaclass constructor assigns, so a later metaclass of the same name
    // replaces the earlier entry.
    std::map<std::string, Tmetaclass*> metaclasses;
    // Keyed by typeName(); registerNodeType overwrites any earlier type of the same name.
    std::map<std::string, TdependNodeMetaClass*> nodeTypes;
    std::map<std::string, std::string> classifications;
    // Maps a kind to its chain, whose last element is always the kind itself (HObjBase::add
    // enforces this).
    std::map<int, std::vector<int>> kinds;
    // Per type name, the Tattribute-to-host-handle table that initializeNodeType stores and
    // deregisterNodeType erases.
    std::map<std::string, TnodeTypeAttributes> attributes;
    // Live plug-in nodes; each TdependNode removes itself in its destructor.
    std::vector<TdependNode*> nodes;
    // The type that initializeNodeType works on, set beforehand by setTypeBeingRegistered.
    TdependNodeMetaClass* registering = nullptr;
};

Registries& registries()
{
    // Allocated once and never freed, so the maps stay valid for destructors that run at exit,
    // such as ~Tmetaclass.
    static Registries* r = new Registries;
    return *r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Attributes

Tattribute::Tattribute(Kind kind, const char* name, const char* shortName, double defaultValue,
                       std::optional<double> minimum, std::optional<double> maximum)
    : m_kind(kind), m_name(name), m_shortName(shortName), m_default(defaultValue), m_min(minimum), m_max(maximum)
{}

// A missing limit leaves that side open; for example, with limits 0 and 10, 12 becomes 10 and -3
// becomes 0.
double Tattribute::clamp(double value) const
{
    if (m_min && value < *m_min) value = *m_min;
    if (m_max && value > *m_max) value = *m_max;
    return value;
}

HObject Tattribute::createHostAttribute() const
{
    HStatus status;
    // Mesh and string attributes are typed attributes; every other kind takes the numeric branch
    // below.
    if (m_kind == kMesh || m_kind == kString) {
        HFnTypedAttribute fn;
        HObject a = fn.create(HString(m_name.c_str()), HString(m_shortName.c_str()),
                              m_kind == kMesh ? HFnData::dataMesh : HFnData::dataString, HObject::kNullObj, &status);
        // A null HObject signals failure, and initializeNodeType checks for it.
        if (!status) return HObject();
        // A mesh that compute produces (such as outMesh) is neither stored nor set by the user.
        if (m_kind == kMesh && m_computeModifies) {
            fn.setStorable(false);
            fn.setWritable(false);
        }
        return a;
    }
    HFnNumericAttribute fn;
    // Any kind other than int, double or float becomes boolean here, because mesh and string
    // returned earlier.
    const HNumericTypes::NumericType type = m_kind == kInt32    ? HNumericTypes::numericInt
                                            : m_kind == kDouble ? HNumericTypes::numericDouble
                                            : m_kind == kFloat  ? HNumericTypes::numericFloat
                                                                : HNumericTypes::numericBoolean;
    HObject a = fn.create(HString(m_name.c_str()), HString(m_shortName.c_str()), type, m_default, &status);
    if (!status) return HObject();
    if (m_min) fn.setMin(*m_min);
    if (m_max) fn.setMax(*m_max);
    fn.setKeyable(true);
    return a;
}

bool TattributeList::addAttribute(Tattribute* attribute)
{
    // find matches both long and short names, so a new short name that equals an existing long
    // name is rejected too.
    if (!attribute || find(attribute->name()) || find(attribute->shortName())) return false;
    m_attributes.push_back(attribute);
    return true;
}

Tattribute* TattributeList::find(const std::string& name) const
{
    for (Tattribute* a : m_attributes)
        if (a->name() == name || a->shortName() == name) return a;
    return nullptr;
}

bool TdependencyMatrix::attributeAffects(Tattribute* whenChanges, Tattribute* isAffected, bool)
{
    if (!whenChanges || !isAffected) return false;
    // The third argument is ignored. Pairs keep their order, duplicates included, and
    // initializeNodeType turns them into host handles.
    m_pairs.emplace_back(whenChanges, isAffected);
    return true;
}

// Default hooks: no attributes, no dependencies, nothing to configure, and cleanup always
// succeeds.
bool TdependNodeVS::addClassAttributes(TattributeList&)
{
    return true;
}
bool TdependNodeVS::addClassDependencies(TdependencyMatrix&)
{
    return true;
}
void TdependNodeVS::configureClass(TdependNodeClass&) {}
bool TdependNodeVS::cleanupClass(TdependNodeVS*)
{
    return true;
}

// ---------------------------------------------------------------------------
// Metaclasses and registries

Tmetaclass::Tmetaclass(Tmetaclass** self, const char* name, size_t size, TconstructorProc constructor,
                       const TiffTag* tag, bool, Tmetaclass* base, void*, void*, void*)
    : m_self(self), m_name(name), m_size(size), m_constructor(constructor), m_tag(tag), m_base(base)
{
    // The destructor clears this slot only if it still points here.
    if (m_self) *m_self = this;
    registries().metaclasses[m_name] = this;
}

Tmetaclass::~Tmetaclass()
{
    auto& all = registries().metaclasses;
    auto it = all.find(m_name);
    // Erases only its own entry, so destroying a metaclass that was replaced under the same name
    // leaves its successor registered.
    if (it != all.end() && it->second == this) all.erase(it);
    if (m_self && *m_self == this) *m_self = nullptr;
}

bool Tmetaclass::isA(const Tmetaclass* other) const
{
    // Walks the base chain starting with itself, so isA(this) is true and a null other never
    // matches.
    for (const Tmetaclass* m = this; m; m = m->m_base)
        if (m == other) return true;
    return false;
}

Tmetaclass* Tmetaclass::find(const std::string& name)
{
    auto& all = registries().metaclasses;
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second;
}

namespace {

// The framework's own metaclasses, made on first use and never destroyed.
Tmetaclass* frameworkMetaclass(const char* name, Tmetaclass* base)
{
    Tmetaclass* m = Tmetaclass::find(name);
    // A name already registered is reused as it stands, and the base passed in is then ignored.
    return m ? m : new Tmetaclass(nullptr, name, 0, nullptr, nullptr, false, base, nullptr, nullptr, nullptr);
}

}  // namespace

Tmetaclass* TdependNodeTmeta()
{
    // Each accessor creates its base first, so TdnMidModifier's chain is TdnMidModifier,
    // TdnpolyBase, TdependNode.
    static Tmetaclass* m = frameworkMetaclass("TdependNode", nullptr);
    return m;
}
Tmetaclass* TdnpolyBaseTmeta()
{
    static Tmetaclass* m = frameworkMetaclass("TdnpolyBase", TdependNodeTmeta());
    return m;
}
Tmetaclass* TdnMidModifierTmeta()
{
    static Tmetaclass* m = frameworkMetaclass("TdnMidModifier", TdnpolyBaseTmeta());
    return m;
}
Tmetaclass* TdnpolyCreatorTmeta()
{
    static Tmetaclass* m = frameworkMetaclass("TdnpolyCreator", TdnpolyBaseTmeta());
    return m;
}

TdependNodeMetaClass::TdependNodeMetaClass(Tmetaclass* metaclass, TclassDataFunction classData,
                                           TclassDataFunction baseClassData, TtypeNameFunction typeName,
                                           TiffTagFunction iffTag, TcleanupFunction cleanup, int)
    : m_metaclass(metaclass),
      m_classData(classData),
      m_baseClassData(baseClassData),
      m_typeName(typeName),
      m_iffTag(iffTag),
      m_cleanup(cleanup)
{}

TdependNodeMetaClass::~TdependNodeMetaClass()
{
    // The class data goes with the type.
    cleanup();
}

bool TdependGraph::registerNodeType(TdependNodeMetaClass* type)
{
    if (!type) return false;
    registries().nodeTypes[type->typeName()] = type;
    return true;
}

bool TdependGraph::deregisterNodeType(TdependNodeMetaClass* type)
{
    if (!type) return false;
    auto& all = registries().nodeTypes;
    auto it = all.find(type->typeName());
    // Removes the entry only if it is this exact type. Its attribute table is dropped too, so
    // nodeTypeAttributes returns null for the name afterwards.
    if (it == all.end() || it->second != type) return false;
    all.erase(it);
    registries().attributes.erase(type->typeName());
    return true;
}

TdependNodeMetaClass* TdependGraph::findNodeType(const std::string& name)
{
    auto& all = registries().nodeTypes;
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second;
}

TdependNodeMetaClass* TdependGraph::findNodeType(const Tmetaclass* metaclass)
{
    // Scans in type-name order and returns the first type with that metaclass.
    for (auto& [name, type] : registries().nodeTypes)
        if (type->metaclass() == metaclass) return type;
    return nullptr;
}

bool TclassificationMgr::registerClassification(const char* typeName, const char* classification)
{
    if (!typeName || !classification) return false;
    registries().classifications[typeName] = classification;
    return true;
}

std::string TclassificationMgr::classification(const std::string& typeName)
{
    auto& all = registries().classifications;
    auto it = all.find(typeName);
    // An unregistered type gives an empty string.
    return it == all.end() ? std::string() : it->second;
}

bool HObjBase::add(int kind, const int* chain, int count)
{
    // For example, kind 5 with chain {1, 3, 5} is accepted; {1, 5, 3} or an empty chain is
    // rejected. A later add of the same kind replaces the chain.
    if (!chain || count <= 0 || chain[count - 1] != kind) return false;
    registries().kinds[kind] = std::vector<int>(chain, chain + count);
    return true;
}

std::vector<int> HObjBase::chain(int kind)
{
    auto& all = registries().kinds;
    auto it = all.find(kind);
    return it == all.end() ? std::vector<int>() : it->second;
}

void TpluginNodeList::insertNodeInPlugInList(TdependNode* node)
{
    // Duplicates are not checked; removeNode erases every copy.
    if (node) registries().nodes.push_back(node);
}

void TpluginNodeList::removeNode(TdependNode* node)
{
    auto& nodes = registries().nodes;
    nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
}

size_t TpluginNodeList::count()
{
    return registries().nodes.size();
}

HObject TnodeTypeAttributes::find(const Tattribute* attribute) const
{
    for (const auto& [a, h] : handles)
        if (a == attribute) return h;
    return HObject();
}

Tattribute* TnodeTypeAttributes::find(const HObject& attribute) const
{
    for (const auto& [a, h] : handles)
        if (h == attribute) return a;
    return nullptr;
}

Tattribute* TnodeTypeAttributes::findByName(const std::string& name) const
{
    for (const auto& [a, h] : handles)
        if (a->name() == name || a->shortName() == name) return a;
    return nullptr;
}

const TnodeTypeAttributes* nodeTypeAttributes(const std::string& typeName)
{
    auto& all = registries().attributes;
    auto it = all.find(typeName);
    return it == all.end() ? nullptr : &it->second;
}

void setTypeBeingRegistered(TdependNodeMetaClass* type)
{
    registries().registering = type;
}

// The table is stored only after every step succeeds, so a failed call leaves nodeTypeAttributes
// null for the type.
HStatus initializeNodeType()
{
    TdependNodeMetaClass* type = registries().registering;
    if (!type) return HStatus::statusFailure;
    TdependNodeVS* data = type->classData();
    if (!data) return HStatus::statusFailure;
    TattributeList list;
    if (!data->addClassAttributes(list)) return HStatus::statusFailure;
    TnodeTypeAttributes made;
    for (Tattribute* a : list.attributes()) {
        HObject handle = a->createHostAttribute();
        if (handle.isNull()) return HStatus::statusFailure;
        HStatus status = HPxNode::addAttribute(handle);
        if (!status) return status;
        made.handles.emplace_back(a, handle);
    }
    TdependencyMatrix matrix;
    if (!data->addClassDependencies(matrix)) return HStatus::statusFailure;
    for (const auto& [from, to] : matrix.pairs()) {
        // Each pair is resolved through the handles just made; an attribute that
        // addClassAttributes did not list resolves to a null HObject.
        HStatus status = HPxNode::attributeAffects(made.find(from), made.find(to));
        if (!status) return status;
    }
    TdependNodeClass nodeClass;
    data->configureClass(nodeClass);
    registries().attributes[type->typeName()] = std::move(made);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Evaluation

Tdata::~Tdata()
{
    release();
}

void Tdata::release()
{
    // Nulling the pointer lets the destructor call release again without deleting twice.
    delete m_mesh;
    m_mesh = nullptr;
}

TdataMesh::~TdataMesh()
{
    // Only an owning TdataMesh frees its body.
    if (m_owns) delete m_body;
}

bool TdataHandle::set(const Tdata& data)
{
    // With no mesh, or a body that yields none, an empty Mesh is written with no lineage; lineage
    // is taken only when a mesh exists.
    TmidBody* body = data.mesh() ? data.mesh()->body() : nullptr;
    // A mesh the body passed through unchanged stays shared with the input;
    // whoever changes it copies it first.
    std::shared_ptr<const geometry::Mesh> result = body ? body->takeMesh() : nullptr;
    std::shared_ptr<const geometry::MeshLineage> lineage = result ? body->takeLineage() : nullptr;
    std::shared_ptr<geometry::Mesh> mesh =
        result ? std::const_pointer_cast<geometry::Mesh>(std::move(result)) : std::make_shared<geometry::Mesh>();
    HStatus status = m_handle.setHObject(meshDataObject(std::move(mesh), std::move(lineage)));
    // The output is marked clean only when the host accepted the object.
    if (status) m_handle.setClean();
    return static_cast<bool>(status);
}

void Tplug::destroyCache(void*)
{
    // Drops the cached attribute and plug.
    attribute = nullptr;
    plug = HPlug();
}

// Returns 0 with ok false for an attribute missing from the table, a failed host read or a
// non-numeric kind. Booleans read as 1 or 0. ok follows the as* call's status, and the value is
// held within the attribute's limits.
double TdataBlock::number(Tattribute* attribute, bool& ok)
{
    ok = false;
    HObject handle = m_attributes.find(attribute);
    if (handle.isNull()) return 0.0;
    HStatus status;
    HDataHandle h = m_block.inputValue(handle, &status);
    if (!status) return 0.0;
    double v = 0.0;
    switch (attribute->kind()) {
        case Tattribute::kInt32:
            v = h.asInt(&status);
            break;
        case Tattribute::kDouble:
            v = h.asDouble(&status);
            break;
        case Tattribute::kFloat:
            v = h.asFloat(&status);
            break;
        case Tattribute::kBoolean:
            v = h.asBool(&status) ? 1.0 : 0.0;
            break;
        default:
            return 0.0;
    }
    ok = static_cast<bool>(status);
    // Connected values too are held within the limits.
    return attribute->clamp(v);
}

bool TdataBlock::readValue(Tattribute* attribute, int32_t& value)
{
    bool ok;
    const double v = number(attribute, ok);
    // Clamped before the cast, because converting an out-of-range double to int32_t is undefined;
    // for example 3e9 becomes 2147483647.
    if (ok) value = static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    return ok;
}

bool TdataBlock::readValue(Tattribute* attribute, double& value)
{
    bool ok;
    const double v = number(attribute, ok);
    if (ok) value = v;
    return ok;
}

bool TdataBlock::readValue(Tattribute* attribute, float& value)
{
    bool ok;
    const double v = number(attribute, ok);
    if (ok) value = static_cast<float>(v);
    return ok;
}

bool TdataBlock::readValue(Tattribute* attribute, uint8_t& value)
{
    bool ok;
    const double v = number(attribute, ok);
    // Any nonzero value stores 1. Like every readValue, it leaves value untouched on failure.
    if (ok) value = v != 0.0 ? 1 : 0;
    return ok;
}

bool TdataBlock::readValue(Tattribute* attribute, bool& value)
{
    bool ok;
    const double v = number(attribute, ok);
    if (ok) value = v != 0.0;
    return ok;
}

HObject TdataBlock::readData(Tattribute* attribute)
{
    HObject handle = m_attributes.find(attribute);
    if (handle.isNull()) return HObject();
    HStatus status;
    HDataHandle h = m_block.inputValue(handle, &status);
    if (!status) return HObject();
    // Returns a null HObject for an unknown attribute or a failed read.
    return h.data();
}

std::string TdataBlock::readString(Tattribute* attribute)
{
    HObject handle = m_attributes.find(attribute);
    if (handle.isNull()) return std::string();
    HStatus status;
    HDataHandle h = m_block.inputValue(handle, &status);
    if (!status) return std::string();
    return h.asString().asChar();
}

TdataHandle TdataBlock::writeHandle(Tattribute* attribute)
{
    // The handle comes straight from the table, with no null check here.
    return TdataHandle(m_block.outputValue(m_attributes.find(attribute)));
}

// ---------------------------------------------------------------------------
// Nodes

TdependNode::TdependNode() = default;

TdependNode::~TdependNode()
{
    // Keeps the plug-in node list free of destroyed nodes.
    TpluginNodeList::removeNode(this);
}

Tmetaclass* TdependNode::typeof() const
{
    return TdependNodeTmeta();
}

scene::Node* TdependNode::hostNode() const
{
    return scene::NodeAccess::node(*this);
}

void* TdependNode::cast(Tmetaclass* metaclass)
{
    // With typeof() as shown, only TdependNodeTmeta() matches; other metaclasses give nullptr.
    const Tmetaclass* own = typeof();
    return own && own->isA(metaclass) ? this : nullptr;
}

Tstring* TdependNode::nodeLabel() const
{
    // The caller receives a newly allocated Tstring.
    return new Tstring(typeName().asChar());
}

HStatus TdependNode::computePlug(const Tplug&, TdataBlock&)
{
    // By default no plug is computed.
    return HStatus::statusUnknownParameter;
}

const TnodeTypeAttributes* TdependNode::typeAttributes() const
{
    return nodeTypeAttributes(typeName().asChar());
}

void TdependNode::postConstructor()
{
    // The host sees the node's kind.
    if (scene::Node* n = hostNode()) n->type->apiType = static_cast<HFn::Type>(apiType());
}

HStatus TdependNode::compute(const HPlug& plug, HDataBlock& block)
{
    // Fails with unknown parameter until the type's table exists or when the plug's attribute is
    // not in it. The plug is cached before computePlug runs.
    const TnodeTypeAttributes* attributes = typeAttributes();
    if (!attributes) return HStatus::statusUnknownParameter;
    Tplug p;
    p.plug = plug;
    p.attribute = attributes->find(plug.attribute());
    if (!p.attribute) return HStatus::statusUnknownParameter;
    m_cachedPlug = p;
    TdataBlock data(block, *attributes);
    return computePlug(p, data);
}

TdnpolyBase::VsData::VsData() : outMesh(new Tattribute(Tattribute::kMesh, "outMesh", "out"))
{
    // Marks outMesh as produced by compute, so createHostAttribute makes it neither storable nor
    // writable.
    outMesh->setComputeModifies(true);
}

bool TdnpolyBase::VsData::addClassAttributes(TattributeList& list)
{
    return list.addAttribute(outMesh);
}

TdnpolyBase::VsData* TdnpolyBase::sVsData()
{
    // A single instance that is never freed; every modifier shares the same outMesh pointer, and
    // computePlug compares against it by identity.
    static VsData* data = new VsData;
    return data;
}

TdnMidModifier::VsBaseData::VsBaseData()
    : inMesh(new Tattribute(Tattribute::kMesh, "inMesh", "im")),
      inputComponents(new Tattribute(Tattribute::kString, "inputComponents", "ics"))
{}

bool TdnMidModifier::VsBaseData::addClassAttributes(TattributeList& list)
{
    // outMesh comes first, then inMesh and inputComponents. Duplicate names make addAttribute
    // fail, so a second call on the same list fails.
    return TdnpolyBase::sVsData()->addClassAttributes(list) && list.addAttribute(inMesh) &&
           list.addAttribute(inputComponents);
}

bool TdnMidModifier::VsBaseData::addClassDependencies(TdependencyMatrix& matrix)
{
    Tattribute* out = TdnpolyBase::sVsData()->outMesh;
    return matrix.attributeAffects(inMesh, out, false) && matrix.attributeAffects(inputComponents, out, false);
}

TdnMidModifier::VsBaseData* TdnMidModifier::sVsBaseData()
{
    static VsBaseData* data = new VsBaseData;
    return data;
}

HStatus TdnMidModifier::computePlug(const Tplug& plug, TdataBlock& block)
{
    // Any other plug goes to the base, which reports unknown parameter.
    if (plug.attribute != TdnpolyBase::sVsData()->outMesh) return TdependNode::computePlug(plug, block);
    VsBaseData* base = sVsBaseData();
    HObject input = block.readData(base->inMesh);
    std::shared_ptr<const geometry::Mesh> source = meshOfData(input);

    // The body reads the input, which it never changes. Where the output's
    // vertices come from is followed while skinned meshes may read it.
    auto body = source ? new TmidBody(source) : new TmidBody();
    body->traceVertices(scene::skinClustersExist(), lineageOfData(input));
    std::vector<int> faces;
    const std::string components = block.readString(base->inputComponents);
    // The face group is applied only if every token parses; any bad token leaves the body without
    // a face group.
    if (!components.empty() && parseFaceComponents(components, faces)) body->setFaceGroup(faces);
    const int result = modifyBody(body, block);
    TdataHandle out = block.writeHandle(TdnpolyBase::sVsData()->outMesh);
    // modifyBody returning -1 means pass-through. The body is discarded and the input mesh object
    // goes out shared, or an empty mesh when there is no input.
    if (result == -1) {
        delete body;
        HGlobal::displayWarning(
            HString((name().asChar() + std::string(": the input mesh passes through unchanged.")).c_str()));
        // Shared with the input; whoever changes it copies it first.
        HStatus status = out.host().setHObject(
            source ? meshDataObject(std::const_pointer_cast<geometry::Mesh>(source), lineageOfData(input))
                   : meshDataObject(std::make_shared<geometry::Mesh>()));
        out.host().setClean();
        return status;
    }
    // Otherwise the TdataMesh owns the body, which is freed when data goes out of scope after
    // out.set has taken the mesh.
    Tdata data(new TdataMesh(body, true));
    out.set(data);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Face components

std::string faceComponentText(const std::vector<int>& faces)
{
    // Sorts, removes duplicates and merges consecutive runs; for example {5, 3, 4, 9, 3} gives
    // "f[3:5] f[9]", and an empty list gives "".
    std::vector<int> sorted(faces);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::string out;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
        if (!out.empty()) out += ' ';
        out += j == i ? "f[" + std::to_string(sorted[i]) + "]"
                      : "f[" + std::to_string(sorted[i]) + ":" + std::to_string(sorted[j]) + "]";
        i = j + 1;
    }
    return out;
}

bool parseFaceComponents(const std::string& text, std::vector<int>& faces)
{
    // Cleared first, so empty or blank text returns true with no faces. On failure, faces may hold
    // the faces of the tokens read before.
    faces.clear();
    std::istringstream words(text);
    std::string t;
    while (words >> t) {
        long long a = -1, b = -1;
        char close = 0;
        // The range form is tried first. "f[2:4]" gives 2, 3, 4 and "f[7]" gives 7. "f[2:4" fails
        // because the single form then reads ':' as its closing character.
        if (std::sscanf(t.c_str(), "f[%lld:%lld%c", &a, &b, &close) == 3 && close == ']') {
        } else if (std::sscanf(t.c_str(), "f[%lld%c", &a, &close) == 2 && close == ']') {
            b = a;
        } else {
            return false;
        }
        // Rejects negative, reversed and too-large indices, and any range whose width b - a
        // exceeds kMaxResultElements, so one token adds at most kMaxResultElements + 1 faces.
        if (a < 0 || b < a || b >= 0x7fffffffLL || b - a > kMaxResultElements) return false;
        for (long long f = a; f <= b; ++f) faces.push_back(static_cast<int>(f));
    }
    return true;
}

}  // namespace hevra::internal
