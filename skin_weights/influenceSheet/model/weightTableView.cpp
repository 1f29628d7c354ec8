/*
 * Constructs the table view with its parent; the destructor is defaulted.
 */
#include "weightTableView.h"

weightTableView::weightTableView(QWidget* parent) : QTableView(parent) {}

weightTableView::~weightTableView() = default;
