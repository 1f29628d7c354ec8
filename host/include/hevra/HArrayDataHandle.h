// A handle over the elements of an array attribute inside a data block.
// It starts on the first element; next() moves on and fails after the last.
#pragma once

#include <hevra/HDataHandle.h>

class HEVRA_API HArrayDataHandle {
public:
    HArrayDataHandle() = default;

    unsigned int elementCount(HStatus* ReturnStatus = nullptr) const;
    // Logical index of the current element.
    unsigned int elementIndex(HStatus* ReturnStatus = nullptr) const;
    HDataHandle inputValue(HStatus* ReturnStatus = nullptr);
    HDataHandle outputValue(HStatus* ReturnStatus = nullptr);
    HStatus next();
    HStatus jumpToElement(unsigned int logicalIndex);
    HStatus jumpToArrayElement(unsigned int position);
    HStatus setClean();

    // Host side: not for plug-ins.
    HArrayDataHandle(hevra::scene::DataBlock* block, const hevra::scene::Attribute* attribute, void* array)
        : m_block(block), m_attr(attribute), m_array(array)
    {}

private:
    hevra::scene::DataBlock* m_block = nullptr;
    const hevra::scene::Attribute* m_attr = nullptr;
    void* m_array = nullptr;
    unsigned int m_position = 0;
};
