// The editor window through the host: opened by "influenceSheetCmd", shown,
// made the active window with the table focused; its controls found by
// object name or text, driven by clicks and keys (QTest) and by the window's
// key filter. Assertions read the message log, the weights, the table, the
// journal and the undo queue.
#include "InfluenceSheetHostFixture.h"

#include "engine/Engine.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <cstring>

namespace hevra::testing {
namespace {

// Qt's warnings, kept while a test runs.
std::vector<std::string>& qtWarnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg) qtWarnings().push_back(text.toStdString());
}

class InfluenceSheetWindowTest : public InfluenceSheetHostTest {
protected:
    void SetUp() override
    {
        InfluenceSheetHostTest::SetUp();
        qtWarnings().clear();
        previousHandler = qInstallMessageHandler(keepWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        InfluenceSheetHostTest::TearDown();
    }
    // Opens the window, shows it as the active window with the table
    // focused, and finds its controls.
    void show()
    {
        openActive();
        if (HasFatalFailure()) return;
        for (QLineEdit* e : window->findChildren<QLineEdit*>())
            if (e->text() == "0.001") precisionEdit = e;
        maxEdit = window->findChild<QLineEdit*>("maxInfluenceEdit");
        ASSERT_NE(precisionEdit, nullptr);
        ASSERT_NE(maxEdit, nullptr);
    }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    // Runs the window's key filter on a press for `watched`; true when it
    // consumed the press.
    bool filterKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                   const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        return static_cast<QObject*>(window)->eventFilter(watched, &press);
    }
    bool undoKey() { return filterKey(view, Qt::Key_Z, Qt::ControlModifier); }
    bool redoKey() { return filterKey(view, Qt::Key_Y, Qt::ControlModifier); }
    // A 1 x 1 grid "body" on `influences` joints, loaded by Load Component.
    void loadBody(int influences, std::vector<double> w)
    {
        grid("body", 1, 1, influences, std::move(w));
        ASSERT_TRUE(run("select -r body", false).ok);
        button("Load Component")->click();
    }
    void enter(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool editorOpen(int row, int column) const { return view->indexWidget(model->index(row, column)) != nullptr; }
    QString cell(int row, int column) const { return model->data(model->index(row, column)).toString(); }
    bool cellLocked(int row, int column) const
    {
        return model->data(model->index(row, column), Qt::BackgroundRole).value<QColor>() == QColor(Qt::gray);
    }
    bool rowTooMany(int row) const
    {
        return model->headerData(row, Qt::Vertical, Qt::BackgroundRole).value<QColor>() == QColor(Qt::yellow);
    }
    int errors(const std::string& text) const
    {
        int n = 0;
        for (const engine::Message& m : engine::messages())
            if (m.kind == engine::MessageKind::error && m.text == text) ++n;
        return n;
    }
    QRadioButton* radio(const QString& text) const
    {
        for (QRadioButton* b : window->findChildren<QRadioButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no radio button " << text.toStdString();
        return nullptr;
    }

    QLineEdit* precisionEdit = nullptr;
    QLineEdit* maxEdit = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

// The widest text each number edit shows at `places` decimals.
QString widestNumber(const QString& name, int places)
{
    const QString zeros(places, '0');
    if (name == "valueEdit") return "-1." + zeros;
    if (name == "requiredWeightDifferenceEdit") return "100." + zeros;
    if (name == "smoothingIterationsEdit") return "100";
    if (name == "maxInfluenceEdit") return "25";
    return "1." + zeros;
}

// Every text of the window that its widget would not show whole, as
// "what: text (needs, has)": labels, buttons, radio buttons, line edits
// (their text and the widest number they show), combo box entries, the
// two headers and the table's cells. The room of each is what its style
// lays the text out in.
std::vector<std::string> cutTexts(QMainWindow* window, QTableView* view, int places)
{
    std::vector<std::string> cut;
    auto check = [&cut](const QFontMetrics& fm, const QString& text, int room, const QString& what) {
        const int needs = fm.horizontalAdvance(text);
        if (needs > room)
            cut.push_back(QString("%1: \"%2\" (%3, %4)").arg(what, text).arg(needs).arg(room).toStdString());
    };
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible()) check(l->fontMetrics(), l->text(), l->contentsRect().width(), "label");
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        check(b->fontMetrics(), b->text(), room, "button");
    }
    for (QRadioButton* b : window->findChildren<QRadioButton*>()) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const int room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width();
        check(b->fontMetrics(), b->text(), room, "radio button");
    }
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisible()) continue;  // a cell's editor
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QMargins m = e->textMargins();
        // A line edit keeps 2 pixels free on each side of its text.
        const int room =
            e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - m.left() - m.right() - 4;
        const QString what = "edit " + e->objectName();
        check(e->fontMetrics(), e->text(), room, what);
        const QString widest = e->text() == "0.001" || e->objectName().isEmpty()
                                   ? "0." + QString(places - 1, '0') + "1"
                                   : widestNumber(e->objectName(), places);
        check(e->fontMetrics(), widest, room, what);
    }
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        opt.frame = box->hasFrame();
        const int room =
            box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box).width() - 2;
        for (int i = 0; i < box->count(); ++i) check(box->fontMetrics(), box->itemText(i), room, "box entry");
    }
    QAbstractItemModel* model = view->model();
    for (QHeaderView* header : {view->horizontalHeader(), view->verticalHeader()}) {
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // The column names stand turned: their room is the header's height.
        const int room = (header->orientation() == Qt::Horizontal ? header->height() : header->width()) - margins;
        for (int i = 0; i < header->count(); ++i)
            check(header->fontMetrics(), model->headerData(i, header->orientation()).toString(), room, "header");
    }
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            QStyleOptionViewItem opt;
            opt.initFrom(view);
            opt.rect = view->visualRect(index);
            opt.text = index.data().toString();
            opt.features = QStyleOptionViewItem::HasDisplay;
            opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            const int room =
                view->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, view).width() - 2 * textMargin;
            check(view->fontMetrics(), opt.text, room, QString("cell %1 %2").arg(r).arg(c));
        }
    return cut;
}

