// The command polyMapCutFacesBorder: cuts the uv map of each mesh with a
// face selection along the border of the selected faces, through the host
// command polyMapCut.
#pragma once

#include <hevra/HDGModifier.h>
#include <hevra/HPxCommand.h>

class polyMapCutFacesBorder : public HPxCommand {
public:
    polyMapCutFacesBorder();
    ~polyMapCutFacesBorder() override;

    HStatus doIt(const HArgList& args) override;
    HStatus undoIt() override;
    HStatus redoIt() override;
    bool isUndoable() const override;

    static void* creator();

private:
    HDGModifier m_modifier;
};
