/*
 * Builds the influence sheet editor window around the weight table: the view, its model and a
 * TableViewLink between them, plus the option, influence, rounding, flood, load/lock and value
 * rows, all wired to the window's slots. The order of construction matters: the model must exist
 * before the menu and the load row connect to it, the rounding row sets precisionDigits before the
 * value row reads it, and the flood panel builds applyButton before it is connected. Each action
 * slot records its control in lastActionWidget. The event filter turns Ctrl+Z and Ctrl+Y into that
 * control's undo or redo through runHistoryStep. Typing a number key in the table opens a cell
 * editor whose commit writes every selected cell.
 */
#include "influenceSheetWindow.h"

#include "TableViewLink.h"
#include "weightColumnHeaderView.h"
#include "weightTableModel.h"
#include "weightTableView.h"

#include <hevra/HGlobal.h>
#include <hevra/HSelectionList.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// This is a one-step history shared at file scope. Ctrl+Z copies the last control into
// undoneActionWidget, and Ctrl+Y copies it back before redoing.
QObject* lastActionWidget = nullptr;
QObject* undoneActionWidget = nullptr;

namespace {

// The cell editor of the table: Qt commits an open editor when it loses
// focus, so an editor opened on the cell's text (the keypad Enter, a double
// click) and left as it was would write that text into every selected cell.
// An editor the user typed into writes what it holds, whatever the cell
// showed (typing the value the current cell shows writes it to the other
// selected cells too); one untouched writes nothing.
class weightCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text is stored only on the first fill. A later refill of the same editor keeps the text
    // it was opened on, so the comparison in setModelData stays against that text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        if (!editor->property(kOpenedText).isValid())
            editor->setProperty(kOpenedText, index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        // The commit is skipped only for an unmodified line edit still showing its opened text;
        // any other kind of editor always commits.
        if (line && !line->isModified() && line->text() == editor->property(kOpenedText).toString()) return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    static constexpr const char* kOpenedText = "openedText";
};

}  // namespace

influenceSheetWindow::influenceSheetWindow(QWidget* parent) : QMainWindow(parent)
{
    // The view gets no parent here; buildTableLayout puts it into a layout, which gives it one.
    tableView = new weightTableView(nullptr);
    tableView->installEventFilter(this);

    m_model = new weightTableModel(this);
    tableView->setModel(m_model);
    // The model never looks at the view: the link gives it the view's
    // selection and does on the view what the model asks.
    m_link = new TableViewLink(m_model, tableView, this);

    tableView->verticalHeader()->setDefaultSectionSize(21);

    columnHeader = new weightColumnHeaderView(Qt::Horizontal, nullptr);
    tableView->setHorizontalHeader(columnHeader);
    columnHeader->setDefaultSectionSize(40);
    columnHeader->setSectionsClickable(true);
    columnHeader->setSelectionMode(QAbstractItemView::ExtendedSelection);
    columnHeader->setHighlightSections(true);
    // updateGeometries is a protected slot of the view, so it is called through the meta-object.
    // This lays out the header that has just replaced the default one.
    QMetaObject::invokeMethod(tableView, "updateGeometries");
    tableView->setItemDelegate(new weightCellDelegate(tableView));

    connect(columnHeader, SIGNAL(sectionClicked(int)), this, SLOT(columnHeaderClicked(int)));
    connect(tableView->verticalHeader(), SIGNAL(sectionClicked(int)), this, SLOT(rowHeaderClicked(int)));
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableView, SIGNAL(customContextMenuRequested(const QPoint&)), this, SLOT(showContextMenu(const QPoint&)));
    // The view creates its selection model in setModel, so this connect must come after it.
    connect(tableView->selectionModel(), SIGNAL(selectionChanged(const QItemSelection&, const QItemSelection&)), this,
            SLOT(tableSelectionChanged(const QItemSelection&, const QItemSelection&)));
    connect(m_model, SIGNAL(modelReset()), m_model, SLOT(setUpColumn()));
    connect(m_model, SIGNAL(modelReset()), m_model, SLOT(checkLockAttr()));

    // This must follow the model's creation, because the Auto Update action connects to m_model.
    buildOptionsMenu();
    buildMaxInfluenceRow();
    buildLoadAndLockRows();
    buildRoundRow();
    // buildRoundRow must come first: it sets precisionDigits, which setValueSliderRange reads to
    // size the slider.
    buildValueSliderRow();

    connect(tableView, SIGNAL(clicked(const QModelIndex&)), this, SLOT(tableCellSelected(const QModelIndex&)));
    connect(m_model, SIGNAL(topRightCellDataChanged(double, double, double)), this,
            SLOT(updateSliderValue(double, double, double)));

    buildFloodPanel();
    // applyButton exists only once buildFloodPanel has run.
    connect(applyButton, SIGNAL(clicked()), this, SLOT(applyFlood()));

    buildTableLayout();

    auto* central = new QFrame();
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(5);
    layout->addLayout(maxInfluenceLayout);
    layout->addWidget(makeSeparator());
    layout->addLayout(roundLayout);
    layout->addWidget(makeSeparator());
    layout->addLayout(floodPanelLayout);
    layout->addWidget(makeSeparator());
    layout->addLayout(loadAndLockLayout);
    layout->addLayout(valueRowLayout);
    layout->addLayout(tableLayout);
    setCentralWidget(central);

    setWindowTitle("Influence Sheet");
    setGeometry(200, 200, 500, 700);

    // Ctrl+Z and Ctrl+Y reach the window's history wherever the focus is in
    // it: a clicked button, a dragged slider or the operation box keeps the
    // focus after its action, and a press no control takes goes to the
    // window (the table and the line edits are watched already).
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
    // The window itself is watched too, so key presses no child takes still reach the history.
    installEventFilter(this);
}

