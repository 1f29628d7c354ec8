// The strokeDecimator plug-in: the context command "strokeDecimatorContext"
// makes reduce tools; in edit mode it resets the tool's options.
#include "strokeDecimator.h"
#include "strokeOptionText.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HPxContextCommand.h>

namespace {

class drawReduceContextCmd : public HPxContextCommand {
public:
    // Run in edit mode, the command resets the tool's options; the run that
    // makes a context leaves them as they are (an option never set reads
    // its default).
    HStatus doEditFlags() override
    {
        if (!madeContext) strokeResetOptions(kReduceOptions);
        return HStatus::statusSuccess;
    }
    HPxContext* makeObj() override
    {
        madeContext = true;
        return new strokeDecimator;
    }
    static void* creator() { return new drawReduceContextCmd; }

private:
    // The host makes one command object per run: this run made a context.
    bool madeContext = false;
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
