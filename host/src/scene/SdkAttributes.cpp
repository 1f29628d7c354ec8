// The attribute function sets and the data function sets.
#include "scene/Attribute.h"
#include "scene/DataRecord.h"
#include "scene/Hooks.h"
#include "scene/NodeType.h"

#include <hevra/HFnAttribute.h>
#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnEnumAttribute.h>
#include <hevra/HFnLightDataAttribute.h>
#include <hevra/HFnMatrixAttribute.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnStringArrayData.h>
#include <hevra/HFnStringData.h>
#include <hevra/HFnTypedAttribute.h>

#include <algorithm>

using hevra::hooks::shouldFail;
using namespace hevra::scene;

namespace {

// Writes the status only when the caller passed somewhere to put it.
inline void setStatus(HStatus* st, HStatus v)
{
    if (st) *st = v;
}

// Settings can change until the attribute's node type is complete.
bool editable(const Attribute* a)
{
    // A null attribute is never editable. An attribute not yet owned by a node type always is, and
    // its settings stay editable until the owner is marked finalized.
    return a && !(a->owner && a->owner->finalized);
}

// Makes a new Attribute record, wraps it in an HObject and binds the function set to it. When out
// is given, it also hands back the shared pointer so the caller can fill in the fields of the
// attribute's kind.
HObject makeAttribute(HFnBase& fn, AttrKind kind, HFn::Type api, const HString& longName, const HString& shortName,
                      std::shared_ptr<Attribute>* out)
{
    auto a = std::make_shared<Attribute>(kind, api, longName.str(), shortName.str());
    HObject obj(a);
    fn.setObject(obj);
    if (out) *out = a;
    return obj;
}

// Only an empty long name is refused; the short name may be empty.
bool badName(const HString& longName)
{
    return longName.isEmpty();
}

}  // namespace

// ---------------------------------------------------------------------------
// HFnAttribute

HFnAttribute::HFnAttribute(const HObject& attribute, HStatus* st)
{
    // The constructor's status is whatever setObject returns for the given object.
    setStatus(st, setObject(attribute));
}

Attribute* HFnAttribute::attr() const
{
    // Every getter and setter below treats a null result here as failure.
    return attributeOf(m_object);
}

HString HFnAttribute::name(HStatus* st) const
{
    Attribute* a = attr();
    setStatus(st, a ? HStatus::statusSuccess : HStatus::statusFailure);
    return a ? HString(a->longName) : HString();
}

HString HFnAttribute::shortName(HStatus* st) const
{
    Attribute* a = attr();
    setStatus(st, a ? HStatus::statusSuccess : HStatus::statusFailure);
    return a ? HString(a->shortName) : HString();
}

// Returns a null object with statusFailure for an attribute with no parent. shared_from_this
// requires the parent to be held by a shared pointer, as the records made by makeAttribute are.
HObject HFnAttribute::parent(HStatus* st) const
{
    Attribute* a = attr();
    if (!a || !a->parent) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    setStatus(st, HStatus::statusSuccess);
    return HObject(a->parent->shared_from_this());
}

