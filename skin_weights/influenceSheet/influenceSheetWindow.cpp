#include "influenceSheetWindow.h"

#include "weightColumnHeaderView.h"
#include "weightTableModel.h"
#include "weightTableView.h"

#include <QFrame>
#include <QHeaderView>
#include <QMetaObject>
#include <QVBoxLayout>

influenceSheetWindow::influenceSheetWindow(QWidget* parent) : QMainWindow(parent)
{
    tableView = new weightTableView(nullptr);
    tableView->installEventFilter(this);

    m_model = new weightTableModel(this);
    tableView->setModel(m_model);
    m_model->setTableView(tableView);

    tableView->verticalHeader()->setDefaultSectionSize(21);

    columnHeader = new weightColumnHeaderView(Qt::Horizontal, nullptr);
    tableView->setHorizontalHeader(columnHeader);
    columnHeader->setDefaultSectionSize(40);
    columnHeader->setSectionsClickable(true);
    columnHeader->setSelectionMode(QAbstractItemView::ExtendedSelection);
    columnHeader->setHighlightSections(true);
    QMetaObject::invokeMethod(tableView, "updateGeometries");

    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_model, SIGNAL(modelReset()), m_model, SLOT(setUpColumn()));
    connect(m_model, SIGNAL(modelReset()), m_model, SLOT(checkLockAttr()));

    auto* tableLayout = new QVBoxLayout();
    tableLayout->addWidget(tableView);
    auto* central = new QFrame();
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(5);
    layout->addLayout(tableLayout);
    setCentralWidget(central);

    setWindowTitle("Influence Sheet");
    setGeometry(200, 200, 500, 700);
}

influenceSheetWindow::~influenceSheetWindow() = default;
