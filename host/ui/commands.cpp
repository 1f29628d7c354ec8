// Built-in commands of the Qt host: writing a window into an image file and
// driving windows from scripts as a user would.
//
//   quit (or exit)
//   grabWindow TITLE -file PATH
//   driveWindow TITLE [-name OBJECTNAME | -text TEXT | -class CLASS [-index N]] ACTION
//
// ACTION is one of -click, -setText TEXT (typed, then Return), -slider N
// (moved there, then released), -pick ENTRY (a combo box entry by its text),
// -cells "R C R C ..." / -rows "R ..." / -columns "C ..." (clicked in an
// item view or its headers, the first alone, the others with Ctrl),
// -fitColumns "C ..." (a double click on the divider at the right of each
// column's header, which fits the column to its texts), -keys
// SEQUENCE ("Ctrl+Z"), -type TEXT, -action TEXT (a menu action by its text),
// or a query: -q with -exists, -text, -value, -checked, -visible or
// -geometry (the widget's rectangle on the screen: x y width height).
// Everything a driving command delivers runs as from the event loop, outside
// any command: texts run with undo on are queued as a user's are. Each
// action is a row of kActions (its flag, the check of its arguments before
// anything is delivered, the delivery), each query a row of kQueries.
#include "ui/QtHost.h"

#include "commands/Builtins.h"
#include "geometry/Image.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>
#include <QtTest/QTest>

#include <sstream>

namespace hevra::ui {

namespace {

using commands::Flags;
using commands::Invocation;

bool findWindow(Invocation& c, const std::string& title, QWidget*& window)
{
    ensureApplication();
    std::vector<QWidget*> found = windowsTitled(title);
    if (found.empty()) return c.fail("No window is titled \"" + title + "\".");
    window = found.front();
    return true;
}

QString plainText(QString t)
{
    return t.remove('&');
}

QString widgetText(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return plainText(b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return plainText(g->title());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
    if (auto* b = qobject_cast<QComboBox*>(w)) return b->currentText();
    return w->windowTitle();
}

// The widget the selector flags name, or null with the command failed.
QWidget* findWidget(Invocation& c, QWidget* window, const Flags& f)
{
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    if (f.has("name")) {
        QString name = QString::fromStdString(f.text("name"));
        if (window->objectName() == name) return window;
        for (QWidget* w : all)
            if (w->objectName() == name) return w;
        c.fail("No widget named \"" + f.text("name") + "\" in the window.");
        return nullptr;
    }
    if (f.has("text")) {
        QString text = QString::fromStdString(f.text("text"));
        for (QWidget* w : all) {
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) continue;
            if (widgetText(w) == text) return w;
        }
        c.fail("No widget shows \"" + f.text("text") + "\" in the window.");
        return nullptr;
    }
    if (f.has("class")) {
        int index = 0;
        if (f.has("index") && !commands::toInt(c, f.value("index"), "The -index value", index)) return nullptr;
        std::string cls = f.text("class");
        int seen = 0;
        for (QWidget* w : all)
            if (w->inherits(cls.c_str()) && seen++ == index) return w;
        c.fail("The window has no " + cls + " number " + std::to_string(index) + ".");
        return nullptr;
    }
    return window;
}

bool readInts(Invocation& c, const lang::Value& v, const std::string& what, std::vector<int>& out)
{
    std::vector<std::string> words;
    if (v.isArray()) {
        words = v.toStringArray();
    } else {
        std::istringstream in(v.toString());
        std::string w;
        while (in >> w) words.push_back(w);
    }
    for (const std::string& w : words) {
        int i;
        if (!commands::toInt(c, lang::Value(w), what, i)) return false;
        out.push_back(i);
    }
    if (out.empty()) return c.fail(what + " needs at least one number.");
    return true;
}

QAbstractItemView* itemView(QWidget* w, QWidget* window)
{
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) return v;
    return window->findChild<QAbstractItemView*>();
}

void clickIndex(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers mods)
{
    view->scrollTo(index);
    QRect r = view->visualRect(index);
    if (view->isVisible() && r.isValid() && view->viewport()->rect().contains(r.center())) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, r.center());
        return;
    }
    auto flags = mods & Qt::ControlModifier ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    view->selectionModel()->setCurrentIndex(index, flags);
    QMetaObject::invokeMethod(view, "clicked", Q_ARG(QModelIndex, index));
}

