// The editor window's value row and flood panel through the host: the
// plug-in loaded by the host's loader, the window opened by
// "influenceSheetCmd" and shown; cells clicked and selected on the real
// view, sliders moved and released, texts typed with Return, the flood
// panel's Apply clicked. Assertions read the controls, the weights, the
// message log and the journal.
#include "InfluenceSheetHostFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace hevra::testing {
namespace {

const char* const kRange = "The value entered has to be between 0.0 and 1.0.";
const char* const kNoCellForValue =
    "There is no cell selected for value change. Please select cell to change its value.";
const char* const kNoValidCell = "There is no cell with valid data to be set.";
const char* const kOpacity = "Opacity number should be between 0.0 and 1.0.";
const char* const kSmoothInvalid = "Required Weight Difference or Smoothing Iterations value is invalid.";

class InfluenceSheetPanelsTest : public InfluenceSheetHostTest {
protected:
    // Opens and shows the window and finds the controls of the two panels.
    void show()
    {
        openActive();
        if (HasFatalFailure()) return;
        for (QRadioButton* b : window->findChildren<QRadioButton*>()) {
            if (b->text() == "absolute") absolute = b;
            if (b->text() == "relative") relative = b;
        }
        ASSERT_NE(absolute, nullptr);
        ASSERT_NE(relative, nullptr);
        valueEdit = named<QLineEdit>("valueEdit");
        valueSlider = named<QSlider>("valueSlider");
        opacityEdit = named<QLineEdit>("opacityEdit");
        opacitySlider = named<QSlider>("opacitySlider");
        floodEdit = named<QLineEdit>("floodEdit");
        floodSlider = named<QSlider>("floodSlider");
        differenceEdit = named<QLineEdit>("requiredWeightDifferenceEdit");
        differenceSlider = named<QSlider>("requiredWeightDifferenceSlider");
        iterationsEdit = named<QLineEdit>("smoothingIterationsEdit");
        iterationsSlider = named<QSlider>("smoothingIterationsSlider");
        operation = named<QComboBox>("floodOperationBox");
        apply = named<QPushButton>("Apply");
    }
    // A 1 x 1 grid "body" on `influences` joints, loaded.
    void loadBody(int influences, std::vector<double> w)
    {
        grid("body", 1, 1, influences, std::move(w));
        load("body");
    }
    void enter(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The window's Ctrl+Z as its key filter receives it from the table.
    bool undoKey()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        return static_cast<QObject*>(window)->eventFilter(view, &press);
    }
    size_t queued() const { return engine::undoQueue().size(); }
    std::string edit(QLineEdit* e) const { return e->text().toStdString(); }

    QRadioButton* absolute = nullptr;
    QRadioButton* relative = nullptr;
    QLineEdit* valueEdit = nullptr;
    QSlider* valueSlider = nullptr;
    QLineEdit* opacityEdit = nullptr;
    QSlider* opacitySlider = nullptr;
    QLineEdit* floodEdit = nullptr;
    QSlider* floodSlider = nullptr;
    QLineEdit* differenceEdit = nullptr;
    QSlider* differenceSlider = nullptr;
    QLineEdit* iterationsEdit = nullptr;
    QSlider* iterationsSlider = nullptr;
    QComboBox* operation = nullptr;
    QPushButton* apply = nullptr;
};

TEST_F(InfluenceSheetPanelsTest, ControlsAtStart)
{
    show();
    EXPECT_FALSE(absolute->isChecked());
    EXPECT_TRUE(relative->isChecked());
    EXPECT_EQ(edit(valueEdit), "");
    EXPECT_EQ(valueEdit->width(), 70);
    EXPECT_EQ(valueSlider->width(), 400);
    EXPECT_EQ(valueSlider->minimum(), -1000);
    EXPECT_EQ(valueSlider->maximum(), 1000);
    EXPECT_EQ(valueSlider->value(), 0);
    EXPECT_EQ(valueSlider->tickPosition(), QSlider::TicksBothSides);
    EXPECT_EQ(valueSlider->tickInterval(), 1000);

    struct Row {
        const char* label;
        QLineEdit* edit;
        QSlider* slider;
        const char* text;
        int maximum, position;
        bool enabled;
    } rows[] = {
        {"Required Weight Difference:", differenceEdit, differenceSlider, "0.000", 100000, 0, true},
        {"Smoothing Iterations:", iterationsEdit, iterationsSlider, "5", 100, 5, true},
        {"Opacity:", opacityEdit, opacitySlider, "1.000", 10000, 10000, false},
        {"Value:", floodEdit, floodSlider, "1.000", 10000, 10000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QLabel* label = nullptr;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->text() == row.label) label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->width(), 160);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        EXPECT_EQ(edit(row.edit), row.text);
        EXPECT_EQ(row.edit->width(), 70);
        EXPECT_EQ(row.slider->width(), 110);
        EXPECT_EQ(row.slider->minimum(), 0);
        EXPECT_EQ(row.slider->maximum(), row.maximum);
        EXPECT_EQ(row.slider->value(), row.position);
        for (QWidget* w :
             {static_cast<QWidget*>(label), static_cast<QWidget*>(row.edit), static_cast<QWidget*>(row.slider)})
            EXPECT_EQ(w->isEnabled(), row.enabled);
    }
    ASSERT_EQ(operation->count(), 3);
    EXPECT_EQ(operation->itemText(0), "Smooth Skin Weight");
    EXPECT_EQ(operation->itemText(1), "Smooth(Per Influence)");
    EXPECT_EQ(operation->itemText(2), "Replace(Per Influence)");
    EXPECT_EQ(operation->currentIndex(), 0);
    EXPECT_EQ(operation->width(), 140);
    EXPECT_EQ(operation->height(), 24);
    EXPECT_EQ(apply->text(), "Apply");
    EXPECT_EQ(apply->width(), 140);

