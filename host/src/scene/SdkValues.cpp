// Value types of the SDK: HStatus, HString, the math types, HObject, HFn, HFnBase.
#include "scene/Attribute.h"
#include "scene/ObjectRecord.h"
#include "base/text.h"

#include <hevra/HArrays.h>
#include <hevra/HFnBase.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>

// ---------------------------------------------------------------------------
// HStatus

HString HStatus::errorString() const
{
    // Codes outside this list fall through to "unknown status".
    switch (m_code) {
        case statusSuccess:
            return "success";
        case statusFailure:
            return "failure";
        case statusInsufficientMemory:
            return "insufficient memory";
        case statusAttributeNotFound:
            return "attribute not found";
        case statusInvalidParameter:
            return "invalid parameter";
        case statusUnknownParameter:
            return "unknown parameter";
        case statusNotImplemented:
            return "not implemented";
        case statusNotFound:
            return "not found";
    }
    return "unknown status";
}

void HStatus::perror(const char* text) const
{
    // A null text prints an empty prefix. stderr is flushed so that the message appears at once.
    std::fprintf(stderr, "%s: %s\n", text ? text : "", errorString().asChar());
    std::fflush(stderr);
}

void HStatus::perror(const HString& text) const
{
    perror(text.asChar());
}

// ---------------------------------------------------------------------------
// HString

HString& HString::set(double value)
{
    // Replaces the current text, unlike the operator+= overloads, which append.
    m_s = hevra::text::formatDouble(value);
    return *this;
}

HString& HString::operator+=(int value)
{
    m_s += hevra::text::formatInt(value);
    return *this;
}
HString& HString::operator+=(unsigned int value)
{
    m_s += hevra::text::formatInt(value);
    return *this;
}
HString& HString::operator+=(long value)
{
    m_s += hevra::text::formatInt(value);
    return *this;
}
HString& HString::operator+=(unsigned long value)
{
    // Values above the largest long long would wrap in the cast, so they go through std::to_string
    // instead.
    m_s +=
        value > 9223372036854775807ull ? std::to_string(value) : hevra::text::formatInt(static_cast<long long>(value));
    return *this;
}
HString& HString::operator+=(long long value)
{
    m_s += hevra::text::formatInt(value);
    return *this;
}
HString& HString::operator+=(double value)
{
    m_s += hevra::text::formatDouble(value);
    return *this;
}

// end is inclusive and clamped to the last character. "hello".substring(1, 3) is "ell" and
// substring(2, 99) is "llo"; a start after end gives an empty string.
HString HString::substring(int start, int end) const
{
    if (start < 0) start = 0;
    if (end >= static_cast<int>(m_s.size())) end = static_cast<int>(m_s.size()) - 1;
    if (start > end) return HString();
    return HString(m_s.substr(start, end - start + 1));
}

