// The editor window's value row (absolute or relative mode, value edit and
// slider) and the slots that keep it in step with the table's selection.
#include "influenceSheetWindow.h"

#include <QHBoxLayout>

void influenceSheetWindow::buildValueSliderRow()
{
    valueRowLayout = new QHBoxLayout();
}

void influenceSheetWindow::refreshValueEdit() {}

void influenceSheetWindow::setAbsoluteMode(bool) {}

void influenceSheetWindow::tableCellSelected(const QModelIndex&) {}

void influenceSheetWindow::sliderChanged(int) {}

void influenceSheetWindow::sliderReleased() {}

void influenceSheetWindow::valueEditChanged() {}

void influenceSheetWindow::updateSliderValue(double, double, double) {}

void influenceSheetWindow::columnHeaderClicked(int) {}

void influenceSheetWindow::rowHeaderClicked(int) {}

void influenceSheetWindow::tableSelectionChanged(const QItemSelection&, const QItemSelection&) {}
