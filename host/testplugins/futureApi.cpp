// A plug-in built for a host API newer than this host's.
#include <hevra/HFnPlugin.h>

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "20990000";
HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject)
{
    return HStatus::statusSuccess;
}
HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject)
{
    return HStatus::statusSuccess;
}
