// Entry points of the surfaceBaker plug-in: the command "surfaceBaker".
#include "surfaceBaker.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HObject.h>

// The plug-in's API version string, exported under a fixed symbol name and kept as the literal
// shown.
HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "20180000";

// Registers the command with creator and newSyntax, so the host's help lists the same flag table
// that doIt reads; a failure is printed and its status returned to the host.
HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Corlen | stelvane", "4.0", "Any");
    HStatus status = plugin.registerCommand("surfaceBaker", surfaceBaker::creator, surfaceBaker::newSyntax);
    if (!status) status.perror("registerCommand");
    return status;
}

// Deregisters the command by the same name that initializePlugin registered.
HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Unknown", "Unknown", "Any");
    HStatus status = plugin.deregisterCommand("surfaceBaker");
    if (!status) status.perror("deregisterCommand");
    return status;
}
