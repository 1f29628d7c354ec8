// Host-wide services: running host command text, the message line.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HStatus.h>
#include <hevra/HSelectionMask.h>
#include <hevra/HString.h>

class HDagPath;
class HObject;
class HSelectionList;

class HEVRA_API HGlobal {
public:
    // How a list changes the active selection.
    enum ListAdjustment {
        listAdjustReplace = 0,    // the list becomes the selection
        listAdjustToggle = 1,     // items of the list flip between selected and not
        listAdjustRemove = 2,     // items of the list leave the selection
        listAdjustAddToHead = 3,  // items of the list go in front
        listAdjustAdd = 4,        // items of the list go at the end
    };

    // The active selection of the scene: objects and components, in the
    // order they were selected. Items of deleted nodes are left out.
    static HStatus getActiveSelectionList(HSelectionList& dest, bool orderedSelectionIfZero = false);
    static HStatus setActiveSelectionList(const HSelectionList& src, ListAdjustment mode = listAdjustReplace);
    // The hilite list: objects shown highlighted, apart from the active
    // selection. Setting it sends no event.
    static HStatus getHiliteList(HSelectionList& dest);
    static HStatus setHiliteList(const HSelectionList& src, ListAdjustment mode = listAdjustReplace);

    // What a pick from the screen selects: whole objects (through the
    // object mask) or components of hilited objects (through the component
    // mask).
    enum HSelectionMode {
        selectionModeObject = 0,
        selectionModeComponent = 1,
    };
    // How a pick from the screen sees the objects: as wireframes (method 0)
    // or as drawn surfaces (method 1). This host picks both ways alike.
    enum SelectionMethod {
        selectionMethod0 = 0,
        selectionMethod1 = 1,
    };
    static HSelectionMode selectionMode(HStatus* ReturnStatus = nullptr);
    static HStatus setSelectionMode(HSelectionMode mode);
    static HSelectionMask objectSelectionMask(HStatus* ReturnStatus = nullptr);
    static HStatus setObjectSelectionMask(const HSelectionMask& mask);
    static HSelectionMask componentSelectionMask(HStatus* ReturnStatus = nullptr);
    static HStatus setComponentSelectionMask(const HSelectionMask& mask);

    // Changes the active selection by one item: a DAG node, or a component
    // of it when `component` is not null.
    static HStatus select(const HDagPath& path, const HObject& component, ListAdjustment mode = listAdjustAdd);
    // As setActiveSelectionList (the host's `select` command does the same).
    static HStatus selectCommand(const HSelectionList& list, ListAdjustment mode = listAdjustReplace);
    // Picks in the active view. A point picks the nearest mesh whose drawn
    // faces cover it (object mode; none gives an empty pick). A box (corners
    // in view pixels, in any order, both inclusive) picks in object mode the
    // meshes whose drawn faces or edges touch it, in component mode with the
    // edge mask the edges of hilited meshes whose projection, clipped at the
    // near plane, touches it (without occlusion; with `.bck` 3 only edges of
    // faces turned to the camera): one item per mesh, its edges ascending.
    // The pick then changes the active selection as `mode` says.
    static HStatus selectFromScreen(short x, short y, ListAdjustment mode = listAdjustReplace,
                                    SelectionMethod method = selectionMethod1);
    static HStatus selectFromScreen(short startX, short startY, short endX, short endY,
                                    ListAdjustment mode = listAdjustReplace, SelectionMethod method = selectionMethod1);

    // Runs host command text. `displayEnabled` marks the text as shown to the
    // user (the journal records it); `undoEnabled` lets undoable commands go
    // on the undo queue, unless the text runs inside another command's
    // doIt, undoIt or redoIt (it then belongs to that command). An error ends
    // the text, goes to the message line with where it happened, and is
    // returned as a failure. The result is that of the text's last command
    // or expression, converted to the type asked for (a number that is not
    // one fails).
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

    // Queues text to run when the host is idle: after the script or command
    // that is running now has returned (the hevra program runs the queue
    // after each script and each line typed). Queued texts run in order, with
    // undo off; an error in one is shown and the next still runs.
    static HStatus executeCommandOnIdle(const HString& command, bool displayEnabled = false);

    // Deletes a node with the nodes below it (a transform with its shapes).
    // A null or deleted object fails with statusInvalidParameter.
    static HStatus deleteNode(const HObject& node);

    // The message line (and standard error, with a prefix per kind).
    static void displayInfo(const HString& text);
    static void displayWarning(const HString& text);
    static void displayError(const HString& text);

    // Puts free text into command text as a double-quoted string literal that
    // the language reads back to the same bytes.
    static HString quoteText(const HString& freeText);

    // The host's API version ("20180000").
    static HString apiVersion();

    // The folder for temporary files, ending in "/": $TMPDIR when it is set
    // and not empty, otherwise the system's ("/tmp/").
    static HString tempDirectory();
};
