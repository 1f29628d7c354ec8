// The strokeDecimator plug-in: the context command "strokeDecimatorContext"
// makes reduce tools; in edit mode it resets the tool's options.
#include "strokeDecimator.h"
#include "strokeOptionText.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HGlobal.h>
#include <hevra/HPxContextCommand.h>

namespace {

class drawReduceContextCmd : public HPxContextCommand {
public:
    HStatus doEditFlags() override
    {
        if (!strokeContextExists("strokeDecimatorContext1")) return HStatus::statusSuccess;
        HGlobal::executeCommand(strokeOptionText({
            {"", "optionVar -iv ZR_drawReduceMinSampleSize 25;"},
            {"", "optionVar -iv ZR_drawReduceReductionType 1;"},
            {"", "optionVar -iv ZR_drawReduceMergeVerticesAt 1;"},
            {"", "optionVar -iv ZR_drawReduceEdgeSnappingWhen 1;"},
            {"", "optionVar -iv ZR_drawReduceEdgeSnappingType 1;"},
            {"", "optionVar -fv ZR_drawReduceEdgeSnappingOffset 0.5;"},
            {"", "optionVar -iv ZR_drawReduceEdgeSnappingIntervals 2;"},
            {"", "optionVar -iv ZR_drawReduceAutoBackfaceCulling 1;"},
        }));
        HGlobal::executeCommand(strokeOptionText({
            {"if (`intSliderGrp -ex ZR_drawReduceMinSampleSizeIntSliderGrp`)",
             "intSliderGrp -e -value `optionVar -q ZR_drawReduceMinSampleSize` "
             "ZR_drawReduceMinSampleSizeIntSliderGrp;"},
            {"if (`radioButtonGrp -ex ZR_drawReduceReductionTypeRadioButtonGrp`)",
             "radioButtonGrp -e -select `optionVar -q ZR_drawReduceReductionType` "
             "ZR_drawReduceReductionTypeRadioButtonGrp;"},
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
             "checkBox -e -value `optionVar -q ZR_drawReduceAutoBackfaceCulling` "
             "ZR_drawReduceAutoBackfaceCullingCheckBox;"},
            {"", "deleteUI toolProperties;"},
            {"", "toolPropertyWindow;"},
            {"", "polyOptions -global -fullBack;"},
        }));
        return HStatus::statusSuccess;
    }
    HPxContext* makeObj() override { return new strokeDecimator; }
    static void* creator() { return new drawReduceContextCmd; }
};

}  // namespace

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Corlen|Stelvane Support Plugin", "4.0", "Any");
    HStatus status = plugin.registerContextCommand("strokeDecimatorContext", drawReduceContextCmd::creator);
    if (!status) status.perror("registerContextCommand");
    return status;
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Unknown", "Unknown", "Any");
    return plugin.deregisterContextCommand("strokeDecimatorContext");
}

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "201600";
