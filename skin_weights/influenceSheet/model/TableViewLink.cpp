/*
 * Keeps a weightTableModel and its QTableView in step. Each selection change in the view, and each
 * model reset, becomes a weighttable::TableSelection that is handed to the model. The model's
 * rowsToSelect and columnsToHide signals are carried out on the view. The constructor pushes the
 * current selection once, so the model starts with it.
 */
#include "TableViewLink.h"

#include "weightTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>

TableViewLink::TableViewLink(weightTableModel* model, QTableView* view, QObject* parent)
    : QObject(parent), m_model(model), m_view(view)
{
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TableViewLink::selectionChanged);
    // The view's selection model clears itself on a reset without a signal.
    connect(model, &QAbstractItemModel::modelReset, this, &TableViewLink::selectionChanged);
    connect(model, &weightTableModel::rowsToSelect, this, &TableViewLink::selectRows);
    connect(model, &weightTableModel::columnsToHide, this, &TableViewLink::hideColumns);
    selectionChanged();
}

weighttable::TableSelection TableViewLink::selection() const
{
    return weighttable::TableSelection::fromItemSelection(m_view->selectionModel()->selection(), m_model->rowCount(),
                                                          m_model->columnCount());
}

void TableViewLink::selectionChanged()
{
    m_model->setSelection(selection());
}

void TableViewLink::selectRows(const QList<int>& rows)
{
    QItemSelectionModel* selection = m_view->selectionModel();
    selection->clearSelection();
    const int last = m_model->columnCount() - 1;
    // With no columns (last is -1) or no rows, the selection stays cleared.
    if (rows.isEmpty() || last < 0) return;
    QItemSelection whole;
    for (int r : rows) whole.select(m_model->index(r, 0), m_model->index(r, last));
    // The ranges span whole rows already; the Rows flag would merge them one
    // by one (quadratic in the rows).
    selection->select(whole, QItemSelectionModel::Select);
    // The first listed row's first cell becomes the current index.
    selection->setCurrentIndex(m_model->index(rows.first(), 0), QItemSelectionModel::Select);
}

void TableViewLink::hideColumns(const QList<int>& columns)
{
    const QSet<int> hidden(columns.begin(), columns.end());
    QHeaderView* header = m_view->horizontalHeader();
    for (int i = 0; i < header->count(); ++i) {
        if (hidden.contains(i)) {
            m_view->hideColumn(i);
        } else {
            // Each column that stays visible is reset to the default width before it is shown.
            header->resizeSection(i, header->defaultSectionSize());
            m_view->showColumn(i);
        }
    }
}
