// Attributes, node types, the scene and its dependency graph, data blocks
// and fast evaluation, driven through in-process node types.
#include "scene/FastEvaluator.h"
#include "scene/Hooks.h"
#include "SceneFixture.h"

#include <hevra/HArrayDataHandle.h>
#include <hevra/HDataBlock.h>
#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnEnumAttribute.h>
#include <hevra/HFnLightDataAttribute.h>
#include <hevra/HFnMatrixAttribute.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnStringData.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HPxNode.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace hevra::scene;
using hevra::scene::scenetest::registerType;
using hevra::scene::scenetest::SceneFixture;

namespace {

// What the probe's last compute saw.
struct Seen {
    // Each status records the outcome of one deliberately wrong read in Probe::compute, so a test
    // can check that misuse reports a failure instead of crashing.
    HStatus wrongAccessor, unknownAttribute, arrayThroughInputValue, unknownAfterAccess;
    // Starts at -1 so a test can tell whether compute ran; compute then stores 1 or 0 from the
    // sign of the value it read.
    int wrongAccessorValue = -1;
    float unknownValue = -1.0f;
    // Set on every compute from the plug compute was asked for, so a test can tell a request for
    // the outVec compound from one for its child outVecX.
    bool plugIsParent = false, plugIsChild = false;
    // Counts computes that got past the plug check; tests compare it before and after pulls to
    // show that clean plugs are not recomputed.
    int computes = 0;
} seen;

// probe: out = in + 2 * fs + lim + sum of arr[i].ax; outVec = 2 * vec.
class Probe : public HPxNode {
public:
    // Hands the registry a new instance each time a probe node is created.
    static void* creator() { return new Probe; }
    static HStatus initialize();
    HStatus compute(const HPlug& plug, HDataBlock& data) override;
    // Marks the node MP-safe as soon as it is constructed.
    void postConstructor() override { setMPSafe(true); }

