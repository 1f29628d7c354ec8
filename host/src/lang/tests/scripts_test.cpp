// Command texts that the plug-ins run, assembled the way they assemble them
// (numbers through the host's number format), run byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeHost.h"
#include "lang/Interpreter.h"
#include "base/text.h"

using namespace hevra::lang;
using hevra::lang::testing::FakeHost;
using hevra::text::formatDouble;
using hevra::text::formatInt;
using SV = std::vector<std::string>;

namespace {

// The render-node window refresh of the shading plug-ins.
std::string refreshText(int blanks, const std::string& classification)
{
    // blanks sets the spaces between ")" and "{", which moves the procedure name. With 2 blanks
    // the name starts at column 49, the column in the missing-procedure error below.
    std::string text = "if( `window -exists createRenderNodeWindow` )";
    text += std::string(blanks, ' ');
    text += "{refreshCreateRenderNodeWindow(\"";
    text += classification;
    text += "\");}\n";
    return text;
}

// A host that knows the shading, selection and tool commands the texts use.
struct ScriptHost : FakeHost {
    // These counters are shared by every run on this host, so node names keep counting across
    // runs: the second file node is file2.
    int files = 0, places = 0;

    ScriptHost()
    {
        // args.at(1) is the node kind after the flag. "file" gives file1, file2 and so on; any
        // other kind gives the kind plus the places count, e.g. place2dTexture1.
        handlers["shadingNode"] = [this](const std::vector<Arg>& args, Value& result, std::string&) {
            std::string kind = args.at(1).value.toString();
            result = Value(kind == "file" ? "file" + formatInt(++files) : kind + formatInt(++places));
            return CallStatus::Ok;
        };
        // Always returns an empty string.
        handlers["getAttr"] = [](const std::vector<Arg>&, Value& result, std::string&) {
            result = Value("");
            return CallStatus::Ok;
        };
        // Its result replaces each `currentCtx` in the paint-tool text.
        handlers["currentCtx"] = [](const std::vector<Arg>&, Value& result, std::string&) {
            result = Value("selectTool");
            return CallStatus::Ok;
        };
        // The mesh name is the last argument up to its first dot, e.g. "pCube1" from
        // "pCube1.e[4]". The three vertices are the same whatever edge is named.
        handlers["polyListComponentConversion"] = [](const std::vector<Arg>& args, Value& result, std::string&) {
            std::string edge = args.back().value.toString();  // "pCube1.e[4]"
            std::string mesh = edge.substr(0, edge.find('.'));
            result = Value(SV{mesh + ".vtx[0]", mesh + ".vtx[1]", mesh + ".vtx[8]"});
            return CallStatus::Ok;
        };
        // A fixed face list, whatever the flags.
        handlers["ls"] = [](const std::vector<Arg>&, Value& result, std::string&) {
            result = Value(SV{"pMesh1.f[0:3]", "pMesh1.f[7]"});
            return CallStatus::Ok;
        };
        // Returns its last argument, so "sets ... -name woodSG" gives woodSG.
        handlers["sets"] = [](const std::vector<Arg>& args, Value& result, std::string&) {
            result = Value(args.back().value.toString());
            return CallStatus::Ok;
        };
    }
};

}  // namespace

