// The strokeDecimator plug-in: the context command "strokeDecimatorContext"
// makes reduce tools; in edit mode it resets the tool's options.
#include "strokeDecimator.h"
#include "strokeContextCommand.h"

#include <hevra/HFnPlugin.h>

using drawReduceContextCmd = strokeContextCommand<strokeDecimator, kReduceOptions>;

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