    // Handles filled by initialize once the type is registered; compute and the tests compare
    // plugs against them.
    static HObject aIn, aInt, aFs, aLim, aVx, aVy, aVz, aVec, aAx, aAy, aArr, aOut, aOx, aOy, aOz, aOutVec;
};
HObject Probe::aIn, Probe::aInt, Probe::aFs, Probe::aLim, Probe::aVx, Probe::aVy, Probe::aVz, Probe::aVec, Probe::aAx,
    Probe::aAy, Probe::aArr, Probe::aOut, Probe::aOx, Probe::aOy, Probe::aOz, Probe::aOutVec;

// The order of the calls matters, because each setMin, setMax and setWritable call acts on the
// attribute n created last.
HStatus Probe::initialize()
{
    HFnNumericAttribute n;
    HFnCompoundAttribute c;
    aIn = n.create("input", "in", HFnNumericAttribute::numericFloat, 1.0);
    aInt = n.create("count", "iv", HFnNumericAttribute::numericInt, 4);
    aFs = n.create("filterSize", "fs", HFnNumericAttribute::numericFloat, 0.25);
    // These limits apply to aLim: a set of -1 is stored as 0 and a set of 7 as 1, while the soft
    // minimum of -5 clamps nothing.
    aLim = n.create("limited", "lim", HFnNumericAttribute::numericFloat, 0.5);
    n.setMin(0.0);
    n.setMax(1.0);
    n.setSoftMin(-5.0);
    aVx = n.create("vecX", "vx", HFnNumericAttribute::numericFloat, 1);
    aVy = n.create("vecY", "vy", HFnNumericAttribute::numericFloat, 2);
    aVz = n.create("vecZ", "vz", HFnNumericAttribute::numericFloat, 3);
    aVec = n.create("vec", "ve", aVx, aVy, aVz);
    aAx = n.create("arrX", "ax", HFnNumericAttribute::numericFloat, 0);
    aAy = n.create("arrY", "ay", HFnNumericAttribute::numericFloat, 5);
    // arr is an array of compound elements, each with arrX (default 0) and arrY (default 5);
    // compute sums only arrX.
    aArr = c.create("arr", "ar");
    c.addChild(aAx);
    c.addChild(aAy);
    c.setArray(true);
    aOut = n.create("output", "out", HFnNumericAttribute::numericFloat, 0);
    // Applies to aOut, so any connection into an output plug is refused as not writable.
    n.setWritable(false);
    aOx = n.create("outVecX", "ox", HFnNumericAttribute::numericFloat, 0);
    aOy = n.create("outVecY", "oy", HFnNumericAttribute::numericFloat, 0);
    aOz = n.create("outVecZ", "oz", HFnNumericAttribute::numericFloat, 0);
    aOutVec = n.create("outVec", "ovc", aOx, aOy, aOz);
    // Only top-level attributes are added here, yet the tests still reach vx, ox and arr[i].ax as
    // plugs of their compounds.
    for (const HObject* a : {&aIn, &aInt, &aFs, &aLim, &aVec, &aArr, &aOut, &aOutVec}) addAttribute(*a);
    // count (aInt) is missing from this list, so setting it dirties no output; the DirtyPropagates
    // test checks this.
    for (const HObject* a : {&aIn, &aFs, &aLim, &aArr}) attributeAffects(*a, aOut);
    attributeAffects(aVec, aOutVec);
    return HStatus::statusSuccess;
}

// With the defaults, out = 1 + 2 * 0.25 + 0.5 + 0 = 2 and outVec = 2 * (1, 2, 3) = (2, 4, 6).
HStatus Probe::compute(const HPlug& plug, HDataBlock& data)
{
    // compute can be asked for the outVec compound or for any of its children, so all four count
    // as its own; any other plug is refused.
    if (plug != aOut && plug != aOutVec && plug != aOx && plug != aOy && plug != aOz)
        return HStatus::statusUnknownParameter;
    ++seen.computes;
    seen.plugIsParent = plug == aOutVec;
    seen.plugIsChild = plug == aOx;
    // count is an int, and asFloat on it reports statusFailure, yet it still yields the converted
    // 4, which stores 1.
    seen.wrongAccessorValue = data.inputValue(aInt).asFloat(&seen.wrongAccessor) > 0 ? 1 : 0;
    // Both branches give a null object, so this read names no attribute and must report
    // statusAttributeNotFound.
    HDataHandle unknown = data.inputValue(Probe::aOut.isNull() ? HObject() : HObject(), &seen.unknownAttribute);
    // A handle from a failed lookup still answers: asFloat reports failure and returns 0.
    seen.unknownValue = unknown.asFloat(&seen.unknownAfterAccess);
    // An array attribute read through inputValue rather than inputArrayValue reports
    // statusInvalidParameter.
    data.inputValue(aArr, &seen.arrayThroughInputValue);

    float in = data.inputValue(aIn).asFloat();
    float& fs = data.inputValue(aFs).asFloat();
    fs = fs * 2.0f;
    float lim = data.inputValue(aLim).asFloat();
    float sum = 0.0f;
    // elementCount covers only the elements that exist, and next() moves to the following element,
    // so sparse indices such as ar[1] and ar[4] are each summed once.
    HArrayDataHandle arr = data.inputArrayValue(aArr);
    for (unsigned i = 0; i < arr.elementCount(); ++i) {
        sum += arr.inputValue().child(aAx).asFloat();
        arr.next();
    }
    HDataHandle out = data.outputValue(aOut);
    // Example: with in = 1, fs doubled to 0.5, lim = 0.5 and no elements, out = 2.
    out.asFloat() = in + data.inputValue(aFs).asFloat() + lim + sum;
    // Cleans the handle's output. outVec below is cleaned through the block instead, so both ways
    // of cleaning are exercised.
    out.setClean();
    HFloatVector v = data.inputValue(aVec).asFloatVector();
    HDataHandle ov = data.outputValue(aOutVec);
    ov.asFloatVector() = v * 2.0f;
    // Cleaning the compound also cleans its children, which is why a later get of p.outVec needs
    // no second compute.
    data.setClean(aOutVec);
    return HStatus::statusSuccess;
}

// defaults: compound defaults in several orders, and the other kinds.
class Defaults : public HPxNode {
public:
    // Creates Defaults instances; the type has no compute.
    static void* creator() { return new Defaults; }
    static HStatus initialize()
    {
        // Two function sets let g's setDefault reach the child bG while n's last created object is
        // the compound b.
        HFnNumericAttribute n, g;
        // Children first, compound last: the compound wins.
        HObject r = n.create("aR", "ar", HFnNumericAttribute::numericFloat, 0.1);
        HObject gg = n.create("aG", "ag", HFnNumericAttribute::numericFloat, 0.2);
        HObject b = n.create("aB", "ab", HFnNumericAttribute::numericFloat, 0.3);
        // The compound is created from children that already have defaults; the setDefault on the
        // next line then overrides them, giving a = (0.5, 0.6, 0.7) and aG = 0.6.
        HObject a = n.create("a", "a", r, gg, b);
        n.setDefault(0.5f, 0.6f, 0.7f);
        addAttribute(a);
        // Compound first, one child last: the child wins.
        r = n.create("bR", "br", HFnNumericAttribute::numericFloat, 0);
        gg = g.create("bG", "bg", HFnNumericAttribute::numericFloat, 0);
        b = n.create("bB", "bb", HFnNumericAttribute::numericFloat, 0);
        HObject bc = n.create("b", "b", r, gg, b);
        // This acts on the compound b; the following g.setDefault on bG comes later and wins,
        // giving b = (1, 0.25, 1).
        n.setDefault(1.0, 1.0, 1.0);
        g.setDefault(0.25);
        addAttribute(bc);
        // Children only.
        r = n.create("cR", "cr", HFnNumericAttribute::numericFloat, 0.1);
        gg = n.create("cG", "cg", HFnNumericAttribute::numericFloat, 0.2);
        b = n.create("cB", "cb", HFnNumericAttribute::numericFloat, 0.3);
        addAttribute(n.create("c", "c", r, gg, b));
        // A pair through the null object.
        r = n.create("dU", "du", HFnNumericAttribute::numericDouble, 0);
        gg = n.create("dV", "dv", HFnNumericAttribute::numericDouble, 0);
        // A null third child makes d a two-value compound, so the setDefault call that follows
        // takes two values.
        addAttribute(n.create("d", "d", r, gg, HObject::kNullObj));
        n.setDefault(2.0, 3.0);
        addAttribute(n.create("flag", "fl", HFnNumericAttribute::numericBoolean, 1));
        addAttribute(n.create("number", "nu", HFnNumericAttribute::numericInt, 7));
        HFnEnumAttribute e;
        // The enum default of 1 is given at creation, and the field is added after addAttribute;
        // d.mode still reads 1.
        addAttribute(e.create("mode", "mo", 1));
        e.addField("one", 1);
        return HStatus::statusSuccess;
    }
};

// The types are registered once per suite, but every test builds its own nodes through the
// fixture.
struct SceneTest : SceneFixture {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(registerType("probe", 0x7E001, Probe::creator, Probe::initialize));
        ASSERT_TRUE(registerType("defaults", 0x7E002, Defaults::creator, Defaults::initialize));
    }
    // Clears the global record before each test, so counts and statuses never carry over from the
    // previous test.
    void SetUp() override { seen = Seen{}; }
};

}  // namespace

