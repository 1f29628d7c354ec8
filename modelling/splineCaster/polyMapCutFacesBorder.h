// The command polyMapCutFacesBorder: cuts the uv map of each mesh with a
// face selection along the border of the selected faces, through the host
// command polyMapCut.
#pragma once

#include <hevra/HDGModifier.h>
#include <hevra/HPxCommand.h>
#include <hevra/HSyntax.h>

class polyMapCutFacesBorder : public HPxCommand {
public:
    polyMapCutFacesBorder();
    ~polyMapCutFacesBorder() override;

    HStatus doIt(const HArgList& args) override;
    HStatus undoIt() override;
    HStatus redoIt() override;
    bool isUndoable() const override;
    // False: the command takes no flags and passes over its arguments.
    bool hasSyntax() const override;

    static void* creator();
    // No flags: what the host's help shows.
    static HSyntax newSyntax();

private:
    HDGModifier m_modifier;
};
