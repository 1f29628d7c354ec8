// A shared library that is not a plug-in: it exports no entry points.
#include <hevra/HevraExport.h>

HEVRA_PLUGIN_EXPORT int notAPluginFunction()
{
    return 42;
}
