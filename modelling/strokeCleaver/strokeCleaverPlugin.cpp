// The strokeCleaver plug-in: the context command "strokeCleaverContext"
// makes split tools; in edit mode it resets the tool's options.
#include "strokeCleaver.h"
#include "strokeOptionText.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HGlobal.h>
#include <hevra/HPxContextCommand.h>

namespace {

class drawSplitContextCmd : public HPxContextCommand {
public:
    HStatus doEditFlags() override
    {
        if (!strokeContextExists("strokeCleaverContext1")) return HStatus::statusSuccess;
        HGlobal::executeCommand(strokeOptionText({
            {"", "optionVar -iv ZR_drawSplitMinSampleSize 25;"},
            {"", "optionVar -iv ZR_drawSplitMultiSlices 1;"},
            {"", "optionVar -fv ZR_drawSplitMultiSliceDropoffPower 1;"},
            {"", "optionVar -iv ZR_drawSplitSubdivisions 1;"},
            {"", "optionVar -iv ZR_drawSplitEdgeSnapping 0;"},
            {"", "optionVar -iv ZR_drawSplitEdgeSnappingType 1;"},
            {"", "optionVar -fv ZR_drawSplitEdgeSnappingOffset 0.5;"},
            {"", "optionVar -iv ZR_drawSplitEdgeSnappingIntervals 2;"},
            {"", "optionVar -iv ZR_drawSplitSelectNewVertsUponExit 1;"},
            {"", "optionVar -iv ZR_drawSplitAutoBackfaceCulling 1;"},
        }));
        HGlobal::executeCommand(strokeOptionText({
            {"if (`intSliderGrp -ex ZR_drawSplitMinSampleSizeIntSliderGrp`)",
             "intSliderGrp -e -value `optionVar -q ZR_drawSplitMinSampleSize` ZR_drawSplitMinSampleSizeIntSliderGrp;"},
            {"if (`intSliderGrp -ex ZR_drawSplitMultiSlicesIntSliderGrp`)",
             "intSliderGrp -e -value `optionVar -q ZR_drawSplitMultiSlices` ZR_drawSplitMultiSlicesIntSliderGrp;"},
            {"if (`floatSlider -ex ZR_drawSplitMultiSliceDropoffPowerFloatSliderGrp`)",
             "floatSliderGrp -e -value `optionVar -q ZR_drawSplitMultiSliceDropoffPower` "
             "ZR_drawSplitMultiSliceDropoffPowerFloatSliderGrp;"},
            {"if (`intSliderGrp -ex ZR_drawSplitSubdivisionsIntSliderGrp`)",
             "intSliderGrp -e -value `optionVar -q ZR_drawSplitSubdivisions` ZR_drawSplitSubdivisionsIntSliderGrp;"},
        }));
        HGlobal::executeCommand(strokeOptionText({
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
             "checkBox -e -value `optionVar -q ZR_drawSplitAutoBackfaceCulling` "
             "ZR_drawSplitAutoBackfaceCullingCheckBox;"},
            {"", "deleteUI toolProperties;"},
            {"", "toolPropertyWindow;"},
            {"", "polyOptions -global -fullBack;"},
        }));
        return HStatus::statusSuccess;
    }
    HPxContext* makeObj() override { return new strokeCleaver; }
    static void* creator() { return new drawSplitContextCmd; }
};

}  // namespace

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Corlen|Stelvane Support Plugin", "4.0", "Any");
    HStatus status = plugin.registerContextCommand("strokeCleaverContext", drawSplitContextCmd::creator);
    if (!status) status.perror("registerContextCommand");
    return status;
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Unknown", "Unknown", "Any");
    return plugin.deregisterContextCommand("strokeCleaverContext");
}

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "201650";
