// The strokeCleaver plug-in: the context command "strokeCleaverContext"
// makes split tools; in edit mode it resets the tool's options.
#include "strokeCleaver.h"
#include "strokeContextCommand.h"

#include <hevra/HFnPlugin.h>

using drawSplitContextCmd = strokeContextCommand<strokeCleaver, kSplitOptions>;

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
