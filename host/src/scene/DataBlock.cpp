// HDataBlock, HDataHandle and HArrayDataHandle over the host's data block.
#include "scene/DataBlock.h"

#include "scene/Hooks.h"
#include "scene/MeshData.h"
#include "scene/Scene.h"

#include <hevra/HDataBlock.h>
#include <hevra/HFnData.h>
#include <hevra/HPlug.h>

#include <cstring>

using namespace hevra::scene;
using namespace hevra::sdk;

namespace hevra::scene {

namespace {
// A null status pointer is allowed; the value is then dropped.
inline void setStatus(HStatus* st, HStatus value)
{
    if (st) *st = value;
}
}  // namespace

// Relies on every layout handed in being an Attribute.
inline const Attribute* asAttribute(const hevra::sdk::AttrLayout* layout)
{
    return static_cast<const Attribute*>(layout);
}

// A hook armed for the call name fails it first with statusFailure; otherwise the attribute must
// belong to this block's type and have a slot, or statusAttributeNotFound is set and null
// returned.
inline const Attribute* DataBlock::check(const HObject& attribute, HStatus* st, const char* call) const
{
    if (hooks::shouldFail(call)) {
        setStatus(st, HStatus::statusFailure);
        return nullptr;
    }
    const Attribute* a = attributeOf(attribute);
    if (!a || !type->contains(a) || a->slot < 0) {
        setStatus(st, HStatus::statusAttributeNotFound);
        return nullptr;
    }
    return a;
}

// Typed values point at their TypedValue entry, and a typed attribute without one gives an empty
// handle. An attribute with a negative offset gets a handle with no data and kind vkNone. Other
// attributes point at their offset in the value bytes, and the element index is -1 because this is
// not inside an array.
inline HDataHandle DataBlock::handleFor(const Attribute* a)
{
    if (a->valueKind == vkTyped) {
        if (a->typedIndex < 0) return HDataHandle();
        return HDataHandle(this, a, values->bytes(), reinterpret_cast<unsigned char*>(&values->typed[a->typedIndex]),
                           vkTyped, -1);
    }
    if (a->offset < 0) return HDataHandle(this, a, values->bytes(), nullptr, vkNone, -1);
    return HDataHandle(this, a, values->bytes(), values->bytes() + a->offset, a->valueKind, -1);
}

// Arrays are refused here. When the block tracks pulled slots and this one is not yet marked, the
// scene is asked to pull the value in first, and its failure status is passed back.
HDataHandle DataBlock::input(const HObject& attribute, HStatus* st, const char* call)
{
    const Attribute* a = check(attribute, st, call);
    if (!a) return HDataHandle();
    if (a->arrayRoot) {  // array values are read through inputArrayValue
        setStatus(st, HStatus::statusInvalidParameter);
        return HDataHandle();
    }
    if (pulled && !pulled[a->slot]) {
        HStatus pulledOk = scene->pullIntoBlock(*this, a);
        if (!pulledOk) {
            setStatus(st, pulledOk);
            return HDataHandle();
        }
    }
    if (a->valueKind == vkTyped) {
        touched[a->slot] = 1;  // typed values can be changed through the handle
        // A mesh read from an input is the block's own: writing into it
        // copies the mesh first, so the value upstream stays as it was.
        if (a->typedIndex >= 0) privatiseMeshData(values->typed[a->typedIndex].data, this);
    }
    setStatus(st, HStatus::statusSuccess);
    return handleFor(a);
}

// Unlike input, nothing is pulled: the caller is expected to write the value, and the slot is
// marked touched.
HDataHandle DataBlock::output(const HObject& attribute, HStatus* st, const char* call)
{
    const Attribute* a = check(attribute, st, call);
    if (!a) return HDataHandle();
    if (a->arrayRoot) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HDataHandle();
    }
    touched[a->slot] = 1;
    setStatus(st, HStatus::statusSuccess);
    return handleFor(a);
}

