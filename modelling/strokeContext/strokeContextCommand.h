// The context command of a stroke tool: it makes the tool's contexts and,
// run in edit mode, resets the tool's options; the run that makes a context
// leaves them as they are (an option never set reads its default).
#pragma once

#include "strokeOptionText.h"

#include <hevra/HPxContextCommand.h>

template <class Tool, const strokeToolOptions& options>
class strokeContextCommand : public HPxContextCommand {
public:
    HStatus doEditFlags() override
    {
        if (!madeContext) strokeResetOptions(options);
        return HStatus::statusSuccess;
    }
    HPxContext* makeObj() override
    {
        madeContext = true;
        return new Tool;
    }
    static void* creator() { return new strokeContextCommand; }

private:
    // The host makes one command object per run: this run made a context.
    bool madeContext = false;
};