// The columns of `image` in which some pixel differs from `background`.
std::vector<int> inkColumns(const QImage& image, QColor background)
{
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - background.red()) + std::abs(p.green() - background.green()) +
                    std::abs(p.blue() - background.blue()) >
                96)
                ++ink;
        }
        columns.push_back(ink);
    }
    return columns;
}

// How a text stands in ink: its width from the first to the last inked
// column, and its inked pixels.
std::pair<int, int> inkOf(const std::vector<int>& columns)
{
    int first = -1, last = -1, total = 0;
    for (int x = 0; x < static_cast<int>(columns.size()); ++x)
        if (columns[x] > 0) {
            if (first < 0) first = x;
            last = x;
            total += columns[x];
        }
    return {first < 0 ? 0 : last - first + 1, total};
}

const char* const kPrecisionFormat = "The precision number is not set up correctly. Please use the 0.XXXX1 format.";
const char* const kMaxNumber = "Can not set maximum influence with this number.";

TEST_F(InfluenceSheetWindowTest, ControlsTextsAndObjectNames)
{
    show();
    EXPECT_EQ(maxEdit->text(), "4");
    EXPECT_EQ(precisionEdit->text(), "0.001");
    for (const char* name : {"ApplyInfluence", "RoundPrecision", "LoadComponent", "Apply"})
        EXPECT_NE(window->findChild<QPushButton*>(name), nullptr) << name;
    EXPECT_EQ(window->findChild<QPushButton*>("ApplyInfluence")->text(), "Apply");
    EXPECT_EQ(window->findChild<QPushButton*>("RoundPrecision")->text(), "Round");
    for (const char* text : {"Load Component", "Filter", "Highlight", "Lock", "UnLock", "UnLock All"}) {
        QPushButton* b = button(text);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width(), 140) << text;
        const bool checkable = QString(text) == "Filter" || QString(text) == "Highlight";
        EXPECT_EQ(b->isCheckable(), checkable) << text;
        EXPECT_FALSE(b->isChecked()) << text;
    }
    QStringList labels;
    for (QLabel* l : window->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Max influences: "));
    EXPECT_TRUE(labels.contains("Enter number of decimal places: "));

    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "Options");
    QStringList options;
    for (QAction* a : menus[0]->menu()->actions()) options << a->text();
    EXPECT_EQ(options, QStringList({"Auto Update", "Save Preset", "Load Preset"}));
    // The preset entries have nothing to do: they are shown disabled.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(menus[0]->menu()->actions()[i]->isEnabled(), i == 0) << i;
    EXPECT_TRUE(menus[0]->menu()->actions()[0]->isCheckable());
    EXPECT_FALSE(menus[0]->menu()->actions()[0]->isChecked());

    // The slots in the order of the class's meta-object.
    const QMetaObject* meta = window->metaObject();
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Slot) names << meta->method(i).methodSignature();
    EXPECT_EQ(names, QStringList({"setPrecisionEdit()",
                                  "applyPrecision()",
                                  "setMaxValue()",
                                  "applyMaxInfluence()",
                                  "setAbsoluteMode(bool)",
                                  "tableCellSelected(QModelIndex)",
                                  "sliderChanged(int)",
                                  "sliderReleased()",
                                  "valueEditChanged()",
                                  "opacityEditChanged()",
                                  "opacitySliderChanged()",
                                  "floodEditChanged()",
                                  "floodSliderChanged()",
                                  "requiredWeightDifferenceEditChanged()",
                                  "requiredWeightDifferenceSliderChanged()",
                                  "smoothingIterationsEditChanged()",
                                  "smoothingIterationsSliderChanged()",
                                  "floodOperationBoxChanged(int)",
                                  "updateSliderValue(double,double,double)",
                                  "applyFlood()",
                                  "applySmoothSkinWeights()",
                                  "applySkinPaintSmooth()",
                                  "replaceValue()",
                                  "toggleFilter(bool)",
                                  "toggleHilight(bool)",
                                  "showContextMenu(QPoint)",
                                  "columnHeaderClicked(int)",
                                  "rowHeaderClicked(int)",
                                  "loadWeightData()",
                                  "lockSelected()",
                                  "unlockSelected()",
                                  "unlockAll()",
                                  "tableSelectionChanged(QItemSelection,QItemSelection)"}));
    EXPECT_EQ(meta->method(meta->methodCount() - 1).access(), QMetaMethod::Protected);
}

// A load with Filter on: the reset hides the all-zero column first and then
// reads the locks back, so a locked joint shows on a filtered table.
TEST_F(InfluenceSheetWindowTest, AResetSetsUpColumnsThenReadsLocks)
{
    show();
    grid("body", 1, 1, 3, {0.5, 0.5, 0, 0.5, 0.5, 0, 0.5, 0.5, 0, 0.5, 0.5, 0});
    ASSERT_TRUE(run("select -r body", false).ok);
    button("Load Component")->click();
    view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    button("Lock")->click();
    button("Filter")->click();
    EXPECT_TRUE(view->isColumnHidden(2));
    button("Load Component")->click();
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_TRUE(cellLocked(1, 0)) << "the locks are read back after the load";
    EXPECT_FALSE(cellLocked(1, 1));
}

struct PrecisionCase {
    const char* text;
    int digits;  // 0: refused
    int section;
};

