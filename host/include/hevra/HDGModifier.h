// Queues changes to the scene and makes them in one go.
//
// Command text queued with commandToExecute runs, in queue order, when doIt
// is called (display off, not undoable on its own). doIt stops at the first
// operation that fails and returns its status; operations already done are
// not run again by a later doIt.
#pragma once

#include <hevra/HObject.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <vector>

class HEVRA_API HDGModifier {
public:
    HDGModifier() = default;
    virtual ~HDGModifier();

    HStatus commandToExecute(const HString& command);
    HStatus renameNode(const HObject& node, const HString& newName);
    HStatus doIt();

private:
    struct Operation {
        enum Kind { command, rename } kind;
        HString text;
        HObject node;
        bool done = false;
    };
    std::vector<Operation> m_operations;
};
