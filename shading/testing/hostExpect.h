// GoogleTest expectations on plug-ins driven through the host (hostTest.h):
// attribute rows compared slot by slot, registration values with the
// refresh text run at load and unload, and registration failures passed on.
#pragma once

#include "hostTest.h"

#include <hevra/HPxNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace shadingtest {

// Compares the rows slot by slot: a missing or unexpected row, or a row for
// which `same` says no, is a failure that names the slot and shows both rows
// through `describe`.
template <class Row, class Same, class Describe>
void expectRows(const std::vector<Row>& got, const std::vector<Row>& want, Same same, Describe describe)
{
    const size_t n = std::max(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
        if (i >= got.size()) {
            ADD_FAILURE() << "missing " << describe(want[i]);
            continue;
        }
        if (i >= want.size()) {
            ADD_FAILURE() << "unexpected " << describe(got[i]);
            continue;
        }
        EXPECT_TRUE(same(got[i], want[i]))
            << "slot " << i << "\n  got  " << describe(got[i]) << "\n  want " << describe(want[i]);
    }
}

// What a plug-in registers, and the refresh texts it runs.
struct RegistrationWant {
    std::string plugin, typeName;
    unsigned int typeId;
    std::string classification, vendor, version, apiVersion;
    std::string loadText, unloadText;  // run after registering and after deregistering
    // Checks on a node just created (what it declares about itself).
    std::function<void(Node*)> checkNode;
};

// Registration values, and the refresh text run once after registering and
// once after deregistering (display and undo off), byte for byte.
inline void expectRegistrationAndRefresh(const RegistrationWant& w)
{
    const size_t before = hevra::engine::journal().size();
    {
        PluginScope p(w.plugin);
        ASSERT_TRUE(p.loaded()) << p.error();
        NodeType* t = nodeType(w.typeName);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->id, w.typeId);
        EXPECT_EQ(t->classification, w.classification);
        EXPECT_EQ(t->kind, static_cast<int>(HPxNode::nodeKindDependency));
        EXPECT_EQ(p.record()->vendor, w.vendor);
        EXPECT_EQ(p.record()->version, w.version);
        EXPECT_EQ(p.record()->apiVersion, w.apiVersion);
        const auto loaded = journalSince(before);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].text, w.loadText);
        EXPECT_FALSE(loaded[0].display);
        EXPECT_FALSE(loaded[0].undo);
        Node* n = createNode(w.typeName);
        ASSERT_NE(n, nullptr);
        if (w.checkNode) w.checkNode(n);
    }
    EXPECT_EQ(nodeType(w.typeName), nullptr);
    const auto all = journalSince(before);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].text, w.unloadText);
    EXPECT_FALSE(all[1].display);
    EXPECT_FALSE(all[1].undo);
}

// A failed registration is returned (the plug-in does not load) and runs no
// refresh text; a failed deregistration keeps the plug-in loaded, likewise
// without the text.
inline void expectRegistrationFailuresPassedOn(const std::string& plugin, const std::string& typeName)
{
    const size_t before = hevra::engine::journal().size();
    hevra::hooks::arm("HFnPlugin::registerNode", 1);
    {
        PluginScope p(plugin);
        hevra::hooks::disarmAll();
        EXPECT_FALSE(p.loaded());
        EXPECT_EQ(nodeType(typeName), nullptr);
    }
    EXPECT_TRUE(journalSince(before).empty());

    PluginScope p(plugin);
    ASSERT_TRUE(p.loaded()) << p.error();
    const size_t loaded = hevra::engine::journal().size();
    hevra::hooks::arm("HFnPlugin::deregisterNode", 1);
    std::string error;
    EXPECT_FALSE(p.unload(&error));
    hevra::hooks::disarmAll();
    EXPECT_NE(error.find("uninitializePlugin"), std::string::npos) << error;
    EXPECT_TRUE(journalSince(loaded).empty());
    EXPECT_NE(nodeType(typeName), nullptr);
    EXPECT_TRUE(p.unload());
    hevra::hooks::clearInjected();
}

}  // namespace shadingtest
