/*
 * Draws the table's column header with each section's label rotated to read bottom to top, and
 * sizes the header tall enough for the longest label. The height is the longest label's width plus
 * 12 pixels, which leaves 6 pixels at each end.
 */
#include "weightColumnHeaderView.h"

#include <QPainter>

weightColumnHeaderView::weightColumnHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{}

QSize weightColumnHeaderView::sizeHint() const
{
    // The base hint gives the width; only the height is raised, so that it never falls below Qt's
    // own hint.
    QSize size = QHeaderView::sizeHint();
    if (!model()) return size;
    int longest = 0;
    const QFontMetrics metrics(font());
    for (int c = 0; c < count(); ++c)
        longest = std::max(longest, metrics.horizontalAdvance(model()->headerData(c, orientation()).toString()));
    size.setHeight(std::max(size.height(), longest + 12));
    return size;
}

void weightColumnHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid()) return;
    painter->save();
    // The base paints the section with no logical index, so the only label is the rotated one
    // drawn below.
    QHeaderView::paintSection(painter, rect, -1);
    painter->restore();
    if (!model()) return;
    const QString text = model()->headerData(logicalIndex, orientation()).toString();
    painter->save();
    const QVariant color = model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole);
    if (color.canConvert<QColor>()) painter->setPen(color.value<QColor>());
    // After the -90 degree turn, the glyphs rise to the left of the baseline, so moving right by
    // half the ascent centres them. For example, x 0, width 40 and ascent 10 put the baseline at x
    // 25.
    painter->translate(rect.x() + rect.width() / 2 + painter->fontMetrics().ascent() / 2, rect.bottom() - 6);
    painter->rotate(-90);
    painter->drawText(0, 0, text);
    painter->restore();
}
