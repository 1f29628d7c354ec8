// The editor window: the weight table with its rotated column header, the
// rows of controls above it (maximum influences, decimal places, flood
// panel, load and lock buttons, value row) and the window's one-step
// history (Ctrl+Z, Ctrl+Y). It owns the table model; the command reaches the
// model through tableModel(). The window never writes weights itself: its
// controls call the model's operations.
#pragma once

#include "table/TableSelection.h"

#include <QMainWindow>
#include <QModelIndex>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QItemSelection;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QSlider;
class QVBoxLayout;
class TableViewLink;
class weightColumnHeaderView;
class weightTableModel;
class weightTableView;

// The control of the window's last action (target of Ctrl+Z) and of the
// last undone one (target of Ctrl+Y); null when there is none.
extern QObject* lastActionWidget;
extern QObject* undoneActionWidget;

class influenceSheetWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit influenceSheetWindow(QWidget* parent = nullptr);
    ~influenceSheetWindow() override;

    weightTableModel* tableModel() const { return m_model; }
    weightTableView* getTableView() const { return tableView; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void setPrecisionEdit();
    void applyPrecision();
    void setMaxValue();
    void applyMaxInfluence();
    void setAbsoluteMode(bool absMode);
    void tableCellSelected(const QModelIndex& index);
    void sliderChanged(int value);
    void sliderReleased();
    void valueEditChanged();
    void opacityEditChanged();
    void opacitySliderChanged();
    void floodEditChanged();
    void floodSliderChanged();
    void requiredWeightDifferenceEditChanged();
    void requiredWeightDifferenceSliderChanged();
    void smoothingIterationsEditChanged();
    void smoothingIterationsSliderChanged();
    void floodOperationBoxChanged(int index);
    void updateSliderValue(double value, double lastValue, double origValue);
    void applyFlood();
    void applySmoothSkinWeights();
    void applySkinPaintSmooth();
    void replaceValue();
    void toggleFilter(bool checked);
    void toggleHilight(bool checked);
    void showContextMenu(const QPoint& pos);
    void columnHeaderClicked(int section);
    void rowHeaderClicked(int section);
    void loadWeightData();
    void lockSelected();
    void unlockSelected();
    void unlockAll();

protected slots:
    void tableSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Construction.
    void buildOptionsMenu();
    void buildMaxInfluenceRow();
    void buildLoadAndLockRows();
    void buildRoundRow();
    void buildValueSliderRow();
    void buildFloodPanel();
    void buildTableLayout();
    QFrame* makeSeparator();

    // The table view's selection, given to every operation of the model.
    weighttable::TableSelection selection() const;

    // The value row after a change of precisionDigits or of the selection.
    void refreshValueEdit();

    // Value row helpers: 10^precisionDigits; a value as a slider position
    // (cut toward zero, non-numbers 0); a cell's display text; the number of
    // selected cells (with the first one); whether one shows a value.
    int positionScale() const;
    static int toPosition(double value, double scale);
    QString cellText(const QModelIndex& index) const;
    int selectedCellCount(QModelIndex* single = nullptr) const;
    bool selectedCellShowsValue() const;
    void resetValueSlider();
    void setValueSliderRange();
    void showCellOnValueRow(const QString& text, double value);
    void clearValueRow();
    // Writes `value` to the selected cells for the row's edit or slider
    // (`control`), or warns when there is nothing to write.
    void setSelectedCellsFromRow(double value, QObject* control);

    // Flood panel helpers: one parameter row, the flood value (value times
    // opacity; false with the opacity message), and the edit and slider
    // slots of the three rows with decimal values.
    QHBoxLayout* buildFloodRow(const char* name, const char* labelText, const QString& text, int maximum, int position,
                               QLabel*& label, QLineEdit*& edit, QSlider*& slider);
    bool floodValue(double& value) const;
    void floodEditReturned(QLineEdit* edit, QSlider* slider, int& undoPosition, double scale, const char* refusal);
    void floodSliderReleased(QLineEdit* edit, QSlider* slider, int& undoPosition, double scale);

    // One-step history: the undo and redo step of each control.
    void undoMaxInfluenceEdit();
    void redoMaxInfluenceEdit();
    void undoPrecisionEdit();
    void redoPrecisionEdit();
    void undoFloodRow(QObject* control);
    void redoFloodRow(QObject* control);
    void undoIterationsRow();
    void redoIterationsRow();
    void undoValueRow();
    void redoValueRow();
    void afterPrecisionStep(int digits);
    void fitColumns(int digits);
    struct FloodRow {
        QLineEdit* edit;
        QSlider* slider;
        int* undoPosition;
        int* redoPosition;
        int scale;
    };
    FloodRow floodRow(QObject* control);
    QString valueRowText(double x) const;
    void undoToggle(QObject* control);
    void redoToggle(QObject* control);
    bool runHistoryStep(QObject* control, bool undo);

    // The table and its header.
    weightTableView* tableView = nullptr;
    weightTableModel* m_model = nullptr;
    weightColumnHeaderView* columnHeader = nullptr;
    TableViewLink* m_link = nullptr;

    // Options menu and the table's context menu (the menu and its two
    // actions of the last request).
    QMenu* optionsMenu = nullptr;
    QAction* autoUpdateAction = nullptr;
    QAction* savePresetAction = nullptr;
    QAction* loadPresetAction = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* contextLockAction = nullptr;
    QAction* contextUnlockAction = nullptr;

    // Max influences row.
    QHBoxLayout* maxInfluenceLayout = nullptr;
    QLabel* maxInfluenceLabel = nullptr;
    QLineEdit* maxInfluenceEdit = nullptr;
    QPushButton* applyInfluenceButton = nullptr;

    // Decimal places row.
    QHBoxLayout* roundLayout = nullptr;
    QLabel* precisionLabel = nullptr;
    QLineEdit* precisionEdit = nullptr;
    QPushButton* roundButton = nullptr;

    // Load and lock rows.
    QVBoxLayout* loadAndLockLayout = nullptr;
    QHBoxLayout* loadLayout = nullptr;
    QHBoxLayout* lockLayout = nullptr;
    QPushButton* loadComponentButton = nullptr;
    QPushButton* filterButton = nullptr;
    QPushButton* highlightButton = nullptr;
    QPushButton* lockButton = nullptr;
    QPushButton* unlockButton = nullptr;
    QPushButton* unlockAllButton = nullptr;

    // Value row.
    QHBoxLayout* valueRowLayout = nullptr;
    QGroupBox* modeBox = nullptr;
    QVBoxLayout* modeLayout = nullptr;
    QRadioButton* absoluteButton = nullptr;
    QRadioButton* relativeButton = nullptr;
    QLineEdit* valueEdit = nullptr;
    QSlider* valueSlider = nullptr;
    bool absoluteMode = false;
    bool lastAbsoluteMode = false;
    double undoCellValue = 0.0;
    double redoCellValue = 0.0;

    // Flood panel: four parameter rows (label, edit, slider), the operation
    // box and its Apply button.
    QHBoxLayout* floodPanelLayout = nullptr;
    QVBoxLayout* floodRowsLayout = nullptr;
    QHBoxLayout* requiredWeightDifferenceLayout = nullptr;
    QLabel* requiredWeightDifferenceLabel = nullptr;
    QLineEdit* requiredWeightDifferenceEdit = nullptr;
    QSlider* requiredWeightDifferenceSlider = nullptr;
    QHBoxLayout* smoothingIterationsLayout = nullptr;
    QLabel* smoothingIterationsLabel = nullptr;
    QLineEdit* smoothingIterationsEdit = nullptr;
    QSlider* smoothingIterationsSlider = nullptr;
    QHBoxLayout* opacityLayout = nullptr;
    QLabel* opacityLabel = nullptr;
    QLineEdit* opacityEdit = nullptr;
    QSlider* opacitySlider = nullptr;
    QHBoxLayout* floodLayout = nullptr;
    QLabel* floodLabel = nullptr;
    QLineEdit* floodEdit = nullptr;
    QSlider* floodSlider = nullptr;
    QComboBox* floodOperationBox = nullptr;
    QPushButton* applyButton = nullptr;
    // Each row's one-step history, in slider positions.
    int requiredWeightDifferenceUndoPosition = 0;
    int requiredWeightDifferenceRedoPosition = 0;
    int smoothingIterationsUndoPosition = 5;
    int smoothingIterationsRedoPosition = 5;
    int opacityUndoPosition = 10000;
    int opacityRedoPosition = 10000;
    int floodUndoPosition = 10000;
    int floodRedoPosition = 10000;

    // The table's layout.
    QVBoxLayout* tableLayout = nullptr;

    // Decimal places the window uses for its sliders and texts.
    int precisionDigits = 3;

    // History values of the other controls.
    int undoMaxInfluences = 4;
    int redoMaxInfluences = 4;
    int undoPrecisionDigits = 3;
    int redoPrecisionDigits = 3;
    bool filterState = false;
    bool filterRedoState = false;
    bool highlightState = false;
    bool highlightRedoState = false;
};
