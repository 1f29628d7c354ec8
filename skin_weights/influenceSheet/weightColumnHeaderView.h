// The table's column header: influence names written bottom to top, so that
// long joint names fit narrow columns.
#pragma once

#include <QHeaderView>

class weightColumnHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit weightColumnHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
