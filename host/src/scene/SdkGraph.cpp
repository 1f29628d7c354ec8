// HPlug, HPxNode and HFnDependencyNode over the scene.
#include "scene/Edit.h"
#include "scene/DataRecord.h"
#include "scene/Hooks.h"
#include "scene/NodeType.h"
#include "scene/Scene.h"

#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnData.h>
#include <hevra/HPlug.h>
#include <hevra/HPxNode.h>

using hevra::hooks::shouldFail;
using namespace hevra::scene;

namespace {

inline void setStatus(HStatus* st, HStatus v)
{
    // Every status pointer in this file may be null, in which case the status is dropped.
    if (st) *st = v;
}

Node* nodeOf(const HObject& o)
{
    // Gives null for a handle without a record, a record that is not a node, or a node marked
    // dead, so deleted nodes look like null to every caller.
    ObjectRecord* r = o.record();
    if (!r || r->recordKind != RecordKind::node) return nullptr;
    Node* n = static_cast<Node*>(r);
    return n->dead ? nullptr : n;
}

PlugRef refOf(const HPlug& p)
{
    // Rebuilt on each call from the plug's handles and indices, so a plug whose node has died
    // resolves to a null node.
    return PlugRef{nodeOf(p.nodeObject()), attributeOf(p.attributeObject()), p.elementIndex(), p.outerIndex()};
}

// The plug of a child attribute under `r`: an array child lying in an
// element of `r`'s array takes that element as its outer one.
PlugRef childRef(const PlugRef& r, const Attribute* c)
{
    if (!c->array) return PlugRef{r.node, c, r.element, r.outer};
    // Example: on element 3 of an array root whose outer index is unset, an array child gets
    // element -1 and outer 3, so it addresses the inner array inside that element.
    if (r.element >= 0 && r.attr->arrayRoot && r.outer < 0) return PlugRef{r.node, c, -1, r.element};
    // Otherwise the child array is taken unindexed and keeps whatever outer index the parent plug
    // had; a non-array child keeps both indices.
    return PlugRef{r.node, c, -1, r.outer};
}

HPlug plugOf(const PlugRef& r)
{
    // Fresh handles are taken from the live node, so the plug returned carries the node's current
    // handle for the attribute.
    if (!r.valid()) return HPlug();
    return HPlug(r.node->handle(), r.node->attributeHandle(r.attr), r.element, r.outer);
}

}  // namespace

// ---------------------------------------------------------------------------
// HPlug

HPlug::HPlug(const HObject& node, const HObject& attribute) : m_node(node), m_attr(attribute)
{
    Node* n = nodeOf(node);
    Attribute* a = attributeOf(attribute);
    // A node and attribute that do not belong together give a null plug rather than a mismatched
    // one.
    if (!n || !a || !n->type->contains(a)) {
        m_node = HObject();
        m_attr = HObject();
    }
}

bool HPlug::isNull() const
{
    // Re-resolved on each call, so a plug held across a node deletion becomes null.
    return !refOf(*this).valid();
}

HObject HPlug::attribute(HStatus* st) const
{
    // Returns the stored handle even when its node has died; the status only checks that the
    // handle is set, not that it is live.
    setStatus(st, m_attr.isNull() ? HStatus::statusFailure : HStatus::statusSuccess);
    return m_attr;
}

HObject HPlug::node(HStatus* st) const
{
    setStatus(st, m_node.isNull() ? HStatus::statusFailure : HStatus::statusSuccess);
    return m_node;
}

HString HPlug::name(HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    // The same as partialName with the node name and long names both on.
    return r.valid() ? HString(r.node->scene->plugName(r, true, true)) : HString();
}

HString HPlug::partialName(bool includeNodeName, bool useLongNames, HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    return r.valid() ? HString(r.node->scene->plugName(r, includeNodeName, useLongNames)) : HString();
}