// Float attributes come back as doubles, so the test compares within 1e-7 instead of exactly.
TEST_F(SceneTest, DefaultsOfCompoundsFollowTheLastCall)
{
    create("defaults", "d");
    struct Case {
        const char* plug;
        std::vector<double> value;
    } cases[] = {
        {"d.a", {0.5, 0.6, 0.7}}, {"d.aG", {0.6}}, {"d.b", {1.0, 0.25, 1.0}}, {"d.c", {0.1, 0.2, 0.3}},
        {"d.d", {2.0, 3.0}},      {"d.fl", {1.0}}, {"d.number", {7.0}},       {"d.mode", {1.0}},
    };
    for (const Case& c : cases) {
        std::vector<double> v = get(c.plug);
        ASSERT_EQ(v.size(), c.value.size()) << c.plug;
        for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.value[i], 1e-7) << c.plug << "[" << i << "]";
    }
}

TEST_F(SceneTest, HardRangesLimitSetValuesButNotConnectedOnes)
{
    create("probe", "p");
    struct Case {
        double set, stored;
    } cases[] = {{-1.0, 0.0}, {0.5, 0.5}, {7.0, 1.0}, {1.0, 1.0}};
    // Cases in order: -1 clamps to the minimum 0, 0.5 passes, 7 clamps to the maximum 1, and 1
    // sits on the limit.
    for (const Case& c : cases) {
        ASSERT_TRUE(set("p.lim", {c.set}));
        EXPECT_EQ(get("p.lim")[0], c.stored) << c.set;
    }
    Node* src = create("probe", "src");
    ASSERT_TRUE(set("src.in", {5.0}));
    // The connected value 6 lies above the maximum of 1 but is kept as it is, because the range
    // applies only to values that are set.
    ASSERT_TRUE(writes.connect(plug("src.out"), plug("p.lim")));
    EXPECT_EQ(get("p.lim")[0], 6.0);  // 5 + 2 * 0.25 + 0.5: not limited
    std::string error;
    // A plug with an incoming connection refuses direct sets, and the error names the connection.
    EXPECT_FALSE(set("p.lim", {0.5}, &error));
    EXPECT_NE(error.find("incoming connection"), std::string::npos) << error;
    (void)src;
}