// Serves both input and output array reads; only an array attribute with an array index is
// accepted, and the pull happens only on a slot not yet marked pulled.
HArrayDataHandle DataBlock::array(const HObject& attribute, HStatus* st, const char* call)
{
    const Attribute* a = check(attribute, st, call);
    if (!a) return HArrayDataHandle();
    if (!a->array || a->arrayIndex < 0) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HArrayDataHandle();
    }
    if (pulled && !pulled[a->slot]) {
        HStatus pulledOk = scene->pullArrayIntoBlock(*this, a);
        if (!pulledOk) {
            setStatus(st, pulledOk);
            return HArrayDataHandle();
        }
    }
    touched[a->slot] = 1;
    setStatus(st, HStatus::statusSuccess);
    return HArrayDataHandle(this, a, &values->arrays[a->arrayIndex]);
}

// Marks the attribute and, recursively, every child: setClean on translate marks translate,
// translateX, translateY and translateZ.
HStatus DataBlock::markClean(const Attribute* a)
{
    clean[a->slot] = 1;
    for (auto& c : a->children) markClean(c.get());
    return HStatus::statusSuccess;
}

// Clean if the attribute or any ancestor inside this type is marked, so after setClean on
// translate, isClean on translateX is true.
bool DataBlock::isClean(const Attribute* a) const
{
    for (const Attribute* x = a; x && type->contains(x); x = x->parent)
        if (clean[x->slot]) return true;
    return false;
}

}  // namespace hevra::scene

// ---------------------------------------------------------------------------
// HDataBlock

HDataBlock::HDataBlock(hevra::scene::DataBlock* impl)
    : m_impl(impl), m_view(impl), m_bytes(impl->bytes), m_clean(impl->clean), m_inlineOffsets(impl->inlineOffsets)
{
    // The inline fast path is used only when the type has inline offsets and no failure hook is
    // armed; with hooks armed every call goes through the slow checks, where shouldFail can fail
    // it.
    impl->fast = impl->inlineOffsets && !hevra::hooks::detail::g_armed.load(std::memory_order_relaxed);
    m_inlineType = impl->fast ? static_cast<const void*>(impl->type) : static_cast<const void*>(this);
}

// Each entry point passes its own call name so failure hooks can target it.
HDataHandle HDataBlock::inputValueSlow(const HObject& attribute, HStatus* st)
{
    return m_impl->input(attribute, st, "HDataBlock::inputValue");
}

HDataHandle HDataBlock::inputValue(const HPlug& plug, HStatus* st)
{
    return m_impl->input(plug.attributeObject(), st, "HDataBlock::inputValue");
}

HDataHandle HDataBlock::outputValueSlow(const HObject& attribute, HStatus* st)
{
    return m_impl->output(attribute, st, "HDataBlock::outputValue");
}

HDataHandle HDataBlock::outputValue(const HPlug& plug, HStatus* st)
{
    return m_impl->output(plug.attributeObject(), st, "HDataBlock::outputValue");
}

HArrayDataHandle HDataBlock::inputArrayValue(const HObject& attribute, HStatus* st)
{
    return m_impl->array(attribute, st, "HDataBlock::inputArrayValue");
}

HArrayDataHandle HDataBlock::outputArrayValue(const HObject& attribute, HStatus* st)
{
    return m_impl->array(attribute, st, "HDataBlock::outputArrayValue");
}

// On a failed check the check's status is returned, as markClean is never reached.
HStatus HDataBlock::setCleanSlow(const HObject& attribute)
{
    HStatus st;
    const Attribute* a = m_impl->check(attribute, &st, "HDataBlock::setClean");
    return a ? m_impl->markClean(a) : st;
}

// Success is set only once the check passes; the answer comes from the ancestor walk in
// DataBlock::isClean.
bool HDataBlock::isClean(const HObject& attribute, HStatus* st)
{
    const Attribute* a = m_impl->check(attribute, st, "HDataBlock::isClean");
    if (!a) return false;
    setStatus(st, HStatus::statusSuccess);
    return m_impl->isClean(a);
}

bool HDataBlock::isClean(const HPlug& plug, HStatus* st)
{
    return isClean(plug.attributeObject(), st);
}

// ---------------------------------------------------------------------------
// HDataHandle

