// The table view of the skin-weight table editor: a plain table view with a
// meta-object of its own; the window puts it into its layout.
#pragma once

#include <QTableView>

class weightTableView : public QTableView {
    Q_OBJECT

public:
    explicit weightTableView(QWidget* parent = nullptr);
    ~weightTableView() override;
};