TEST_F(SceneTest, PlugsCompareByAttributeAndAChildIsNotItsParent)
{
    Node* n = create("probe", "p");
    // The same child plug is built directly and through parent() and child(0) to show that the two
    // routes agree.
    HPlug child(n->handle(), Probe::aOx), parent(n->handle(), Probe::aOutVec);
    EXPECT_TRUE(child == Probe::aOx);
    EXPECT_FALSE(child == Probe::aOutVec);
    EXPECT_FALSE(parent == Probe::aOx);
    EXPECT_TRUE(child.parent() == parent);
    EXPECT_TRUE(parent.child(0) == child);
    EXPECT_EQ(child.name(), "p.outVecX");
    // A plug on a null attribute is null even when its node is valid.
    EXPECT_TRUE(HPlug(n->handle(), HObject()).isNull());

    get("p.outVecX");  // compute is asked for the child
    EXPECT_TRUE(seen.plugIsChild);
    EXPECT_FALSE(seen.plugIsParent);
    // Pulling the child ran compute once, and the compound was cleaned with it.
    EXPECT_EQ(get("p.outVec"), (std::vector<double>{2, 4, 6}));  // clean now: no second compute
    EXPECT_EQ(seen.computes, 1);
}

// Nodes a and b, joined a.out to b.in; each case checks which plugs one set dirties across
// attributes, children and the connection.
TEST_F(SceneTest, DirtyPropagatesAlongDependenciesChildrenAndConnections)
{
    create("probe", "a");
    create("probe", "b");
    ASSERT_TRUE(writes.connect(plug("a.out"), plug("b.in")));
    struct Case {
        const char* set;
        std::vector<const char*> dirty, clean;
    } cases[] = {
        {"a.in", {"a.out", "b.in", "b.out"}, {"a.outVec", "b.outVec"}},
        {"a.vx", {"a.outVec", "a.ox", "a.oz"}, {"a.out", "b.out"}},  // a child dirties its compound's outputs
        {"b.vec", {"b.outVec", "b.oy"}, {"a.out", "b.out"}},
        {"a.iv", {}, {"a.out", "a.outVec", "b.out"}},  // affects nothing
        {"a.ar[2].ax", {"a.out", "b.out"}, {"a.outVec"}},
    };
    for (const Case& c : cases) {
        // Pulls every output first, so all of them start each case clean.
        for (const char* p : {"a.out", "a.outVec", "b.out", "b.outVec"}) get(p);
        for (const char* p : {"a.out", "a.outVec", "b.out", "b.outVec", "b.in"})
            ASSERT_FALSE(scene.isDirty(plug(p))) << p;
        // The plug is set to the value it already holds, so the dirtying comes from the set itself
        // and not from a changed value.
        std::vector<double> v = get(c.set);
        ASSERT_TRUE(set(c.set, v));
        for (const char* p : c.dirty) EXPECT_TRUE(scene.isDirty(plug(p))) << c.set << " -> " << p;
        for (const char* p : c.clean) EXPECT_FALSE(scene.isDirty(plug(p))) << c.set << " -> " << p;
    }
}

// Two probes chained through a.out into b.in; the expected values follow the probe formula written
// above the class.
TEST_F(SceneTest, EvaluatesThroughConnectionsAndRecomputesOnlyWhenDirty)
{
    create("probe", "a");
    create("probe", "b");
    ASSERT_TRUE(writes.connect(plug("a.out"), plug("b.in")));
    // a.out = 1 + 0.5 + 0.5 = 2; b.out = 2 + 0.5 + 0.5 = 3
    EXPECT_EQ(get("b.out")[0], 3.0);
    // One compute for a.out and one for b.out; the second get finds both clean and adds none.
    EXPECT_EQ(seen.computes, 2);
    EXPECT_EQ(get("b.out")[0], 3.0);
    EXPECT_EQ(seen.computes, 2);
    ASSERT_TRUE(set("a.in", {4.0}));
    // a.out = 4 + 0.5 + 0.5 = 5, so b.out = 5 + 1 = 6.
    EXPECT_EQ(get("b.out")[0], 6.0);
    EXPECT_EQ(seen.computes, 4);
    // The compute doubled the filter size inside its block only.
    EXPECT_EQ(get("a.fs")[0], 0.25);

    // Connected compound children and element values.
    create("probe", "c");
    // a.out is 5 at this point, so c.vec = (1, 5, 3) and c.outVec = (2, 10, 6).
    ASSERT_TRUE(writes.connect(plug("a.out"), plug("c.vy")));
    EXPECT_EQ(get("c.outVec"), (std::vector<double>{2, 10, 6}));
    ASSERT_TRUE(set("c.ar[4].ax", {1.5}));
    ASSERT_TRUE(writes.connect(plug("a.out"), plug("c.ar[1].ax")));
    // Elements ar[4].ax = 1.5 (set) and ar[1].ax = 5 (connected) add 6.5 to the default total of
    // 2.
    EXPECT_EQ(get("c.out")[0], 1.0 + 0.5 + 0.5 + 1.5 + 5.0);
}

