// The stroke tools' option variables ("ZR_" + class name + setting) with
// their kinds and defaults, in the order the context commands' reset writes
// them, and the statements of the reset's property-window texts. Plain data,
// read by the tools (an option never set reads its default here), by their
// context commands (which write the reset texts from it) and by the tests
// that run those texts.
#pragma once

#include <cstddef>

struct strokeOptionDefault {
    const char* setting;  // "MinSampleSize"
    char kind;            // 'i' (optionVar -iv) or 'f' (optionVar -fv)
    const char* value;    // the default, as the reset writes it
};

// A statement of a reset text with the test guarding it ("" for none).
struct strokeGuardedStatement {
    const char* test;
    const char* statement;
};

// A stretch of one of the tables below.
template <class T>
struct strokeTableRange {
    const T* first;
    std::size_t count;
    const T* begin() const { return first; }
    const T* end() const { return first + count; }
};

template <class T, std::size_t N>
constexpr strokeTableRange<T> strokeTable(const T (&rows)[N])
{
    return strokeTableRange<T>{rows, N};
}

// The options of one tool and the property-window texts of its reset, run
// in this order after the defaults.
struct strokeToolOptions {
    const char* className;    // "drawSplit"
    const char* contextName;  // the first context, whose existence the reset asks for
    strokeTableRange<strokeOptionDefault> defaults;
    strokeTableRange<strokeGuardedStatement> windowTexts[2];  // the second may be empty
};

inline constexpr strokeOptionDefault kSplitOptionDefaults[] = {
    {"MinSampleSize", 'i', "25"},       {"MultiSlices", 'i', "1"},           {"MultiSliceDropoffPower", 'f', "1"},
    {"Subdivisions", 'i', "1"},         {"EdgeSnapping", 'i', "0"},          {"EdgeSnappingType", 'i', "1"},
    {"EdgeSnappingOffset", 'f', "0.5"}, {"EdgeSnappingIntervals", 'i', "2"}, {"SelectNewVertsUponExit", 'i', "1"},
    {"AutoBackfaceCulling", 'i', "1"},
};

inline constexpr strokeGuardedStatement kSplitWindowSliders[] = {
    {"if (`intSliderGrp -ex ZR_drawSplitMinSampleSizeIntSliderGrp`)",
     "intSliderGrp -e -value `optionVar -q ZR_drawSplitMinSampleSize` ZR_drawSplitMinSampleSizeIntSliderGrp;"},
    {"if (`intSliderGrp -ex ZR_drawSplitMultiSlicesIntSliderGrp`)",
     "intSliderGrp -e -value `optionVar -q ZR_drawSplitMultiSlices` ZR_drawSplitMultiSlicesIntSliderGrp;"},
    {"if (`floatSlider -ex ZR_drawSplitMultiSliceDropoffPowerFloatSliderGrp`)",
     "floatSliderGrp -e -value `optionVar -q ZR_drawSplitMultiSliceDropoffPower` "
     "ZR_drawSplitMultiSliceDropoffPowerFloatSliderGrp;"},
    {"if (`intSliderGrp -ex ZR_drawSplitSubdivisionsIntSliderGrp`)",
     "intSliderGrp -e -value `optionVar -q ZR_drawSplitSubdivisions` ZR_drawSplitSubdivisionsIntSliderGrp;"},
};

inline constexpr strokeGuardedStatement kSplitWindowSnapping[] = {
    {"if (`checkBox -ex ZR_drawSplitEdgeSnappingCheckBox`)",
     "checkBox -e -value `optionVar -q ZR_drawSplitEdgeSnapping` ZR_drawSplitEdgeSnappingCheckBox;"},
    {"if (`radioButtonGrp -ex ZR_drawSplitEdgeSnappingTypeRadioButtonGrp`)",
     "radioButtonGrp -e -en `optionVar -q ZR_drawSplitEdgeSnapping` -select `optionVar -q "
     "ZR_drawSplitEdgeSnappingType` ZR_drawSplitEdgeSnappingTypeRadioButtonGrp;"},
    {"if (`floatSlider -ex ZR_drawSplitEdgeSnappingOffsetFloatSliderGrp`)",
     "floatSliderGrp -e -en (`optionVar -q ZR_drawSplitEdgeSnapping`&&(`optionVar -q "
     "ZR_drawSplitEdgeSnappingType`==1)) -value `optionVar -q ZR_drawSplitEdgeSnappingOffset` "
     "ZR_drawSplitEdgeSnappingOffsetFloatSliderGrp;"},
    {"if (`intSliderGrp -ex ZR_drawSplitEdgeSnappingIntervalsIntSliderGrp`)",
     "intSliderGrp -e -en (`optionVar -q ZR_drawSplitEdgeSnapping`&&(`optionVar -q "
     "ZR_drawSplitEdgeSnappingType`==2)) -value `optionVar -q ZR_drawSplitEdgeSnappingIntervals` "
     "ZR_drawSplitEdgeSnappingIntervalsIntSliderGrp;"},
    {"if (`radioButtonGrp -ex ZR_drawSplitSelectNewVertsUponExitRadioButtonGrp`)",
     "radioButtonGrp -e -select (`optionVar -q ZR_drawSplitSelectNewVertsUponExit`+1) "
     "ZR_drawSplitSelectNewVertsUponExitRadioButtonGrp;"},
    {"if (`checkBox -ex ZR_drawSplitAutoBackfaceCullingCheckBox`)",
     "checkBox -e -value `optionVar -q ZR_drawSplitAutoBackfaceCulling` ZR_drawSplitAutoBackfaceCullingCheckBox;"},
    {"", "deleteUI toolProperties;"},
    {"", "toolPropertyWindow;"},
    {"", "polyOptions -global -fullBack;"},
};