// The link is deleted first, because it refers to both the view and the model. Deleting the model
// explicitly also removes it from the window's children, so Qt does not delete it a second time.
influenceSheetWindow::~influenceSheetWindow()
{
    // The host's selection stays as it is (an empty list changes nothing).
    m_model->setActiveSelectionQuiet(HSelectionList());
    HGlobal::executeCommand("refresh", false, false);
    // The context menu has no parent, so nothing else deletes it.
    delete contextMenu;
    contextMenu = nullptr;
    // The history points into this window.
    lastActionWidget = nullptr;
    undoneActionWidget = nullptr;
    // The view takes its header with it; the labels, edits, sliders, buttons
    // and layouts go with the central frame.
    delete m_link;
    m_link = nullptr;
    delete tableView;
    tableView = nullptr;
    columnHeader = nullptr;
    delete m_model;
    m_model = nullptr;
}

weighttable::TableSelection influenceSheetWindow::selection() const
{
    return m_link->selection();
}

void influenceSheetWindow::buildOptionsMenu()
{
    // menuBar() creates the bar on first use.
    optionsMenu = menuBar()->addMenu("Options");
    autoUpdateAction = optionsMenu->addAction("Auto Update");
    autoUpdateAction->setCheckable(true);
    autoUpdateAction->setChecked(false);
    // No preset is kept anywhere yet: the two entries are shown disabled
    // rather than doing nothing when chosen.
    savePresetAction = optionsMenu->addAction("Save Preset");
    savePresetAction->setEnabled(false);
    loadPresetAction = optionsMenu->addAction("Load Preset");
    loadPresetAction->setEnabled(false);
    // With m_model as the context object, the connection ends when the model is destroyed.
    connect(autoUpdateAction, &QAction::triggered, m_model, [this](bool checked) { m_model->setAutoUpdate(checked); });
}

void influenceSheetWindow::buildMaxInfluenceRow()
{
    maxInfluenceLayout = new QHBoxLayout();
    maxInfluenceLabel = new QLabel("Max influences: ");
    // The starting text "4" is only shown; nothing reaches the model until Return is pressed in
    // the edit.
    maxInfluenceEdit = new QLineEdit("4");
    maxInfluenceEdit->setObjectName("maxInfluenceEdit");
    maxInfluenceEdit->setMaximumWidth(30);
    maxInfluenceEdit->installEventFilter(this);
    applyInfluenceButton = new QPushButton("Apply");
    applyInfluenceButton->setObjectName("ApplyInfluence");
    applyInfluenceButton->setFixedWidth(140);
    maxInfluenceLayout->addWidget(maxInfluenceLabel);
    maxInfluenceLayout->addWidget(maxInfluenceEdit);
    maxInfluenceLayout->addSpacing(18);
    maxInfluenceLayout->addWidget(applyInfluenceButton);
    maxInfluenceLayout->addStretch();
    connect(maxInfluenceEdit, SIGNAL(returnPressed()), this, SLOT(setMaxValue()));
    connect(applyInfluenceButton, SIGNAL(clicked()), this, SLOT(applyMaxInfluence()));
}

