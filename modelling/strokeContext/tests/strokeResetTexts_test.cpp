// The stroke tools' reset texts, as their context command writes them from
// the option table, run through the host's language against a host that
// answers the option variables and (when asked to) has the property
// window's controls.
#include "strokeOptionTable.h"
#include "strokeOptionText.h"

#include "FakeHost.h"
#include "lang/Interpreter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace hevra::lang;
using hevra::lang::testing::FakeHost;
using SV = std::vector<std::string>;

namespace {

struct OptionHost : FakeHost {
    std::map<std::string, Value> options;
    int controlsExist = 0;

    OptionHost()
    {
        handlers["optionVar"] = [this](const std::vector<Arg>& args, Value& result, std::string& error) {
            std::string flag = args.at(0).value.toString();
            std::string name = args.at(1).value.toString();
            if (flag == "-q") {
                result = options[name];
                return CallStatus::Ok;
            }
            if (flag == "-iv" || flag == "-fv" || flag == "-sv") {
                options[name] = args.at(2).value;
                return CallStatus::Ok;
            }
            error = "optionVar: unknown flag";
            return CallStatus::Error;
        };
        Handler exists = [this](const std::vector<Arg>& args, Value& result, std::string&) {
            for (const Arg& a : args)
                if (a.isFlag && a.value.toString() == "-ex") result = Value(controlsExist);
            return CallStatus::Ok;
        };
        for (const char* control : {"intSliderGrp", "floatSlider", "floatSliderGrp", "checkBox", "radioButtonGrp"})
            handlers[control] = exists;
    }
};

}  // namespace

// The split tool's texts from the plug-ins' own table, run as its context
// command runs them.
TEST(StrokeResetTexts, RunThroughTheLanguageAsTheContextCommandRunsThem)
{
    const std::string defaults = strokeDefaultsText(kSplitOptions).str();
    const std::string first = strokeOptionText(kSplitOptions.windowTexts[0]).str();
    const std::string second = strokeOptionText(kSplitOptions.windowTexts[1]).str();
    ASSERT_EQ(first.find('\n'), std::string::npos);  // one line each

    OptionHost host;
    Interpreter interp(host);
    ASSERT_TRUE(interp.run(defaults, "reset").ok);
    EXPECT_EQ(host.options["ZR_drawSplitMultiSliceDropoffPower"], Value(1));
    EXPECT_EQ(host.options["ZR_drawSplitEdgeSnappingOffset"], Value(0.5));

    // No tool property window: only the tests and the unguarded statements run.
    host.calls.clear();
    ASSERT_TRUE(interp.run(first, "reset").ok);
    Outcome out = interp.run(second, "reset");
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(host.linesOf("optionVar"), SV{});
    EXPECT_EQ(host.linesOf("polyOptions"), SV{"polyOptions !-global !-fullBack"});

    // With the window the controls are set from the option variables.
    host.controlsExist = 1;
    host.options["ZR_drawSplitEdgeSnapping"] = Value(1);
    host.options["ZR_drawSplitEdgeSnappingType"] = Value(2);
    host.calls.clear();
    ASSERT_TRUE(interp.run(first, "reset").ok);
    out = interp.run(second, "reset");
    ASSERT_TRUE(out.ok) << out.error;
    SV edits;
    for (const std::string& line : host.lines())
        if (line.find(" !-e ") != std::string::npos) edits.push_back(line);
    EXPECT_EQ(edits, (SV{"intSliderGrp !-e !-value 25 ZR_drawSplitMinSampleSizeIntSliderGrp",
                         "intSliderGrp !-e !-value 1 ZR_drawSplitMultiSlicesIntSliderGrp",
                         "floatSliderGrp !-e !-value 1 ZR_drawSplitMultiSliceDropoffPowerFloatSliderGrp",
                         "intSliderGrp !-e !-value 1 ZR_drawSplitSubdivisionsIntSliderGrp",
                         "checkBox !-e !-value 1 ZR_drawSplitEdgeSnappingCheckBox",
                         "radioButtonGrp !-e !-en 1 !-select 2 ZR_drawSplitEdgeSnappingTypeRadioButtonGrp",
                         "floatSliderGrp !-e !-en 0 !-value 0.5 ZR_drawSplitEdgeSnappingOffsetFloatSliderGrp",
                         "intSliderGrp !-e !-en 1 !-value 2 ZR_drawSplitEdgeSnappingIntervalsIntSliderGrp",
                         "radioButtonGrp !-e !-select 2 ZR_drawSplitSelectNewVertsUponExitRadioButtonGrp",
                         "checkBox !-e !-value 1 ZR_drawSplitAutoBackfaceCullingCheckBox"}));
}
