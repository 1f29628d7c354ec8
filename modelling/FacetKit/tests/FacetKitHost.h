// Runs command text with the FacetKit plug-in loaded in the host.
#pragma once

#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Plugins.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace facetkit_test {

using hevra::scene::Node;

class FacetKitHost : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        hevra::engine::setMessageEcho(false);
        load();
    }
    static void load()
    {
        if (!hevra::engine::plugins().isLoaded("FacetKit")) {
            std::string error;
            ASSERT_TRUE(hevra::engine::plugins().load("FacetKit", nullptr, &error)) << error;
        }
    }

protected:
    void SetUp() override
    {
        hevra::engine::resetSession();
        hevra::engine::clearMessages();
    }
    void TearDown() override { hevra::engine::resetSession(); }

    // Runs text with undo on; the result as text (array elements joined by
    // blanks), or a failure with the error.
    static ::testing::AssertionResult run(const std::string& text, std::string* result = nullptr)
    {
        hevra::engine::TextOutcome o = hevra::engine::runText(text, "t", false, true);
        if (!o.status) return ::testing::AssertionFailure() << text << ": " << o.error;
        if (result) *result = o.result.toString();
        return ::testing::AssertionSuccess();
    }
    static std::string result(const std::string& text)
    {
        std::string r;
        EXPECT_TRUE(run(text, &r));
        return r;
    }
    // The errors of text that must fail: the messages it posted and the
    // failure.
    static std::string error(const std::string& text)
    {
        hevra::engine::clearMessages();
        hevra::engine::TextOutcome o = hevra::engine::runText(text, "t", false, true);
        EXPECT_FALSE(o.status) << text;
        std::string all;
        for (const hevra::engine::Message& m : hevra::engine::messages())
            if (m.kind == hevra::engine::MessageKind::error) all += m.text + "\n";
        return all + o.error;
    }
    static Node* node(const std::string& name) { return hevra::scene::Scene::active().findNode(name); }
    static size_t nodeCount() { return hevra::scene::Scene::active().nodes().size(); }
    static bool warned(const std::string& part)
    {
        for (const hevra::engine::Message& m : hevra::engine::messages())
            if (m.kind == hevra::engine::MessageKind::warning && m.text.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace facetkit_test