void influenceSheetWindow::buildLoadAndLockRows()
{
    const auto button = [](const char* text) {
        auto* b = new QPushButton(text);
        b->setFixedWidth(140);
        return b;
    };
    loadComponentButton = button("Load Component");
    loadComponentButton->setObjectName("LoadComponent");
    filterButton = button("Filter");
    highlightButton = button("Highlight");
    for (QPushButton* b : {filterButton, highlightButton}) {
        b->setCheckable(true);
        b->setChecked(false);
        b->setStyleSheet("QPushButton:checked { background-color: lightGray; color: black}");
    }
    lockButton = button("Lock");
    unlockButton = button("UnLock");
    unlockAllButton = button("UnLock All");

    loadAndLockLayout = new QVBoxLayout();
    loadLayout = new QHBoxLayout();
    loadLayout->addWidget(loadComponentButton);
    loadLayout->addWidget(filterButton);
    loadLayout->addWidget(highlightButton);
    loadLayout->addStretch();
    lockLayout = new QHBoxLayout();
    lockLayout->addWidget(lockButton);
    lockLayout->addWidget(unlockButton);
    lockLayout->addWidget(unlockAllButton);
    lockLayout->addStretch();
    loadAndLockLayout->addLayout(loadLayout);
    loadAndLockLayout->addLayout(lockLayout);

    // In the constructor, m_model already exists when this runs.
    if (m_model) connect(loadComponentButton, SIGNAL(clicked()), this, SLOT(loadWeightData()));
    connect(filterButton, SIGNAL(toggled(bool)), this, SLOT(toggleFilter(bool)));
    connect(highlightButton, SIGNAL(toggled(bool)), this, SLOT(toggleHilight(bool)));
    connect(lockButton, SIGNAL(clicked()), this, SLOT(lockSelected()));
    connect(unlockButton, SIGNAL(clicked()), this, SLOT(unlockSelected()));
    connect(unlockAllButton, SIGNAL(clicked()), this, SLOT(unlockAll()));
}

void influenceSheetWindow::buildRoundRow()
{
    roundLayout = new QHBoxLayout();
    roundLayout->setAlignment(Qt::AlignLeft);
    precisionLabel = new QLabel("Enter number of decimal places: ");
    // "0.001" matches precisionDigits = 3, as setPrecisionEdit would read it: three places from
    // the point to the '1'.
    precisionEdit = new QLineEdit("0.001");
    precisionEdit->setFixedWidth(50);
    precisionEdit->installEventFilter(this);
    roundButton = new QPushButton("Round");
    roundButton->setObjectName("RoundPrecision");
    roundButton->setFixedWidth(140);
    roundLayout->addWidget(precisionLabel);
    roundLayout->addWidget(precisionEdit);
    roundLayout->addSpacing(50);
    roundLayout->addWidget(roundButton);
    roundLayout->addStretch();
    precisionDigits = 3;
    connect(roundButton, SIGNAL(clicked()), this, SLOT(applyPrecision()));
    connect(precisionEdit, SIGNAL(returnPressed()), this, SLOT(setPrecisionEdit()));
}

void influenceSheetWindow::buildTableLayout()
{
    tableLayout = new QVBoxLayout();
    tableLayout->addWidget(tableView);
}

