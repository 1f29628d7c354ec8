// The editor window's flood panel: smoothing, per-influence smoothing and
// replace over the selection, with their parameter rows. Each row is a
// label, an edit and a slider that follow each other; a slider position is
// the edit's value times the row's scale (the iterations row is whole
// numbers, scale 1).
#include "influenceSheetWindow.h"

#include "weightTableModel.h"

#include <hevra/HGlobal.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The opacity message also refuses a bad Value text; the smoothing message covers both of its
// rows.
const char* const kOutOfRange = "Flood operation box value is out of range.";
const char* const kSmoothInvalid = "Required Weight Difference or Smoothing Iterations value is invalid.";
const char* const kOpacity = "Opacity number should be between 0.0 and 1.0.";

// These are the slider positions per unit. Weight difference: slider maximum 100000 / 1000 =
// 100.0. Opacity and value: 10000 / 10000 = 1.0.
const double kWeightDifferenceScale = 1000.0;
const double kOpacityScale = 10000.0;
const double kFloodScale = 10000.0;

}  // namespace

// Builds one parameter row and hands its three widgets back through the reference arguments. The
// object names come from name, such as "opacityEdit" and "opacitySlider". The edit is watched by
// the window's event filter so that Ctrl+Z and Ctrl+Y reach the window's history.
QHBoxLayout* influenceSheetWindow::buildFloodRow(const char* name, const char* labelText, const QString& text,
                                                 int maximum, int position, QLabel*& label, QLineEdit*& edit,
                                                 QSlider*& slider)
{
    label = new QLabel(labelText);
    label->setFixedWidth(160);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit = new QLineEdit(text);
    edit->setObjectName(QString(name) + "Edit");
    edit->setFixedWidth(70);
    edit->installEventFilter(this);
    slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString(name) + "Slider");
    slider->setFixedWidth(110);
    // maximum and position are in slider units: the value times the row's scale.
    slider->setRange(0, maximum);
    slider->setValue(position);
    auto* row = new QHBoxLayout();
    row->addWidget(label);
    row->addWidget(edit);
    row->addWidget(slider);
    return row;
}

void influenceSheetWindow::buildFloodPanel()
{
    // Each row's starting text and slider position must agree. "1.000" at scale 10000 is 10000,
    // and "0.000" is 0.
    opacityLayout =
        buildFloodRow("opacity", "Opacity:", "1.000", 10000, 10000, opacityLabel, opacityEdit, opacitySlider);
    connect(opacityEdit, SIGNAL(returnPressed()), this, SLOT(opacityEditChanged()));
    connect(opacitySlider, SIGNAL(sliderReleased()), this, SLOT(opacitySliderChanged()));
    floodLayout = buildFloodRow("flood", "Value:", "1.000", 10000, 10000, floodLabel, floodEdit, floodSlider);
    connect(floodEdit, SIGNAL(returnPressed()), this, SLOT(floodEditChanged()));
    connect(floodSlider, SIGNAL(sliderReleased()), this, SLOT(floodSliderChanged()));
    requiredWeightDifferenceLayout =
        buildFloodRow("requiredWeightDifference", "Required Weight Difference:", "0.000", 100000, 0,
                      requiredWeightDifferenceLabel, requiredWeightDifferenceEdit, requiredWeightDifferenceSlider);
    connect(requiredWeightDifferenceEdit, SIGNAL(returnPressed()), this, SLOT(requiredWeightDifferenceEditChanged()));
    connect(requiredWeightDifferenceSlider, SIGNAL(sliderReleased()), this,
            SLOT(requiredWeightDifferenceSliderChanged()));
    smoothingIterationsLayout =
        buildFloodRow("smoothingIterations", "Smoothing Iterations:", "5", 100, 5, smoothingIterationsLabel,
                      smoothingIterationsEdit, smoothingIterationsSlider);
    connect(smoothingIterationsEdit, SIGNAL(returnPressed()), this, SLOT(smoothingIterationsEditChanged()));
    connect(smoothingIterationsSlider, SIGNAL(sliderReleased()), this, SLOT(smoothingIterationsSliderChanged()));
    // The undo positions start at the sliders' starting positions, so an undo before any change
    // puts back the defaults.
    requiredWeightDifferenceUndoPosition = 0;
    smoothingIterationsUndoPosition = 5;
    opacityUndoPosition = 10000;
    floodUndoPosition = 10000;

    floodOperationBox = new QComboBox();
    floodOperationBox->setObjectName("floodOperationBox");
    floodOperationBox->addItem("Smooth Skin Weight");
    floodOperationBox->addItem("Smooth(Per Influence)");
    floodOperationBox->addItem("Replace(Per Influence)");
    floodOperationBox->setFixedHeight(24);
    floodOperationBox->setFixedWidth(140);
    // The connect comes after the items are added, so adding the first item does not run the slot.
    // The call at the end of this method sets the first enabled state instead.
    connect(floodOperationBox, SIGNAL(currentIndexChanged(int)), this, SLOT(floodOperationBoxChanged(int)));

    applyButton = new QPushButton("Apply");
    applyButton->setObjectName("Apply");
    applyButton->setFixedWidth(140);

    floodRowsLayout = new QVBoxLayout();
    floodRowsLayout->addLayout(requiredWeightDifferenceLayout);
    floodRowsLayout->addLayout(smoothingIterationsLayout);
    floodRowsLayout->addLayout(opacityLayout);
    floodRowsLayout->addLayout(floodLayout);
    floodPanelLayout = new QHBoxLayout();
    floodPanelLayout->addLayout(floodRowsLayout);
    floodPanelLayout->addSpacing(10);
    floodPanelLayout->addWidget(floodOperationBox);
    floodPanelLayout->addWidget(applyButton);
    floodPanelLayout->addStretch();

    // Index 0 leaves only the weight difference and iterations rows enabled.
    floodOperationBoxChanged(0);
}

