// The window's one-step history: the state as it was before the last
// operation (undo side) and as the last undo found it (redo side). The
// table's rows are kept as whole snapshots that remember which load of the
// table they belong to, so that a step is never put onto another table;
// the model keeps the loaded objects and the header texts of a load in
// histories of their own.
#pragma once

#include "WeightRows.h"

#include <QtGlobal>

namespace weighttable {

struct Snapshot {
    WeightRows rows;
    quint64 table = 0;  // the load the rows belong to
};

template <typename State>
class OneStepHistory {
public:
    const State& undoSide() const { return m_undo; }
    const State& redoSide() const { return m_redo; }
    // The state before an operation becomes the undo side.
    void backup(const State& current) { m_undo = current; }
    // Undo: the state goes to the redo side and the undo side becomes the
    // state. A second undo repeats the same step.
    void undo(State& current)
    {
        m_redo = current;
        current = m_undo;
    }
    // Redo: the state goes to the undo side and the redo side (kept)
    // becomes the state.
    void redo(State& current)
    {
        m_undo = current;
        current = m_redo;
    }

private:
    State m_undo, m_redo;
};

}  // namespace weighttable