// Each of three classifications is run with one and with two blanks, first on a host without the
// window and then with it. In the recorded lines, flag words carry a "!" in front, while plain
// words and string arguments appear bare.
TEST(LangScripts, RenderNodeWindowRefresh)
{
    for (int blanks : {1, 2}) {
        for (const char* classification : {"texture/2d", "texture/3d", "shader/surface"}) {
            std::string text = refreshText(blanks, classification);
            SCOPED_TRACE(text);
            // This host has no such window: the refresh procedure, which it
            // does not have either, is never called.
            FakeHost host;
            Interpreter interp(host);
            Outcome out = interp.run(text, "refresh");
            EXPECT_TRUE(out.ok) << out.error;
            // A single line shows the if body did not run.
            EXPECT_EQ(host.lines(), SV{"window !-exists createRenderNodeWindow"});

            // With the window, the procedure is called with the classification.
            host.calls.clear();
            // A result of 1 makes the if condition true.
            host.handlers["window"] = [](const std::vector<Arg>&, Value& result, std::string&) {
                result = Value(1);
                return CallStatus::Ok;
            };
            // Without this the call fails with the missing-procedure error checked at the end of
            // this test.
            host.unknown.erase("refreshCreateRenderNodeWindow");
            out = interp.run(text, "refresh");
            EXPECT_TRUE(out.ok) << out.error;
            EXPECT_EQ(host.lines(), (SV{"window !-exists createRenderNodeWindow",
                                        std::string("refreshCreateRenderNodeWindow ") + classification}));
        }
    }
    // Run where the procedure is missing, the call says so where it stands.
    FakeHost host;
    host.handlers["window"] = [](const std::vector<Arg>&, Value& result, std::string&) {
        result = Value(1);
        return CallStatus::Ok;
    };
    Interpreter interp(host);
    Outcome out = interp.run(refreshText(2, "texture/2d"), "refresh");
    EXPECT_EQ(out.error, "refresh:1:49: Cannot find procedure \"refreshCreateRenderNodeWindow\".");
}

namespace {

// The attribute baker's texture node script for one baked mesh.
std::string bakerScript(const std::string& quotedFileName, double umin, double umax, double vmin, double vmax,
                        const std::string& meshPath)
{
    // repeat is 1 over the range width, and offset is minus the minimum times repeat. For U from
    // 0.1 to 0.4, repeatU is 1 / 0.3 and offsetU is -0.1 times that; for V from 0.25 to 0.75,
    // repeatV is 2 and offsetV -0.5. A zero-width range divides by zero, giving infinity, and -0.0
    // times infinity gives NaN.
    double repeatU = 1 / (umax - umin), repeatV = 1 / (vmax - vmin);
    double offsetU = -umin * repeatU, offsetV = -vmin * repeatV;
    std::string s =
        "string $newFileName = `shadingNode -asTexture file`;\nstring $newPlace2D = `shadingNode "
        "-asUtility place2dTexture`;\ndefaultNavigation -connectToExisting -source $newPlace2D "
        "-destination $newFileName;\n";
    // The result is not used; the call only has to appear in the recorded lines.
    s += "getAttr ($newFileName+\".fileTextureName\");";
    s += "setAttr -type \"string\" ($newFileName+\".fileTextureName\") ";
    // Inserted as given, so callers pass it already quoted.
    s += quotedFileName;
    s += ";";
    // Each number is written through formatDouble, as the plug-ins write it.
    s += "setAttr ($newPlace2D+\".repeatU\") " + formatDouble(repeatU) + ";";
    s += "setAttr ($newPlace2D+\".repeatV\") " + formatDouble(repeatV) + ";";
    s += "setAttr ($newPlace2D+\".offsetU\") " + formatDouble(offsetU) + ";";
    s += "setAttr ($newPlace2D+\".offsetV\") " + formatDouble(offsetV) + ";";
    // meshPath goes in unquoted, as one command-form word such as body|bodyShape.
    s += "defaultNavigation -connectToExisting -source $newFileName -destination " + meshPath + " -connectToExisting;";
    return s;
}

}  // namespace

