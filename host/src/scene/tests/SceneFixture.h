// A fixture for the scene's unit tests that drive node types of their own
// in-process (no engine, no plug-in files): a scene of the test's own with
// its mutators, node types registered once per process, and stored values
// read and written by plug path ("node.attribute").
#pragma once

#include "scene/BuiltinNodes.h"
#include "scene/NodeType.h"
#include "scene/Scene.h"
#include "scene/SceneWrites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hevra::scene::scenetest {

// Registers a node type as the host registers its own (the initializer run
// with the type current, then laid out); a type already registered under the
// name is returned as it is. Null when the initializer or the registration
// fails.
inline NodeType* registerType(const char* name, unsigned id, HCreatorFunction creator, HInitializeFunction init)
{
    if (NodeType* t = registry().find(name)) return t;
    return registerBuiltinType(name, id, HFn::typePluginDependNode, creator, init) ? registry().find(name) : nullptr;
}

class SceneFixture : public ::testing::Test {
protected:
    Node* create(const char* type, const char* name = "")
    {
        Node* n = nullptr;
        std::string error;
        EXPECT_TRUE(writes.createNode(type, name, &n, &error)) << error;
        return n;
    }
    PlugRef plug(const std::string& path)
    {
        PlugRef p;
        std::string error;
        EXPECT_TRUE(scene.findPlug(path, &p, &error)) << error;
        return p;
    }
    std::vector<double> get(const std::string& path)
    {
        std::vector<double> v;
        std::string error;
        EXPECT_TRUE(scene.getNumbers(plug(path), v, &error)) << error;
        return v;
    }
    HStatus set(const std::string& path, std::vector<double> v, std::string* error = nullptr)
    {
        return writes.setNumbers(plug(path), v.data(), v.size(), error);
    }

    Scene scene;
    SceneWrites writes{scene};
};

}  // namespace hevra::scene::scenetest
