// Seeded random sequences of edits through command text: nodes made,
// deleted and renamed, connections, values and locks, polygon edits, the
// FacetKit history and bakeHistory, skinning, shading and selection. Each
// sequence is undone to its start and redone to its end, the scene compared
// bit for bit (testing/SceneDump.h) with the dump taken after each edit; an
// edit that fails, or that leaves no undo entry, must leave the scene as it
// was.
//
// A dump reads every mesh through its history, so a second mode reads
// nothing between the edits (the sequence picks its elements from the
// meshes as last read, without evaluating them): the scene is compared only
// at the start, after the whole sequence, after undoing all of it and after
// redoing all of it. What an edit evaluated then has to leave no trace that
// a later edit, undo or redo could bring out.
//
// CI runs 300 sequences in each mode. A longer run:
//
//     HEVRA_RANDOM_EDITS=5000 build/bin/hevra_random_edits_test
//
// (HEVRA_RANDOM_EDITS_SEED=S starts at seed S instead of 1). A failure names
// the seed, the texts run and the first line of the scene that differs; the
// run stops after five failing sequences (HEVRA_RANDOM_EDITS_FAILURES=N).
#include "testing/EngineFixture.h"
#include "testing/SceneDump.h"

#include "engine/UndoQueue.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"

#include <cstdlib>
#include <random>
#include <sstream>

using namespace hevra;
using namespace hevra::testing;

namespace {

// The scene every sequence starts from (made with undo off).
const char* const kStart =
    "meshCube -n cube; meshPlane -n plane -sx 2 -sy 2; gridMesh -n grid -sx 2 -sy 2; "
    "createNode joint -n hip; createNode joint -n knee -p hip; setAttr knee.ty 1; "
    "createNode testMix -n mixA; createNode testMix -n mixB; createNode testMix -n mixC; "
    "connectAttr mixA.outValue mixB.inputA; sets -renderable true -empty -name paintSG; "
    "KroPaintSkinWeightsTool; kroAttrPaintOperation kroAttrSkinPaintCtx Smooth";

class Sequence {
public:
    // `reads`: the meshes are read through their histories to pick elements.
    explicit Sequence(unsigned seed, bool reads = true) : m_rng(seed), m_reads(reads) {}

