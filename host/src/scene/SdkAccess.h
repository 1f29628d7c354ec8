// Small helpers of the SDK function sets over the scene.
#pragma once

#include "scene/Scene.h"

#include <hevra/HObject.h>
#include <hevra/HStatus.h>

namespace hevra::scene {

inline Node* liveNode(const HObject& o)
{
    ObjectRecord* r = o.record();
    if (!r || r->recordKind != RecordKind::node) return nullptr;
    Node* n = static_cast<Node*>(r);
    return n->dead ? nullptr : n;
}

inline void setStatus(HStatus* st, HStatus value)
{
    if (st) *st = value;
}

// The scene node behind a plug-in's node object (HPxNode keeps it private):
// set while the node lives in the scene, null once it is deleted.
struct NodeAccess {
    static Node* node(const HPxNode& impl) { return impl.m_node; }
    static void setNode(HPxNode& impl, Node* node) { impl.m_node = node; }
};

}  // namespace hevra::scene
