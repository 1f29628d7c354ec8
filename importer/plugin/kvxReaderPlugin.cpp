// Entry points of the kvxReader plug-in: the "KVX" file translator.
#include "TkvxReader.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HObject.h>

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "201650";

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Tanreef", "1.0b2", "Any");
    // The name "KVX" has to match the name uninitializePlugin deregisters; TkvxReader::creator is
    // what builds each translator instance.
    return plugin.registerFileTranslator("KVX", "", TkvxReader::creator, nullptr, nullptr, false,
                                         HFnPlugin::kDefaultDataLocation);
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Unknown", "Unknown", "Any");
    plugin.deregisterFileTranslator("KVX");
    // Success is returned whatever deregistration gives; the host still drops a translator left
    // registered at unload.
    return HStatus::statusSuccess;
}
