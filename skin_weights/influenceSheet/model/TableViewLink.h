// Joins a weight table model to the view that shows it, so that the model
// never has to look at a view: the view's selection goes to the model
// (setSelection) whenever it changes, and what the model asks of the view
// (the rows the host selected, the columns to hide) is done on the view.
// The editor window makes one for its table; tests of the model make one
// for theirs.
#pragma once

#include "table/TableSelection.h"

#include <QObject>

class QTableView;
class weightTableModel;

class TableViewLink : public QObject {
public:
    TableViewLink(weightTableModel* model, QTableView* view, QObject* parent = nullptr);

    // The view's selection now.
    weighttable::TableSelection selection() const;

private:
    void selectionChanged();
    void selectRows(const QList<int>& rows);
    void hideColumns(const QList<int>& columns);

    weightTableModel* m_model;
    QTableView* m_view;
};
