// The table's column header: each section is painted as a vertical header
// section turned by -90 degrees, so influence names read bottom to top and
// long joint names make the header taller instead of the columns wider.
#pragma once

#include <QHeaderView>

class weightColumnHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit weightColumnHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
