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
    switch (m_code) {
    case statusSuccess: return "success";
    case statusFailure: return "failure";
    case statusInsufficientMemory: return "insufficient memory";
    case statusAttributeNotFound: return "attribute not found";
    case statusInvalidParameter: return "invalid parameter";
    case statusUnknownParameter: return "unknown parameter";
    case statusNotImplemented: return "not implemented";
    case statusNotFound: return "not found";
    }
    return "unknown status";
}

void HStatus::perror(const char* text) const
{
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
    m_s = hevra::text::formatDouble(value);
    return *this;
}

HString& HString::operator+=(int value) { m_s += hevra::text::formatInt(value); return *this; }
HString& HString::operator+=(unsigned int value) { m_s += hevra::text::formatInt(value); return *this; }
HString& HString::operator+=(long value) { m_s += hevra::text::formatInt(value); return *this; }
HString& HString::operator+=(unsigned long value)
{
    m_s += value > 9223372036854775807ull ? std::to_string(value) : hevra::text::formatInt(static_cast<long long>(value));
    return *this;
}
HString& HString::operator+=(long long value) { m_s += hevra::text::formatInt(value); return *this; }
HString& HString::operator+=(double value) { m_s += hevra::text::formatDouble(value); return *this; }

HString HString::substring(int start, int end) const
{
    if (start < 0) start = 0;
    if (end >= static_cast<int>(m_s.size())) end = static_cast<int>(m_s.size()) - 1;
    if (start > end) return HString();
    return HString(m_s.substr(start, end - start + 1));
}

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

int HString::indexW(const HString& text) const
{
    size_t p = m_s.find(text.m_s);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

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
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return HString(s);
}

HString HString::toUpperCase() const
{
    std::string s = m_s;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return HString(s);
}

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

double HString::asDouble(HStatus* st) const
{
    double v = 0;
    bool integer;
    long long i;
    bool ok = hevra::text::parseNumber(m_s, v, integer, i);
    if (st) *st = ok ? HStatus::statusSuccess : HStatus::statusInvalidParameter;
    return ok ? v : 0.0;
}

HString operator+(const HString& a, const HString& b) { HString r(a); r += b; return r; }
HString operator+(const HString& a, const char* b) { HString r(a); r += b; return r; }
HString operator+(const char* a, const HString& b) { HString r(a); r += b; return r; }
std::ostream& operator<<(std::ostream& out, const HString& s) { return out << s.str(); }

// ---------------------------------------------------------------------------
// Math

const HFloatVector HFloatVector::zero(0.0f, 0.0f, 0.0f);
const HFloatVector HFloatVector::one(1.0f, 1.0f, 1.0f);
const HFloatVector HFloatVector::xAxis(1.0f, 0.0f, 0.0f);
const HFloatVector HFloatVector::yAxis(0.0f, 1.0f, 0.0f);
const HFloatVector HFloatVector::zAxis(0.0f, 0.0f, 1.0f);
const HFloatPoint HFloatPoint::origin(0.0f, 0.0f, 0.0f, 1.0f);
const HVector HVector::zero(0.0, 0.0, 0.0);
const HVector HVector::one(1.0, 1.0, 1.0);
const HVector HVector::xAxis(1.0, 0.0, 0.0);
const HVector HVector::yAxis(0.0, 1.0, 0.0);
const HVector HVector::zAxis(0.0, 0.0, 1.0);
const HVector HVector::xNegAxis(-1.0, 0.0, 0.0);
const HVector HVector::yNegAxis(0.0, -1.0, 0.0);
const HVector HVector::zNegAxis(0.0, 0.0, -1.0);
const HPoint HPoint::origin(0.0, 0.0, 0.0, 1.0);
const HMatrix HMatrix::identity;

HStatus HFloatVector::normalize()
{
    float sq = (x * x + y * y) + z * z;
    if (static_cast<double>(sq) <= 1e-20) return HStatus::statusSuccess;
    float len = std::sqrt(sq);
    x = x / len;
    y = y / len;
    z = z / len;
    return HStatus::statusSuccess;
}

