// A node's connection point for one attribute (or one element of an array
// attribute, or a child of such an element).
//
// A plug compares equal to an attribute when it is a plug of exactly that
// attribute: a child plug is not its parent (outColorR != outColor).
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HEVRA_API HPlug {
public:
    HPlug() = default;
    HPlug(const HObject& node, const HObject& attribute);

    bool isNull() const;
    HObject attribute(HStatus* ReturnStatus = nullptr) const;
    HObject node(HStatus* ReturnStatus = nullptr) const;
    // "node.attribute", with "[i]" for array elements and long names.
    HString name(HStatus* ReturnStatus = nullptr) const;
    HString partialName(bool includeNodeName = false, bool useLongNames = false, HStatus* ReturnStatus = nullptr) const;

    bool operator==(const HObject& attribute) const { return m_attr == attribute; }
    bool operator!=(const HObject& attribute) const { return !(*this == attribute); }
    bool operator==(const HPlug& other) const
    {
        return m_node == other.m_node && m_attr == other.m_attr && m_element == other.m_element &&
               (m_outer < 0 ? 0 : m_outer) == (other.m_outer < 0 ? 0 : other.m_outer);
    }
    bool operator!=(const HPlug& other) const { return !(*this == other); }

    bool isCompound(HStatus* ReturnStatus = nullptr) const;
    bool isChild(HStatus* ReturnStatus = nullptr) const;
    bool isArray(HStatus* ReturnStatus = nullptr) const;
    bool isElement(HStatus* ReturnStatus = nullptr) const;
    unsigned int numChildren(HStatus* ReturnStatus = nullptr) const;
    HPlug child(unsigned int index, HStatus* ReturnStatus = nullptr) const;
    HPlug child(const HObject& attribute, HStatus* ReturnStatus = nullptr) const;
    HPlug parent(HStatus* ReturnStatus = nullptr) const;
    HPlug array(HStatus* ReturnStatus = nullptr) const;
    HPlug elementByLogicalIndex(unsigned int logicalIndex, HStatus* ReturnStatus = nullptr) const;
    // The element at a position among the existing ones (in logical index
    // order); operator[] is the same.
    HPlug elementByPhysicalIndex(unsigned int physicalIndex, HStatus* ReturnStatus = nullptr) const;
    HPlug operator[](unsigned int physicalIndex) const { return elementByPhysicalIndex(physicalIndex); }
    // Makes this plug (of an array attribute, or of a child of one) the plug
    // of element `index` of the array `attribute` (null: the nearest array
    // at or above this plug's attribute).
    HStatus selectAncestorLogicalIndex(unsigned int index, const HObject& attribute = HObject::kNullObj);
    unsigned int logicalIndex(HStatus* ReturnStatus = nullptr) const;
    unsigned int numElements(HStatus* ReturnStatus = nullptr) const;
    HStatus getExistingArrayAttributeIndices(HIntArray& indices) const;

    bool isConnected(HStatus* ReturnStatus = nullptr) const;
    bool isDestination(HStatus* ReturnStatus = nullptr) const;
    bool isSource(HStatus* ReturnStatus = nullptr) const;
    bool connectedTo(HArray<HPlug>& plugs, bool asDestination, bool asSource, HStatus* ReturnStatus = nullptr) const;

    // Values, evaluated through the graph on reading. Setting limits the value
    // to the attribute's hard range.
    bool asBool(HStatus* ReturnStatus = nullptr) const;
    short asShort(HStatus* ReturnStatus = nullptr) const;
    int asInt(HStatus* ReturnStatus = nullptr) const;
    float asFloat(HStatus* ReturnStatus = nullptr) const;
    double asDouble(HStatus* ReturnStatus = nullptr) const;
    HString asString(HStatus* ReturnStatus = nullptr) const;
    HStatus getValue(bool& value) const;
    HStatus getValue(short& value) const;
    HStatus getValue(int& value) const;
    HStatus getValue(float& value) const;
    HStatus getValue(double& value) const;
    HStatus getValue(HString& value) const;
    // Typed values as data objects (string data, string array data). Setting
    // the null object on a string plug stores the empty string.
    HStatus getValue(HObject& data) const;
    HStatus setValue(bool value);
    HStatus setValue(short value);
    HStatus setValue(int value);
    HStatus setValue(float value);
    HStatus setValue(double value);
    HStatus setValue(const HString& value);
    HStatus setValue(const char* value);
    HStatus setValue(const HObject& data);

    // Host side: the logical index of the array element this plug is (or is
    // under), -1 for none; for a plug under an array inside an element of
    // another array, that outer element too (-1: element 0).
    HPlug(const HObject& node, const HObject& attribute, int element, int outer = -1)
        : m_node(node), m_attr(attribute), m_element(element), m_outer(outer)
    {}
    int elementIndex() const { return m_element; }
    int outerIndex() const { return m_outer; }
    const HObject& nodeObject() const { return m_node; }
    const HObject& attributeObject() const { return m_attr; }

private:
    HObject m_node;
    HObject m_attr;
    int m_element = -1;
    int m_outer = -1;
};

using HPlugArray = HArray<HPlug>;
