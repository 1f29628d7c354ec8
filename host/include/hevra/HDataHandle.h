// A handle to one value inside a data block.
//
// The accessors return references into the block: writing through them
// changes the value that later reads of the same evaluation see. An accessor
// that does not match the attribute's kind (asFloat on an int attribute, say),
// or any accessor of a handle that the block refused, gives a failure status
// (when asked for) and a reference to a scratch value that holds the value
// converted where a conversion exists; writing to it changes nothing.
#pragma once

#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HPlug;

typedef short short2[2];
typedef short short3[3];
typedef int int2[2];
typedef int int3[3];
typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];
typedef double double4[4];

// Host-side types the class below refers to (BlockView is defined at the
// end of this file).
namespace hevra::scene {
class Attribute;
class DataBlock;
}  // namespace hevra::scene
namespace hevra::sdk {
struct BlockView;
}

class HEVRA_API HDataHandle {
public:
    HDataHandle() = default;

    // Whether the handle refers to a value.
    bool isValid() const;
    HObject attribute() const;

    bool& asBool(HStatus* ReturnStatus = nullptr);
    char& asChar(HStatus* ReturnStatus = nullptr);
    short& asShort(HStatus* ReturnStatus = nullptr);
    int& asInt(HStatus* ReturnStatus = nullptr);
    float& asFloat(HStatus* ReturnStatus = nullptr);
    double& asDouble(HStatus* ReturnStatus = nullptr);
    void*& asAddr(HStatus* ReturnStatus = nullptr);
    HFloatVector& asFloatVector(HStatus* ReturnStatus = nullptr);
    HVector& asVector(HStatus* ReturnStatus = nullptr);
    float2& asFloat2(HStatus* ReturnStatus = nullptr);
    float3& asFloat3(HStatus* ReturnStatus = nullptr);
    double2& asDouble2(HStatus* ReturnStatus = nullptr);
    double3& asDouble3(HStatus* ReturnStatus = nullptr);
    double4& asDouble4(HStatus* ReturnStatus = nullptr);
    int2& asInt2(HStatus* ReturnStatus = nullptr);
    int3& asInt3(HStatus* ReturnStatus = nullptr);
    short2& asShort2(HStatus* ReturnStatus = nullptr);
    short3& asShort3(HStatus* ReturnStatus = nullptr);
    HFloatMatrix& asFloatMatrix(HStatus* ReturnStatus = nullptr);
    HMatrix& asMatrix(HStatus* ReturnStatus = nullptr);
    // The string of a typed attribute of kind dataString.
    HString& asString(HStatus* ReturnStatus = nullptr);
    // The data object of a typed attribute (null when it holds none).
    HObject data(HStatus* ReturnStatus = nullptr) const;

    HStatus set(bool value);
    HStatus set(char value);
    HStatus set(short value);
    HStatus set(int value);
    HStatus set(float value);
    HStatus set(double value);
    HStatus set(const HFloatVector& value);
    HStatus set(const HVector& value);
    HStatus set(const HFloatMatrix& value);
    HStatus set(const HMatrix& value);
    HStatus set(const HString& value);
    HStatus set2Float(float a, float b);
    HStatus set3Float(float a, float b, float c);
    HStatus set2Double(double a, double b);
    HStatus set3Double(double a, double b, double c);
    HStatus setHObject(const HObject& data);
    // Sets a typed value's data object (as setHObject).
    HStatus set(const HObject& data) { return setHObject(data); }