TEST_F(InfluenceSheetWindowTest, PrecisionTexts)
{
    const PrecisionCase cases[] = {
        {"0.001", 3, 40}, {"0.0001", 4, 47},  {"0.01", 2, 40}, {"0.0011", 3, 40}, {".01", 2, 40},
        {"0.015", 2, 40}, {"0.00001", 5, 54}, {"1.01", 0, 0},  {"0.5", 0, 0},     {"", 0, 0},
    };
    show();
    loadBody(2, {0.33333, 0.66667, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    for (const PrecisionCase& c : cases) {
        SCOPED_TRACE(c.text);
        enter(precisionEdit, "0.001");
        ASSERT_EQ(cell(1, 0), "0.333");
        engine::clearMessages();
        enter(precisionEdit, c.text);
        if (c.digits == 0) {
            EXPECT_EQ(lastMessage(), kPrecisionFormat);
            EXPECT_EQ(cell(1, 0), "0.333");
            EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), 40);
        } else {
            EXPECT_TRUE(engine::messages().empty()) << lastMessage();
            const QString shown = cell(1, 0);
            EXPECT_EQ(shown.size() - shown.indexOf('.') - 1, c.digits) << shown.toStdString();
            EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), c.section);
            EXPECT_EQ(view->columnWidth(0), c.section) << "the columns take the default size last";
        }
    }
    EXPECT_EQ(body()[0], 0.33333) << "a precision change writes nothing";
}

// A change the table refuses (locks, nothing loaded) leaves the window's
// digits and its last action as they were.
TEST_F(InfluenceSheetWindowTest, ARefusedPrecisionLeavesTheWindowAlone)
{
    show();
    enter(precisionEdit, "0.01");
    EXPECT_EQ(lastMessage(), "There is no weight list data.");
    EXPECT_FALSE(undoKey()) << "nothing recorded";

    loadBody(2, {0.33333, 0.66667, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    enter(precisionEdit, "0.0001");
    EXPECT_EQ(cell(1, 0), "0.3333");
    // More places than a double can scale to: refused, nothing turns "nan".
    enter(precisionEdit, "0." + QString(400, '0') + "1");
    EXPECT_EQ(lastMessage(), "The precision value is not set up correctly.");
    EXPECT_EQ(cell(1, 0), "0.3333");
    EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), 47);
    select({{2, 0}});
    QMetaObject::invokeMethod(model, "lockCell");
    enter(precisionEdit, "0.01");
    EXPECT_EQ(lastMessage(), "There is locked joint or vertex, please unlock all and then set precision.");
    EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), 47);
    EXPECT_EQ(cell(1, 0), "0.3333");
    // Refused as well when the table has those places already: the change
    // to four places stays the step to undo.
    engine::clearMessages();
    enter(precisionEdit, "0.0001");
    EXPECT_EQ(lastMessage(), "There is locked joint or vertex, please unlock all and then set precision.");
    // Ctrl+Z still undoes the change to four places.
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(precisionEdit->text(), "0.001");
    EXPECT_EQ(cell(1, 0), "0.333");
    EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), 40);
}

TEST_F(InfluenceSheetWindowTest, PrecisionUndoAndRedo)
{
    show();
    loadBody(2, {0.33333, 0.66667, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    enter(precisionEdit, "0.001");
    EXPECT_EQ(view->columnWidth(0), 40);
    enter(precisionEdit, "0.0001");
    EXPECT_EQ(view->columnWidth(0), 47) << "the columns are resized to their texts, then to the default size";
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(view->columnWidth(0), 40);
    EXPECT_EQ(precisionEdit->text(), "0.001");
    EXPECT_EQ(cell(1, 0), "0.333");
    EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), 40);
    EXPECT_TRUE(redoKey());
    EXPECT_EQ(precisionEdit->text(), "0.0001");
    EXPECT_EQ(cell(1, 0), "0.3333");
    EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), 47);
    EXPECT_EQ(view->columnWidth(0), 47);

    // Five places come back as 1e-05, which Return then refuses.
    enter(precisionEdit, "0.00001");
    enter(precisionEdit, "0.001");
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(precisionEdit->text(), "1e-05");
    EXPECT_EQ(cell(1, 0), "0.33333");
    EXPECT_EQ(view->horizontalHeader()->defaultSectionSize(), 54);
    engine::clearMessages();
    QTest::keyClick(precisionEdit, Qt::Key_Return);
    EXPECT_EQ(lastMessage(), kPrecisionFormat);
    EXPECT_EQ(body()[0], 0.33333);
}

struct MaxCase {
    const char* text;
    bool taken;
};

TEST_F(InfluenceSheetWindowTest, MaximumTexts)
{
    const MaxCase cases[] = {{"0", false}, {"-2", false}, {"two", false}, {"", false}, {"25", true}, {"1", true}};
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    for (const MaxCase& c : cases) {
        SCOPED_TRACE(c.text);
        enter(maxEdit, "4");
        engine::clearMessages();
        enter(maxEdit, c.text);
        if (c.taken) {
            EXPECT_TRUE(engine::messages().empty()) << lastMessage();
        } else {
            EXPECT_EQ(lastMessage(), kMaxNumber);
        }
        EXPECT_EQ(rowTooMany(1), QString(c.text) == "1") << "two weights against the maximum";
    }
}

