// The window's one-step history of the table: the whole table as it was
// before the last operation (undo side) and as the last undo found it (redo
// side). A snapshot remembers which load of the table it belongs to, so
// that a step is never put onto another table.
#pragma once

#include "WeightRows.h"

#include <QtGlobal>

namespace weighttable {

struct Snapshot {
    WeightRows rows;
    quint64 table = 0;  // the load the rows belong to
};

class OneStepHistory {
public:
    const Snapshot& undoSide() const { return m_undo; }
    const Snapshot& redoSide() const { return m_redo; }
    // The table before an operation becomes the undo side.
    void backup(const Snapshot& current) { m_undo = current; }
    // Undo: the table goes to the redo side and the undo side becomes the
    // table. A second undo repeats the same step.
    void undo(Snapshot& current)
    {
        m_redo = current;
        current = m_undo;
    }
    // Redo: the table goes to the undo side and the redo side (kept)
    // becomes the table.
    void redo(Snapshot& current)
    {
        m_undo = current;
        current = m_redo;
    }

private:
    Snapshot m_undo, m_redo;
};

}  // namespace weighttable