    // One command text, or "" when the scene offers nothing to it.
    std::string nextEdit()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::string text = edit(pick(16));
            if (!text.empty()) return text;
        }
        return "select -cl";
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    double number(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_rng); }
    std::string num(double lo, double hi)
    {
        std::ostringstream o;
        o.precision(17);
        o << number(lo, hi);
        return o.str();
    }
    template <class T>
    const T& oneOf(const std::vector<T>& v)
    {
        return v[static_cast<size_t>(pick(static_cast<int>(v.size())))];
    }
    // Live nodes of these types (all but the scene's default nodes).
    std::vector<std::string> nodes(std::initializer_list<const char*> types)
    {
        std::vector<std::string> out;
        for (scene::Node* n : scene::Scene::active().nodes()) {
            if (n->defaultNode) continue;
            for (const char* t : types)
                if (n->type->name == t) out.push_back(n->name());
        }
        return out;
    }
    // Mesh shapes with their counts of vertices, edges and faces as they read.
    struct MeshInfo {
        std::string name;
        int vertices, edges, faces;
        bool history;
    };
    std::vector<MeshInfo> meshes()
    {
        std::vector<MeshInfo> out;
        for (scene::Node* n : scene::Scene::active().nodes()) {
            scene::MeshShapeNode* m = scene::MeshShapeNode::of(n);
            if (!m || m->isIntermediate()) continue;
            const geometry::Mesh& g = m_reads ? m->current() : m->mesh();
            out.push_back({n->name(), g.numVertices(), g.numEdges(), g.numFaces(), m->inputConnected()});
        }
        return out;
    }
    std::string element(const MeshInfo& m, const char* kind, int count)
    {
        return m.name + "." + kind + "[" + std::to_string(count > 0 ? pick(count) : 0) + "]";
    }

    std::string edit(int kind)
    {
        const std::vector<std::string> mixes = nodes({"testMix"});
        const std::vector<std::string> placed = nodes({"transform", "joint"});
        const std::vector<MeshInfo> shapes = meshes();
        if (shapes.empty() && kind >= 7 && kind <= 12) return "";
        switch (kind) {
            case 0:
                return std::string("createNode ") + oneOf<std::string>({"testMix", "transform", "joint"}) + " -n n" +
                       std::to_string(pick(4));
            case 1: {
                const auto all = nodes({"testMix", "transform", "joint", "skinCluster", "polyTriPatch", "polyDual",
                                        "polySubdivideFaceAny", "shadingEngine"});
                return all.empty() ? "" : "delete " + oneOf(all);
            }
            case 2: {
                const auto all = nodes({"testMix", "transform", "joint", "mesh", "polyDual"});
                return all.empty() ? "" : "rename " + oneOf(all) + " r" + std::to_string(pick(4));
            }
            case 3: {
                if (mixes.empty()) return "";
                const std::string plug =
                    oneOf(mixes) + "." + oneOf<std::string>({"inputA", "inputB", "scale", "color", "count"});
                if (plug.find(".color") != std::string::npos)
                    return "setAttr " + plug + " " + num(0, 1) + " " + num(0, 1) + " " + num(0, 1);
                if (plug.find(".count") != std::string::npos) return "setAttr " + plug + " " + std::to_string(pick(9));
                return "setAttr " + plug + " " + (pick(8) == 0 ? std::string("nan") : num(-5, 5));
            }
            case 4: {
                if (placed.empty()) return "";
                return "setAttr " + oneOf(placed) + "." + oneOf<std::string>({"translate", "rotate", "scale"}) + " " +
                       num(-2, 2) + " " + num(-2, 2) + " " + num(-2, 2);
            }
            case 5: {
                std::vector<std::string> plugs;
                for (const auto& m : mixes)
                    for (const char* a : {"inputA", "color", "colorR", "lightDataArray[2].lightIntensityG"})
                        plugs.push_back(m + "." + a);
                for (const auto& t : placed) plugs.push_back(t + ".translate");
                if (plugs.empty()) return "";
                return std::string("setAttr -lock ") + (pick(2) ? "true " : "false ") + oneOf(plugs);
            }
            case 6: {
                if (mixes.empty()) return "";
                if (pick(3) == 0) {
                    // Take one connection away.
                    std::vector<std::string> made;
                    scene::Scene& sc = scene::Scene::active();
                    for (const scene::Connection& c : sc.connections())
                        if (c.src.node->type->name == "testMix")
                            made.push_back(sc.plugName(c.src) + " " + sc.plugName(c.dst));
                    return made.empty() ? "" : "disconnectAttr " + oneOf(made);
                }
                const std::string src = oneOf(mixes), dst = oneOf(mixes);
                if (pick(2))
                    return "connectAttr " + src + ".outValue " + dst + "." +
                           oneOf<std::string>({"inputA", "inputB", "scale", "lightDataArray[1].lightIntensityG"});
                return std::string("connectAttr ") + (pick(4) == 0 ? "-f " : "") + src + ".outColor " + dst + "." +
                       oneOf<std::string>(
                           {"color", "lightDataArray[1].lightIntensity", "lightDataArray[3].lightIntensity"});
            }
            case 7: {
                const MeshInfo& m = oneOf(shapes);
                switch (pick(6)) {
                    case 0:
                        return "polySubdivideEdge -dv " + std::to_string(1 + pick(2)) + " " + element(m, "e", m.edges);
                    case 1:
                        return "polyCollapseEdge " + element(m, "e", m.edges);
                    case 2:
                        return "polyDelEdge -cv on " + element(m, "e", m.edges);
                    case 3:
                        return "polyMergeVertex -d 10 " + element(m, "vtx", m.vertices) + " " +
                               element(m, "vtx", m.vertices);
                    case 4:
                        return "move -r " + num(-1, 1) + " " + num(-1, 1) + " " + num(-1, 1) + " " +
                               element(m, "vtx", m.vertices);
                    default:
                        return "meshColor -rgba " + num(0, 1) + " " + num(0, 1) + " 0.5 1 " +
                               element(m, "vtx", m.vertices);
                }
            }
            case 8: {
                const MeshInfo& m = oneOf(shapes);
                switch (pick(3)) {
                    case 0:
                        return "polyTriPatch -dv " + std::to_string(1 + pick(2)) + " " + m.name;
                    case 1:
                        return "polyDual " + m.name;
                    default:
                        return "polySubdivideFaceAny -dv 1 " + m.name;
                }
            }
            case 9: {
                const auto made = nodes({"polyTriPatch", "polySubdivideFaceAny"});
                if (made.empty() || pick(3) == 0) return "polyDigits -c " + std::to_string(pick(100));
                return "polyTriPatch -e -dv " + std::to_string(1 + pick(2)) + " " + oneOf(made);
            }
            case 10:
                return "bakeHistory " + oneOf(shapes).name;
            case 11: {
                const auto joints = nodes({"joint"});
                const auto skins = nodes({"skinCluster"});
                if (!skins.empty() && pick(2)) {
                    // Smooth the selected vertices (the mesh may have gained some).
                    if (pick(2))
                        return "skinCluster -e -sw 0.001 -swi " + std::to_string(1 + pick(4)) + " " + oneOf(skins);
                    return "kroSkinSelectInfluence kroAttrSkinPaintCtx " + (joints.empty() ? "hip" : oneOf(joints)) +
                           "; kroAttrSkinPaintCtx -e -opacity " + num(0, 1) + " -clear kroAttrSkinContext";
                }
                if (joints.empty()) return "";
                return "skinCluster " + oneOf(joints) + " " + oneOf(joints) + " " + oneOf(shapes).name;
            }
            case 12: {
                const MeshInfo& m = oneOf(shapes);
                const int first = m.vertices > 0 ? pick(m.vertices) : 0;
                return std::string("select ") + (pick(2) ? "-r " : "-add ") + m.name + ".vtx[" + std::to_string(first) +
                       ":" + std::to_string(first + pick(4)) + "]";
            }
            case 13: {
                const auto all = nodes({"testMix", "transform", "joint", "mesh"});
                if (all.empty()) return "";
                return std::string("select ") + oneOf<std::string>({"-r ", "-add ", "-d "}) + oneOf(all);
            }
            case 14: {
                if (placed.empty()) return "";
                return std::string(pick(2) ? "hide " : "showHidden ") + oneOf(placed);
            }
            default: {
                const auto groups = nodes({"shadingEngine"});
                if (groups.empty() || shapes.empty())
                    return "sets -renderable true -empty -name sg" + std::to_string(pick(3));
                const MeshInfo& m = oneOf(shapes);
                return "sets -e -forceElement " + oneOf(groups) + " " +
                       (pick(2) ? m.name : m.name + ".f[0:" + std::to_string(pick(std::max(1, m.faces))) + "]");
            }
        }
    }

    std::mt19937 m_rng;
    bool m_reads;
};

