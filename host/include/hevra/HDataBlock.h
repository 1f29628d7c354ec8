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
#include <hevra/HPlug.h>

class HEVRA_API HDataBlock {
public:
    HDataHandle inputValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HDataHandle inputValue(const HPlug& plug, HStatus* ReturnStatus = nullptr);
    HDataHandle outputValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HDataHandle outputValue(const HPlug& plug, HStatus* ReturnStatus = nullptr);
    HArrayDataHandle inputArrayValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    HArrayDataHandle outputArrayValue(const HObject& attribute, HStatus* ReturnStatus = nullptr);

    // Marks a plug (or an attribute) clean: its value in this block is final.
    HStatus setClean(const HPlug& plug) { return setClean(plug.attributeObject()); }
    HStatus setClean(const HObject& attribute);
    bool isClean(const HObject& attribute, HStatus* ReturnStatus = nullptr);
    bool isClean(const HPlug& plug, HStatus* ReturnStatus = nullptr);

    // Host side: not for plug-ins.
    explicit HDataBlock(hevra::scene::DataBlock* impl);
    // A block whose inline paths run over `view` when `inlineType` (the node
    // type) is given; the host has set view->fast to match.
    HDataBlock(hevra::scene::DataBlock* impl, hevra::sdk::BlockView* view, const void* inlineType)
        : m_impl(impl),
          m_view(view),
          m_inlineType(inlineType ? inlineType : this),
          m_bytes(view->bytes),
          m_clean(view->clean),
          m_inlineOffsets(view->inlineOffsets)
    {}
    HDataBlock(const HDataBlock&) = delete;
    HDataBlock& operator=(const HDataBlock&) = delete;
    hevra::scene::DataBlock* impl() const { return m_impl; }

private:
    // Where an inline read finds the attribute's value, or -1 when the call
    // has to go through the host library (another type's attribute, no
    // storage in the block, failure injection armed, ...).
    int inlineOffset(const hevra::sdk::AttrLayout* a) const;
    HDataHandle inlineHandle(const hevra::sdk::AttrLayout* a, int offset) const;
    // A copy, not the returned object itself: the handle an inline read makes
    // then never has its address taken, and stays in registers.
    static HDataHandle copy(const HDataHandle& h) { return h; }

    HDataHandle inputValueSlow(const HObject& attribute, HStatus* ReturnStatus);
    HDataHandle outputValueSlow(const HObject& attribute, HStatus* ReturnStatus);
    HStatus setCleanSlow(const HObject& attribute);

    hevra::scene::DataBlock* m_impl;
    hevra::sdk::BlockView* m_view;
    // The block's node type while the inline paths may run; otherwise an
    // address that is no node type, so that every call goes to the host.
    const void* m_inlineType;
    unsigned char* m_bytes;
    unsigned char* m_clean;
    const int* m_inlineOffsets;
};

// ===========================================================================
// Host-side details: the inline paths, over the layouts at the end of
// HObject.h and HDataHandle.h (not part of the SDK's API).

inline HDataHandle HDataBlock::inputValue(const HObject& attribute, HStatus* ReturnStatus)
{
    if (const int offset = inlineOffset(attribute.layout()); offset >= 0) {
        if (ReturnStatus) *ReturnStatus = HStatus::statusSuccess;
        return inlineHandle(attribute.layout(), offset);
    }
    return copy(inputValueSlow(attribute, ReturnStatus));
}

inline HDataHandle HDataBlock::outputValue(const HObject& attribute, HStatus* ReturnStatus)
{
    if (const int offset = inlineOffset(attribute.layout()); offset >= 0) {
        if (ReturnStatus) *ReturnStatus = HStatus::statusSuccess;
        return inlineHandle(attribute.layout(), offset);
    }
    return copy(outputValueSlow(attribute, ReturnStatus));
}

inline HStatus HDataBlock::setClean(const HObject& attribute)
{
    const hevra::sdk::AttrLayout* a = attribute.layout();
    if (a && a->owner == m_inlineType) {
        m_clean[a->slot] = 1;
        return HStatus::statusSuccess;
    }
    return setCleanSlow(attribute);
}

inline int HDataBlock::inlineOffset(const hevra::sdk::AttrLayout* a) const
{
    return a && a->owner == m_inlineType ? m_inlineOffsets[a->slot] : -1;
}

inline HDataHandle HDataBlock::inlineHandle(const hevra::sdk::AttrLayout* a, int offset) const
{
    return HDataHandle(m_view, a, m_bytes, m_bytes + offset, a->valueKind, -1);
}
