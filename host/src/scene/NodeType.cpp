/*
 * Builds the layout and dependency tables of a node type. Attributes and dependencies are added
 * (addAttribute, addAffects) while the type is open; finalize() gives every attribute and child a
 * slot, lays numeric and matrix values out in one byte block, gives each typed value outside
 * arrays an index and each array attribute an element layout of its own, writes the defaults, and
 * works out which slots are computed and which slots each slot dirties. withDynamic copies a
 * registered type's finished tables and appends extra attributes after them. NodeTypeRegistry
 * keeps the types, each name and each id at most once.
 */
#include "scene/NodeType.h"

#include "scene/DataRecord.h"

#include <hevra/HFnData.h>
#include <hevra/HFnNumericData.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace hevra::scene {

using namespace hevra::sdk;

namespace {

// Byte and char share vkChar; any type not listed gives vkNone.
unsigned char leafKind(int numericType)
{
    switch (numericType) {
        case HNumericTypes::numericBoolean:
            return vkBool;
        case HNumericTypes::numericByte:
        case HNumericTypes::numericChar:
            return vkChar;
        case HNumericTypes::numericShort:
            return vkShort;
        case HNumericTypes::numericInt:
            return vkInt;
        case HNumericTypes::numericFloat:
            return vkFloat;
        case HNumericTypes::numericDouble:
            return vkDouble;
        case HNumericTypes::numericAddr:
            return vkAddr;
        default:
            return vkNone;
    }
}

// The kind of a compound whose children are all leaves of one kind.
unsigned char compoundKind(unsigned char leaf, size_t n)
{
    // Only widths with a kind of their own get one: three doubles give vkDouble3, while four
    // floats fall back to vkCompound since only doubles have a 4-wide kind.
    if (leaf == vkFloat) return n == 2 ? vkFloat2 : n == 3 ? vkFloat3 : vkCompound;
    if (leaf == vkDouble) return n == 2 ? vkDouble2 : n == 3 ? vkDouble3 : n == 4 ? vkDouble4 : vkCompound;
    if (leaf == vkInt) return n == 2 ? vkInt2 : n == 3 ? vkInt3 : vkCompound;
    if (leaf == vkShort) return n == 2 ? vkShort2 : n == 3 ? vkShort3 : vkCompound;
    return vkCompound;
}

size_t alignUp(size_t v, size_t a)
{
    // Rounds up to a multiple of a: alignUp(13, 8) = 16, alignUp(16, 8) = 16; a = 0 leaves v
    // unchanged.
    return a ? (v + a - 1) / a * a : v;
}

// Children are owned along with their parent, down the whole tree.
void setOwner(Attribute* a, NodeType* t)
{
    a->owner = t;
    for (auto& c : a->children) setOwner(c.get(), t);
}

}  // namespace

NodeType::NodeType(std::string typeName, unsigned int typeId) : name(std::move(typeName)), id(typeId) {}

NodeType::~NodeType()
{
    // Attributes still waiting in m_added, never finalized, are released from this type along with
    // their children.
    for (auto& a : m_added)
        if (a->owner == this) setOwner(a.get(), nullptr);
    for (auto& a : m_keep) {
        if (a->owner != this) continue;  // a registered type's, in a node's own type
        a->owner = nullptr;
        // The slot goes back to -1 along with the owner.
        a->slot = -1;
    }
}