void clickSection(QTableView* view, Qt::Orientation orientation, int section, Qt::KeyboardModifiers mods)
{
    QHeaderView* header = orientation == Qt::Vertical ? view->verticalHeader() : view->horizontalHeader();
    QModelIndex index =
        orientation == Qt::Vertical ? view->model()->index(section, 0) : view->model()->index(0, section);
    if (index.isValid()) view->scrollTo(index);
    int pos = header->sectionViewportPosition(section);
    int size = header->sectionSize(section);
    QRect area = header->viewport()->rect();
    QPoint at = orientation == Qt::Vertical ? QPoint(area.width() / 2, pos + size / 2)
                                            : QPoint(pos + size / 2, area.height() / 2);
    if (header->isVisible() && size > 0 && area.contains(at)) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
        return;
    }
    QItemSelectionModel* sm = view->selectionModel();
    auto flags = (mods & Qt::ControlModifier ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                 (orientation == Qt::Vertical ? QItemSelectionModel::Rows : QItemSelectionModel::Columns);
    sm->setCurrentIndex(index, flags);
    QMetaObject::invokeMethod(header, "sectionClicked", Q_ARG(int, section));
}

// A double click on the divider at the right edge of a column's header
// section: the table view fits the column to its texts.
void fitColumn(QTableView* view, int column)
{
    QHeaderView* header = view->horizontalHeader();
    int size = header->sectionSize(column);
    QPoint at(header->sectionViewportPosition(column) + size - 1, header->viewport()->height() / 2);
    if (header->isVisible() && size > 0 && header->viewport()->rect().contains(at)) {
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return;
    }
    QMetaObject::invokeMethod(header, "sectionHandleDoubleClicked", Q_ARG(int, column));
}

bool sendKeys(Invocation& c, QWidget* target, const std::string& sequence)
{
    QKeySequence keys = QKeySequence::fromString(QString::fromStdString(sequence), QKeySequence::PortableText);
    if (keys.isEmpty()) return c.fail("\"" + sequence + "\" is no key sequence.");
    for (int i = 0; i < keys.count(); ++i) {
        int k = keys[static_cast<uint>(i)];
        auto mods = Qt::KeyboardModifiers(k & Qt::KeyboardModifierMask);
        auto key = Qt::Key(k & ~Qt::KeyboardModifierMask);
        QTest::keyClick(target, key, mods);
    }
    return true;
}

const engine::CommandSyntax kGrabWindow{"writes a window, as it is drawn, into an image file; gives the path",
                                        "TITLE -file PATH",
                                        {
                                            {"f", "file", "path", "the picture to write: .png, .jpg or .tif"},
                                        }};