    // The per-influence operations swap the enabled rows.
    for (int index : {1, 2, 0}) {
        operation->setCurrentIndex(index);
        EXPECT_EQ(opacityEdit->isEnabled(), index != 0) << index;
        EXPECT_EQ(floodSlider->isEnabled(), index != 0) << index;
        EXPECT_EQ(differenceEdit->isEnabled(), index == 0) << index;
        EXPECT_EQ(iterationsSlider->isEnabled(), index == 0) << index;
    }
    engine::clearMessages();
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "floodOperationBoxChanged", Q_ARG(int, 3)));
    EXPECT_EQ(lastMessage(), "Flood operation box value is out of range.");
    EXPECT_TRUE(differenceEdit->isEnabled()) << "nothing changed";
}

// The mode buttons: the slider's range follows; with one cell selected the
// row shows it (absolute) or the offset 0 (relative).
TEST_F(InfluenceSheetPanelsTest, ModesSetTheRangeAndTheSelectedCell)
{
    show();
    absolute->click();
    EXPECT_EQ(valueSlider->minimum(), 0);
    EXPECT_EQ(valueSlider->maximum(), 1000);
    EXPECT_EQ(valueSlider->tickInterval(), 1000);
    EXPECT_EQ(edit(valueEdit), "") << "nothing selected: only the range";
    relative->click();
    EXPECT_EQ(valueSlider->minimum(), -1000);

    loadBody(2, {0.25, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    select({{1, 0}});
    absolute->click();
    EXPECT_EQ(valueSlider->value(), 250);
    EXPECT_EQ(edit(valueEdit), "0.250");
    relative->click();
    EXPECT_EQ(valueSlider->value(), 0);
    EXPECT_EQ(edit(valueEdit), "0.0");
    // Several cells: absolute empties the edit, relative shows 0.0.
    select({{1, 0}, {2, 0}});
    absolute->click();
    EXPECT_EQ(valueSlider->value(), 0);
    EXPECT_EQ(edit(valueEdit), "");
    relative->click();
    EXPECT_EQ(edit(valueEdit), "0.0");
}

// A click on one cell: the row shows the cell in either mode; a cell of a
// shape header row or of an influence the vertex does not have leaves the
// row as it is (header) or shows one blank (empty cell).
TEST_F(InfluenceSheetPanelsTest, ACellClick)
{
    show();
    grid("body", 1, 1, 2, {0.25, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    grid("other", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    load("body other");
    ASSERT_EQ(model->columnCount(), 4);
    struct Case {
        bool absolute;
        int row, column;
        int slider;
        const char* text;
    } cases[] = {
        {false, 1, 0, 0, "0.0"}, {true, 1, 0, 250, "0.250"},   {true, 1, 1, 750, "0.750"},    {true, 1, 2, 0, " "},
        {false, 1, 2, 0, " "},   {true, 0, 0, 7, "untouched"}, {false, 5, 1, 7, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.column) + (c.absolute ? " absolute" : ""));
        (c.absolute ? absolute : relative)->click();
        valueEdit->setText("untouched");
        valueSlider->setValue(7);
        clickCell(c.row, c.column);
        EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 1);
        EXPECT_EQ(valueSlider->value(), c.slider);
        EXPECT_EQ(edit(valueEdit), c.text);
    }
    // Nothing selected when the click arrives.
    view->selectionModel()->clearSelection();
    engine::clearMessages();
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "tableCellSelected", Q_ARG(QModelIndex, model->index(1, 0))));
    EXPECT_EQ(lastMessage(), "There is no cell selected.");
}

// Several cells selected by hand reset the row and make the reference cell
// the anchor of relative moves; whole columns and rows are left to the
// header slots, which reset the row.
TEST_F(InfluenceSheetPanelsTest, MultiCellAndHeaderSelections)
{
    show();
    loadBody(2, {0.5, 0.5, 0.25, 0.75, 0.7, 0.3, 0.5, 0.5});
    for (bool abs : {false, true}) {
        SCOPED_TRACE(abs ? "absolute" : "relative");
        (abs ? absolute : relative)->click();
        valueEdit->setText("untouched");
        valueSlider->setValue(7);
        select({{1, 0}, {2, 0}});
        EXPECT_EQ(valueSlider->value(), 0);
        EXPECT_EQ(edit(valueEdit), abs ? " " : "0.0");

        valueSlider->setValue(7);
        valueEdit->setText("untouched");
        selectColumns({0});
        EXPECT_EQ(edit(valueEdit), "untouched") << "a whole column is the header's";
        QHeaderView* columns = view->horizontalHeader();
        QTest::mouseClick(columns->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(columns->sectionViewportPosition(1) + 5, columns->height() / 2));
        EXPECT_EQ(valueSlider->value(), 0);
        EXPECT_EQ(edit(valueEdit), abs ? " " : "0.0");

        valueEdit->setText("untouched");
        view->selectionModel()->select(model->index(2, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_EQ(edit(valueEdit), "untouched") << "a whole row is the header's";
        QHeaderView* rows = view->verticalHeader();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(3) + 5));
        EXPECT_EQ(edit(valueEdit), abs ? " " : "0.0");
    }
    // The anchor: the top cell of the two held 0.5, so +0.25 gives 0.75 and 0.5.
    relative->click();
    select({{1, 0}, {2, 0}});
    enter(valueEdit, "0.25");
    const std::vector<double> w = body();
    EXPECT_DOUBLE_EQ(w[0], 0.75);
    EXPECT_DOUBLE_EQ(w[2], 0.5);
    EXPECT_EQ(valueSlider->value(), 250);
    EXPECT_EQ(edit(valueEdit), "0.250");
}

// Moving the slider shows its value; releasing it writes the selected
// cells through the command (absolute: the value, relative: the offset).
TEST_F(InfluenceSheetPanelsTest, SliderMovesAndReleases)
{
    show();
    grid("body", 1, 1, 2, {0.25, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    grid("other", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    load("body other");
    absolute->click();
    clickCell(1, 0);
    valueSlider->setSliderDown(true);
    valueSlider->setValue(500);
    EXPECT_EQ(edit(valueEdit), "0.500");
    valueSlider->setSliderDown(false);
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -dragSlider");
    EXPECT_DOUBLE_EQ(body()[0], 0.5);
    EXPECT_EQ(valueSlider->value(), 500);
    EXPECT_EQ(edit(valueEdit), "0.500");

    relative->click();
    clickCell(2, 1);  // 0.5, the anchor
    release(valueSlider, -200);
    EXPECT_NEAR(body()[3], 0.3, 1e-12);
    EXPECT_EQ(valueSlider->value(), -200);
    EXPECT_EQ(edit(valueEdit), "-0.200");

    // Only cells without a value: warned, nothing run.
    select({{1, 2}, {2, 3}});
    std::vector<double> before = body();
    size_t runs = queued();
    engine::clearMessages();
    release(valueSlider, 300);
    EXPECT_TRUE(hasMessage(engine::MessageKind::warning, kNoValidCell));
    EXPECT_EQ(body(), before);
    EXPECT_EQ(queued(), runs);
    // Nothing selected: warned, the row emptied.
    view->selectionModel()->clearSelection();
    engine::clearMessages();
    release(valueSlider, 300);
    EXPECT_TRUE(hasMessage(engine::MessageKind::warning, kNoCellForValue));
    EXPECT_EQ(valueSlider->value(), 0);
    EXPECT_EQ(edit(valueEdit), "");
    EXPECT_EQ(queued(), runs);
}

// Return in the value edit, both modes; a text that is no number reads as
// 0; "nan" and "inf" are refused and nothing is written.
TEST_F(InfluenceSheetPanelsTest, TheValueEdit)
{
    show();
    loadBody(2, {0.4, 0.6, 0.2, 0.8, 0.7, 0.3, 0.5, 0.5});
    absolute->click();
    select({{1, 0}, {2, 0}});
    enter(valueEdit, "0.6");
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -dragSlider");
    std::vector<double> w = body();
    EXPECT_DOUBLE_EQ(w[0], 0.6);
    EXPECT_DOUBLE_EQ(w[2], 0.6);
    EXPECT_EQ(valueSlider->value(), 600);
    EXPECT_EQ(edit(valueEdit), " ") << "several cells in absolute mode";
    clickCell(3, 0);
    enter(valueEdit, "0.35");
    EXPECT_DOUBLE_EQ(body()[4], 0.35);
    EXPECT_EQ(edit(valueEdit), "0.350") << "one cell in absolute mode";

    for (const char* text : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(text);
        const std::vector<double> before = body();
        const size_t runs = queued();
        engine::clearMessages();
        enter(valueEdit, text);
        EXPECT_EQ(lastMessage(), kRange);
        EXPECT_EQ(body(), before);
        EXPECT_EQ(queued(), runs);
    }
    enter(valueEdit, "abc");
    EXPECT_EQ(body()[4], 0.0) << "no number reads as 0";

    view->selectionModel()->clearSelection();
    engine::clearMessages();
    valueSlider->setValue(300);
    enter(valueEdit, "0.5");
    EXPECT_TRUE(hasMessage(engine::MessageKind::warning, kNoCellForValue));
    EXPECT_EQ(valueSlider->value(), 0);
    EXPECT_EQ(edit(valueEdit), "");
}

// The flood panel's rows: Return moves the slider, a release rewrites the
// edit; the iterations row is whole numbers.
TEST_F(InfluenceSheetPanelsTest, FloodRowsFollowEachOther)
{
    show();
    operation->setCurrentIndex(2);
    enter(opacityEdit, "0.25");
    EXPECT_EQ(opacitySlider->value(), 2500);
    EXPECT_EQ(edit(opacityEdit), "0.25") << "the edit keeps the typed text";
    release(floodSlider, 3333);
    EXPECT_EQ(edit(floodEdit), "0.333");
    enter(floodEdit, "7");
    EXPECT_EQ(floodSlider->value(), 10000) << "clamped by the slider";

    operation->setCurrentIndex(0);
    enter(differenceEdit, "0.0015");
    EXPECT_EQ(differenceSlider->value(), 1) << "1.5 cut toward zero";
    release(differenceSlider, 2500);
    EXPECT_EQ(edit(differenceEdit), "2.500");
    enter(iterationsEdit, "150");
    EXPECT_EQ(iterationsSlider->value(), 100);
    EXPECT_EQ(edit(iterationsEdit), "150");
    release(iterationsSlider, 5);
    EXPECT_EQ(edit(iterationsEdit), "5");
    enter(iterationsEdit, "007");
    EXPECT_EQ(iterationsSlider->value(), 7);
    EXPECT_EQ(edit(iterationsEdit), "7");
    enter(iterationsEdit, "many");
    EXPECT_EQ(iterationsSlider->value(), 0);
    EXPECT_EQ(edit(iterationsEdit), "0");

    // Texts that are no finite number leave the row as it was.
    struct Case {
        QLineEdit* edit;
        QSlider* slider;
        int operation;
        const char* message;
    } cases[] = {
        {differenceEdit, differenceSlider, 0, kSmoothInvalid},
        {opacityEdit, opacitySlider, 2, kOpacity},
        {floodEdit, floodSlider, 2, kOpacity},
    };
    for (const Case& c : cases) {
        operation->setCurrentIndex(c.operation);
        for (const char* text : {"nan", "inf"}) {
            SCOPED_TRACE(c.edit->objectName().toStdString() + " " + text);
            const int position = c.slider->value();
            engine::clearMessages();
            enter(c.edit, text);
            EXPECT_EQ(lastMessage(), c.message);
            EXPECT_EQ(c.slider->value(), position);
        }
    }
}

// Apply by operation: replace floods value x opacity; the smoothing passes
// the texts as typed; bad texts are refused and nothing runs.
TEST_F(InfluenceSheetPanelsTest, ApplyRunsTheChosenOperation)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    operation->setCurrentIndex(2);
    selectColumns({0});
    enter(opacityEdit, "0.5");
    enter(floodEdit, "0.8");
    apply->click();
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -replace");
    for (int v = 0; v < 4; ++v) EXPECT_DOUBLE_EQ(body()[static_cast<size_t>(v * 2)], 0.4) << v;

    struct Refusal {
        const char* opacity;
        const char* value;
    } refusals[] = {{"1.5", "0.8"}, {"-0.1", "0.8"}, {"half", "0.8"}, {"0.5", "much"},
                    {"nan", "0.8"}, {"0.5", "nan"},  {"inf", "0.8"}};
    for (int index : {1, 2}) {
        operation->setCurrentIndex(index);
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::to_string(index) + " " + r.opacity + " x " + r.value);
            opacityEdit->setText(r.opacity);
            floodEdit->setText(r.value);
            const std::vector<double> before = body();
            const size_t runs = queued();
            engine::clearMessages();
            apply->click();
            EXPECT_EQ(lastMessage(), kOpacity);
            EXPECT_EQ(body(), before);
            EXPECT_EQ(queued(), runs);
        }
    }

    // Smoothing: the iterations as typed, above the slider's 100 (the two
    // cells make the whole row selected as well: the vertex comes three times).
    operation->setCurrentIndex(0);
    select({{1, 0}, {1, 1}});
    enter(differenceEdit, "0.5");
    enter(iterationsEdit, "150");
    engine::clearJournal();
    apply->click();
    bool ran = false;
    for (const engine::JournalEntry& e : engine::journal())
        if (e.text == "select -r body.vtx[0] body.vtx[0] body.vtx[0] ;skinCluster -e -sw 0.5 -swi 150 -omi 1 bodySkin;")
            ran = true;
    EXPECT_TRUE(ran);
    for (const char* difference : {"nan", "inf", "little"}) {
        SCOPED_TRACE(difference);
        differenceEdit->setText(difference);
        const size_t runs = queued();
        engine::clearMessages();
        apply->click();
        EXPECT_EQ(lastMessage(), kSmoothInvalid);
        EXPECT_EQ(queued(), runs);
    }
    differenceEdit->setText("0.5");
    iterationsEdit->setText("2.5");
    engine::clearMessages();
    apply->click();
    EXPECT_EQ(lastMessage(), kSmoothInvalid) << "iterations are whole numbers";
}

// What the rows leave for the window's Ctrl+Z: a flood row its slider
// position before the change, the value row nothing after a refused write.
TEST_F(InfluenceSheetPanelsTest, RowsLeaveTheirUndoStep)
{
    show();
    operation->setCurrentIndex(2);
    enter(opacityEdit, "0.25");
    ASSERT_EQ(opacitySlider->value(), 2500);
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(opacitySlider->value(), 10000) << "the position before the Return";
    EXPECT_EQ(edit(opacityEdit), "1.000");

    release(floodSlider, 3333);
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(edit(floodEdit), "1.000") << "the edit's value before the release";

    operation->setCurrentIndex(0);
    enter(iterationsEdit, "12");
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(iterationsSlider->value(), 5);
    EXPECT_EQ(edit(iterationsEdit), "5");

    // A refused row text leaves the last step as it was.
    enter(differenceEdit, "0.002");
    ASSERT_EQ(differenceSlider->value(), 2);
    enter(differenceEdit, "nan");
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(differenceSlider->value(), 0);

    // A release over empty cells writes nothing and leaves no step.
    grid("body", 1, 1, 2, {0.25, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    grid("other", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    load("body other");
    select({{1, 2}, {2, 3}});
    release(valueSlider, 300);
    const std::vector<double> before = body();
    EXPECT_FALSE(undoKey());
    EXPECT_EQ(body(), before);
}

// A new number of decimal places: the slider's range and the row follow.
TEST_F(InfluenceSheetPanelsTest, TheRowFollowsTheDecimalPlaces)
{
    show();
    loadBody(2, {0.25, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    QLineEdit* precision = nullptr;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->text() == "0.001") precision = e;
    ASSERT_NE(precision, nullptr);
    enter(precision, "0.0001");
    EXPECT_EQ(valueSlider->minimum(), -10000);
    EXPECT_EQ(valueSlider->maximum(), 10000);
    EXPECT_EQ(valueSlider->tickInterval(), 10000);
    absolute->click();
    clickCell(1, 1);
    EXPECT_EQ(valueSlider->value(), 7500);
    EXPECT_EQ(edit(valueEdit), "0.7500");
    release(floodSlider, 3333);
    EXPECT_EQ(edit(floodEdit), "0.3333");
}

}  // namespace
}  // namespace hevra::testing