bool HPlug::isCompound(HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    return r.valid() && r.attr->hasChildren();
}

bool HPlug::isChild(HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    return r.valid() && r.attr->parent;
}

bool HPlug::isArray(HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    // An array attribute addressed without an element is the array plug; with element >= 0 it is
    // one element, and isElement reports that case.
    return r.valid() && r.attr->array && r.element < 0;
}

bool HPlug::isElement(HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    return r.valid() && r.attr->array && r.element >= 0;
}

unsigned int HPlug::numChildren(HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    return r.valid() ? static_cast<unsigned int>(r.attr->children.size()) : 0;
}

HPlug HPlug::child(unsigned int index, HStatus* st) const
{
    PlugRef r = refOf(*this);
    // An unindexed array plug has no children of its own; an element must be picked first. An
    // index past the child count also fails.
    if (!r.valid() || index >= r.attr->children.size() || (r.attr->array && r.element < 0)) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    setStatus(st, HStatus::statusSuccess);
    return plugOf(childRef(r, r.attr->children[index].get()));
}

HPlug HPlug::child(const HObject& attribute, HStatus* st) const
{
    PlugRef r = refOf(*this);
    Attribute* c = attributeOf(attribute);
    // Only a direct child of this plug's attribute is accepted, not a grandchild.
    if (!r.valid() || !c || c->parent != r.attr || (r.attr->array && r.element < 0)) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    setStatus(st, HStatus::statusSuccess);
    return plugOf(childRef(r, c));
}

HPlug HPlug::parent(HStatus* st) const
{
    PlugRef r = refOf(*this);
    if (!r.valid() || !r.attr->parent) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    setStatus(st, HStatus::statusSuccess);
    const Attribute* p = r.attr->parent;
    // A parent outside any array is addressed with no element.
    if (!p->arrayRoot) return plugOf(PlugRef{r.node, p, -1});
    // Leaving an inner array: the outer element becomes the element again.
    if (p->arrayRoot != r.attr->arrayRoot && Scene::outerArray(r.attr->arrayRoot) == p->arrayRoot)
        return plugOf(PlugRef{r.node, p, r.outerIndex()});
    // Within the same array root, the parent addresses the same element and outer indices as the
    // child.
    return plugOf(PlugRef{r.node, p, r.element, r.outer});
}

HPlug HPlug::array(HStatus* st) const
{
    PlugRef r = refOf(*this);
    // Only valid on an element plug. It returns the whole array and keeps the outer index, so the
    // array stays inside the same outer element.
    if (!r.valid() || !r.attr->array || r.element < 0) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    setStatus(st, HStatus::statusSuccess);
    return plugOf(PlugRef{r.node, r.attr, -1, r.outer});
}

HPlug HPlug::elementByLogicalIndex(unsigned int logicalIndex, HStatus* st) const
{
    PlugRef r = refOf(*this);
    // The limit keeps the index within int, where elements are stored. The element is not checked
    // against existing ones, so any index up to that limit yields a plug.
    if (!r.valid() || !r.attr->array || r.element >= 0 || logicalIndex > 0x7fffffffu) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    setStatus(st, HStatus::statusSuccess);
    return plugOf(PlugRef{r.node, r.attr, static_cast<int>(logicalIndex), r.outer});
}

HPlug HPlug::elementByPhysicalIndex(unsigned int physicalIndex, HStatus* st) const
{
    PlugRef r = refOf(*this);
    if (!r.valid() || !r.attr->array || r.element >= 0) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    // Physical indices walk the existing logical indices in stored order. With indices [0, 5, 9],
    // physical 1 gives logical 5. No stored array value means there is no element to pick.
    const ArrayValue* arr = Scene::arrayValue(r.node->values(), r.attr, r.outer);
    if (!arr || physicalIndex >= arr->indices.size()) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    setStatus(st, HStatus::statusSuccess);
    return plugOf(PlugRef{r.node, r.attr, arr->indices[physicalIndex], r.outer});
}