// Apply reads no text: a number typed without Return is not applied.
TEST_F(InfluenceSheetWindowTest, ApplyUsesTheMaximumOfTheLastReturn)
{
    show();
    loadBody(3, {0.5, 0.3, 0.2, 0.5, 0.3, 0.2, 0.5, 0.3, 0.2, 0.5, 0.3, 0.2});
    const std::vector<double> before = body();
    maxEdit->setText("2");
    window->findChild<QPushButton*>("ApplyInfluence")->click();
    EXPECT_EQ(body(), before);
    EXPECT_TRUE(engine::undoQueue().empty()) << "nothing over the maximum: nothing queued";

    QTest::keyClick(maxEdit, Qt::Key_Return);
    EXPECT_TRUE(rowTooMany(1));
    window->findChild<QPushButton*>("ApplyInfluence")->click();
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -numMax");
    const std::vector<double> pruned = body();
    EXPECT_EQ(pruned[2], 0.0);
    EXPECT_FALSE(rowTooMany(1));

    // The window's Ctrl+Z writes the table from before Apply back, Ctrl+Y
    // the pruned one; the host's queue keeps its entry.
    EXPECT_TRUE(undoKey());
    EXPECT_NEAR(body()[2], 0.2, 1e-12);
    EXPECT_EQ(cell(1, 2), "0.200");
    EXPECT_TRUE(redoKey());
    EXPECT_EQ(body()[2], 0.0);
    EXPECT_EQ(engine::undoQueue().size(), 1u);
}

TEST_F(InfluenceSheetWindowTest, MaximumUndoAndRedo)
{
    show();
    loadBody(3, {0.5, 0.3, 0.2, 0.5, 0.3, 0.2, 0.5, 0.3, 0.2, 0.5, 0.3, 0.2});
    enter(maxEdit, "2");
    EXPECT_TRUE(rowTooMany(1));
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(maxEdit->text(), "4");
    EXPECT_FALSE(rowTooMany(1));
    EXPECT_TRUE(redoKey());
    EXPECT_EQ(maxEdit->text(), "2");
    EXPECT_TRUE(rowTooMany(1));
    // Ctrl+Z twice runs the same step twice.
    EXPECT_TRUE(undoKey());
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(maxEdit->text(), "4");
    EXPECT_FALSE(rowTooMany(1));
}

TEST_F(InfluenceSheetWindowTest, RoundUndoWritesTheUnroundedWeights)
{
    show();
    loadBody(2, {0.33333, 0.66667, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    enter(precisionEdit, "0.01");
    window->findChild<QPushButton*>("RoundPrecision")->click();
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -round");
    EXPECT_NEAR(body()[0], 0.33, 1e-12);
    EXPECT_TRUE(undoKey());
    EXPECT_NEAR(body()[0], 0.33333, 1e-12);
    EXPECT_TRUE(redoKey());
    EXPECT_NEAR(body()[0], 0.33, 1e-12);

    // Round on a table loaded since the last change of precision: Ctrl+Z
    // puts back the weights from before the round all the same.
    grid("leg", 1, 1, 2, {0.12345, 0.87655, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    ASSERT_TRUE(run("select -r leg", false).ok);
    button("Load Component")->click();
    window->findChild<QPushButton*>("RoundPrecision")->click();
    EXPECT_NEAR(weights("legSkin", "legShape")[0], 0.12, 1e-12);
    EXPECT_TRUE(undoKey());
    EXPECT_NEAR(weights("legSkin", "legShape")[0], 0.12345, 1e-12);
}

TEST_F(InfluenceSheetWindowTest, LoadUndoAndRedo)
{
    show();
    grid("arm", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    loadBody(3, {0.5, 0.3, 0.2, 0.5, 0.3, 0.2, 0.5, 0.3, 0.2, 0.5, 0.3, 0.2});
    ASSERT_TRUE(run("select -r arm", false).ok);
    button("Load Component")->click();
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "armShape");
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "bodyShape");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "bodyJoint3");
    EXPECT_NEAR(body()[1], 0.3, 1e-12);
    EXPECT_TRUE(redoKey());
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "armShape");
    EXPECT_EQ(model->columnCount(), 2);
}

TEST_F(InfluenceSheetWindowTest, LockButtonsUndoAndRedo)
{
    struct LockCase {
        const char* button;
        bool wholeColumn;  // the first column selected, else nothing
        bool lockedAfter;
    };
    // Ctrl+Z after Lock unlocks the selection, after UnLock locks it, after
    // UnLock All locks again what it unlocked; Ctrl+Y repeats the button.
    const LockCase cases[] = {
        {"Lock", true, true}, {"UnLock", true, false}, {"Lock", true, true}, {"UnLock All", false, false}};
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.button);
        view->selectionModel()->clearSelection();
        if (c.wholeColumn)
            view->selectionModel()->select(model->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Columns);
        button(c.button)->click();
        EXPECT_EQ(cellLocked(1, 0), c.lockedAfter);
        EXPECT_TRUE(undoKey());
        EXPECT_EQ(cellLocked(1, 0), !c.lockedAfter);
        EXPECT_TRUE(redoKey());
        EXPECT_EQ(cellLocked(1, 0), c.lockedAfter);
    }
}

// Ctrl+Z and Ctrl+Y after Filter or Highlight put back the state the
// button has: nothing changes.
TEST_F(InfluenceSheetWindowTest, FilterAndHighlightKeysChangeNothing)
{
    show();
    loadBody(3, {0.5, 0.5, 0, 0.5, 0.5, 0, 0.5, 0.5, 0, 0.5, 0.5, 0});
    for (const char* text : {"Filter", "Highlight"}) {
        SCOPED_TRACE(text);
        QPushButton* b = button(text);
        b->click();
        ASSERT_TRUE(b->isChecked());
        EXPECT_TRUE(undoKey());
        EXPECT_TRUE(b->isChecked());
        EXPECT_TRUE(redoKey());
        EXPECT_TRUE(b->isChecked());
    }
    EXPECT_TRUE(view->isColumnHidden(2));
    button("Filter")->click();
    EXPECT_FALSE(view->isColumnHidden(2));
    EXPECT_TRUE(undoKey());
    EXPECT_FALSE(view->isColumnHidden(2));
    EXPECT_FALSE(button("Filter")->isChecked());
}