void influenceSheetWindow::floodOperationBoxChanged(int index)
{
    // Only indexes 0 to 2 match the three items added in buildFloodPanel.
    if (index < 0 || index > 2) {
        HGlobal::displayError(kOutOfRange);
        return;
    }
    // Smoothing (index 0) reads the weight difference and iteration rows. Both per-influence
    // operations read opacity and value, so each set of rows is enabled only for its own
    // operations.
    const bool perInfluence = index != 0;
    for (QWidget* w :
         {static_cast<QWidget*>(opacityLabel), static_cast<QWidget*>(opacityEdit), static_cast<QWidget*>(opacitySlider),
          static_cast<QWidget*>(floodLabel), static_cast<QWidget*>(floodEdit), static_cast<QWidget*>(floodSlider)})
        w->setEnabled(perInfluence);
    for (QWidget* w :
         {static_cast<QWidget*>(requiredWeightDifferenceLabel), static_cast<QWidget*>(requiredWeightDifferenceEdit),
          static_cast<QWidget*>(requiredWeightDifferenceSlider), static_cast<QWidget*>(smoothingIterationsLabel),
          static_cast<QWidget*>(smoothingIterationsEdit), static_cast<QWidget*>(smoothingIterationsSlider)})
        w->setEnabled(!perInfluence);
}

void influenceSheetWindow::applyFlood()
{
    // The cases follow the order in which the items were added to the box.
    switch (floodOperationBox->currentIndex()) {
        case 0:
            applySmoothSkinWeights();
            break;
        case 1:
            applySkinPaintSmooth();
            break;
        case 2:
            replaceValue();
            break;
        default:
            HGlobal::displayError(kOutOfRange);
            break;
    }
}

void influenceSheetWindow::applySmoothSkinWeights()
{
    bool differenceConverts = false, iterationsConvert = false;
    const double difference = requiredWeightDifferenceEdit->text().toDouble(&differenceConverts);
    const int iterations = smoothingIterationsEdit->text().toInt(&iterationsConvert, 10);
    // "nan" and "inf" convert but are no weight difference.
    if (!differenceConverts || !iterationsConvert || !std::isfinite(difference)) {
        HGlobal::displayError(kSmoothInvalid);
        return;
    }
    m_model->applySmoothSkinWeights(difference, iterations);
    // This records the Apply button as the last action, so Ctrl+Z takes back the model's weight
    // rows.
    lastActionWidget = applyButton;
}

// Reads opacity and value from the edits and gives their product through value. It returns false
// after showing the opacity message when either text is not a finite number or the opacity lies
// outside 0 to 1. For example, value 0.5 and opacity 0.4 give 0.2.
bool influenceSheetWindow::floodValue(double& value) const
{
    bool opacityConverts = false, valueConverts = false;
    const double opacity = opacityEdit->text().toDouble(&opacityConverts);
    const double flood = floodEdit->text().toDouble(&valueConverts);
    // NaN fails neither "below 0" nor "above 1": every non-finite text is
    // refused as well.
    if (!opacityConverts || !valueConverts || !std::isfinite(opacity) || !std::isfinite(flood) || opacity < 0.0 ||
        opacity > 1.0) {
        HGlobal::displayError(kOpacity);
        return false;
    }
    value = flood * opacity;
    return true;
}

void influenceSheetWindow::applySkinPaintSmooth()
{
    double value = 0.0;
    if (!floodValue(value)) return;
    m_model->applySkinPaintSmooth(value);
    lastActionWidget = applyButton;
}

void influenceSheetWindow::replaceValue()
{
    double value = 0.0;
    if (!floodValue(value)) return;
    m_model->replaceValue(value);
    lastActionWidget = applyButton;
}