HStatus HPlug::selectAncestorLogicalIndex(unsigned int index, const HObject& attribute)
{
    PlugRef r = refOf(*this);
    if (!r.valid() || index > 0x7fffffffu) return HStatus::statusFailure;
    // A null attribute means the plug's own array root. Otherwise the attribute must be an array
    // that is this attribute or one of its ancestors.
    const Attribute* wanted = attribute.isNull() ? r.attr->arrayRoot : attributeOf(attribute);
    if (!wanted || !wanted->array || (wanted != r.attr && !wanted->isAncestorOf(r.attr))) return HStatus::statusFailure;
    if (wanted != r.attr->arrayRoot) {
        // The array around the plug's own: its element holds the inner arrays.
        if (wanted != Scene::outerArray(r.attr->arrayRoot)) return HStatus::statusFailure;
        m_outer = static_cast<int>(index);
        return HStatus::statusSuccess;
    }
    // Changes this plug in place; as with elementByLogicalIndex, the element need not exist yet.
    m_element = static_cast<int>(index);
    return HStatus::statusSuccess;
}

unsigned int HPlug::logicalIndex(HStatus* st) const
{
    // Reads the stored index without resolving the node, so it answers even for a plug whose node
    // has died. A non-element gives 0 with failure.
    setStatus(st, m_element >= 0 ? HStatus::statusSuccess : HStatus::statusFailure);
    return m_element >= 0 ? static_cast<unsigned int>(m_element) : 0;
}

unsigned int HPlug::numElements(HStatus* st) const
{
    PlugRef r = refOf(*this);
    if (!r.valid() || !r.attr->array) {
        setStatus(st, HStatus::statusFailure);
        return 0;
    }
    setStatus(st, HStatus::statusSuccess);
    const ArrayValue* arr = Scene::arrayValue(r.node->values(), r.attr, r.outer);
    // Counts the existing elements, not the highest logical index plus one. An array with no
    // stored value gives 0 but still succeeds.
    return arr ? static_cast<unsigned int>(arr->indices.size()) : 0;
}

HStatus HPlug::getExistingArrayAttributeIndices(HIntArray& indices) const
{
    PlugRef r = refOf(*this);
    if (!r.valid() || !r.attr->array) return HStatus::statusFailure;
    // Cleared only after the plug checks out, so a failing call leaves the caller's array
    // untouched.
    indices.clear();
    if (const ArrayValue* arr = Scene::arrayValue(r.node->values(), r.attr, r.outer))
        for (int i : arr->indices) indices.append(i);
    return HStatus::statusSuccess;
}

bool HPlug::isDestination(HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    // A plug is a destination when it has an incoming connection and a source when its outgoing
    // list is non-empty.
    return r.valid() && r.node->scene->incoming(r) != nullptr;
}

bool HPlug::isSource(HStatus* st) const
{
    PlugRef r = refOf(*this);
    setStatus(st, r.valid() ? HStatus::statusSuccess : HStatus::statusFailure);
    return r.valid() && !r.node->scene->outgoing(r).empty();
}

bool HPlug::isConnected(HStatus* st) const
{
    // Short-circuits. When the plug is a destination, isSource is never called and the status
    // comes from isDestination; otherwise it comes from isSource.
    return isDestination(st) || isSource(st);
}

bool HPlug::connectedTo(HPlugArray& plugs, bool asDestination, bool asSource, HStatus* st) const
{
    // Cleared before any check, so every failure leaves the array empty. The hook can force this
    // call, named by its string, to fail before the scene is touched.
    plugs.clear();
    if (shouldFail("HPlug::connectedTo")) {
        setStatus(st, HStatus::statusFailure);
        return false;
    }
    PlugRef r = refOf(*this);
    if (!r.valid()) {
        setStatus(st, HStatus::statusFailure);
        return false;
    }
    if (asDestination)
        if (const Connection* c = r.node->scene->incoming(r)) plugs.append(plugOf(c->src));
    if (asSource)
        for (const PlugRef& d : r.node->scene->outgoing(r)) plugs.append(plugOf(d));
    setStatus(st, HStatus::statusSuccess);
    return plugs.length() > 0;
}