namespace {

// Components of a numeric value as doubles (for the scratch values of
// mismatched accessors).
int components(const unsigned char* p, unsigned char kind, double out[4])
{
    // Reads n values of kind k, each `size` bytes apart, into out.
    auto leaf = [&](unsigned char k, int n, int size) {
        for (int i = 0; i < n; ++i) out[i] = readNumber(p + i * size, k);
        return n;
    };
    // A null pointer or a kind not listed yields 0 and leaves out untouched.
    if (!p) return 0;
    switch (kind) {
        case vkBool:
        case vkChar:
        case vkShort:
        case vkInt:
        case vkFloat:
        case vkDouble:
            out[0] = readNumber(p, kind);
            return 1;
        case vkShort2:
            return leaf(vkShort, 2, sizeof(short));
        case vkShort3:
            return leaf(vkShort, 3, sizeof(short));
        case vkInt2:
            return leaf(vkInt, 2, sizeof(int));
        case vkInt3:
            return leaf(vkInt, 3, sizeof(int));
        case vkFloat2:
            return leaf(vkFloat, 2, sizeof(float));
        case vkFloat3:
            return leaf(vkFloat, 3, sizeof(float));
        case vkDouble2:
            return leaf(vkDouble, 2, sizeof(double));
        case vkDouble3:
            return leaf(vkDouble, 3, sizeof(double));
        case vkDouble4:
            return leaf(vkDouble, 4, sizeof(double));
        default:
            return 0;
    }
}

// One value per type per thread: the reference handed back is overwritten by the next mismatched
// access of that type on the same thread.
template <typename T>
T& scratch()
{
    static thread_local T value;
    return value;
}

}  // namespace

// A mismatched scalar accessor sets statusFailure and returns the first component converted: on a
// vkDouble3 holding (1.5, 2, 3), badInt yields 1.
#define HEVRA_BAD_SCALAR(Name, T)                                                    \
    T& HDataHandle::Name(const unsigned char* data, unsigned char kind, HStatus* st) \
    {                                                                                \
        setStatus(st, HStatus::statusFailure);                                       \
        double c[4] = {0, 0, 0, 0};                                                  \
        components(data, kind, c);                                                   \
        T& v = scratch<T>();                                                         \
        v = static_cast<T>(c[0]);                                                    \
        return v;                                                                    \
    }
HEVRA_BAD_SCALAR(badChar, char)
HEVRA_BAD_SCALAR(badShort, short)
HEVRA_BAD_SCALAR(badInt, int)
HEVRA_BAD_SCALAR(badFloat, float)
HEVRA_BAD_SCALAR(badDouble, double)
#undef HEVRA_BAD_SCALAR

bool& HDataHandle::badBool(const unsigned char* data, unsigned char kind, HStatus* st)
{
    // Any non-zero first component reads as true; no data reads as false.
    setStatus(st, HStatus::statusFailure);
    double c[4] = {0, 0, 0, 0};
    components(data, kind, c);
    bool& v = scratch<bool>();
    v = c[0] != 0.0;
    return v;
}

void*& HDataHandle::badAddr(const unsigned char* data, unsigned char kind, HStatus* st)
{
    (void)data;
    (void)kind;
    // No conversion exists for addresses, so the result is always null.
    setStatus(st, HStatus::statusFailure);
    void*& v = scratch<void*>();
    v = nullptr;
    return v;
}

// Components past those the stored kind has stay 0: badDouble3 on a vkFloat2 holding (1, 2) yields
// (1, 2, 0).
#define HEVRA_BAD_ARRAY(Name, T, E, N)                                               \
    T& HDataHandle::Name(const unsigned char* data, unsigned char kind, HStatus* st) \
    {                                                                                \
        setStatus(st, HStatus::statusFailure);                                       \
        double c[4] = {0, 0, 0, 0};                                                  \
        components(data, kind, c);                                                   \
        T& v = scratch<T>();                                                         \
        for (int i = 0; i < N; ++i) v[i] = static_cast<E>(c[i]);                     \
        return v;                                                                    \
    }