std::unique_ptr<NodeType> NodeType::withDynamic(NodeType& registered,
                                                const std::vector<std::shared_ptr<Attribute>>& added)
{
    // Built on registered.root(), whose tables are copied as they stand.
    NodeType& r = *registered.root();
    auto t = std::make_unique<NodeType>(r.name, r.id);
    t->base = &r;
    t->creator = r.creator;
    t->initializer = r.initializer;
    t->kind = r.kind;
    t->classification = r.classification;
    t->apiType = r.apiType;
    t->plugin = r.plugin;
    t->attributes = r.attributes;
    t->m_keep = r.m_keep;
    t->arrays = r.arrays;
    t->typedCount = r.typedCount;
    t->defaults = r.defaults;
    t->affects = r.affects;
    t->closure = r.closure;
    t->computed = r.computed;
    // The cursor counts bytes and default words are 8 bytes, so 5 words put the first added value
    // at byte 40.
    size_t cursor = t->defaults.words.size() * 8;
    // Only arrays from here on need element defaults written below.
    size_t firstArray = t->arrays.size();
    for (auto& d : added) {
        setOwner(d.get(), t.get());
        t->dynamic.push_back(d);
        t->m_keep.push_back(d);
        // The added attributes get slots after the root's, in the order given.
        t->assignSlots(d.get());
        t->layoutAttribute(d.get(), cursor, nullptr);
    }
    // One spare word past the aligned end, as in finalize: a cursor of 44 bytes gives 48 / 8 + 1 =
    // 7 words.
    t->defaults.words.resize(alignUp(cursor, 8) / 8 + 1, 0.0);
    t->defaults.typed.resize(t->typedCount);
    t->defaults.arrays.resize(t->arrays.size());
    for (auto& d : added)
        if (!d->array) t->writeDefaults(d.get(), t->defaults.bytes());
    for (size_t i = firstArray; i < t->arrays.size(); ++i) {
        ArrayLayout& l = t->arrays[i];
        l.elementDefault.assign(l.elementWords, 0.0);
        t->writeDefaults(l.attribute, reinterpret_cast<unsigned char*>(l.elementDefault.data()));
    }
    // The added slots: not computed, depending on nothing; setting one
    // dirties itself, its children and its parents.
    const int n = t->slotCount();
    t->affects.resize(n);
    t->computed.resize(n, 0);
    t->closure.resize(n);
    // Each added slot's closure is itself, all its descendants and all its ancestors; no affects
    // are added, so nothing else is dirtied.
    for (int s = r.slotCount(); s < n; ++s) {
        std::vector<int>& out = t->closure[s];
        std::vector<const Attribute*> stack{t->attributes[s]};
        while (!stack.empty()) {
            const Attribute* a = stack.back();
            stack.pop_back();
            out.push_back(a->slot);
            for (auto& c : a->children) stack.push_back(c.get());
        }
        for (const Attribute* p = t->attributes[s]->parent; p; p = p->parent) out.push_back(p->slot);
    }
    t->finalized = true;
    return t;
}

HStatus NodeType::addAttribute(const std::shared_ptr<Attribute>& a)
{
    if (!a || finalized) return HStatus::statusFailure;
    // Adding the same attribute twice is accepted and changes nothing.
    if (a->owner == this) return HStatus::statusSuccess;  // already part of this type
    if (a->owner) return HStatus::statusFailure;          // belongs to another type
    // Fails when any ancestor already belongs to another type.
    for (const Attribute* p = a->parent; p; p = p->parent)
        if (p->owner && p->owner != this) return HStatus::statusFailure;
    // Either name matching an attribute or child already added fails; an empty short name is not
    // checked.
    if (findAttribute(a->longName) || (!a->shortName.empty() && findAttribute(a->shortName)))
        return HStatus::statusFailure;  // a name clash
    setOwner(a.get(), this);
    m_added.push_back(a);
    return HStatus::statusSuccess;
}

HStatus NodeType::addAffects(Attribute* whenChanges, Attribute* isAffected)
{
    // Both ends must already be part of the type, and the type still open.
    if (finalized || !contains(whenChanges) || !contains(isAffected)) return HStatus::statusFailure;
    m_affects.emplace_back(whenChanges, isAffected);
    return HStatus::statusSuccess;
}

Attribute* NodeType::findAttribute(std::string_view n) const
{
    // Once finalized, attributes lists every slot, children included, so one linear scan serves.
    if (finalized) {
        for (Attribute* a : attributes)
            if (a->named(n)) return a;
        return nullptr;
    }
    // Before finalize, walks the added attributes and all their children depth first.
    std::vector<const Attribute*> stack;
    for (auto& a : m_added) stack.push_back(a.get());
    while (!stack.empty()) {
        const Attribute* a = stack.back();
        stack.pop_back();
        if (a->named(n)) return const_cast<Attribute*>(a);
        for (auto& c : a->children) stack.push_back(c.get());
    }
    return nullptr;
}