bool HFloatVector::isEquivalent(const HFloatVector& o, float tol) const
{
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
}

float HFloatVector::angle(const HFloatVector& o) const
{
    float d = length() * o.length();
    if (d == 0.0f) return 0.0f;
    float c = (*this * o) / d;
    return std::acos(c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c));
}

HFloatVector HFloatVector::operator*(const HFloatMatrix& m) const
{
    const float(*a)[4] = m.matrix;
    return HFloatVector((x * a[0][0] + y * a[1][0]) + z * a[2][0], (x * a[0][1] + y * a[1][1]) + z * a[2][1],
                        (x * a[0][2] + y * a[1][2]) + z * a[2][2]);
}

float HFloatPoint::distanceTo(const HFloatPoint& o) const
{
    float dx = x - o.x, dy = y - o.y, dz = z - o.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

namespace {
template <typename T, typename M>
void setIdentity(M& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? T(1) : T(0);
}

template <typename T>
void multiply(const T a[4][4], const T b[4][4], T out[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = ((a[r][0] * b[0][c] + a[r][1] * b[1][c]) + a[r][2] * b[2][c]) + a[r][3] * b[3][c];
}

// Gauss-Jordan with partial pivoting; a singular matrix gives the identity.
template <typename T>
void invert(const T in[4][4], T out[4][4])
{
    double m[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) m[r][c] = c < 4 ? static_cast<double>(in[r][c]) : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (m[pivot][col] == 0.0) {
            setIdentity<T>(out);
            return;
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(m[pivot][c], m[col][c]);
        double p = m[col][col];
        for (int c = 0; c < 8; ++c) m[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            double f = m[r][col];
            for (int c = 0; c < 8; ++c) m[r][c] -= f * m[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = static_cast<T>(m[r][c + 4]);
}

template <typename T>
T det3(const T m[4][4], int r0, int r1, int r2, int c0, int c1, int c2)
{
    return m[r0][c0] * (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) -
           m[r0][c1] * (m[r1][c0] * m[r2][c2] - m[r1][c2] * m[r2][c0]) +
           m[r0][c2] * (m[r1][c0] * m[r2][c1] - m[r1][c1] * m[r2][c0]);
}

template <typename T>
T det4(const T m[4][4])
{
    return m[0][0] * det3(m, 1, 2, 3, 1, 2, 3) - m[0][1] * det3(m, 1, 2, 3, 0, 2, 3) +
           m[0][2] * det3(m, 1, 2, 3, 0, 1, 3) - m[0][3] * det3(m, 1, 2, 3, 0, 1, 2);
}
}  // namespace

HFloatMatrix::HFloatMatrix(const float m[4][4]) { std::copy(&m[0][0], &m[0][0] + 16, &matrix[0][0]); }

HFloatMatrix HFloatMatrix::operator*(const HFloatMatrix& right) const
{
    HFloatMatrix r;
    multiply(matrix, right.matrix, r.matrix);
    return r;
}

HFloatMatrix HFloatMatrix::operator+(const HFloatMatrix& o) const
{
    HFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] + o.matrix[i][j];
    return r;
}

HFloatMatrix HFloatMatrix::operator-(const HFloatMatrix& o) const
{
    HFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] - o.matrix[i][j];
    return r;
}

bool HFloatMatrix::operator==(const HFloatMatrix& o) const { return std::equal(&matrix[0][0], &matrix[0][0] + 16, &o.matrix[0][0]); }

bool HFloatMatrix::isEquivalent(const HFloatMatrix& o, float tol) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(matrix[i][j] - o.matrix[i][j]) > tol) return false;
    return true;
}

HFloatMatrix& HFloatMatrix::setToIdentity() { setIdentity<float>(matrix); return *this; }

HFloatMatrix HFloatMatrix::transpose() const
{
    HFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
    return r;
}

HFloatMatrix HFloatMatrix::inverse() const
{
    HFloatMatrix r;
    invert(matrix, r.matrix);
    return r;
}

float HFloatMatrix::det4x4() const { return det4(matrix); }

HStatus HFloatMatrix::get(float dest[4][4]) const
{
    std::copy(&matrix[0][0], &matrix[0][0] + 16, &dest[0][0]);
    return HStatus::statusSuccess;
}

HStatus HVector::normalize()
{
    double sq = (x * x + y * y) + z * z;
    if (sq <= 1e-20) return HStatus::statusSuccess;
    double len = std::sqrt(sq);
    x /= len;
    y /= len;
    z /= len;
    return HStatus::statusSuccess;
}

bool HVector::isEquivalent(const HVector& o, double tol) const
{
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
}

double HVector::angle(const HVector& o) const
{
    double d = length() * o.length();
    if (d == 0.0) return 0.0;
    double c = (*this * o) / d;
    return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c));
}