QFrame* influenceSheetWindow::makeSeparator()
{
    auto* line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(1);
    line->setFixedHeight(3);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

namespace {

// The column header's default section size for p decimal places.
int sectionSizeFor(int digits)
{
    // For example, 5 places give 2 * 7 + 40 = 54 pixels, and three places or fewer give 40.
    return std::max(digits - 3, 0) * 7 + 40;
}

}  // namespace

void influenceSheetWindow::setMaxValue()
{
    bool ok = false;
    const int n = maxInfluenceEdit->text().toInt(&ok, 10);
    // Text that is not a whole number, zero or a negative count is refused and changes nothing.
    if (!ok || n <= 0) {
        HGlobal::displayError("Can not set maximum influence with this number.");
        return;
    }
    // The model's count before the change is kept for undoMaxInfluenceEdit.
    undoMaxInfluences = m_model->getMaxInfluences();
    m_model->setMaxValue(n);
    lastActionWidget = maxInfluenceEdit;
}

void influenceSheetWindow::applyMaxInfluence()
{
    m_model->applyMaxInfluence();
    lastActionWidget = applyInfluenceButton;
}

void influenceSheetWindow::setPrecisionEdit()
{
    const QString t = precisionEdit->text();
    const int i = t.indexOf('.');
    const int j = t.indexOf('1');
    // The text must hold a '.' and, after it, a '1'. For example, "1.0" is refused because its
    // first '1' comes before the point.
    if (t.isEmpty() || i < 0 || j < 0 || j < i) {
        HGlobal::displayError("The precision number is not set up correctly. Please use the 0.XXXX1 format.");
        return;
    }
    // The precision is the distance from the point to the first '1'. For example, in "0.001" the
    // point is at 1 and the '1' at 4, giving 3.
    const int n = j - i;
    const int before = m_model->getPrecision();
    // Caching and backing up come before setPrecision, so that the model's undo has the rows from
    // before the rounding.
    m_model->cacheWeightData();
    m_model->backupWeightRows();
    m_model->setPrecision(n);
    m_model->setUpColumn();
    // A refused change (no rows, locks) leaves the window as it was: its
    // digits and history must follow the table's precision. A change to
    // the places the table has already can be refused as well; a taken one
    // keeps the places from before as the table's last precision.
    if (m_model->getPrecision() != n || m_model->getLastPrecision() != before) return;
    undoPrecisionDigits = before;
    precisionDigits = n;
    lastActionWidget = precisionEdit;
    // fitColumns resizes the table's columns, and refreshValueEdit rescales the value slider to
    // the new places.
    fitColumns(n);
    refreshValueEdit();
}

void influenceSheetWindow::applyPrecision()
{
    m_model->applyPrecision();
    lastActionWidget = roundButton;
}

void influenceSheetWindow::loadWeightData()
{
    m_model->refreshSkinClusterData();
    lastActionWidget = loadComponentButton;
}

void influenceSheetWindow::lockSelected()
{
    m_model->newLockSelected();
    lastActionWidget = lockButton;
}

void influenceSheetWindow::unlockSelected()
{
    m_model->newUnlockSelected();
    lastActionWidget = unlockButton;
}

void influenceSheetWindow::unlockAll()
{
    m_model->newUnlockAll();
    lastActionWidget = unlockAllButton;
}

void influenceSheetWindow::toggleFilter(bool)
{
    // The slot argument is unused; the button's own checked state is stored as the state to
    // restore.
    filterState = filterButton->isChecked();
    m_model->toggleFilter(filterState);
    lastActionWidget = filterButton;
}

void influenceSheetWindow::toggleHilight(bool)
{
    highlightState = highlightButton->isChecked();
    m_model->toggleHilight(highlightState);
    lastActionWidget = highlightButton;
}

void influenceSheetWindow::showContextMenu(const QPoint& pos)
{
    const QPoint global = tableView->viewport()->mapToGlobal(pos);
    // Only the last request's menu and actions are kept.
    delete contextMenu;
    delete contextLockAction;
    delete contextUnlockAction;
    contextMenu = new QMenu();
    contextLockAction = new QAction("Lock", this);
    contextUnlockAction = new QAction("Unlock", this);
    contextMenu->addAction(contextLockAction);
    contextMenu->addAction(contextUnlockAction);
    // popup does not block, so the connections made after it still take effect before an entry is
    // chosen.
    contextMenu->popup(global);
    connect(contextLockAction, &QAction::triggered, m_model, [this] { m_model->lockCell(); });
    connect(contextUnlockAction, &QAction::triggered, m_model, [this] { m_model->unlockCell(); });
}

bool influenceSheetWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are handled here; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    // The modifiers must be Control alone, so Ctrl+Shift+Z does not count. When runHistoryStep
    // returns false, the press goes on to the focused widget, such as a line edit's own undo.
    if (press->modifiers() == Qt::ControlModifier && key == Qt::Key_Z) {
        undoneActionWidget = lastActionWidget;
        return runHistoryStep(lastActionWidget, true);
    }
    if (press->modifiers() == Qt::ControlModifier && key == Qt::Key_Y) {
        lastActionWidget = undoneActionWidget;
        return runHistoryStep(lastActionWidget, false);
    }
    const bool typed = key == Qt::Key_Asterisk || key == Qt::Key_Plus || key == Qt::Key_Minus ||
                       key == Qt::Key_Period || key == Qt::Key_Slash || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
                       key == Qt::Key_Equal || key == Qt::Key_Enter;
    // The filter watches many widgets, but only presses while the table has the focus open an
    // editor. Every other press passes through untouched.
    if (!typed || QApplication::focusWidget() != tableView) return false;
    const QModelIndexList selected = tableView->selectionModel()->selectedIndexes();
    // With no selected cells, the press is swallowed and no editor opens.
    if (selected.isEmpty()) return true;
    // The rows are backed up before the editor opens, so Ctrl+Z with the table as the last action
    // can take the commit back.
    m_model->backupWeightRows();
    // One editor at a time: its commit writes every selected cell (the
    // model's setData takes the selection). The key that opened it is its
    // first character, in place of the shown text; the keypad Enter opens
    // it on the shown text.
    // The current cell when it is selected and editable, else the first
    // editable selected cell (a locked cell opens no editor).
    auto editable = [this](const QModelIndex& i) {
        return i.isValid() && (m_model->flags(i) & Qt::ItemIsEditable) && tableView->selectionModel()->isSelected(i);
    };
    QModelIndex first = tableView->currentIndex();
    if (!editable(first)) {
        auto found = std::find_if(selected.begin(), selected.end(), editable);
        if (found == selected.end()) return true;
        first = *found;
    }
    tableView->edit(first);
    // indexWidget returns the editor that edit() just opened. No line edit means that no editor
    // opened, and the key is dropped.
    if (auto* editor = qobject_cast<QLineEdit*>(tableView->indexWidget(first)))
        if (key != Qt::Key_Enter && !press->text().isEmpty()) {
            editor->setText(press->text());
            // Marking the editor modified makes weightCellDelegate commit it, even when the typed
            // character equals the cell's text.
            editor->setModified(true);  // typed by the user
        }
    return true;
}

void influenceSheetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // No reset happens while a widget holds the mouse grab.
    if (QWidget::mouseGrabber()) return;
    tableView->clearSelection();
    // An empty list leaves the host's selection as it is.
    m_model->setActiveSelectionQuiet(HSelectionList());
    HGlobal::executeCommand("refresh", false, false);
    const int scale = positionScale();
    // This sets the same range as setValueSliderRange, without touching the ticks.
    valueSlider->setMinimum(absoluteMode ? 0 : -scale);
    valueSlider->setMaximum(scale);
    valueSlider->setValue(0);
    valueSlider->repaint();
    valueEdit->clear();
}

// The undo (or redo) step of the control; false for a control without one.
bool influenceSheetWindow::runHistoryStep(QObject* control, bool undo)
{
    // With no recorded control, the function returns false, so Ctrl+Z and Ctrl+Y reach the focused
    // widget instead.
    if (!control) return false;
    if (control == maxInfluenceEdit) {
        undo ? undoMaxInfluenceEdit() : redoMaxInfluenceEdit();
    } else if (control == applyInfluenceButton || control == applyButton || control == tableView) {
        // These three controls all change weight rows, so all three share the model's row undo and
        // redo.
        undo ? m_model->undoWeightRows() : m_model->redoWeightRows();
    } else if (control == precisionEdit) {
        undo ? undoPrecisionEdit() : redoPrecisionEdit();
    } else if (control == roundButton) {
        undo ? m_model->undoApplyPrecision() : m_model->redoApplyPrecision();
    } else if (control == opacityEdit || control == opacitySlider || control == floodEdit || control == floodSlider ||
               control == requiredWeightDifferenceEdit || control == requiredWeightDifferenceSlider) {
        undo ? undoFloodRow(control) : redoFloodRow(control);
    } else if (control == smoothingIterationsEdit || control == smoothingIterationsSlider) {
        undo ? undoIterationsRow() : redoIterationsRow();
    } else if (control == loadComponentButton) {
        undo ? m_model->undoLoad() : m_model->redoLoad();
    } else if (control == filterButton || control == highlightButton) {
        undo ? undoToggle(control) : redoToggle(control);
    } else if (control == lockButton) {
        undo ? m_model->newUnlockSelected() : m_model->newLockSelected();
    } else if (control == unlockButton) {
        undo ? m_model->newLockSelected() : m_model->newUnlockSelected();
    } else if (control == unlockAllButton) {
        undo ? m_model->relockAll() : m_model->newUnlockAll();
    } else if (control == modeBox) {
        // Undo and redo run the same call. setAbsoluteMode stores the mode it replaces in
        // lastAbsoluteMode, so each call swaps the two: false to true is undone by
        // setAbsoluteMode(false), and redone by setAbsoluteMode(true).
        setAbsoluteMode(lastAbsoluteMode);
    } else if (control == valueEdit || control == valueSlider) {
        undo ? undoValueRow() : redoValueRow();
    } else {
        return false;
    }
    return true;
}