TEST_F(SceneTest, WrongAccessorsAndUnknownAttributesFailWithoutCrashing)
{
    // One pull of p.out runs compute, which fills every status the test then checks.
    create("probe", "p");
    get("p.out");
    EXPECT_EQ(seen.wrongAccessor, HStatus::statusFailure);  // asFloat on an int
    EXPECT_EQ(seen.wrongAccessorValue, 1);                  // the scratch value holds 4 converted
    EXPECT_EQ(seen.unknownAttribute, HStatus::statusAttributeNotFound);
    EXPECT_EQ(seen.unknownAfterAccess, HStatus::statusFailure);
    EXPECT_EQ(seen.unknownValue, 0.0f);
    EXPECT_EQ(seen.arrayThroughInputValue, HStatus::statusInvalidParameter);
}

// Refused connections each give an error message, and a disconnect or node delete leaves the last
// value behind.
TEST_F(SceneTest, ConnectionsAreCheckedAndDisconnectBehavioursApply)
{
    create("probe", "a");
    create("probe", "b");
    std::string error;
    // A float cannot feed a three-value compound.
    EXPECT_FALSE(writes.connect(plug("a.out"), plug("b.vec"), &error));
    EXPECT_NE(error.find("different kinds"), std::string::npos) << error;
    EXPECT_FALSE(writes.connect(plug("a.in"), plug("b.out"), &error));
    EXPECT_NE(error.find("not writable"), std::string::npos) << error;
    // A whole array plug cannot take a float connection; only the failure is checked here, not the
    // message.
    EXPECT_FALSE(writes.connect(plug("a.out"), plug("b.ar"), &error));
    ASSERT_TRUE(writes.connect(plug("a.outVec"), plug("b.vec")));
    // b.vec already has an incoming connection, so its child vx cannot take one of its own.
    EXPECT_FALSE(writes.connect(plug("a.out"), plug("b.vx"), &error));
    EXPECT_NE(error.find("parent already"), std::string::npos) << error;

    // The default disconnect behaviour keeps the last value that came in.
    ASSERT_TRUE(writes.disconnect(plug("a.outVec"), plug("b.vec")));
    EXPECT_EQ(get("b.vec"), (std::vector<double>{2, 4, 6}));
    // Disconnecting a pair that is no longer connected fails.
    EXPECT_FALSE(writes.disconnect(plug("a.outVec"), plug("b.vec"), &error));

    // Deleting a node takes its connections with it.
    ASSERT_TRUE(writes.connect(plug("a.out"), plug("b.in")));
    ASSERT_TRUE(writes.deleteNode(scene.findNode("a")));
    EXPECT_TRUE(scene.connections().empty());
    // b.in keeps the value a.out last gave it: 1 + 0.5 + 0.5 = 2.
    EXPECT_EQ(get("b.in")[0], 2.0);
}