void NodeType::layoutValue(Attribute* a, size_t& cursor, const Attribute* arrayRoot)
{
    a->arrayRoot = arrayRoot;
    switch (a->kind) {
        case AttrKind::numeric:
        case AttrKind::enumeration: {
            // An enumeration is stored as a short.
            a->valueKind =
                a->kind == AttrKind::enumeration ? static_cast<unsigned char>(vkShort) : leafKind(a->numericType);
            size_t size = valueKindSize(a->valueKind);
            // Each leaf is aligned to its own size: a 4-byte int at cursor 13 goes to 16.
            cursor = alignUp(cursor, size);
            a->offset = static_cast<int>(cursor);
            a->byteSize = static_cast<int>(size);
            cursor += size;
            break;
        }
        case AttrKind::matrix: {
            a->valueKind = a->floatMatrix ? vkFloatMatrix : vkMatrix;
            // A float matrix is 4-aligned, a double one 8-aligned.
            cursor = alignUp(cursor, a->floatMatrix ? 4 : 8);
            a->offset = static_cast<int>(cursor);
            a->byteSize = valueKindSize(a->valueKind);
            cursor += a->byteSize;
            break;
        }
        case AttrKind::typed:
            a->valueKind = vkTyped;
            a->offset = -1;
            a->byteSize = 0;
            // Only a typed value outside arrays gets an index into the node's typed values.
            if (!arrayRoot) a->typedIndex = typedCount++;
            break;
        case AttrKind::message:
            a->valueKind = vkNone;
            break;
        case AttrKind::numericCompound:
        case AttrKind::compound: {
            size_t start = cursor;
            bool first = true;
            unsigned char same = vkNone;
            bool uniform = true;
            for (auto& c : a->children) {
                layoutAttribute(c.get(), cursor, arrayRoot);
                // Array children, nested compounds, typed and message children make the compound
                // non-uniform, but are still laid out.
                if (c->array || c->hasChildren() || c->valueKind == vkNone || c->offset < 0) {
                    uniform = false;
                    continue;
                }
                if (first) {
                    start = c->offset;
                    same = c->valueKind;
                    first = false;
                } else if (c->valueKind != same) {
                    uniform = false;
                }
            }
            // The offset is the first leaf child's, so padding before it is not counted; with no
            // such child it is the cursor after the children.
            a->offset = static_cast<int>(first ? cursor : start);
            // Example: three doubles laid out from cursor 4 start at 8 and end at 32, giving
            // offset 8, byteSize 24 and vkDouble3.
            a->byteSize = static_cast<int>(cursor - a->offset);
            a->valueKind =
                uniform && !first ? compoundKind(same, a->children.size()) : static_cast<unsigned char>(vkCompound);
            break;
        }
    }
}

void NodeType::layoutAttribute(Attribute* a, size_t& cursor, const Attribute* arrayRoot)
{
    if (!a->array) {
        layoutValue(a, cursor, arrayRoot);
        return;
    }
    // An array: its elements live in an array value of their own.
    a->arrayIndex = static_cast<int>(arrays.size());
    arrays.push_back(ArrayLayout{});
    // Elements are laid out from byte 0 of their own buffer with the array as arrayRoot, so typed
    // values inside get no typed index.
    size_t element = 0;
    layoutValue(a, element, a);
    ArrayLayout& layout = arrays[a->arrayIndex];
    layout.attribute = a;
    // Rounded up to whole 8-byte words, at least one: a 12-byte element takes 2 words, an empty
    // one 1.
    layout.elementWords = static_cast<int>(alignUp(element, 8) / 8);
    if (layout.elementWords == 0) layout.elementWords = 1;
}

void NodeType::assignSlots(Attribute* a)
{
    // Parent before children, depth first: a compound at slot 4 with two leaf children gives them
    // slots 5 and 6.
    a->slot = static_cast<int>(attributes.size());
    attributes.push_back(a);
    for (auto& c : a->children) {
        // m_keep holds each child's shared pointer, so the raw pointers in attributes stay valid
        // for the type's life.
        m_keep.push_back(c);
        assignSlots(c.get());
    }
}

void NodeType::writeDefaults(const Attribute* a, unsigned char* base)
{
    switch (a->kind) {
        case AttrKind::numeric:
        case AttrKind::enumeration:
            if (a->offset >= 0) writeNumber(base + a->offset, a->valueKind, a->defaultValue);
            break;
        case AttrKind::matrix:
            if (a->offset >= 0) {
                if (a->floatMatrix) {
                    HFloatMatrix m = a->defaultMatrix.asFloatMatrix();
                    std::memcpy(base + a->offset, &m, sizeof m);
                } else {
                    std::memcpy(base + a->offset, &a->defaultMatrix, sizeof(HMatrix));
                }
            }
            break;
        case AttrKind::typed:
            if (a->typedIndex >= 0) {
                TypedValue& t = defaults.typed[a->typedIndex];
                t.data = a->defaultData;
                // A record behind the default data also gives its string and string list.
                if (const DataRecord* d = dataOf(a->defaultData)) {
                    t.str = d->str;
                    t.strings = d->strings;
                }
            }
            break;
        default:
            // Array children are skipped here; their defaults go into their own element layout.
            for (auto& c : a->children)
                if (!c->array) writeDefaults(c.get(), base);
            break;
    }
}

