// Base class of context commands: the command that makes tool contexts.
//
// Registered with HFnPlugin::registerContextCommand under a name NAME, the
// command runs as
//     NAME [contextName]        makes a context (makeObj) and gives its name
//                               (NAME1, NAME2, ... when no name is given),
//                               then calls doEditFlags once for its settings
//     NAME -e contextName       calls doEditFlags
//     NAME -q contextName       calls doQueryFlags
// The host makes one command object per run, from the registered creator.
#pragma once

#include <hevra/HPxContext.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HEVRA_API HPxContextCommand {
public:
    HPxContextCommand();
    virtual ~HPxContextCommand();

    // A new tool context (nullptr unless overridden: the command fails).
    virtual HPxContext* makeObj();
    // Success unless overridden.
    virtual HStatus doEditFlags();
    virtual HStatus doQueryFlags();
    // Adds flags of the command's own to its syntax: none unless overridden.
    virtual HStatus appendSyntax();

    // Host side: not for plug-ins. The context the command works on.
    HString contextName() const { return m_context; }
    void setContextName(const HString& name) { m_context = name; }

private:
    HPxContextCommand(const HPxContextCommand&) = delete;
    HPxContextCommand& operator=(const HPxContextCommand&) = delete;
    HString m_context;
};