// The list of connections reads as it did after a node is taken out and put
// back, or a connection broken and made again at its place; what each node
// is asked about its connections answers from its own.
TEST_F(SceneTest, ConnectionsKeepTheirOrderThroughUndoSupport)
{
    for (const char* n : {"a", "b", "c", "d"}) create("probe", n);
    // Renders a list as "src>dst " pairs with long attribute names, so whole lists compare as
    // strings.
    auto text = [&](const std::vector<Connection>& list) {
        std::string out;
        for (const Connection& c : list) out += scene.plugName(c.src) + ">" + scene.plugName(c.dst) + " ";
        return out;
    };
    // The order of creation is the reference order that the undo steps below must bring back.
    const char* made[][2] = {{"a.out", "b.in"},        {"b.out", "c.in"},  {"a.outVec", "d.vec"},
                             {"c.out", "d.in"},        {"a.ox", "c.fs"},   {"a.out", "b.ar[3].ax"},
                             {"a.oy", "b.ar[1].ax"}, {"a.out", "c.lim"}};
    for (const auto& m : made) ASSERT_TRUE(writes.connect(plug(m[0]), plug(m[1])));
    const std::string all = text(scene.connections());
    // Filtered views keep the order of the whole list.
    EXPECT_EQ(text(scene.connectionsInto(scene.findNode("b"))),
              "a.output>b.input a.output>b.arr[3].arrX a.outVecY>b.arr[1].arrX ");
    EXPECT_EQ(text(scene.connectionsFrom(scene.findNode("a"))),
              "a.output>b.input a.outVec>d.vec a.outVecX>c.filterSize a.output>b.arr[3].arrX "
              "a.outVecY>b.arr[1].arrX a.output>c.limited ");
    // a.out feeds b.in, b.ar[3].ax and c.lim.
    EXPECT_EQ(scene.outgoing(plug("a.out")).size(), 3u);
    ASSERT_NE(scene.incoming(plug("c.fs")), nullptr);
    // incoming gives the single source of a plug, or null when nothing is connected.
    EXPECT_EQ(scene.incoming(plug("c.fs"))->src, plug("a.ox"));
    EXPECT_EQ(scene.incoming(plug("c.vec")), nullptr);
    // in 2, filterSize 0.25 doubled, limited 0.5, arr[1].arrX 4 and arr[3].arrX 2.
    EXPECT_FLOAT_EQ(static_cast<float>(get("b.out")[0]), 9.0f);

    // Each node is detached and reattached in turn; afterwards the full list text must match
    // exactly, which shows each connection went back to its place.
    for (const char* name : {"b", "c", "a", "d"}) {
        Scene::Detached gone;
        ASSERT_TRUE(writes.detachNode(scene.findNode(name), gone)) << name;
        EXPECT_TRUE(scene.connectionsInto(gone.node.get()).empty()) << name;
        EXPECT_TRUE(scene.connectionsFrom(gone.node.get()).empty()) << name;
        ASSERT_TRUE(writes.reattachNode(gone)) << name;
        EXPECT_EQ(text(scene.connections()), all) << name;
    }
    // Records each connection's place, breaks it, then restores it at that place; the list must
    // read as before.
    for (const auto& m : made) {
        const size_t place = scene.connectionPlace(plug(m[0]), plug(m[1]));
        ASSERT_NE(place, SIZE_MAX) << m[1];
        ASSERT_TRUE(writes.disconnect(plug(m[0]), plug(m[1]))) << m[1];
        EXPECT_EQ(scene.connectionPlace(plug(m[0]), plug(m[1])), SIZE_MAX) << m[1];
        ASSERT_TRUE(writes.restoreConnection(Connection{plug(m[0]), plug(m[1])}, nullptr, place)) << m[1];
        EXPECT_EQ(text(scene.connections()), all) << m[1];
    }
    // A connection made anew goes last.
    ASSERT_TRUE(writes.disconnect(plug("a.out"), plug("b.in")));
    // Connecting afresh appends, unlike restoreConnection, which reinserts at a given place.
    ASSERT_TRUE(writes.connect(plug("a.out"), plug("b.in")));
    const std::string now = text(scene.connections()), last = "a.output>b.input ";
    EXPECT_EQ(now.substr(now.size() - last.size()), last);
    // Deleting a removes its six connections and leaves only the two made between the other nodes.
    ASSERT_TRUE(writes.deleteNode(scene.findNode("a")));
    EXPECT_EQ(text(scene.connections()), "b.output>c.input c.output>d.input ");
    EXPECT_TRUE(scene.connectionsInto(scene.findNode("b")).empty());
}

// An empty name takes the type name and the smallest free suffix; illegal characters become
// underscores and a leading digit gets one prefixed; a taken name moves to the next free suffix of
// its stem, so "rings10" taken gives "rings1".
TEST_F(SceneTest, NamesFollowTheNamingRule)
{
    struct Case {
        const char* requested;
        const char* given;
    } cases[] = {{"", "probe1"},         {"", "probe2"},       {"my node", "my_node"}, {"my node", "my_node1"},
                 {"3d", "_3d"},          {"probe1", "probe3"}, {"a.b;c", "a_b_c"},     {"\xc3\xa9t\xc3\xa9", "__t__"},
                 {"rings10", "rings10"}, {"rings10", "rings1"}};
    // The cases run in order and share one scene, so each expected name depends on the names given
    // before it.
    for (const Case& c : cases) {
        Node* n = create("probe", c.requested);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->name(), c.given) << c.requested;
    }
    Node* n = scene.findNode("my_node");
    // probe2 is taken and probe1 and probe3 are too, so the rename lands on probe4.
    ASSERT_TRUE(writes.renameNode(n, "probe2"));
    EXPECT_EQ(n->name(), "probe4");
    std::string error;
    Node* none = nullptr;
    // An unknown type fails and reports it in the error text.
    EXPECT_FALSE(writes.createNode("noSuchType", "", &none, &error));
    EXPECT_NE(error.find("Unknown node type"), std::string::npos);
}

