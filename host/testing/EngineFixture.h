// A fixture for tests that run command text through the host: a fresh
// session per test, the test plug-ins loaded once, `print` output and
// messages captured.
#pragma once

#include "engine/Engine.h"
#include "engine/CommandDoor.h"
#include "engine/Plugins.h"

#include <hevra/HFnMesh.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace hevra::testing {

struct Ran {
    bool ok = false;
    lang::Value result;
    std::string error;  // "source:line:column: message"
};

class EngineTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        engine::setMessageEcho(false);
        loadPlugins({"testNodes", "testCommands"});
    }
    // The host's test plug-ins are in a folder of their own, which loadPlugin
    // does not search by default: the suite adds it to the plug-in path.
    static void searchTestPlugins()
    {
        std::vector<std::string> path = engine::plugins().searchPath();
        if (std::find(path.begin(), path.end(), HEVRA_TESTPLUGINS_DIR) != path.end()) return;
        path.push_back(HEVRA_TESTPLUGINS_DIR);
        engine::plugins().setSearchPath(path);
    }
    // Loads the plug-ins not loaded yet (for a suite's SetUpTestSuite).
    static void loadPlugins(std::initializer_list<const char*> names)
    {
        searchTestPlugins();
        for (const char* name : names)
            if (!engine::plugins().isLoaded(name)) {
                std::string error;
                ASSERT_TRUE(engine::plugins().load(name, nullptr, &error)) << error;
            }
    }

protected:
    void SetUp() override
    {
        engine::resetSession();
        engine::clearMessages();
        engine::clearJournal();
        output.clear();
        engine::setOutput([this](const std::string& text) { output += text; });
    }
    void TearDown() override
    {
        engine::setOutput(nullptr);
        engine::resetSession();
    }

public:
    // Runs text as a script does (undo on unless asked otherwise).
    static Ran run(const std::string& text, bool undo = true)
    {
        engine::TextOutcome o = engine::runText(text, "t", false, undo);
        return Ran{static_cast<bool>(o.status), o.result, o.error};
    }
    // The result of text that must succeed.
    static lang::Value value(const std::string& text)
    {
        Ran r = run(text, false);
        EXPECT_TRUE(r.ok) << text << ": " << r.error;
        return r.result;
    }
    static std::string lastMessage()
    {
        return engine::messages().empty() ? std::string() : engine::messages().back().text;
    }

protected:
    std::string output;
};

using Strings = std::vector<std::string>;

// The names of the nodes of a type, in creation order (none: empty).
inline Strings namesOfType(const std::string& type)
{
    lang::Value v = EngineTest::run("ls -type " + type, false).result;
    return v.kind() == lang::Kind::StringArray ? v.stringArray() : Strings{};
}

// "mesh1": a grid of nx by ny unit quads in the xy plane (normals +z),
// vertex (i, j) numbered j (nx + 1) + i.
inline void makeGridMesh(int nx, int ny)
{
    HPointArray p;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) p.append(HPoint(i, j, 0));
    HIntArray counts, ids;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * (nx + 1) + i;
            counts.append(4);
            for (int v : {a, a + 1, a + nx + 2, a + nx + 1}) ids.append(v);
        }
    HFnMesh fn;
    HStatus st;
    fn.create((nx + 1) * (ny + 1), nx * ny, p, counts, ids, HObject::kNullObj, &st);
    ASSERT_TRUE(st);
}

}  // namespace hevra::testing
