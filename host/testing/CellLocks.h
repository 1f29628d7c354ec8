// The weight editor's cell locks and notes as dynamic attributes of one
// node, made through the SDK as the editor makes them: lockedCellIndices, an
// array of compounds each holding the string array lockedLocalJoints; and
// lockNotes, an array of compounds of noteNames (a string array) and
// noteText (a string).
#pragma once

#include <hevra/HFnCompoundAttribute.h>
#include <hevra/HFnDependencyNode.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HObject.h>

namespace hevra::testing {

struct CellLocks {
    HObject cells, notes;  // the two outer arrays
    bool added = false;    // both added to the node
};

inline CellLocks addCellLocks(HFnDependencyNode& node)
{
    HFnTypedAttribute typed;
    HObject joints = typed.create("lockedLocalJoints", "lockedLocalJoints", HFnData::dataString);
    typed.setArray(true);
    HFnCompoundAttribute compound;
    CellLocks made;
    made.cells = compound.create("lockedCellIndices", "lockedCellIndices");
    compound.addChild(joints);
    compound.setArray(true);
    HObject noteNames = typed.create("noteNames", "nn", HFnData::dataStringArray);
    HObject noteText = typed.create("noteText", "nt", HFnData::dataString);
    made.notes = compound.create("lockNotes", "lno");
    compound.addChild(noteNames);
    compound.addChild(noteText);
    compound.setArray(true);
    made.added = node.addAttribute(made.cells) && node.addAttribute(made.notes);
    return made;
}

}  // namespace hevra::testing
