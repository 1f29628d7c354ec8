// Imports KVX files made by the test writer through the loaded kvxReader
// plug-in, in the engine fixture's fresh session per test, and reads back the
// scene and the command texts the import ran.
#pragma once

#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/Hooks.h"
#include "KvxWriter.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/Shading.h"
#include "engine/Translators.h"
#include "testing/EngineFixture.h"
#include "testing/SceneDump.h"

#include <hevra/HGlobal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kvxhost {

using hevra::scene::Node;
using hevra::testing::Ran;
using hevra::testing::Strings;

// Fixture for the KVX import tests: the plug-in is loaded once for the suite, each test runs in
// the base fixture's session, and files written through file() are deleted after the base
// teardown.
class KvxHostTest : public hevra::testing::EngineTest {
public:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        // Runs after the base suite setup, so the KVX translator stays registered across all tests
        // of the suite.
        loadPlugins({"kvxReader"});
    }

protected:
    void TearDown() override
    {
        EngineTest::TearDown();
        // Files are removed only after the base teardown. A failed std::remove is ignored, for
        // example for a file that a test already deleted to simulate a missing file.
        for (const std::string& p : m_files) std::remove(p.c_str());
    }

    // Writes bytes to a file of this test; its path.
    std::string file(const std::vector<uint8_t>& bytes, const std::string& extension = ".kvx")
    {
        // The name joins the test's name and the number of files it has written so far, so a
        // test's second file, such as kvx_Foo_1.kvx, never overwrites its first.
        std::string path = std::string(::testing::TempDir()) + "kvx_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(m_files.size()) + extension;
        FILE* f = std::fopen(path.c_str(), "wb");
        // If the file cannot be opened, its path is still recorded and returned. Empty bytes leave
        // an empty file rather than no file.
        if (f) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        m_files.push_back(path);
        return path;
    }

    // `file -import PATH`; the texts the import ran are those the journal
    // holds after the import command itself.
    static hevra::testing::Ran import(const std::string& path)
    {
        // Cleared first so that entry 0 of the journal is this import command, the entry
        // importTexts skips.
        hevra::engine::clearJournal();
        return run("file -import " + quoted(path));
    }

    // Quoted so that the path reaches the command text as a single argument.
    static std::string quoted(const std::string& text) { return HGlobal::quoteText(HString(text)).str(); }

    // The command texts run inside the last import (the command itself left out).
    static Strings importTexts()
    {
        Strings out;
        const auto& j = hevra::engine::journal();
        // Starts at 1 to leave out the import command itself; a journal of zero or one entries
        // gives an empty list.
        for (size_t i = 1; i < j.size(); ++i) out.push_back(j[i].text);
        return out;
    }

    static hevra::scene::Scene& scene() { return hevra::scene::Scene::active(); }
    static Node* node(const std::string& name) { return scene().findNode(name); }
    static std::string typeOf(const std::string& name)
    {
        Node* n = node(name);
        return n ? n->type->name : std::string("<none>");
    }
    static const hevra::geometry::Mesh* meshOf(const std::string& name)
    {
        auto* m = hevra::scene::MeshShapeNode::of(node(name));
        return m ? &m->mesh() : nullptr;
    }
    static std::vector<double> numbers(const std::string& plug)
    {
        std::vector<double> v;
        hevra::scene::PlugRef ref;
        // An unknown plug gives an empty vector, not an error.
        if (scene().findPlug(plug, &ref)) scene().getNumbers(ref, v);
        return v;
    }
    static std::string text(const std::string& plug)
    {
        hevra::scene::PlugRef ref;
        hevra::scene::PlugValue v;
        if (!scene().findPlug(plug, &ref) || !scene().evaluate(ref, v)) return "<none>";
        return v.data.str.str();
    }
    // "source.attr" of the connection into a plug, or "".
    static std::string sourceOf(const std::string& plug)
    {
        hevra::scene::PlugRef ref;
        if (!scene().findPlug(plug, &ref)) return "<none>";
        const hevra::scene::Connection* c = scene().incoming(ref);
        return c ? scene().plugName(c->src) : std::string();
    }
    // The shading group of each face of a mesh shape ("" for none).
    static Strings faceGroups(const std::string& shape)
    {
        Strings out;
        Node* n = node(shape);
        const hevra::geometry::Mesh* m = meshOf(shape);
        // With no mesh the loop never runs and the list is empty; otherwise there is one entry per
        // face, in face order.
        for (int f = 0; m && f < m->numFaces(); ++f) {
            Node* g = hevra::scene::shadingGroupOf(n, f);
            out.push_back(g ? g->name() : std::string());
        }
        return out;
    }
    static Strings namesOfType(const std::string& type)
    {
        Strings out;
        // Names come in the scene's node order, and tests compare them as ordered lists.
        for (Node* n : scene().nodes())
            if (n->type->name == type) out.push_back(n->name());
        return out;
    }
    static std::string parentOf(const std::string& name)
    {
        Node* p = hevra::scene::dagParent(node(name));
        return p ? p->name() : std::string();
    }

private:
    // Paths written by file() in the current test; TearDown deletes them.
    std::vector<std::string> m_files;
};

// --- file pieces ---------------------------------------------------------------

inline kvxtest::MeshSpec triangle(const std::string& name, const std::string& material = std::string())
{
    kvxtest::MeshSpec m;
    m.name = name;
    m.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
    m.faces = {{0, 1, 2, 0}};
    m.uvs = {{0.25f, 0.5f}, {1, 0}, {0, 1}};
    if (!material.empty()) m.groups = {{material, {0}}};
    return m;
}

inline kvxtest::MaterialSpec textured(const std::string& name, const std::string& texture)
{
    kvxtest::MaterialSpec m = kvxtest::namedMaterial(name);
    m.texture = texture;
    return m;
}

struct SceneSpec {
    std::vector<kvxtest::MaterialSpec> materials;
    std::vector<kvxtest::MeshSpec> meshes;
};

inline std::vector<uint8_t> kvxFile(const SceneSpec& s)
{
    kvxtest::KvxWriter w;
    kvxtest::start(w);
    for (const auto& m : s.materials) kvxtest::writeMaterial(w, m);
    for (const auto& m : s.meshes) kvxtest::writeMesh(w, m);
    kvxtest::finish(w);
    return w.bytes();
}

}  // namespace kvxhost