// A new name takes the smallest free suffix of its stem however names were
// given back (deleted, renamed, taken out for undo) and taken again
// (created, given outright, put back), and every name stays unique.
TEST_F(SceneTest, NamesTakeTheSmallestFreeSuffixThroughDeletesRenamesAndUndo)
{
    // Detached nodes are kept here by name until their reattach step.
    std::map<std::string, Scene::Detached> out;
    struct Step {
        const char* what;  // "create", "create NAME", "delete NAME", "detach NAME", "reattach NAME", "rename OLD NEW"
        const char* gives;
    } steps[] = {
        {"create", "probe1"},          {"create", "probe2"},          {"create", "probe3"},
        {"create", "probe4"},          {"create", "probe5"},          {"create", "probe6"},
        {"detach probe2", ""},         {"create", "probe2"},          {"create", "probe7"},
        {"delete probe3", ""},         {"delete probe5", ""},         {"create", "probe3"},
        {"create", "probe5"},          {"create", "probe8"},          {"rename probe4 probe1", "probe9"},
        {"create probe4", "probe4"},   {"reattach probe2", "probe10"}, {"delete probe1", ""},
        {"rename probe9 probe", "probe"}, {"create", "probe1"},       {"create probe20", "probe20"},
        {"create", "probe9"},          {"create", "probe11"},         {"detach probe20", ""},
        {"create", "probe12"},         {"reattach probe20", "probe20"}, {"rename probe6 probe6", "probe6"},
    };
    // Example: after "rename probe4 probe1" the node becomes probe9, because probe4 still counts
    // as taken while it is renamed; "create probe4" then gets probe4 outright.
    for (const Step& step : steps) {
        std::istringstream words(step.what);
        std::string verb, a, b;
        words >> verb >> a >> b;
        Node* n = nullptr;
        // An empty a asks for a generated name.
        if (verb == "create") {
            n = create("probe", a.c_str());
        } else if (verb == "delete") {
            ASSERT_TRUE(writes.deleteNode(scene.findNode(a))) << step.what;
        } else if (verb == "detach") {
            ASSERT_TRUE(writes.detachNode(scene.findNode(a), out[a])) << step.what;
        } else if (verb == "reattach") {
            // The reattached node keeps its old name if it is free, else it takes the next free
            // suffix, as probe2 becomes probe10.
            ASSERT_TRUE(writes.reattachNode(out[a])) << step.what;
            n = out[a].node.get();
        } else {
            n = scene.findNode(a);
            // Renaming a node to its own name keeps that name.
            ASSERT_TRUE(n && writes.renameNode(n, b)) << step.what;
        }
        // Delete and detach steps leave n null, so they check only uniqueness.
        if (n) {
            EXPECT_EQ(n->name(), step.gives) << step.what;
        }
        // After every step, names must be unique and findNode must map each name back to its node.
        std::set<std::string> names;
        for (Node* x : scene.nodes()) {
            EXPECT_TRUE(names.insert(x->name()).second) << x->name() << " after " << step.what;
            EXPECT_EQ(scene.findNode(x->name()), x) << step.what;
        }
    }
}

// addAttribute and attributeAffects work only while a type is current in the registry, and an
// attribute belongs to one type.
TEST_F(SceneTest, RegistrationRules)
{
    HFnNumericAttribute n;
    HObject a = n.create("loose", "lo", HFnNumericAttribute::numericFloat);
    // No type is current here, so both calls fail.
    EXPECT_FALSE(HPxNode::addAttribute(a));  // outside any registration
    EXPECT_FALSE(HPxNode::attributeAffects(a, a));
    // An attribute of a registered type cannot join another type.
    NodeType other("other", 0x7E0FF);
    NodeTypeRegistry::current() = &other;
    EXPECT_TRUE(HPxNode::addAttribute(a));
    EXPECT_TRUE(HPxNode::addAttribute(a));            // twice: harmless
    EXPECT_FALSE(HPxNode::addAttribute(Probe::aIn));  // belongs to "probe"
    EXPECT_FALSE(HPxNode::attributeAffects(Probe::aIn, a));
    NodeTypeRegistry::current() = nullptr;
    std::string error;
    // A taken name and a taken id (0x7E001) are each refused.
    EXPECT_FALSE(registry().add(std::make_unique<NodeType>("probe", 0x1), &error));
    EXPECT_FALSE(registry().add(std::make_unique<NodeType>("fresh", 0x7E001), &error));
    EXPECT_NE(error.find("already registered"), std::string::npos);
    // A compound whose child already belongs to something cannot be made.
    HStatus st;
    // aIn and aFs already belong to probe, so the compound is refused through st.
    n.create("x", "x", Probe::aIn, Probe::aFs, HObject::kNullObj, &st);
    EXPECT_FALSE(st);
}

