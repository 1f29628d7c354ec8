// The editor window's flood panel: smoothing, per-influence smoothing and
// replace over the selection, with their parameter rows.
#include "influenceSheetWindow.h"

#include <QHBoxLayout>
#include <QPushButton>

// Creates floodPanelLayout and applyButton. Right after this call the window's constructor
// connects applyButton to applyFlood and adds the layout to the central frame, so both pointers
// must be set here.
void influenceSheetWindow::buildFloodPanel()
{
    floodPanelLayout = new QHBoxLayout();
    applyButton = new QPushButton("Apply");
    // The object name lets the button be found by name with QObject::findChild, whatever its
    // visible text.
    applyButton->setObjectName("Apply");
    floodPanelLayout->addWidget(applyButton);
}

void influenceSheetWindow::opacityEditChanged() {}

void influenceSheetWindow::opacitySliderChanged() {}

void influenceSheetWindow::floodEditChanged() {}

void influenceSheetWindow::floodSliderChanged() {}

void influenceSheetWindow::requiredWeightDifferenceEditChanged() {}

void influenceSheetWindow::requiredWeightDifferenceSliderChanged() {}

void influenceSheetWindow::smoothingIterationsEditChanged() {}

void influenceSheetWindow::smoothingIterationsSliderChanged() {}

void influenceSheetWindow::floodOperationBoxChanged(int) {}

void influenceSheetWindow::applyFlood() {}

void influenceSheetWindow::applySmoothSkinWeights() {}

void influenceSheetWindow::applySkinPaintSmooth() {}

void influenceSheetWindow::replaceValue() {}