int settingOf(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// The first line where two dumps differ: its start (the node) and both
// sides from a little before the first character that differs.
std::string firstDifference(const std::string& want, const std::string& got)
{
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) return "no difference";
        if (la == lb && moreA == moreB) continue;
        size_t at = 0;
        while (at < la.size() && at < lb.size() && la[at] == lb[at]) ++at;
        const size_t from = at > 80 ? at - 80 : 0;
        return "line " + std::to_string(line) + " (" + la.substr(0, la.find(' ')) + "), from character " +
               std::to_string(from) + "\n  want: " + la.substr(from, 300) + "\n  got:  " + lb.substr(from, 300);
    }
}

class RandomEdits : public EngineTest {
public:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        loadPlugins({"FacetKit"});
    }

protected:
    // Runs one sequence of random edits; false (with the reason) at the
    // first difference.
    bool runSequence(unsigned seed, int length, std::string& why)
    {
        Sequence sequence(seed);
        std::vector<std::string> texts;
        for (int step = 0; step < length; ++step) texts.push_back("");
        return runTexts("seed " + std::to_string(seed), texts, why, &sequence);
    }
    // A new session with the start scene.
    bool start(std::string& why)
    {
        engine::resetSession();
        Ran start = run(kStart, false);
        if (!start.ok) why = "the start failed: " + start.error;
        return start.ok;
    }
    // Runs the texts (or, for each empty one, the sequence's next edit).
    bool runTexts(const std::string& name, const std::vector<std::string>& given, std::string& why,
                  Sequence* sequence = nullptr)
    {
        if (!start(why)) return false;
        std::vector<std::string> dumps{snapshot()};
        std::string log;
        auto fail = [&](const std::string& what) {
            why = name + ": " + what + "\ntexts run:\n" + log;
            return false;
        };
        for (const std::string& next : given) {
            const std::string text = next.empty() && sequence ? sequence->nextEdit() : next;
            const size_t queued = engine::undoQueue().size();
            Ran r = run(text);
            const std::string now = snapshot();
            if (!r.ok || engine::undoQueue().size() == queued) {
                if (now != dumps.back())
                    return fail("\"" + text + "\" " + (r.ok ? "left no undo entry" : "failed (" + r.error + ")") +
                                " but changed the scene: " + firstDifference(dumps.back(), now));
                continue;
            }
            if (engine::undoQueue().size() != queued + 1) return fail("\"" + text + "\" left more than one undo entry");
            log += "  " + text + "\n";
            dumps.push_back(now);
        }
        for (size_t k = dumps.size() - 1; k > 0; --k) {
            Ran u = run("undo");
            if (!u.ok) return fail("undo " + std::to_string(k) + " failed: " + lastMessage());
            const std::string now = snapshot();
            if (now != dumps[k - 1])
                return fail("after undo " + std::to_string(k) + ": " + firstDifference(dumps[k - 1], now));
        }
        for (size_t k = 1; k < dumps.size(); ++k) {
            Ran r = run("redo");
            if (!r.ok) return fail("redo " + std::to_string(k) + " failed: " + lastMessage());
            const std::string now = snapshot();
            if (now != dumps[k]) return fail("after redo " + std::to_string(k) + ": " + firstDifference(dumps[k], now));
        }
        return true;
    }
    // Runs one sequence with nothing read between its edits; false (with
    // the reason) when undoing all of it does not give the start back, or
    // redoing all of it the scene after it.
    bool runUnread(unsigned seed, int length, std::string& why)
    {
        if (!start(why)) return false;
        const std::string first = snapshot();
        Sequence sequence(seed, false);
        std::string log;
        const size_t queued = engine::undoQueue().size();
        for (int step = 0; step < length; ++step) {
            const std::string text = sequence.nextEdit();
            log += "  " + text + (run(text).ok ? "\n" : "   (failed)\n");
        }
        const size_t entries = engine::undoQueue().size() - queued;
        const std::string last = snapshot();
        auto fail = [&](const std::string& what) {
            why = "seed " + std::to_string(seed) + ", nothing read between the edits: " + what + "\ntexts run:\n" + log;
            return false;
        };
        for (size_t k = 0; k < entries; ++k)
            if (!run("undo").ok) return fail("undo failed: " + lastMessage());
        std::string now = snapshot();
        if (now != first) return fail("after undoing all: " + firstDifference(first, now));
        for (size_t k = 0; k < entries; ++k)
            if (!run("redo").ok) return fail("redo failed: " + lastMessage());
        now = snapshot();
        if (now != last) return fail("after redoing all: " + firstDifference(last, now));
        return true;
    }
    // Runs `count` sequences of 14 edits from the first seed (the settings
    // say otherwise), five failures at most.
    template <class Run>
    void runMany(Run runOne)
    {
        const int count = settingOf("HEVRA_RANDOM_EDITS", 300);
        const unsigned first = static_cast<unsigned>(settingOf("HEVRA_RANDOM_EDITS_SEED", 1));
        int failures = 0;
        for (unsigned seed = first;
             seed < first + static_cast<unsigned>(count) && failures < settingOf("HEVRA_RANDOM_EDITS_FAILURES", 5);
             ++seed) {
            std::string why;
            if (!runOne(seed, why)) {
                ADD_FAILURE() << why;
                ++failures;
            }
        }
    }
};