HVector HVector::operator*(const HMatrix& m) const
{
    const double(*a)[4] = m.matrix;
    return HVector((x * a[0][0] + y * a[1][0]) + z * a[2][0], (x * a[0][1] + y * a[1][1]) + z * a[2][1],
                   (x * a[0][2] + y * a[1][2]) + z * a[2][2]);
}

HPoint HPoint::operator*(const HMatrix& m) const
{
    const double(*a)[4] = m.matrix;
    return HPoint(((x * a[0][0] + y * a[1][0]) + z * a[2][0]) + w * a[3][0],
                  ((x * a[0][1] + y * a[1][1]) + z * a[2][1]) + w * a[3][1],
                  ((x * a[0][2] + y * a[1][2]) + z * a[2][2]) + w * a[3][2],
                  ((x * a[0][3] + y * a[1][3]) + z * a[2][3]) + w * a[3][3]);
}

bool HPoint::isEquivalent(const HPoint& o, double tol) const
{
    return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol &&
           std::fabs(w - o.w) <= tol;
}

double HPoint::distanceTo(const HPoint& o) const
{
    double dx = x - o.x, dy = y - o.y, dz = z - o.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

HPoint& HPoint::cartesianize()
{
    if (w != 0.0 && w != 1.0) {
        x /= w;
        y /= w;
        z /= w;
    }
    w = 1.0;
    return *this;
}

HMatrix::HMatrix() { setIdentity<double>(matrix); }
HMatrix::HMatrix(const double m[4][4]) { std::copy(&m[0][0], &m[0][0] + 16, &matrix[0][0]); }
HMatrix::HMatrix(const HFloatMatrix& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) matrix[i][j] = m.matrix[i][j];
}

HMatrix HMatrix::operator*(const HMatrix& right) const
{
    HMatrix r;
    multiply(matrix, right.matrix, r.matrix);
    return r;
}

HMatrix HMatrix::operator+(const HMatrix& o) const
{
    HMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] + o.matrix[i][j];
    return r;
}

HMatrix HMatrix::operator-(const HMatrix& o) const
{
    HMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[i][j] - o.matrix[i][j];
    return r;
}

bool HMatrix::operator==(const HMatrix& o) const { return std::equal(&matrix[0][0], &matrix[0][0] + 16, &o.matrix[0][0]); }

bool HMatrix::isEquivalent(const HMatrix& o, double tol) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(matrix[i][j] - o.matrix[i][j]) > tol) return false;
    return true;
}

HMatrix& HMatrix::setToIdentity() { setIdentity<double>(matrix); return *this; }

HMatrix HMatrix::transpose() const
{
    HMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = matrix[j][i];
    return r;
}

HMatrix HMatrix::inverse() const
{
    HMatrix r;
    invert(matrix, r.matrix);
    return r;
}

double HMatrix::det4x4() const { return det4(matrix); }