bool grabWindow(Invocation& c)
{
    Flags f;
    if (!commands::readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one window by its title.");
    if (!f.has("file")) return c.fail("Give the image file with -file PATH.");
    QWidget* window = nullptr;
    if (!findWindow(c, f.objects[0].toString(), window)) return false;
    processEvents();
    QImage grabbed = window->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    if (grabbed.isNull() || grabbed.width() == 0 || grabbed.height() == 0)
        return c.fail("The window \"" + f.objects[0].toString() + "\" has no size to grab.");
    geometry::Image image(grabbed.width(), grabbed.height(), 4);
    for (int y = 0; y < grabbed.height(); ++y)
        std::copy_n(grabbed.constScanLine(y), grabbed.width() * 4, image.bytes() + size_t(y) * grabbed.width() * 4);
    std::string error;
    if (!image.write(f.text("file"), "", &error)) return c.fail(error);
    c.result = lang::Value(f.text("file"));
    return true;
}

// What driveWindow's action works on: found and checked before anything is
// delivered.
struct Target {
    const char* action = nullptr;  // the action's flag (long name)
    QWidget* window = nullptr;
    QWidget* widget = nullptr;  // for the table actions: the item view
    int number = 0;             // -slider's position, -pick's entry
    std::vector<int> list;      // -cells, -rows, -columns, -fitColumns
};

// One action of driveWindow: its flag (long name), the check of its
// arguments and widget (which fails the command and delivers nothing), and
// the delivery, run as from the event loop.
struct Action {
    const char* flag;
    bool (*check)(Invocation& c, const Flags& f, Target& t);
    void (*deliver)(Invocation& c, const Flags& f, Target& t);
};

template <class Widget>
bool widgetIs(Invocation& c, Target& t, const char* refusal)
{
    return qobject_cast<Widget*>(t.widget) ? true : c.fail(refusal);
}

bool checkSlider(Invocation& c, const Flags& f, Target& t)
{
    if (!commands::toInt(c, f.value("slider"), "The -slider value", t.number)) return false;
    return widgetIs<QAbstractSlider>(c, t, "The widget is no slider.");
}

bool checkPick(Invocation& c, const Flags& f, Target& t)
{
    auto* box = qobject_cast<QComboBox*>(t.widget);
    if (!box) return c.fail("The widget is no combo box.");
    t.number = box->findText(QString::fromStdString(f.text("pick")));
    if (t.number < 0) return c.fail("The combo box has no entry \"" + f.text("pick") + "\".");
    return true;
}

// -cells, -rows, -columns and -fitColumns: numbers inside the window's table.
bool checkTable(Invocation& c, const Flags& f, Target& t)
{
    const std::string action = t.action;
    if (!readInts(c, f.value(action), "The -" + action + " value", t.list)) return false;
    QAbstractItemView* view = itemView(t.widget, t.window);
    if (!view || !view->model()) return c.fail("The window has no table.");
    if (action == "cells" && t.list.size() % 2) return c.fail("-cells takes pairs of row and column.");
    if (action != "cells" && !qobject_cast<QTableView*>(view)) return c.fail("The view has no headers.");
    QAbstractItemModel* m = view->model();
    for (size_t i = 0; i < t.list.size(); ++i) {
        bool row = action == "rows" || (action == "cells" && i % 2 == 0);
        int limit = row ? m->rowCount() : m->columnCount();
        if (t.list[i] < 0 || t.list[i] >= limit)
            return c.fail(std::string(row ? "Row " : "Column ") + std::to_string(t.list[i]) + " is outside the table.");
    }
    t.widget = view;
    return true;
}

QAction* menuAction(QWidget* window, const std::string& text)
{
    for (QAction* a : window->findChildren<QAction*>())
        if (plainText(a->text()).toStdString() == text) return a;
    return nullptr;
}

bool checkMenuAction(Invocation& c, const Flags& f, Target& t)
{
    return menuAction(t.window, f.text("action")) ? true
                                                  : c.fail("The window has no action \"" + f.text("action") + "\".");
}

bool checkKeys(Invocation& c, const Flags& f, Target&)
{
    if (QKeySequence::fromString(QString::fromStdString(f.text("keys")), QKeySequence::PortableText).isEmpty())
        return c.fail("\"" + f.text("keys") + "\" is no key sequence.");
    return true;
}

bool anyWidget(Invocation&, const Flags&, Target&)
{
    return true;
}

// Keys go to the widget named, or to the window's focus widget when only
// the window is.
QWidget* keyTarget(const Target& t)
{
    return t.widget == t.window && t.window->focusWidget() ? t.window->focusWidget() : t.widget;
}

// -rows and -columns: the first header section clicked alone, the others
// with Ctrl.
void clickSections(const Target& t, Qt::Orientation orientation)
{
    auto* view = qobject_cast<QTableView*>(t.widget);
    view->setFocus();
    for (size_t i = 0; i < t.list.size(); ++i)
        clickSection(view, orientation, t.list[i], i ? Qt::ControlModifier : Qt::NoModifier);
}

// In the order a second action given is reported in.
const Action kActions[] = {
    {"click",
     [](Invocation& c, const Flags&, Target& t) {
         return widgetIs<QAbstractButton>(c, t, "The widget is no button to click.");
     },
     [](Invocation&, const Flags&, Target& t) { qobject_cast<QAbstractButton*>(t.widget)->click(); }},
    {"setText",
     [](Invocation& c, const Flags&, Target& t) { return widgetIs<QLineEdit>(c, t, "The widget is no line edit."); },
     [](Invocation&, const Flags& f, Target& t) {
         auto* edit = qobject_cast<QLineEdit*>(t.widget);
         edit->setFocus();
         edit->setText(QString::fromStdString(f.text("setText")));
         QTest::keyClick(edit, Qt::Key_Return);
     }},
    {"slider", checkSlider,
     [](Invocation&, const Flags&, Target& t) {
         auto* s = qobject_cast<QAbstractSlider*>(t.widget);
         s->setSliderDown(true);
         s->setSliderPosition(t.number);
         s->setSliderDown(false);
     }},
    {"pick", checkPick,
     [](Invocation&, const Flags&, Target& t) {
         auto* box = qobject_cast<QComboBox*>(t.widget);
         box->setCurrentIndex(t.number);
         QMetaObject::invokeMethod(box, "activated", Q_ARG(int, t.number));
         QMetaObject::invokeMethod(box, "textActivated", Q_ARG(QString, box->itemText(t.number)));
     }},
    {"cells", checkTable,
     [](Invocation&, const Flags&, Target& t) {
         auto* view = qobject_cast<QAbstractItemView*>(t.widget);
         view->setFocus();
         for (size_t i = 0; i + 1 < t.list.size(); i += 2)
             clickIndex(view, view->model()->index(t.list[i], t.list[i + 1]), i ? Qt::ControlModifier : Qt::NoModifier);
     }},
    {"rows", checkTable, [](Invocation&, const Flags&, Target& t) { clickSections(t, Qt::Vertical); }},
    {"columns", checkTable, [](Invocation&, const Flags&, Target& t) { clickSections(t, Qt::Horizontal); }},
    {"fitColumns", checkTable,
     [](Invocation&, const Flags&, Target& t) {
         for (int column : t.list) fitColumn(qobject_cast<QTableView*>(t.widget), column);
     }},
    {"keys", checkKeys,
     [](Invocation& c, const Flags& f, Target& t) {
         Invocation ignored(c.name, c.args, c.syntax);
         sendKeys(ignored, keyTarget(t), f.text("keys"));
     }},
    {"type", anyWidget,
     [](Invocation&, const Flags& f, Target& t) {
         QTest::keyClicks(keyTarget(t), QString::fromStdString(f.text("type")));
     }},
    {"action", checkMenuAction,
     [](Invocation&, const Flags& f, Target& t) {
         if (QAction* a = menuAction(t.window, f.text("action"))) a->trigger();
     }},
};

// One query of driveWindow -q: its flag and the answer it sets (or fails
// the command for a widget without it). Without one of them -q gives the
// widget's text.
struct Query {
    const char* flag;
    bool (*answer)(Invocation& c, QWidget* w);
};

// The first given in this order answers.
const Query kQueries[] = {
    {"value",
     [](Invocation& c, QWidget* w) {
         if (auto* s = qobject_cast<QAbstractSlider*>(w))
             c.result = lang::Value(s->value());
         else if (auto* b = qobject_cast<QComboBox*>(w))
             c.result = lang::Value(b->currentIndex());
         else
             return c.fail("The widget has no value to query.");
         return true;
     }},
    {"checked",
     [](Invocation& c, QWidget* w) {
         auto* b = qobject_cast<QAbstractButton*>(w);
         if (!b) return c.fail("The widget is no button.");
         c.result = lang::Value(b->isChecked() ? 1 : 0);
         return true;
     }},
    {"visible",
     [](Invocation& c, QWidget* w) {
         c.result = lang::Value(w->isVisible() ? 1 : 0);
         return true;
     }},
    {"geometry",
     [](Invocation& c, QWidget* w) {
         const QPoint at = w->mapToGlobal(QPoint(0, 0));
         c.result = lang::Value(std::vector<int>{at.x(), at.y(), w->width(), w->height()});
         return true;
     }},
};

bool queryWindow(Invocation& c, const Flags& f, const std::string& title)
{
    ensureApplication();
    std::vector<QWidget*> windows = windowsTitled(title);
    if (f.has("exists") && windows.empty()) {
        c.result = lang::Value(0);
        return true;
    }
    QWidget* window = nullptr;
    if (!findWindow(c, title, window)) return false;
    if (f.has("exists")) {
        Invocation probe(c.name, c.args, c.syntax);
        c.result = lang::Value(findWidget(probe, window, f) ? 1 : 0);
        return true;
    }
    QWidget* w = findWidget(c, window, f);
    if (!w) return false;
    for (const Query& q : kQueries)
        if (f.has(q.flag)) return q.answer(c, w);
    c.result = lang::Value(widgetText(w).toStdString());
    return true;
}

const engine::CommandSyntax kDriveWindow{
    "works a widget of a window as a user would (the window itself without -name, -text or -class), or reads "
    "it with -q (its text without a question)",
    "TITLE [-name NAME | -text TEXT | -class CLASS [-index N]] ACTION\n"
    "TITLE [-name NAME | -text TEXT | -class CLASS [-index N]] -q [-ex | -v | -ch | -vis | -g]",
    {
        {"n", "name", "string", "the widget by its object name", engine::kCreate | engine::kQueryArgs},
        {"t", "text", "string", "the widget by its text", engine::kCreate | engine::kQueryArgs},
        {"cls", "class", "string", "the widgets of a class (the first, or -index)",
         engine::kCreate | engine::kQueryArgs},
        {"i", "index", "int", "which of the class's widgets, from 0", engine::kCreate | engine::kQueryArgs},
        {"c", "click", "", "clicks the button"},
        {"st", "setText", "string", "types the text into the line edit, then Return"},
        {"sl", "slider", "int", "moves the slider there, then lets go"},
        {"p", "pick", "string", "picks the combo box entry of that text"},
        {"ce", "cells", "string", "clicks the table's cells \"R C R C ...\" (the others with Ctrl)"},
        {"r", "rows", "string", "clicks the row headers \"R ...\" (the others with Ctrl)"},
        {"co", "columns", "string", "clicks the column headers \"C ...\" (the others with Ctrl)"},
        {"fc", "fitColumns", "string", "double-clicks each column's header divider \"C ...\""},
        {"k", "keys", "string", "presses a key sequence (Ctrl+Z)"},
        {"ty", "type", "string", "types the text"},
        {"a", "action", "string", "triggers the menu action of that text"},
        {"ex", "exists", "", "1 when the window (and widget) exists, else 0", engine::kQuery},
        {"v", "value", "", "a slider's value, a combo box's entry", engine::kQuery},
        {"ch", "checked", "", "1 when the button is checked, else 0", engine::kQuery},
        {"vis", "visible", "", "1 when the widget shows, else 0", engine::kQuery},
        {"g", "geometry", "", "where the widget is on the screen: x y width height", engine::kQuery},
    },
    true};

bool driveWindow(Invocation& c)
{
    Flags f;
    if (!commands::readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one window by its title.");
    if (f.has("name") + f.has("text") + f.has("class") > 1) return c.fail("Use one of -name, -text and -class.");
    if (f.has("index") && !f.has("class")) return c.fail("-index goes with -class.");
    const std::string title = f.objects[0].toString();
    if (f.query) return queryWindow(c, f, title);

    const Action* action = nullptr;
    for (const Action& a : kActions)
        if (f.has(a.flag)) {
            if (action)
                return c.fail(std::string("Give one action (-") + action->flag + " and -" + a.flag + " were given).");
            action = &a;
        }
    if (!action) return c.fail("Give an action (-click, -setText, -slider, -pick, -cells, ...) or -q.");

    Target t;
    t.action = action->flag;
    if (!findWindow(c, title, t.window)) return false;
    t.widget = findWidget(c, t.window, f);
    if (!t.widget || !action->check(c, f, t)) return false;
    engine::runAsFromEventLoop([&] {
        processEvents();
        action->deliver(c, f, t);
        processEvents();
    });
    return true;
}

// quit (or exit): the program ends after the text that runs it.
const engine::CommandSyntax kQuit{"ends the program after the text that runs it", "", {}};

bool quit(Invocation& c)
{
    if (!c.args.empty()) return c.fail(c.name + " takes no arguments.");
    requestQuit();
    return true;
}

[[maybe_unused]] const bool registered = engine::addBuiltins("ui", {
                                                                       {"grabWindow", grabWindow, kGrabWindow},
                                                                       {"driveWindow", driveWindow, kDriveWindow},
                                                                       {"quit", quit, kQuit},
                                                                       {"exit", quit, kQuit},
                                                                   });

}  // namespace

}  // namespace hevra::ui