// Generates one getter and one setter per flag. The getter returns false with statusFailure when
// there is no attribute. The setter first asks the shouldFail hook under the name "HFnAttribute::"
// plus the setter's name, then refuses attributes that are no longer editable.
#define HEVRA_FLAG(Getter, Setter, Field)                                        \
    bool HFnAttribute::Getter(HStatus* st) const                                 \
    {                                                                            \
        Attribute* a = attr();                                                   \
        setStatus(st, a ? HStatus::statusSuccess : HStatus::statusFailure);      \
        return a ? a->Field : false;                                             \
    }                                                                            \
    HStatus HFnAttribute::Setter(bool state)                                     \
    {                                                                            \
        if (shouldFail("HFnAttribute::" #Setter)) return HStatus::statusFailure; \
        Attribute* a = attr();                                                   \
        if (!editable(a)) return HStatus::statusFailure;                         \
        a->Field = state;                                                        \
        return HStatus::statusSuccess;                                           \
    }
HEVRA_FLAG(isStorable, setStorable, storable)
HEVRA_FLAG(isKeyable, setKeyable, keyable)
HEVRA_FLAG(isReadable, setReadable, readable)
HEVRA_FLAG(isWritable, setWritable, writable)
HEVRA_FLAG(isHidden, setHidden, hidden)
HEVRA_FLAG(isUsedAsColor, setUsedAsColor, usedAsColor)
HEVRA_FLAG(isArray, setArray, array)
HEVRA_FLAG(isConnectable, setConnectable, connectable)
#undef HEVRA_FLAG

HFnAttribute::DisconnectBehavior HFnAttribute::disconnectBehavior(HStatus* st) const
{
    Attribute* a = attr();
    setStatus(st, a ? HStatus::statusSuccess : HStatus::statusFailure);
    // With no attribute the getter reports failure and returns disconnectBehavior2.
    return a ? static_cast<DisconnectBehavior>(a->disconnectBehavior) : disconnectBehavior2;
}

HStatus HFnAttribute::setDisconnectBehavior(DisconnectBehavior behavior)
{
    if (shouldFail("HFnAttribute::setDisconnectBehavior")) return HStatus::statusFailure;
    Attribute* a = attr();
    // Only behaviors from disconnectBehavior0 to disconnectBehavior2 are accepted.
    if (!editable(a) || behavior < disconnectBehavior0 || behavior > disconnectBehavior2) return HStatus::statusFailure;
    a->disconnectBehavior = behavior;
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HFnNumericAttribute

HFnNumericAttribute::HFnNumericAttribute(const HObject& attribute, HStatus* st)
{
    setStatus(st, setObject(attribute));
}

HObject HFnNumericAttribute::create(const HString& fullName, const HString& briefName, NumericType unitType,
                                    double defaultValue, HStatus* st)
{
    // Refused kinds are: out-of-range values, every value between numericShort and numericInt, and
    // the two- and three-value int, float and double kinds plus numeric4Double. After a refusal
    // the function set is bound to a null object.
    if (shouldFail("HFnNumericAttribute::create") || badName(fullName) || unitType <= numericInvalid ||
        unitType >= numericLast || (unitType > numericShort && unitType < numericInt) || unitType == numeric2Int ||
        unitType == numeric3Int || unitType == numeric2Float || unitType == numeric3Float ||
        unitType == numeric2Double || unitType == numeric3Double || unitType == numeric4Double) {
        // Multi-value kinds are made as compounds of existing children.
        m_object = HObject();
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    std::shared_ptr<Attribute> a;
    HObject obj = makeAttribute(*this, AttrKind::numeric, HFn::typeNumericAttribute, fullName, briefName, &a);
    a->numericType = unitType;
    // An address attribute's default is always 0, whatever value the caller passed.
    a->defaultValue = unitType == numericAddr ? 0.0 : defaultValue;
    setStatus(st, HStatus::statusSuccess);
    return obj;
}

// Builds a numeric compound from two children, or three when c3 is not null. The children must be
// distinct existing numeric attributes with no parent, no owner type and no address kind. With c3
// null, k[2] is null, so the k[1] != k[2] test still holds.
HObject HFnNumericAttribute::create(const HString& fullName, const HString& briefName, const HObject& c1,
                                    const HObject& c2, const HObject& c3, HStatus* st)
{
    Attribute* k[3] = {attributeOf(c1), attributeOf(c2), c3.isNull() ? nullptr : attributeOf(c3)};
    bool ok = !shouldFail("HFnNumericAttribute::create") && !badName(fullName) && k[0] && k[1] &&
              (c3.isNull() || k[2]) && k[0] != k[1] && k[1] != k[2] && k[0] != k[2];
    int n = c3.isNull() ? 2 : 3;
    for (int i = 0; ok && i < n; ++i)
        ok = k[i]->kind == AttrKind::numeric && !k[i]->parent && !k[i]->owner && k[i]->numericType != numericAddr;
    if (!ok) {
        m_object = HObject();
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    std::shared_ptr<Attribute> a;
    HObject obj = makeAttribute(*this, AttrKind::numericCompound, HFn::typeNumericAttribute, fullName, briefName, &a);
    const HObject* handles[3] = {&c1, &c2, &c3};
    int t = k[0]->numericType;
    bool same = true;
    // Each child is adopted in argument order. The compound's kind is derived only when every
    // child has the first child's type. For example, three floats give numeric3Float and two
    // shorts give numeric2Short. A float and a double, or three addresses, leave numericInvalid.
    for (int i = 0; i < n; ++i) {
        auto child = std::static_pointer_cast<Attribute>(handles[i]->recordPtr());
        child->parent = a.get();
        a->children.push_back(child);
        same = same && child->numericType == t;
    }
    int kind = numericInvalid;
    if (same) {
        if (t == numericFloat)
            kind = n == 2 ? numeric2Float : numeric3Float;
        else if (t == numericDouble)
            kind = n == 2 ? numeric2Double : numeric3Double;
        else if (t == numericInt)
            kind = n == 2 ? numeric2Int : numeric3Int;
        else if (t == numericShort)
            kind = n == 2 ? numeric2Short : numeric3Short;
    }
    a->numericType = kind;
    setStatus(st, HStatus::statusSuccess);
    return obj;
}

namespace {
// Makes three float children named after the compound plus one suffix letter each, with the letter
// lowercased for the short name. For example, "color", "c" and "RGB" give colorR/cr, colorG/cg and
// colorB/cb. The first child that fails ends the call with its status, and children already made
// are left unattached.
HObject createTriple(HFnNumericAttribute& fn, const HString& fullName, const HString& briefName, const char* suffix,
                     bool colour, HStatus* st)
{
    HFnNumericAttribute childFn;
    HObject kids[3];
    for (int i = 0; i < 3; ++i) {
        HStatus s;
        kids[i] =
            childFn.create(fullName + HString(std::string(1, suffix[i])).asChar(),
                           briefName + HString(std::string(1, static_cast<char>(std::tolower(suffix[i])))).asChar(),
                           HNumericTypes::numericFloat, 0.0, &s);
        if (!s) {
            setStatus(st, s);
            return HObject();
        }
    }
    // fn is now bound to the new compound, so setUsedAsColor marks the compound and not a child;
    // its status is not passed on.
    HObject obj = fn.create(fullName, briefName, kids[0], kids[1], kids[2], st);
    if (!obj.isNull() && colour) fn.setUsedAsColor(true);
    return obj;
}
}  // namespace

HObject HFnNumericAttribute::createColor(const HString& fullName, const HString& briefName, HStatus* st)
{
    return createTriple(*this, fullName, briefName, "RGB", true, st);
}

HObject HFnNumericAttribute::createPoint(const HString& fullName, const HString& briefName, HStatus* st)
{
    return createTriple(*this, fullName, briefName, "XYZ", false, st);
}

// Address attributes skip numeric create's type checks; their default is not set here.
HObject HFnNumericAttribute::createAddr(const HString& fullName, const HString& briefName, HStatus* st)
{
    if (shouldFail("HFnNumericAttribute::createAddr") || badName(fullName)) {
        m_object = HObject();
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    std::shared_ptr<Attribute> a;
    HObject obj = makeAttribute(*this, AttrKind::numeric, HFn::typeNumericAttribute, fullName, briefName, &a);
    a->numericType = numericAddr;
    setStatus(st, HStatus::statusSuccess);
    return obj;
}

HNumericTypes::NumericType HFnNumericAttribute::unitType(HStatus* st) const
{
    Attribute* a = attr();
    setStatus(st, a ? HStatus::statusSuccess : HStatus::statusFailure);
    return a ? static_cast<NumericType>(a->numericType) : numericInvalid;
}

// Returns the child at index of a compound, or a null object with failure when index is past the
// last child.
HObject HFnNumericAttribute::child(unsigned int index, HStatus* st) const
{
    Attribute* a = attr();
    if (!a || index >= a->children.size()) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    setStatus(st, HStatus::statusSuccess);
    return HObject(a->children[index]);
}

// A count of 1 sets the default of a single numeric attribute that is not an address. Counts of 2
// or 3 need a numeric compound with exactly that many children and set each child's default. For
// example, setDefault(1.0, 2.0, 3.0) on a three-child compound gives the children 1, 2 and 3, but
// fails on a two-child one.
HStatus HFnNumericAttribute::setDefaults(const double* values, unsigned int count, const char* call)
{
    if (shouldFail(call)) return HStatus::statusFailure;
    Attribute* a = attr();
    if (!editable(a)) return HStatus::statusFailure;
    if (count == 1) {
        if (a->kind != AttrKind::numeric || a->numericType == numericAddr) return HStatus::statusFailure;
        a->defaultValue = values[0];
        return HStatus::statusSuccess;
    }
    if (a->kind != AttrKind::numericCompound || a->children.size() != count) return HStatus::statusFailure;
    // The compound's default is its children's defaults: the last call wins.
    for (unsigned int i = 0; i < count; ++i) a->children[i]->defaultValue = values[i];
    return HStatus::statusSuccess;
}

// Every overload widens its values to doubles and passes them to setDefaults under one hook name,
// so a single shouldFail entry covers all of them.
HStatus HFnNumericAttribute::setDefault(bool v)
{
    double d = v ? 1.0 : 0.0;
    return setDefaults(&d, 1, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(int v)
{
    double d = v;
    return setDefaults(&d, 1, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(float v)
{
    double d = v;
    return setDefaults(&d, 1, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(double v)
{
    return setDefaults(&v, 1, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(int a, int b)
{
    double d[2] = {double(a), double(b)};
    return setDefaults(d, 2, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(float a, float b)
{
    double d[2] = {a, b};
    return setDefaults(d, 2, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(double a, double b)
{
    double d[2] = {a, b};
    return setDefaults(d, 2, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(int a, int b, int c)
{
    double d[3] = {double(a), double(b), double(c)};
    return setDefaults(d, 3, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(float a, float b, float c)
{
    double d[3] = {a, b, c};
    return setDefaults(d, 3, "HFnNumericAttribute::setDefault");
}
HStatus HFnNumericAttribute::setDefault(double a, double b, double c)
{
    double d[3] = {a, b, c};
    return setDefaults(d, 3, "HFnNumericAttribute::setDefault");
}

// The single-value getters accept only plain numeric attributes; compounds and enums fail. The
// bool form gives true for any nonzero default.
HStatus HFnNumericAttribute::getDefault(bool& v) const
{
    Attribute* a = attr();
    if (!a || a->kind != AttrKind::numeric) return HStatus::statusFailure;
    v = a->defaultValue != 0.0;
    return HStatus::statusSuccess;
}
HStatus HFnNumericAttribute::getDefault(int& v) const
{
    Attribute* a = attr();
    if (!a || a->kind != AttrKind::numeric) return HStatus::statusFailure;
    // The conversion truncates toward zero, so a default of 2.7 reads as 2 and -2.7 as -2.
    v = static_cast<int>(a->defaultValue);
    return HStatus::statusSuccess;
}
HStatus HFnNumericAttribute::getDefault(float& v) const
{
    Attribute* a = attr();
    if (!a || a->kind != AttrKind::numeric) return HStatus::statusFailure;
    v = static_cast<float>(a->defaultValue);
    return HStatus::statusSuccess;
}
HStatus HFnNumericAttribute::getDefault(double& v) const
{
    Attribute* a = attr();
    if (!a || a->kind != AttrKind::numeric) return HStatus::statusFailure;
    v = a->defaultValue;
    return HStatus::statusSuccess;
}
// Needs a numeric compound with at least two children; z reads 0 when there are only two.
HStatus HFnNumericAttribute::getDefault(double& x, double& y, double& z) const
{
    Attribute* a = attr();
    if (!a || a->kind != AttrKind::numericCompound || a->children.size() < 2) return HStatus::statusFailure;
    x = a->children[0]->defaultValue;
    y = a->children[1]->defaultValue;
    z = a->children.size() > 2 ? a->children[2]->defaultValue : 0.0;
    return HStatus::statusSuccess;
}
// The outputs are written even on failure, and then hold 0, because the double form leaves a, b
// and c untouched when it fails.
HStatus HFnNumericAttribute::getDefault(float& x, float& y, float& z) const
{
    double a = 0, b = 0, c = 0;
    HStatus st = getDefault(a, b, c);
    x = static_cast<float>(a);
    y = static_cast<float>(b);
    z = static_cast<float>(c);
    return st;
}

// Generates a setter, a has-test and a getter for each limit. The setter sets the flag and the
// value, and only on a plain numeric attribute that is still editable. The getter fails until the
// flag has been set.
#define HEVRA_RANGE(Setter, Has, Getter, Flag, Field)                                    \
    HStatus HFnNumericAttribute::Setter(double value)                                    \
    {                                                                                    \
        if (shouldFail("HFnNumericAttribute::" #Setter)) return HStatus::statusFailure;  \
        Attribute* a = attr();                                                           \
        if (!editable(a) || a->kind != AttrKind::numeric) return HStatus::statusFailure; \
        a->Flag = true;                                                                  \
        a->Field = value;                                                                \
        return HStatus::statusSuccess;                                                   \
    }                                                                                    \
    bool HFnNumericAttribute::Has(HStatus* st) const                                     \
    {                                                                                    \
        Attribute* a = attr();                                                           \
        setStatus(st, a ? HStatus::statusSuccess : HStatus::statusFailure);              \
        return a && a->Flag;                                                             \
    }                                                                                    \
    HStatus HFnNumericAttribute::Getter(double& value) const                             \
    {                                                                                    \
        Attribute* a = attr();                                                           \
        if (!a || !a->Flag) return HStatus::statusFailure;                               \
        value = a->Field;                                                                \
        return HStatus::statusSuccess;                                                   \
    }
HEVRA_RANGE(setMin, hasMin, getMin, hasMin, minValue)
HEVRA_RANGE(setMax, hasMax, getMax, hasMax, maxValue)
HEVRA_RANGE(setSoftMin, hasSoftMin, getSoftMin, hasSoftMin, softMinValue)
HEVRA_RANGE(setSoftMax, hasSoftMax, getSoftMax, hasSoftMax, softMaxValue)
#undef HEVRA_RANGE

// ---------------------------------------------------------------------------
// HFnEnumAttribute

HFnEnumAttribute::HFnEnumAttribute(const HObject& attribute, HStatus* st)
{
    setStatus(st, setObject(attribute));
}

// An enumeration is stored with the numericShort type and its default as a double.
HObject HFnEnumAttribute::create(const HString& fullName, const HString& briefName, short defaultValue, HStatus* st)
{
    if (shouldFail("HFnEnumAttribute::create") || badName(fullName)) {
        m_object = HObject();
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    std::shared_ptr<Attribute> a;
    HObject obj = makeAttribute(*this, AttrKind::enumeration, HFn::typeEnumAttribute, fullName, briefName, &a);
    a->numericType = HNumericTypes::numericShort;
    a->defaultValue = defaultValue;
    setStatus(st, HStatus::statusSuccess);
    return obj;
}

// Both field names and values must be unique, and an empty name is refused. For example, with
// ("low", 0) present, adding ("high", 0) fails on the repeated value.
HStatus HFnEnumAttribute::addField(const HString& fieldName, short value)
{
    if (shouldFail("HFnEnumAttribute::addField")) return HStatus::statusFailure;
    Attribute* a = attr();
    if (!editable(a) || fieldName.isEmpty()) return HStatus::statusFailure;
    for (auto& f : a->fields)
        if (f.first == fieldName.str() || f.second == value) return HStatus::statusFailure;
    a->fields.emplace_back(fieldName.str(), value);
    return HStatus::statusSuccess;
}

// Returns the name of the first field whose value matches, or an empty string with failure.
HString HFnEnumAttribute::fieldName(short value, HStatus* st) const
{
    Attribute* a = attr();
    if (a)
        for (auto& f : a->fields)
            if (f.second == value) {
                setStatus(st, HStatus::statusSuccess);
                return HString(f.first);
            }
    setStatus(st, HStatus::statusFailure);
    return HString();
}

// Returns 0 with statusFailure for an unknown name. 0 can also be a real field value, so callers
// must check the status.
short HFnEnumAttribute::fieldIndex(const HString& fieldName, HStatus* st) const
{
    Attribute* a = attr();
    if (a)
        for (auto& f : a->fields)
            if (f.first == fieldName.str()) {
                setStatus(st, HStatus::statusSuccess);
                return f.second;
            }
    setStatus(st, HStatus::statusFailure);
    return 0;
}

// The default is stored as given, whether or not a field has that value.
HStatus HFnEnumAttribute::setDefault(short value)
{
    if (shouldFail("HFnEnumAttribute::setDefault")) return HStatus::statusFailure;
    Attribute* a = attr();
    if (!editable(a)) return HStatus::statusFailure;
    a->defaultValue = value;
    return HStatus::statusSuccess;
}

HStatus HFnEnumAttribute::getDefault(short& value) const
{
    Attribute* a = attr();
    if (!a) return HStatus::statusFailure;
    value = static_cast<short>(a->defaultValue);
    return HStatus::statusSuccess;
}

// The minimum comes from the field values, not the default. For example, fields with values 3, -1
// and 5 give -1. An enum with no fields fails.
HStatus HFnEnumAttribute::getMin(short& value) const
{
    Attribute* a = attr();
    if (!a || a->fields.empty()) return HStatus::statusFailure;
    value = std::min_element(a->fields.begin(), a->fields.end(), [](auto& x, auto& y) {
                return x.second < y.second;
            })->second;
    return HStatus::statusSuccess;
}

HStatus HFnEnumAttribute::getMax(short& value) const
{
    Attribute* a = attr();
    if (!a || a->fields.empty()) return HStatus::statusFailure;
    value = std::max_element(a->fields.begin(), a->fields.end(), [](auto& x, auto& y) {
                return x.second < y.second;
            })->second;
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HFnMatrixAttribute

HFnMatrixAttribute::HFnMatrixAttribute(const HObject& attribute, HStatus* st)
{
    setStatus(st, setObject(attribute));
}

HStatus HFnMatrixAttribute::setObject(const HObject& object)
{
    return HFnAttribute::setObject(object);
}

HObject HFnMatrixAttribute::create(const HString& fullName, const HString& briefName, MatrixType matrixType,
                                   HStatus* st)
{
    // Only double and float matrices are accepted. The float kind gets its own API type and the
    // floatMatrix flag.
    if (shouldFail("HFnMatrixAttribute::create") || badName(fullName) ||
        (matrixType != matrixDouble && matrixType != matrixFloat)) {
        m_object = HObject();
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    std::shared_ptr<Attribute> a;
    HObject obj = makeAttribute(*this, AttrKind::matrix,
                                matrixType == matrixFloat ? HFn::typeFloatMatrixAttribute : HFn::typeMatrixAttribute,
                                fullName, briefName, &a);
    a->floatMatrix = matrixType == matrixFloat;
    setStatus(st, HStatus::statusSuccess);
    return obj;
}

HStatus HFnMatrixAttribute::setDefault(const HMatrix& value)
{
    if (shouldFail("HFnMatrixAttribute::setDefault")) return HStatus::statusFailure;
    Attribute* a = attr();
    if (!editable(a)) return HStatus::statusFailure;
    a->defaultMatrix = value;
    return HStatus::statusSuccess;
}

HStatus HFnMatrixAttribute::setDefault(const HFloatMatrix& value)
{
    // A float matrix default is widened and stored as an HMatrix; the float getter narrows it back
    // with asFloatMatrix.
    return setDefault(HMatrix(value));
}

HStatus HFnMatrixAttribute::getDefault(HMatrix& value) const
{
    Attribute* a = attr();
    if (!a) return HStatus::statusFailure;
    value = a->defaultMatrix;
    return HStatus::statusSuccess;
}

HStatus HFnMatrixAttribute::getDefault(HFloatMatrix& value) const
{
    Attribute* a = attr();
    if (!a) return HStatus::statusFailure;
    value = a->defaultMatrix.asFloatMatrix();
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HFnTypedAttribute

HFnTypedAttribute::HFnTypedAttribute(const HObject& attribute, HStatus* st)
{
    setStatus(st, setObject(attribute));
}

HObject HFnTypedAttribute::create(const HString& fullName, const HString& briefName, HFnData::Type dataType,
                                  const HObject& defaultData, HStatus* st)
{
    // The data type must lie strictly between dataInvalid and dataLast. The default data object is
    // stored as given, without a check against that type.
    if (shouldFail("HFnTypedAttribute::create") || badName(fullName) || dataType <= HFnData::dataInvalid ||
        dataType >= HFnData::dataLast) {
        m_object = HObject();
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    std::shared_ptr<Attribute> a;
    HObject obj = makeAttribute(*this, AttrKind::typed, HFn::typeTypedAttribute, fullName, briefName, &a);
    a->dataType = dataType;
    a->defaultData = defaultData;
    setStatus(st, HStatus::statusSuccess);
    return obj;
}

HFnData::Type HFnTypedAttribute::attrType(HStatus* st) const
{
    Attribute* a = attr();
    setStatus(st, a ? HStatus::statusSuccess : HStatus::statusFailure);
    return a ? static_cast<HFnData::Type>(a->dataType) : HFnData::dataInvalid;
}

HStatus HFnTypedAttribute::setDefault(const HObject& defaultData)
{
    if (shouldFail("HFnTypedAttribute::setDefault")) return HStatus::statusFailure;
    Attribute* a = attr();
    if (!editable(a)) return HStatus::statusFailure;
    a->defaultData = defaultData;
    return HStatus::statusSuccess;
}

HStatus HFnTypedAttribute::getDefault(HObject& defaultData) const
{
    Attribute* a = attr();
    if (!a) return HStatus::statusFailure;
    defaultData = a->defaultData;
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HFnCompoundAttribute, HFnLightDataAttribute

HFnCompoundAttribute::HFnCompoundAttribute(const HObject& attribute, HStatus* st)
{
    setStatus(st, setObject(attribute));
}

HObject HFnCompoundAttribute::create(const HString& fullName, const HString& briefName, HStatus* st)
{
    if (shouldFail("HFnCompoundAttribute::create") || badName(fullName)) {
        m_object = HObject();
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    // A plain compound has no fields of its own kind to set, so the shared pointer is not asked
    // for.
    HObject obj = makeAttribute(*this, AttrKind::compound, HFn::typeCompoundAttribute, fullName, briefName, nullptr);
    setStatus(st, HStatus::statusSuccess);
    return obj;
}

// The parent must be a compound-kind attribute and neither attribute may be owned by a node type.
// The child must have no parent and must be neither the compound itself nor one of its ancestors,
// so no cycle can form. Neither the child's long name nor its non-empty short name may match an
// existing child.
HStatus HFnCompoundAttribute::addChild(const HObject& child)
{
    if (shouldFail("HFnCompoundAttribute::addChild")) return HStatus::statusFailure;
    Attribute* a = attr();
    Attribute* c = attributeOf(child);
    if (!a || !c || a->owner || c->owner || c->parent || c == a || c->isAncestorOf(a) || a->kind != AttrKind::compound)
        return HStatus::statusFailure;
    for (auto& k : a->children)
        if (k->named(c->longName) || (!c->shortName.empty() && k->named(c->shortName))) return HStatus::statusFailure;
    c->parent = a;
    a->children.push_back(std::static_pointer_cast<Attribute>(child.recordPtr()));
    return HStatus::statusSuccess;
}

// Only a child of this compound can be removed, and only while the compound has no owner type. The
// child is then free to be added elsewhere.
HStatus HFnCompoundAttribute::removeChild(const HObject& child)
{
    if (shouldFail("HFnCompoundAttribute::removeChild")) return HStatus::statusFailure;
    Attribute* a = attr();
    Attribute* c = attributeOf(child);
    if (!a || !c || a->owner || c->parent != a) return HStatus::statusFailure;
    a->children.erase(std::remove_if(a->children.begin(), a->children.end(), [&](auto& k) { return k.get() == c; }),
                      a->children.end());
    c->parent = nullptr;
    return HStatus::statusSuccess;
}

// Reports 0 with failure when there is no attribute.
unsigned int HFnCompoundAttribute::numChildren(HStatus* st) const
{
    Attribute* a = attr();
    setStatus(st, a ? HStatus::statusSuccess : HStatus::statusFailure);
    return a ? static_cast<unsigned int>(a->children.size()) : 0;
}

HObject HFnCompoundAttribute::child(unsigned int index, HStatus* st) const
{
    Attribute* a = attr();
    if (!a || index >= a->children.size()) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    setStatus(st, HStatus::statusSuccess);
    return HObject(a->children[index]);
}

HFnLightDataAttribute::HFnLightDataAttribute(const HObject& attribute, HStatus* st)
{
    setStatus(st, setObject(attribute));
}

// Needs eight distinct existing attributes with no parent and no owner. Of the shapes, only these
// are checked: direction and intensity must have three leaves each, and blindData must be an
// address attribute.
HObject HFnLightDataAttribute::create(const HString& fullName, const HString& briefName, const HObject& direction,
                                      const HObject& intensity, const HObject& ambient, const HObject& diffuse,
                                      const HObject& specular, const HObject& shadowFraction,
                                      const HObject& preShadowIntensity, const HObject& blindData, HStatus* st)
{
    const HObject* kids[8] = {&direction,      &intensity,          &ambient,  &diffuse, &specular,
                              &shadowFraction, &preShadowIntensity, &blindData};
    bool ok = !shouldFail("HFnLightDataAttribute::create") && !badName(fullName);
    for (int i = 0; ok && i < 8; ++i) {
        Attribute* c = attributeOf(*kids[i]);
        ok = c && !c->parent && !c->owner;
        // Each child is compared with every earlier one, so passing the same attribute twice
        // fails.
        for (int j = 0; ok && j < i; ++j) ok = *kids[j] != *kids[i];
    }
    if (ok) {
        // Shapes: two triples, three flags, two floats, an address.
        auto leafs = [](const HObject& o) {
            std::vector<const Attribute*> l;
            attributeOf(o)->leaves(l);
            return l;
        };
        ok = leafs(direction).size() == 3 && leafs(intensity).size() == 3 &&
             attributeOf(blindData)->numericType == HNumericTypes::numericAddr;
    }
    if (!ok) {
        m_object = HObject();
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    std::shared_ptr<Attribute> a;
    HObject obj = makeAttribute(*this, AttrKind::compound, HFn::typeLightDataAttribute, fullName, briefName, &a);
    // Children are adopted in argument order, and setDefault depends on that order: 0 is
    // direction, 1 is intensity, 2 to 4 are the three flags, 5 is shadowFraction, 6 is
    // preShadowIntensity and 7 is blindData.
    for (const HObject* k : kids) {
        auto child = std::static_pointer_cast<Attribute>(k->recordPtr());
        child->parent = a.get();
        a->children.push_back(child);
    }
    setStatus(st, HStatus::statusSuccess);
    return obj;
}

HStatus HFnLightDataAttribute::setDefault(float dx, float dy, float dz, float ir, float ig, float ib, bool ambient,
                                          bool diffuse, bool specular, float shadowFraction, float preShadowIntensity,
                                          void* blindData)
{
    (void)blindData;  // the blind data default is always null
    if (shouldFail("HFnLightDataAttribute::setDefault")) return HStatus::statusFailure;
    Attribute* a = attr();
    // Only an attribute made by the light-data create, with all eight children, accepts these
    // defaults.
    if (!editable(a) || a->api != HFn::typeLightDataAttribute || a->children.size() != 8) return HStatus::statusFailure;
    // Writes x, y and z into the first three leaves of a child in order; a child with fewer leaves
    // takes only as many values as it has.
    auto set3 = [](Attribute* c, float x, float y, float z) {
        std::vector<const Attribute*> l;
        c->leaves(l);
        const float v[3] = {x, y, z};
        for (size_t i = 0; i < l.size() && i < 3; ++i) const_cast<Attribute*>(l[i])->defaultValue = v[i];
    };
    set3(a->children[0].get(), dx, dy, dz);
    set3(a->children[1].get(), ir, ig, ib);
    // The flags are stored as numeric defaults, 1.0 for true and 0.0 for false.
    a->children[2]->defaultValue = ambient ? 1.0 : 0.0;
    a->children[3]->defaultValue = diffuse ? 1.0 : 0.0;
    a->children[4]->defaultValue = specular ? 1.0 : 0.0;
    a->children[5]->defaultValue = shadowFraction;
    a->children[6]->defaultValue = preShadowIntensity;
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Data function sets

namespace {

// The string and string-array data sets differ only in the kind of data
// they make and the member of the data record that holds the value.
template <typename T>
HObject createData(HObject& object, HFn::Type kind, T DataRecord::*member, const T& value, const char* call,
                   HStatus* st)
{
    // A failing hook returns a null object and leaves the function set's current object unchanged.
    if (shouldFail(call)) {
        setStatus(st, HStatus::statusFailure);
        return HObject();
    }
    // A new data record of the given kind gets the value in the chosen member. The function set is
    // rebound to it, and the same object is returned.
    auto d = std::make_shared<DataRecord>(kind);
    (*d).*member = value;
    object = HObject(d);
    setStatus(st, HStatus::statusSuccess);
    return object;
}

template <typename T>
T dataValue(const HObject& object, T DataRecord::*member, HStatus* st)
{
    // When the object holds no data record, the result is a default-constructed value with
    // statusFailure.
    DataRecord* d = dataOf(object);
    setStatus(st, d ? HStatus::statusSuccess : HStatus::statusFailure);
    return d ? (*d).*member : T();
}

template <typename T>
HStatus setData(const HObject& object, T DataRecord::*member, const T& value, const char* call)
{
    if (shouldFail(call)) return HStatus::statusFailure;
    // Changes the value in place in the record the function set is bound to.
    DataRecord* d = dataOf(object);
    if (!d) return HStatus::statusFailure;
    (*d).*member = value;
    return HStatus::statusSuccess;
}

}  // namespace

HFnStringData::HFnStringData(const HObject& data, HStatus* st)
{
    setStatus(st, setObject(data));
}

HObject HFnStringData::create(const HString& value, HStatus* st)
{
    // The string value is kept in the record's str member.
    return createData(m_object, HFn::typeStringData, &DataRecord::str, value, "HFnStringData::create", st);
}

HString HFnStringData::string(HStatus* st) const
{
    return dataValue(m_object, &DataRecord::str, st);
}

HStatus HFnStringData::set(const HString& value)
{
    return setData(m_object, &DataRecord::str, value, "HFnStringData::set");
}

HFnStringArrayData::HFnStringArrayData(const HObject& data, HStatus* st)
{
    setStatus(st, setObject(data));
}

HObject HFnStringArrayData::create(const HStringArray& value, HStatus* st)
{
    // The string array is kept in the record's strings member.
    return createData(m_object, HFn::typeStringArrayData, &DataRecord::strings, value, "HFnStringArrayData::create",
                      st);
}

HStringArray HFnStringArrayData::array(HStatus* st) const
{
    return dataValue(m_object, &DataRecord::strings, st);
}

HStatus HFnStringArrayData::set(const HStringArray& value)
{
    return setData(m_object, &DataRecord::strings, value, "HFnStringArrayData::set");
}
