// The strokeCleaver plug-in: the context command "strokeCleaverContext"
// makes split tools; in edit mode it resets the tool's options.
#include "strokeCleaver.h"
#include "strokeOptionText.h"

#include <hevra/HFnPlugin.h>
#include <hevra/HPxContextCommand.h>

namespace {

class drawSplitContextCmd : public HPxContextCommand {
public:
    // Run in edit mode, the command resets the tool's options; the run that
    // makes a context leaves them as they are (an option never set reads
    // its default).
    HStatus doEditFlags() override
    {
        if (!madeContext) strokeResetOptions(kSplitOptions);
        return HStatus::statusSuccess;
    }
    HPxContext* makeObj() override
    {
        madeContext = true;
        return new strokeCleaver;
    }
    static void* creator() { return new drawSplitContextCmd; }

private:
    // The host makes one command object per run: this run made a context.
    bool madeContext = false;
};

}  // namespace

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