void influenceSheetWindow::undoMaxInfluenceEdit()
{
    // The edit shows the count saved before the change. The model's present count is saved for
    // redo before the model undoes.
    maxInfluenceEdit->setText(QString::number(undoMaxInfluences, 10));
    redoMaxInfluences = m_model->getMaxInfluences();
    m_model->undoMaxInfluence();
}

void influenceSheetWindow::redoMaxInfluenceEdit()
{
    // The count being replaced becomes the next undo's target, so undo and redo can alternate.
    undoMaxInfluences = m_model->getMaxInfluences();
    maxInfluenceEdit->setText(QString::number(redoMaxInfluences, 10));
    m_model->setMaxValue(redoMaxInfluences);
}

void influenceSheetWindow::undoPrecisionEdit()
{
    const int n = undoPrecisionDigits;
    // For example, n = 3 gives pow 0.001, which is written as "0.001".
    precisionEdit->setText(QString::number(std::pow(10.0, -n), 'g', 6));
    redoPrecisionDigits = m_model->getPrecision();
    precisionDigits = n;
    m_model->undoPrecision();
    m_model->undoDisplayedRows();
    m_model->setUpColumn();
    // This fits the columns and rescales the value row to the restored places.
    afterPrecisionStep(n);
}

void influenceSheetWindow::redoPrecisionEdit()
{
    const int n = redoPrecisionDigits;
    undoPrecisionDigits = m_model->getPrecision();
    precisionEdit->setText(QString::number(std::pow(10.0, -n), 'g', 6));
    precisionDigits = n;
    // The model is set to n through storePrecision, not setPrecision.
    m_model->storePrecision(n);
    m_model->redoDisplayedRows();
    m_model->setUpColumn();
    afterPrecisionStep(n);
}

void influenceSheetWindow::afterPrecisionStep(int digits)
{
    fitColumns(digits);
    refreshValueEdit();
}

// The columns are measured to their texts, then the header's default
// section size follows the decimal places (7 pixels a place beyond three).
// Setting the default size resizes every section shown, so the columns end
// at that size.
void influenceSheetWindow::fitColumns(int digits)
{
    tableView->resizeColumnsToContents();
    // Setting the default size after the resize to contents leaves every shown column at the
    // default size.
    columnHeader->setDefaultSectionSize(sectionSizeFor(digits));
}

influenceSheetWindow::FloodRow influenceSheetWindow::floodRow(QObject* control)
{
    // Any control that is neither an opacity nor a flood control maps to the weight difference
    // row. The scales match the flood panel's constants.
    if (control == opacityEdit || control == opacitySlider)
        return {opacityEdit, opacitySlider, &opacityUndoPosition, &opacityRedoPosition, 10000};
    if (control == floodEdit || control == floodSlider)
        return {floodEdit, floodSlider, &floodUndoPosition, &floodRedoPosition, 10000};
    return {requiredWeightDifferenceEdit, requiredWeightDifferenceSlider, &requiredWeightDifferenceUndoPosition,
            &requiredWeightDifferenceRedoPosition, 1000};
}

void influenceSheetWindow::undoFloodRow(QObject* control)
{
    const FloodRow row = floodRow(control);
    *row.redoPosition = row.slider->value();
    row.edit->setText(QString::number(static_cast<double>(*row.undoPosition) / row.scale, 'f', precisionDigits));
    // Opacity compares slider positions; the other rows compare the slider's value with the
    // rewritten text.
    const bool differs = row.edit == opacityEdit
                             ? row.slider->value() != *row.undoPosition
                             : static_cast<double>(row.slider->value()) / row.scale != row.edit->text().toDouble();
    if (differs) row.slider->setValue(*row.undoPosition);
}

