// The language through the engine: snippets of command text with the
// result they give or the error they end with, run as the host runs them.
#include "testing/EngineFixture.h"

#include <hevra/HGlobal.h>

#include <cmath>
#include <limits>

using namespace hevra;
using namespace hevra::testing;
using lang::Value;

namespace {

// One case for the parameterized test: the text is run through run(), and a null error means it
// must succeed with exactly this result, while a non-null error means it must fail with that text
// somewhere in the message.
struct Snippet {
    const char* text;
    Value result;       // when error is null
    const char* error;  // a part of the error message
};

// Expected value both for "setAttr a.inputA 1e999" and for the round trips below, where infinity
// must survive being written into command text and parsed back.
const double inf = std::numeric_limits<double>::infinity();

// Google Test finds this printer by argument-dependent lookup, since Snippet is in the same
// namespace, and uses it for the parameter in failure output, so a failing case shows its command
// text instead of the struct's raw bytes.
void PrintTo(const Snippet& s, std::ostream* out)
{
    *out << s.text;
}

// Each Snippet runs in its own fixture instance, and the snippets assume they start from a scene
// with no testMix nodes: "ls -type testMix" counts 0 and two unnamed creates give "testMix2".
class LanguageEngine : public EngineTest, public ::testing::WithParamInterface<Snippet> {};

TEST_P(LanguageEngine, GivesItsResultOrItsError)
{
    const Snippet& s = GetParam();
    Ran r = run(s.text);
    // A non-null error picks the failure branch, and the result field is then not checked at all.
    if (s.error) {
        EXPECT_FALSE(r.ok) << s.text;
        // Only a part of the message is matched, so a case can pin just the position prefix, as
        // "t:1:" does for the unclosed "setAttr (".
        EXPECT_NE(r.error.find(s.error), std::string::npos) << s.text << "\n  error: " << r.error;
        // The error also reached the message line.
        EXPECT_EQ(lastMessage(), r.error);
    } else {
        EXPECT_TRUE(r.ok) << s.text << "\n  error: " << r.error;
        // Value equality also checks the kind, so Value(4.0) and Value(4) count as different
        // results.
        EXPECT_EQ(r.result, s.result) << s.text;
    }
}

// Every withNodes case starts with nodes a and b, which is why creating another a gives "a1" and
// renaming a to b gives "b1".
const char* kNodes = "createNode testMix -n a; createNode testMix -n b;";

std::string withNodes(const char* text)
{
    // The returned std::string is a temporary, so its text has to be copied into longer-lived
    // storage before a Snippet can point at it.
    return std::string(kNodes) + text;
}

// Builds every case as a pair of owned text and Snippet, because Snippet holds only a const char*.
// The Snippet's own text field starts null and is filled in by the loop at the end.
std::vector<Snippet> snippets()
{
    // Static, so the text storage lives as long as the registered parameters, which Google Test
    // keeps for the whole run.
    static std::vector<std::string> texts;  // keeps the texts built below alive
    // Some results depend on the attribute definitions. A.scale is clamped to its maximum of 10,
    // so setting 20 reads back 10.0. Setting only colorG leaves R and B at 0.5, which gives {0.5,
    // 0.75, 0.5}.
    std::vector<std::pair<std::string, Snippet>> list = {
        // Nodes and names.
        {"createNode testMix -n \"my node\"", {nullptr, Value("my_node"), nullptr}},
        {"createNode testMix -n 9lives", {nullptr, Value("_9lives"), nullptr}},
        {"createNode testMix; createNode testMix", {nullptr, Value("testMix2"), nullptr}},
        {withNodes("createNode testMix -n a"), {nullptr, Value("a1"), nullptr}},
        {"createNode noSuchType", {nullptr, Value(), "Unknown node type \"noSuchType\""}},
        {"createNode", {nullptr, Value(), "createNode: Name one node type"}},
        {"createNode testMix -name", {nullptr, Value(), "createNode: Flag -name needs 1 value."}},
        {"createNode testMix -x", {nullptr, Value(), "createNode: Invalid flag: -x"}},
        {withNodes("rename a \"1 x\""), {nullptr, Value("_1_x"), nullptr}},
        {withNodes("rename a b"), {nullptr, Value("b1"), nullptr}},
        {withNodes("rename nothere c"), {nullptr, Value(), "No object matches name: nothere"}},
        {withNodes("delete a; ls -type testMix"), {nullptr, Value(std::vector<std::string>{"b"}), nullptr}},
        {withNodes("delete a nothere"), {nullptr, Value(), "No object matches name: nothere"}},
        {withNodes("ls -type testMix \"a*\""), {nullptr, Value(std::vector<std::string>{"a"}), nullptr}},
        {withNodes("ls -type noSuchType"), {nullptr, Value(std::vector<std::string>{}), nullptr}},
        // Values.
        {withNodes("setAttr a.inputA 2.5; getAttr a.inputA"), {nullptr, Value(2.5), nullptr}},
        {withNodes("setAttr a.ia -0.25; getAttr a.inputA"), {nullptr, Value(-0.25), nullptr}},
        {withNodes("setAttr a.color 0.5 0.25 1; getAttr a.color"),
         {nullptr, Value(std::vector<double>{0.5, 0.25, 1}), nullptr}},
        {withNodes("setAttr a.colorG 0.75; getAttr a.color"),
         {nullptr, Value(std::vector<double>{0.5, 0.75, 0.5}), nullptr}},
        {withNodes("setAttr a.scale 20; getAttr a.scale"), {nullptr, Value(10.0), nullptr}},
        {withNodes("setAttr a.count 7; getAttr a.count"), {nullptr, Value(7), nullptr}},
        {withNodes("setAttr a.enabled off; getAttr a.enabled"), {nullptr, Value(0), nullptr}},
        {withNodes("setAttr a.inputA 1e999; getAttr a.inputA"), {nullptr, Value(inf), nullptr}},
        {withNodes("float $v = 0.125; setAttr a.inputA ($v * 2); getAttr a.inputA"), {nullptr, Value(0.25), nullptr}},
        {withNodes("setAttr -type \"string\" a.label \"two words\"; getAttr a.label"),
         {nullptr, Value("two words"), nullptr}},
        {withNodes("setAttr -type \"string\" (\"a\" + \".label\") \"x\"; getAttr (\"a\" + \".label\")"),
         {nullptr, Value("x"), nullptr}},
        {withNodes("getAttr -type a.color"), {nullptr, Value("float3"), nullptr}},
        {withNodes("setAttr a.label \"x\""), {nullptr, Value(), "give its type with -type \"string\""}},
        {withNodes("setAttr -type \"string\" a.inputA \"x\""), {nullptr, Value(), "does not hold a string"}},
        {withNodes("setAttr a.inputA abc"), {nullptr, Value(), "\"abc\" is not a value for \"a.inputA\""}},
        {withNodes("setAttr a.inputA"), {nullptr, Value(), "No value given for \"a.inputA\""}},
        {withNodes("setAttr a.color 1 2"), {nullptr, Value(), "takes 3 values, not 2"}},
        {withNodes("setAttr a.nothere 1"), {nullptr, Value(), "No attribute \"nothere\" on node \"a\""}},
        {withNodes("setAttr nothere.inputA 1"), {nullptr, Value(), "No node named \"nothere\""}},
        {withNodes("setAttr -lock true a.inputA; setAttr a.inputA 3"), {nullptr, Value(), "\"a.inputA\" is locked"}},
        {withNodes("setAttr -l on a.color; setAttr a.colorR 3"), {nullptr, Value(), "\"a.colorR\" is locked"}},
        {withNodes("setAttr -l on a.inputA; getAttr -lock a.inputA"), {nullptr, Value(1), nullptr}},
        {withNodes("setAttr -l on a.inputA; setAttr -l off a.inputA 4; getAttr a.inputA"),
         {nullptr, Value(4.0), nullptr}},
        // Connections.
        {withNodes("connectAttr a.outValue b.inputA; (`getAttr a.outValue` == `getAttr b.inputA`)"),
         {nullptr, Value(1), nullptr}},
        {withNodes("connectAttr a.outValue b.inputA; setAttr b.inputA 1"),
         {nullptr, Value(), "has an incoming connection"}},
        {withNodes("connectAttr a.outValue b.inputA; connectAttr a.outValue b.inputA"),
         {nullptr, Value(), "already has an incoming connection"}},
        {withNodes(
             "connectAttr a.outValue b.inputA; connectAttr -f a.inputB b.inputA; disconnectAttr a.inputB b.inputA; "
             "setAttr b.inputA 4; getAttr b.inputA"),
         {nullptr, Value(4.0), nullptr}},
        {withNodes("disconnectAttr a.outValue b.inputA"), {nullptr, Value(), "is not connected to"}},
        {withNodes("connectAttr a.label b.inputA"), {nullptr, Value(), "the values are of different kinds"}},
        {withNodes("setAttr -l on b.inputA; connectAttr a.outValue b.inputA"),
         {nullptr, Value(), "the destination is locked"}},
        // Attribute questions.
        {withNodes("attributeQuery -n a -exists inputA"), {nullptr, Value(1), nullptr}},
        {withNodes("attributeQuery -n a -ex nothere"), {nullptr, Value(0), nullptr}},
        {withNodes("attributeQuery -n a -max scale"), {nullptr, Value(std::vector<double>{10}), nullptr}},
        {withNodes("attributeQuery -n a -softMax inputA"), {nullptr, Value(std::vector<double>{10}), nullptr}},
        {withNodes("attributeQuery -n a -max inputA"), {nullptr, Value(), "\"inputA\" has no maximum."}},
        {withNodes("attributeQuery -n a -lc color"),
         {nullptr, Value(std::vector<std::string>{"colorR", "colorG", "colorB"}), nullptr}},
        {withNodes("attributeQuery -n a -ln ia"), {nullptr, Value("inputA"), nullptr}},
        {withNodes("attributeQuery -n a inputA"), {nullptr, Value(), "Ask one question"}},
        {withNodes("attributeQuery -exists inputA"), {nullptr, Value(), "Name the node with -node."}},
        {withNodes("size(`listAttr a`) > 30"), {nullptr, Value(1), nullptr}},
        {withNodes("listAttr a.inputA"), {nullptr, Value(), "No object matches name: a.inputA"}},
        // Selection.
        {withNodes("select -r a b; ls -sl"), {nullptr, Value(std::vector<std::string>{"a", "b"}), nullptr}},
        {withNodes("select a b; select -d a; ls -sl"), {nullptr, Value(std::vector<std::string>{"b"}), nullptr}},
        {withNodes("select b; select -add a b; ls -sl"), {nullptr, Value(std::vector<std::string>{"b", "a"}), nullptr}},
        {withNodes("select \"?\"; select -cl; ls -sl"), {nullptr, Value(std::vector<std::string>{}), nullptr}},
        {withNodes("select -r nothere"), {nullptr, Value(), "No object matches name: nothere"}},
        {withNodes("select -r -add a"), {nullptr, Value(), "Use only one of -r, -add, -d and -cl."}},
        {withNodes("select a; delete; ls -type testMix"), {nullptr, Value(std::vector<std::string>{"b"}), nullptr}},
        // Option variables.
        {"optionVar -iv ZR_x 25; optionVar -q ZR_x", {nullptr, Value(25), nullptr}},
        {"optionVar -fv ZR_y 1; optionVar -q ZR_y", {nullptr, Value(1.0), nullptr}},
        {"optionVar -sv ZR_s \"a b\" -q ZR_s", {nullptr, Value("a b"), nullptr}},
        {"optionVar -iv ZR_x 1; optionVar -remove ZR_x; optionVar -exists ZR_x", {nullptr, Value(0), nullptr}},
        {"optionVar -q ZR_none", {nullptr, Value(0), nullptr}},
        {"optionVar -iv ZR_x 2.5", {nullptr, Value(), "The -iv value must be a whole number, not \"2.5\"."}},
        {"optionVar -iv ZR_x 1 -iv ZR_y x; optionVar -exists ZR_x", {nullptr, Value(), "must be a whole number"}},
        {"optionVar -iv ZR_x", {nullptr, Value(), "Flag -intValue needs 2 values."}},
        {"optionVar -iv ZR_a 1; if (`optionVar -q ZR_a` && (`optionVar -q ZR_a` == 1)) print \"on\"; optionVar -q ZR_a",
         {nullptr, Value(1), nullptr}},
        // A host without windows.
        {"window -exists createRenderNodeWindow", {nullptr, Value(0), nullptr}},
        {"window -q -exists someWindow", {nullptr, Value(0), nullptr}},
        {"intSliderGrp -ex ZR_drawSplitMinSampleSizeIntSliderGrp", {nullptr, Value(0), nullptr}},
        {"window myWindow", {nullptr, Value(), "This host has no windows"}},
        {"if( `window -exists createRenderNodeWindow` )  {refreshCreateRenderNodeWindow(\"texture/2d\");}\n",
         {nullptr, Value(), nullptr}},
        {"if (`window -exists createRenderNodeWindow`) refreshCreateRenderNodeWindow(\"x\"); else 7",
         {nullptr, Value(7), nullptr}},
        {"refresh; refresh -f", {nullptr, Value(), nullptr}},
        // The language around commands.
        {"int $n = size(`ls -type testMix`); $n", {nullptr, Value(0), nullptr}},
        {"string $s = `createNode testMix -n q`; $s + \".inputA\"", {nullptr, Value("q.inputA"), nullptr}},
        {"string $names[] = {\"p1\", \"p2\"}; for ($n in $names) createNode testMix -n $n; ls -type testMix",
         {nullptr, Value(std::vector<std::string>{"p1", "p2"}), nullptr}},
        {"proc string make(string $n) { return `createNode testMix -n $n`; } make(\"r\")",
         {nullptr, Value("r"), nullptr}},
        {"noSuchCommand 1", {nullptr, Value(), "Cannot find procedure \"noSuchCommand\"."}},
        // A mistyped name gets the names near it.
        {"selct -cl", {nullptr, Value(), "Cannot find procedure \"selct\". Did you mean \"select\"?"}},
        {"createnode testMix",
         {nullptr, Value(), "Cannot find procedure \"createnode\". Did you mean \"createNode\"?"}},
        {"if (0) noSuchCommand; 3", {nullptr, Value(3), nullptr}},
        {"print", {nullptr, Value(), "print: Give one value to print."}},
        {"undo 1", {nullptr, Value(), "undo: takes no arguments."}},
        {"file -save x", {nullptr, Value(), "file: Invalid flag: -save"}},
        {"setAttr (", {nullptr, Value(), "t:1:"}},
    };
    std::vector<Snippet> out;
    // Reserving first keeps push_back from reallocating inside the loop. A reallocation could move
    // short strings held in the small-string buffer and leave the earlier c_str() pointers
    // dangling. The reserve covers only this call's texts, so snippets() relies on being called
    // once.
    texts.reserve(list.size());
    for (auto& [text, s] : list) {
        texts.push_back(text);
        // The Snippet points at the copy in texts, not at the pair's string, which is destroyed
        // when list goes out of scope.
        out.push_back(Snippet{texts.back().c_str(), s.result, s.error});
    }
    return out;
}

// ValuesIn calls snippets() once, at registration, and copies the Snippets; their text pointers
// still point into the static vector.
INSTANTIATE_TEST_SUITE_P(Snippets, LanguageEngine, ::testing::ValuesIn(snippets()));

TEST_F(EngineTest, ErrorsSayWhereTheyHappenedAndEndTheText)
{
    // The failing setAttr is on the third line after two spaces of indent, so its position is 3:3.
    // The createNode after it must not run.
    Ran r = run("createNode testMix -n a;\n  setAttr a.inputA 2;\n  setAttr a.nothere 1;\ncreateNode testMix -n z;");
    EXPECT_FALSE(r.ok);
    // The whole message has the form "t:line:column: command: message.", and it is compared
    // exactly.
    EXPECT_EQ(r.error, "t:3:3: setAttr: No attribute \"nothere\" on node \"a\".");
    // Only a exists: the error ended the text before z was created, while the earlier commands
    // kept their effects, such as inputA = 2.
    EXPECT_EQ(value("ls -type testMix"), Value(std::vector<std::string>{"a"}));
    EXPECT_EQ(value("getAttr a.inputA"), Value(2.0));
}

TEST_F(EngineTest, PrintWritesValuesAndArraysOneElementALine)
{
    // Print adds no newline after a scalar, but writes an array one element per line. Here 1.5 is
    // followed by "1\n2\n", giving "1.51\n2\n". The unset optionVar queries as 0, which is then
    // joined with "\n".
    ASSERT_TRUE(run("print \"a\\tb\\n\"; print 1.5; print {1, 2}; print (`optionVar -q nothing` + \"\\n\");").ok);
    EXPECT_EQ(output, "a\tb\n1.51\n2\n0\n");
}

TEST_F(EngineTest, EveryByteSurvivesTheQuotingHelperIntoAStoredString)
{
    ASSERT_TRUE(run("createNode testMix -n q").ok);
    std::string all;
    // Bytes 1 through 255, each value once.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    // Besides all the bytes, the list tries a lone backslash, two quotes, a backslash that looks
    // like an escape, and the empty string, each of which quoteText must escape so getAttr returns
    // the text unchanged.
    for (const std::string& text : {all, std::string("\\"), std::string("\"\""), std::string("x\\n"), std::string()}) {
        HString command = "setAttr -type \"string\" q.label " + HGlobal::quoteText(HString(text)) + ";";
        ASSERT_TRUE(HGlobal::executeCommand(command, false, true)) << command;
        HString back;
        ASSERT_TRUE(HGlobal::executeCommand("getAttr q.label", back));
        EXPECT_EQ(back.str(), text);
    }
}

TEST_F(EngineTest, NumbersHStringWritesReadBackTheSame)
{
    ASSERT_TRUE(run("createNode testMix -n q").ok);
    // 0.1f is widened to double, so it is already exact in single precision, while 1e-05 and
    // 1234567.0 are checked after rounding to float.
    const double values[] = {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e-05, 0.1f, -3.0, 1234567.0};
    for (double v : values) {
        HString command = "setAttr q.inputA ";
        // Appending a double to an HString writes its text form, which setAttr then parses back.
        command += v;
        ASSERT_TRUE(HGlobal::executeCommand(command)) << command;
        double back = 0.0;
        ASSERT_TRUE(HGlobal::executeCommand("getAttr q.inputA", back));
        // The expected value goes through float because storing into inputA rounds it, so
        // comparing with v itself would fail for 1e-05.
        float expected = static_cast<float>(v);  // inputA is single precision
        // NaN never compares equal, not even to itself, so it is checked with isnan.
        if (std::isnan(v))
            EXPECT_TRUE(std::isnan(back)) << command;
        else
            EXPECT_EQ(back, static_cast<double>(expected)) << command;
    }
    // Part of a computed text, as commands append 1 / (umax - umin).
    HString text = "setAttr q.inputA ";
    // HString writes infinity as "1e999", which the language reads back as infinity, the same as
    // the 1e999 snippet above.
    text += inf;
    text += ";";
    EXPECT_EQ(text, "setAttr q.inputA 1e999;");
    EXPECT_TRUE(HGlobal::executeCommand(text));
}

}  // namespace
