// The per-evaluation data block that the host hands to HPxNode::compute.
//
// It holds the values of the inputs the compute reads (pulled through
// connections when they are read) and of its outputs. What a compute writes
// into an input value stays in this block: later reads of the same
// evaluation see it, the node's stored value does not change.
//
// Asking for an attribute the node does not have gives a failure status
// (statusAttributeNotFound) and an invalid handle; never a crash.
#pragma once

#include <hevra/HArrayDataHandle.h>
#include <hevra/HDataHandle.h>

class HEVRA_API HDataBlock {
public:
    HDataHandle inputValue(const HObject& attribute, HStatus* ReturnStatus = nullptr)
    {
        const hevra::sdk::AttrLayout* a = attribute.layout();
        if (m_fast && a && a->owner == m_type && !a->arrayRoot && a->offset >= 0 && (!m_pulled || m_pulled[a->slot])) {
            if (ReturnStatus) *ReturnStatus = HStatus::statusSuccess;
            return HDataHandle(m_impl, a, m_bytes, m_bytes + a->offset, a->valueKind, -1);
        }
        return inputValueSlow(attribute, ReturnStatus);
    }
    HDataHandle inputValue(const HPlug& plug, HStatus* ReturnStatus = nullptr);
    HDataHandle outputValue(const HObject& attribute, HStatus* ReturnStatus = nullptr)
    {
        const hevra::sdk::AttrLayout* a = attribute.layout();
        if (m_fast && a && a->owner == m_type && !a->arrayRoot && a->offset >= 0) {
            m_touched[a->slot] = 1;
            if (ReturnStatus) *ReturnStatus = HStatus::statusSuccess;
            return HDataHandle(m_impl, a, m_bytes, m_bytes + a->offset, a->valueKind, -1);
        }
        return outputValueSlow(attribute, ReturnStatus);
    }
    HDataHandle outputValue(const HPlug& plug, HStatus* ReturnStatus = nullptr);
    HArrayDataHandle inputArrayValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HArrayDataHandle outputArrayValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    // Marks a plug (or an attribute) clean: its value in this block is final.
    HStatus setClean(const HPlug& plug);
    HStatus setClean(const HObject& attribute);
    bool isClean(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    bool isClean(const HPlug& plug, HStatus* ReturnStatus = nullptr);

    // Host side.
    explicit HDataBlock(hevra::scene::DataBlock* impl);
    HDataBlock(const HDataBlock&) = delete;
    HDataBlock& operator=(const HDataBlock&) = delete;
    hevra::scene::DataBlock* impl() const { return m_impl; }

private:
    HDataHandle inputValueSlow(const HObject& attribute, HStatus* ReturnStatus);
    HDataHandle outputValueSlow(const HObject& attribute, HStatus* ReturnStatus);

    hevra::scene::DataBlock* m_impl;
    // The block's layout, for lookups without a call into the host library.
    const hevra::scene::NodeType* m_type = nullptr;
    unsigned char* m_bytes = nullptr;
    const unsigned char* m_pulled = nullptr;
    unsigned char* m_touched = nullptr;
    bool m_fast = false;  // off while failure injection is armed
};
