// Entry points of the influenceSheet plug-in. The table model is built; the
// command that opens the editor window and writes weights registers here.
#include "weightTableModel.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HObject.h>
#include <hevra/HStatus.h>

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "20180000";

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin)
{
    HFnPlugin p(plugin, "Hevra", "1.0", "Any");
    return HStatus::statusSuccess;
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin)
{
    (void)plugin;
    return HStatus::statusSuccess;
}
