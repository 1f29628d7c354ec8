// Arrays of values: HIntArray, HDoubleArray, HFloatArray, HStringArray,
// HPointArray, HVectorArray, HObjectArray and friends.
//
// Indexing past the end never crashes: reading gives a default value and
// writing goes to a scratch value that nobody reads.
#pragma once

#include <hevra/HevraExport.h>
#include <hevra/HMath.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <vector>

// Wraps a std::vector behind unsigned-int indices, and its editing calls report a bad index as a
// status. set and remove reject indices at or past the end, while insert also accepts the end
// itself. An out-of-range subscript resolves to a per-thread scratch value that is reset to T() on
// every such access. vector() and the iterators expose the storage for standard algorithms.
template <typename T>
class HArray {
public:
    HArray() = default;
    explicit HArray(unsigned int count, const T& initial = T()) : m_v(count, initial) {}
    HArray(const T* values, unsigned int count) : m_v(values, values + count) {}
    HArray(std::initializer_list<T> values) : m_v(values) {}

    unsigned int length() const { return static_cast<unsigned int>(m_v.size()); }
    // Growing fills the new slots with T() and shrinking drops the tail; the status is always
    // success.
    HStatus setLength(unsigned int count)
    {
        m_v.resize(count);
        return HStatus::statusSuccess;
    }
    void clear() { m_v.clear(); }

    // Example: on a length-3 array, a[5] = 9 writes the scratch value, and a later read of a[5]
    // yields T() again, because scratch() resets it on each call.
    T& operator[](unsigned int i) { return i < m_v.size() ? m_v[i] : scratch(); }
    const T& operator[](unsigned int i) const { return i < m_v.size() ? m_v[i] : scratch(); }

    HStatus set(const T& value, unsigned int i)
    {
        if (i >= m_v.size()) return HStatus::statusInvalidParameter;
        m_v[i] = value;
        return HStatus::statusSuccess;
    }
    HStatus append(const T& value)
    {
        m_v.push_back(value);
        return HStatus::statusSuccess;
    }
    HStatus insert(const T& value, unsigned int i)
    {
        // i == length() is allowed and appends, so a length-3 array accepts 0 to 3 and rejects 4.
        if (i > m_v.size()) return HStatus::statusInvalidParameter;
        m_v.insert(m_v.begin() + i, value);
        return HStatus::statusSuccess;
    }
    HStatus remove(unsigned int i)
    {
        if (i >= m_v.size()) return HStatus::statusInvalidParameter;
        m_v.erase(m_v.begin() + i);
        return HStatus::statusSuccess;
    }
    HStatus copy(const HArray& other)
    {
        m_v = other.m_v;
        return HStatus::statusSuccess;
    }

    bool operator==(const HArray& o) const { return m_v == o.m_v; }
    bool operator!=(const HArray& o) const { return m_v != o.m_v; }

    typename std::vector<T>::iterator begin() { return m_v.begin(); }
    typename std::vector<T>::iterator end() { return m_v.end(); }
    typename std::vector<T>::const_iterator begin() const { return m_v.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_v.end(); }

    std::vector<T>& vector() { return m_v; }
    const std::vector<T>& vector() const { return m_v; }

private:
    static T& scratch()
    {
        // There is one value per thread and per T, shared by every HArray<T> on that thread, so a
        // reference kept from an earlier stray access is cleared by the next one.
        static thread_local T value;
        value = T();
        return value;
    }
    std::vector<T> m_v;
};

using HIntArray = HArray<int>;
using HUintArray = HArray<unsigned int>;
using HShortArray = HArray<short>;
using HDoubleArray = HArray<double>;
using HFloatArray = HArray<float>;
using HStringArray = HArray<HString>;
using HPointArray = HArray<HPoint>;
using HFloatPointArray = HArray<HFloatPoint>;
using HVectorArray = HArray<HVector>;
using HFloatVectorArray = HArray<HFloatVector>;
using HColorArray = HArray<HColor>;
using HMatrixArray = HArray<HMatrix>;
using HObjectArray = HArray<HObject>;
