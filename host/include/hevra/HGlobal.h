// Host-wide services: running host command text, the message line.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HEVRA_API HGlobal {
public:
    // Runs host command text. `displayEnabled` echoes the text and its result
    // on the message line; `undoEnabled` lets undoable commands go on the undo
    // queue. An error ends the text and is returned as a failure.
    static HStatus executeCommand(const HString& command, bool displayEnabled = false, bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, int& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, double& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, HString& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, HStringArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, HIntArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HStatus executeCommand(const HString& command, HDoubleArray& result, bool displayEnabled = false,
                                  bool undoEnabled = false);
    static HString executeCommandStringResult(const HString& command, bool displayEnabled = false,
                                              bool undoEnabled = false, HStatus* ReturnStatus = nullptr);

    // The message line (and standard error, with a prefix per kind).
    static void displayInfo(const HString& text);
    static void displayWarning(const HString& text);
    static void displayError(const HString& text);

    // Puts free text into command text as a double-quoted string literal that
    // the language reads back to the same bytes.
    static HString quoteText(const HString& freeText);

    // The host's API version ("20180000").
    static HString apiVersion();
};