// Typed keys on the focused table open the cell editor; the key itself is
// swallowed.
TEST_F(InfluenceSheetWindowTest, TypedKeysOpenEditors)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    ASSERT_EQ(QApplication::focusWidget(), view);

    // The key that opens the editor is its first character, in place of
    // the shown text; the keypad Enter opens it on the shown text.
    struct KeyCase {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool consumed;
        const char* editor;
    };
    const KeyCase cases[] = {
        {Qt::Key_5, Qt::NoModifier, "5", true, "5"},
        {Qt::Key_Plus, Qt::NoModifier, "+", true, "+"},
        {Qt::Key_Equal, Qt::NoModifier, "=", true, "="},
        {Qt::Key_Period, Qt::NoModifier, ".", true, "."},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", true, "0.500"},
        {Qt::Key_5, Qt::ControlModifier, "", true, "0.500"},
        {Qt::Key_Return, Qt::NoModifier, "\r", false, ""},
        {Qt::Key_A, Qt::NoModifier, "a", false, ""},
        {Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier, "", false, ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        select({{1, 0}});
        EXPECT_EQ(filterKey(view, c.key, c.modifiers, c.text), c.consumed);
        EXPECT_EQ(editorOpen(1, 0), c.consumed);
        if (QWidget* editor = view->indexWidget(model->index(1, 0))) {
            EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), c.editor);
            qobject_cast<QLineEdit*>(editor)->setText("0.500");
        }
        view->setFocus();  // closes the editor on the shown text
        QApplication::processEvents();
    }
    for (const engine::JournalEntry& e : engine::journal())
        EXPECT_NE(e.text, "influenceSheetCmd -setData") << "an editor left on the shown text writes nothing";
    EXPECT_EQ(body()[0], 0.5);

    // What a person types after the opening key follows it: ".3" is 0.3
    // and "25" is 25, refused as no weight.
    struct Typed {
        const char* keys;
        double written;
    };
    for (const Typed& t : {Typed{".3", 0.3}, Typed{"25", 0.3}, Typed{"1", 1.0}}) {
        SCOPED_TRACE(t.keys);
        select({{1, 0}});
        QTest::keyClick(view, t.keys[0]);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, t.keys + 1);
        EXPECT_EQ(editor->text(), t.keys);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_NEAR(body()[0], t.written, 1e-12);
    }
    EXPECT_EQ(lastMessage(), "The value entered has to be between 0.0 and 1.0.");

    // Nothing selected: the key is swallowed, no editor opens.
    view->selectionModel()->clearSelection();
    EXPECT_TRUE(filterKey(view, Qt::Key_5));
    EXPECT_FALSE(editorOpen(1, 0));
    // Focus elsewhere: the key is left to the widget.
    maxEdit->setFocus();
    select({{1, 0}});
    EXPECT_FALSE(filterKey(view, Qt::Key_5));
    EXPECT_FALSE(filterKey(maxEdit, Qt::Key_5));
}

// Two cells selected: one editor opens (Qt refuses the second while the
// first is open), and its commit writes every selected cell.
TEST_F(InfluenceSheetWindowTest, OneEditorWritesEverySelectedCell)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    select({{1, 0}, {2, 0}});
    EXPECT_TRUE(filterKey(view, Qt::Key_5));
    EXPECT_EQ(std::count(qtWarnings().begin(), qtWarnings().end(), "edit: editing failed"), 0);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "0.500");
    editor->setText("0.25");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the commit is queued
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -setData");
    EXPECT_EQ(body()[0], 0.25);
    EXPECT_EQ(body()[2], 0.25);
    EXPECT_EQ(body()[4], 0.5);
    EXPECT_EQ(std::count(qtWarnings().begin(), qtWarnings().end(), "edit: editing failed"), 0);
}