// Return in a row's edit: the slider follows the typed value (the edit keeps
// the text as typed). A text that reads as no finite number is refused with
// the row's message and changes nothing.
void influenceSheetWindow::floodEditReturned(QLineEdit* edit, QSlider* slider, int& undoPosition, double scale,
                                             const char* refusal)
{
    bool converts = false;
    double t = edit->text().toDouble(&converts);
    // Text that is not a number counts as 0, so the slider goes to its minimum.
    if (!converts) t = 0.0;
    if (!std::isfinite(t)) {
        HGlobal::displayError(refusal);
        return;
    }
    // The slider's position before the change is what this row's undo puts back.
    undoPosition = slider->value();
    // For example, "0.25" in the opacity edit (scale 10000) moves the slider to 2500. A value
    // beyond the range, such as "2", is clamped by QSlider to 10000, while the edit keeps "2".
    if (slider->value() / scale != t) slider->setValue(toPosition(t, scale));
    // This routes the next Ctrl+Z to undoFloodRow for this row.
    lastActionWidget = edit;
}

// Release of a row's slider: the edit follows through its own editing, so
// that the edit's own undo knows of it.
void influenceSheetWindow::floodSliderReleased(QLineEdit* edit, QSlider* slider, int& undoPosition, double scale)
{
    // The slider has already moved, so the position from before the drag is rebuilt from the
    // edit's text, which still holds the old value. Text that does not read as a number gives 0.
    undoPosition = toPosition(edit->text().toDouble(), scale);
    // The text is written with the window's decimal places. For example, position 2500 at scale
    // 10000 with three places gives "0.250".
    const QString s = QString::number(slider->value() / scale, 'f', precisionDigits);
    if (edit->text() != s) {
        // setText would clear QLineEdit's own undo history. Selecting up to maxLength takes in the
        // whole text, and insert replaces it.
        edit->setSelection(0, edit->maxLength());
        edit->insert(s);
    }
    lastActionWidget = slider;
}

void influenceSheetWindow::opacityEditChanged()
{
    floodEditReturned(opacityEdit, opacitySlider, opacityUndoPosition, kOpacityScale, kOpacity);
}

void influenceSheetWindow::opacitySliderChanged()
{
    floodSliderReleased(opacityEdit, opacitySlider, opacityUndoPosition, kOpacityScale);
}

void influenceSheetWindow::floodEditChanged()
{
    // The Value row uses the opacity message for its refusal as well.
    floodEditReturned(floodEdit, floodSlider, floodUndoPosition, kFloodScale, kOpacity);
}

void influenceSheetWindow::floodSliderChanged()
{
    floodSliderReleased(floodEdit, floodSlider, floodUndoPosition, kFloodScale);
}

void influenceSheetWindow::requiredWeightDifferenceEditChanged()
{
    floodEditReturned(requiredWeightDifferenceEdit, requiredWeightDifferenceSlider,
                      requiredWeightDifferenceUndoPosition, kWeightDifferenceScale, kSmoothInvalid);
}

void influenceSheetWindow::requiredWeightDifferenceSliderChanged()
{
    floodSliderReleased(requiredWeightDifferenceEdit, requiredWeightDifferenceSlider,
                        requiredWeightDifferenceUndoPosition, kWeightDifferenceScale);
}

void influenceSheetWindow::smoothingIterationsEditChanged()
{
    // The undo position is taken from the slider before it follows the typed number.
    smoothingIterationsUndoPosition = smoothingIterationsSlider->value();
    bool converts = false;
    int n = smoothingIterationsEdit->text().toInt(&converts, 10);
    // Text that is not a whole number counts as 0. The edit is then rewritten as "0" along with
    // the slider.
    if (!converts) n = 0;
    if (n != smoothingIterationsSlider->value()) {
        smoothingIterationsSlider->setValue(n);
        // The text is normalised only when the slider moves. For example, "07" becomes "7" if the
        // slider was not already at 7.
        smoothingIterationsEdit->setText(QString::number(n, 10));
    }
    lastActionWidget = smoothingIterationsEdit;
}

void influenceSheetWindow::smoothingIterationsSliderChanged()
{
    bool converts = false;
    // The slider has already moved, so the undo position comes from the edit's old text, or 0 if
    // that text is not a whole number.
    const int n = smoothingIterationsEdit->text().toInt(&converts, 10);
    smoothingIterationsUndoPosition = converts ? n : 0;
    const QString s = QString::number(smoothingIterationsSlider->value(), 10);
    if (smoothingIterationsEdit->text() != s) {
        smoothingIterationsEdit->setSelection(0, smoothingIterationsEdit->maxLength());
        smoothingIterationsEdit->insert(s);
    }
    lastActionWidget = smoothingIterationsSlider;
}