namespace {
double readOne(const HPlug& plug, HStatus* st, const char* call)
{
    if (shouldFail(call)) {
        setStatus(st, HStatus::statusFailure);
        return 0.0;
    }
    PlugRef r = refOf(plug);
    std::vector<double> values;
    // The plug must evaluate to exactly one number, so a plug yielding several numbers or none
    // fails and reads as 0.0.
    if (!r.valid() || !r.node->scene->getNumbers(r, values) || values.size() != 1) {
        setStatus(st, HStatus::statusFailure);
        return 0.0;
    }
    setStatus(st, HStatus::statusSuccess);
    return values[0];
}

HStatus writeOne(HPlug& plug, double v, const char* call)
{
    if (shouldFail(call)) return HStatus::statusFailure;
    PlugRef r = refOf(plug);
    if (!r.valid()) return HStatus::statusFailure;
    // The edit runs while an Unrecorded guard is in scope. Only one value is written.
    Unrecorded sdk;
    return edit::setNumbers(r, &v, 1);
}
}  // namespace

bool HPlug::asBool(HStatus* st) const
{
    // Any non-zero number reads as true. The integer forms truncate toward zero, so 2.9 gives 2
    // and -2.9 gives -2.
    return readOne(*this, st, "HPlug::asBool") != 0.0;
}
short HPlug::asShort(HStatus* st) const
{
    return static_cast<short>(readOne(*this, st, "HPlug::asShort"));
}
int HPlug::asInt(HStatus* st) const
{
    return static_cast<int>(readOne(*this, st, "HPlug::asInt"));
}
float HPlug::asFloat(HStatus* st) const
{
    return static_cast<float>(readOne(*this, st, "HPlug::asFloat"));
}
double HPlug::asDouble(HStatus* st) const
{
    return readOne(*this, st, "HPlug::asDouble");
}

HString HPlug::asString(HStatus* st) const
{
    if (shouldFail("HPlug::asString")) {
        setStatus(st, HStatus::statusFailure);
        return HString();
    }
    PlugRef r = refOf(*this);
    PlugValue v;
    // Needs both a typed evaluated value and an attribute whose data type is string; other typed
    // data fails.
    if (!r.valid() || !r.node->scene->evaluate(r, v) || v.kind != PlugValue::kTyped ||
        r.attr->dataType != HFnData::dataString) {
        setStatus(st, HStatus::statusFailure);
        return HString();
    }
    setStatus(st, HStatus::statusSuccess);
    return v.data.str;
}

HStatus HPlug::getValue(bool& v) const
{
    // The reference is assigned even on failure, receiving the 0 or empty value the reader
    // returns. The reader always fills the status here, since its pointer is never null.
    HStatus st;
    v = asBool(&st);
    return st;
}
HStatus HPlug::getValue(short& v) const
{
    HStatus st;
    v = asShort(&st);
    return st;
}
HStatus HPlug::getValue(int& v) const
{
    HStatus st;
    v = asInt(&st);
    return st;
}
HStatus HPlug::getValue(float& v) const
{
    HStatus st;
    v = asFloat(&st);
    return st;
}
HStatus HPlug::getValue(double& v) const
{
    HStatus st;
    v = asDouble(&st);
    return st;
}
HStatus HPlug::getValue(HString& v) const
{
    HStatus st;
    v = asString(&st);
    return st;
}
HStatus HPlug::setValue(bool v)
{
    // Booleans are stored as 1.0 or 0.0 through the same numeric path as the other scalars.
    return writeOne(*this, v ? 1.0 : 0.0, "HPlug::setValue");
}
HStatus HPlug::setValue(short v)
{
    return writeOne(*this, v, "HPlug::setValue");
}
HStatus HPlug::setValue(int v)
{
    return writeOne(*this, v, "HPlug::setValue");
}
HStatus HPlug::setValue(float v)
{
    return writeOne(*this, v, "HPlug::setValue");
}
HStatus HPlug::setValue(double v)
{
    return writeOne(*this, v, "HPlug::setValue");
}
HStatus HPlug::setValue(const char* v)
{
    return setValue(HString(v));
}

