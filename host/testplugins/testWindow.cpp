// A small window for the host's own tests of its Qt side (not one of the
// suite's plug-ins).
//
//   testWindow            opens the window "Test Window" (made once, a child
//                         of the host's main window) and shows it
//   testWindow -log       what the window saw, one entry a line
//   testWindow -clear     empties the log
//
// Its controls log what reaches them: the button "Apply" (object name
// "applyButton") also runs "testCount" with undo on, as a window's action
// does; the line edit "valueEdit" logs its text on Return, the slider
// "valueSlider" (0..1000) its position on release, the combo box "modeBox"
// the entry picked, the table "table" (4 x 3) each clicked cell and header
// section, the check box "Filter" its state, the action "Auto Update" its
// state, and the table every key pressed in it ("key:Ctrl+Z").
#include <hevra/HArgParser.h>
#include <hevra/HFnPlugin.h>
#include <hevra/HGlobal.h>
#include <hevra/HPxCommand.h>
#include <hevra/HQtUtil.h>
#include <hevra/HSyntax.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

HStringArray g_log;

void note(const QString& text)
{
    g_log.append(HQtUtil::toHString(text));
}

class KeyLogger : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Control && key->key() != Qt::Key_Shift)
                note("key:" + QKeySequence(int(key->modifiers()) | key->key()).toString());
        }
        return QObject::eventFilter(watched, event);
    }
};

class TestWindow : public QMainWindow {
public:
    explicit TestWindow(QWidget* parent) : QMainWindow(parent)
    {
        setWindowTitle("Test Window");
        setWindowFlags(Qt::Window);
        setObjectName("testWindow");
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);

        auto* apply = new QPushButton("&Apply", central);
        apply->setObjectName("applyButton");
        connect(apply, &QPushButton::clicked, [] {
            note("click:Apply");
            HGlobal::executeCommand("testCount", true, true);
        });
        layout->addWidget(apply);

        auto* edit = new QLineEdit(central);
        edit->setObjectName("valueEdit");
        connect(edit, &QLineEdit::returnPressed, [edit] { note("edit:" + edit->text()); });
        layout->addWidget(edit);

        auto* slider = new QSlider(Qt::Horizontal, central);
        slider->setObjectName("valueSlider");
        slider->setRange(0, 1000);
        connect(slider, &QSlider::sliderReleased, [slider] { note("slider:" + QString::number(slider->value())); });
        layout->addWidget(slider);

        auto* box = new QComboBox(central);
        box->setObjectName("modeBox");
        box->addItems({"Smooth", "Replace"});
        connect(box, QOverload<int>::of(&QComboBox::activated), [box](int i) { note("pick:" + box->itemText(i)); });
        layout->addWidget(box);

        auto* filter = new QCheckBox("Filter", central);
        connect(filter, &QCheckBox::toggled, [](bool on) { note(on ? "filter:on" : "filter:off"); });
        layout->addWidget(filter);

        auto* table = new QTableWidget(4, 3, central);
        table->setObjectName("table");
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) table->setItem(r, c, new QTableWidgetItem(QString::number(r * 3 + c)));
        connect(table, &QTableWidget::clicked,
                [](const QModelIndex& i) { note(QString("cell:%1,%2").arg(i.row()).arg(i.column())); });
        connect(table->verticalHeader(), &QHeaderView::sectionClicked, [](int s) { note(QString("row:%1").arg(s)); });
        connect(table->horizontalHeader(), &QHeaderView::sectionClicked,
                [](int s) { note(QString("column:%1").arg(s)); });
        table->installEventFilter(new KeyLogger(this));
        layout->addWidget(table);

        QAction* autoUpdate = menuBar()->addMenu("Options")->addAction("Auto Update");
        autoUpdate->setCheckable(true);
        connect(autoUpdate, &QAction::triggered, [](bool on) { note(on ? "auto:on" : "auto:off"); });

        setCentralWidget(central);
        resize(420, 360);
    }
};

TestWindow* g_window = nullptr;

class testWindowCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList& args) override
    {
        HStatus st;
        HArgParser parser(syntax(), args, &st);
        if (!st) return st;
        if (parser.isFlagSet("log")) {
            setResult(g_log);
        } else if (parser.isFlagSet("clear")) {
            g_log.clear();
        } else {
            if (!g_window) g_window = new TestWindow(HQtUtil::mainWindow());
            g_window->show();
        }
        return HStatus::statusSuccess;
    }
    static void* creator() { return new testWindowCmd; }
    static HSyntax newSyntax()
    {
        HSyntax s;
        s.addFlag("-l", "-log");
        s.addFlag("-c", "-clear");
        return s;
    }
};

}  // namespace

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "20180000";

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin)
{
    HFnPlugin p(plugin, "Hevra tests", "1.0", "Any");
    return p.registerCommand("testWindow", testWindowCmd::creator, testWindowCmd::newSyntax);
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin)
{
    delete g_window;
    g_window = nullptr;
    g_log.clear();
    return HFnPlugin(plugin).deregisterCommand("testWindow");
}
