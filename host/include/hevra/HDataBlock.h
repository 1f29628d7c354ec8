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
    HDataHandle inputValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HDataHandle inputValue(const HPlug& plug, HStatus* ReturnStatus = nullptr);
    HDataHandle outputValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HDataHandle outputValue(const HPlug& plug, HStatus* ReturnStatus = nullptr);
    HArrayDataHandle inputArrayValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HArrayDataHandle outputArrayValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    // Marks a plug (or an attribute) clean: its value in this block is final.
    HStatus setClean(const HPlug& plug);
    HStatus setClean(const HObject& attribute);
    bool isClean(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    bool isClean(const HPlug& plug, HStatus* ReturnStatus = nullptr);

    // Host side.
    explicit HDataBlock(hevra::scene::DataBlock* impl) : m_impl(impl) {}
    HDataBlock(const HDataBlock&) = delete;
    HDataBlock& operator=(const HDataBlock&) = delete;
    hevra::scene::DataBlock* impl() const { return m_impl; }

private:
    hevra::scene::DataBlock* m_impl;
};
