// Base class of plug-in commands.
//
// A command is registered by name with HFnPlugin::registerCommand and a
// creator that returns a new object of the class. The host makes one object
// per execution and calls doIt with the arguments. When doIt succeeds, the
// text was run with undo on, the command runs at the outermost level (not
// from inside another command's doIt, undoIt or redoIt) and isUndoable()
// then says true, the object goes on the host's undo queue: `undo` calls its
// undoIt, `redo` its redoIt. Otherwise the host deletes it after doIt.
//
// Command text that doIt, undoIt or redoIt runs belongs to this command: it
// never gets a queue entry of its own, and undoing this command calls only
// its undoIt (the host reverts nothing else).
#pragma once

#include <hevra/HArgList.h>
#include <hevra/HArrays.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>
#include <hevra/HSyntax.h>

class HEVRA_API HPxCommand {
public:
    HPxCommand();
    virtual ~HPxCommand();

    virtual HStatus doIt(const HArgList& args);
    virtual HStatus undoIt();
    virtual HStatus redoIt();
    // False unless overridden.
    virtual bool isUndoable() const;
    // True unless overridden: the host checks the arguments against the
    // registered syntax (when one was registered).
    virtual bool hasSyntax() const;

    // The syntax registered with the command (empty when none was).
    HSyntax syntax() const;
    // The name the command was registered under.
    HString commandName() const;

    // The result of the execution that is running (doIt, undoIt or redoIt of
    // any command): what executeCommand with a result and backquotes give.
    // setResult replaces it; appendToResult makes it an array and appends.
    static void clearResult();
    static void setResult(bool result);
    static void setResult(int result);
    static void setResult(double result);
    static void setResult(const HString& result);
    static void setResult(const char* result) { setResult(HString(result)); }
    static void setResult(const HStringArray& result);
    static void setResult(const HIntArray& result);
    static void setResult(const HDoubleArray& result);
    static void appendToResult(int result);
    static void appendToResult(double result);
    static void appendToResult(const HString& result);
    static void appendToResult(const char* result) { appendToResult(HString(result)); }

    // The message line. With `showCommandName` the text is preceded by the
    // running command's name and ": ".
    static void displayInfo(const HString& text, bool showCommandName = false);
    static void displayWarning(const HString& text, bool showCommandName = false);
    static void displayError(const HString& text, bool showCommandName = false);

    // Host side: not for plug-ins.
    const void* hostRegistration() const { return m_registration; }
    void setHostRegistration(const void* registration) { m_registration = registration; }

private:
    HPxCommand(const HPxCommand&) = delete;
    HPxCommand& operator=(const HPxCommand&) = delete;
    const void* m_registration = nullptr;
};