inline constexpr strokeOptionDefault kReduceOptionDefaults[] = {
    {"MinSampleSize", 'i', "25"},        {"ReductionType", 'i', "1"},       {"MergeVerticesAt", 'i', "1"},
    {"EdgeSnappingWhen", 'i', "1"},      {"EdgeSnappingType", 'i', "1"},    {"EdgeSnappingOffset", 'f', "0.5"},
    {"EdgeSnappingIntervals", 'i', "2"}, {"AutoBackfaceCulling", 'i', "1"},
};

inline constexpr strokeGuardedStatement kReduceWindow[] = {
    {"if (`intSliderGrp -ex ZR_drawReduceMinSampleSizeIntSliderGrp`)",
     "intSliderGrp -e -value `optionVar -q ZR_drawReduceMinSampleSize` ZR_drawReduceMinSampleSizeIntSliderGrp;"},
    {"if (`radioButtonGrp -ex ZR_drawReduceReductionTypeRadioButtonGrp`)",
     "radioButtonGrp -e -select `optionVar -q ZR_drawReduceReductionType` ZR_drawReduceReductionTypeRadioButtonGrp;"},
    {"if (`radioButtonGrp -ex ZR_drawReduceMergeVerticesAtRadioButtonGrp`)",
     "radioButtonGrp -e -select `optionVar -q ZR_drawReduceMergeVerticesAt` "
     "ZR_drawReduceMergeVerticesAtRadioButtonGrp;"},
    {"if (`radioButtonGrp -ex ZR_drawReduceEdgeSnappingWhenRadioButtonGrp`)",
     "radioButtonGrp -e -select (`optionVar -q ZR_drawReduceEdgeSnappingWhen`+1) "
     "ZR_drawReduceEdgeSnappingWhenRadioButtonGrp;"},
    {"if (`radioButtonGrp -ex ZR_drawReduceEdgeSnappingTypeRadioButtonGrp`)",
     "radioButtonGrp -e -en `optionVar -q ZR_drawReduceEdgeSnappingWhen` -select `optionVar -q "
     "ZR_drawReduceEdgeSnappingType` ZR_drawReduceEdgeSnappingTypeRadioButtonGrp;"},
    {"if (`floatSlider -ex ZR_drawReduceEdgeSnappingOffsetFloatSliderGrp`)",
     "floatSliderGrp -e -en (`optionVar -q ZR_drawReduceEdgeSnappingWhen`&&(`optionVar -q "
     "ZR_drawReduceEdgeSnappingType`==1)) -value `optionVar -q ZR_drawReduceEdgeSnappingOffset` "
     "ZR_drawReduceEdgeSnappingOffsetFloatSliderGrp;"},
    {"if (`intSliderGrp -ex ZR_drawReduceEdgeSnappingIntervalsIntSliderGrp`)",
     "intSliderGrp -e -en (`optionVar -q ZR_drawReduceEdgeSnappingWhen`&&(`optionVar -q "
     "ZR_drawReduceEdgeSnappingType`==2)) -value `optionVar -q ZR_drawReduceEdgeSnappingIntervals` "
     "ZR_drawReduceEdgeSnappingIntervalsIntSliderGrp;"},
    {"if (`checkBox -ex ZR_drawReduceAutoBackfaceCullingCheckBox`)",
     "checkBox -e -value `optionVar -q ZR_drawReduceAutoBackfaceCulling` ZR_drawReduceAutoBackfaceCullingCheckBox;"},
    {"", "deleteUI toolProperties;"},
    {"", "toolPropertyWindow;"},
    {"", "polyOptions -global -fullBack;"},
};

inline constexpr strokeToolOptions kSplitOptions = {
    "drawSplit",
    "strokeCleaverContext1",
    strokeTable(kSplitOptionDefaults),
    {strokeTable(kSplitWindowSliders), strokeTable(kSplitWindowSnapping)}};

inline constexpr strokeToolOptions kReduceOptions = {"drawReduce",
                                                     "strokeDecimatorContext1",
                                                     strokeTable(kReduceOptionDefaults),
                                                     {strokeTable(kReduceWindow), {nullptr, 0}}};