TEST_F(SceneTest, FailureInjectionFailsTheNthCall)
{
    // Arms a failure of the second call only; the first and third succeed.
    hevra::hooks::arm("HFnNumericAttribute::setDefault", 2);
    HFnNumericAttribute n;
    n.create("x", "x", HFnNumericAttribute::numericFloat);
    EXPECT_TRUE(n.setDefault(1.0f));
    EXPECT_FALSE(n.setDefault(2.0f));
    EXPECT_TRUE(n.setDefault(3.0f));
    EXPECT_EQ(hevra::hooks::callsSeen("HFnNumericAttribute::setDefault"), 3);
    // Only the forced failure is recorded, tagged with its call number.
    auto injected = hevra::hooks::injected();
    ASSERT_EQ(injected.size(), 1u);
    EXPECT_EQ(injected[0].callNumber, 2);
    hevra::hooks::disarmAll();
    hevra::hooks::clearInjected();

    create("probe", "p");
    // Reads in the next compute are made to fail.
    hevra::hooks::arm("HDataBlock::inputValue", 1, 100);
    std::vector<double> v;
    // getNumbers still succeeds because compute carries on with the values the failed reads
    // return.
    EXPECT_TRUE(scene.getNumbers(plug("p.out"), v));  // the node reads dummies, never crashes
    hevra::hooks::disarmAll();
    hevra::hooks::clearInjected();
}

// Results of a serial run and a four-thread run must match, and no evaluation may change the
// stored node values.
TEST_F(SceneTest, FastEvaluationOnManyThreadsMatchesAndLeavesTheSceneAlone)
{
    Node* src = create("probe", "src");
    Node* p = create("probe", "p");
    // src.out = 10 + 0.5 + 0.5 = 11, which feeds p.lim unlimited.
    ASSERT_TRUE(set("src.in", {10.0}));
    ASSERT_TRUE(writes.connect(plug("src.out"), plug("p.lim")));  // pulled once, when preparing
    ASSERT_TRUE(set("p.ar[0].ax", {0.5}));
    std::string error;
    auto eval = FastEvaluator::prepare(p, Probe::aOut, &error);
    ASSERT_TRUE(eval) << error;
    // The evaluator reports that it can run on several threads.
    EXPECT_TRUE(eval->parallel());
    FastEvaluator::Slot in = eval->slot(Probe::aIn), out = eval->slot(Probe::aOut);
    ASSERT_TRUE(in.valid() && out.valid());
    EXPECT_FALSE(eval->slot(Probe::aAx).valid());  // inside an array

    const int samples = 2000;
    // Each call makes its own scratch, so threads share only the prepared evaluator and write to
    // separate indices of results.
    auto run = [&](std::vector<float>& results, int begin, int end) {
        auto scratch = eval->makeScratch();
        // Sample i sets input to i * 0.25 for that evaluation only.
        for (int i = begin; i < end; ++i) {
            float value = static_cast<float>(i) * 0.25f;
            FastEvaluator::Override o{in, &value};
            EXPECT_TRUE(eval->evaluate(*scratch, &o, 1));
            results[i] = scratch->get<float>(out);
        }
    };
    std::vector<float> serial(samples), parallel(samples);
    run(serial, 0, samples);
    std::vector<std::thread> threads;
    // Splits 2000 samples into four ranges of 500, from [0, 500) to [1500, 2000).
    for (int t = 0; t < 4; ++t) threads.emplace_back(run, std::ref(parallel), t * samples / 4, (t + 1) * samples / 4);
    for (auto& t : threads) t.join();
    // serial[4] has in = 1: 1 + 0.5 + 11 + 0.5 = 13.
    EXPECT_EQ(serial, parallel);
    // in + 2 * 0.25 + src.out (10 + 0.5 + 0.5, not limited) + 0.5
    EXPECT_EQ(serial[4], 1.0f + 0.5f + 11.0f + 0.5f);
    // The stored scene did not change.
    EXPECT_EQ(get("p.in")[0], 1.0);
    // The doubling of fs inside compute never reached the node.
    EXPECT_EQ(get("p.fs")[0], 0.25);
    (void)src;
}