// Returns -1 when the character is absent; rindex below does the same for the last occurrence.
int HString::index(char c) const
{
    size_t p = m_s.find(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int HString::rindex(char c) const
{
    size_t p = m_s.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Returns the first position of the whole text, or -1 when absent. An empty text matches at 0, as
// std::string::find does.
int HString::indexW(const HString& text) const
{
    size_t p = m_s.find(text.m_s);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Empty pieces are dropped, so splitting "a,,b," on ',' gives just "a" and "b". It always reports
// success.
HStatus HString::split(char c, HStringArray& pieces) const
{
    pieces.clear();
    std::string cur;
    for (char ch : m_s) {
        if (ch == c) {
            if (!cur.empty()) pieces.append(HString(cur));
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) pieces.append(HString(cur));
    return HStatus::statusSuccess;
}

HString HString::toLowerCase() const
{
    std::string s = m_s;
    // The cast to unsigned char keeps bytes above 127 valid input for tolower; toUpperCase does
    // the same.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return HString(s);
}

HString HString::toUpperCase() const
{
    std::string s = m_s;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return HString(s);
}

// True only for text that parses as an integer and fits the 32-bit int range.
bool HString::isInt() const
{
    double v;
    bool integer = false;
    long long i;
    return hevra::text::parseNumber(m_s, v, integer, i) && integer && i >= -2147483648LL && i <= 2147483647LL;
}

bool HString::isDouble() const
{
    double v;
    bool integer;
    long long i;
    return hevra::text::parseNumber(m_s, v, integer, i);
}

// st reports an invalid parameter for text that does not parse or that parses to NaN (v != v holds
// only for NaN), and 0 is returned then. Integers are clamped to the int range. Other values are
// clamped and then truncated toward zero, so 2.9 gives 2 and -2.9 gives -2.
int HString::asInt(HStatus* st) const
{
    double v = 0;
    bool integer = false;
    long long i = 0;
    bool ok = hevra::text::parseNumber(m_s, v, integer, i);
    if (st) *st = ok && v == v ? HStatus::statusSuccess : HStatus::statusInvalidParameter;
    if (!ok || v != v) return 0;
    if (integer) return i > 2147483647LL ? 2147483647 : (i < -2147483648LL ? -2147483647 - 1 : static_cast<int>(i));
    return v >= 2147483647.0 ? 2147483647 : (v <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(v));
}

// Text that does not parse gives 0.0 and an invalid parameter status.
double HString::asDouble(HStatus* st) const
{
    double v = 0;
    bool integer;
    long long i;
    bool ok = hevra::text::parseNumber(m_s, v, integer, i);
    if (st) *st = ok ? HStatus::statusSuccess : HStatus::statusInvalidParameter;
    return ok ? v : 0.0;
}

// Each operator copies the left side and appends the right, so neither operand changes.
HString operator+(const HString& a, const HString& b)
{
    HString r(a);
    r += b;
    return r;
}
HString operator+(const HString& a, const char* b)
{
    HString r(a);
    r += b;
    return r;
}
HString operator+(const char* a, const HString& b)
{
    HString r(a);
    r += b;
    return r;
}
std::ostream& operator<<(std::ostream& out, const HString& s)
{
    return out << s.str();
}

// ---------------------------------------------------------------------------
// HObject, HFn, HFnBase

const HObject HObject::kNullObj;

// Attribute records also get a typed pointer cached in m_layout; records of other kinds leave it
// as it is.
HObject::HObject(std::shared_ptr<hevra::scene::ObjectRecord> record) : m_rec(std::move(record))
{
    if (m_rec && m_rec->recordKind == hevra::scene::RecordKind::attribute)
        m_layout = static_cast<const hevra::scene::Attribute*>(m_rec.get());
}

// A record that still exists but is dead counts as null, so handles to deleted objects report
// typeNone.
bool HObject::isNull() const
{
    return !m_rec || m_rec->isDead();
}

HFn::Type HObject::apiType() const
{
    return isNull() ? HFn::typeNone : m_rec->apiType();
}

const char* HObject::apiTypeStr() const
{
    return HFn::typeName(apiType());
}

// Walks from the object's type up through parentType. A Phong object answers true for typePhong,
// typeLambert, typeDependencyNode, typeNamedObject and typeBase.
bool HObject::hasFn(HFn::Type type) const
{
    for (HFn::Type t = apiType(); t != HFn::typeNone; t = HFn::parentType(t))
        if (t == type) return true;
    return false;
}

// Defines the inheritance chain that hasFn and hasObj walk; any type not listed is treated as a
// direct child of typeBase.
HFn::Type HFn::parentType(Type t)
{
    switch (t) {
        case typeNone:
        case typeBase:
            return typeNone;
        case typeNamedObject:
            return typeBase;
        case typeDependencyNode:
            return typeNamedObject;
        case typeDagNode:
            return typeDependencyNode;
        case typeTransform:
            return typeDagNode;
        case typeJoint:
            return typeTransform;
        case typeCamera:
            return typeDagNode;
        case typeMesh:
            return typeDagNode;
        case typeNurbsSurface:
            return typeDagNode;
        case typeLambert:
            return typeDependencyNode;
        case typePhong:
            return typeLambert;
        case typeFileTexture:
            return typeDependencyNode;
        case typePlace2dTexture:
            return typeDependencyNode;
        case typeObjectSet:
            return typeDependencyNode;
        case typeShadingEngine:
            return typeObjectSet;
        case typeSkinCluster:
            return typeDependencyNode;
        case typePluginDependNode:
            return typeDependencyNode;
        case typeMeshFaceComponent:
        case typeMeshEdgeComponent:
        case typeMeshVertexComponent:
            return typeComponent546;
        case typeComponent546:
            return typeBase;
        case typeAttribute:
            return typeBase;
        case typeNumericAttribute:
        case typeCompoundAttribute:
        case typeEnumAttribute:
        case typeMatrixAttribute:
        case typeTypedAttribute:
        case typeMessageAttribute:
            return typeAttribute;
        case typeFloatMatrixAttribute:
            return typeMatrixAttribute;
        case typeLightDataAttribute:
            return typeCompoundAttribute;
        case typePlugin:
            return typeBase;
        case typeData:
            return typeBase;
        case typeNumericData:
        case typeStringData:
        case typeStringArrayData:
        case typeMatrixData:
            return typeData;
        case typeGeometryData:
            return typeData;
        case typeMeshData:
            return typeGeometryData;
        case typeNurbsSurfaceData:
            return typeGeometryData;
        default:
            return typeBase;
    }
}

// Types not listed give "typeUnknown".
const char* HFn::typeName(Type t)
{
    switch (t) {
        case typeNone:
            return "typeNone";
        case typeBase:
            return "typeBase";
        case typeJoint:
            return "typeJoint";
        case typeNamedObject:
            return "typeNamedObject";
        case typeDependencyNode:
            return "typeDependencyNode";
        case typeDagNode:
            return "typeDagNode";
        case typeTransform:
            return "typeTransform";
        case typeCamera:
            return "typeCamera";
        case typeMesh:
            return "typeMesh";
        case typeNurbsSurface:
            return "typeNurbsSurface";
        case typeLambert:
            return "typeLambert";
        case typePhong:
            return "typePhong";
        case typeFileTexture:
            return "typeFileTexture";
        case typePlace2dTexture:
            return "typePlace2dTexture";
        case typeObjectSet:
            return "typeObjectSet";
        case typeShadingEngine:
            return "typeShadingEngine";
        case typeMeshFaceComponent:
            return "typeMeshFaceComponent";
        case typeMeshEdgeComponent:
            return "typeMeshEdgeComponent";
        case typeComponent546:
            return "typeComponent546";
        case typeMeshVertexComponent:
            return "typeMeshVertexComponent";
        case typeSkinCluster:
            return "typeSkinCluster";
        case typeAttribute:
            return "typeAttribute";
        case typeNumericAttribute:
            return "typeNumericAttribute";
        case typeCompoundAttribute:
            return "typeCompoundAttribute";
        case typeEnumAttribute:
            return "typeEnumAttribute";
        case typeMatrixAttribute:
            return "typeMatrixAttribute";
        case typeFloatMatrixAttribute:
            return "typeFloatMatrixAttribute";
        case typeTypedAttribute:
            return "typeTypedAttribute";
        case typeLightDataAttribute:
            return "typeLightDataAttribute";
        case typeMessageAttribute:
            return "typeMessageAttribute";
        case typePlugin:
            return "typePlugin";
        case typePluginDependNode:
            return "typePluginDependNode";
        case typeData:
            return "typeData";
        case typeNumericData:
            return "typeNumericData";
        case typeStringData:
            return "typeStringData";
        case typeStringArrayData:
            return "typeStringArrayData";
        case typeMatrixData:
            return "typeMatrixData";
        case typeGeometryData:
            return "typeGeometryData";
        case typeMeshData:
            return "typeMeshData";
        case typeNurbsSurfaceData:
            return "typeNurbsSurfaceData";
        default:
            return "typeUnknown";
    }
}

HFnBase::~HFnBase() = default;

// Needs a live object whose type chain contains this function set's type. A rejected object clears
// the held one, so a failed call never leaves the function set on its previous object.
HStatus HFnBase::setObject(const HObject& object)
{
    if (object.isNull() || !object.hasFn(type())) {
        m_object = HObject();
        return HStatus::statusInvalidParameter;
    }
    m_object = object;
    return HStatus::statusSuccess;
}

// Returns the held object even when it is null; st only tells which case applies.
HObject HFnBase::object(HStatus* st) const
{
    if (st) *st = m_object.isNull() ? HStatus::statusFailure : HStatus::statusSuccess;
    return m_object;
}

// Applies the same test as setObject without storing anything.
bool HFnBase::hasObj(const HObject& object) const
{
    return !object.isNull() && object.hasFn(type());
}
// The reverse of hasFn: true when this function set's type is t or one of t's ancestors. For
// example, a typeDagNode set accepts typeMesh.
bool HFnBase::hasObj(HFn::Type t) const
{
    for (HFn::Type x = t; x != HFn::typeNone; x = HFn::parentType(x))
        if (x == type()) return true;
    return false;
}