void influenceSheetWindow::redoFloodRow(QObject* control)
{
    const FloodRow row = floodRow(control);
    row.edit->setText(QString::number(static_cast<double>(*row.redoPosition) / row.scale, 'f', precisionDigits));
    row.slider->setValue(*row.redoPosition);
    // The edit becomes the last action, so a further Ctrl+Z undoes this row again.
    lastActionWidget = row.edit;
}

void influenceSheetWindow::undoIterationsRow()
{
    // The slider's present value becomes the iteration count that redo puts back.
    smoothingIterationsRedoPosition = smoothingIterationsSlider->value();
    smoothingIterationsEdit->setText(QString::number(smoothingIterationsUndoPosition, 10));
    // The slider is moved only when it differs from the restored text.
    if (smoothingIterationsEdit->text().toInt(nullptr, 10) != smoothingIterationsSlider->value())
        smoothingIterationsSlider->setValue(smoothingIterationsUndoPosition);
}

void influenceSheetWindow::redoIterationsRow()
{
    smoothingIterationsEdit->setText(QString::number(smoothingIterationsRedoPosition, 10));
    if (smoothingIterationsSlider->value() != smoothingIterationsRedoPosition)
        smoothingIterationsSlider->setValue(smoothingIterationsRedoPosition);
    // The edit becomes the last action, so Ctrl+Z reaches this row again.
    lastActionWidget = smoothingIterationsEdit;
}

// The value edit's text for value x: what the row shows for the selection.
QString influenceSheetWindow::valueRowText(double x) const
{
    QModelIndex single;
    if (selectedCellCount(&single) == 1) {
        // In absolute mode, a single empty cell shows an empty edit. Several cells show a blank in
        // absolute mode and the offset in relative mode.
        if (absoluteMode && cellText(single).isEmpty()) return QString();
        return QString::number(x, 'f', precisionDigits);
    }
    return absoluteMode ? QString(" ") : QString::number(x, 'f', precisionDigits);
}

void influenceSheetWindow::undoValueRow()
{
    const double scale = positionScale();
    // The slider's present value, in weight units, becomes the value that redo puts back.
    redoCellValue = valueSlider->value() / scale;
    valueEdit->setText(valueRowText(undoCellValue));
    // The slider follows the text just written. A blank or empty text reads as 0, which puts the
    // slider at position 0.
    const int shown = toPosition(valueEdit->text().toDouble(), scale);
    if (valueSlider->value() != shown) {
        valueSlider->setValue(shown);
        valueSlider->repaint();
    }
    m_model->undoWeightRows();
}

void influenceSheetWindow::redoValueRow()
{
    const double scale = positionScale();
    // The value shown before the redo becomes the next undo's value.
    undoCellValue = valueEdit->text().toDouble();
    valueEdit->setText(valueRowText(redoCellValue));
    valueSlider->setValue(toPosition(redoCellValue, scale));
    valueSlider->repaint();
    m_model->redoWeightRows();
}

// Filter and Highlight: each key puts back the state the toggle recorded,
// which is the button's present state.
void influenceSheetWindow::undoToggle(QObject* control)
{
    if (control == filterButton) {
        // When the button already has that state, setChecked emits no toggled(), so toggleFilter
        // does not run; the model is told directly.
        filterButton->setChecked(filterState);
        m_model->toggleFilter(filterState);
        filterRedoState = filterState;
    } else {
        highlightButton->setChecked(highlightState);
        m_model->toggleHilight(highlightState);
        highlightRedoState = highlightState;
    }
}

void influenceSheetWindow::redoToggle(QObject* control)
{
    if (control == filterButton) {
        // The model is told directly in case setChecked emitted no toggled(). The stored state is
        // updated, so a later undo puts back this state.
        filterButton->setChecked(filterRedoState);
        m_model->toggleFilter(filterRedoState);
        filterState = filterRedoState;
    } else {
        highlightButton->setChecked(highlightRedoState);
        m_model->toggleHilight(highlightRedoState);
        highlightState = highlightRedoState;
    }
}