// A value typed into the editor reaches every selected cell, the value the
// current cell shows included; an editor left as it opened writes nothing.
TEST_F(InfluenceSheetWindowTest, ATypedValueReachesEverySelectedCellWhateverTheCellShows)
{
    show();
    // vtx[0] and vtx[1] under the second joint show 0.353 and 0.543.
    const std::vector<double> before{0.647, 0.353, 0.457, 0.543, 0.5, 0.5, 0.5, 0.5};
    loadBody(2, before);
    ASSERT_EQ(cell(1, 1), "0.353");
    ASSERT_EQ(cell(2, 1), "0.543");
    struct Case {
        const char* what;
        Qt::Key openKey;    // the key that opens the editor on the current cell
        const char* typed;  // typed after it, over the whole text when the key opened it on the shown text
        double written;     // -1: nothing written
    };
    const Case cases[] = {
        {"the value vtx[1] shows", Qt::Key_0, ".543", 0.543},
        {"the value vtx[0] shows", Qt::Key_0, ".353", 0.353},
        {"another value", Qt::Key_0, ".4", 0.4},
        {"the shown value typed again over it", Qt::Key_Enter, "0.543", 0.543},
        {"the editor left as it opened", Qt::Key_Enter, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t journalBefore = engine::journal().size();
        select({{1, 1}, {2, 1}});
        view->selectionModel()->setCurrentIndex(model->index(2, 1), QItemSelectionModel::NoUpdate);
        view->setFocus();
        QTest::keyClick(view, c.openKey, c.openKey == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor, view->indexWidget(model->index(2, 1)));
        if (c.openKey == Qt::Key_Enter && *c.typed) editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the commit is queued
        bool ran = false;
        for (size_t i = journalBefore; i < engine::journal().size(); ++i)
            ran = ran || engine::journal()[i].text == "influenceSheetCmd -setData";
        if (c.written < 0) {
            EXPECT_FALSE(ran);
            EXPECT_EQ(body(), before);
            continue;
        }
        ASSERT_TRUE(ran);
        const std::vector<double> w = body();
        EXPECT_NEAR(w[1], c.written, 1e-12) << "vtx[0]";
        EXPECT_NEAR(w[3], c.written, 1e-12) << "vtx[1]";
        EXPECT_EQ(cell(1, 1).toDouble(), c.written);
        EXPECT_EQ(cell(2, 1).toDouble(), c.written);
        ASSERT_TRUE(run("undo").ok) << lastMessage();
        EXPECT_EQ(body(), before);
    }
}

TEST_F(InfluenceSheetWindowTest, HistoryKeysAreControlZAndYOnly)
{
    show();
    // Nothing done yet: Ctrl+Z is left to the line edit, which undoes the
    // typing itself.
    maxEdit->setFocus();
    QTest::keyClicks(maxEdit, "7");
    ASSERT_EQ(maxEdit->text(), "47");
    EXPECT_FALSE(filterKey(maxEdit, Qt::Key_Z, Qt::ControlModifier));
    QTest::keyClick(maxEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(maxEdit->text(), "4");
    EXPECT_FALSE(filterKey(maxEdit, Qt::Key_Y, Qt::ControlModifier));

    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    EXPECT_FALSE(filterKey(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(filterKey(view, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_TRUE(filterKey(view, Qt::Key_Z, Qt::ControlModifier));
}

// Ctrl+Z and Ctrl+Y, pressed as a user presses them, work wherever the
// focus is in the window: on the control that was just clicked or dragged
// (a button, the value slider, the operation box, a radio button) and on
// the window itself.
TEST_F(InfluenceSheetWindowTest, HistoryKeysWorkWhereverTheFocusIs)
{
    show();
    loadBody(2, {0.33333, 0.66667, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    auto keys = [](QWidget* focus, Qt::Key key) {
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, key, Qt::ControlModifier);
    };
    auto* round = named<QPushButton>("RoundPrecision");
    round->click();
    ASSERT_NEAR(body()[0], 0.333, 1e-12);
    keys(round, Qt::Key_Z);
    EXPECT_NEAR(body()[0], 0.33333, 1e-12) << "Round undone";
    keys(round, Qt::Key_Y);
    EXPECT_NEAR(body()[0], 0.333, 1e-12) << "Round redone";

    auto* slider = named<QSlider>("valueSlider");
    radio("absolute")->click();
    keys(radio("absolute"), Qt::Key_Z);
    EXPECT_EQ(slider->minimum(), -1000) << "the mode put back";
    keys(radio("absolute"), Qt::Key_Z);
    ASSERT_EQ(slider->minimum(), 0);
    clickCell(1, 0);
    release(slider, 800);
    ASSERT_NEAR(body()[0], 0.8, 1e-12);
    keys(slider, Qt::Key_Z);
    EXPECT_NEAR(body()[0], 0.333, 1e-12) << "the slider's write undone";

    view->selectionModel()->select(model->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    button("Lock")->click();
    ASSERT_TRUE(cellLocked(1, 0));
    keys(button("Lock"), Qt::Key_Z);
    EXPECT_FALSE(cellLocked(1, 0)) << "Lock undone";

    auto* operation = named<QComboBox>("floodOperationBox");
    operation->setCurrentIndex(2);
    enter(named<QLineEdit>("floodEdit"), "0.5");
    named<QPushButton>("Apply")->click();
    ASSERT_NEAR(body()[0], 0.5, 1e-12);
    keys(operation, Qt::Key_Z);
    EXPECT_NEAR(body()[0], 0.333, 1e-12) << "Apply undone from the operation box";
    EXPECT_EQ(operation->currentIndex(), 2) << "the key is no search in the box";
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_NEAR(body()[0], 0.5, 1e-12) << "Apply redone from the window";
}

TEST_F(InfluenceSheetWindowTest, ContextMenuLocksAndUnlocksCells)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    select({{2, 1}});
    const auto menu = [&]() -> QMenu* {
        QMetaObject::invokeMethod(window, "showContextMenu", Q_ARG(QPoint, QPoint(10, 10)));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) return m;
        return nullptr;
    };
    QPointer<QMenu> first = menu();
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(first->actions().size(), 2);
    EXPECT_EQ(first->actions()[0]->text(), "Lock");
    EXPECT_EQ(first->actions()[1]->text(), "Unlock");
    first->actions()[0]->trigger();
    EXPECT_TRUE(cellLocked(2, 1));

    QPointer<QAction> oldUnlock = first->actions()[1];
    QPointer<QMenu> second = menu();
    EXPECT_TRUE(first.isNull()) << "a new request replaces the menu and its actions";
    EXPECT_TRUE(oldUnlock.isNull());
    ASSERT_FALSE(second.isNull());
    second->actions()[1]->trigger();
    EXPECT_FALSE(cellLocked(2, 1));
}

// The header paints its sections turned: a long joint name makes the
// header taller, not the column wider.
TEST_F(InfluenceSheetWindowTest, LongJointNamesMakeTheHeaderTaller)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    const int shortHeight = view->horizontalHeader()->sizeHint().height();
    grid("aGridWithAVeryLongNameIndeed", 1, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    ASSERT_TRUE(run("select -r aGridWithAVeryLongNameIndeed", false).ok);
    button("Load Component")->click();
    const int longHeight = view->horizontalHeader()->sizeHint().height();
    EXPECT_GT(longHeight, shortHeight + 50);
    EXPECT_EQ(view->columnWidth(0), 40);
    QImage image(window->size(), QImage::Format_ARGB32);
    window->render(&image);  // paints the turned sections
    EXPECT_FALSE(image.isNull());
}

// A reload by the selection (Auto Update) or a scene opening leaves the
// window's last step pointing at another table: Ctrl+Z writes nothing.
TEST_F(InfluenceSheetWindowTest, UndoAfterAReloadWritesNothing)
{
    for (bool sceneOpened : {false, true}) {
        SCOPED_TRACE(sceneOpened);
        show();
        loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
        enter(maxEdit, "1");
        window->findChild<QPushButton*>("ApplyInfluence")->click();
        const std::vector<double> after = body();
        ASSERT_EQ(after[0], 0.0);
        if (sceneOpened) {
            engine::newScene();
        } else {
            QAction* autoUpdate = window->menuBar()->actions()[0]->menu()->actions()[0];
            autoUpdate->trigger();
            ASSERT_TRUE(run("select -r body", false).ok);
            EXPECT_EQ(model->rowCount(), 5) << "the selection reloaded the table";
            autoUpdate->trigger();
        }
        engine::clearMessages();
        undoKey();
        EXPECT_EQ(lastMessage(), "The table was reloaded since this step; nothing was changed.");
        if (!sceneOpened) {
            EXPECT_EQ(body(), after);
        }
        tester.reset();
        ASSERT_TRUE(run("unloadPlugin influenceSheet", false).ok);
        ASSERT_TRUE(run("loadPlugin influenceSheet", false).ok);
        engine::resetSession();
    }
}

// The mode box: Ctrl+Z sets the mode back to the one before the last switch
// (the radio buttons stay as they are); Ctrl+Z again switches once more.
TEST_F(InfluenceSheetWindowTest, ModeBoxUndo)
{
    show();
    auto* slider = named<QSlider>("valueSlider");
    radio("absolute")->click();
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(slider->minimum(), -1000);
    EXPECT_EQ(slider->maximum(), 1000);
    EXPECT_TRUE(radio("absolute")->isChecked());
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_TRUE(redoKey());
    EXPECT_EQ(slider->minimum(), -1000);
}

// The value edit and the value slider: Ctrl+Z puts the row and the weights
// back, Ctrl+Y writes the edit again.
TEST_F(InfluenceSheetWindowTest, ValueRowUndoAndRedo)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    auto* edit = named<QLineEdit>("valueEdit");
    auto* slider = named<QSlider>("valueSlider");
    radio("absolute")->click();
    clickCell(1, 0);
    ASSERT_EQ(edit->text(), "0.500");
    enter(edit, "0.25");
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -dragSlider");
    ASSERT_EQ(body()[0], 0.25);
    EXPECT_EQ(slider->value(), 250);

    EXPECT_TRUE(undoKey());
    EXPECT_EQ(edit->text(), "0.500");
    EXPECT_EQ(slider->value(), 500);
    EXPECT_NEAR(body()[0], 0.5, 1e-12);
    EXPECT_EQ(cell(1, 0), "0.500");
    EXPECT_TRUE(redoKey());
    EXPECT_EQ(edit->text(), "0.250");
    EXPECT_EQ(slider->value(), 250);
    EXPECT_NEAR(body()[0], 0.25, 1e-12);

    // The slider's release is undone the same way.
    release(slider, 800);
    ASSERT_NEAR(body()[0], 0.8, 1e-12);
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(slider->value(), 250);
    EXPECT_NEAR(body()[0], 0.25, 1e-12);
    EXPECT_EQ(engine::undoQueue().size(), 2u) << "the window's keys queue nothing";
}

struct FloodRowCase {
    const char* name;  // object name without "Edit" / "Slider"
    const char* typed;
    int typedPosition;
    const char* before;  // the edit after Ctrl+Z
    int beforePosition;
    const char* redone;  // the edit after Ctrl+Y
};

TEST_F(InfluenceSheetWindowTest, FloodRowsUndoAndRedo)
{
    const FloodRowCase cases[] = {
        {"opacity", "0.25", 2500, "1.000", 10000, "0.250"},
        {"flood", "0.5", 5000, "1.000", 10000, "0.500"},
        {"requiredWeightDifference", "0.0015", 1, "0.000", 0, "0.001"},
        {"smoothingIterations", "007", 7, "5", 5, "7"},
    };
    show();
    named<QComboBox>("floodOperationBox")->setCurrentIndex(2);
    for (const FloodRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* edit = named<QLineEdit>((std::string(c.name) + "Edit").c_str());
        auto* slider = named<QSlider>((std::string(c.name) + "Slider").c_str());
        const bool enabled = edit->isEnabled();
        if (!enabled) named<QComboBox>("floodOperationBox")->setCurrentIndex(0);
        enter(edit, c.typed);
        EXPECT_EQ(slider->value(), c.typedPosition);
        EXPECT_TRUE(undoKey());
        EXPECT_EQ(edit->text(), c.before);
        EXPECT_EQ(slider->value(), c.beforePosition);
        EXPECT_TRUE(redoKey());
        EXPECT_EQ(edit->text(), c.redone);
        EXPECT_EQ(slider->value(), c.typedPosition);
        // Ctrl+Y made the edit the last action again.
        EXPECT_TRUE(undoKey());
        EXPECT_EQ(slider->value(), c.beforePosition);
        if (!enabled) named<QComboBox>("floodOperationBox")->setCurrentIndex(2);
    }
    // A released slider: its row goes back to the edit's value.
    auto* floodSlider = named<QSlider>("floodSlider");
    release(floodSlider, 3333);
    EXPECT_EQ(named<QLineEdit>("floodEdit")->text(), "0.333");
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(named<QLineEdit>("floodEdit")->text(), "1.000");
    EXPECT_EQ(floodSlider->value(), 10000);
}

TEST_F(InfluenceSheetWindowTest, FloodApplyAndCellClickUndo)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    named<QComboBox>("floodOperationBox")->setCurrentIndex(2);
    enter(named<QLineEdit>("floodEdit"), "0.8");
    enter(named<QLineEdit>("opacityEdit"), "0.5");
    view->selectionModel()->select(model->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    named<QPushButton>("Apply")->click();
    EXPECT_EQ(lastJournal(), "influenceSheetCmd -replace");
    ASSERT_NEAR(body()[0], 0.4, 1e-12);
    EXPECT_TRUE(undoKey());
    EXPECT_NEAR(body()[0], 0.5, 1e-12);
    EXPECT_TRUE(redoKey());
    EXPECT_NEAR(body()[0], 0.4, 1e-12);

    // A clicked cell makes the table the last action: a typed value is
    // undone by Ctrl+Z.
    clickCell(2, 0);
    ASSERT_TRUE(filterKey(view, Qt::Key_5));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText("0.3");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NEAR(body()[2], 0.3, 1e-12);
    EXPECT_TRUE(undoKey());
    EXPECT_NEAR(body()[2], 0.4, 1e-12);
    EXPECT_EQ(cell(2, 0), "0.400");
    EXPECT_TRUE(redoKey());
    EXPECT_NEAR(body()[2], 0.3, 1e-12);
}

// A left press on the window clears the table's selection and the value
// row, leaves the host's selection and the last action; other buttons do
// nothing.
TEST_F(InfluenceSheetWindowTest, PressesOnTheWindow)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    auto* edit = named<QLineEdit>("valueEdit");
    auto* slider = named<QSlider>("valueSlider");
    radio("absolute")->click();
    clickCell(1, 0);
    ASSERT_EQ(slider->value(), 500);
    const std::string hostSelection = value("ls -sl").toString();
    const QPoint margin(5, window->height() - 5);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(window, b, Qt::NoModifier, margin);
        QTest::mouseRelease(window, b, Qt::NoModifier, margin);
        EXPECT_TRUE(view->selectionModel()->hasSelection());
        EXPECT_EQ(slider->value(), 500);
    }
    engine::clearJournal();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, margin);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, margin);
    ASSERT_EQ(engine::journal().size(), 1u);
    EXPECT_EQ(engine::journal()[0].text, "refresh");
    EXPECT_FALSE(engine::journal()[0].undo);
    EXPECT_FALSE(view->selectionModel()->hasSelection());
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(value("ls -sl").toString(), hostSelection);
    EXPECT_TRUE(undoKey()) << "the clicked table stays the last action";
}

// The window in the host's interface font shows every text whole: every
// label, button, edit, box entry and header, and the cells at three, four
// and five decimal places at the widths the columns get for them.
TEST_F(InfluenceSheetWindowTest, EveryTextFitsItsWidget)
{
    show();
    grid("forearm", 1, 1, 3, {0.944, 0.05, 0.006, 0.2, 0.3, 0.5, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0});
    ASSERT_TRUE(run("select -r forearm", false).ok);
    button("Load Component")->click();
    QApplication::processEvents();
    for (const char* places : {"0.001", "0.0001", "0.00001"}) {
        SCOPED_TRACE(places);
        enter(precisionEdit, places);
        QApplication::processEvents();
        const int digits = static_cast<int>(std::strlen(places)) - 2;
        ASSERT_EQ(cell(1, 0).size(), digits + 2);
        for (const std::string& text : cutTexts(window, view, digits)) ADD_FAILURE() << text;
    }
}

// The table's picture as the platform draws it: a cell's text has the ink
// of the whole number, not of an elided one.
TEST_F(InfluenceSheetWindowTest, AScreenshotShowsACellWhole)
{
    show();
    grid("forearm", 1, 1, 3, {0.944, 0.05, 0.006, 0.2, 0.3, 0.5, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0});
    ASSERT_TRUE(run("select -r forearm", false).ok);
    button("Load Component")->click();
    view->selectionModel()->clear();
    QApplication::processEvents();
    ASSERT_EQ(cell(1, 0), "0.944");
    const QColor background = model->data(model->index(1, 0), Qt::BackgroundRole).value<QColor>();
    ASSERT_EQ(background, QColor(Qt::darkCyan));
    QRect rect = view->visualRect(model->index(1, 0));
    rect.adjust(1, 1, -2, -2);  // inside the grid lines
    const QImage shot = view->viewport()->grab(rect).toImage();
    ASSERT_FALSE(shot.isNull());

    QImage whole(shot.size(), QImage::Format_ARGB32);
    whole.fill(background);
    QPainter painter(&whole);
    painter.setFont(view->font());
    painter.setPen(view->palette().color(QPalette::Text));
    painter.drawText(whole.rect(), Qt::AlignCenter, "0.944");
    painter.end();

    const auto [shotWidth, shotInk] = inkOf(inkColumns(shot, background));
    const auto [wholeWidth, wholeInk] = inkOf(inkColumns(whole, background));
    EXPECT_NEAR(shotWidth, wholeWidth, 1) << "the cell's text is as wide as 0.944";
    EXPECT_NEAR(shotInk, wholeInk, wholeInk / 8) << "and has its ink";
}

// Unloading with the window shown deletes it with its host callbacks and
// leaves the host's selection; loading again gives a working window.
TEST_F(InfluenceSheetWindowTest, UnloadDeletesTheWindow)
{
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    QPointer<QMainWindow> shown = window;
    tester.reset();
    ASSERT_TRUE(run("unloadPlugin influenceSheet", false).ok);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(value("ls -sl").toString(), value("ls body").toString());
    ASSERT_TRUE(run("select -r bodyShape.vtx[0]", false).ok);  // no callback of the window runs
    ASSERT_TRUE(run("loadPlugin influenceSheet", false).ok);
    show();
    loadBody(2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    EXPECT_EQ(model->rowCount(), 5);
}

}  // namespace
}  // namespace hevra::testing
