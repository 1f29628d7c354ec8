// Entry points of the influenceSheet plug-in: the command influenceSheetCmd
// opens the editor window and writes the table's weight edits.
#include "influenceSheetCmd.h"
#include "influenceSheetWindow.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "20180000";

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin)
{
    HFnPlugin p(plugin, "", "2015", "Any");
    return p.registerCommand("influenceSheetCmd", influenceSheetCmd::creator, influenceSheetCmd::newSyntax);
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin)
{
    HFnPlugin p(plugin, "Unknown", "Unknown", "Any");
    if (editorWindow) {
        delete editorWindow;
        editorWindow = nullptr;
        editorModel = nullptr;
    }
    return p.deregisterCommand("influenceSheetCmd");
}
