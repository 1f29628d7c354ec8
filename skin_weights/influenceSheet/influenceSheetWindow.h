// The editor window: the weight table with its rotated column header. It
// owns the table model; the command reaches the model through tableModel().
#pragma once

#include <QMainWindow>

class weightColumnHeaderView;
class weightTableModel;
class weightTableView;

class influenceSheetWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit influenceSheetWindow(QWidget* parent = nullptr);
    ~influenceSheetWindow() override;

    weightTableModel* tableModel() const { return m_model; }
    weightTableView* getTableView() const { return tableView; }

private:
    weightTableView* tableView = nullptr;
    weightTableModel* m_model = nullptr;
    weightColumnHeaderView* columnHeader = nullptr;
    int precisionDigits = 3;
};
