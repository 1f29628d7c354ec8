// A fixture for the stroke tools' host tests, on the engine fixture (a fresh
// session per test, command text run as a script runs it): the tool's
// plug-in loaded, strokes played through toolEvent, and the texts the tool
// ran read back from the journal.
#pragma once

#include "testing/EngineFixture.h"
#include "engine/Contexts.h"
#include "engine/Tools.h"
#include "engine/UndoQueue.h"
#include "geometry/Image.h"
#include "geometry/Mesh.h"
#include "scene/Hooks.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "view/ViewImage.h"

#include <hevra/HEvent.h>
#include <hevra/HPxContext.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace strokeTest {

using hevra::lang::Value;
using hevra::testing::Ran;
using hevra::testing::Strings;
namespace engine = hevra::engine;
namespace scene = hevra::scene;
namespace geometry = hevra::geometry;

struct Point {
    int x, y;
};

class StrokeFixture : public hevra::testing::EngineTest {
protected:
    // The tool's plug-in, loaded unless it is (for a suite's SetUpTestSuite
    // and for tests that unloaded it); messages are not echoed.
    static void loadPlugin(const char* name)
    {
        engine::setMessageEcho(false);
        loadPlugins({name});
    }
    void TearDown() override
    {
        hevra::hooks::disarmAll();
        EngineTest::TearDown();
    }

    static void must(const std::string& text)
    {
        Ran r = run(text);
        ASSERT_TRUE(r.ok) << text << ": " << r.error;
    }

    // A press at the first point, drags through the others, a release at
    // the last; flags such as "-ctrl" or "-button middle" go with every event.
    static void stroke(const std::vector<Point>& points, const std::string& flags = "",
                       const std::string& releaseFlags = "")
    {
        ASSERT_GE(points.size(), 1u);
        auto at = [](Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
        must("toolEvent -press " + at(points.front()) + " " + flags);
        for (size_t i = 1; i < points.size(); ++i) must("toolEvent -drag " + at(points[i]) + " " + flags);
        must("toolEvent -release " + at(points.back()) + " " + flags + " " + releaseFlags);
    }

    // Events handed straight to the current tool, past the host's check of
    // their order: "press X Y", "drag X Y", "hold X Y", "release X Y" (left
    // button) or "delete".
    static void deliverDirectly(const Strings& events)
    {
        HPxContext* tool = engine::pluginContext(engine::currentContext());
        ASSERT_NE(tool, nullptr);
        bool down = false;
        for (const std::string& text : events) {
            std::istringstream in(text);
            std::string kind;
            HEvent::State state;
            in >> kind >> state.x >> state.y;
            if (kind == "press") down = true;
            if (kind == "release") down = false;
            state.leftHeld = down;
            HEvent event(state);
            if (kind == "press")
                tool->doPress(event);
            else if (kind == "drag")
                tool->doDrag(event);
            else if (kind == "hold")
                tool->doHold(event);
            else if (kind == "release")
                tool->doRelease(event);
            else
                tool->deleteAction();
        }
    }
    // Sequences a mouse does not send, each with the count of modelling
    // texts it runs: ignored, or the stroke under way goes on (here, from
    // `from` to `to`, a stroke that runs one text).
    struct OutOfOrder {
        Strings events;
        size_t texts;
    };
    static std::vector<OutOfOrder> outOfOrderSequences(Point from, Point to)
    {
        auto at = [](const char* kind, Point p) {
            return std::string(kind) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
        };
        return {
            {{at("drag", to)}, 0},
            {{at("hold", to), at("release", to)}, 0},
            {{at("press", from), at("press", to), at("drag", to), at("release", to), at("release", to)}, 1},
            {{at("press", from), at("drag", to), "delete", at("drag", from), at("hold", from), at("release", from)}, 0},
            {{at("press", from), at("release", from), at("drag", to), at("release", to)}, 0},
        };
    }

    // Texts run with display and undo on since the journal was cleared.
    static Strings modellingTexts()
    {
        Strings out;
        for (const engine::JournalEntry& e : engine::journal())
            if (e.display && e.undo) out.push_back(e.text);
        return out;
    }
    // Every text run (display and undo off as well).
    static Strings allTexts()
    {
        Strings out;
        for (const engine::JournalEntry& e : engine::journal()) out.push_back(e.text);
        return out;
    }
    static bool ran(const std::string& text)
    {
        for (const engine::JournalEntry& e : engine::journal())
            if (e.text == text) return true;
        return false;
    }
    static Strings messagesOf(engine::MessageKind kind)
    {
        Strings out;
        for (const engine::Message& m : engine::messages())
            if (m.kind == kind) out.push_back(m.text);
        return out;
    }
    static bool hasMessage(const std::string& text)
    {
        for (const engine::Message& m : engine::messages())
            if (m.text == text) return true;
        return false;
    }

    static const geometry::Mesh& mesh(const std::string& shape)
    {
        return scene::MeshShapeNode::of(scene::Scene::active().findNode(shape))->mesh();
    }
    // The edge between two vertices, -1 when there is none.
    static int edgeBetween(const std::string& shape, int a, int b)
    {
        const geometry::Mesh& m = mesh(shape);
        for (int e = 0; e < m.numEdges(); ++e)
            if ((m.edge(e).v0 == a && m.edge(e).v1 == b) || (m.edge(e).v0 == b && m.edge(e).v1 == a)) return e;
        return -1;
    }

    static size_t litOverlayPixels()
    {
        geometry::Image image = hevra::view::overlayImage();
        size_t n = 0;
        for (size_t i = 0; i < size_t(image.width()) * image.height(); ++i) n += image.bytes()[i * 4] != 0;
        return n;
    }
};

}  // namespace strokeTest
