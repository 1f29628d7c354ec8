/*
 * Builds the editor window. A weight table view with a custom column header shows a
 * weightTableModel that the window creates as its own child. Rows of controls for maximum
 * influences, rounding, flood, load and lock, and the value row are stacked above the table in one
 * vertical layout. The constructor creates the view and the model before anything else, because
 * the builders and several connections use them. Each build method then makes one layout and its
 * widgets and wires their signals to the window's slots. After each reset the model re-runs its
 * column setup and lock check through its own slots.
 */
#include "influenceSheetWindow.h"

#include "weightColumnHeaderView.h"
#include "weightTableModel.h"
#include "weightTableView.h"

#include <hevra/HGlobal.h>

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

QObject* lastActionWidget = nullptr;
QObject* undoneActionWidget = nullptr;

influenceSheetWindow::influenceSheetWindow(QWidget* parent) : QMainWindow(parent)
{
    // The view starts without a parent. buildTableLayout puts it in tableLayout, which joins the
    // central frame's layout, and that makes it the frame's child.
    tableView = new weightTableView(nullptr);
    tableView->installEventFilter(this);

    // The model is a child of the window, so it is deleted with the window. setModel must come
    // before the selectionModel() connection below, because the view creates its selection model
    // there.
    m_model = new weightTableModel(this);
    tableView->setModel(m_model);
    m_model->setTableView(tableView);

    // Rows are 21 pixels high by default, and weight columns are 40 pixels wide below.
    tableView->verticalHeader()->setDefaultSectionSize(21);

    columnHeader = new weightColumnHeaderView(Qt::Horizontal, nullptr);
    // The custom header replaces the view's default horizontal header, so it needs its own
    // clickable, extended-selection setup.
    tableView->setHorizontalHeader(columnHeader);
    columnHeader->setDefaultSectionSize(40);
    columnHeader->setSectionsClickable(true);
    columnHeader->setSelectionMode(QAbstractItemView::ExtendedSelection);
    columnHeader->setHighlightSections(true);
    // updateGeometries is a protected slot of the view, so it is reached through the meta-object
    // system. It lays out the newly set header again.
    QMetaObject::invokeMethod(tableView, "updateGeometries");

    connect(columnHeader, SIGNAL(sectionClicked(int)), this, SLOT(columnHeaderClicked(int)));
    connect(tableView->verticalHeader(), SIGNAL(sectionClicked(int)), this, SLOT(rowHeaderClicked(int)));
    // A right click then emits customContextMenuRequested instead of showing a default menu, and
    // showContextMenu receives it.
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableView, SIGNAL(customContextMenuRequested(const QPoint&)), this,
            SLOT(showContextMenu(const QPoint&)));
    connect(tableView->selectionModel(), SIGNAL(selectionChanged(const QItemSelection&, const QItemSelection&)), this,
            SLOT(tableSelectionChanged(const QItemSelection&, const QItemSelection&)));
    // After every model reset the model runs setUpColumn and then checkLockAttr, in the order of
    // connection.
    connect(m_model, SIGNAL(modelReset()), m_model, SLOT(setUpColumn()));
    connect(m_model, SIGNAL(modelReset()), m_model, SLOT(checkLockAttr()));

    // These builders run after the model exists because buildOptionsMenu and buildLoadAndLockRows
    // connect to it.
    buildOptionsMenu();
    buildMaxInfluenceRow();
    buildLoadAndLockRows();
    buildRoundRow();
    buildValueSliderRow();

    connect(tableView, SIGNAL(clicked(const QModelIndex&)), this, SLOT(tableCellSelected(const QModelIndex&)));
    // setSelectedCellsValue and setColumnValue emit this with the reference weight after the edit,
    // the weight before it, and origValue.
    connect(m_model, SIGNAL(topRightCellDataChanged(double, double, double)), this,
            SLOT(updateSliderValue(double, double, double)));

    buildFloodPanel();
    // applyButton exists only once buildFloodPanel has run, so this connect must follow that call.
    connect(applyButton, SIGNAL(clicked()), this, SLOT(applyFlood()));

    buildTableLayout();

    // Every layout pointer set by the builders is added here, so each builder must have run first.
    // The order of the add calls is the on-screen order, top to bottom.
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
}

influenceSheetWindow::~influenceSheetWindow() = default;

void influenceSheetWindow::buildOptionsMenu()
{
    optionsMenu = menuBar()->addMenu("Options");
    autoUpdateAction = optionsMenu->addAction("Auto Update");
    autoUpdateAction->setCheckable(true);
    autoUpdateAction->setChecked(false);
    savePresetAction = optionsMenu->addAction("Save Preset");
    loadPresetAction = optionsMenu->addAction("Load Preset");
    // m_model is the context object of this connection, so the connection ends if the model is
    // destroyed.
    connect(autoUpdateAction, &QAction::triggered, m_model, [this](bool checked) { m_model->setAutoUpdate(checked); });
}

void influenceSheetWindow::buildMaxInfluenceRow()
{
    maxInfluenceLayout = new QHBoxLayout();
    maxInfluenceLabel = new QLabel("Max influences: ");
    // The edit starts at 4. Return in it calls setMaxValue, and Apply calls applyMaxInfluence.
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
    // Every button in these two rows is 140 pixels wide.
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
        // Filter and Highlight are toggles that start off. The style sheet marks the checked state
        // in light gray, and toggled reports each change to toggleFilter or toggleHilight.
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

    // The constructor has already created the model by the time this builder runs.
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
    // Round calls applyPrecision, and Return in the edit calls setPrecisionEdit.
    connect(roundButton, SIGNAL(clicked()), this, SLOT(applyPrecision()));
    connect(precisionEdit, SIGNAL(returnPressed()), this, SLOT(setPrecisionEdit()));
}

void influenceSheetWindow::buildTableLayout()
{
    tableLayout = new QVBoxLayout();
    tableLayout->addWidget(tableView);
}

// Each call returns a new frame, because one widget can sit in a layout only once. The constructor
// adds three of them.
QFrame* influenceSheetWindow::makeSeparator()
{
    auto* line = new QFrame();
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(1);
    line->setFixedHeight(3);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

void influenceSheetWindow::setPrecisionEdit() {}

void influenceSheetWindow::applyPrecision() {}

void influenceSheetWindow::setMaxValue() {}

void influenceSheetWindow::applyMaxInfluence() {}

void influenceSheetWindow::toggleFilter(bool) {}

void influenceSheetWindow::toggleHilight(bool) {}

void influenceSheetWindow::showContextMenu(const QPoint&) {}

void influenceSheetWindow::loadWeightData() {}

void influenceSheetWindow::lockSelected() {}

void influenceSheetWindow::unlockSelected() {}

void influenceSheetWindow::unlockAll() {}

// Events from the table view and the two line edits that installed this filter go on to
// QMainWindow's handling unchanged.
bool influenceSheetWindow::eventFilter(QObject* watched, QEvent* event)
{
    return QMainWindow::eventFilter(watched, event);
}

void influenceSheetWindow::mousePressEvent(QMouseEvent*) {}
