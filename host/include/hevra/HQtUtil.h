// Qt side of the SDK: the host's main window and string conversions.
//
// The only SDK header that includes Qt. Plug-ins with windows link the host's
// UI library besides the host library. The host makes the application object
// before it loads plug-ins and keeps it, with the main window, until they are
// all unloaded; Qt events are delivered only while no command runs.
#pragma once

#include <hevra/HString.h>

#include <QString>

class QMainWindow;

class HEVRA_API HQtUtil {
public:
    // The host's main window: the parent of plug-in windows. It is never
    // shown and lives until the host shuts down.
    static QMainWindow* mainWindow();

    // Text conversions (UTF-8 on the host side).
    static HString toHString(const QString& text);
    static QString toQString(const HString& text);
};