HEVRA_BAD_ARRAY(badFloat2, float2, float, 2)
HEVRA_BAD_ARRAY(badFloat3, float3, float, 3)
HEVRA_BAD_ARRAY(badDouble2, double2, double, 2)
HEVRA_BAD_ARRAY(badDouble3, double3, double, 3)
HEVRA_BAD_ARRAY(badDouble4, double4, double, 4)
HEVRA_BAD_ARRAY(badInt2, int2, int, 2)
HEVRA_BAD_ARRAY(badInt3, int3, int, 3)
HEVRA_BAD_ARRAY(badShort2, short2, short, 2)
HEVRA_BAD_ARRAY(badShort3, short3, short, 3)
#undef HEVRA_BAD_ARRAY

HFloatVector& HDataHandle::badFloatVector(const unsigned char* data, unsigned char kind, HStatus* st)
{
    // Takes up to three components; a scalar fills x and leaves y and z at 0.
    setStatus(st, HStatus::statusFailure);
    double c[4] = {0, 0, 0, 0};
    components(data, kind, c);
    HFloatVector& v = scratch<HFloatVector>();
    v = HFloatVector(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
    return v;
}

HVector& HDataHandle::badVector(const unsigned char* data, unsigned char kind, HStatus* st)
{
    setStatus(st, HStatus::statusFailure);
    double c[4] = {0, 0, 0, 0};
    components(data, kind, c);
    HVector& v = scratch<HVector>();
    v = HVector(c[0], c[1], c[2]);
    return v;
}

HFloatMatrix& HDataHandle::badFloatMatrix(const unsigned char* data, unsigned char kind, HStatus* st)
{
    setStatus(st, HStatus::statusFailure);
    HFloatMatrix& v = scratch<HFloatMatrix>();
    // Only a stored double matrix converts; anything else gives a default matrix.
    if (kind == vkMatrix && data)
        v = reinterpret_cast<const HMatrix*>(data)->asFloatMatrix();
    else
        v = HFloatMatrix();
    return v;
}

HMatrix& HDataHandle::badMatrix(const unsigned char* data, unsigned char kind, HStatus* st)
{
    setStatus(st, HStatus::statusFailure);
    HMatrix& v = scratch<HMatrix>();
    // Only a stored float matrix converts; anything else gives a default matrix.
    if (kind == vkFloatMatrix && data)
        v = HMatrix(*reinterpret_cast<const HFloatMatrix*>(data));
    else
        v = HMatrix();
    return v;
}

HObject HDataHandle::attribute() const
{
    // A handle with no attribute or no owner gives a null object.
    if (!m_attr || !m_attr->owner) return HObject();
    return HObject(m_attr->owner->attributeHandle(m_attr->slot));
}

HString& HDataHandle::asString(HStatus* st)
{
    // Only a typed value whose data type is a string gives the stored string; otherwise a
    // per-thread empty scratch string is returned with statusFailure.
    if (m_kind == vkTyped && m_data && m_attr && asAttribute(m_attr)->dataType == HFnData::dataString) {
        setStatus(st, HStatus::statusSuccess);
        return reinterpret_cast<TypedValue*>(m_data)->str;
    }
    setStatus(st, HStatus::statusFailure);
    HString& v = scratch<HString>();
    v = HString();
    return v;
}

HObject HDataHandle::data(HStatus* st) const
{
    // Returns the typed value's data object; numeric handles fail.
    if (m_kind == vkTyped && m_data) {
        setStatus(st, HStatus::statusSuccess);
        return reinterpret_cast<TypedValue*>(m_data)->data;
    }
    setStatus(st, HStatus::statusFailure);
    return HObject();
}

namespace {
template <typename T>
HStatus store(unsigned char* data, unsigned char kind, unsigned char want, const T& value)
{
    // The stored kind must match exactly, with no conversion: set(int) on a vkDouble attribute
    // fails and writes nothing. sizeof(T) bytes are copied, so for the two-element arrays below T
    // is the array and both elements are written.
    if (kind != want || !data) return HStatus::statusFailure;
    std::memcpy(data, &value, sizeof(T));
    return HStatus::statusSuccess;
}
}  // namespace

HStatus HDataHandle::set(bool v)
{
    return store(m_data, m_kind, vkBool, v);
}
HStatus HDataHandle::set(char v)
{
    return store(m_data, m_kind, vkChar, v);
}
HStatus HDataHandle::set(short v)
{
    return store(m_data, m_kind, vkShort, v);
}
HStatus HDataHandle::set(int v)
{
    return store(m_data, m_kind, vkInt, v);
}
HStatus HDataHandle::set(float v)
{
    return store(m_data, m_kind, vkFloat, v);
}
HStatus HDataHandle::set(double v)
{
    return store(m_data, m_kind, vkDouble, v);
}
HStatus HDataHandle::set(const HFloatVector& v)
{
    return store(m_data, m_kind, vkFloat3, v);
}
HStatus HDataHandle::set(const HVector& v)
{
    return store(m_data, m_kind, vkDouble3, v);
}
HStatus HDataHandle::set(const HFloatMatrix& v)
{
    return store(m_data, m_kind, vkFloatMatrix, v);
}
HStatus HDataHandle::set(const HMatrix& v)
{
    return store(m_data, m_kind, vkMatrix, v);
}
HStatus HDataHandle::set2Float(float a, float b)
{
    float v[2] = {a, b};
    return store(m_data, m_kind, vkFloat2, v);
}
HStatus HDataHandle::set3Float(float a, float b, float c)
{
    // Goes through set(HFloatVector), so it needs a vkFloat3 value.
    return set(HFloatVector(a, b, c));
}
HStatus HDataHandle::set2Double(double a, double b)
{
    double v[2] = {a, b};
    return store(m_data, m_kind, vkDouble2, v);
}
HStatus HDataHandle::set3Double(double a, double b, double c)
{
    return set(HVector(a, b, c));
}

HStatus HDataHandle::set(const HString& v)
{
    HStatus st;
    HString& s = asString(&st);
    // Written only when asString found a real string value, never into the scratch string.
    if (st) s = v;
    return st;
}

HStatus HDataHandle::setHObject(const HObject& d)
{
    // Any typed value accepts a data object, whatever its data type.
    if (m_kind != vkTyped || !m_data) return HStatus::statusFailure;
    reinterpret_cast<TypedValue*>(m_data)->data = d;
    return HStatus::statusSuccess;
}

HDataHandle HDataHandle::child(const HObject& attribute, HStatus* st)
{
    if (hevra::hooks::shouldFail("HDataHandle::child")) {
        setStatus(st, HStatus::statusFailure);
        return HDataHandle();
    }
    const Attribute* c = attributeOf(attribute);
    // The child must lie below this handle's attribute and must not be an array itself.
    if (!c || !m_attr || !asAttribute(m_attr)->isAncestorOf(c) || c->array) {
        setStatus(st, HStatus::statusAttributeNotFound);
        return HDataHandle();
    }
    if (c->valueKind == vkTyped) {
        if (c->typedIndex < 0 || !m_block) {
            setStatus(st, HStatus::statusInvalidParameter);
            return HDataHandle();
        }
        setStatus(st, HStatus::statusSuccess);
        DataBlock* block = static_cast<DataBlock*>(m_block);
        // A typed child is marked touched because it can be changed through the handle it returns.
        block->touched[c->slot] = 1;
        return HDataHandle(block, c, m_root, reinterpret_cast<unsigned char*>(&block->values->typed[c->typedIndex]),
                           vkTyped, m_element);
    }
    // A numeric child is found at its offset from this handle's root, so inside an array element
    // it addresses that element's words and keeps the element index.
    if (!m_root || c->offset < 0) {
        setStatus(st, HStatus::statusInvalidParameter);
        return HDataHandle();
    }
    setStatus(st, HStatus::statusSuccess);
    return HDataHandle(m_block, c, m_root, m_root + c->offset, c->valueKind, m_element);
}

HDataHandle HDataHandle::child(const HPlug& plug, HStatus* st)
{
    return child(plug.attributeObject(), st);
}

HStatus HDataHandle::setCleanSlow(hevra::sdk::BlockView* block, const hevra::sdk::AttrLayout* attribute)
{
    if (hevra::hooks::shouldFail("HDataHandle::setClean")) return HStatus::statusFailure;
    // Marks the attribute and its children clean, as DataBlock::markClean does.
    if (!block || !attribute) return HStatus::statusFailure;
    return static_cast<DataBlock*>(block)->markClean(asAttribute(attribute));
}

// ---------------------------------------------------------------------------
// HArrayDataHandle

namespace {
ArrayValue* arrayOf(void* p)
{
    return static_cast<ArrayValue*>(p);
}
}  // namespace

unsigned int HArrayDataHandle::elementCount(HStatus* st) const
{
    if (!m_array) {
        setStatus(st, HStatus::statusFailure);
        return 0;
    }
    setStatus(st, HStatus::statusSuccess);
    // Counts the indices present, which need not be contiguous: indices 0, 3 and 7 give 3.
    return static_cast<unsigned int>(arrayOf(m_array)->indices.size());
}

unsigned int HArrayDataHandle::elementIndex(HStatus* st) const
{
    // Fails once next has moved past the last element.
    if (!m_array || m_position >= arrayOf(m_array)->indices.size()) {
        setStatus(st, HStatus::statusFailure);
        return 0;
    }
    setStatus(st, HStatus::statusSuccess);
    // The logical index at the current position, such as 7 at position 2 of indices 0, 3, 7.
    return static_cast<unsigned int>(arrayOf(m_array)->indices[m_position]);
}

HDataHandle HArrayDataHandle::inputValue(HStatus* st)
{
    if (hevra::hooks::shouldFail("HArrayDataHandle::inputValue")) {
        setStatus(st, HStatus::statusFailure);
        return HDataHandle();
    }
    ArrayValue* arr = arrayOf(m_array);
    if (!arr || !m_attr || m_position >= arr->indices.size()) {
        setStatus(st, HStatus::statusFailure);
        return HDataHandle();
    }
    // Each element takes elementWords words, so position 2 with 4 words per element starts 8 words
    // into the array's storage.
    const ArrayLayout& layout = m_block->type->arrays[m_attr->arrayIndex];
    unsigned char* root = reinterpret_cast<unsigned char*>(arr->words.data() + m_position * layout.elementWords);
    setStatus(st, HStatus::statusSuccess);
    if (m_attr->offset < 0) return HDataHandle(m_block, m_attr, root, nullptr, vkNone, arr->indices[m_position]);
    return HDataHandle(m_block, m_attr, root, root + m_attr->offset, m_attr->valueKind, arr->indices[m_position]);
}

HDataHandle HArrayDataHandle::outputValue(HStatus* st)
{
    // Output goes through the same element storage as input.
    return inputValue(st);
}

HStatus HArrayDataHandle::next()
{
    if (hevra::hooks::shouldFail("HArrayDataHandle::next")) return HStatus::statusFailure;
    ArrayValue* arr = arrayOf(m_array);
    // At the last element next fails and parks the position at the count, so later elementIndex or
    // inputValue calls fail instead of repeating that element.
    if (!arr || m_position + 1 >= arr->indices.size()) {
        if (arr) m_position = static_cast<unsigned int>(arr->indices.size());
        return HStatus::statusFailure;
    }
    ++m_position;
    return HStatus::statusSuccess;
}

HStatus HArrayDataHandle::jumpToElement(unsigned int logicalIndex)
{
    ArrayValue* arr = arrayOf(m_array);
    // Moves by logical index, found through the array's own lookup; an absent index leaves the
    // position unchanged.
    int pos = arr ? arr->find(static_cast<int>(logicalIndex)) : -1;
    if (pos < 0) return HStatus::statusFailure;
    m_position = static_cast<unsigned int>(pos);
    return HStatus::statusSuccess;
}

HStatus HArrayDataHandle::jumpToArrayElement(unsigned int position)
{
    ArrayValue* arr = arrayOf(m_array);
    // Moves by position among the present elements, not by logical index.
    if (!arr || position >= arr->indices.size()) return HStatus::statusFailure;
    m_position = position;
    return HStatus::statusSuccess;
}

HStatus HArrayDataHandle::setClean()
{
    if (!m_block || !m_attr) return HStatus::statusFailure;
    // Marks the whole array attribute and its children clean, not only the current element.
    return m_block->markClean(asAttribute(m_attr));
}