HStatus HPlug::setValue(const HString& v)
{
    if (shouldFail("HPlug::setValue")) return HStatus::statusFailure;
    // Unlike the HObject overload, this one does not check the attribute's data type before
    // writing; only the string field of the value is filled.
    PlugRef r = refOf(*this);
    if (!r.valid()) return HStatus::statusFailure;
    PlugValue value;
    value.kind = PlugValue::kTyped;
    value.data.str = v;
    Unrecorded sdk;
    return edit::setValue(r, value);
}

HStatus HPlug::getValue(HObject& data) const
{
    PlugRef r = refOf(*this);
    PlugValue v;
    // Only typed attributes qualify. String and string-array values are copied into a new data
    // record on every call; any other data type hands back the stored data handle.
    if (!r.valid() || r.attr->kind != AttrKind::typed || !r.node->scene->evaluate(r, v) || v.kind != PlugValue::kTyped)
        return HStatus::statusFailure;
    if (r.attr->dataType == HFnData::dataString) {
        auto d = std::make_shared<DataRecord>(HFn::typeStringData);
        d->str = v.data.str;
        data = HObject(d);
    } else if (r.attr->dataType == HFnData::dataStringArray) {
        auto d = std::make_shared<DataRecord>(HFn::typeStringArrayData);
        d->strings = v.data.strings;
        data = HObject(d);
    } else {
        data = v.data.data;
    }
    return HStatus::statusSuccess;
}

HStatus HPlug::setValue(const HObject& data)
{
    if (shouldFail("HPlug::setValue")) return HStatus::statusFailure;
    PlugRef r = refOf(*this);
    if (!r.valid() || r.attr->kind != AttrKind::typed) return HStatus::statusFailure;
    const DataRecord* d = dataOf(data);
    PlugValue value;
    value.kind = PlugValue::kTyped;
    if (r.attr->dataType == HFnData::dataString) {
        // For a string attribute, null data is accepted and writes an empty string, but data of
        // another type is rejected.
        if (d && d->type != HFn::typeStringData) return HStatus::statusInvalidParameter;
        value.data.str = d ? d->str : HString();  // the null object: no name
    } else if (r.attr->dataType == HFnData::dataStringArray) {
        // A string array needs actual string-array data; null is rejected here, unlike the string
        // case.
        if (!d || d->type != HFn::typeStringArrayData) return HStatus::statusInvalidParameter;
        value.data.strings = d->strings;
    } else {
        // Typed attributes with any other data type cannot be set through this call.
        return HStatus::statusInvalidParameter;
    }
    // The caller's data handle is kept alongside the copied strings.
    value.data.data = data;
    Unrecorded sdk;
    return edit::setValue(r, value);
}

// ---------------------------------------------------------------------------
// HPxNode

HPxNode::HPxNode() = default;
HPxNode::~HPxNode() = default;

void HPxNode::postConstructor() {}

HStatus HPxNode::compute(const HPlug&, HDataBlock&)
{
    // The base compute handles no plug and reports unknown parameter.
    return HStatus::statusUnknownParameter;
}

HObject HPxNode::thisHObject() const
{
    // An unbound wrapper answers with empty values rather than failing.
    return m_node ? m_node->handle() : HObject();
}
HString HPxNode::name() const
{
    return m_node ? HString(m_node->name()) : HString();
}
HTypeId HPxNode::typeId() const
{
    return m_node ? HTypeId(m_node->type->id) : HTypeId();
}
HString HPxNode::typeName() const
{
    return m_node ? HString(m_node->type->name) : HString();
}