TEST(LangScripts, AttributeBakerScriptRunsOncePerMesh)
{
    ScriptHost host;
    Interpreter interp(host);
    // First mesh: an ordinary UV range.
    Outcome out =
        interp.run(bakerScript("\"C:/temp/body_bodyShape_uv.iff\"", 0.1, 0.4, 0.25, 0.75, "body|bodyShape"), "bake");
    ASSERT_TRUE(out.ok) << out.error;
    // Variables are replaced by the node names the host returned, and -type "string" records its
    // string as a plain word.
    EXPECT_EQ(host.lines(),
              (SV{"shadingNode !-asTexture file", "shadingNode !-asUtility place2dTexture",
                  "defaultNavigation !-connectToExisting !-source place2dTexture1 !-destination file1",
                  "getAttr file1.fileTextureName",
                  "setAttr !-type string file1.fileTextureName C:/temp/body_bodyShape_uv.iff",
                  "setAttr place2dTexture1.repeatU 3.333333333333333", "setAttr place2dTexture1.repeatV 2",
                  "setAttr place2dTexture1.offsetU -0.3333333333333333", "setAttr place2dTexture1.offsetV -0.5",
                  "defaultNavigation !-connectToExisting !-source file1 !-destination body|bodyShape "
                  "!-connectToExisting"}));
    // The doubles arrive exactly.
    EXPECT_EQ(host.calls[5].args[1].value, Value(1 / (0.4 - 0.1)));
    // Calls 5 and 6 are the repeatU and repeatV setAttr lines; argument 1 is the value after the
    // attribute name.
    EXPECT_EQ(host.calls[6].args[1].value, Value(2));

    // Second mesh, same interpreter: a flat V range gives an infinite repeat
    // and a not-a-number offset, which the text carries as 1e999 and nan.
    host.calls.clear();
    // U runs from 0 to 1 and V from 0 to 0, so repeatV = 1/0 is infinity and offsetV = -0.0 *
    // infinity is NaN. The counters carry on to file2 and place2dTexture2.
    out = interp.run(bakerScript("\"C:/temp/arm_armShape_uv.iff\"", 0, 1, 0, 0, "arm|armShape"), "bake");
    ASSERT_TRUE(out.ok) << out.error;
    // linesOf keeps only the lines of the named command.
    SV setAttrs = host.linesOf("setAttr");
    EXPECT_EQ(setAttrs, (SV{"setAttr !-type string file2.fileTextureName C:/temp/arm_armShape_uv.iff",
                            "setAttr place2dTexture2.repeatU 1", "setAttr place2dTexture2.repeatV 1e999",
                            "setAttr place2dTexture2.offsetU 0", "setAttr place2dTexture2.offsetV nan"}));
    // Counting from the first shadingNode at 0, call 6 is repeatV and call 8 offsetV.
    EXPECT_EQ(host.calls[6].args[1].value, Value(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(std::isnan(host.calls[8].args[1].value.floatValue()));

    // Both bakes in one text: the variables are declared again with the
    // same type in the same scope.
    host.calls.clear();
    // Each bake declares $newFileName and $newPlace2D, so the joined text declares both twice. The
    // run must accept that, and the two bakes make file3 and file4.
    out = interp.run(bakerScript("\"a.iff\"", 0, 1, 0, 1, "a") + bakerScript("\"b.iff\"", 0, 2, 0, 2, "b"), "bake");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(host.linesOf("getAttr"), (SV{"getAttr file3.fileTextureName", "getAttr file4.fileTextureName"}));

    // A file name put in through the quoting helper arrives unchanged,
    // whatever it holds.
    host.calls.clear();
    // The name holds backslashes, quotes, a semicolon, a backtick command, a variable and a
    // newline, each of which means something in the language unless quoted.
    std::string odd = "C:\\maps\\my \"best\"; map`ls`$x\n.iff";
    out = interp.run(bakerScript(hevra::text::quote(odd), 0, 1, 0, 1, "m"), "bake");
    ASSERT_TRUE(out.ok) << out.error;
    // Call 4 is the setAttr with the file name; its arguments are -type, string, the attribute and
    // then the name at index 3.
    EXPECT_EQ(host.calls[4].args.at(3).value, Value(odd));
}

// Each import text runs alone and must record exactly one line; true is recorded as 1.
TEST(LangScripts, SceneBuilderTexts)
{
    ScriptHost host;
    Interpreter interp(host);
    struct Text {
        const char* text;
        const char* line;
    } texts[] = {
        {"shadingNode -asTexture file", "shadingNode !-asTexture file"},
        {"connectAttr file1.outColor wood.color", "connectAttr file1.outColor wood.color"},
        {"setAttr -type \"string\" file1.fileTextureName \"textures/wood grain.png\"",
         "setAttr !-type string file1.fileTextureName textures/wood grain.png"},
        {"sets -renderable true -noSurfaceShader true -empty -name woodSG",
         "sets !-renderable 1 !-noSurfaceShader 1 !-empty !-name woodSG"},
        {"defaultNavigation -force true -connectToExisting -source wood -destination woodSG",
         "defaultNavigation !-force 1 !-connectToExisting !-source wood !-destination woodSG"},
        {"hide pMesh1", "hide pMesh1"},
        {"polySoftEdge -a 180 -ch 0", "polySoftEdge !-a 180 !-ch 0"},
        {"polyNormal -normalMode 0 -userNormalMode 0 -ch 0", "polyNormal !-normalMode 0 !-userNormalMode 0 !-ch 0"},
        {"sets -edit -forceElement woodSG pMesh1", "sets !-edit !-forceElement woodSG pMesh1"},
        {"ls -sl", "ls !-sl"},
        {"sets -edit -forceElement woodSG pMesh1.f[0:3] pMesh1.f[7]",
         "sets !-edit !-forceElement woodSG pMesh1.f[0:3] pMesh1.f[7]"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        host.calls.clear();
        Outcome out = interp.run(t.text, "import");
        ASSERT_TRUE(out.ok) << out.error;
        EXPECT_EQ(host.lines(), SV{t.line});
    }
    // The result is file2 because the loop already made file1 on this host; the run's result is
    // the value of its one command.
    EXPECT_EQ(interp.run("shadingNode -asTexture file", "import").result, Value("file2"));
    EXPECT_EQ(interp.run("sets -renderable true -noSurfaceShader true -empty -name woodSG", "import").result,
              Value("woodSG"));
    // ls hands back the fixed list as the run's result.
    EXPECT_EQ(interp.run("ls -sl", "import").result, Value(SV{"pMesh1.f[0:3]", "pMesh1.f[7]"}));
}

TEST(LangScripts, StrokeToolModellingTexts)
{
    ScriptHost host;
    Interpreter interp(host);

    // Several parallel cuts through the host procedure, one statement per chain.
    Outcome out = interp.run(
        "multiSliceSplit(\"pCubeShape1\", 2, 1, 1, {4, 9}, {0, 3}, {0, 3}, {1, 7}, {0.5, 0.25}, -1, -1, -1, -1);\n"
        "multiSliceSplit(\"pCubeShape1\", 3, 0.5, 2, {11}, {2}, {2}, {6}, {1}, 11, 0.125, -1, -1);\n",
        "split");
    // Call-form arguments keep their types: {4, 9} arrives as an int array, {0.5, 0.25} as a
    // double array and -1 as an int.
    ASSERT_TRUE(out.ok) << out.error;
    ASSERT_EQ(host.calls.size(), 2u);
    // a refers into host.calls, so it is read before calls is cleared.
    const std::vector<Arg>& a = host.calls[0].args;
    // The first call has 13 arguments, counted from the text; the second call also has 13.
    ASSERT_EQ(a.size(), 13u);
    EXPECT_EQ(a[0].value, Value("pCubeShape1"));
    EXPECT_EQ(a[1].value, Value(2));
    EXPECT_EQ(a[4].value, Value(std::vector<int>{4, 9}));
    EXPECT_EQ(a[8].value, Value(std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(a[12].value, Value(-1));
    // In call 1, arguments 2 and 10 are 0.5 and 0.125.
    EXPECT_EQ(host.calls[1].args[2].value, Value(0.5));
    EXPECT_EQ(host.calls[1].args[10].value, Value(0.125));

    host.calls.clear();
    ASSERT_TRUE(interp.run("polySplit -ch on -s 3 -fp 2 0.1 -0.2 1e-05 -ep 4 0.5 -ep 9 1;\n", "split").ok);
    // -0.2 follows -fp and stays a number, shown without "!", while -ch, -s, -fp and -ep are
    // flags. 1e-05 is recorded as written.
    EXPECT_EQ(host.lines(), SV{"polySplit !-ch on !-s 3 !-fp 2 0.1 -0.2 1e-05 !-ep 4 0.5 !-ep 9 1"});

    // Vertices inserted on the crossed edges and moved to the crossings.
    host.calls.clear();
    out = interp.run(
        "polySubdivideEdge -ch 1 -ws 0 -s 0 -dv 1 pCube1.e[4] pCube1.e[9];\n"
        "select -r `polyListComponentConversion -fe -tv \"pCube1.e[4]\"`; select -d pCube1.vtx[0] "
        "pCube1.vtx[1]; move -r -os -0.25 0.1 0; select -r `polyListComponentConversion -fe -tv "
        "\"pCube1.e[9]\"`; select -d pCube1.vtx[3] pCube1.vtx[7]; move -r -os 0.125 -0 2e-06; "
        "\nselect -r pCube1;",
        "subdivide");
    ASSERT_TRUE(out.ok) << out.error;
    // Each backtick polyListComponentConversion runs before the select that holds it.
    EXPECT_EQ(host.names(), (SV{"polySubdivideEdge", "polyListComponentConversion", "select", "select", "move",
                                "polyListComponentConversion", "select", "select", "move", "select"}));
    // Call 2 is the first select: argument 0 is -r and argument 1 the list the backtick command
    // returned.
    EXPECT_EQ(host.calls[2].args[1].value, Value(SV{"pCube1.vtx[0]", "pCube1.vtx[1]", "pCube1.vtx[8]"}));
    EXPECT_EQ(host.lines()[4], "move !-r !-os -0.25 0.1 0");
    // Call 8 is the second move. After -r and -os come 0.125, -0 and 2e-06, so index 4 is 2e-06.
    EXPECT_EQ(host.calls[8].args[4].value, Value(2e-6));

    // The reduce tool's collapse, with its printed result line.
    host.calls.clear();
    // The script text has a backslash-n inside the quotes, and the language turns it into a
    // newline in the print argument.
    out = interp.run(
        "polyMoveVertex;\nsetAttr pCube1.pt[0] 0.1 0.2 -0.3; setAttr pCube1.pt[1] -0.9 -1.8 2.7; \n"
        "select -r pCube1.e[4];\npolyCollapseEdge -ch on;\nselect -r pCube1;\n"
        "print \"// Result: Performed a polyCollapseEdge.\\n\"",
        "reduce");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(host.names(),
              (SV{"polyMoveVertex", "setAttr", "setAttr", "select", "polyCollapseEdge", "select", "print"}));
    EXPECT_EQ(host.calls.back().args.at(0).value, Value("// Result: Performed a polyCollapseEdge.\n"));
    host.calls.clear();
    ASSERT_TRUE(interp
                    .run("select -r pCube1.vtx[3] pCube1.vtx[4];\nmove -a -ws 1.5 -2 0.25;\n"
                         "polyMergeVertex -d 1000000 -ch on;\nselect -r pCube1;\n"
                         "print \"// Result: Performed a polyMergeVert.\\n\"",
                         "reduce")
                    .ok);
    // -2 stays a number, as -0.25 did in the earlier move.
    EXPECT_EQ(host.lines()[1], "move !-a !-ws 1.5 -2 0.25");

    // The border cut, with and without edges.
    host.calls.clear();
    // polyMapCut is recorded once with four edges and once with no arguments.
    ASSERT_TRUE(interp.run("polyMapCut plane.e[0] plane.e[1] plane.e[3] plane.e[2]", "cut").ok);
    ASSERT_TRUE(interp.run("polyMapCut", "cut").ok);
    EXPECT_EQ(host.lines(), (SV{"polyMapCut plane.e[0] plane.e[1] plane.e[3] plane.e[2]", "polyMapCut"}));
}

TEST(LangScripts, SkinWeightEditorTexts)
{
    ScriptHost host;
    Interpreter interp(host);
    // Five texts give six lines: the last holds two statements, and the space before its first
    // semicolon is dropped.
    const char* simple[] = {
        "influenceSheetCmd -setData",
        "influenceSheetCmd -smoothSkinWeights",
        "setAttr |root|joint1.lockInfluenceWeights 1",
        "refresh",
        "select -r pCube1.vtx[3] pCube1.vtx[5] ;skinCluster -e -sw 0.5 -swi 5 -omi 1 skinCluster1;",
    };
    for (const char* text : simple) {
        Outcome out = interp.run(text, "skin");
        EXPECT_TRUE(out.ok) << text << ": " << out.error;
    }
    EXPECT_EQ(host.lines(),
              (SV{"influenceSheetCmd !-setData", "influenceSheetCmd !-smoothSkinWeights",
                  "setAttr |root|joint1.lockInfluenceWeights 1", "refresh", "select !-r pCube1.vtx[3] pCube1.vtx[5]",
                  "skinCluster !-e !-sw 0.5 !-swi 5 !-omi 1 skinCluster1"}));

    // The paint-tool smoothing script.
    host.calls.clear();
    // false and true are recorded as 0 and 1, and the call-form kroAttrSkinJointMenu records its
    // two strings as plain words.
    Outcome out = interp.run(
        "selectType -ocm -alc false;\nselectType -ocm -vertex true;\nselect -r pCube1.vtx[3] pCube1.vtx[5] ;\n"
        "KroPaintSkinWeightsTool;\nkroAttrSkinToolScript 4;\n"
        "kroAttrSkinJointMenu(\"kroJoinListPopupMenu\", \"kroAttrSkinPaintCtx\" );\n"
        "kroAttrPaintOperation kroAttrSkinPaintCtx Smooth;\n"
        "kroAttrSkinPaintCtx -e -skinPaintMode 1 kroAttrSkinContext;\n"
        "kroSkinSelectInfluence kroAttrSkinPaintCtx joint1;\n",
        "skin");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(host.lines(),
              (SV{"selectType !-ocm !-alc 0", "selectType !-ocm !-vertex 1", "select !-r pCube1.vtx[3] pCube1.vtx[5]",
                  "KroPaintSkinWeightsTool", "kroAttrSkinToolScript 4",
                  "kroAttrSkinJointMenu kroJoinListPopupMenu kroAttrSkinPaintCtx",
                  "kroAttrPaintOperation kroAttrSkinPaintCtx Smooth",
                  "kroAttrSkinPaintCtx !-e !-skinPaintMode 1 kroAttrSkinContext",
                  "kroSkinSelectInfluence kroAttrSkinPaintCtx joint1"}));

    host.calls.clear();
    // Assembled as the plug-in assembles it, with formatDouble(0.35) written as 0.35 and formatInt
    // for the flag values.
    out = interp.run("kroAttrSkinPaintCtx -e -opacity " + formatDouble(0.35) +
                         " `currentCtx`;\nkroAttrSkinPaintCtx -e -clear `currentCtx`;\n"
                         "setToolTo selectTool;\n"
                         "selectType -ocm -alc " +
                         formatInt(1) + ";\nselectType -ocm -vertex " + formatInt(0) + ";\n",
                     "skin");
    ASSERT_TRUE(out.ok) << out.error;
    // Each `currentCtx` is called before the command that holds it, and its result selectTool
    // takes its place there.
    EXPECT_EQ(host.lines(), (SV{"currentCtx", "kroAttrSkinPaintCtx !-e !-opacity 0.35 selectTool", "currentCtx",
                                "kroAttrSkinPaintCtx !-e !-clear selectTool", "setToolTo selectTool",
                                "selectType !-ocm !-alc 1", "selectType !-ocm !-vertex 0"}));
}
