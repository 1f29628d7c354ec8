// The editor window's value row (absolute or relative mode, value edit and
// slider) and the slots that keep it in step with the table's selection.
//
// Units: with p = precisionDigits a slider position s stands for s / 10^p;
// a value becomes a position by multiplying by 10^p and cutting toward
// zero. In absolute mode the row holds the new weight of the selected cells
// (0 to 1), in relative mode an offset (-1 to 1) measured from the value the
// reference cell had when it was selected (the model's origValue).
#include "influenceSheetWindow.h"

#include "weightTableModel.h"
#include "weightTableView.h"

#include <hevra/HGlobal.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const char* const kNoCellForValue =
    "There is no cell selected for value change. Please select cell to change its value.";
const char* const kNoValidCell = "There is no cell with valid data to be set.";
const char* const kRange = "The value entered has to be between 0.0 and 1.0.";

}  // namespace

int influenceSheetWindow::positionScale() const
{
    int scale = 1;
    for (int i = 0; i < precisionDigits && scale <= INT_MAX / 10; ++i) scale *= 10;
    return scale;
}

int influenceSheetWindow::toPosition(double value, double scale)
{
    // Cut toward zero; what no int can hold goes to the nearest end (the
    // slider clamps to its range anyway) and what is not a number to 0. A
    // product within a millionth of a whole number is that number, so that
    // 0.29 at 3 places is 290, not the 289 its binary product would cut to.
    double x = value * scale;
    if (std::isnan(x)) return 0;
    if (std::fabs(x - std::round(x)) < 1e-6) x = std::round(x);
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

QString influenceSheetWindow::cellText(const QModelIndex& index) const
{
    return m_model->data(index, Qt::DisplayRole).toString();
}

int influenceSheetWindow::selectedCellCount(QModelIndex* single) const
{
    // Counted over the selection's ranges: a whole-column selection of a
    // large table is not walked cell by cell.
    qint64 count = 0;
    for (const QItemSelectionRange& range : tableView->selectionModel()->selection()) {
        if (count == 0 && single) *single = range.topLeft();
        count += static_cast<qint64>(range.width()) * range.height();
    }
    return static_cast<int>(std::min<qint64>(count, INT_MAX));
}

bool influenceSheetWindow::selectedCellShowsValue() const
{
    for (const QItemSelectionRange& range : tableView->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            for (int c = range.left(); c <= range.right(); ++c)
                if (!cellText(m_model->index(r, c)).isEmpty()) return true;
    return false;
}

void influenceSheetWindow::resetValueSlider()
{
    valueSlider->setValue(0);
    valueSlider->repaint();
}

void influenceSheetWindow::setValueSliderRange()
{
    const int scale = positionScale();
    valueSlider->setMinimum(absoluteMode ? 0 : -scale);
    valueSlider->setMaximum(scale);
    valueSlider->setTickPosition(QSlider::TicksBothSides);
    valueSlider->setTickInterval(scale);
}

void influenceSheetWindow::showCellOnValueRow(const QString& text, double value)
{
    if (text.isEmpty()) {
        resetValueSlider();
        valueEdit->setText(" ");
        return;
    }
    if (absoluteMode) {
        valueSlider->setValue(toPosition(value, positionScale()));
        valueSlider->repaint();
        valueEdit->setText(QString::number(value, 'f', precisionDigits));
        undoCellValue = value;
    } else {
        resetValueSlider();
        valueEdit->setText("0.0");
        undoCellValue = 0.0;
    }
}

void influenceSheetWindow::clearValueRow()
{
    resetValueSlider();
    if (absoluteMode) {
        valueEdit->setText(" ");
    } else {
        valueEdit->setText("0.0");
        undoCellValue = 0.0;
    }
}

void influenceSheetWindow::buildValueSliderRow()
{
    modeBox = new QGroupBox();
    modeLayout = new QVBoxLayout(modeBox);
    modeLayout->setContentsMargins(5, 5, 5, 5);
    absoluteButton = new QRadioButton("absolute");
    relativeButton = new QRadioButton("relative");
    absoluteButton->setChecked(false);
    relativeButton->setChecked(true);
    modeLayout->addWidget(absoluteButton);
    modeLayout->addWidget(relativeButton);
    modeBox->installEventFilter(this);

    valueEdit = new QLineEdit();
    valueEdit->setObjectName("valueEdit");
    valueEdit->setFixedWidth(70);
    valueEdit->installEventFilter(this);

    valueSlider = new QSlider(Qt::Horizontal);
    valueSlider->setObjectName("valueSlider");
    valueSlider->setFixedWidth(400);
    absoluteMode = false;
    setValueSliderRange();
    valueSlider->setValue(0);

    valueRowLayout = new QHBoxLayout();
    valueRowLayout->addWidget(modeBox);
    valueRowLayout->addWidget(valueEdit);
    valueRowLayout->addWidget(valueSlider);
    valueRowLayout->addStretch();

    connect(absoluteButton, SIGNAL(toggled(bool)), this, SLOT(setAbsoluteMode(bool)));
    connect(valueSlider, SIGNAL(valueChanged(int)), this, SLOT(sliderChanged(int)));
    connect(valueSlider, SIGNAL(sliderReleased()), this, SLOT(sliderReleased()));
    connect(valueEdit, SIGNAL(returnPressed()), this, SLOT(valueEditChanged()));
}

void influenceSheetWindow::refreshValueEdit()
{
    setValueSliderRange();
    QModelIndex single;
    const int count = selectedCellCount(&single);
    if (count == 1) {
        if (!m_model->isVertexRow(single)) return;
        const QString text = cellText(single);
        showCellOnValueRow(text, text.toDouble());
        return;
    }
    clearValueRow();
}

void influenceSheetWindow::setAbsoluteMode(bool absMode)
{
    lastAbsoluteMode = absoluteMode;
    absoluteMode = absMode;
    setValueSliderRange();
    QModelIndex single;
    const int count = selectedCellCount(&single);
    if (count == 1) {
        const QString text = cellText(single);
        const double d = text.isEmpty() ? 0.0 : text.toDouble();
        m_model->setOrigValue(d);
        if (text.isEmpty()) {
            resetValueSlider();
            valueEdit->clear();
        } else {
            showCellOnValueRow(text, d);
        }
    } else if (count > 1) {
        resetValueSlider();
        if (absoluteMode) {
            valueEdit->clear();
        } else {
            valueEdit->setText("0.0");
            undoCellValue = 0.0;
        }
    }
    lastActionWidget = modeBox;
}

void influenceSheetWindow::tableCellSelected(const QModelIndex& index)
{
    QModelIndex single;
    const int count = selectedCellCount(&single);
    if (count == 0) {
        HGlobal::displayError("There is no cell selected.");
        return;
    }
    if (m_model->isVertexRow(index) && count == 1) {
        const QString text = cellText(single);
        const double d = text.isEmpty() ? 0.0 : text.toDouble();
        m_model->setOrigValue(d);
        showCellOnValueRow(text, d);
        m_model->cellSelected(index);
    }
    lastActionWidget = tableView;
}

void influenceSheetWindow::tableSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    if (selectedCellCount() <= 1) return;
    // A cell of a wholly selected column or row leaves the row to the header
    // slots (the host's selections select whole rows).
    const weighttable::TableSelection cells = selection();
    if (!cells.wholeColumns().empty() || !cells.wholeRows().empty()) return;
    clearValueRow();
    m_model->multiCellSelected();
    lastActionWidget = tableView;
}

void influenceSheetWindow::columnHeaderClicked(int section)
{
    resetValueSlider();
    valueEdit->setText(absoluteMode ? " " : "0.0");
    m_model->columnHeaderSelected(section);
}

void influenceSheetWindow::rowHeaderClicked(int section)
{
    resetValueSlider();
    valueEdit->setText(absoluteMode ? " " : "0.0");
    m_model->rowHeaderSelected(section);
}

void influenceSheetWindow::sliderChanged(int value)
{
    if (!selectedCellShowsValue()) return;
    valueEdit->setText(QString::number(value / static_cast<double>(positionScale()), 'f', precisionDigits));
}

void influenceSheetWindow::sliderReleased()
{
    setSelectedCellsFromRow(valueSlider->value() / static_cast<double>(positionScale()), valueSlider);
}

void influenceSheetWindow::setSelectedCellsFromRow(double value, QObject* control)
{
    if (selectedCellCount() == 0) {
        HGlobal::displayWarning(kNoCellForValue);
        resetValueSlider();
        valueEdit->clear();
        lastActionWidget = nullptr;
        return;
    }
    if (selectedCellShowsValue()) {
        m_model->setSelectedCellsValue(value, absoluteMode);
        lastActionWidget = control;
    } else {
        HGlobal::displayWarning(kNoValidCell);
        lastActionWidget = nullptr;
    }
}

void influenceSheetWindow::valueEditChanged()
{
    const int scale = positionScale();
    if (valueSlider->value() != undoCellValue * scale)
        undoCellValue = valueSlider->value() / static_cast<double>(scale);
    bool converts = false;
    double x = valueEdit->text().toDouble(&converts);
    if (!converts) x = 0.0;
    // "nan" and "inf" convert but are no weight: refused, nothing written.
    if (!std::isfinite(x)) {
        HGlobal::displayError(kRange);
        return;
    }
    setSelectedCellsFromRow(x, valueEdit);
}

void influenceSheetWindow::updateSliderValue(double value, double lastValue, double origValue)
{
    undoCellValue = absoluteMode ? lastValue : lastValue - origValue;
    const double shown = absoluteMode ? value : value - origValue;
    valueSlider->setValue(toPosition(shown, positionScale()));
    valueSlider->repaint();
    QModelIndex single;
    const int count = selectedCellCount(&single);
    if (!absoluteMode)
        valueEdit->setText(QString::number(shown, 'f', precisionDigits));
    else if (count == 1)
        valueEdit->setText(cellText(single).isEmpty() ? QString() : QString::number(value, 'f', precisionDigits));
    else
        valueEdit->setText(" ");
}