HStatus HPxNode::setMPSafe(bool flag)
{
    // The flag lives on the scene node, so setting it fails when the wrapper is not bound to one.
    if (shouldFail("HPxNode::setMPSafe") || !m_node) return HStatus::statusFailure;
    m_node->mpSafe = flag;
    return HStatus::statusSuccess;
}

bool HPxNode::isMPSafe() const
{
    return m_node && m_node->mpSafe;
}

HStatus HPxNode::setExistWithoutInConnections(bool flag)
{
    if (shouldFail("HPxNode::setExistWithoutInConnections") || !m_node) return HStatus::statusFailure;
    m_node->existWithoutIn = flag;
    return HStatus::statusSuccess;
}

bool HPxNode::existWithoutInConnections(HStatus* st) const
{
    setStatus(st, m_node ? HStatus::statusSuccess : HStatus::statusFailure);
    return m_node && m_node->existWithoutIn;
}

HStatus HPxNode::setExistWithoutOutConnections(bool flag)
{
    if (shouldFail("HPxNode::setExistWithoutOutConnections") || !m_node) return HStatus::statusFailure;
    m_node->existWithoutOut = flag;
    return HStatus::statusSuccess;
}

bool HPxNode::existWithoutOutConnections(HStatus* st) const
{
    setStatus(st, m_node ? HStatus::statusSuccess : HStatus::statusFailure);
    return m_node && m_node->existWithoutOut;
}

HStatus HPxNode::addAttribute(const HObject& attribute)
{
    if (shouldFail("HPxNode::addAttribute")) return HStatus::statusFailure;
    // The attribute is added to whichever node type the registry reports as current, not to this
    // instance, so this only works while a type is current. The type shares the caller's attribute
    // record rather than a copy.
    NodeType* type = NodeTypeRegistry::current();
    Attribute* a = attributeOf(attribute);
    if (!type || !a) return HStatus::statusFailure;
    return type->addAttribute(std::static_pointer_cast<Attribute>(attribute.recordPtr()));
}

HStatus HPxNode::attributeAffects(const HObject& whenChanges, const HObject& isAffected)
{
    if (shouldFail("HPxNode::attributeAffects")) return HStatus::statusFailure;
    NodeType* type = NodeTypeRegistry::current();
    if (!type) return HStatus::statusFailure;
    // Either handle may resolve to null; addAffects receives the pointers as they are.
    return type->addAffects(attributeOf(whenChanges), attributeOf(isAffected));
}

// ---------------------------------------------------------------------------
// HFnDependencyNode

HFnDependencyNode::HFnDependencyNode(const HObject& node, HStatus* st)
{
    // The status is exactly what setObject returns.
    setStatus(st, setObject(node));
}

namespace {
Node* fnNode(const HObject& o, HStatus* st)
{
    Node* n = nodeOf(o);
    setStatus(st, n ? HStatus::statusSuccess : HStatus::statusFailure);
    return n;
}
}  // namespace

HString HFnDependencyNode::name(HStatus* st) const
{
    Node* n = fnNode(m_object, st);
    return n ? HString(n->name()) : HString();
}

HString HFnDependencyNode::setName(const HString& name, HStatus* st)
{
    if (shouldFail("HFnDependencyNode::setName")) {
        setStatus(st, HStatus::statusFailure);
        return HString();
    }
    Node* n = fnNode(m_object, st);
    if (!n) return HString();
    Unrecorded sdk;
    // The node's name is returned after the edit, so if the rename fails or is altered by the
    // scene, the caller sees the name actually in force. The status comes from the edit.
    HStatus s = edit::renameNode(n, name.str());
    setStatus(st, s);
    return HString(n->name());
}