HStatus HMatrix::get(double dest[4][4]) const
{
    std::copy(&matrix[0][0], &matrix[0][0] + 16, &dest[0][0]);
    return HStatus::statusSuccess;
}

HFloatMatrix HMatrix::asFloatMatrix() const
{
    HFloatMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.matrix[i][j] = static_cast<float>(matrix[i][j]);
    return r;
}

HBoundingBox::HBoundingBox() = default;

HBoundingBox::HBoundingBox(const HPoint& a, const HPoint& b)
{
    expand(a);
    expand(b);
}

void HBoundingBox::clear()
{
    m_empty = true;
    m_min = m_max = HPoint();
}

void HBoundingBox::expand(const HPoint& p)
{
    if (m_empty) {
        m_min = m_max = HPoint(p.x, p.y, p.z);
        m_empty = false;
        return;
    }
    m_min = HPoint(std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z));
    m_max = HPoint(std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z));
}

void HBoundingBox::expand(const HBoundingBox& b)
{
    if (b.m_empty) return;
    expand(b.m_min);
    expand(b.m_max);
}

bool HBoundingBox::contains(const HPoint& p) const
{
    return !m_empty && p.x >= m_min.x && p.x <= m_max.x && p.y >= m_min.y && p.y <= m_max.y && p.z >= m_min.z &&
           p.z <= m_max.z;
}

bool HBoundingBox::intersects(const HBoundingBox& b, double t) const
{
    if (m_empty || b.m_empty) return false;
    return m_min.x - t <= b.m_max.x && b.m_min.x - t <= m_max.x && m_min.y - t <= b.m_max.y &&
           b.m_min.y - t <= m_max.y && m_min.z - t <= b.m_max.z && b.m_min.z - t <= m_max.z;
}

double HBoundingBox::width() const { return m_empty ? 0.0 : m_max.x - m_min.x; }
double HBoundingBox::height() const { return m_empty ? 0.0 : m_max.y - m_min.y; }
double HBoundingBox::depth() const { return m_empty ? 0.0 : m_max.z - m_min.z; }

HPoint HBoundingBox::center() const
{
    return HPoint((m_min.x + m_max.x) * 0.5, (m_min.y + m_max.y) * 0.5, (m_min.z + m_max.z) * 0.5);
}

void HBoundingBox::transformUsing(const HMatrix& m)
{
    if (m_empty) return;
    HPoint lo = m_min, hi = m_max;
    clear();
    for (int i = 0; i < 8; ++i) {
        HPoint c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        expand((c * m).cartesianize());
    }
}

// ---------------------------------------------------------------------------
// HObject, HFn, HFnBase

const HObject HObject::kNullObj;

HObject::HObject(std::shared_ptr<hevra::scene::ObjectRecord> record) : m_rec(std::move(record))
{
    if (m_rec && m_rec->recordKind == hevra::scene::RecordKind::attribute)
        m_layout = static_cast<const hevra::scene::Attribute*>(m_rec.get());
}

bool HObject::isNull() const { return !m_rec || m_rec->isDead(); }

HFn::Type HObject::apiType() const { return isNull() ? HFn::typeNone : m_rec->apiType(); }

const char* HObject::apiTypeStr() const { return HFn::typeName(apiType()); }

bool HObject::hasFn(HFn::Type type) const
{
    for (HFn::Type t = apiType(); t != HFn::typeNone; t = HFn::parentType(t))
        if (t == type) return true;
    return false;
}