void NodeType::finalize()
{
    if (finalized) return;
    // Roots: added attributes whose parent is not part of the type, in add order.
    std::vector<std::shared_ptr<Attribute>> roots;
    std::set<const Attribute*> seen;
    for (auto& a : m_added) {
        std::shared_ptr<Attribute> top = a;
        // Climbs to the topmost added ancestor owned by this type, so adding a compound and a
        // child of it yields one root.
        while (top->parent && top->parent->owner == this) {
            Attribute* p = top->parent;
            std::shared_ptr<Attribute> found;
            for (auto& b : m_added)
                if (b.get() == p) found = b;
            if (!found) break;  // a parent is only reachable through an added handle
            top = found;
        }
        // seen keeps each root once when several added attributes lead to it.
        if (seen.insert(top.get()).second) roots.push_back(top);
    }
    // A child added before its compound is reached through the compound.
    std::vector<std::shared_ptr<Attribute>> finalRoots;
    for (auto& r : roots) {
        bool under = false;
        for (auto& other : roots)
            if (other != r && other->isAncestorOf(r.get())) under = true;
        if (!under) finalRoots.push_back(r);
    }

    for (auto& r : finalRoots) {
        m_keep.push_back(r);
        assignSlots(r.get());
    }
    size_t cursor = 0;
    for (auto& r : finalRoots) layoutAttribute(r.get(), cursor, nullptr);
    // One spare word past the aligned end.
    defaults.words.assign(alignUp(cursor, 8) / 8 + 1, 0.0);
    defaults.typed.assign(typedCount, TypedValue{});
    for (auto& r : finalRoots)
        if (!r->array) writeDefaults(r.get(), defaults.bytes());
    defaults.arrays.assign(arrays.size(), ArrayValue{});
    for (ArrayLayout& l : arrays) {
        l.elementDefault.assign(l.elementWords, 0.0);
        writeDefaults(l.attribute, reinterpret_cast<unsigned char*>(l.elementDefault.data()));
    }

    // Dependencies.
    const int n = slotCount();
    affects.assign(n, {});
    computed.assign(n, 0);
    for (auto& [from, to] : m_affects) {
        auto& list = affects[from->slot];
        // The same dependency declared twice is listed once.
        if (std::find(list.begin(), list.end(), to->slot) == list.end()) list.push_back(to->slot);
    }
    // Collects s, each ancestor owned by the type and every descendant of these, so the whole tree
    // under the topmost ancestor, siblings included; mark keeps each slot once.
    auto expand = [&](int s, std::vector<uint8_t>& mark, std::vector<int>& out) {
        std::vector<int> stack{s};
        for (const Attribute* p = attributes[s]->parent; p; p = p->parent)
            if (p->owner == this) stack.push_back(p->slot);
        while (!stack.empty()) {
            int t = stack.back();
            stack.pop_back();
            if (mark[t]) continue;
            mark[t] = 1;
            out.push_back(t);
            for (auto& c : attributes[t]->children) stack.push_back(c->slot);
        }
    };
    // Every affected slot, with its whole tree, is marked computed.
    for (auto& list : affects)
        for (int t : list) {
            std::vector<uint8_t> mark(n, 0);
            std::vector<int> out;
            expand(t, mark, out);
            for (int s : out) computed[s] = 1;
        }
    closure.assign(n, {});
    for (int s = 0; s < n; ++s) {
        std::vector<uint8_t> mark(n, 0);
        std::vector<int>& out = closure[s];
        expand(s, mark, out);
        // Follow declared dependencies until nothing new turns up.
        for (size_t i = 0; i < out.size(); ++i) {
            int t = out[i];
            for (int a : affects[t])
                if (!mark[a]) expand(a, mark, out);
        }
    }
    // The added handles are no longer needed: the roots are held in m_keep.
    m_added.clear();
    finalized = true;
}

NodeType* NodeTypeRegistry::find(std::string_view n) const
{
    for (auto& t : m_types)
        if (t->name == n) return t.get();
    return nullptr;
}

NodeType* NodeTypeRegistry::find(unsigned int id) const
{
    for (auto& t : m_types)
        if (t->id == id) return t.get();
    return nullptr;
}

HStatus NodeTypeRegistry::add(std::unique_ptr<NodeType> type, std::string* error)
{
    // The name is checked before the id, so a type clashing on both reports the name.
    if (find(type->name)) {
        if (error) *error = "node type \"" + type->name + "\" is already registered";
        return HStatus::statusFailure;
    }
    if (find(type->id)) {
        if (error)
            *error =
                "type id " + std::to_string(type->id) + " is already registered (by \"" + find(type->id)->name + "\")";
        return HStatus::statusFailure;
    }
    m_types.push_back(std::move(type));
    return HStatus::statusSuccess;
}

void NodeTypeRegistry::remove(NodeType* type)
{
    // The type's unique_ptr is erased with it, so the type is destroyed.
    m_types.erase(std::remove_if(m_types.begin(), m_types.end(), [&](auto& t) { return t.get() == type; }),
                  m_types.end());
}

std::vector<NodeType*> NodeTypeRegistry::all() const
{
    std::vector<NodeType*> out;
    for (auto& t : m_types) out.push_back(t.get());
    return out;
}

NodeType*& NodeTypeRegistry::current()
{
    // One per thread, starting null; callers set it through the returned reference.
    static thread_local NodeType* type = nullptr;
    return type;
}

NodeTypeRegistry& registry()
{
    static NodeTypeRegistry* r = new NodeTypeRegistry;  // lives as long as the process
    return *r;
}

}  // namespace hevra::scene
