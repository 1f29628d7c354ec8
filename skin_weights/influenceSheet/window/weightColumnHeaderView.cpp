/*
 * Paints each section through the base header turned -90 degrees and swaps its size hint, so
 * labels read bottom to top.
 */
#include "weightColumnHeaderView.h"

#include <QPainter>

weightColumnHeaderView::weightColumnHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{}

void weightColumnHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    // Origin moves to the section's bottom-left; after rotating, x runs upward, so the base paint
    // gets width and height swapped.
    painter->translate(QPointF(rect.left(), rect.top() + rect.height() - 1));
    painter->rotate(-90);
    QHeaderView::paintSection(painter, QRect(0, 0, rect.height(), rect.width()), logicalIndex);
    painter->restore();
}

QSize weightColumnHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Swapped because the text lies sideways.
    return QSize(size.height(), size.width());
}