// Sequences that went wrong once, from the start scene: bakeHistory beside a
// history made later; per-face shading and edits or histories that change
// the faces; a skin binding's undo; smoothing after the mesh gained
// vertices; a membership beside a deleted shading group; the selection of a
// deleted node; a new history on a shape whose last one was deleted.
TEST_F(RandomEdits, SequencesThatWentWrong)
{
    const std::vector<std::vector<std::string>> rows = {
        {"polyTriPatch -dv 2 cube", "polyDual plane", "bakeHistory cube"},
        {"sets -e -forceElement paintSG cubeShape.f[0:1]", "polyDual cubeShape"},
        {"sets -e -forceElement paintSG cubeShape.f[0:1]", "polyDelEdge -cv on cubeShape.e[0]"},
        {"skinCluster -n sk hip knee grid"},
        {"skinCluster -n sk hip knee grid", "polySubdivideEdge -dv 1 grid.e[0]", "select -r grid.vtx[*]",
         "skinCluster -e -sw 0.001 -swi 5 sk"},
        {"sets -e -forceElement paintSG gridShape.f[0:0]", "delete paintSG", "sets -renderable true -empty -name sg2",
         "sets -e -forceElement sg2 gridShape.f[0:3]"},
        {"select -r gridShape.vtx[1:3]", "delete grid", "select -add planeShape.vtx[3:4]"},
        {"polyTriPatch -dv 1 cubeShape", "delete polyTriPatch1", "meshColor -rgba 0 0.25 0.5 1 cubeShape.vtx[5]",
         "polyTriPatch -dv 2 cubeShape"},
        {"polyDual planeShape", "delete polyDual1", "polyTriPatch -dv 2 planeShape"},
    };
    for (const auto& row : rows) {
        std::string why;
        EXPECT_TRUE(runTexts(row.back(), row, why)) << why;
    }
}

TEST_F(RandomEdits, UndoAndRedoGiveTheScenesBackBitForBit)
{
    runMany([&](unsigned seed, std::string& why) { return runSequence(seed, 14, why); });
}

TEST_F(RandomEdits, WithNothingReadBetweenTheEditsUndoAndRedoGiveTheScenesBack)
{
    runMany([&](unsigned seed, std::string& why) { return runUnread(seed, 14, why); });
}

}  // namespace
