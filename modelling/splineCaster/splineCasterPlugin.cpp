// Entry points of the splineCaster plug-in: the node "splineCasterNode" and
// the command "polyMapCutFacesBorder".
#include "polyMapCutFacesBorder.h"
#include "splineCasterNode.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HObject.h>

// API version string exported for the host to read; the host test expects it as the plug-in
// record's apiVersion.
HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "201600";

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Corlen|Stelvane Support Plugin", "4.5", "Any");
    HStatus status = plugin.registerNode("splineCasterNode", splineCasterNode::id, splineCasterNode::creator,
                                         splineCasterNode::initialize, HPxNode::nodeKindDependency);
    // A failed node registration returns before the command is registered, so a partial load never
    // offers the command.
    if (!status) {
        status.perror("registerNode");
        return status;
    }
    status = plugin.registerCommand("polyMapCutFacesBorder", polyMapCutFacesBorder::creator,
                                    polyMapCutFacesBorder::newSyntax);
    // A failed command registration is printed, and its status is still returned as the load
    // result.
    if (!status) status.perror("registerCommand");
    return status;
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject obj)
{
    // The node is deregistered first; if that fails, the command stays registered.
    HFnPlugin plugin(obj, "Unknown", "Unknown", "Any");
    HStatus status = plugin.deregisterNode(splineCasterNode::id);
    if (!status) {
        status.perror("deregisterNode");
        return status;
    }
    status = plugin.deregisterCommand("polyMapCutFacesBorder");
    if (!status) status.perror("deregisterCommand");
    return status;
}