HTypeId HFnDependencyNode::typeId(HStatus* st) const
{
    Node* n = fnNode(m_object, st);
    return n ? HTypeId(n->type->id) : HTypeId();
}

HString HFnDependencyNode::typeName(HStatus* st) const
{
    Node* n = fnNode(m_object, st);
    return n ? HString(n->type->name) : HString();
}

HPxNode* HFnDependencyNode::userNode(HStatus* st) const
{
    Node* n = fnNode(m_object, st);
    return n ? n->impl : nullptr;
}

unsigned int HFnDependencyNode::attributeCount(HStatus* st) const
{
    Node* n = fnNode(m_object, st);
    // Counts the slots of the node's type; attribute(index) uses the same range.
    return n ? static_cast<unsigned int>(n->type->slotCount()) : 0;
}

HObject HFnDependencyNode::attribute(unsigned int index, HStatus* st) const
{
    Node* n = fnNode(m_object, st);
    if (!n || index >= static_cast<unsigned int>(n->type->slotCount())) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    // The status set by fnNode, success here, is left as is.
    return HObject(n->type->attributeHandle(static_cast<int>(index)));
}

HObject HFnDependencyNode::attribute(const HString& name, HStatus* st) const
{
    Node* n = fnNode(m_object, st);
    Attribute* a = n ? n->type->findAttribute(name.str()) : nullptr;
    if (!a) {
        // A missing attribute and a dead node both report attribute-not-found, overriding fnNode's
        // status.
        setStatus(st, HStatus::statusAttributeNotFound);
        return HObject();
    }
    return HObject(n->type->attributeHandle(a->slot));
}

bool HFnDependencyNode::hasAttribute(const HString& name, HStatus* st) const
{
    Node* n = fnNode(m_object, st);
    // The status only reflects whether the node is live; an unknown name returns false with
    // success.
    return n && n->type->findAttribute(name.str());
}

HPlug HFnDependencyNode::findPlug(const HString& name, HStatus* st) const
{
    if (shouldFail("HFnDependencyNode::findPlug")) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    Node* n = fnNode(m_object, st);
    if (!n) return HPlug();
    PlugRef r;
    // Name parsing, including element and child paths, is done by the scene. The plug is built
    // only when the status converts to true.
    HStatus s = n->scene->findPlug(n, name.str(), &r);
    setStatus(st, s);
    return s ? plugOf(r) : HPlug();
}

HPlug HFnDependencyNode::findPlug(const HString& name, bool, HStatus* st) const
{
    // The boolean argument is ignored.
    return findPlug(name, st);
}

HStatus HFnDependencyNode::addAttribute(const HObject& attribute)
{
    if (shouldFail("HFnDependencyNode::addAttribute")) return HStatus::statusFailure;
    Node* n = nodeOf(m_object);
    // A dead node or a non-attribute handle reports invalid parameter rather than plain failure.
    // The node receives the shared attribute record through an edit.
    if (!n || !attributeOf(attribute)) return HStatus::statusInvalidParameter;
    Unrecorded sdk;
    return edit::addAttribute(n, std::static_pointer_cast<Attribute>(attribute.recordPtr()));
}

HPlug HFnDependencyNode::findPlug(const HObject& attribute, HStatus* st) const
{
    if (shouldFail("HFnDependencyNode::findPlug")) {
        setStatus(st, HStatus::statusFailure);
        return HPlug();
    }
    Node* n = fnNode(m_object, st);
    Attribute* a = attributeOf(attribute);
    if (!n || !a || !n->type->contains(a)) {
        // A dead node reports attribute-not-found too. On success the plug addresses the attribute
        // with no element.
        setStatus(st, HStatus::statusAttributeNotFound);
        return HPlug();
    }
    setStatus(st, HStatus::statusSuccess);
    return plugOf(PlugRef{n, a, -1});
}
