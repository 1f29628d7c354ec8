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

namespace hevra::scene {
class Attribute;
class DataBlock;
}

typedef short short2[2];
typedef short short3[3];
typedef int int2[2];
typedef int int3[3];
typedef float float2[2];
typedef float float3[3];
typedef double double2[2];
typedef double double3[3];
typedef double double4[4];

namespace hevra::sdk {
// How a value is laid out in a data block.
enum ValueKind : unsigned char {
    vkNone = 0,
    vkBool, vkChar, vkShort, vkInt, vkFloat, vkDouble, vkAddr,
    vkShort2, vkShort3, vkInt2, vkInt3, vkFloat2, vkFloat3, vkDouble2, vkDouble3, vkDouble4,
    vkFloatMatrix, vkMatrix, vkTyped, vkCompound, vkArray,
};
}  // namespace hevra::sdk

class HEVRA_API HDataHandle {
public:
    HDataHandle() = default;

    // Whether the handle refers to a value.
    bool isValid() const { return m_kind != hevra::sdk::vkNone; }
    HObject attribute() const;

    bool& asBool(HStatus* ReturnStatus = nullptr) { return fast<bool>(hevra::sdk::vkBool, ReturnStatus) ? ref<bool>() : badBool(ReturnStatus); }
    char& asChar(HStatus* ReturnStatus = nullptr) { return fast<char>(hevra::sdk::vkChar, ReturnStatus) ? ref<char>() : badChar(ReturnStatus); }
    short& asShort(HStatus* ReturnStatus = nullptr) { return fast<short>(hevra::sdk::vkShort, ReturnStatus) ? ref<short>() : badShort(ReturnStatus); }
    int& asInt(HStatus* ReturnStatus = nullptr) { return fast<int>(hevra::sdk::vkInt, ReturnStatus) ? ref<int>() : badInt(ReturnStatus); }
    float& asFloat(HStatus* ReturnStatus = nullptr) { return fast<float>(hevra::sdk::vkFloat, ReturnStatus) ? ref<float>() : badFloat(ReturnStatus); }
    double& asDouble(HStatus* ReturnStatus = nullptr) { return fast<double>(hevra::sdk::vkDouble, ReturnStatus) ? ref<double>() : badDouble(ReturnStatus); }
    void*& asAddr(HStatus* ReturnStatus = nullptr) { return fast<void*>(hevra::sdk::vkAddr, ReturnStatus) ? ref<void*>() : badAddr(ReturnStatus); }
    HFloatVector& asFloatVector(HStatus* ReturnStatus = nullptr) { return fast<HFloatVector>(hevra::sdk::vkFloat3, ReturnStatus) ? ref<HFloatVector>() : badFloatVector(ReturnStatus); }
    HVector& asVector(HStatus* ReturnStatus = nullptr) { return fast<HVector>(hevra::sdk::vkDouble3, ReturnStatus) ? ref<HVector>() : badVector(ReturnStatus); }
    float2& asFloat2(HStatus* ReturnStatus = nullptr) { return fast<float2>(hevra::sdk::vkFloat2, ReturnStatus) ? ref<float2>() : badFloat2(ReturnStatus); }
    float3& asFloat3(HStatus* ReturnStatus = nullptr) { return fast<float3>(hevra::sdk::vkFloat3, ReturnStatus) ? ref<float3>() : badFloat3(ReturnStatus); }
    double2& asDouble2(HStatus* ReturnStatus = nullptr) { return fast<double2>(hevra::sdk::vkDouble2, ReturnStatus) ? ref<double2>() : badDouble2(ReturnStatus); }
    double3& asDouble3(HStatus* ReturnStatus = nullptr) { return fast<double3>(hevra::sdk::vkDouble3, ReturnStatus) ? ref<double3>() : badDouble3(ReturnStatus); }
    double4& asDouble4(HStatus* ReturnStatus = nullptr) { return fast<double4>(hevra::sdk::vkDouble4, ReturnStatus) ? ref<double4>() : badDouble4(ReturnStatus); }
    int2& asInt2(HStatus* ReturnStatus = nullptr) { return fast<int2>(hevra::sdk::vkInt2, ReturnStatus) ? ref<int2>() : badInt2(ReturnStatus); }
    int3& asInt3(HStatus* ReturnStatus = nullptr) { return fast<int3>(hevra::sdk::vkInt3, ReturnStatus) ? ref<int3>() : badInt3(ReturnStatus); }
    short2& asShort2(HStatus* ReturnStatus = nullptr) { return fast<short2>(hevra::sdk::vkShort2, ReturnStatus) ? ref<short2>() : badShort2(ReturnStatus); }
    short3& asShort3(HStatus* ReturnStatus = nullptr) { return fast<short3>(hevra::sdk::vkShort3, ReturnStatus) ? ref<short3>() : badShort3(ReturnStatus); }
    HFloatMatrix& asFloatMatrix(HStatus* ReturnStatus = nullptr) { return fast<HFloatMatrix>(hevra::sdk::vkFloatMatrix, ReturnStatus) ? ref<HFloatMatrix>() : badFloatMatrix(ReturnStatus); }
    HMatrix& asMatrix(HStatus* ReturnStatus = nullptr) { return fast<HMatrix>(hevra::sdk::vkMatrix, ReturnStatus) ? ref<HMatrix>() : badMatrix(ReturnStatus); }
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

    // The handle of a child of this compound (or of this array element).
    HDataHandle child(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HDataHandle child(const HPlug& plug, HStatus* ReturnStatus = nullptr);
    // Marks the handle's plug clean in its block.
    HStatus setClean();

    // Host side.
    HDataHandle(hevra::scene::DataBlock* block, const hevra::sdk::AttrLayout* attribute, unsigned char* root,
                unsigned char* data, unsigned char kind, int element)
        : m_block(block), m_attr(attribute), m_root(root), m_data(data), m_kind(kind), m_element(element) {}
    unsigned char* rawData() const { return m_data; }
    unsigned char kind() const { return m_kind; }

private:
    template <typename T>
    bool fast(unsigned char kind, HStatus* ReturnStatus) const
    {
        if (m_kind != kind) return false;
        if (ReturnStatus) *ReturnStatus = HStatus::statusSuccess;
        return true;
    }
    template <typename T>
    T& ref() { return *reinterpret_cast<T*>(m_data); }

    bool& badBool(HStatus*);
    char& badChar(HStatus*);
    short& badShort(HStatus*);
    int& badInt(HStatus*);
    float& badFloat(HStatus*);
    double& badDouble(HStatus*);
    void*& badAddr(HStatus*);
    HFloatVector& badFloatVector(HStatus*);
    HVector& badVector(HStatus*);
    float2& badFloat2(HStatus*);
    float3& badFloat3(HStatus*);
    double2& badDouble2(HStatus*);
    double3& badDouble3(HStatus*);
    double4& badDouble4(HStatus*);
    int2& badInt2(HStatus*);
    int3& badInt3(HStatus*);
    short2& badShort2(HStatus*);
    short3& badShort3(HStatus*);
    HFloatMatrix& badFloatMatrix(HStatus*);
    HMatrix& badMatrix(HStatus*);

    hevra::scene::DataBlock* m_block = nullptr;
    const hevra::sdk::AttrLayout* m_attr = nullptr;
    unsigned char* m_root = nullptr;
    unsigned char* m_data = nullptr;
    unsigned char m_kind = hevra::sdk::vkNone;
    int m_element = -1;
};