    // The handle of a child of this compound (or of this array element).
    HDataHandle child(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HDataHandle child(const HPlug& plug, HStatus* ReturnStatus = nullptr);
    // Marks the handle's plug clean in its block.
    HStatus setClean();

    // Host side: not for plug-ins.
    HDataHandle(hevra::sdk::BlockView* block, const hevra::sdk::AttrLayout* attribute, unsigned char* root,
                unsigned char* data, unsigned char kind, int element)
        : m_block(block), m_attr(attribute), m_root(root), m_data(data), m_kind(kind), m_element(element)
    {}
    unsigned char* rawData() const { return m_data; }
    unsigned char kind() const { return m_kind; }

private:
    // The inline paths never pass the handle's address out of line, so that
    // the compiler can keep a handle in registers.
    template <typename T>
    T& ok(HStatus* ReturnStatus) const
    {
        if (ReturnStatus) *ReturnStatus = HStatus::statusSuccess;
        return *reinterpret_cast<T*>(m_data);
    }
    static HStatus setCleanSlow(hevra::sdk::BlockView* block, const hevra::sdk::AttrLayout* attribute);

    static bool& badBool(const unsigned char* data, unsigned char kind, HStatus*);
    static char& badChar(const unsigned char* data, unsigned char kind, HStatus*);
    static short& badShort(const unsigned char* data, unsigned char kind, HStatus*);
    static int& badInt(const unsigned char* data, unsigned char kind, HStatus*);
    static float& badFloat(const unsigned char* data, unsigned char kind, HStatus*);
    static double& badDouble(const unsigned char* data, unsigned char kind, HStatus*);
    static void*& badAddr(const unsigned char* data, unsigned char kind, HStatus*);
    static HFloatVector& badFloatVector(const unsigned char* data, unsigned char kind, HStatus*);
    static HVector& badVector(const unsigned char* data, unsigned char kind, HStatus*);
    static float2& badFloat2(const unsigned char* data, unsigned char kind, HStatus*);
    static float3& badFloat3(const unsigned char* data, unsigned char kind, HStatus*);
    static double2& badDouble2(const unsigned char* data, unsigned char kind, HStatus*);
    static double3& badDouble3(const unsigned char* data, unsigned char kind, HStatus*);
    static double4& badDouble4(const unsigned char* data, unsigned char kind, HStatus*);
    static int2& badInt2(const unsigned char* data, unsigned char kind, HStatus*);
    static int3& badInt3(const unsigned char* data, unsigned char kind, HStatus*);
    static short2& badShort2(const unsigned char* data, unsigned char kind, HStatus*);
    static short3& badShort3(const unsigned char* data, unsigned char kind, HStatus*);
    static HFloatMatrix& badFloatMatrix(const unsigned char* data, unsigned char kind, HStatus*);
    static HMatrix& badMatrix(const unsigned char* data, unsigned char kind, HStatus*);

    hevra::sdk::BlockView* m_block = nullptr;
    const hevra::sdk::AttrLayout* m_attr = nullptr;
    unsigned char* m_root = nullptr;
    unsigned char* m_data = nullptr;
    unsigned char m_kind = 0;  // hevra::sdk::vkNone
    int m_element = -1;
};

// ===========================================================================
// Host-side details: not part of the SDK's API. Plug-ins never name them;
// the inline paths below read them so that a plug-in's reads, writes and
// setClean calls on plain values need no call into the host library.

namespace hevra::sdk {
// How a value is laid out in a data block.
enum ValueKind : unsigned char {
    vkNone = 0,
    vkBool,
    vkChar,
    vkShort,
    vkInt,
    vkFloat,
    vkDouble,
    vkAddr,
    vkShort2,
    vkShort3,
    vkInt2,
    vkInt3,
    vkFloat2,
    vkFloat3,
    vkDouble2,
    vkDouble3,
    vkDouble4,
    vkFloatMatrix,
    vkMatrix,
    vkTyped,
    vkCompound,
    vkArray,
};

// The part of a data block that the inline paths of HDataBlock and
// HDataHandle use while the block allows it.
struct BlockView {
    unsigned char* bytes = nullptr;  // the values
    unsigned char* clean = nullptr;  // per slot
    // Per slot: the byte offset of a value an inline read may hand out, or -1
    // (typed values, array elements, values without storage). Null: every
    // call goes through the host library.
    const int* inlineOffsets = nullptr;
    // Set by the host before each compute: the inline paths may run (inline
    // offsets given and no failure injection armed). An inline setClean marks
    // only the attribute's own slot: the block counts everything under a
    // clean attribute as clean.
    bool fast = false;
};
}  // namespace hevra::sdk

inline bool HDataHandle::isValid() const
{
    return m_kind != hevra::sdk::vkNone;
}

inline bool& HDataHandle::asBool(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkBool ? ok<bool>(ReturnStatus) : badBool(m_data, m_kind, ReturnStatus);
}
inline char& HDataHandle::asChar(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkChar ? ok<char>(ReturnStatus) : badChar(m_data, m_kind, ReturnStatus);
}
inline short& HDataHandle::asShort(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkShort ? ok<short>(ReturnStatus) : badShort(m_data, m_kind, ReturnStatus);
}
inline int& HDataHandle::asInt(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkInt ? ok<int>(ReturnStatus) : badInt(m_data, m_kind, ReturnStatus);
}
inline float& HDataHandle::asFloat(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkFloat ? ok<float>(ReturnStatus) : badFloat(m_data, m_kind, ReturnStatus);
}
inline double& HDataHandle::asDouble(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkDouble ? ok<double>(ReturnStatus) : badDouble(m_data, m_kind, ReturnStatus);
}
inline void*& HDataHandle::asAddr(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkAddr ? ok<void*>(ReturnStatus) : badAddr(m_data, m_kind, ReturnStatus);
}
inline HFloatVector& HDataHandle::asFloatVector(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkFloat3 ? ok<HFloatVector>(ReturnStatus)
                                          : badFloatVector(m_data, m_kind, ReturnStatus);
}
inline HVector& HDataHandle::asVector(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkDouble3 ? ok<HVector>(ReturnStatus) : badVector(m_data, m_kind, ReturnStatus);
}
inline float2& HDataHandle::asFloat2(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkFloat2 ? ok<float2>(ReturnStatus) : badFloat2(m_data, m_kind, ReturnStatus);
}
inline float3& HDataHandle::asFloat3(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkFloat3 ? ok<float3>(ReturnStatus) : badFloat3(m_data, m_kind, ReturnStatus);
}
inline double2& HDataHandle::asDouble2(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkDouble2 ? ok<double2>(ReturnStatus) : badDouble2(m_data, m_kind, ReturnStatus);
}
inline double3& HDataHandle::asDouble3(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkDouble3 ? ok<double3>(ReturnStatus) : badDouble3(m_data, m_kind, ReturnStatus);
}
inline double4& HDataHandle::asDouble4(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkDouble4 ? ok<double4>(ReturnStatus) : badDouble4(m_data, m_kind, ReturnStatus);
}
inline int2& HDataHandle::asInt2(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkInt2 ? ok<int2>(ReturnStatus) : badInt2(m_data, m_kind, ReturnStatus);
}
inline int3& HDataHandle::asInt3(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkInt3 ? ok<int3>(ReturnStatus) : badInt3(m_data, m_kind, ReturnStatus);
}
inline short2& HDataHandle::asShort2(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkShort2 ? ok<short2>(ReturnStatus) : badShort2(m_data, m_kind, ReturnStatus);
}
inline short3& HDataHandle::asShort3(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkShort3 ? ok<short3>(ReturnStatus) : badShort3(m_data, m_kind, ReturnStatus);
}
inline HFloatMatrix& HDataHandle::asFloatMatrix(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkFloatMatrix ? ok<HFloatMatrix>(ReturnStatus)
                                               : badFloatMatrix(m_data, m_kind, ReturnStatus);
}
inline HMatrix& HDataHandle::asMatrix(HStatus* ReturnStatus)
{
    return m_kind == hevra::sdk::vkMatrix ? ok<HMatrix>(ReturnStatus) : badMatrix(m_data, m_kind, ReturnStatus);
}

inline HStatus HDataHandle::setClean()
{
    if (m_block && m_attr && m_block->fast) {
        m_block->clean[m_attr->slot] = 1;
        return HStatus::statusSuccess;
    }
    return setCleanSlow(m_block, m_attr);
}