HFn::Type HFn::parentType(Type t)
{
    switch (t) {
    case typeNone:
    case typeBase: return typeNone;
    case typeNamedObject: return typeBase;
    case typeDependencyNode: return typeNamedObject;
    case typeDagNode: return typeDependencyNode;
    case typeTransform: return typeDagNode;
    case typeJoint: return typeTransform;
    case typeCamera: return typeDagNode;
    case typeMesh: return typeDagNode;
    case typeLambert: return typeDependencyNode;
    case typePhong: return typeLambert;
    case typeFileTexture: return typeDependencyNode;
    case typeObjectSet: return typeDependencyNode;
    case typeShadingEngine: return typeObjectSet;
    case typeSkinCluster: return typeDependencyNode;
    case typePluginDependNode: return typeDependencyNode;
    case typeMeshFaceComponent:
    case typeMeshEdgeComponent:
    case typeMeshVertexComponent: return typeComponent546;
    case typeComponent546: return typeBase;
    case typeAttribute: return typeBase;
    case typeNumericAttribute:
    case typeCompoundAttribute:
    case typeEnumAttribute:
    case typeMatrixAttribute:
    case typeTypedAttribute:
    case typeMessageAttribute: return typeAttribute;
    case typeFloatMatrixAttribute: return typeMatrixAttribute;
    case typeLightDataAttribute: return typeCompoundAttribute;
    case typePlugin: return typeBase;
    case typeData: return typeBase;
    case typeNumericData:
    case typeStringData:
    case typeStringArrayData:
    case typeMatrixData: return typeData;
    default: return typeBase;
    }
}

const char* HFn::typeName(Type t)
{
    switch (t) {
    case typeNone: return "typeNone";
    case typeBase: return "typeBase";
    case typeJoint: return "typeJoint";
    case typeNamedObject: return "typeNamedObject";
    case typeDependencyNode: return "typeDependencyNode";
    case typeDagNode: return "typeDagNode";
    case typeTransform: return "typeTransform";
    case typeCamera: return "typeCamera";
    case typeMesh: return "typeMesh";
    case typeLambert: return "typeLambert";
    case typePhong: return "typePhong";
    case typeFileTexture: return "typeFileTexture";
    case typeObjectSet: return "typeObjectSet";
    case typeShadingEngine: return "typeShadingEngine";
    case typeMeshFaceComponent: return "typeMeshFaceComponent";
    case typeMeshEdgeComponent: return "typeMeshEdgeComponent";
    case typeComponent546: return "typeComponent546";
    case typeMeshVertexComponent: return "typeMeshVertexComponent";
    case typeSkinCluster: return "typeSkinCluster";
    case typeAttribute: return "typeAttribute";
    case typeNumericAttribute: return "typeNumericAttribute";
    case typeCompoundAttribute: return "typeCompoundAttribute";
    case typeEnumAttribute: return "typeEnumAttribute";
    case typeMatrixAttribute: return "typeMatrixAttribute";
    case typeFloatMatrixAttribute: return "typeFloatMatrixAttribute";
    case typeTypedAttribute: return "typeTypedAttribute";
    case typeLightDataAttribute: return "typeLightDataAttribute";
    case typeMessageAttribute: return "typeMessageAttribute";
    case typePlugin: return "typePlugin";
    case typePluginDependNode: return "typePluginDependNode";
    case typeData: return "typeData";
    case typeNumericData: return "typeNumericData";
    case typeStringData: return "typeStringData";
    case typeStringArrayData: return "typeStringArrayData";
    case typeMatrixData: return "typeMatrixData";
    default: return "typeUnknown";
    }
}

HFnBase::~HFnBase() = default;

HStatus HFnBase::setObject(const HObject& object)
{
    if (object.isNull() || !object.hasFn(type())) {
        m_object = HObject();
        return HStatus::statusInvalidParameter;
    }
    m_object = object;
    return HStatus::statusSuccess;
}

HObject HFnBase::object(HStatus* st) const
{
    if (st) *st = m_object.isNull() ? HStatus::statusFailure : HStatus::statusSuccess;
    return m_object;
}

bool HFnBase::hasObj(const HObject& object) const { return !object.isNull() && object.hasFn(type()); }
bool HFnBase::hasObj(HFn::Type t) const
{
    for (HFn::Type x = t; x != HFn::typeNone; x = HFn::parentType(x))
        if (x == type()) return true;
    return false;
}
